#pragma once
// An in-process HID bus: tests and the demo mode plug and unplug devices with any product
// string, ids, report lengths and access, capture every output report written, and deliver
// input reports. Thread-safe: deliverInput may be called from any thread.
#include "link/hid_backend.h"

#include <QObject>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace hidlink {

struct VirtualDeviceSpec {
    std::u16string product = u"Orvalin";
    std::uint16_t vendorId = 0x1234;
    std::uint16_t productId = 0x5678;
    std::uint16_t inputReportLength = 65;
    std::uint16_t outputReportLength = 65;
    bool readWrite = true;
};

class VirtualBus : public HidBackend {
    Q_OBJECT
public:
    explicit VirtualBus(QObject* parent = nullptr);
    ~VirtualBus() override;

    // Plugs a device and returns its id (also its path). Raises devicesMayHaveChanged.
    std::string plug(const VirtualDeviceSpec& desc);
    // Unplugs a device: pending and later reads fail, writes fail. Raises devicesMayHaveChanged.
    void unplug(const std::string& id);
    void unplugAll();

    // Queues one whole input report (report ID byte first) for the device's reader.
    void deliverInput(const std::string& id, std::vector<std::uint8_t> report);

    // Every output report written to the device, in order, exactly as written.
    std::vector<std::vector<std::uint8_t>> writtenReports(const std::string& id) const;
    void clearWritten(const std::string& id);

    // Called (on the writer's thread, outside the bus lock) for every output report written:
    // how the simulated display and the emulator bridge hear the tool.
    using OutputObserver =
        std::function<void(const std::string& id, const std::vector<std::uint8_t>& report)>;
    void setOutputObserver(OutputObserver observer);
    // The same for one device only (the simulated display on it); called after the bus-wide one.
    void setDeviceOutputObserver(const std::string& id, OutputObserver observer);

    // When set, writes to this device block until releaseWrites() or unplug; models a write
    // that the system has not yet completed.
    void setWritesStalled(const std::string& id, bool stalled);

    std::vector<HidDeviceInfo> enumerate() override;
    std::unique_ptr<HidConnection> openReadWrite(const std::string& path) override;

private:
    struct Device;
    class Connection;
    std::shared_ptr<Device> find(const std::string& id) const;

    mutable std::mutex mutex_;
    std::vector<std::shared_ptr<Device>> devices_;
    OutputObserver observer_;
    int nextId_ = 1;
};

} // namespace hidlink
