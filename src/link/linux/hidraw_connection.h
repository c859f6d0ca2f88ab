#pragma once
// Our own connection to a hidraw node: read, write and poll() on its descriptor, nothing else.
// It works on any pair of descriptors that behave like one (each read gives one whole report),
// so tests and benchmarks stand a socket pair in for the node.
#include "link/contract/hid_backend.h"

#include <sys/types.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace hidlink {

// What a hidraw node must be for the connection to take it: the character device that
// enumeration saw (device number and inode of the node).
struct HidrawNode {
    dev_t device = 0;
    ino_t inode = 0;
};

class HidrawConnection : public HidConnection {
public:
    // Takes both descriptors (readFd may equal writeFd; it is closed once) and makes them
    // non-blocking. numberedReports: the device's reports carry report IDs; without them the
    // system passes input reports on without the ID byte, and read puts a 0 in its place.
    HidrawConnection(int readFd, int writeFd, bool numberedReports);
    // A connection to the node at path that opens it only in open(), with
    // open(O_RDWR | O_CLOEXEC | O_NONBLOCK), and takes it only when it is still the node
    // expected. openFailed runs (on the opening thread) when that fails.
    HidrawConnection(std::string path, const HidrawNode& expected, bool numberedReports,
                     std::function<void()> openFailed = {});
    ~HidrawConnection() override;
    HidrawConnection(const HidrawConnection&) = delete;
    HidrawConnection& operator=(const HidrawConnection&) = delete;

    // A device that is gone or hung up (ENODEV, EIO, a hang-up or error from poll) gives
    // kLinkGone. An empty report of a device without report IDs arrives as the ID byte alone.
    int read(std::uint8_t* buf, std::size_t capacity, int stopFd) override;
    int write(const std::uint8_t* data, std::size_t length, int stopFd) override;
    bool opensLater() const override { return !path_.empty(); }
    bool open() override;

private:
    int readOnce(std::uint8_t* buf, std::size_t capacity, short revents);

    int readFd_ = -1;
    int writeFd_ = -1;
    bool numberedReports_;
    std::string path_; // set while the node is still to be opened
    HidrawNode expected_;
    std::function<void()> openFailed_;
};

// Looks at the node without opening it; nothing when it is not a character device.
std::optional<HidrawNode> statHidrawNode(const std::string& path);

} // namespace hidlink
