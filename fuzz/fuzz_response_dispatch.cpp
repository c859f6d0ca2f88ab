// Any bytes as the data of an input report from the display, handed to the real window the way
// a delivered report is (TFMain::HidDataReceived), on a connected virtual display. Answers of
// every length and code must be taken without reading or writing out of bounds.
#include "app/error_box.h"
#include "app/main_window.h"
#include "link/virtual_bus.h"

#include <QApplication>
#include <QCoreApplication>
#include <QTemporaryDir>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <memory>

namespace {

struct Harness {
    std::unique_ptr<QApplication> application;
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<hidlink::VirtualBus> bus;
    std::unique_ptr<app::TFMain> window;
};

Harness* harness = nullptr;

// Answers of every kind once before fuzzing, so that what the toolkit makes on first use
// (fonts, caches) is not taken for a leak of the first input that reaches it.
void warmUp(app::TFMain& w) {
    for (std::uint8_t code = 0; code < 8; ++code) {
        std::array<std::uint8_t, 64> data{};
        data.fill(0x31);
        data[0] = code;
        w.HidDataReceived(*w.CurrentDevice, 1, data.data(), std::uint16_t(data.size()));
        QCoreApplication::processEvents();
    }
}

} // namespace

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
    options.serviceMode = true; // the diagnostics lines are written too
    harness->window = std::make_unique<app::TFMain>(*harness->bus, options);
    for (int i = 0; i < 10 && !harness->window->Connected; ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    if (!harness->window->Connected || harness->window->CurrentDevice == nullptr) {
        std::abort(); // the harness itself is broken
    }
    warmUp(*harness->window);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > std::numeric_limits<std::uint16_t>::max()) {
        return 0; // a report's data length is 16 bits
    }
    app::TFMain& w = *harness->window;
    w.HidDataReceived(*w.CurrentDevice, 1, data, static_cast<std::uint16_t>(size));
    QCoreApplication::processEvents();
    return 0;
}
