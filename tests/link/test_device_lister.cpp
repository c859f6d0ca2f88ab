// The devices are listed on a thread of the link, never on the controller's (the window's): a
// listing that waits on a device slow to answer leaves that thread free to run its events,
// notices that arrive meanwhile fold into one more listing, and a finished list whose
// controller has gone is dropped.
#include "link/devices/device_controller.h"
#include "link/virtual/virtual_bus.h"
#include "support/link/gated_backend.h"
#include "support/waits.h"

#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

using hidlink::DeviceController;
using hidlink::VirtualBus;
using hidlink::VirtualDevice;
using testsupport::GatedBackend;
using testsupport::kWaitMs;

namespace {

VirtualDevice named(std::u16string product) {
    VirtualDevice desc;
    desc.product = std::move(product);
    return desc;
}

} // namespace

class TestDeviceLister : public QObject {
    Q_OBJECT
private slots:
    void controllerThreadRunsWhileListingWaits();
    void noticesDuringListingFoldIntoOneMore();
    void listOfGoneControllerIsDropped();
};

void TestDeviceLister::controllerThreadRunsWhileListingWaits() {
    VirtualBus bus;
    GatedBackend backend(bus);
    bus.plug(named(u"Orvalin"));
    DeviceController c(backend);
    QSignalSpy changes(&c, &DeviceController::deviceChange);
    QVERIFY(testsupport::waitProcessingEvents([&] { return backend.listingWaits(); }));

    // An event of the controller's thread (a click on the window) runs while the listing waits.
    bool ran = false;
    bool listingWaitedThen = false;
    QTimer::singleShot(0, &c, [&] {
        ran = true;
        listingWaitedThen = backend.listingWaits();
    });
    QVERIFY(testsupport::waitProcessingEvents([&] { return ran; }));
    QVERIFY(listingWaitedThen);
    QCOMPARE(changes.count(), 0); // no list yet, no change

    backend.openGate();
    QVERIFY(testsupport::waitProcessingEvents([&] { return changes.count() == 1; }));
    QCOMPARE(c.count(), 1);
}

void TestDeviceLister::noticesDuringListingFoldIntoOneMore() {
    VirtualBus bus;
    GatedBackend backend(bus);
    DeviceController c(backend);
    QSignalSpy changes(&c, &DeviceController::deviceChange);
    QVERIFY(testsupport::waitProcessingEvents([&] { return backend.listingWaits(); }));

    // A burst of notices while the first listing waits: three devices come, and many notices
    // say nothing new.
    for (const char16_t* name : {u"A", u"B", u"C"}) {
        bus.plug(named(name));
    }
    for (int i = 0; i < 50; ++i) {
        emit bus.devicesMayHaveChanged();
    }
    testsupport::processEventsFor(20);
    QCOMPARE(c.listingsStarted(), 1);

    backend.openGate();
    QVERIFY(testsupport::waitProcessingEvents([&] { return c.count() == 3; }));
    QVERIFY(testsupport::waitProcessingEvents([&] { return backend.listingsDone() == 2; }));
    testsupport::processEventsFor(50);
    // The first listing and exactly one more for everything that came while it ran.
    QCOMPARE(backend.listingsDone(), 2);
    QCOMPARE(c.listingsStarted(), 2);
    QCOMPARE(changes.count(), 1); // the three devices came before the first list was made
}

void TestDeviceLister::listOfGoneControllerIsDropped() {
    VirtualBus bus;
    GatedBackend backend(bus);
    bus.plug(named(u"Orvalin"));
    int changes = 0;
    {
        DeviceController c(backend);
        connect(&c, &DeviceController::deviceChange, this, [&changes] { ++changes; });
        QVERIFY(testsupport::waitProcessingEvents([&] { return backend.listingWaits(); }));
        backend.openGate();
        QVERIFY(testsupport::waitSleeping([&] { return backend.listingsDone() == 1; }));
    } // the finished list may wait in the mailbox: it goes with the controller
    testsupport::processEventsFor(50);
    QCOMPARE(changes, 0);
}

QTEST_GUILESS_MAIN(TestDeviceLister)
#include "test_device_lister.moc"
