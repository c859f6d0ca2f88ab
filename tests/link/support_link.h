#pragma once
// Shared fixtures of the link tests: bounded waits, a watchdog against deadlocks, and a backend
// that wraps the virtual bus and counts what its connections read.
#include "link/virtual_bus.h"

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

// The virtual bus seen through a wrapper whose connections count the reports they read.
class CountingBackend : public hidlink::HidBackend {
public:
    explicit CountingBackend(hidlink::VirtualBus& bus);

    std::vector<hidlink::HidDeviceInfo> enumerate() override { return bus_.enumerate(); }
    std::unique_ptr<hidlink::HidConnection> openReadWrite(const std::string& path) override;

    int reportsRead() const { return reportsRead_.load(); }

private:
    hidlink::VirtualBus& bus_;
    std::shared_ptr<std::atomic<int>> counter_;
    std::atomic<int>& reportsRead_;
};

} // namespace linktest
