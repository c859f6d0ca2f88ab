// The Windows twin of the eventfd mark: a manual-reset event for WakeFd, waited on with
// WaitForMultipleObjects.
#include "link/contract/wake_fd.h"

#include <windows.h>

#include <cstdint>

namespace hidlink {

namespace {

// Handles travel as ints; only the low 32 bits of a kernel handle are significant, and a
// handle widened back by sign extension is the same handle.
int toFd(HANDLE h) {
    return h == nullptr ? -1 : static_cast<int>(reinterpret_cast<std::intptr_t>(h));
}

HANDLE toHandle(int fd) {
    return reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(fd));
}

} // namespace

WakeFd::WakeFd() : fd_(toFd(::CreateEventW(nullptr, TRUE, FALSE, nullptr))) {}

WakeFd::~WakeFd() {
    if (fd_ >= 0) {
        ::CloseHandle(toHandle(fd_));
    }
}

void WakeFd::raise() {
    ::SetEvent(toHandle(fd_));
}

void WakeFd::clear() {
    ::ResetEvent(toHandle(fd_));
}

bool WakeFd::isRaised() const {
    return ::WaitForSingleObject(toHandle(fd_), 0) == WAIT_OBJECT_0;
}

int waitRaisedOrStop(const WakeFd& mark, int stopFd) {
    // The stop comes first, so that it wins when both are signalled, as in the poll() twin.
    const HANDLE handles[2] = {toHandle(stopFd), toHandle(mark.fd())};
    switch (::WaitForMultipleObjects(2, handles, FALSE, INFINITE)) {
    case WAIT_OBJECT_0:
        return 0;
    case WAIT_OBJECT_0 + 1:
        return 1;
    default:
        return -1;
    }
}

} // namespace hidlink
