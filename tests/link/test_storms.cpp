// The link under storms, without widgets (so that it runs under ThreadSanitizer): thousands of
// devices plugged and unplugged from another thread while the display streams reports and the
// window's thread writes commands, and a display that vanishes in the middle of a write.
#include "link/devices/device_controller.h"
#include "link/virtual/virtual_bus.h"
#include "support/waits.h"
#include "support/watchdog.h"

#include <QtTest>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

using hidlink::DeviceController;
using hidlink::HidDevice;
using hidlink::VirtualBus;
using hidlink::VirtualDevice;

namespace {

const std::u16string kDisplay = u"Orvalin";
constexpr int kRounds = 50;
constexpr int kDevicesPerRound = 100; // 50 rounds x 100 plugs + 100 unplugs = 10,000

VirtualDevice desc(std::u16string product, bool readWrite = true) {
    VirtualDevice s;
    s.product = std::move(product);
    s.readWrite = readWrite;
    return s;
}

// Does with the device controller what the window does on every device change: gives back
// every device it holds, checks out every listed device and reads from the display.
class Host : public QObject {
public:
    explicit Host(DeviceController& c) : c_(c) {
        connect(&c_, &DeviceController::deviceChange, this, [this] { onDeviceChange(); });
    }

    HidDevice* display = nullptr;
    std::atomic<int> listed{0};
    std::atomic<bool> connected{false};
    std::atomic<int> reports{0};     // reports the display's handler received
    std::atomic<int> tornReports{0}; // reports whose bytes were not all from one delivery
    std::atomic<int> lastMarker{-1};
    std::vector<std::u16string> names;

private:
    void onDeviceChange() {
        if (display) {
            display->setDataHandler(nullptr);
            display = nullptr;
        }
        for (HidDevice* dev : held_) {
            c_.checkIn(dev);
        }
        held_.clear();
        names.clear();
        c_.enumerate([this](HidDevice& dev, int idx) {
            names.push_back(dev.productName().toStdU16String());
            if (HidDevice* out = c_.checkOutByIndex(idx)) {
                held_.push_back(out);
            }
            return true;
        });
        for (HidDevice* dev : held_) {
            if (dev->productName().toStdU16String() == kDisplay && dev->hasReadWriteAccess()) {
                display = dev;
            }
        }
        if (display) {
            display->setDataHandler([this](HidDevice&, std::uint8_t, const std::uint8_t* data,
                                           std::uint16_t size) { onReport(data, size); });
        }
        connected = display != nullptr;
        listed = static_cast<int>(names.size());
    }

    // Every report the feeder sends has all its bytes equal.
    void onReport(const std::uint8_t* data, std::uint16_t size) {
        if (size == 0 || !std::all_of(data, data + size, [&](auto b) { return b == data[0]; })) {
            ++tornReports;
        } else {
            lastMarker = data[0];
        }
        ++reports;
    }

    DeviceController& c_;
    std::vector<HidDevice*> held_;
};

// The display currently plugged, as the plugging thread tells the feeding thread.
class CurrentId {
public:
    void set(std::string id) {
        std::lock_guard lock(mutex_);
        id_ = std::move(id);
    }
    std::string get() const {
        std::lock_guard lock(mutex_);
        return id_;
    }

private:
    mutable std::mutex mutex_;
    std::string id_;
};

} // namespace

class LinkStormTest : public QObject {
    Q_OBJECT
private slots:
    void tenThousandPlugsWhileReportsStreamAndCommandsGo();
    void displayVanishesInTheMiddleOfAWrite();
};

// Rounds of 100 plugs (the display among them, at a random place) and 100 unplugs, made on
// another thread while the display streams reports and the controller's thread writes to it.
// A batch is made while the controller's thread waits at a gate, so that it comes to the
// controller as one device change or a few, as a hub of devices does. Each round waits
// (bounded) until the host has seen its devices and a report, so the storm cannot skip past
// the states it is meant to go through.
void LinkStormTest::tenThousandPlugsWhileReportsStreamAndCommandsGo() {
    testsupport::Watchdog watchdog("plug storm", 240000);
    VirtualBus bus;
    DeviceController c(bus);
    Host host(c);
    CurrentId current;
    std::atomic<bool> stop{false};
    std::atomic<bool> stormFailed{false};
    std::atomic<int> operations{0};
    std::mutex gate; // held by the plugging thread for a batch, by the controller's for a pass

    std::thread feeder([&] {
        std::uint8_t marker = 0;
        while (!stop) {
            const std::string id = current.get();
            if (!id.empty()) {
                std::vector<std::uint8_t> report(65, ++marker);
                report[0] = 1;
                bus.deliverInput(id, std::move(report));
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });

    std::thread plugger([&] {
        std::mt19937 rng(42);
        for (int round = 0; round < kRounds && !stormFailed; ++round) {
            const int displayAt = static_cast<int>(rng() % kDevicesPerRound);
            std::vector<std::string> ids;
            std::unique_lock batch(gate);
            for (int i = 0; i < kDevicesPerRound; ++i) {
                const bool isDisplay = i == displayAt;
                ids.push_back(bus.plug(isDisplay ? desc(kDisplay) : desc(u"Other", i % 3 != 0)));
                if (isDisplay) {
                    current.set(ids.back());
                }
                ++operations;
            }
            batch.unlock();
            const int reportsBefore = host.reports;
            if (!testsupport::waitSleeping([&] {
                    return host.listed == kDevicesPerRound && host.connected &&
                           host.reports > reportsBefore;
                })) {
                stormFailed = true;
                break;
            }
            std::shuffle(ids.begin(), ids.end(), rng);
            batch.lock();
            for (const std::string& id : ids) {
                bus.unplug(id);
                ++operations;
            }
            batch.unlock();
            current.set({});
            if (!testsupport::waitSleeping([&] { return host.listed == 0 && !host.connected; })) {
                stormFailed = true;
            }
        }
        stop = true;
    });

    // The window's thread: runs the device changes and writes a command whenever it can.
    const std::vector<std::uint8_t> command{1, 4, 0, 0, 0, 0, 0, 0};
    int commandsWritten = 0;
    QElapsedTimer storm;
    storm.start();
    while (!stop && storm.elapsed() < 230000) {
        {
            std::lock_guard pass(gate);
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            if (host.display && host.display->writeReport(command.data(), command.size())) {
                ++commandsWritten;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    stop = true;
    plugger.join();
    feeder.join();
    QVERIFY2(!stormFailed, "a round did not reach its expected state");
    QCOMPARE(operations.load(), 2 * kRounds * kDevicesPerRound);
    QCOMPARE(host.tornReports.load(), 0);
    QVERIFY(commandsWritten > 0);

    // After the storm: the right devices listed, the display connected and working both ways.
    const std::string display = bus.plug(desc(kDisplay));
    bus.plug(desc(u"Keyboard"));
    bus.plug(desc(u"Locked", false));
    QVERIFY(testsupport::waitProcessingEvents([&] { return host.listed == 3 && host.connected; }));
    auto names = host.names;
    std::sort(names.begin(), names.end());
    QVERIFY(names == (std::vector<std::u16string>{u"Keyboard", u"Locked", kDisplay}));
    QCOMPARE(c.count(), 3);

    std::vector<std::uint8_t> marker(65, 0xEE);
    marker[0] = 1;
    bus.deliverInput(display, marker);
    QVERIFY(testsupport::waitProcessingEvents([&] { return host.lastMarker == 0xEE; }));
    bus.clearWritten(display);
    QVERIFY(host.display->writeReport(command.data(), command.size()));
    QCOMPARE(bus.writtenReports(display).size(), std::size_t{1});
    qInfo("%d reports streamed, %d commands written during the storm", host.reports.load(),
          commandsWritten);
}

// The write blocks in the system (stalled) and the device is unplugged from another thread:
// the caller never waits for it, the write fails on the device's writer, the next device change
// drops the display, and a display plugged afterwards works.
void LinkStormTest::displayVanishesInTheMiddleOfAWrite() {
    testsupport::Watchdog watchdog("stalled write", 30000);
    VirtualBus bus;
    DeviceController c(bus);
    Host host(c);
    const std::string first = bus.plug(desc(kDisplay));
    QVERIFY(testsupport::waitProcessingEvents([&] { return host.connected.load(); }));

    bus.setWritesStalled(first, true);
    std::thread unplugger([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        bus.unplug(first);
    });
    const std::vector<std::uint8_t> command{1, 1};
    // Handed to the device's writer: this thread does not wait for the stalled write.
    QVERIFY(host.display->writeReport(command.data(), command.size()));
    unplugger.join();
    QVERIFY(testsupport::waitProcessingEvents([&] { return !host.connected && host.listed == 0; }));

    const std::string second = bus.plug(desc(kDisplay));
    QVERIFY(testsupport::waitProcessingEvents([&] { return host.connected.load(); }));
    QVERIFY(host.display->writeReport(command.data(), command.size()));
    QCOMPARE(bus.writtenReports(second).size(), std::size_t{1});
    bus.deliverInput(second, {1, 7, 7});
    QVERIFY(testsupport::waitProcessingEvents([&] { return host.lastMarker == 7; }));
}

QTEST_MAIN(LinkStormTest)
#include "test_storms.moc"
