#include "support_bench.h"

#include "app/error_box.h"
#include "protocol/diagnostics.h"
#include "protocol/settings_block.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <chrono>
#include <functional>
#include <span>
#include <sstream>

namespace bench {

WindowOnBus::WindowOnBus() {
    app::setErrorBoxSink([](const QString&, const QString&) {});
    app::WindowOptions options;
    options.iniFileName = dir_.filePath(QStringLiteral("config.ini"));
    options.historyRoot = dir_.filePath(QStringLiteral("history"));
    options.serviceMode = true; // diagnostics lines are written out too
    window_ = std::make_unique<app::TFMain>(bus_, options);
    QObject::connect(window_.get(), &app::TFMain::responseHandled, [this] { ++handled_; });
    awaitListing();
}

// The window goes before the sink is taken away, so an error raised during its teardown still
// lands in the silent sink. After closeAndFree() the pointer is already null and the reset does
// nothing.
WindowOnBus::~WindowOnBus() {
    window_.reset();
    app::setErrorBoxSink(nullptr);
}

// window() must not be used afterwards, since it dereferences the pointer emptied here.
WindowOnBus::CloseTimes WindowOnBus::closeAndFree() {
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    window_->close();
    const auto closed = Clock::now();
    window_.reset();
    const std::chrono::duration<double> formClose = closed - start;
    const std::chrono::duration<double> teardown = Clock::now() - closed;
    return {formClose.count(), teardown.count()};
}

std::string WindowOnBus::plug(const std::u16string& product) {
    hidlink::VirtualDevice desc;
    desc.product = product;
    const std::string id = bus_.plug(desc);
    awaitListing();
    return id;
}

void WindowOnBus::awaitListing() {
    // The devices are listed on the link's listing thread and the list comes back as an event:
    // until it has, the display is not open, and a report delivered to it would be lost.
    const hidlink::DeviceController* controller = window_->JvHidDeviceController1;
    QDeadlineTimer deadline(10000);
    while (controller != nullptr && controller->isListing() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    settle();
}

void WindowOnBus::settle() {
    // Each pass runs every event posted before it; a device change posts nothing further
    // that the window waits for, so a few passes leave the queue empty.
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
    }
}

// The report must be one that the window answers with responseHandled, because the wait has no
// time limit.
void WindowOnBus::answer(const std::string& id, std::vector<std::uint8_t> report) {
    // Read before the delivery, so that a report handled early still ends the wait: from 4, the
    // loop stops once the count is 5.
    const int before = handled_;
    bus_.deliverInput(id, std::move(report));
    // Sleeps in the event loop until the reading thread's hand-over arrives.
    while (handled_ == before) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
}

std::unique_ptr<QWidget> bareWindow(const Census& census) {
    return bareWindowOfSize(census, QSize(app::TFMain::kClientWidth, app::TFMain::kClientHeight));
}

// Report ID 1, then the body.
static std::vector<std::uint8_t> asReport(std::span<const std::uint8_t> body) {
    // One ID byte and 64 body bytes. A shorter body leaves zeros at the end; a longer one must not
    // be passed, as the copy does not check.
    std::vector<std::uint8_t> r(65, 0);
    r[0] = 1;
    std::copy(body.begin(), body.end(), r.begin() + 1);
    return r;
}

std::vector<std::uint8_t> settingsAnswer() {
    // Master mode with four active registers of different kinds: every control of the panel
    // gets a value.
    protocol::WorkModeSettings s;
    s.code = 1;
    s.mode = 1;
    s.deviceAddress = 17;
    s.timeout = 5000;
    s.interval = 100;
    s.changeScreen = 30;
    for (int i = 0; i < protocol::kRegisterRows; ++i) {
        // The remainders vary the choices from row to row: i = 3 gives 13, 3, 0, 1.
        s.rows[std::size_t(i)] = {true, std::uint16_t(10 + i), i % 4, i % 3, i % 2, 1};
    }
    return asReport(protocol::encodeSettings(s));
}

std::vector<std::uint8_t> diagnosticsAnswer() {
    protocol::DiagnosticsReport d;
    // Zeros, short and four-digit counters, and below them a negative temperature, give the
    // service lines numbers of different lengths.
    d.counters = {1000, 7, 2, 990, 0, 0, 1, 0, 3};
    d.temperatures = {235, -56, 300};
    return asReport(protocol::encodeDiagnostics(d));
}

} // namespace bench
