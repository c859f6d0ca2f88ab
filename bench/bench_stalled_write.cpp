// The window's thread while the display has stopped taking data: a click that sends a command
// must not wait for the device's write.
#include "stalled_display.h"

#include "app/error_box.h"
#include "app/main_window.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// Runs the event loop until the window is connected (at most a few seconds).
bool connect(app::TFMain& w) {
    QElapsedTimer clock;
    clock.start();
    while (!w.Connected && clock.elapsed() < 5000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return w.Connected;
}

// A window on the stalled display, with its config.ini in a temporary folder.
class WindowOnStalledDisplay {
public:
    WindowOnStalledDisplay() {
        app::setErrorBoxSink([](const QString&, const QString&) {});
        app::WindowOptions options;
        options.iniFileName = dir_.filePath(QStringLiteral("config.ini"));
        options.historyRoot = dir_.filePath(QStringLiteral("history"));
        window_ = std::make_unique<app::TFMain>(backend_, options);
    }
    ~WindowOnStalledDisplay() {
        window_.reset();
        app::setErrorBoxSink(nullptr);
    }

    app::TFMain* window() { return window_.get(); }
    // close() (FormClose through the close event) and the window's destruction.
    void closeAndFree() {
        window_->close();
        window_.reset();
    }

private:
    bench::StalledDisplayBackend backend_;
    QTemporaryDir dir_;
    std::unique_ptr<app::TFMain> window_;
};

// "Read settings" clicked on a connected display whose writes never complete: the time the
// click keeps the window's thread.
void BM_ClickOnStalledDisplay(benchmark::State& state) {
    WindowOnStalledDisplay w;
    if (!connect(*w.window())) {
        state.SkipWithError("the window did not connect");
        return;
    }
    for (auto _ : state) {
        w.window()->BitBtn2Click();
    }
}
BENCHMARK(BM_ClickOnStalledDisplay)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// Closing the window right after such a click: the write that never completes must not hold
// the close up.
void BM_CloseAfterClickOnStalledDisplay(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        WindowOnStalledDisplay w;
        if (!connect(*w.window())) {
            state.SkipWithError("the window did not connect");
            break;
        }
        w.window()->BitBtn2Click();
        state.ResumeTiming();
        w.closeAndFree();
    }
}
BENCHMARK(BM_CloseAfterClickOnStalledDisplay)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

} // namespace
