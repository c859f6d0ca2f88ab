/*
 * Moves whole HID reports over non-blocking descriptors, leaving the waiting to poll() so that a
 * stop descriptor can be watched too. Both read and write wait in waitReadyOrStop, try once, and
 * go round again when the attempt would have blocked or was interrupted. A wait that gives 0 is
 * passed on as 0, and failures come back as kLinkGone or kLinkFailed. openHidrawNode builds a
 * connection only when the node still matches what statHidrawNode recorded.
 */
#include "link/hidraw_connection.h"

#include "link/wake_fd.h"

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace hidlink {
namespace {

void makeNonBlocking(int fd) {
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) {
        ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
    }
}

// Errors by which the system says the device is no longer there.
bool meansGone(int error) {
    return error == ENODEV || error == EIO || error == ENXIO || error == EPIPE ||
           error == ESHUTDOWN || error == ECONNRESET;
}

constexpr short kHangUp = POLLHUP | POLLERR | POLLNVAL;

} // namespace

HidrawConnection::HidrawConnection(int readFd, int writeFd, bool numberedReports)
    : readFd_(readFd), writeFd_(writeFd), numberedReports_(numberedReports) {
    // Readiness can be gone by the time of the call. Non-blocking, that gives EAGAIN and a new
    // wait that watches stopFd; a blocking call would sit there deaf to it.
    makeNonBlocking(readFd_);
    if (writeFd_ != readFd_) {
        makeNonBlocking(writeFd_);
    }
}

HidrawConnection::~HidrawConnection() {
    ::close(readFd_);
    // One descriptor may serve both ways. A second close could hit an unrelated file that was
    // given the number since.
    if (writeFd_ != readFd_) {
        ::close(writeFd_);
    }
}

int HidrawConnection::read(std::uint8_t* buf, std::size_t capacity, int stopFd) {
    // readOnce needs room for the ID byte: without report IDs it writes buf[0] and computes
    // capacity - 1, which would wrap at 0.
    if (capacity == 0) {
        return kLinkFailed;
    }
    for (;;) {
        const int ready = waitReadyOrStop(readFd_, POLLIN, stopFd);
        if (ready <= 0) {
            return ready == 0 ? 0 : kLinkFailed;
        }
        const int n = readOnce(buf, capacity, static_cast<short>(ready));
        if (n != kLinkWouldWait) {
            return n;
        }
    }
}

// One read after poll() said the descriptor is ready; kLinkWouldWait to wait again.
int HidrawConnection::readOnce(std::uint8_t* buf, std::size_t capacity, short revents) {
    // POLLIN goes before a hang-up, so input still queued is read first.
    if ((revents & POLLIN) == 0) {
        return (revents & kHangUp) != 0 ? kLinkGone : kLinkWouldWait;
    }
    // Without report IDs the report lands behind the ID byte. A device whose reports hold no
    // data is read into a scratch byte: a read of 0 bytes would never return.
    std::uint8_t scratch = 0;
    // With capacity 65 and no report IDs, up to 64 bytes land at buf + 1; a 64-byte report returns
    // 65.
    std::uint8_t* into = numberedReports_ ? buf : buf + 1;
    std::size_t room = numberedReports_ ? capacity : capacity - 1;
    if (room == 0) {
        into = &scratch;
        room = 1;
    }
    const ssize_t n = ::read(readFd_, into, room);
    if (n < 0) {
        if (errno == EAGAIN || errno == EINTR) {
            return kLinkWouldWait;
        }
        return meansGone(errno) ? kLinkGone : kLinkFailed;
    }
    // Without report IDs and without a hang-up, 0 bytes is an empty report and goes on to return
    // 1.
    if (n == 0 && (numberedReports_ || (revents & kHangUp) != 0)) {
        // The end of a stand-in descriptor, or nothing at all: never a report.
        return (revents & kHangUp) != 0 ? kLinkGone : kLinkWouldWait;
    }
    if (numberedReports_) {
        return static_cast<int>(n);
    }
    buf[0] = 0;
    return into == &scratch ? 1 : static_cast<int>(n) + 1;
}

int HidrawConnection::write(const std::uint8_t* data, std::size_t length, int stopFd) {
    for (;;) {
        const int ready = waitReadyOrStop(writeFd_, POLLOUT, stopFd);
        if (ready <= 0) {
            return ready == 0 ? 0 : kLinkFailed;
        }
        if ((ready & POLLOUT) == 0) {
            return kLinkGone; // hung up
        }
        const ssize_t n = ::write(writeFd_, data, length);
        if (n >= 0) {
            return static_cast<int>(n);
        }
        if (errno != EAGAIN && errno != EINTR) {
            return meansGone(errno) ? kLinkGone : kLinkFailed;
        }
    }
}

std::optional<HidrawNode> statHidrawNode(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISCHR(st.st_mode)) {
        return std::nullopt;
    }
    return HidrawNode{st.st_rdev, st.st_ino};
}

std::unique_ptr<HidConnection> openHidrawNode(const std::string& path, const HidrawNode& expected,
                                              bool numberedReports) {
    const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        return nullptr;
    }
    struct stat st {};
    // Checked on the open descriptor, not the path, so the node cannot be swapped between check
    // and use.
    if (::fstat(fd, &st) != 0 || !S_ISCHR(st.st_mode) || st.st_rdev != expected.device ||
        st.st_ino != expected.inode) {
        ::close(fd);
        return nullptr;
    }
    return std::make_unique<HidrawConnection>(fd, fd, numberedReports);
}

} // namespace hidlink
