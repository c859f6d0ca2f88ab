// Whatever a handler throws, the link goes on: the exception reaches the event loop (where the
// window shows it in its error box), the next report is read and delivered, and the next device
// change is raised. The application here catches what reaches the event loop, as the window's
// does.
#include "link/devices/device_controller.h"
#include "link/virtual/virtual_bus.h"
#include "support/waits.h"
#include "support/watchdog.h"

#include <QCoreApplication>
#include <QtTest>

#include <stdexcept>

using hidlink::DeviceController;
using hidlink::HidDevice;
using hidlink::VirtualBus;
using hidlink::VirtualDevice;

namespace {

class CatchingApplication : public QCoreApplication {
public:
    using QCoreApplication::QCoreApplication;
    bool notify(QObject* receiver, QEvent* event) override {
        try {
            return QCoreApplication::notify(receiver, event);
        } catch (const std::exception& e) {
            caught << QString::fromUtf8(e.what());
            return true;
        }
    }
    QStringList caught;
};

QStringList& caught() {
    return static_cast<CatchingApplication*>(QCoreApplication::instance())->caught;
}

} // namespace

class TestHandlerFaults : public QObject {
    Q_OBJECT
private slots:
    void init() { caught().clear(); }
    void dataHandlerThrows();
    void deviceChangeHandlerThrows();
};

void TestHandlerFaults::dataHandlerThrows() {
    VirtualBus bus;
    const std::string id = bus.plug(VirtualDevice{});
    DeviceController c(bus);
    QVERIFY(testsupport::waitProcessingEvents([&] { return c.count() == 1; }));
    HidDevice* dev = c.checkOutByIndex(0);
    QVERIFY(dev);
    std::vector<int> seen;
    dev->setDataHandler([&](HidDevice&, std::uint8_t, const std::uint8_t* data, std::uint16_t) {
        seen.push_back(data[0]);
        if (data[0] == 1) {
            throw std::runtime_error("handler failed");
        }
    });
    bus.deliverInput(id, {1, 1});
    bus.deliverInput(id, {1, 2});
    QVERIFY(testsupport::waitProcessingEvents([&] { return seen.size() == 2; }));
    QCOMPARE(seen, (std::vector<int>{1, 2}));
    QCOMPARE(caught(), QStringList{"handler failed"});
    testsupport::Watchdog watchdog("stopping the reader after a handler threw");
    dev->setDataHandler(nullptr);
}

void TestHandlerFaults::deviceChangeHandlerThrows() {
    VirtualBus bus;
    DeviceController c(bus);
    int changes = 0;
    QObject::connect(&c, &DeviceController::deviceChange, [&] {
        if (++changes == 2) {
            bus.plug(VirtualDevice{}); // noticed while the handler runs
            throw std::runtime_error("device change failed");
        }
    });
    QVERIFY(testsupport::waitProcessingEvents([&] { return changes == 1; })); // the first pass
    bus.plug(VirtualDevice{});
    // The second pass throws; the device plugged during it is still caught up.
    QVERIFY(testsupport::waitProcessingEvents([&] { return changes == 3; }));
    QCOMPARE(c.count(), 2);
    bus.plug(VirtualDevice{});
    QVERIFY(testsupport::waitProcessingEvents([&] { return changes == 4; }));
    QCOMPARE(caught(), QStringList{"device change failed"});
}

int main(int argc, char** argv) {
    CatchingApplication app(argc, argv);
    TestHandlerFaults test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_handler_faults.moc"
