/*
 * Keeps each simulated device in a shared Device record that the bus and its connections both
 * hold, and moves reports through it: deliverInput queues them for Connection::read, while
 * Connection::write records them and then calls the observers. The bus lock guards the device
 * list, and each device's lock guards its queues and flags. Where both are held, the bus lock is
 * taken first, and keeping that order avoids a deadlock. Unplugging clears a flag and wakes the
 * waiters but leaves the record in the list, so its written reports can still be fetched by id.
 */
#include "link/virtual_bus.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>

namespace hidlink {

// One plugged (or formerly plugged) device. Its own lock guards everything below it, so that
// connections keep working on it, and fail cleanly, even after the bus has gone. `plugged` is
// changed only while both the bus lock and this lock are held.
struct VirtualBus::Device {
    std::string id;
    VirtualDeviceSpec desc;

    std::mutex mutex;
    std::condition_variable changed; // input queued, writes released, or unplugged
    bool plugged = true;
    bool stalled = false;
    // One queue for the device, not one per connection: a report goes to whichever reader takes it
    // first, and reports delivered before a connection opens wait here for it.
    std::deque<std::vector<std::uint8_t>> inputs;
    std::vector<std::vector<std::uint8_t>> written;
    // Held by shared pointer so that a write can take its own reference under the lock and call
    // the observer after releasing it, even if the observer is replaced meanwhile.
    std::shared_ptr<const OutputObserver> busObserver;
    std::shared_ptr<const OutputObserver> deviceObserver;
};

// Shares ownership of the device and keeps no pointer to the bus, which is why it may outlive the
// bus.
class VirtualBus::Connection : public HidConnection {
public:
    explicit Connection(std::shared_ptr<Device> device) : d_(std::move(device)) {}

    int write(const std::uint8_t* data, std::size_t length) override {
        std::vector<std::uint8_t> report(data, data + length);
        std::shared_ptr<const OutputObserver> busObserver;
        std::shared_ptr<const OutputObserver> deviceObserver;
        {
            std::unique_lock lock(d_->mutex);
            // An unplug ends the wait even while writes are stalled; the flag is then tested
            // again, so a write that was held back fails and is not recorded.
            d_->changed.wait(lock, [this] { return !d_->plugged || !d_->stalled; });
            if (!d_->plugged) {
                return -1;
            }
            d_->written.push_back(report);
            busObserver = d_->busObserver;
            deviceObserver = d_->deviceObserver;
        }
        // The device lock is released by now. An observer may therefore answer by calling
        // deliverInput for the same device, which would deadlock on this non-recursive mutex if it
        // were still held.
        notify(busObserver, report);
        notify(deviceObserver, report);
        return static_cast<int>(length);
    }

    int read(std::uint8_t* buf, std::size_t capacity, int timeoutMs) override {
        std::unique_lock lock(d_->mutex);
        const auto ready = [this] { return !d_->plugged || !d_->inputs.empty(); };
        // A negative timeout waits without limit; 0 tests the condition once and returns at once,
        // which makes the call a poll.
        if (timeoutMs < 0) {
            d_->changed.wait(lock, ready);
        } else {
            d_->changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), ready);
        }
        // Tested before the queue, so after an unplug the reports still queued are not handed out.
        if (!d_->plugged) {
            return -1;
        }
        if (d_->inputs.empty()) {
            return 0;
        }
        const std::vector<std::uint8_t> report = std::move(d_->inputs.front());
        d_->inputs.pop_front();
        // A report longer than the buffer is cut and its tail is lost, since the whole report has
        // already left the queue: 65 bytes read into a 64-byte buffer return 64.
        const std::size_t n = std::min(report.size(), capacity);
        if (n > 0) {
            std::memcpy(buf, report.data(), n);
        }
        return static_cast<int>(n);
    }

private:
    void notify(const std::shared_ptr<const OutputObserver>& observer,
                const std::vector<std::uint8_t>& report) const {
        if (observer && *observer) {
            (*observer)(d_->id, report);
        }
    }

    std::shared_ptr<Device> d_;
};

VirtualBus::VirtualBus(QObject* parent) : HidBackend(parent) {}

VirtualBus::~VirtualBus() {
    // Fails pending reads and stalled writes of connections that outlive the bus. No signal:
    // nobody may use the bus any more.
    std::lock_guard busLock(mutex_);
    // Connections may still hold these records, so each is marked unplugged under its own lock and
    // its waiting threads are woken to see it.
    for (const auto& d : devices_) {
        std::lock_guard lock(d->mutex);
        d->plugged = false;
        d->changed.notify_all();
    }
}

std::string VirtualBus::plug(const VirtualDeviceSpec& desc) {
    auto d = std::make_shared<Device>();
    d->desc = desc;
    {
        // The record is filled in before it joins the list; until then no other thread can reach
        // it, so its own lock is not needed. The id does not change afterwards, which lets other
        // code read it without the device lock. Ids count up from virtual-1 and are not reused
        // after an unplug.
        std::lock_guard busLock(mutex_);
        d->id = "virtual-" + std::to_string(nextId_++);
        if (observer_) {
            d->busObserver = std::make_shared<const OutputObserver>(observer_);
        }
        devices_.push_back(d);
    }
    // Raised after the bus lock is released, because a directly connected slot may call enumerate,
    // which takes that lock.
    emit devicesMayHaveChanged();
    return d->id;
}

void VirtualBus::unplug(const std::string& id) {
    bool wasPlugged = false;
    {
        std::lock_guard busLock(mutex_);
        for (const auto& d : devices_) {
            if (d->id == id) {
                std::lock_guard lock(d->mutex);
                // Remembers whether this call made the change: a second unplug of the same id, or
                // an unknown id, raises no signal.
                wasPlugged = d->plugged;
                d->plugged = false;
                d->changed.notify_all();
            }
        }
    }
    if (wasPlugged) {
        emit devicesMayHaveChanged();
    }
}

// Raises one signal for the whole batch, and none when nothing was still plugged in.
void VirtualBus::unplugAll() {
    bool any = false;
    {
        std::lock_guard busLock(mutex_);
        for (const auto& d : devices_) {
            std::lock_guard lock(d->mutex);
            any = any || d->plugged;
            d->plugged = false;
            d->changed.notify_all();
        }
    }
    if (any) {
        emit devicesMayHaveChanged();
    }
}

void VirtualBus::deliverInput(const std::string& id, std::vector<std::uint8_t> report) {
    // find releases the bus lock before the device lock is taken here. The shared pointer keeps
    // the record alive in between, and plugged is tested again under the device lock because an
    // unplug may have come first.
    const auto d = find(id);
    if (!d) {
        return;
    }
    std::lock_guard lock(d->mutex);
    if (d->plugged) {
        d->inputs.push_back(std::move(report));
        d->changed.notify_all();
    }
}

std::vector<std::vector<std::uint8_t>> VirtualBus::writtenReports(const std::string& id) const {
    const auto d = find(id);
    if (!d) {
        return {};
    }
    std::lock_guard lock(d->mutex);
    return d->written;
}

void VirtualBus::clearWritten(const std::string& id) {
    if (const auto d = find(id)) {
        std::lock_guard lock(d->mutex);
        d->written.clear();
    }
}

// Replaces the observer on the devices already known and keeps it for those plugged later, which
// get their copy in plug. An empty function removes it.
void VirtualBus::setOutputObserver(OutputObserver observer) {
    std::lock_guard busLock(mutex_);
    observer_ = std::move(observer);
    const auto shared = observer_ ? std::make_shared<const OutputObserver>(observer_) : nullptr;
    for (const auto& d : devices_) {
        std::lock_guard lock(d->mutex);
        d->busObserver = shared;
    }
}

void VirtualBus::setDeviceOutputObserver(const std::string& id, OutputObserver observer) {
    if (const auto d = find(id)) {
        const auto shared =
            observer ? std::make_shared<const OutputObserver>(std::move(observer)) : nullptr;
        std::lock_guard lock(d->mutex);
        d->deviceObserver = shared;
    }
}

void VirtualBus::setWritesStalled(const std::string& id, bool stalled) {
    if (const auto d = find(id)) {
        std::lock_guard lock(d->mutex);
        d->stalled = stalled;
        // Wakes stalled writers to test the flag again: clearing it lets them go on, while setting
        // it just sends them back to waiting.
        d->changed.notify_all();
    }
}

std::vector<HidDeviceInfo> VirtualBus::enumerate() {
    std::vector<HidDeviceInfo> result;
    std::lock_guard busLock(mutex_);
    for (const auto& d : devices_) {
        // Reading plugged under the bus lock alone is sound because changing it takes both locks.
        if (!d->plugged) {
            continue;
        }
        HidDeviceInfo info;
        info.path = d->id;
        info.product = d->desc.product;
        info.vendorId = d->desc.vendorId;
        info.productId = d->desc.productId;
        info.inputReportLength = d->desc.inputReportLength;
        info.outputReportLength = d->desc.outputReportLength;
        result.push_back(std::move(info));
    }
    return result;
}

// Gives null for an unknown id, an unplugged device, or one whose description denies read and
// write access. The stalled flag is not looked at: such a device opens, and its writes then wait.
std::unique_ptr<HidConnection> VirtualBus::openReadWrite(const std::string& path) {
    const auto d = find(path);
    if (!d) {
        return nullptr;
    }
    std::lock_guard lock(d->mutex);
    if (!d->plugged || !d->desc.readWrite) {
        return nullptr;
    }
    return std::make_unique<Connection>(d);
}

std::shared_ptr<VirtualBus::Device> VirtualBus::find(const std::string& id) const {
    std::lock_guard busLock(mutex_);
    const auto it = std::find_if(devices_.begin(), devices_.end(),
                                 [&id](const auto& d) { return d->id == id; });
    return it == devices_.end() ? nullptr : *it;
}

} // namespace hidlink
