#pragma once
// The virtual bus as something that feeds it drives it: plug and unplug devices, hand over their
// input reports and hear what is written to them. The emulator bridge sees the bus through this
// interface only, so that the bridge's module calls into the bus that the program holds without
// needing any of its code.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace hidlink {

struct VirtualDevice {
    std::u16string product = u"Orvalin";
    std::uint16_t vendorId = 0x1234;
    std::uint16_t productId = 0x5678;
    std::uint16_t inputReportLength = 65;
    std::uint16_t outputReportLength = 65;
    bool readWrite = true;
    std::u16string serialNumber; // the USB serial number; empty: none
    std::string location;        // where it is plugged in; empty: the bus's id for it
};

class PluggableBus {
public:
    // Called (on the writer's thread, outside the bus lock) for every output report written.
    using OutputObserver =
        std::function<void(const std::string& id, const std::vector<std::uint8_t>& report)>;

    // Plugs a device and returns its id (also its path).
    virtual std::string plug(const VirtualDevice& desc) = 0;
    // Unplugs a device: pending and later reads fail, writes fail.
    virtual void unplug(const std::string& id) = 0;
    // Queues one whole input report (report ID byte first) for every open connection of the
    // device; dropped when none is open.
    virtual void deliverInput(const std::string& id, std::vector<std::uint8_t> report) = 0;
    virtual void setOutputObserver(OutputObserver observer) = 0;

protected:
    ~PluggableBus() = default;
};

} // namespace hidlink
