#pragma once
// A backend whose listings are slow: it lists what the virtual bus holds, but every listing
// first waits at a gate the test may open, as a device slow to answer its product string makes
// a listing wait. The wait is bounded (5 s) so that a listing run on the window's or the
// controller's own thread ends the test with a failure instead of hanging it.
#include "link/virtual/virtual_bus.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace testsupport {

class GatedBackend : public hidlink::HidBackend {
public:
    explicit GatedBackend(hidlink::VirtualBus& bus) : bus_(bus) {
        connect(&bus_, &HidBackend::devicesMayHaveChanged, this,
                &HidBackend::devicesMayHaveChanged);
    }

    std::vector<hidlink::HidDeviceInfo> enumerate() override {
        std::unique_lock lock(mutex_);
        ++waiting_;
        gate_.wait_for(lock, std::chrono::seconds(5), [this] { return open_; });
        --waiting_;
        ++listings_;
        lock.unlock();
        return bus_.enumerate();
    }
    std::unique_ptr<hidlink::HidConnection>
    openReadWrite(const hidlink::HidDeviceInfo& info) override {
        return bus_.openReadWrite(info);
    }

    void openGate() {
        {
            const std::lock_guard lock(mutex_);
            open_ = true;
        }
        gate_.notify_all();
    }
    bool listingWaits() const {
        const std::lock_guard lock(mutex_);
        return waiting_ > 0;
    }
    int listingsDone() const {
        const std::lock_guard lock(mutex_);
        return listings_;
    }

private:
    hidlink::VirtualBus& bus_;
    mutable std::mutex mutex_;
    std::condition_variable gate_;
    bool open_ = false;
    int waiting_ = 0;
    int listings_ = 0;
};

} // namespace testsupport
