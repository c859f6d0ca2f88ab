#pragma once
// Ends the process with a message when it is not disarmed (destroyed) in time: turns a
// deadlock or a wait without end into a failure instead of a hang.
#include <condition_variable>
#include <mutex>
#include <thread>

namespace testsupport {

class Watchdog {
public:
    explicit Watchdog(const char* what, int timeoutMs = 30000);
    ~Watchdog();
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

private:
    std::mutex mutex_;
    std::condition_variable cv_;
    bool disarmed_ = false;
    std::thread thread_;
};

} // namespace testsupport
