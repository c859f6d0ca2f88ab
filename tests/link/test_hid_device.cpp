/*
 * Drives a DeviceController and the HidDevice it hands out over a virtual bus, with no hardware.
 * Reports pushed in by deliverInput() are read on a reading thread and reach the data handler only
 * when the test's own thread processes events. The tests steer this: waiting with events running
 * lets a delivery happen, while waiting asleep leaves a report read but not yet handled. The cases
 * cover the content of a delivery, writes, access rights, and the removal of handler, device,
 * controller or plug while reports are under way.
 */
#include "link/devices/device_controller.h"
#include "link/virtual/virtual_bus.h"
#include "support/link/counting_backend.h"
#include "support/reports.h"
#include "support/waits.h"

#include <QPointer>
#include <QSignalSpy>
#include <QThread>
#include <QtTest>

#include <atomic>
#include <thread>

using hidlink::DeviceController;
using hidlink::HidDevice;
using hidlink::VirtualBus;
using hidlink::VirtualDevice;
using testsupport::bytes;

// Qt Test runs each private slot as a test; a slot whose name ends in _data fills the table for
// its namesake, which then runs once for each row.
class TestHidDevice : public QObject {
    Q_OBJECT
private slots:
    void deliveryDropsTheReportIdByte_data();
    void deliveryDropsTheReportIdByte();
    void noInputReportsMeansNoReading();
    void readingNeedsCheckOutAndAccess();
    void writeReportWritesExactBytes();
    void writesWhileReportsStreamIn();
    void removingTheHandlerStopsDelivery();
    void reportInFlightWhenDeviceIsFreedIsNeverDelivered();
    void reportInFlightWhenControllerIsDestroyed();
    void handlerMayFreeItsOwnDevice();
    void unplugWhileReportsStreamIn();
};

namespace {

// The bytes are copied while the handler runs, so later checks do not depend on the handler's
// pointer. The numbers are int because QCOMPARE wants both sides to have the same type.
struct Delivery {
    int reportId;
    std::vector<std::uint8_t> data;
    int size;
};

// A controller on the virtual bus (seen through a read-counting wrapper) with one device.
struct Fixture {
    // The device is plugged in before the controller exists. The controller's list fills while
    // events run, so index 0 is asked for only after the wait for a count of 1.
    explicit Fixture(VirtualDevice desc = VirtualDevice{}) : id(bus.plug(desc)) {
        controller = std::make_unique<DeviceController>(backend);
        testsupport::waitProcessingEvents([this] { return controller->count() == 1; });
        device = controller->checkOutByIndex(0);
    }

    // The handler captures this, so the fixture must stay where it is for as long as the handler
    // is set.
    void collect() {
        device->setDataHandler(
            [this](HidDevice&, std::uint8_t reportId, const std::uint8_t* data, std::uint16_t n) {
                deliveries.push_back({reportId, std::vector<std::uint8_t>(data, data + n), n});
            });
    }

    // The order of these members matters: id is initialized by plugging into bus, and backend
    // wraps bus. Destruction runs in reverse, so the controller goes before the backend and the
    // bus it works on.
    VirtualBus bus;
    std::string id;
    testsupport::CountingBackend backend{bus};
    std::unique_ptr<DeviceController> controller;
    // Turns null when the HidDevice is destroyed, which is how the tests see that a device was
    // freed.
    QPointer<HidDevice> device;
    std::vector<Delivery> deliveries;
};

// The length counts the report ID byte: 65 means 64 bytes of data, 1 means an ID alone, and 0
// means no input reports at all.
VirtualDevice withInputLength(int m) {
    VirtualDevice desc;
    desc.inputReportLength = static_cast<std::uint16_t>(m);
    return desc;
}

} // namespace

void TestHidDevice::deliveryDropsTheReportIdByte_data() {
    QTest::addColumn<int>("inputLength");
    QTest::addColumn<QByteArray>("report");
    QTest::addColumn<int>("reportId");
    QTest::addColumn<QByteArray>("data");

    // The ID is 1 and the data runs from 0x81 to 0xC0 without a repeat, so a shifted or missing
    // byte would show. The values also have the top bit set, which would reveal a sign error.
    QByteArray full(65, 0);
    for (int i = 0; i < 65; ++i) {
        full[i] = char(i == 0 ? 1 : 0x80 + i % 100);
    }
    QTest::newRow("whole report, size 64") << 65 << full << 1 << full.mid(1);
    QTest::newRow("any report ID")
        << 65 << QByteArray("\x07\x01\x02", 3) << 7 << QByteArray("\x01\x02", 2);
    // A length of 4 leaves room for the ID and three data bytes, so 0x0d and 0x0e are dropped.
    QTest::newRow("longer than the input length: cut")
        << 4 << QByteArray("\x01\x0a\x0b\x0c\x0d\x0e", 6) << 1 << QByteArray("\x0a\x0b\x0c", 3);
    QTest::newRow("length 1: report ID only, size 0")
        << 1 << QByteArray("\x05", 1) << 5 << QByteArray();
}

void TestHidDevice::deliveryDropsTheReportIdByte() {
    QFETCH(int, inputLength);
    QFETCH(QByteArray, report);
    QFETCH(int, reportId);
    QFETCH(QByteArray, data);

    Fixture f(withInputLength(inputLength));
    f.collect();
    f.bus.deliverInput(f.id, {report.begin(), report.end()});
    QVERIFY(testsupport::waitProcessingEvents([&] { return f.deliveries.size() == 1; }));
    QCOMPARE(f.deliveries[0].reportId, reportId);
    QCOMPARE(f.deliveries[0].size, int(data.size()));
    QCOMPARE(f.deliveries[0].data, std::vector<std::uint8_t>(data.begin(), data.end()));
}

// A device without input reports gets a handler but no reader; nothing is read or delivered.
void TestHidDevice::noInputReportsMeansNoReading() {
    Fixture f(withInputLength(0));
    f.collect();
    QVERIFY(f.device->hasDataHandler());
    f.bus.deliverInput(f.id, bytes({1, 2}));
    // There is no event to wait for when nothing should happen, so events run for a fixed time in
    // which a wrong delivery could appear.
    testsupport::processEventsFor(3 * 100);
    QCOMPARE(f.backend.reportsRead(), 0);
    QVERIFY(f.deliveries.empty());
    f.device->setDataHandler(nullptr);
}

// A device opened without read and write access can still be checked out and given a handler, but
// no report arrives and writeReport() returns false.
void TestHidDevice::readingNeedsCheckOutAndAccess() {
    VirtualDevice readOnly;
    readOnly.readWrite = false;
    Fixture f(readOnly);
    QVERIFY(!f.device->hasReadWriteAccess());
    f.collect();
    f.bus.deliverInput(f.id, bytes({1, 2}));
    testsupport::processEventsFor(3 * 100);
    QVERIFY(f.deliveries.empty());
    const auto report = bytes({1, 2});
    QVERIFY(!f.device->writeReport(report.data(), report.size()));
}

void TestHidDevice::writeReportWritesExactBytes() {
    Fixture f;
    const auto report = bytes({1, 4, 0, 0});
    QVERIFY(f.device->writeReport(report.data(), report.size()));
    // An empty report is refused and must leave no trace: the bus holds just the one report of
    // four bytes, trailing zeros included.
    QVERIFY(!f.device->writeReport(report.data(), 0));
    QCOMPARE(f.bus.writtenReports(f.id), std::vector<std::vector<std::uint8_t>>{report});
}

// Writes from the window's thread while the reading thread reads (run under the thread
// sanitizer, this shows that the two do not share unguarded state).
void TestHidDevice::writesWhileReportsStreamIn() {
    Fixture f;
    f.collect();
    for (int i = 0; i < 50; ++i) {
        f.bus.deliverInput(f.id, bytes({1, i}));
        const auto out = bytes({1, 3, i});
        QVERIFY(f.device->writeReport(out.data(), out.size()));
        // Lets deliveries mix with the writes; without it they would all be handled in the wait
        // after the loop.
        QCoreApplication::processEvents();
    }
    QVERIFY(testsupport::waitProcessingEvents([&] { return f.deliveries.size() == 50; }));
    // Report i carries i as its only data byte, so finding i at index i shows that none was lost,
    // repeated or swapped.
    for (int i = 0; i < 50; ++i) {
        QCOMPARE(f.deliveries[std::size_t(i)].data, bytes({i}));
    }
    QCOMPARE(f.bus.writtenReports(f.id).size(), std::size_t{50});
}

void TestHidDevice::removingTheHandlerStopsDelivery() {
    Fixture f;
    f.collect();
    f.bus.deliverInput(f.id, bytes({1, 1}));
    // The first report must be handled before the handler goes, so that the read count is known to
    // be 1 when the second report is sent.
    QVERIFY(testsupport::waitProcessingEvents([&] { return f.deliveries.size() == 1; }));
    f.device->setDataHandler(nullptr);
    QVERIFY(!f.device->hasDataHandler());
    f.bus.deliverInput(f.id, bytes({1, 2}));
    testsupport::processEventsFor(3 * 100);
    QCOMPARE(f.deliveries.size(), std::size_t{1});
    QCOMPARE(f.backend.reportsRead(), 1); // the reading thread has ended
}

// A report that the reading thread has read but the window's thread has not yet handled when
// the device is freed never reaches the handler.
void TestHidDevice::reportInFlightWhenDeviceIsFreedIsNeverDelivered() {
    Fixture f;
    f.collect();
    f.bus.deliverInput(f.id, bytes({1, 9}));
    // Sleeps instead of processing events; otherwise the report could be handled before the device
    // is freed.
    QVERIFY(testsupport::waitSleeping([&] { return f.backend.reportsRead() == 1; }));
    f.controller->checkIn(f.device);
    QVERIFY(!f.device);
    // Gives a delivery still queued for the freed device its chance to run, so the empty list
    // means it was dropped.
    testsupport::processEventsFor(50);
    QVERIFY(f.deliveries.empty());
}

void TestHidDevice::reportInFlightWhenControllerIsDestroyed() {
    Fixture f;
    int delivered = 0;
    f.device->setDataHandler([&delivered](HidDevice&, std::uint8_t, const std::uint8_t*,
                                          std::uint16_t) { ++delivered; });
    f.bus.deliverInput(f.id, bytes({1, 9}));
    QVERIFY(testsupport::waitSleeping([&] { return f.backend.reportsRead() == 1; }));
    // The same race as with checkIn(), but here the device is freed by its owner's destructor.
    f.controller.reset(); // the window closes; its controller takes the devices with it
    QVERIFY(!f.device);
    testsupport::processEventsFor(50);
    QCOMPARE(delivered, 0);
}

void TestHidDevice::handlerMayFreeItsOwnDevice() {
    Fixture f;
    int delivered = 0;
    f.device->setDataHandler([&](HidDevice& dev, std::uint8_t, const std::uint8_t*, std::uint16_t) {
        ++delivered;
        // This destroys the device in the middle of its own delivery, so the handler must not
        // touch dev afterwards.
        f.controller->checkIn(&dev);
    });
    f.bus.deliverInput(f.id, bytes({1, 1}));
    // A second report is under way when the first call frees the device; the count must stay at 1.
    f.bus.deliverInput(f.id, bytes({1, 2}));
    QVERIFY(testsupport::waitProcessingEvents([&] { return !f.device; }));
    testsupport::processEventsFor(3 * 100);
    QCOMPARE(delivered, 1);
    QCOMPARE(f.controller->count(), 1); // still plugged in: a fresh object
}

// Reports keep coming from another thread while the device is unplugged: those handled are in
// order, and none arrives once the device change has marked the device gone.
void TestHidDevice::unplugWhileReportsStreamIn() {
    Fixture f;
    QSignalSpy changes(f.controller.get(), &DeviceController::deviceChange);
    std::vector<int> seen;
    bool afterUnplug = false;
    int lateDeliveries = 0;
    f.device->setDataHandler(
        [&](HidDevice&, std::uint8_t, const std::uint8_t* data, std::uint16_t n) {
            // Guards the read of data[1]. The two bytes are the producer's counter, high byte
            // first: 300 is sent as 1 and 44, and 1 * 256 + 44 gives 300 again.
            if (n >= 2) {
                seen.push_back(data[0] * 256 + data[1]);
            }
            // A plain bool is enough, since the handler runs on this thread while it processes
            // events.
            lateDeliveries += afterUnplug ? 1 : 0;
        });
    std::atomic<bool> stop{false};
    std::thread producer([&] {
        // The bound keeps the counter within two bytes, so it never wraps and the order check
        // holds. It also ends the thread if stop is never set.
        for (int i = 0; !stop && i < 60000; ++i) {
            f.bus.deliverInput(f.id, bytes({1, i / 256, i % 256}));
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    });
    QVERIFY(testsupport::waitProcessingEvents([&] { return seen.size() >= 20; }));
    f.bus.unplug(f.id);
    QVERIFY(testsupport::waitProcessingEvents([&] { return changes.count() == 1; }));
    // Set only after deviceChange was seen: reports handled between the unplug and that signal are
    // still in time.
    afterUnplug = true;
    QVERIFY(!f.device->isPluggedIn());
    testsupport::processEventsFor(3 * 100);
    stop = true;
    producer.join();

    QCOMPARE(lateDeliveries, 0);
    // Sorted and without equal neighbours means strictly increasing. Gaps are allowed, since
    // reports may be lost around the unplug.
    QVERIFY(std::is_sorted(seen.begin(), seen.end()));
    QVERIFY(std::adjacent_find(seen.begin(), seen.end()) == seen.end()); // none twice
    const auto report = bytes({1, 2});
    QVERIFY(!f.device->writeReport(report.data(), report.size()));
    f.controller->checkIn(f.device);
    // Checking in a device that is gone removes it from the list, whereas one still plugged in
    // stays counted.
    QCOMPARE(f.controller->count(), 0);
}

QTEST_GUILESS_MAIN(TestHidDevice)
#include "test_hid_device.moc"
