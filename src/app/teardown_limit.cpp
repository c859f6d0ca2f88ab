/*
 * A watcher thread sleeps until either the destructor sets done_ and wakes it, or the limit passes
 * and it ends the process.
 */
#include "app/teardown_limit.h"

#include <cstdio>
#include <cstdlib>

namespace app {

void TeardownLimit::arm(std::chrono::milliseconds limit, int status) {
    if (watch_.joinable()) {
        return;
    }
    watch_ = std::thread([this, limit, status] {
        std::unique_lock lock(mutex_);
        // The predicate covers both a spurious wake-up and a done_ set before the wait began.
        if (!ended_.wait_for(lock, limit, [this] { return done_; })) {
            std::fprintf(stderr,
                         "tarvik: the end of the process took longer than %lld ms; "
                         "it ends now\n",
                         static_cast<long long>(limit.count()));
            std::fflush(nullptr);
            // _Exit runs no destructors or exit handlers, which could hang again.
            std::_Exit(status);
        }
    });
}

TeardownLimit::~TeardownLimit() {
    if (!watch_.joinable()) {
        return;
    }
    {
        const std::lock_guard lock(mutex_);
        done_ = true;
    }
    ended_.notify_one();
    watch_.join();
}

} // namespace app
