/*
 * Turns a timeout into a one-shot monotonic timer descriptor that polls readable once the time has
 * passed, closed at the end of its scope.
 */
#include "support/link/deadline_fd.h"

#include <sys/timerfd.h>
#include <unistd.h>

namespace testsupport {

DeadlineFd::DeadlineFd(int timeoutMs)
    : fd_(::timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC | TFD_NONBLOCK)) {
    if (fd_ < 0) {
        fd_ = -1;
        return;
    }
    itimerspec when{};
    const long ms = timeoutMs > 0 ? timeoutMs : 0;
    // 1500 ms becomes 1 s and 500000000 ns.
    when.it_value.tv_sec = ms / 1000;
    when.it_value.tv_nsec = (ms % 1000) * 1000000L + (ms == 0 ? 1 : 0); // 0 would disarm it
    if (::timerfd_settime(fd_, 0, &when, nullptr) != 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

DeadlineFd::~DeadlineFd() {
    if (fd_ != -1) {
        ::close(fd_);
    }
}

} // namespace testsupport
