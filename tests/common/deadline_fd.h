#pragma once
// A descriptor that becomes readable once a time has passed: handed to a connection's read or
// write as its stop descriptor, it bounds a wait of a test. When the system gives no timer
// (no descriptor left), valid() is false and the caller must not wait at all: a wait on -1
// would have no end.
#include <sys/timerfd.h>
#include <unistd.h>

namespace testsupport {

class DeadlineFd {
public:
    explicit DeadlineFd(int timeoutMs)
        : fd_(::timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC | TFD_NONBLOCK)) {
        if (fd_ < 0) {
            return;
        }
        itimerspec when{};
        const long ms = timeoutMs > 0 ? timeoutMs : 0;
        when.it_value.tv_sec = ms / 1000;
        when.it_value.tv_nsec = (ms % 1000) * 1000000L + (ms == 0 ? 1 : 0); // 0 would disarm it
        if (::timerfd_settime(fd_, 0, &when, nullptr) != 0) {
            ::close(fd_);
            fd_ = -1;
        }
    }
    ~DeadlineFd() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    DeadlineFd(const DeadlineFd&) = delete;
    DeadlineFd& operator=(const DeadlineFd&) = delete;

    bool valid() const { return fd_ >= 0; }
    int fd() const { return fd_; }

private:
    int fd_ = -1;
};

} // namespace testsupport
