#pragma once
// An in-process HID bus: tests and the demo mode plug and unplug devices with any product
// string, ids, report lengths and access, capture the output reports written, and deliver
// input reports. Thread-safe: deliverInput may be called from any thread.
//
// Bounded as the system's hidraw is: an input report is queued only for connections open at
// the time, at most kMaxQueuedInputs per connection (the oldest dropped). Each device keeps
// the last kMaxWrittenKept output reports, and the bus keeps the last kMaxUnpluggedKept
// unplugged devices so that their output can still be looked at; older ones are forgotten once
// no connection holds them. A connection's reader and writer wait in poll() on a descriptor of
// the connection, as they do on a hidraw node.
#include "link/contract/hid_backend.h"
#include "link/virtual/pluggable_bus.h"

#include <QObject>

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace hidlink {

class VirtualBus : public HidBackend, public PluggableBus {
    Q_OBJECT
public:
    static constexpr std::size_t kMaxQueuedInputs = 64;
    static constexpr std::size_t kMaxWrittenKept = 1024;
    static constexpr std::size_t kMaxUnpluggedKept = 16;

    explicit VirtualBus(QObject* parent = nullptr);
    ~VirtualBus() override;

    // Plugs a device and returns its id (also its path). Raises devicesMayHaveChanged.
    std::string plug(const VirtualDevice& desc) override;
    // Unplugs a device: pending and later reads fail, writes fail. Raises devicesMayHaveChanged.
    void unplug(const std::string& id) override;
    void unplugAll();

    // Queues one whole input report (report ID byte first) for every open connection of the
    // device; dropped when none is open.
    void deliverInput(const std::string& id, std::vector<std::uint8_t> report) override;

    // The output reports written to the device, in order, exactly as written (the last
    // kMaxWrittenKept); empty for a device the bus has forgotten.
    std::vector<std::vector<std::uint8_t>> writtenReports(const std::string& id) const;
    void clearWritten(const std::string& id);

    // Called (on the writer's thread, outside the bus lock) for every output report written:
    // how the simulated display and the emulator bridge hear the tool.
    using OutputObserver = PluggableBus::OutputObserver;
    void setOutputObserver(OutputObserver observer) override;
    // The same for one device only (the simulated display on it); called after the bus-wide one.
    void setDeviceOutputObserver(const std::string& id, OutputObserver observer);

    // When set, writes to this device block until releaseWrites() or unplug; models a write
    // that the system has not yet completed.
    void setWritesStalled(const std::string& id, bool stalled);

    std::vector<HidDeviceInfo> enumerate() override;
    std::unique_ptr<HidConnection> openReadWrite(const HidDeviceInfo& info) override;

    // Devices the bus still knows (plugged in, or unplugged and kept), for tests of its bounds.
    std::size_t knownDevices() const;
    // Input reports waiting in the device's open connections together.
    std::size_t queuedInputs(const std::string& id) const;

private:
    struct Device;
    class Connection;
    std::shared_ptr<Device> find(const std::string& id) const;
    bool unplugLocked(const std::function<bool(const Device&)>& match);

    mutable std::mutex mutex_;
    std::vector<std::shared_ptr<Device>> devices_;  // plugged in
    std::deque<std::shared_ptr<Device>> unplugged_; // the last ones unplugged
    OutputObserver observer_;
    int nextId_ = 1;
};

} // namespace hidlink
