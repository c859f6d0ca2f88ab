#pragma once
// The HID report descriptor of the display as the uhid front end presents it: one vendor-defined
// application collection with report ID 1, a 64-byte input report and a 64-byte output report.
#include <cstddef>
#include <cstdint>
#include <span>

namespace uhid {

inline constexpr std::uint8_t kReportId = 1;
inline constexpr std::size_t kReportBytes = 64; // after the report ID byte

std::span<const std::uint8_t> displayReportDescriptor();

} // namespace uhid
