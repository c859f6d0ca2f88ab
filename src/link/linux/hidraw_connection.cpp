#include "link/linux/hidraw_connection.h"

#include "link/contract/wake_fd.h"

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
// A stand-in descriptor whose other end stopped writing reports POLLRDHUP without POLLHUP and
// reads as end of file: as gone as a hang-up, or the reader would wake again at once for ever.
constexpr short kReadHangUp = kHangUp | POLLRDHUP;

} // namespace

HidrawConnection::HidrawConnection(int readFd, int writeFd, bool numberedReports)
    : readFd_(readFd), writeFd_(writeFd), numberedReports_(numberedReports) {
    makeNonBlocking(readFd_);
    if (writeFd_ != readFd_) {
        makeNonBlocking(writeFd_);
    }
}

HidrawConnection::HidrawConnection(std::string path, const HidrawNode& expected,
                                   bool numberedReports, std::function<void()> openFailed)
    : numberedReports_(numberedReports), path_(std::move(path)), expected_(expected),
      openFailed_(std::move(openFailed)) {}

HidrawConnection::~HidrawConnection() {
    if (readFd_ >= 0) {
        ::close(readFd_);
    }
    if (writeFd_ >= 0 && writeFd_ != readFd_) {
        ::close(writeFd_);
    }
}

bool HidrawConnection::open() {
    if (readFd_ >= 0 || path_.empty()) {
        return readFd_ >= 0;
    }
    const int fd = ::open(path_.c_str(), O_RDWR | O_CLOEXEC | O_NONBLOCK);
    struct stat st {};
    if (fd >= 0 && ::fstat(fd, &st) == 0 && S_ISCHR(st.st_mode) && st.st_rdev == expected_.device &&
        st.st_ino == expected_.inode) {
        readFd_ = fd;
        writeFd_ = fd;
        return true;
    }
    if (fd >= 0) {
        ::close(fd); // another device took the node
    }
    if (openFailed_) {
        openFailed_();
    }
    return false;
}

int HidrawConnection::read(std::uint8_t* buf, std::size_t capacity, int stopFd) {
    if (capacity == 0 || readFd_ < 0) {
        return kLinkFailed;
    }
    for (;;) {
        const int ready = waitReadyOrStop(readFd_, POLLIN | POLLRDHUP, stopFd);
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
    if ((revents & POLLIN) == 0) {
        return (revents & kReadHangUp) != 0 ? kLinkGone : kLinkWouldWait;
    }
    // Without report IDs the report lands behind the ID byte. A device whose reports hold no
    // data is read into a scratch byte: a read of 0 bytes would never return.
    std::uint8_t scratch = 0;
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
    if (n == 0 && (numberedReports_ || (revents & kReadHangUp) != 0)) {
        // The end of a stand-in descriptor, or nothing at all: never a report.
        return (revents & kReadHangUp) != 0 ? kLinkGone : kLinkWouldWait;
    }
    if (numberedReports_) {
        return static_cast<int>(n);
    }
    buf[0] = 0;
    return into == &scratch ? 1 : static_cast<int>(n) + 1;
}

// The write is tried first and poll() waited on only when the device said "not now": hidraw
// nodes report POLLOUT only since Linux 5.5, so waiting for it first would never write on an
// older system.
int HidrawConnection::write(const std::uint8_t* data, std::size_t length, int stopFd) {
    if (writeFd_ < 0) {
        return kLinkFailed;
    }
    for (;;) {
        const ssize_t n = ::write(writeFd_, data, length);
        if (n >= 0) {
            return static_cast<int>(n);
        }
        if (errno == EINTR) {
            continue;
        }
        if (errno != EAGAIN) {
            return meansGone(errno) ? kLinkGone : kLinkFailed;
        }
        const int ready = waitReadyOrStop(writeFd_, POLLOUT, stopFd);
        if (ready <= 0) {
            return ready == 0 ? 0 : kLinkFailed;
        }
        if ((ready & POLLOUT) == 0) {
            return kLinkGone; // hung up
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

} // namespace hidlink
