/*
 * An eventfd counter serves as the mark: raising adds one, clearing reads it back to zero, and
 * both waits come down to one poll() on the stop descriptor and the one waited for.
 */
#include "link/contract/wake_fd.h"

#include <cerrno>
#include <cstdint>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace hidlink {

WakeFd::WakeFd() : fd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

WakeFd::~WakeFd() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

void WakeFd::raise() {
    const std::uint64_t one = 1;
    // A full counter (never reached here) is as readable as a raised one.
    while (::write(fd_, &one, sizeof one) < 0 && errno == EINTR) {
    }
}

void WakeFd::clear() {
    std::uint64_t value = 0;
    // One read empties the whole counter, so three raises need one clear; with none, EFD_NONBLOCK
    // makes it return at once.
    while (::read(fd_, &value, sizeof value) < 0 && errno == EINTR) {
    }
}

bool WakeFd::isRaised() const {
    pollfd p{fd_, POLLIN, 0};
    return ::poll(&p, 1, 0) > 0 && (p.revents & POLLIN) != 0;
}

int waitRaisedOrStop(const WakeFd& mark, int stopFd) {
    const int ready = waitReadyOrStop(mark.fd(), POLLIN, stopFd);
    return ready > 0 ? 1 : ready;
}

int waitReadyOrStop(int fd, short events, int stopFd) {
    pollfd fds[2] = {{stopFd, POLLIN, 0}, {fd, events, 0}};
    for (;;) {
        const int n = ::poll(fds, 2, -1);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            return -1;
        }
        // Looked at first, so that stop wins when both are ready; an error or hang-up on it counts
        // as well.
        if (fds[0].revents != 0) {
            return 0;
        }
        if (fds[1].revents != 0) {
            return fds[1].revents;
        }
    }
}

} // namespace hidlink
