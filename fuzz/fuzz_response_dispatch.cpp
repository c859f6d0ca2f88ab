// Any bytes as the data of input reports from the display, handed to the real window the way
// a delivered report is (TFMain::HidDataReceived), on a connected virtual display. Answers of
// every length and code must be taken without reading or writing out of bounds.
//
// One window serves the whole run: building a window for each input would cost far more than
// the answers themselves. Before each input the window is put back into the state it had when
// the display was connected (WindowReset), so that what an input does never depends on the
// inputs before it and every finding replays on its own. What an answer does can depend on what
// the window shows (a mode button already checked, a row already active), so one input holds up
// to two answers (testsupport::splitAnswers), given in turn: the first brings the window into a
// state, the second meets it.
#include "app/error_box.h"
#include "app/main_window.h"
#include "link/virtual/virtual_bus.h"
#include "support/window/window_reset.h"

#include <QApplication>
#include <QCoreApplication>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {

struct Harness {
    std::unique_ptr<QApplication> application;
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<hidlink::VirtualBus> bus;
    std::unique_ptr<app::TFMain> window;
    std::unique_ptr<testsupport::WindowReset> reset;
};

Harness* harness = nullptr;

} // namespace

// AddressSanitizer holds freed memory back (256 MB by default) to catch late uses. Every input
// frees tens of kilobytes of widget text and layout, so with the default each input took fresh
// pages from the system: a large part of the run went to page faults, and it grew to hundreds
// of megabytes.
// 32 MB still holds back the memory of the last several hundred inputs, far more than one
// input's use after free needs. ASAN_OPTIONS given to the run still overrides this.
extern "C" const char* __asan_default_options() {
    return "quarantine_size_mb=32";
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    harness = new Harness;
    harness->application = std::make_unique<QApplication>(*argc, *argv);
    harness->dir = std::make_unique<QTemporaryDir>();
    app::setErrorBoxSink([](const QString&, const QString&) {});
    harness->bus = std::make_unique<hidlink::VirtualBus>();
    harness->bus->plug({});
    app::WindowOptions options;
    options.iniFileName = harness->dir->filePath(QStringLiteral("config.ini"));
    // What the window keeps of the display goes to the harness's folder, not the user's.
    options.historyRoot = harness->dir->filePath(QStringLiteral("history"));
    options.serviceMode = true; // the diagnostics lines are written too
    harness->window = std::make_unique<app::TFMain>(*harness->bus, options);
    for (int i = 0; i < 10 && !harness->window->Connected; ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    if (!harness->window->Connected || harness->window->CurrentDevice == nullptr) {
        std::abort(); // the harness itself is broken
    }
    harness->reset = std::make_unique<testsupport::WindowReset>(*harness->window);
    testsupport::warmUp(*harness->window);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    harness->reset->restore();
    for (const auto answer : testsupport::splitAnswers({data, size})) {
        testsupport::deliverAnswer(*harness->window, answer);
    }
    return 0;
}
