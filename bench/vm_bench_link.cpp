// vm_bench_link: figures of the link on a real kernel, inside the test virtual machine
// (scripts/bench.sh vm), with tarvik-uhid-display as the display. The window runs headless on
// the system's HID devices and is measured only through its handlers and what the kernel shows
// from outside, so the same program measures any link behind the window:
//   - idle with the display connected: wake-ups of every thread but the window's;
//   - the window's device-change handler called on a quiet connected display;
//   - "Read settings" through the kernel and the display, to the answer handled;
//   - another HID device plugged and unplugged: the window thread's longest stall and the opens
//     of each hidraw node, per device change;
//   - closing the window with the display connected: FormClose and the teardown.
// Prints one "BENCH <name> ..." line per figure; exits 1 when the window never connects.
//   vm_bench_link [IDLE_SECONDS] [ROUNDS]
#include "app/main_window.h"
#include "startup/backend_choice.h"
#include "vm_open_count.h"
#include "vm_probes.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>

#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using Window = std::unique_ptr<app::TFMain>;

constexpr int kWaitMs = 30000; // generous: the machine is emulated
constexpr int kQuietMs = 300;  // the display's reader is back in its wait after this

// How long the display stays quiet before the i-th of n measurements: at least kQuietMs, plus
// a share of 100 ms that differs from one measurement to the next. A reader that waits in
// slices (100 ms in the older link) is then caught at every point of its slice, not always at
// the same one.
int quietBefore(int i, int n) {
    return kQuietMs + (100 * i) / std::max(n, 1);
}

void line(const std::string& text) {
    std::printf("BENCH %s\n", text.c_str());
    std::fflush(stdout);
}

// Runs the event loop for ms, sleeping between events.
void runFor(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Runs the event loop until done() holds (looked at every 5 ms) or kWaitMs have passed.
bool runUntil(const std::function<bool()>& done) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > kWaitMs) {
            return false;
        }
        runFor(5);
    }
    return true;
}

std::string figures(std::vector<double> v, const char* unit) {
    if (v.empty()) {
        return "none";
    }
    std::string all;
    for (const double x : v) {
        all += (all.empty() ? "" : ",") + QString::number(x, 'f', 2).toStdString();
    }
    std::sort(v.begin(), v.end());
    const QString text = QStringLiteral("median=%1%3 max=%2%3 n=%4 all=")
                             .arg(v[v.size() / 2], 0, 'f', 2)
                             .arg(v.back(), 0, 'f', 2)
                             .arg(QString::fromUtf8(unit))
                             .arg(v.size());
    return text.toStdString() + all;
}

Window connectedWindow(hidlink::HidBackend& backend) {
    app::WindowOptions options;
    options.iniFileName = QDir::temp().filePath(QStringLiteral("vm-bench-config.ini"));
    options.historyRoot = QDir::temp().filePath(QStringLiteral("vm-bench-history"));
    auto w = std::make_unique<app::TFMain>(backend, options);
    w->show();
    if (!runUntil([&] { return w->Connected; })) {
        line("connected FAIL the window did not connect to the display");
        return nullptr;
    }
    return w;
}

// Wake-ups per second of every thread but the window's, over `seconds` of nothing happening.
void idleWakeUps(int seconds) {
    runFor(1000);
    const auto before = bench::threadWakeUps();
    runFor(seconds * 1000);
    const auto after = bench::threadWakeUps();
    double total = 0;
    std::string threads;
    for (const auto& [tid, t] : after) {
        if (tid == ::getpid()) {
            continue; // the window's thread
        }
        const auto was = before.find(tid);
        const long n = t.switches - (was == before.end() ? 0 : was->second.switches);
        total += double(n) / seconds;
        threads += " " + t.name + "/" + std::to_string(tid) + "=" +
                   QString::number(double(n) / seconds, 'f', 1).toStdString();
    }
    line("idle_wakeups_per_s total=" + QString::number(total, 'f', 1).toStdString() + " seconds=" +
         std::to_string(seconds) + " threads:" + (threads.empty() ? " none" : threads));
}

// CPU time of the calling thread, in milliseconds.
double threadCpuMs() {
    timespec t{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// Wall time and the window thread's CPU time of one call.
struct Timed {
    std::vector<double> wallMs;
    std::vector<double> cpuMs;

    void run(const std::function<void()>& fn) {
        const double cpu = threadCpuMs();
        QElapsedTimer clock;
        clock.start();
        fn();
        wallMs.push_back(double(clock.nsecsElapsed()) / 1e6);
        cpuMs.push_back(threadCpuMs() - cpu);
    }
    std::string text() const {
        return "wall " + figures(wallMs, "ms") + " | window thread cpu " + figures(cpuMs, "ms");
    }
};

// The handler itself, called directly after the display has been quiet for a while.
void handlerOnQuietDisplay(app::TFMain& w, int rounds) {
    Timed timed;
    for (int i = 0; i < rounds; ++i) {
        runFor(quietBefore(i, rounds));
        timed.run([&] { w.JvHidDeviceController1DeviceChange(); });
    }
    line("device_change_handler " + timed.text() +
         " connected_after=" + std::to_string(int(w.Connected)));
}

// "Read settings" clicked and its answer handled: the window's command through the kernel to the
// display and the answer back to the controls, timed from the click to responseHandled.
void readSettingsRoundTrip(app::TFMain& w, int rounds) {
    std::vector<double> ms;
    for (int i = 0; i < rounds; ++i) {
        runFor(20);
        QEventLoop loop;
        const auto done =
            QObject::connect(&w, &app::TFMain::responseHandled, &loop, &QEventLoop::quit);
        QTimer::singleShot(kWaitMs, &loop, &QEventLoop::quit);
        QElapsedTimer clock;
        clock.start();
        w.BitBtn2Click();
        loop.exec();
        QObject::disconnect(done);
        if (clock.elapsed() >= kWaitMs) {
            line("read_settings_round_trip FAIL no answer");
            return;
        }
        ms.push_back(double(clock.nsecsElapsed()) / 1e6);
    }
    line("read_settings_round_trip " + figures(ms, "ms"));
}

std::string nodeName(const std::string& path) {
    return QDir(QString::fromStdString(path)).dirName().toStdString();
}

// One open of the display's node of our own must be counted as one.
void checkOpenCounter(const std::string& node) {
    bench::takeHidrawOpens();
    const int fd = ::open(("/dev/" + node).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        ::close(fd);
    }
    const int counted = bench::takeHidrawOpens()[node];
    line(std::string("open_counter_check ") + (counted == 1 ? "ok" : "FAIL") +
         " counted=" + std::to_string(counted));
}

// The window thread's longest stall over a span with nothing happening: the probe's floor.
void probeFloor(bench::LoopProbe& probe) {
    runFor(kQuietMs);
    probe.reset();
    runFor(2000);
    line("loop_probe_floor_ms max=" + QString::number(probe.longestGapMs(), 'f', 2).toStdString());
}

struct ChangeFigures {
    std::vector<double> writeMs; // the benchmark's own write to /dev/uhid
    std::vector<double> stallMs;
    std::map<std::string, int> mostOpens; // node -> most opens in one change
};

// Waits until the window lists `count` devices, then a little longer so that a late pass is
// caught too; notes the window thread's longest stall and the opens of each node.
bool noteChange(app::TFMain& w, int count, bench::LoopProbe& probe, ChangeFigures& out) {
    const bool listed = runUntil([&] { return w.ListBox1->count() == count; });
    runFor(kQuietMs);
    out.stallMs.push_back(probe.longestGapMs());
    for (const auto& [node, n] : bench::takeHidrawOpens()) {
        out.mostOpens[node] = std::max(out.mostOpens[node], n);
    }
    return listed;
}

std::string opensText(const ChangeFigures& f, const std::string& displayNode) {
    std::string text;
    for (const auto& [node, n] : f.mostOpens) {
        text +=
            " " + node + (node == displayNode ? "(display)" : "(other)") + "=" + std::to_string(n);
    }
    return text.empty() ? " none" : text;
}

// Plugs or unplugs the other device. The write to /dev/uhid runs on the window's thread (the
// kernel removes a device inside that write), so the probe starts when it has returned: what
// the probe then sees is the window's own part of the change.
void change(const std::function<void()>& write, bench::LoopProbe& probe, ChangeFigures& out) {
    QElapsedTimer clock;
    clock.start();
    write();
    out.writeMs.push_back(double(clock.nsecsElapsed()) / 1e6);
    probe.reset();
}

// Another HID device plugged and then unplugged, `rounds` times, with the display connected
// and quiet before each change.
void plugAndUnplugOther(app::TFMain& w, int rounds, bench::LoopProbe& probe,
                        const std::string& displayNode) {
    bench::OtherHidDevice other;
    ChangeFigures plugged, unplugged;
    bool ok = true;
    for (int i = 0; i < rounds && ok; ++i) {
        runFor(quietBefore(i, rounds));
        bench::takeHidrawOpens();
        change([&] { other.plug(); }, probe, plugged);
        ok = noteChange(w, 2, probe, plugged);
        runFor(quietBefore(i, rounds));
        bench::takeHidrawOpens();
        change([&] { other.unplug(); }, probe, unplugged);
        ok = noteChange(w, 1, probe, unplugged) && ok;
    }
    line("plug_other_stall_ms " + figures(plugged.stallMs, "ms") + " | uhid write " +
         figures(plugged.writeMs, "ms"));
    line("unplug_other_stall_ms " + figures(unplugged.stallMs, "ms") + " | uhid write " +
         figures(unplugged.writeMs, "ms"));
    line("opens_per_device_change plug:" + opensText(plugged, displayNode) +
         " unplug:" + opensText(unplugged, displayNode));
    line(std::string("changes_seen ") + (ok ? "all" : "FAIL a change was not listed") +
         " connected_after=" + std::to_string(int(w.Connected)));
}

// close() (FormClose through the close event) and the window's destruction, timed together.
void closeAndFree(Window w, int quietMs, Timed& timed) {
    runFor(quietMs);
    timed.run([&] {
        w->close();
        w.reset();
    });
}

} // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    const int idleSeconds = argc >= 2 ? std::atoi(argv[1]) : 5;
    const int rounds = argc >= 3 ? std::atoi(argv[2]) : 5;
    startup::Backend backend(startup::BackendChoice{});
    Window w = connectedWindow(*backend.backend());
    if (!w) {
        return 1;
    }
    idleWakeUps(idleSeconds);
    handlerOnQuietDisplay(*w, rounds * 2);
    readSettingsRoundTrip(*w, rounds * 4);
    const std::string displayNode = nodeName(w->CurrentDevice->path());
    checkOpenCounter(displayNode);
    bench::LoopProbe probe;
    probeFloor(probe);
    plugAndUnplugOther(*w, rounds, probe, displayNode);
    Timed closing;
    closeAndFree(std::move(w), quietBefore(0, rounds), closing);
    for (int i = 1; i < rounds; ++i) {
        Window again = connectedWindow(*backend.backend());
        if (!again) {
            return 1;
        }
        closeAndFree(std::move(again), quietBefore(i, rounds), closing);
    }
    line("close_window " + closing.text());
    return 0;
}
