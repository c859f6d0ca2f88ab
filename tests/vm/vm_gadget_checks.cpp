#include "vm_gadget_checks.h"

#include "link/devices/hid_device.h"
#include "uhid/uhid_events.h"
#include "vm_window_probe.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/resource.h>
#include <thread>
#include <time.h>
#include <unistd.h>

namespace testsupport {
namespace {

// The gadget's receive buffers take a few reports; the clicks beyond them wait in the kernel.
constexpr int kClicksWhileStalled = 6;
// How long the clicks are given to reach the kernel before the device changes start.
constexpr int kSettleMs = 1000;
// The window's thread must never wait for a stuck write, which lasts until the USB time-out
// (5 s): a stall of half that means it did. The figure itself goes to the performance notes.
constexpr double kStallBoundMs = 2500;
// Waits that span stuck writes (each up to 5 s) and the device changes they hold up.
constexpr int kLongWaitMs = 40000;

std::string ms(double value) {
    return std::to_string(static_cast<long long>(value + 0.5)) + " ms";
}

void runFor(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Ticks every millisecond on the window's thread and keeps the longest time between two ticks
// since the last reset: how long the thread's event loop was kept from running. For that gap it
// also keeps the thread's own CPU time and its involuntary context switches: a gap with little
// CPU time and several such switches is time the one CPU of the machine spent elsewhere (the
// kernel, other processes), not work or a wait of the window's.
class StallProbe {
public:
    StallProbe() {
        timer_.setTimerType(Qt::PreciseTimer);
        QObject::connect(&timer_, &QTimer::timeout, [this] { tick(); });
        clock_.start();
        timer_.start(1);
        reset();
    }
    void reset() {
        last_ = clock_.nsecsElapsed();
        lastCpu_ = threadCpuNs();
        lastPreempted_ = preemptions();
        longest_ = 0;
        longestCpu_ = 0;
        longestPreempted_ = 0;
    }
    double longestMs() const { return double(longest_) / 1e6; }
    void stop() { timer_.stop(); } // keeps what it saw
    std::string describe() const {
        return ms(longestMs()) + " (the window's thread ran " + ms(double(longestCpu_) / 1e6) +
               " of it, preempted " + std::to_string(longestPreempted_) + " times)";
    }

private:
    static qint64 threadCpuNs() {
        timespec t{};
        ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
    }
    static long preemptions() {
        rusage u{};
        ::getrusage(RUSAGE_THREAD, &u);
        return u.ru_nivcsw;
    }
    void tick() {
        const qint64 now = clock_.nsecsElapsed();
        const qint64 cpu = threadCpuNs();
        const long preempted = preemptions();
        if (now - last_ > longest_) {
            longest_ = now - last_;
            longestCpu_ = cpu - lastCpu_;
            longestPreempted_ = preempted - lastPreempted_;
        }
        last_ = now;
        lastCpu_ = cpu;
        lastPreempted_ = preempted;
    }

    QTimer timer_;
    QElapsedTimer clock_;
    qint64 last_ = 0;
    qint64 lastCpu_ = 0;
    long lastPreempted_ = 0;
    qint64 longest_ = 0;
    qint64 longestCpu_ = 0;
    long longestPreempted_ = 0;
};

// A HID device other than the display, made through /dev/uhid. Its plug and unplug run on a
// thread of their own: removing a device waits in the kernel while a write holds the HID
// nodes' lock, and that wait must not be the window's.
class OtherDevice {
public:
    OtherDevice() : fd_(::open("/dev/uhid", O_RDWR | O_NONBLOCK | O_CLOEXEC)) {}
    ~OtherDevice() {
        join();
        if (fd_ >= 0) {
            ::close(fd_); // the kernel removes a device still plugged in
        }
    }
    OtherDevice(const OtherDevice&) = delete;
    OtherDevice& operator=(const OtherDevice&) = delete;

    bool valid() const { return fd_ >= 0; }
    void plug() {
        uhid::DeviceIdentity id;
        id.product = "Other device";
        id.uniq = "vm-other";
        id.productId = 0x0bec;
        send(uhid::makeCreate(id));
    }
    void unplug() { send(uhid::makeDestroy()); }
    void join() {
        if (thread_.joinable()) {
            thread_.join();
        }
    }

private:
    void send(const uhid_event& ev) {
        join();
        thread_ = std::thread([this, ev] {
            uhid_event drained{};
            while (::read(fd_, &drained, sizeof drained) > 0) {
            }
            if (::write(fd_, &ev, uhid::wireSize(ev)) < 0) {
                std::fprintf(stderr, "vm_window_check: write /dev/uhid: %s\n",
                             std::strerror(errno));
            }
        });
    }

    int fd_;
    std::thread thread_;
};

int pendingWrites(const app::TFMain& w) {
    return w.CurrentDevice ? w.CurrentDevice->pendingWrites() : 0;
}

bool connectedAndAnswering(Checks& checks, WindowProbe& probe, const char* name) {
    std::string d;
    const bool ok = probe.waitForLink(true) && probe.readSettings(&d);
    checks.report(name, ok, probe.describe() + ", " + d);
    return ok;
}

// Stops the gadget taking reports and clicks "Read settings" until writes wait in the kernel.
bool stallWithWritesWaiting(app::TFMain& w, pid_t gadget, std::string* details) {
    ::kill(gadget, SIGUSR1);
    runFor(200);
    for (int i = 0; i < kClicksWhileStalled; ++i) {
        w.BitBtn2->click();
    }
    runFor(kSettleMs);
    *details = std::to_string(pendingWrites(w)) + " writes pending after " +
               std::to_string(kClicksWhileStalled) + " clicks";
    return pendingWrites(w) > 0;
}

} // namespace

void runGadgetSettings(Checks& checks, app::TFMain& w) {
    WindowProbe probe(w);
    if (!connectedAndAnswering(checks, probe, "gadget-read-settings")) {
        return;
    }
    std::string d;
    const bool ok = probe.saveSettings(&d);
    checks.report("gadget-save-settings", ok, d);
}

// Plugs the other device and unplugs it again, each time until the window lists the new set
// of devices; the window thread's longest stall meanwhile, or a negative value when the list
// never followed.
double stallOverPlugAndUnplug(app::TFMain& w, OtherDevice& other, std::string* details) {
    const int listed = w.ListBox1->count();
    StallProbe stall;
    QElapsedTimer clock;
    clock.start();
    other.plug();
    const bool plugged =
        waitProcessingEvents([&] { return w.ListBox1->count() == listed + 1; }, kLongWaitMs);
    const qint64 plugMs = clock.elapsed();
    other.unplug();
    const bool unplugged =
        waitProcessingEvents([&] { return w.ListBox1->count() == listed; }, kLongWaitMs);
    const double stallMs = stall.longestMs();
    other.join();
    *details = stall.describe() + "; other device " +
               (plugged ? "listed after " + ms(double(plugMs)) : "never listed") + ", " +
               (unplugged ? "gone after " + ms(double(clock.elapsed())) : "never gone");
    return plugged && unplugged ? stallMs : -1;
}

void runGadgetStall(Checks& checks, app::TFMain& w, pid_t gadget) {
    WindowProbe probe(w);
    if (!connectedAndAnswering(checks, probe, "gadget-connected")) {
        return;
    }
    OtherDevice other;
    if (!other.valid()) {
        checks.report("other-device", false, "/dev/uhid cannot be opened");
        return;
    }
    StallProbe idle;
    runFor(2000);
    idle.stop();
    std::string quiet;
    stallOverPlugAndUnplug(w, other, &quiet);

    std::string d;
    bool ok = stallWithWritesWaiting(w, gadget, &d);
    checks.report("gadget-write-stuck", ok, d);
    if (!ok) {
        return;
    }
    const double stuckMs = stallOverPlugAndUnplug(w, other, &d);
    ok = stuckMs >= 0 && stuckMs < kStallBoundMs;
    checks.report("window-never-waits-for-the-stuck-write", ok,
                  "longest stall of the window's thread " + d +
                      "; the same device change with the gadget taking data: " + quiet +
                      "; floor " + idle.describe() + " over 2 s with nothing happening");

    // Answers to requests sent before a device change may be lost with the old device objects;
    // what counts is that the display answers as soon as it takes data again.
    QElapsedTimer clock;
    clock.start();
    ::kill(gadget, SIGUSR2);
    const int before = probe.answers();
    w.BitBtn2->click();
    ok = waitProcessingEvents([&] { return probe.answers() > before; }, kLongWaitMs);
    checks.report("answer-once-the-gadget-takes-data", ok,
                  ok ? "first answer " + ms(double(clock.elapsed())) +
                           " after the gadget took data again and \"Read settings\" was clicked"
                     : "no answer");
    connectedAndAnswering(checks, probe, "read-settings-after-the-stall");
}

void runGadgetUnplug(Checks& checks, app::TFMain& w, pid_t gadget) {
    WindowProbe probe(w);
    if (!connectedAndAnswering(checks, probe, "gadget-connected")) {
        return;
    }
    std::string d;
    bool ok = stallWithWritesWaiting(w, gadget, &d);
    checks.report("gadget-write-stuck", ok, d);
    if (!ok) {
        return;
    }
    StallProbe stall;
    QElapsedTimer clock;
    clock.start();
    ::kill(gadget, SIGHUP); // unplugged
    ok = probe.waitForLink(false);
    checks.report("disconnected-during-the-stuck-write", ok,
                  probe.describe() + " after " + ms(double(clock.elapsed())) +
                      ", longest stall of the window's thread " + stall.describe());
    ::kill(gadget, SIGHUP); // plugged in again, taking reports
    connectedAndAnswering(checks, probe, "next-display-connected-and-answering");
}

} // namespace testsupport
