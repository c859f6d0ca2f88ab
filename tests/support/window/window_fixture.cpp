/*
 * Runs the main window on a virtual bus, with its files in a temporary folder. The constructor
 * writes config.ini before it makes the window, then settle() lets the first device listing come
 * in; plug() and unplug() settle in the same way after their change. answer() and pressAndWait()
 * wait for the window's responseHandled signal instead.
 */
#include "support/window/window_fixture.h"

#include "app/error_box.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTest>

namespace testsupport {

ErrorBoxes::ErrorBoxes() {
    app::setErrorBoxSink([this](const QString&, const QString& text) { texts << text; });
}

// The sink holds this, so it is taken out before texts goes away.
ErrorBoxes::~ErrorBoxes() {
    app::setErrorBoxSink(nullptr);
}

WindowFixture::WindowFixture(const char* iniContents, bool serviceMode) {
    // Null writes no file, while an empty string creates an empty one.
    if (iniContents != nullptr) {
        QFile f(iniPath());
        f.open(QIODevice::WriteOnly);
        f.write(iniContents);
    }
    app::WindowOptions options;
    options.iniFileName = iniPath();
    options.serviceMode = serviceMode;
    options.historyRoot = historyRoot();
    window_ = std::make_unique<app::TFMain>(bus_, options);
    settle();
}

WindowFixture::~WindowFixture() {
    window_.reset();
}

QString WindowFixture::iniText() const {
    QFile f(iniPath());
    f.open(QIODevice::ReadOnly);
    return QString::fromLatin1(f.readAll());
}

void WindowFixture::settle() {
    // Devices are listed on the link's listing thread: the list comes back as an event.
    const hidlink::DeviceController* controller = window_->JvHidDeviceController1;
    QDeadlineTimer deadline(10000);
    // When the 10 s pass with the listing still running, settle() goes on without failing the
    // test.
    while (controller != nullptr && controller->isListing() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    // Handling one event can queue others, so several rounds are run.
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
}

std::string WindowFixture::plug(const hidlink::VirtualDevice& desc) {
    const std::string id = bus_.plug(desc);
    settle();
    return id;
}

void WindowFixture::unplug(const std::string& id) {
    bus_.unplug(id);
    settle();
}

std::vector<std::vector<std::uint8_t>> WindowFixture::takeWritten(const std::string& id) {
    auto written = bus_.writtenReports(id);
    bus_.clearWritten(id);
    return written;
}

void WindowFixture::answer(const std::string& id, std::vector<std::uint8_t> report) {
    QSignalSpy handled(window_.get(), &app::TFMain::responseHandled);
    bus_.deliverInput(id, std::move(report));
    QVERIFY(handled.wait(2000));
}

// Afterwards window_ is null, so window(), answer(), settle() and the methods that call settle()
// must not be used.
void WindowFixture::closeWindow() {
    window_->close();
    window_.reset();
}

QStringList listed(const app::TFMain& w) {
    QStringList items;
    for (int i = 0; i < w.ListBox1->count(); ++i) {
        items << w.ListBox1->item(i)->text();
    }
    return items;
}

void pressAndWait(app::TFMain& w, void (app::TFMain::*handler)()) {
    // wait() counts only signals that come after it starts: the answer has to be handled by the
    // event loop it runs, not inside the handler itself.
    QSignalSpy handled(&w, &app::TFMain::responseHandled);
    (w.*handler)();
    QVERIFY(handled.wait(2000));
}

} // namespace testsupport
