#include "stalled_display.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace bench {
namespace {

// Waits in poll() for the given events, going on after a signal.
void waitFor(pollfd* fds, nfds_t n) {
    while (::poll(fds, n, -1) < 0 && errno == EINTR) {
    }
}

class StalledConnection : public hidlink::HidConnection {
public:
    // Nothing ever comes: waits for the stop.
    int read(std::uint8_t*, std::size_t, int stopFd) override {
        pollfd stop{stopFd, POLLIN, 0};
        waitFor(&stop, 1);
        return 0;
    }

    // The pipe stays full: waits for the stop, as a write to the real node would.
    int write(const std::uint8_t*, std::size_t, int stopFd) override {
        pollfd fds[2] = {{pipe_.writeEnd(), POLLOUT, 0}, {stopFd, POLLIN, 0}};
        waitFor(fds, 2);
        return 0;
    }

private:
    FullPipe pipe_;
};

} // namespace

FullPipe::FullPipe() {
    int fds[2];
    if (::pipe2(fds, O_NONBLOCK | O_CLOEXEC) != 0) {
        throw std::runtime_error(std::string("pipe2: ") + std::strerror(errno));
    }
    read_ = fds[0];
    write_ = fds[1];
    const std::vector<char> chunk(4096, 0);
    while (::write(write_, chunk.data(), chunk.size()) > 0) {
    }
}

FullPipe::~FullPipe() {
    ::close(read_);
    ::close(write_);
}

std::vector<hidlink::HidDeviceInfo> StalledDisplayBackend::enumerate() {
    hidlink::HidDeviceInfo info;
    info.path = "stalled-display";
    info.product = u"Orvalin";
    info.inputReportLength = 65;
    info.outputReportLength = 65;
    info.readWrite = true;
    return {info};
}

std::unique_ptr<hidlink::HidConnection>
StalledDisplayBackend::openReadWrite(const hidlink::HidDeviceInfo& info) {
    if (info.path != "stalled-display") {
        return nullptr;
    }
    return std::make_unique<StalledConnection>();
}

} // namespace bench
