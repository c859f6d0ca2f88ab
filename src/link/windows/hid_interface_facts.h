#pragma once
// What the Windows listing learns of one HID interface, and how that becomes the description
// the device controller sees. Kept apart from the system calls so that it builds and is tested
// on every platform: the bounds of the texts the system fills in, which interfaces never reach
// the list, the rule that only the display is ever opened for reading and writing, and how a
// device removed and plugged in again on the same interface path is told apart from the one
// before.
#include "link/contract/hid_backend.h"

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace hidlink {

// Read from one interface opened with no access rights.
struct HidInterfaceFacts {
    std::u16string path;     // the interface path the system's listing gave
    bool identified = false; // the HID attributes (vendor and product id) could be read
    std::uint16_t vendorId = 0;
    std::uint16_t productId = 0;
    std::u16string product; // empty when the device has none or it could not be read
    // The display's serial number string (asked of the display only), empty when none.
    std::u16string serialNumber;
    // The location the system's device set-up services give the interface's device or the
    // nearest device above it (the USB port: "Port_#0002.Hub_#0001"), as boundedLocation keeps it.
    std::string location;
    // False when the device did not answer the request for its product string in time (a
    // stuck or sleeping device): it is left out of that listing.
    bool answered = true;
    // As the system counts them: the report ID byte included, 0 when the device has none.
    std::uint16_t inputReportLength = 0;
    std::uint16_t outputReportLength = 0;
};

// The text in a buffer of `units` UTF-16 units that the system filled in: up to the first NUL,
// or the whole buffer when it holds none, cut at maxUnits. Null gives an empty string.
std::u16string textWithin(const char16_t* buffer, std::size_t units, std::size_t maxUnits);

// The longest location kept, in UTF-16 code units.
inline constexpr std::size_t kMaxLocationUnits = 128;

// A location the system filled into a buffer of `units` UTF-16 units, as UTF-8: up to the first
// NUL, cut at kMaxLocationUnits; empty for null.
std::string boundedLocation(const char16_t* buffer, std::size_t units);

// Whether the program opens a device with this product string for reading and writing: only
// the display. Every other HID device (keyboards and mice among them, which the system keeps
// to itself) is only ever opened with no access rights, to read its strings and lengths.
bool opensForReadWrite(std::u16string_view product);

// The description of one interface; nothing for one without a path, whose attributes could not
// be read (such a device never reaches the list) or that did not answer in time (it is looked
// at again by the next listing). The path is kept as UTF-8.
std::optional<HidDeviceInfo> describeInterface(const HidInterfaceFacts& facts,
                                               const std::string& identity);

// An interface path as the system compares them: ASCII letters in lower case. The device-change
// notice and the listing may spell the same path in different case.
std::string interfaceKey(std::u16string_view path);

// The same for a path kept as UTF-8 in a device description.
std::string interfaceKey(std::string_view utf8Path);

// Counts, per interface path, the arrivals and removals the system announced. The count is the
// identity of what is on the path now: a device removed and plugged in again between two looks
// at the list gets a new identity, so its old connection is never taken for the new device.
// Changes are noted on the window's thread and read by the listing thread: both take the lock.
class InterfaceChanges {
public:
    void noteChange(std::u16string_view path);
    std::string identityOf(std::u16string_view path) const;

private:
    mutable std::mutex mutex_;
    std::unordered_map<std::string, std::uint64_t> counts_;
};

} // namespace hidlink
