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

// How long the kernel's USB output path waits for a display that takes no data before it
// gives up on the write.
constexpr int kKernelWriteWaitMs = 5000;

class StalledConnection : public hidlink::HidConnection {
public:
    int write(const std::uint8_t*, std::size_t) override {
        pollfd out{pipe_.writeEnd(), POLLOUT, 0};
        ::poll(&out, 1, kKernelWriteWaitMs); // the pipe stays full
        return -1;
    }

    int read(std::uint8_t*, std::size_t, int timeoutMs) override {
        ::poll(nullptr, 0, timeoutMs); // nothing ever comes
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
    return {info};
}

std::unique_ptr<hidlink::HidConnection>
StalledDisplayBackend::openReadWrite(const std::string& path) {
    if (path != "stalled-display") {
        return nullptr;
    }
    return std::make_unique<StalledConnection>();
}

} // namespace bench
