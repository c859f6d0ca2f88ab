/*
 * Polls test conditions against a time limit, ends a hung process from a second thread, and wraps
 * the virtual bus so that reports read through it can be counted. The backend hands its one
 * counter to each connection it opens, and a connection adds to it after an inner read returns
 * data. Change signals from the bus are passed on, so a listener can connect to the wrapper alone.
 */
#include "link/support_link.h"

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
        // pred is tested before the clock, so a condition that comes true during the last sleep
        // still counts as success.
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
        // processEvents returns without waiting when nothing is pending, so the sleep below keeps
        // the loop from spinning.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return true;
}

void processEventsFor(int ms) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
}

std::vector<std::uint8_t> bytes(std::initializer_list<int> values) {
    std::vector<std::uint8_t> out;
    for (int v : values) {
        out.push_back(static_cast<std::uint8_t>(v));
    }
    return out;
}

Watchdog::Watchdog(const char* what, int timeoutMs) {
    // The thread keeps the pointer what, not a copy of the text, so the string must outlive the
    // watchdog.
    thread_ = std::thread([this, what, timeoutMs] {
        std::unique_lock lock(mutex_);
        if (!cv_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                          [this] { return disarmed_; })) {
            std::fprintf(stderr, "FAIL: deadlock: %s did not finish\n", what);
            // _Exit runs no destructors or atexit handlers, which could themselves block on the
            // deadlock.
            std::_Exit(1);
        }
    });
}

Watchdog::~Watchdog() {
    {
        // The lock must be released before join(), since the waiting thread needs the mutex to
        // leave wait_for.
        std::lock_guard lock(mutex_);
        disarmed_ = true;
    }
    cv_.notify_all();
    thread_.join();
}

namespace {

class CountingConnection : public hidlink::HidConnection {
public:
    CountingConnection(std::unique_ptr<hidlink::HidConnection> inner,
                       std::shared_ptr<std::atomic<int>> counter)
        : inner_(std::move(inner)), counter_(std::move(counter)) {}

    int write(const std::uint8_t* data, std::size_t length) override {
        return inner_->write(data, length);
    }
    int read(std::uint8_t* buf, std::size_t capacity, int timeoutMs) override {
        const int n = inner_->read(buf, capacity, timeoutMs);
        if (n > 0) {
            ++*counter_;
        }
        return n;
    }

private:
    std::unique_ptr<hidlink::HidConnection> inner_;
    // Shared ownership keeps the counter alive for a connection that outlives its backend.
    std::shared_ptr<std::atomic<int>> counter_;
};

} // namespace

CountingBackend::CountingBackend(hidlink::VirtualBus& bus)
    : bus_(bus), counter_(std::make_shared<std::atomic<int>>(0)), reportsRead_(*counter_) {
    connect(&bus_, &hidlink::HidBackend::devicesMayHaveChanged, this,
            &hidlink::HidBackend::devicesMayHaveChanged);
}

std::unique_ptr<hidlink::HidConnection> CountingBackend::openReadWrite(const std::string& path) {
    auto inner = bus_.openReadWrite(path);
    if (!inner) {
        return nullptr;
    }
    return std::make_unique<CountingConnection>(std::move(inner), counter_);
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
