/*
 * Runs a thread that waits for the destructor to disarm it and ends the process when the time runs
 * out first.
 */
#include "support/watchdog.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace testsupport {

Watchdog::Watchdog(const char* what, int timeoutMs) {
    thread_ = std::thread([this, what, timeoutMs] {
        std::unique_lock lock(mutex_);
        if (!cv_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                          [this] { return disarmed_; })) {
            std::fprintf(stderr, "FAIL: deadlock: %s did not finish\n", what);
            std::fflush(stderr);
            // Runs no destructors or exit handlers, which could block on the very deadlock being
            // reported.
            std::_Exit(1);
        }
    });
}

Watchdog::~Watchdog() {
    {
        // Set under the mutex so that the change cannot fall between the thread's check and its
        // sleep, where the notification would be missed.
        const std::lock_guard lock(mutex_);
        disarmed_ = true;
    }
    cv_.notify_all();
    thread_.join();
}

} // namespace testsupport
