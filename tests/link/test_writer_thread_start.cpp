// The system refuses a new thread (too many threads, no memory for its stack): the device's
// writer turns that into a refused write, or a device without read/write access, and nothing
// escapes into the event loop. The refusal is made by standing in for pthread_create in this
// test program; sanitizer builds, whose runtimes stand in for it themselves, skip the test.
#include "link/contract/wake_fd.h"
#include "link/devices/device_controller.h"
#include "support/waits.h"

#include <QSignalSpy>
#include <QtTest>

#include <atomic>
#include <cerrno>
#include <dlfcn.h>
#include <poll.h>
#include <pthread.h>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define TARVIK_NO_THREAD_REFUSAL 1
#endif

namespace {

std::atomic<bool> refuseThreads{false};

} // namespace

#ifndef TARVIK_NO_THREAD_REFUSAL
extern "C" int pthread_create(pthread_t* thread, const pthread_attr_t* attr, void* (*start)(void*),
                              void* arg) {
    if (refuseThreads.load()) {
        return EAGAIN;
    }
    using Create = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);
    static const auto real = reinterpret_cast<Create>(::dlsym(RTLD_NEXT, "pthread_create"));
    return real(thread, attr, start, arg);
}
#endif

namespace {

// A connection that never takes a report at once (so the writer needs its thread) and, when
// asked, opens later like a system device. It remembers what reached it.
class QueuedConnection : public hidlink::HidConnection {
public:
    QueuedConnection(bool opensLater, std::shared_ptr<std::atomic<int>> written)
        : opensLater_(opensLater), written_(std::move(written)) {}
    bool opensLater() const override { return opensLater_; }
    int read(std::uint8_t*, std::size_t, int stopFd) override {
        return hidlink::waitReadyOrStop(stopFd, POLLIN, stopFd) >= 0 ? 0 : hidlink::kLinkFailed;
    }
    int write(const std::uint8_t*, std::size_t length, int) override {
        ++*written_;
        return static_cast<int>(length);
    }

private:
    bool opensLater_;
    std::shared_ptr<std::atomic<int>> written_;
};

class OneDeviceBackend : public hidlink::HidBackend {
public:
    explicit OneDeviceBackend(bool opensLater) : opensLater_(opensLater) {
        info_.path = "display";
        info_.identity = "display";
        info_.product = u"Orvalin";
        info_.inputReportLength = 65;
        info_.outputReportLength = 65;
        info_.readWrite = true;
    }
    std::vector<hidlink::HidDeviceInfo> enumerate() override { return {info_}; }
    std::unique_ptr<hidlink::HidConnection> openReadWrite(const hidlink::HidDeviceInfo&) override {
        return std::make_unique<QueuedConnection>(opensLater_, written);
    }
    std::shared_ptr<std::atomic<int>> written = std::make_shared<std::atomic<int>>(0);

private:
    bool opensLater_;
    hidlink::HidDeviceInfo info_;
};

struct RefuseThreads {
    RefuseThreads() { refuseThreads = true; }
    ~RefuseThreads() { refuseThreads = false; }
};

} // namespace

class TestWriterThreadStart : public QObject {
    Q_OBJECT
private slots:
    void init();
    void refusedThreadRefusesTheWrite();
    void refusedThreadLeavesADeviceThatOpensLaterWithoutAccess();
};

void TestWriterThreadStart::init() {
#ifdef TARVIK_NO_THREAD_REFUSAL
    QSKIP("the sanitizer's runtime stands in for pthread_create itself");
#endif
}

void TestWriterThreadStart::refusedThreadRefusesTheWrite() {
    OneDeviceBackend backend(false);
    hidlink::DeviceController c(backend);
    QVERIFY(testsupport::waitProcessingEvents([&] { return c.count() == 1; }));
    hidlink::HidDevice* dev = c.checkOutByIndex(0);
    QVERIFY(dev && dev->hasReadWriteAccess());
    const std::uint8_t frame[65] = {1, 0x10};
    {
        RefuseThreads refuse;
        QVERIFY(!dev->writeReport(frame, sizeof frame));
    }
    QCOMPARE(dev->pendingWrites(), 0); // the refused report is not left waiting
    // Once the system gives threads again, writing works.
    QSignalSpy finished(dev, &hidlink::HidDevice::writeFinished);
    QVERIFY(dev->writeReport(frame, sizeof frame));
    QVERIFY(testsupport::waitProcessingEvents([&] { return finished.count() == 1; }));
    QCOMPARE(finished.at(0).at(0).toInt(), int(sizeof frame));
    QCOMPARE(backend.written->load(), 1);
    c.checkIn(dev);
}

void TestWriterThreadStart::refusedThreadLeavesADeviceThatOpensLaterWithoutAccess() {
    OneDeviceBackend backend(true);
    hidlink::DeviceController c(backend);
    QVERIFY(testsupport::waitProcessingEvents([&] { return c.count() == 1; }));
    hidlink::HidDevice* dev = c.checkOutByIndex(0);
    QVERIFY(dev && dev->hasReadWriteAccess());
    QSignalSpy refresh(&backend, &hidlink::HidBackend::devicesMayHaveChanged);
    {
        RefuseThreads refuse;
        dev->setDataHandler(
            [](hidlink::HidDevice&, std::uint8_t, const std::uint8_t*, std::uint16_t) {});
    }
    QVERIFY(testsupport::waitProcessingEvents([&] { return !dev->hasReadWriteAccess(); }));
    QCOMPARE(refresh.count(), 1); // the list is looked at again
    const std::uint8_t frame[65] = {1, 0x10};
    QVERIFY(!dev->writeReport(frame, sizeof frame));
    c.checkIn(dev);
    QCOMPARE(backend.written->load(), 0);
}

QTEST_GUILESS_MAIN(TestWriterThreadStart)
#include "test_writer_thread_start.moc"
