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

// At most maxBytes bytes of the file; empty when it cannot be read.
std::vector<std::uint8_t> readFileBounded(const std::string& file, std::size_t maxBytes);

} // namespace hidlink
