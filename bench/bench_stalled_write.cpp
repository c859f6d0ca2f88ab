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

// "Read settings" clicked on a connected display whose writes never complete: the time the
// click keeps the window's thread.
void BM_ClickOnStalledDisplay(benchmark::State& state) {
    app::setErrorBoxSink([](const QString&, const QString&) {});
    bench::StalledDisplayBackend backend;
    QTemporaryDir dir;
    app::WindowOptions options;
    options.iniFileName = dir.filePath(QStringLiteral("config.ini"));
    auto w = std::make_unique<app::TFMain>(backend, options);
    if (!connect(*w)) {
        state.SkipWithError("the window did not connect");
        return;
    }
    for (auto _ : state) {
        w->BitBtn2Click();
    }
    w.reset();
    app::setErrorBoxSink(nullptr);
}
BENCHMARK(BM_ClickOnStalledDisplay)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace
