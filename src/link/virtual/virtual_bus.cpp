/*
 * Models plugged HID devices in memory: what a connection writes is kept and passed to observers,
 * and what is delivered to a device is queued on each of its open connections. The bus looks a
 * device up by id under its own mutex, then works on the shared Device under that device's mutex;
 * where both are held, the bus lock is taken first. Observers and change signals run with neither
 * held, so they may call back into the bus. Blocked readers and writers wait on WakeFds and look
 * at the state again when woken.
 */
#include "link/virtual/virtual_bus.h"

#include "link/contract/wake_fd.h"

#include <algorithm>
#include <cstring>

namespace hidlink {

// One plugged (or formerly plugged) device. Its own lock guards everything below it, so that
// connections keep working on it, and fail cleanly, even after the bus has gone. `plugged` is
// changed only while both the bus lock and this lock are held.
struct VirtualBus::Device {
    // id and desc are set before plug publishes the device and stay as they are, so they are read
    // without this lock.
    std::string id;
    VirtualDevice desc;

    std::mutex mutex;
    bool plugged = true;
    bool stalled = false;
    // Not owned: openReadWrite adds a connection and its destructor takes it out, both under the
    // mutex, so a pointer found here is alive while the mutex is held.
    std::vector<Connection*> open; // connections that queue input reports
    std::deque<std::vector<std::uint8_t>> written;
    std::shared_ptr<const OutputObserver> busObserver;
    std::shared_ptr<const OutputObserver> deviceObserver;

    // Call with mutex held.
    void wakeAll();
};

class VirtualBus::Connection : public HidConnection {
public:
    explicit Connection(std::shared_ptr<Device> device) : d_(std::move(device)) {}
    ~Connection() override {
        std::lock_guard lock(d_->mutex);
        std::erase(d_->open, this);
    }

    bool valid() const { return inputReady_.valid() && writeReady_.valid(); }

    // Returns the bytes copied, or 0 when the wait is stopped. Reports queued before an unplug are
    // still handed out; kLinkGone comes once the queue is empty.
    int read(std::uint8_t* buf, std::size_t capacity, int stopFd) override {
        for (;;) {
            {
                std::lock_guard lock(d_->mutex);
                if (!inputs_.empty()) {
                    return take(buf, capacity);
                }
                if (!d_->plugged) {
                    return kLinkGone;
                }
                inputReady_.clear(); // raised again by the next report, under this lock
            }
            const int ready = waitRaisedOrStop(inputReady_, stopFd);
            if (ready <= 0) {
                return ready == 0 ? 0 : kLinkFailed;
            }
        }
    }

    // Tries again after each wake, since a wake only says that something changed: after an unplug
    // the next writeNow returns kLinkGone, and a device still stalled sends it back to waiting.
    int write(const std::uint8_t* data, std::size_t length, int stopFd) override {
        for (;;) {
            const int result = writeNow(data, length);
            if (result != kLinkWouldWait) {
                return result;
            }
            const int ready = waitRaisedOrStop(writeReady_, stopFd);
            if (ready <= 0) {
                return ready == 0 ? 0 : kLinkFailed;
            }
        }
    }

    int writeNow(const std::uint8_t* data, std::size_t length) override {
        std::vector<std::uint8_t> report(data, data + length);
        std::shared_ptr<const OutputObserver> busObserver;
        std::shared_ptr<const OutputObserver> deviceObserver;
        {
            std::lock_guard lock(d_->mutex);
            if (!d_->plugged) {
                return kLinkGone;
            }
            if (d_->stalled) {
                writeReady_.clear(); // raised again on release or unplug, under this lock
                return kLinkWouldWait;
            }
            if (d_->written.size() == kMaxWrittenKept) {
                d_->written.pop_front();
            }
            d_->written.push_back(report);
            // Copied here and called after the lock is released, so an observer may answer with
            // deliverInput, which takes this same mutex.
            busObserver = d_->busObserver;
            deviceObserver = d_->deviceObserver;
        }
        notify(busObserver, report);
        notify(deviceObserver, report);
        return static_cast<int>(length);
    }

    // Both call with the device's mutex held.
    void queueInput(const std::vector<std::uint8_t>& report) {
        if (inputs_.size() == kMaxQueuedInputs) {
            inputs_.pop_front(); // the system drops the oldest, too
        }
        inputs_.push_back(report);
        inputReady_.raise();
    }
    void wake() {
        inputReady_.raise();
        writeReady_.raise();
    }
    std::size_t queued() const { return inputs_.size(); }

private:
    // Call with the mutex held and a report queued. One read takes one whole report: with 65 bytes
    // queued and room for 64, the last byte is lost and the next read starts at the next report.
    int take(std::uint8_t* buf, std::size_t capacity) {
        const std::vector<std::uint8_t> report = std::move(inputs_.front());
        inputs_.pop_front();
        const std::size_t n = std::min(report.size(), capacity);
        std::memcpy(buf, report.data(), n);
        return static_cast<int>(n);
    }

    void notify(const std::shared_ptr<const OutputObserver>& observer,
                const std::vector<std::uint8_t>& report) const {
        if (observer && *observer) {
            (*observer)(d_->id, report);
        }
    }

    std::shared_ptr<Device> d_;
    WakeFd inputReady_; // readable while inputs_ holds a report or the device has gone
    WakeFd writeReady_; // raised when stalled writes may go on
    std::deque<std::vector<std::uint8_t>> inputs_; // guarded by the device's mutex
};

void VirtualBus::Device::wakeAll() {
    for (Connection* c : open) {
        c->wake();
    }
}

VirtualBus::VirtualBus(QObject* parent) : HidBackend(parent) {}

VirtualBus::~VirtualBus() {
    // Fails pending reads and stalled writes of connections that outlive the bus. No signal:
    // nobody may use the bus any more.
    std::lock_guard busLock(mutex_);
    for (const auto& d : devices_) {
        std::lock_guard lock(d->mutex);
        d->plugged = false;
        d->wakeAll();
    }
}

std::string VirtualBus::plug(const VirtualDevice& desc) {
    auto d = std::make_shared<Device>();
    d->desc = desc;
    {
        std::lock_guard busLock(mutex_);
        // Numbers go up from virtual-1 and are not used again, so an old id cannot reach a newer
        // device.
        d->id = "virtual-" + std::to_string(nextId_++);
        if (observer_) {
            d->busObserver = std::make_shared<const OutputObserver>(observer_);
        }
        devices_.push_back(d);
    }
    // Emitted after the lock is released: a listener that calls enumerate() in the same thread
    // would otherwise lock mutex_ twice.
    emit devicesMayHaveChanged();
    return d->id;
}

void VirtualBus::unplug(const std::string& id) {
    bool wasPlugged = false;
    {
        std::lock_guard busLock(mutex_);
        wasPlugged = unplugLocked([&id](const Device& d) { return d.id == id; });
    }
    if (wasPlugged) {
        emit devicesMayHaveChanged();
    }
}

void VirtualBus::unplugAll() {
    bool any = false;
    {
        std::lock_guard busLock(mutex_);
        any = unplugLocked([](const Device&) { return true; });
    }
    if (any) {
        emit devicesMayHaveChanged(); // one change for all of them
    }
}

// Call with the bus lock held. Fails what the devices' connections wait for, and keeps the
// last unplugged devices; older ones are forgotten once no connection holds them.
bool VirtualBus::unplugLocked(const std::function<bool(const Device&)>& match) {
    bool any = false;
    for (auto it = devices_.begin(); it != devices_.end();) {
        if (!match(**it)) {
            ++it;
            continue;
        }
        {
            std::lock_guard lock((*it)->mutex);
            (*it)->plugged = false;
            (*it)->wakeAll();
        }
        any = true;
        // The shared pointer is copied before erase ends the iterator. A 17th kept device pushes
        // out the oldest.
        unplugged_.push_back(*it);
        it = devices_.erase(it);
        if (unplugged_.size() > kMaxUnpluggedKept) {
            unplugged_.pop_front();
        }
    }
    return any;
}

void VirtualBus::deliverInput(const std::string& id, std::vector<std::uint8_t> report) {
    const auto d = find(id);
    // An empty report is dropped because read would return 0 for it, the same as for a stopped
    // wait.
    if (!d || report.empty()) {
        return;
    }
    std::lock_guard lock(d->mutex);
    if (d->plugged) {
        for (Connection* c : d->open) {
            c->queueInput(report);
        }
    }
}

std::vector<std::vector<std::uint8_t>> VirtualBus::writtenReports(const std::string& id) const {
    const auto d = find(id);
    if (!d) {
        return {};
    }
    std::lock_guard lock(d->mutex);
    return {d->written.begin(), d->written.end()};
}

void VirtualBus::clearWritten(const std::string& id) {
    if (const auto d = find(id)) {
        std::lock_guard lock(d->mutex);
        d->written.clear();
    }
}

// Later plugs take the observer from observer_; devices plugged now are switched here. Those in
// unplugged_ are left alone, as their writes fail before an observer is reached. A write that has
// already copied the old pointer can still call the old observer after this returns.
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
        // Needed on release so that waiting writers try again; when stalling, the extra wake only
        // makes them look once more.
        d->wakeAll();
    }
}

// Lists plugged devices in the order they were plugged, those without read and write access
// included.
std::vector<HidDeviceInfo> VirtualBus::enumerate() {
    std::vector<HidDeviceInfo> result;
    std::lock_guard busLock(mutex_);
    for (const auto& d : devices_) {
        HidDeviceInfo info;
        info.path = d->id;
        info.identity = d->id;
        info.product = d->desc.product;
        info.serialNumber = d->desc.serialNumber;
        info.location = d->desc.location.empty() ? d->id : d->desc.location;
        info.vendorId = d->desc.vendorId;
        info.productId = d->desc.productId;
        info.inputReportLength = d->desc.inputReportLength;
        info.outputReportLength = d->desc.outputReportLength;
        info.readWrite = d->desc.readWrite;
        result.push_back(std::move(info));
    }
    return result;
}

std::unique_ptr<HidConnection> VirtualBus::openReadWrite(const HidDeviceInfo& info) {
    const auto d = find(info.path);
    if (!d) {
        return nullptr;
    }
    auto connection = std::make_unique<Connection>(d);
    if (!connection->valid()) {
        return nullptr;
    }
    {
        // The check and the entry in open share one lock: an unplug either came first and is seen
        // here, or finds the connection in open and wakes it.
        std::lock_guard lock(d->mutex);
        if (d->plugged && d->desc.readWrite) {
            d->open.push_back(connection.get());
            return connection;
        }
    }
    return nullptr; // destroyed outside the lock, which its destructor takes
}

std::size_t VirtualBus::knownDevices() const {
    std::lock_guard busLock(mutex_);
    return devices_.size() + unplugged_.size();
}

std::size_t VirtualBus::queuedInputs(const std::string& id) const {
    const auto d = find(id);
    if (!d) {
        return 0;
    }
    std::lock_guard lock(d->mutex);
    std::size_t n = 0;
    // A report delivered to two open connections counts twice.
    for (const Connection* c : d->open) {
        n += c->queued();
    }
    return n;
}

// Takes the bus lock itself, so it must not be called with that held. The pointer returned keeps
// the device alive after the bus forgets it; plugged devices and the kept unplugged ones are
// found, other ids give null.
std::shared_ptr<VirtualBus::Device> VirtualBus::find(const std::string& id) const {
    std::lock_guard busLock(mutex_);
    const auto match = [&id](const auto& d) { return d->id == id; };
    if (const auto it = std::find_if(devices_.begin(), devices_.end(), match);
        it != devices_.end()) {
        return *it;
    }
    const auto it = std::find_if(unplugged_.begin(), unplugged_.end(), match);
    return it == unplugged_.end() ? nullptr : *it;
}

} // namespace hidlink
