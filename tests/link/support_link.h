#pragma once
// Shared fixtures of the link tests: bounded waits, a watchdog against deadlocks, and a backend
// that wraps the virtual bus and counts what its connections read.
#include "link/contract/wake_fd.h"
#include "link/virtual/virtual_bus.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace linktest {

inline constexpr int kWaitMs = 10000;

// Waits without running the event loop until pred holds; false after timeoutMs.
bool waitUntil(const std::function<bool()>& pred, int timeoutMs = kWaitMs);
// Runs the event loop until pred holds; false after timeoutMs.
bool processEventsUntil(const std::function<bool()>& pred, int timeoutMs = kWaitMs);
// Runs the event loop for a while (lets queued calls that should not arrive show up).
void processEventsFor(int ms);

std::vector<std::uint8_t> bytes(std::initializer_list<int> values);

// Opens the device the backend lists at path (or, when it lists none, one with that path).
std::unique_ptr<hidlink::HidConnection> openPath(hidlink::HidBackend& backend,
                                                 const std::string& path);
// A read or write that gives up after timeoutMs: 0 then, as when stopped; kLinkFailed at once
// when the system gives no timer to bound it.
int readWithin(hidlink::HidConnection& c, std::uint8_t* buf, std::size_t capacity,
               int timeoutMs = kWaitMs);
int writeWithin(hidlink::HidConnection& c, const std::uint8_t* data, std::size_t length,
                int timeoutMs = kWaitMs);

// Ends the process with a message when it is not disarmed (destroyed) in time: turns a
// deadlock into a failure instead of a hang.
class Watchdog {
public:
    explicit Watchdog(const char* what, int timeoutMs = 30000);
    ~Watchdog();

private:
    std::mutex mutex_;
    std::condition_variable cv_;
    bool disarmed_ = false;
    std::thread thread_;
};

struct ReadCounters {
    std::atomic<int> calls{0};   // reads started
    std::atomic<int> reports{0}; // reads that gave a report
};

// The virtual bus seen through a wrapper whose connections count their reads and the reports
// they read.
class CountingBackend : public hidlink::HidBackend {
public:
    explicit CountingBackend(hidlink::VirtualBus& bus);

    std::vector<hidlink::HidDeviceInfo> enumerate() override { return bus_.enumerate(); }
    std::unique_ptr<hidlink::HidConnection>
    openReadWrite(const hidlink::HidDeviceInfo& info) override;

    int reportsRead() const { return counters_->reports.load(); }
    int readCalls() const { return counters_->calls.load(); }
    int opens() const { return opens_; }

private:
    hidlink::VirtualBus& bus_;
    std::shared_ptr<ReadCounters> counters_;
    int opens_ = 0;
};

} // namespace linktest
