// The window's thread and the system's lock of HID nodes: while a write to the display is in
// the kernel (it holds the lock for the whole transfer, up to seconds when the display takes no
// data), opening or closing any HID node waits for it. A device change in the middle of such a
// write must not make the window's thread open or close a node, and only the display is ever
// opened. The lock and the stuck transfer are modelled by a backend whose connections take a
// shared mutex where the system would.
#include "link/contract/wake_fd.h"
#include "link/devices/device_controller.h"
#include "link/devices/device_label.h"
#include "support/waits.h"
#include "support/watchdog.h"

#include <QSignalSpy>
#include <QtTest>

#include <poll.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

using hidlink::DeviceController;
using hidlink::HidDevice;
using namespace std::chrono_literals;

namespace {

// What the model saw, shared by the backend and every connection.
struct Kernel {
    std::timed_mutex lock; // the system's lock of HID nodes
    std::mutex mutex;      // guards the fields below
    std::map<std::string, int> opens;
    int onWindowThread = 0; // opens and closes on the window's thread
    int lockWaitsOnWindowThread = 0;
    std::atomic<bool> firstWriteTaken{false};
    bool writeStuck = false;
    bool releaseWrite = false;
    std::condition_variable changed;
    std::thread::id windowThread = std::this_thread::get_id();

    int live = 0;          // connections not yet destroyed
    bool failOpen = false; // every open fails (no access after all)

    // Takes and drops the lock as an open or a close does, noting who did it. The window's
    // thread gives up after a while (and that counts as a wait): the test must not hang.
    void passLock() {
        const bool window = std::this_thread::get_id() == windowThread;
        const auto start = std::chrono::steady_clock::now();
        if (!window) {
            std::lock_guard held(lock);
        } else if (lock.try_lock_for(2s)) {
            lock.unlock();
        }
        std::lock_guard g(mutex);
        onWindowThread += window ? 1 : 0;
        lockWaitsOnWindowThread += window && std::chrono::steady_clock::now() - start > 100ms;
    }
};

class LockedConnection : public hidlink::HidConnection {
public:
    LockedConnection(Kernel& k, std::string path) : k_(k), path_(std::move(path)) {
        std::lock_guard g(k_.mutex);
        ++k_.live;
    }
    ~LockedConnection() override {
        if (opened_) {
            k_.passLock();
        }
        std::lock_guard g(k_.mutex);
        --k_.live;
    }
    bool opensLater() const override { return true; }
    bool open() override {
        k_.passLock();
        std::lock_guard g(k_.mutex);
        ++k_.opens[path_];
        opened_ = !k_.failOpen;
        return opened_;
    }
    int read(std::uint8_t*, std::size_t, int stopFd) override {
        return hidlink::waitReadyOrStop(stopFd, POLLIN, stopFd) >= 0 ? 0 : hidlink::kLinkFailed;
    }
    // The first write holds the lock until the test lets the display take data again. The lock
    // is always taken before the mutex, never the other way round.
    int write(const std::uint8_t*, std::size_t length, int) override {
        if (k_.firstWriteTaken.exchange(true)) {
            return static_cast<int>(length);
        }
        std::lock_guard held(k_.lock);
        std::unique_lock g(k_.mutex);
        k_.writeStuck = true;
        k_.changed.wait(g, [this] { return k_.releaseWrite; });
        return static_cast<int>(length);
    }

private:
    Kernel& k_;
    std::string path_;
    bool opened_ = false;
};

class LockedBackend : public hidlink::HidBackend {
public:
    explicit LockedBackend(Kernel& k) : k_(k) {}
    void plug(const std::string& path, std::u16string product) {
        hidlink::HidDeviceInfo info;
        info.path = path;
        info.identity = path;
        info.product = std::move(product);
        info.inputReportLength = 65;
        info.outputReportLength = 65;
        info.readWrite = true;
        devices.push_back(info);
        requestRefresh();
    }
    void unplug(const std::string& path) {
        std::erase_if(devices, [&path](const auto& d) { return d.path == path; });
        requestRefresh();
    }
    std::vector<hidlink::HidDeviceInfo> enumerate() override { return devices; }
    std::unique_ptr<hidlink::HidConnection>
    openReadWrite(const hidlink::HidDeviceInfo& info) override {
        return std::make_unique<LockedConnection>(k_, info.path);
    }

private:
    Kernel& k_;
    std::vector<hidlink::HidDeviceInfo> devices;
};

// The window's device-change pass in short: free every object, check every device out, give
// the display a data handler.
struct Window {
    explicit Window(DeviceController& c) : c(c) {
        QObject::connect(&c, &DeviceController::deviceChange, [this] { onChange(); });
    }
    void onChange() {
        for (HidDevice* d : listed) {
            c.checkIn(d);
        }
        listed.clear();
        display = nullptr;
        c.enumerate([this](HidDevice&, int idx) {
            if (HidDevice* d = c.checkOutByIndex(idx)) {
                listed.push_back(d);
                if (hidlink::isDisplayLabel(hidlink::deviceLabel(*d))) {
                    display = d;
                }
            }
            return true;
        });
        if (display) {
            display->setDataHandler(
                [](HidDevice&, std::uint8_t, const std::uint8_t*, std::uint16_t) {});
        }
        ++changes;
    }
    DeviceController& c;
    std::vector<HidDevice*> listed;
    HidDevice* display = nullptr;
    int changes = 0;
};

} // namespace

class TestKernelLock : public QObject {
    Q_OBJECT
private slots:
    void deviceChangeDuringAStuckWriteNeverWaits();
    void failedOpenFailsTheWaitingWritesAndTheAccess();
};

void TestKernelLock::deviceChangeDuringAStuckWriteNeverWaits() {
    Kernel k;
    LockedBackend backend(k);
    backend.plug("keyboard", u"Keyboard");
    backend.plug("display", u"Orvalin");
    testsupport::Watchdog watchdog("a device change during a stuck write", 20000);
    {
        DeviceController c(backend);
        Window w(c);
        QVERIFY(testsupport::waitProcessingEvents([&] { return w.display != nullptr; }));
        const std::uint8_t frame[65] = {1, 0x10};
        QVERIFY(w.display->writeReport(frame, sizeof frame));
        QVERIFY(testsupport::waitSleeping([&] {
            std::lock_guard g(k.mutex);
            return k.writeStuck;
        }));

        // Another device comes and goes while the write holds the lock: two full passes.
        const int before = w.changes;
        backend.plug("mouse", u"Mouse");
        QVERIFY(testsupport::waitProcessingEvents([&] { return w.changes == before + 1; }));
        backend.unplug("mouse");
        QVERIFY(testsupport::waitProcessingEvents([&] { return w.changes == before + 2; }));
        {
            std::lock_guard g(k.mutex);
            QVERIFY(k.writeStuck && !k.releaseWrite); // the passes ran while the write was stuck
            k.releaseWrite = true;
            k.changed.notify_all();
        }
        // The display's current object is opened by its writer thread once the lock is free,
        // and takes reports.
        QSignalSpy written(w.display, &HidDevice::writeFinished);
        QVERIFY(w.display->writeReport(frame, sizeof frame));
        QVERIFY(testsupport::waitProcessingEvents([&] { return written.count() == 1; }));
        QCOMPARE(written.at(0).at(0).toInt(), int(sizeof frame));
    }
    // The writer threads drop their connections by themselves after the stop.
    QVERIFY(testsupport::waitSleeping([&] {
        std::lock_guard g(k.mutex);
        return k.live == 0;
    }));
    std::lock_guard g(k.mutex);
    QCOMPARE(k.onWindowThread, 0);
    QCOMPARE(k.lockWaitsOnWindowThread, 0);
    QCOMPARE(k.opens.count("keyboard"), std::size_t(0));
    QCOMPARE(k.opens.count("mouse"), std::size_t(0));
}

// The node's rights allowed it, the open did not: the reports handed over meanwhile fail, the
// device has no read/write access any more, and the list is looked at again.
void TestKernelLock::failedOpenFailsTheWaitingWritesAndTheAccess() {
    Kernel k;
    k.failOpen = true;
    LockedBackend backend(k);
    backend.plug("display", u"Orvalin");
    {
        DeviceController c(backend);
        Window w(c);
        QSignalSpy refresh(&backend, &hidlink::HidBackend::devicesMayHaveChanged);
        std::unique_lock held(k.lock); // the open waits until the report is handed over
        QVERIFY(testsupport::waitProcessingEvents([&] { return w.display != nullptr; }));
        QVERIFY(w.display->hasReadWriteAccess());
        QSignalSpy written(w.display, &HidDevice::writeFinished);
        const std::uint8_t frame[65] = {1, 0x10};
        QVERIFY(w.display->writeReport(frame, sizeof frame));
        held.unlock();
        QVERIFY(testsupport::waitProcessingEvents([&] { return written.count() == 1; }));
        QCOMPARE(written.at(0).at(0).toInt(), hidlink::kLinkFailed);
        QVERIFY(!w.display->hasReadWriteAccess());
        QVERIFY(refresh.count() >= 1);
        QVERIFY(!w.display->writeReport(frame, sizeof frame));
    }
    QVERIFY(testsupport::waitSleeping([&] {
        std::lock_guard g(k.mutex);
        return k.live == 0;
    }));
}

QTEST_GUILESS_MAIN(TestKernelLock)
#include "test_kernel_lock.moc"
