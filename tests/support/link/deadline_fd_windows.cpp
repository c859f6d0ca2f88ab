/*
 * Turns a timeout into a waitable timer whose handle, carried as a descriptor, is closed at the
 * end of its scope.
 */
#include "support/link/deadline_fd.h"

#include "link/windows/handle_windows.h"

namespace testsupport {

DeadlineFd::DeadlineFd(int timeoutMs) {
    // TRUE asks for manual reset: once due, the timer stays signalled however many waits it ends.
    HANDLE timer = ::CreateWaitableTimerW(nullptr, TRUE, nullptr);
    if (timer == nullptr) {
        return;
    }
    LARGE_INTEGER due{};
    const long long ms = timeoutMs > 0 ? timeoutMs : 0;
    due.QuadPart = -10000LL * ms; // relative, in units of 100 ns
    if (!::SetWaitableTimer(timer, &due, 0, nullptr, nullptr, FALSE)) {
        ::CloseHandle(timer);
        return;
    }
    fd_ = hidlink::handleToFd(timer);
}

DeadlineFd::~DeadlineFd() {
    if (fd_ != -1) {
        ::CloseHandle(hidlink::fdToHandle(fd_));
    }
}

} // namespace testsupport
