#pragma once
// Small helpers of the system backend that touch no device: text conversion of what hidapi
// reports, where a hidraw node's facts live in sysfs, and the bounded read of its report
// descriptor from there.
#include "link/contract/device_limits.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace hidlink {

// The largest report descriptor the system hands out.
inline constexpr std::size_t kMaxDescriptorBytes = 4096;

// The longest USB port path taken (a bus number and seven tiers of hubs fit well within it).
inline constexpr std::size_t kMaxPortPathBytes = 32;

// hidapi's wide text (UTF-32 on Linux) as UTF-16, cut at kMaxProductUnits. Values that are not
// Unicode scalar values become U+FFFD. Null gives an empty string.
std::u16string wideToUtf16(const wchar_t* text);

// "/dev/hidraw3" -> "/sys/class/hidraw/hidraw3/device/report_descriptor"; nothing for a path
// whose last part is not "hidraw" followed by digits.
std::optional<std::string> reportDescriptorFile(const std::string& devicePath);

// "/dev/hidraw3" -> "/sys/class/hidraw/hidraw3/device"; nothing as above.
std::optional<std::string> hidrawDeviceDir(const std::string& devicePath);

// The last part of where a symbolic link points ("0003:1234:5678.0007" for a hidraw node's
// device: the system numbers each HID device it creates anew); empty when it is no link.
std::string linkTargetName(const std::string& link);

// The USB port path ("1-2.3": bus 1, port 2 of the root hub, port 3 of the hub there) in a
// resolved sysfs path of a device: the last part that names a USB device, or empty when the
// device hangs off no USB port (a device made through uhid, a Bluetooth device).
std::string usbPortOf(const std::string& sysfsPath);

// Where the USB device of a hidraw node is plugged in ("/dev/hidraw3" -> "1-2.3"), from the
// resolved path of its sysfs device; empty as above.
std::string usbPortOfNode(const std::string& devicePath);

// At most maxBytes bytes of the file; empty when it cannot be read.
std::vector<std::uint8_t> readFileBounded(const std::string& file, std::size_t maxBytes);

} // namespace hidlink
