// The window's hot paths on a virtual bus.
#include "support_bench.h"

#include <QCoreApplication>
#include <QPlainTextEdit>

#include <benchmark/benchmark.h>

#include <chrono>
#include <thread>

namespace {

using bench::WindowOnBus;

// One input report from the display to the controls: the bus wakes the reading thread, the
// thread hands the report to the window's thread, the window copies it into RxBuffer and
// applies it. The event loop sleeps until the hand-over arrives, as the program's does.
void reportToControls(benchmark::State& state, const std::vector<std::uint8_t>& report,
                      bool repaint) {
    WindowOnBus w;
    const std::string display = w.plug();
    if (repaint) {
        w.window().show();
    }
    for (auto _ : state) {
        w.answer(display, report);
        if (repaint) {
            w.window().repaint(); // the whole window, not only what changed: an upper bound
        }
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_ReportToControls_Settings(benchmark::State& state) {
    reportToControls(state, bench::settingsAnswer(), false);
}
void BM_ReportToControls_Diagnostics(benchmark::State& state) {
    reportToControls(state, bench::diagnosticsAnswer(), false);
}
void BM_ReportToControlsAndRepaint_Settings(benchmark::State& state) {
    reportToControls(state, bench::settingsAnswer(), true);
}
BENCHMARK(BM_ReportToControls_Settings)->UseRealTime();
BENCHMARK(BM_ReportToControls_Diagnostics)->UseRealTime();
BENCHMARK(BM_ReportToControlsAndRepaint_Settings)->UseRealTime();

// The window's part alone: HidDataReceived on the window's thread, without the hand-over.
void dispatchOnly(benchmark::State& state, const std::vector<std::uint8_t>& report) {
    WindowOnBus w;
    w.plug();
    app::TFMain& window = w.window();
    const auto size = static_cast<std::uint16_t>(report.size() - 1);
    for (auto _ : state) {
        window.HidDataReceived(*window.CurrentDevice, report[0], report.data() + 1, size);
    }
}
void BM_Dispatch_Settings(benchmark::State& state) {
    dispatchOnly(state, bench::settingsAnswer());
}
void BM_Dispatch_Diagnostics(benchmark::State& state) {
    dispatchOnly(state, bench::diagnosticsAnswer());
}
BENCHMARK(BM_Dispatch_Settings);
BENCHMARK(BM_Dispatch_Diagnostics);

// "Save settings" on a connected display: the form is read and checked, the block encoded,
// framed and written as one output report.
void BM_SaveSettingsClick(benchmark::State& state) {
    WindowOnBus w;
    const std::string display = w.plug();
    w.answer(display, bench::settingsAnswer()); // a full Master-mode form
    std::int64_t n = 0;
    for (auto _ : state) {
        w.window().BitBtn1Click();
        if (++n % 1024 == 0) {
            w.bus().clearWritten(display); // the bus keeps what was written
        }
    }
    w.bus().clearWritten(display);
    w.window().BitBtn1Click();
    if (w.bus().writtenReports(display).size() != 1) {
        state.SkipWithError("the click wrote no report");
    }
}
BENCHMARK(BM_SaveSettingsClick);

// Plugs n devices, the display among them.
void plugDevices(WindowOnBus& w, int n) {
    for (int i = 0; i < n; ++i) {
        hidlink::VirtualDevice desc;
        desc.product = i == n / 2 ? u"Orvalin" : u"Other device";
        w.bus().plug(desc);
    }
    w.settle();
}

// The window's device-change handler with N devices present: every device checked in,
// listed, checked out again, and the display taken.
void BM_DeviceChangeHandler(benchmark::State& state) {
    WindowOnBus w;
    const int n = int(state.range(0));
    plugDevices(w, n);
    for (auto _ : state) {
        w.window().JvHidDeviceController1DeviceChange();
    }
    if (w.window().ListBox1->count() != n || !w.window().Connected) {
        state.SkipWithError("the device change did not list every device");
    }
    state.counters["per_device"] = benchmark::Counter(
        double(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_DeviceChangeHandler)->Arg(1)->Arg(10)->Arg(100)->Arg(1000);

// A whole device change as the system reports it: one more device plugged, then unplugged
// (two device changes per iteration), with N devices present.
void BM_PlugAndUnplugOne(benchmark::State& state) {
    WindowOnBus w;
    const int n = int(state.range(0));
    plugDevices(w, n);
    for (auto _ : state) {
        const std::string extra = w.bus().plug({});
        w.settle();
        w.bus().unplug(extra);
        w.settle();
    }
    state.counters["per_device_change"] = benchmark::Counter(
        2.0 * n, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_PlugAndUnplugOne)->Arg(1)->Arg(10)->Arg(100)->Arg(1000);

// The window made, up to its first device change handled (one display plugged), and freed;
// beside a bare window of the same widgets.
void BM_WindowUpToFirstDeviceChange(benchmark::State& state) {
    for (auto _ : state) {
        WindowOnBus w;
        w.plug();
        if (!w.window().Connected) {
            state.SkipWithError("no device change");
            break;
        }
    }
}
BENCHMARK(BM_WindowUpToFirstDeviceChange)->Unit(benchmark::kMillisecond);

// The window's widgets by class, for a bare window of the same widgets.
bench::Census windowCensus() {
    WindowOnBus w;
    return bench::censusOf(w.window());
}

void BM_BareWindowSameWidgets(benchmark::State& state) {
    const bench::Census census = windowCensus();
    int widgets = 0;
    for (const auto& [name, count] : census) {
        widgets += count;
    }
    for (auto _ : state) {
        auto bare = bench::bareWindow(census);
        QCoreApplication::processEvents();
    }
    state.counters["widgets"] = widgets;
}
BENCHMARK(BM_BareWindowSameWidgets)->Unit(benchmark::kMillisecond);

} // namespace

namespace {

// A device change while the display has been connected and quiet for a while: its reading
// thread sits in a read that waits up to one slice (ReadThread::kSliceMs) for a report, and
// the change has to stop that thread before it can go on.
void BM_DeviceChangeWithQuietDisplay(benchmark::State& state) {
    WindowOnBus w;
    w.plug();
    for (auto _ : state) {
        state.PauseTiming();
        std::this_thread::sleep_for(std::chrono::milliseconds(5)); // the reader is in its read
        state.ResumeTiming();
        w.window().JvHidDeviceController1DeviceChange();
    }
}
BENCHMARK(BM_DeviceChangeWithQuietDisplay)->Unit(benchmark::kMillisecond)->UseRealTime();

// Closing the window while the display is connected and quiet: FormClose through the close
// event (it writes config.ini), then the window's destruction, which stops the display's
// reading thread. The counters give each part's mean wall time.
void BM_CloseWithQuietDisplay(benchmark::State& state) {
    double formClose = 0;
    double teardown = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto w = std::make_unique<WindowOnBus>();
        w->plug();
        std::this_thread::sleep_for(std::chrono::milliseconds(5)); // the reader is in its read
        state.ResumeTiming();
        const WindowOnBus::CloseTimes t = w->closeAndFree();
        state.PauseTiming();
        formClose += t.formClose;
        teardown += t.teardown;
        w.reset();
        state.ResumeTiming();
    }
    const double n = double(state.iterations());
    state.counters["form_close_ms"] = n > 0 ? 1e3 * formClose / n : 0;
    state.counters["teardown_ms"] = n > 0 ? 1e3 * teardown / n : 0;
}
BENCHMARK(BM_CloseWithQuietDisplay)->Unit(benchmark::kMillisecond)->UseRealTime();

// The floor of a close: the bare window of the same widgets closed and destroyed, timed as
// BM_CloseWithQuietDisplay (close_ms beside its form_close_ms, teardown_ms beside its own).
void BM_CloseBareWindowSameWidgets(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    const bench::Census census = windowCensus();
    double close = 0;
    double teardown = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto bare = bench::bareWindow(census);
        QCoreApplication::processEvents();
        state.ResumeTiming();
        const auto start = Clock::now();
        bare->close();
        const auto closed = Clock::now();
        bare.reset();
        const auto freed = Clock::now();
        state.PauseTiming();
        close += std::chrono::duration<double>(closed - start).count();
        teardown += std::chrono::duration<double>(freed - closed).count();
        state.ResumeTiming();
    }
    const double n = double(state.iterations());
    state.counters["close_ms"] = n > 0 ? 1e3 * close / n : 0;
    state.counters["teardown_ms"] = n > 0 ? 1e3 * teardown / n : 0;
}
BENCHMARK(BM_CloseBareWindowSameWidgets)->Unit(benchmark::kMillisecond)->UseRealTime();

// The service box's fifteen lines, as the window writes them (cleared, then one line at a
// time), beside the same text set in one call: how much of a diagnostics answer is the box.
QStringList serviceLines() {
    QStringList lines;
    for (int i = 0; i < 15; ++i) {
        lines << QStringLiteral("Counter %1: %2").arg(i).arg(1000 + i);
    }
    return lines;
}

void BM_ServiceBox_LineByLine(benchmark::State& state) {
    WindowOnBus w;
    QPlainTextEdit& memo = *w.window().DebugMemo;
    const QStringList lines = serviceLines();
    for (auto _ : state) {
        memo.clear();
        for (const QString& line : lines) {
            memo.appendPlainText(line);
        }
    }
}
BENCHMARK(BM_ServiceBox_LineByLine);

void BM_ServiceBox_AllAtOnce(benchmark::State& state) {
    WindowOnBus w;
    QPlainTextEdit& memo = *w.window().DebugMemo;
    const QString text = serviceLines().join(QLatin1Char('\n'));
    for (auto _ : state) {
        memo.setPlainText(text);
    }
}
BENCHMARK(BM_ServiceBox_AllAtOnce);

} // namespace
