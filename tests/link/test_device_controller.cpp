#include "link/devices/device_controller.h"
#include "link/virtual/virtual_bus.h"
#include "support/link/counting_backend.h"
#include "support/reports.h"
#include "support/waits.h"

#include <QPointer>
#include <QSignalSpy>
#include <QtTest>

using hidlink::DeviceController;
using hidlink::HidDevice;
using hidlink::VirtualBus;
using hidlink::VirtualDevice;
using testsupport::kWaitMs;

class TestDeviceController : public QObject {
    Q_OBJECT
private slots:
    void initialChangeOnceEvenWithoutDevices();
    void changesOnlyWhenDevicesComeOrGo();
    void enumerationFollowsListOrder();
    void checkOutRules();
    void goneCheckedOutDeviceStaysUntilCheckIn();
    void checkInGivesStillPluggedDeviceAFreshObject();
    void changeDuringHandlerIsCaughtUpWithoutReentry();
    void unusableDevicesNeverReachTheList();
    void deviceBackOnTheSamePathIsAChange_data();
    void deviceBackOnTheSamePathIsAChange();
    void opensOnlyWhenCheckedOut();
};

namespace {

VirtualDevice named(std::u16string product, bool readWrite = true) {
    VirtualDevice desc;
    desc.product = std::move(product);
    desc.readWrite = readWrite;
    return desc;
}

// (product, idx) of every device enumerate() reports.
QStringList listed(DeviceController& c) {
    QStringList out;
    c.enumerate([&out](HidDevice& dev, int idx) {
        out << QStringLiteral("%1@%2").arg(dev.productName()).arg(idx);
        return true;
    });
    return out;
}

// A controller on the virtual bus with two devices plugged after it started: "A", then the
// given one ("B" unless a test needs another). listed() waits until it lists both.
struct TwoDevices {
    explicit TwoDevices(VirtualDevice second = named(u"B"))
        : a(bus.plug(named(u"A"))), b(bus.plug(std::move(second))) {}
    bool listed() {
        return testsupport::waitProcessingEvents([this] { return c.count() == 2; });
    }

    VirtualBus bus;
    DeviceController c{bus};
    std::string a;
    std::string b;
};

// A backend whose enumeration a test writes by hand.
class ScriptedBackend : public hidlink::HidBackend {
public:
    std::vector<hidlink::HidDeviceInfo> devices;
    std::vector<hidlink::HidDeviceInfo> enumerate() override { return devices; }
    std::unique_ptr<hidlink::HidConnection> openReadWrite(const hidlink::HidDeviceInfo&) override {
        return nullptr;
    }
};

// Waits until the controller has taken the list of every listing asked for so far: devices are
// listed on the link's thread, and changes made back to back may come as one list or as two.
bool settled(const DeviceController& c) {
    return testsupport::waitProcessingEvents([&c] { return !c.isListing(); });
}

} // namespace

void TestDeviceController::initialChangeOnceEvenWithoutDevices() {
    VirtualBus bus;
    DeviceController c(bus);
    QSignalSpy changes(&c, &DeviceController::deviceChange);
    QCOMPARE(changes.count(), 0); // not before the event loop runs
    QVERIFY(settled(c));
    QCOMPARE(changes.count(), 1);
    QCOMPARE(c.count(), 0);
}

void TestDeviceController::changesOnlyWhenDevicesComeOrGo() {
    VirtualBus bus;
    DeviceController c(bus);
    QSignalSpy changes(&c, &DeviceController::deviceChange);
    QVERIFY(settled(c));
    QCOMPARE(changes.count(), 1);

    const std::string a = bus.plug(named(u"A"));
    QVERIFY(testsupport::waitProcessingEvents([&] { return changes.count() == 2; }));
    QCOMPARE(listed(c), QStringList{"A@0"});

    emit bus.devicesMayHaveChanged(); // a notification without a real change
    QVERIFY(settled(c));
    QCOMPARE(changes.count(), 2);

    bus.unplug(a);
    QVERIFY(testsupport::waitProcessingEvents([&] { return changes.count() == 3; }));
    QCOMPARE(c.count(), 0);
    QVERIFY(listed(c).isEmpty());
}

void TestDeviceController::enumerationFollowsListOrder() {
    TwoDevices f;
    DeviceController& c = f.c;
    QSignalSpy changes(&c, &DeviceController::deviceChange);
    QVERIFY(f.listed());
    QCOMPARE(listed(c), (QStringList{"A@0", "B@1"}));

    const int before = changes.count();
    f.bus.unplug(f.a);
    f.bus.plug(named(u"C")); // new devices come last
    QVERIFY(settled(c));
    QVERIFY(changes.count() > before);
    QCOMPARE(listed(c), (QStringList{"B@0", "C@1"}));

    int calls = 0;
    c.enumerate([&calls](HidDevice&, int) { return ++calls < 1; }); // false stops the walk
    QCOMPARE(calls, 1);
}

void TestDeviceController::checkOutRules() {
    TwoDevices f(named(u"ReadOnly", false));
    DeviceController& c = f.c;
    QVERIFY(f.listed());

    QVERIFY(!c.checkOutByIndex(-1));
    QVERIFY(!c.checkOutByIndex(2));
    HidDevice* a = c.checkOutByIndex(0);
    QVERIFY(a);
    QVERIFY(a->isCheckedOut());
    QVERIFY(a->hasReadWriteAccess());
    QVERIFY(!c.checkOutByIndex(0)); // checked out already
    HidDevice* ro = c.checkOutByIndex(1);
    QVERIFY(ro);
    QVERIFY(!ro->hasReadWriteAccess());
}

void TestDeviceController::goneCheckedOutDeviceStaysUntilCheckIn() {
    TwoDevices f;
    DeviceController& c = f.c;
    QSignalSpy changes(&c, &DeviceController::deviceChange);
    QVERIFY(f.listed());
    QPointer<HidDevice> devA = c.checkOutByIndex(0);
    const int before = changes.count();

    f.bus.unplug(f.a);
    QVERIFY(testsupport::waitProcessingEvents([&] { return changes.count() == before + 1; }));
    QVERIFY(devA); // still owned by the program
    QVERIFY(!devA->isPluggedIn());
    QCOMPARE(c.count(), 2);                  // kept in the list while checked out
    QCOMPARE(listed(c), QStringList{"B@1"}); // but never enumerated
    const auto report = testsupport::bytes({1, 2});
    QVERIFY(!devA->writeReport(report.data(), report.size()));

    c.checkIn(devA);
    QVERIFY(!devA); // freed
    QCOMPARE(c.count(), 1);
    QCOMPARE(listed(c), QStringList{"B@0"});
}

void TestDeviceController::checkInGivesStillPluggedDeviceAFreshObject() {
    TwoDevices f;
    DeviceController& c = f.c;
    QVERIFY(f.listed());
    QPointer<HidDevice> first = c.checkOutByIndex(0);
    first->setDataHandler([](HidDevice&, std::uint8_t, const std::uint8_t*, std::uint16_t) {});

    c.checkIn(first);
    QVERIFY(!first); // the old object is freed
    QCOMPARE(listed(c), (QStringList{"A@0", "B@1"}));
    HidDevice* fresh = c.checkOutByIndex(0); // same position, not checked out
    QVERIFY(fresh);
    QVERIFY(!fresh->hasDataHandler());
    QVERIFY(fresh->hasReadWriteAccess());
    const auto report = testsupport::bytes({1, 7});
    QVERIFY(fresh->writeReport(report.data(), report.size()));
}

// A handler that runs the event loop while a device comes: the pass queued by the bus runs
// inside it and must not raise the event again; one more pass after the handler catches up.
void TestDeviceController::changeDuringHandlerIsCaughtUpWithoutReentry() {
    VirtualBus bus;
    DeviceController c(bus);
    int depth = 0;
    int maxDepth = 0;
    int calls = 0;
    QStringList seenInSecondCall;
    connect(&c, &DeviceController::deviceChange, this, [&] {
        maxDepth = std::max(maxDepth, ++depth);
        ++calls;
        if (calls == 1) {
            bus.plug(named(u"Late"));
            testsupport::processEventsFor(50);
        } else {
            seenInSecondCall = listed(c);
        }
        --depth;
    });
    QVERIFY(testsupport::waitProcessingEvents([&] { return calls == 2; }));
    testsupport::processEventsFor(50);
    QCOMPARE(calls, 2);
    QCOMPARE(maxDepth, 1);
    QCOMPARE(seenInSecondCall, QStringList{"Late@0"});
}

void TestDeviceController::unusableDevicesNeverReachTheList() {
    ScriptedBackend backend;
    hidlink::HidDeviceInfo good;
    good.path = "/dev/hidraw1";
    good.product = u"Orvalin";
    hidlink::HidDeviceInfo nameless; // the backend could not identify it
    backend.devices = {nameless, good, good};
    DeviceController c(backend);
    QVERIFY(settled(c));
    QCOMPARE(listed(c), QStringList{"Orvalin@0"});
    HidDevice* dev = c.checkOutByIndex(0);
    QVERIFY(dev);
    QVERIFY(!dev->hasReadWriteAccess()); // the backend refuses to open it
}

// Between two looks at the list a device went and another came on the same path (the system
// gives a hidraw node's name to the next device when nothing holds it open), or the node's
// access rights changed: that is a change, the old object is marked unplugged and freed, and
// the device gets a fresh object judged anew.
void TestDeviceController::deviceBackOnTheSamePathIsAChange_data() {
    QTest::addColumn<QString>("identity");
    QTest::addColumn<bool>("readWrite");
    QTest::addColumn<bool>("change");
    QTest::newRow("same device: no change") << "dev.0001" << false << false;
    QTest::newRow("re-created on the same node") << "dev.0002" << false << true;
    QTest::newRow("access granted (a change uevent)") << "dev.0001" << true << true;
}

void TestDeviceController::deviceBackOnTheSamePathIsAChange() {
    QFETCH(QString, identity);
    QFETCH(bool, readWrite);
    QFETCH(bool, change);
    ScriptedBackend backend;
    hidlink::HidDeviceInfo display;
    display.path = "/dev/hidraw0";
    display.identity = "dev.0001";
    display.product = u"Orvalin";
    display.readWrite = false;
    backend.devices = {display};
    DeviceController c(backend);
    QSignalSpy changes(&c, &DeviceController::deviceChange);
    QVERIFY(changes.wait(kWaitMs)); // the first pass
    QPointer<HidDevice> old = c.checkOutByIndex(0);
    QVERIFY(old && !old->hasReadWriteAccess());

    display.identity = identity.toStdString();
    display.readWrite = readWrite;
    backend.devices = {display};
    backend.requestRefresh();
    QVERIFY(settled(c));
    QCOMPARE(changes.count(), change ? 2 : 1);
    QCOMPARE(old->isPluggedIn(), !change);
    c.checkIn(old);
    QVERIFY(!old); // freed
    QCOMPARE(listed(c), QStringList{"Orvalin@0"});
    std::string freshIdentity;
    bool freshAccess = !readWrite;
    c.enumerate([&](HidDevice& dev, int) {
        freshIdentity = dev.info().identity;
        freshAccess = dev.hasReadWriteAccess();
        return true;
    });
    QCOMPARE(freshIdentity, identity.toStdString());
    QCOMPARE(freshAccess, readWrite);
}

// Listing opens nothing; a device is opened once, when it is checked out.
void TestDeviceController::opensOnlyWhenCheckedOut() {
    VirtualBus bus;
    testsupport::CountingBackend backend(bus);
    DeviceController c(backend);
    bus.plug(named(u"A"));
    bus.plug(named(u"B"));
    QVERIFY(testsupport::waitProcessingEvents([&] { return c.count() == 2; }));
    bus.plug(named(u"C"));
    QVERIFY(testsupport::waitProcessingEvents([&] { return c.count() == 3; }));
    listed(c);
    QCOMPARE(backend.opens(), 0);
    HidDevice* dev = c.checkOutByIndex(1);
    QVERIFY(dev && dev->hasReadWriteAccess());
    QCOMPARE(backend.opens(), 1);
    c.checkIn(dev);
    QCOMPARE(backend.opens(), 1);
}

QTEST_GUILESS_MAIN(TestDeviceController)
#include "test_device_controller.moc"
