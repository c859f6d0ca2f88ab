#pragma once
// Small helpers of the hidapi backend that touch no device: text conversion of what hidapi
// reports, and the bounded read of a hidraw node's report descriptor from sysfs.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace hidlink {

// The longest product string kept, in UTF-16 code units (a USB string descriptor holds 126).
inline constexpr std::size_t kMaxProductUnits = 126;
// The largest report descriptor the system hands out.
inline constexpr std::size_t kMaxDescriptorBytes = 4096;

// hidapi's wide text (UTF-32 on Linux) as UTF-16, cut at kMaxProductUnits. Values that are not
// Unicode scalar values become U+FFFD. Null gives an empty string.
std::u16string wideToUtf16(const wchar_t* text);

// "/dev/hidraw3" -> "/sys/class/hidraw/hidraw3/device/report_descriptor"; nothing for a path
// whose last part is not "hidraw" followed by digits.
std::optional<std::string> reportDescriptorFile(const std::string& devicePath);

// At most maxBytes bytes of the file; empty when it cannot be read.
std::vector<std::uint8_t> readFileBounded(const std::string& file, std::size_t maxBytes);

} // namespace hidlink
