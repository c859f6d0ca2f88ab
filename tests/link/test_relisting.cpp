// The list of devices does not hang on the system's notices alone: a listing that left a device
// out is followed by another, a link that failed while its device is still listed has the list
// rechecked until the device is seen gone and a notice has come, and closing the controller
// interrupts a listing that waits on a device. Checked with a backend that drops every notice
// and can keep listing an unplugged device for a while, as a system whose list lags behind.
#include "link/devices/device_controller.h"
#include "link/devices/device_lister.h"
#include "link/virtual/virtual_bus.h"
#include "support/waits.h"
#include "support/watchdog.h"

#include <QPointer>
#include <QSignalSpy>
#include <QtTest>

#include <condition_variable>
#include <mutex>

using hidlink::DeviceController;
using hidlink::HidDevice;
using hidlink::HidDeviceInfo;
using hidlink::VirtualBus;

namespace {

// The virtual bus with its notices dropped (or passed on, when told), whose listings can leave
// every device out once, or go on listing what they listed before for a number of listings.
class LaggingBackend : public hidlink::HidBackend {
public:
    explicit LaggingBackend(VirtualBus& bus, bool passNotices = false) : bus_(bus) {
        if (passNotices) {
            connect(&bus_, &HidBackend::devicesMayHaveChanged, this,
                    &HidBackend::devicesMayHaveChanged);
        }
    }

    void leaveOutOnce() {
        const std::lock_guard lock(mutex_);
        leaveOut_ = true;
    }
    void lag(int listings) {
        const std::lock_guard lock(mutex_);
        lagLeft_ = listings;
    }

    std::vector<HidDeviceInfo> enumerate() override {
        const std::lock_guard lock(mutex_);
        leftOut_ = leaveOut_;
        if (leaveOut_) {
            leaveOut_ = false;
            return {}; // the display did not answer in time
        }
        if (lagLeft_ > 0) {
            --lagLeft_;
            return last_;
        }
        last_ = bus_.enumerate();
        return last_;
    }
    bool leftDevicesOut() const override {
        const std::lock_guard lock(mutex_);
        return leftOut_;
    }
    std::unique_ptr<hidlink::HidConnection> openReadWrite(const HidDeviceInfo& info) override {
        return bus_.openReadWrite(info);
    }

private:
    VirtualBus& bus_;
    mutable std::mutex mutex_;
    bool leaveOut_ = false;
    bool leftOut_ = false;
    int lagLeft_ = 0;
    std::vector<HidDeviceInfo> last_;
};

// A backend whose listing waits on a device that never answers, until it is interrupted.
class StuckBackend : public hidlink::HidBackend {
public:
    std::vector<HidDeviceInfo> enumerate() override {
        std::unique_lock lock(mutex_);
        waiting_ = true;
        wake_.wait(lock, [this] { return interrupted_; });
        waiting_ = false;
        return {};
    }
    std::unique_ptr<hidlink::HidConnection> openReadWrite(const HidDeviceInfo&) override {
        return nullptr;
    }
    void interruptListing() override {
        {
            const std::lock_guard lock(mutex_);
            interrupted_ = true;
        }
        wake_.notify_all();
    }
    void resumeListing() override {
        const std::lock_guard lock(mutex_);
        interrupted_ = false;
        resumed_ = true;
    }
    bool waiting() const {
        const std::lock_guard lock(mutex_);
        return waiting_;
    }
    bool resumed() const {
        const std::lock_guard lock(mutex_);
        return resumed_;
    }

private:
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    bool waiting_ = false;
    bool interrupted_ = false;
    bool resumed_ = false;
};

bool settled(const DeviceController& c) {
    return testsupport::waitProcessingEvents([&c] { return !c.isListing(); });
}

// The display checked out and read, as the window keeps it while connected.
QPointer<HidDevice> connectDisplay(DeviceController& c) {
    if (!testsupport::waitProcessingEvents([&c] { return c.count() == 1; })) {
        return nullptr;
    }
    QPointer<HidDevice> dev = c.checkOutByIndex(0);
    if (dev) {
        dev->setDataHandler([](HidDevice&, std::uint8_t, const std::uint8_t*, std::uint16_t) {});
    }
    return dev;
}

} // namespace

class TestRelisting : public QObject {
    Q_OBJECT
private slots:
    void leftOutDeviceIsListedAgainWithoutNotice();
    void failedReadFindsRemovalAndReplugWithoutNotices();
    void withNoticesAFailedReadChangesNothingElse();
    void closeInterruptsAListingThatWaits();
};

void TestRelisting::leftOutDeviceIsListedAgainWithoutNotice() {
    VirtualBus bus;
    LaggingBackend backend(bus);
    bus.plug({});
    backend.leaveOutOnce();
    DeviceController c(backend);
    QSignalSpy changes(&c, &DeviceController::deviceChange);
    QVERIFY(testsupport::waitProcessingEvents([&] { return c.count() == 1; }));
    QCOMPARE(changes.count(), 2); // the first list without the display, then the display
    QVERIFY(settled(c));
    // Nothing left out any more: no further listing comes by itself.
    const int listings = c.listingsStarted();
    testsupport::processEventsFor(3 * hidlink::DeviceLister::kFirstRecheck.count());
    QCOMPARE(c.listingsStarted(), listings);
}

void TestRelisting::failedReadFindsRemovalAndReplugWithoutNotices() {
    VirtualBus bus;
    LaggingBackend backend(bus);
    const std::string first = bus.plug({});
    DeviceController c(backend);
    QSignalSpy changes(&c, &DeviceController::deviceChange);
    QPointer<HidDevice> dev = connectDisplay(c);
    QVERIFY(dev);

    // Unplugged: the read fails, no notice comes, and the next two listings still show it.
    backend.lag(2);
    bus.unplug(first);
    QVERIFY(testsupport::waitProcessingEvents([&] { return !dev->isPluggedIn(); }));
    QCOMPARE(changes.count(), 2);
    c.checkIn(dev); // as the window gives a display back once it has gone
    QCOMPARE(c.count(), 0);

    // Plugged in again, and again no notice: the rechecks find it.
    bus.plug({});
    QVERIFY(testsupport::waitProcessingEvents([&] { return c.count() == 1; }));
    QCOMPARE(changes.count(), 3);
    QPointer<HidDevice> back = connectDisplay(c);
    QVERIFY(back && back->isPluggedIn() && back->hasReadWriteAccess());
    c.checkIn(back);
}

// With notices that come, a failed read of a display that goes gives the changes it gave
// before, and the rechecks end with the notice of the device that came back.
void TestRelisting::withNoticesAFailedReadChangesNothingElse() {
    VirtualBus bus;
    LaggingBackend backend(bus, true);
    const std::string first = bus.plug({});
    DeviceController c(backend);
    QSignalSpy changes(&c, &DeviceController::deviceChange);
    QPointer<HidDevice> dev = connectDisplay(c);
    QVERIFY(dev);
    bus.unplug(first);
    QVERIFY(testsupport::waitProcessingEvents([&] { return !dev->isPluggedIn(); }));
    c.checkIn(dev);
    bus.plug({});
    QVERIFY(testsupport::waitProcessingEvents([&] { return c.count() == 1; }));
    QVERIFY(settled(c));
    QCOMPARE(changes.count(), 3); // the first list, the removal, the arrival
    const int listings = c.listingsStarted();
    testsupport::processEventsFor(3 * hidlink::DeviceLister::kFirstRecheck.count());
    QCOMPARE(c.listingsStarted(), listings);
}

void TestRelisting::closeInterruptsAListingThatWaits() {
    StuckBackend backend;
    {
        testsupport::Watchdog watchdog("closing the controller while its listing waits", 10000);
        DeviceController c(backend);
        QVERIFY(testsupport::waitSleeping([&] { return backend.waiting(); }));
    }
    QVERIFY(backend.resumed()); // the backend lists normally for whoever lists next
}

QTEST_GUILESS_MAIN(TestRelisting)
#include "test_relisting.moc"
