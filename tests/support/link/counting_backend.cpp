/*
 * Wraps a virtual bus so that a test can see how often a device is opened and read. openReadWrite
 * gets a connection from the bus and returns it inside one that passes reads and writes on and
 * counts the reads. Backend and connections share one counter object, so it lives as long as
 * either needs it. The bus is held by reference and must outlive the backend.
 */
#include "support/link/counting_backend.h"

namespace testsupport {

namespace {

class CountingConnection : public hidlink::HidConnection {
public:
    CountingConnection(std::unique_ptr<hidlink::HidConnection> inner,
                       std::shared_ptr<ReadCounters> counters)
        : inner_(std::move(inner)), counters_(std::move(counters)) {}

    int write(const std::uint8_t* data, std::size_t length, int stopFd) override {
        return inner_->write(data, length, stopFd);
    }
    int writeNow(const std::uint8_t* data, std::size_t length) override {
        return inner_->writeNow(data, length);
    }
    int read(std::uint8_t* buf, std::size_t capacity, int stopFd) override {
        // Counted before the call, so a read that is still waiting is included.
        ++counters_->calls;
        const int n = inner_->read(buf, capacity, stopFd);
        if (n > 0) {
            ++counters_->reports;
        }
        return n;
    }

private:
    std::unique_ptr<hidlink::HidConnection> inner_;
    std::shared_ptr<ReadCounters> counters_;
};

} // namespace

CountingBackend::CountingBackend(hidlink::VirtualBus& bus)
    : bus_(bus), counters_(std::make_shared<ReadCounters>()) {
    connect(&bus_, &hidlink::HidBackend::devicesMayHaveChanged, this,
            &hidlink::HidBackend::devicesMayHaveChanged);
}

std::unique_ptr<hidlink::HidConnection>
CountingBackend::openReadWrite(const hidlink::HidDeviceInfo& info) {
    ++opens_;
    auto inner = bus_.openReadWrite(info);
    if (!inner) {
        return nullptr;
    }
    return std::make_unique<CountingConnection>(std::move(inner), counters_);
}

} // namespace testsupport
