/*
 * Gives tests bounded waits and bounded device reads and writes, plus a bus wrapper that counts
 * opens, reads started and reports read. A read or write is limited by passing a deadline's
 * descriptor as the connection's stop descriptor. The wrapping backend counts opens itself and
 * shares one ReadCounters object with its connections, which update it before and after the inner
 * read. Watchdog covers what the polling loops cannot: a call that blocks and never returns to
 * them.
 */
#include "link/support_link.h"

#include "common/deadline_fd.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace linktest {

bool waitUntil(const std::function<bool()>& pred, int timeoutMs) {
    QElapsedTimer timer;
    timer.start();
    while (!pred()) {
        // With timeoutMs 0 and a false pred, the loop goes on while elapsed() is 0 and gives up
        // from 1 ms on.
        if (timer.elapsed() > timeoutMs) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

bool processEventsUntil(const std::function<bool()>& pred, int timeoutMs) {
    QElapsedTimer timer;
    timer.start();
    while (!pred()) {
        if (timer.elapsed() > timeoutMs) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return true;
}

void processEventsFor(int ms) {
    QElapsedTimer timer;
    timer.start();
    // Time is checked only between rounds, so a slow event handler can stretch the run past ms.
    while (timer.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
}

std::vector<std::uint8_t> bytes(std::initializer_list<int> values) {
    std::vector<std::uint8_t> out;
    for (int v : values) {
        // The cast keeps the low eight bits: 256 becomes 0 and -1 becomes 255.
        out.push_back(static_cast<std::uint8_t>(v));
    }
    return out;
}

Watchdog::Watchdog(const char* what, int timeoutMs) {
    thread_ = std::thread([this, what, timeoutMs] {
        std::unique_lock lock(mutex_);
        // The predicate also covers a watchdog destroyed before this thread gets the lock, when
        // the notification finds no waiter, and it ignores spurious wakeups.
        if (!cv_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                          [this] { return disarmed_; })) {
            std::fprintf(stderr, "FAIL: deadlock: %s did not finish\n", what);
            std::_Exit(1);
        }
    });
}

Watchdog::~Watchdog() {
    {
        std::lock_guard lock(mutex_);
        disarmed_ = true;
    }
    cv_.notify_all();
    // The thread uses mutex_ and cv_, so it must end before they are destroyed.
    thread_.join();
}

std::unique_ptr<hidlink::HidConnection> openPath(hidlink::HidBackend& backend,
                                                 const std::string& path) {
    for (const hidlink::HidDeviceInfo& info : backend.enumerate()) {
        if (info.path == path) {
            return backend.openReadWrite(info);
        }
    }
    // Only path is filled in; the other fields keep their defaults, and the backend decides what
    // an unlisted path gives.
    hidlink::HidDeviceInfo unknown;
    unknown.path = path;
    return backend.openReadWrite(unknown);
}

int readWithin(hidlink::HidConnection& c, std::uint8_t* buf, std::size_t capacity, int timeoutMs) {
    // The deadline is a local so that its descriptor lasts for the whole read.
    const testsupport::DeadlineFd deadline(timeoutMs);
    return deadline.valid() ? c.read(buf, capacity, deadline.fd()) : hidlink::kLinkFailed;
}

int writeWithin(hidlink::HidConnection& c, const std::uint8_t* data, std::size_t length,
                int timeoutMs) {
    const testsupport::DeadlineFd deadline(timeoutMs);
    return deadline.valid() ? c.write(data, length, deadline.fd()) : hidlink::kLinkFailed;
}

namespace {

class CountingConnection : public hidlink::HidConnection {
public:
    CountingConnection(std::unique_ptr<hidlink::HidConnection> inner,
                       std::shared_ptr<ReadCounters> counters)
        : inner_(std::move(inner)), counters_(std::move(counters)) {}

    int write(const std::uint8_t* data, std::size_t length, int stopFd) override {
        return inner_->write(data, length, stopFd);
    }
    int writeNow(const std::uint8_t* data, std::size_t length) override {
        return inner_->writeNow(data, length);
    }
    int read(std::uint8_t* buf, std::size_t capacity, int stopFd) override {
        // Counted before the inner read, so a test can tell that a read has begun while it still
        // blocks.
        ++counters_->calls;
        const int n = inner_->read(buf, capacity, stopFd);
        if (n > 0) {
            ++counters_->reports;
        }
        return n;
    }

private:
    std::unique_ptr<hidlink::HidConnection> inner_;
    std::shared_ptr<ReadCounters> counters_;
};

} // namespace

CountingBackend::CountingBackend(hidlink::VirtualBus& bus)
    : bus_(bus), counters_(std::make_shared<ReadCounters>()) {
    connect(&bus_, &hidlink::HidBackend::devicesMayHaveChanged, this,
            &hidlink::HidBackend::devicesMayHaveChanged);
}

std::unique_ptr<hidlink::HidConnection>
CountingBackend::openReadWrite(const hidlink::HidDeviceInfo& info) {
    // Failed attempts count too. Unlike the shared counters this is a plain int, so open devices
    // and call opens() on one thread.
    ++opens_;
    auto inner = bus_.openReadWrite(info);
    if (!inner) {
        return nullptr;
    }
    return std::make_unique<CountingConnection>(std::move(inner), counters_);
}

} // namespace linktest

// Qt is not built with the thread sanitizer, so it cannot see QtTest's own watchdog thread end
// (Qt waits for it with primitives the sanitizer does not track) and reports the destruction
// of that thread's wait condition as a race. Only those two Qt-internal frames are exempted.
#if defined(__SANITIZE_THREAD__)
extern "C" const char* __tsan_default_suppressions() {
    return "race:QWaitCondition::~QWaitCondition\n"
           "race:QTest::qRun\n";
}
#endif
