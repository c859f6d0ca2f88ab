#pragma once
// Reports as they cross the link: report ID 1 first, then the payload, zero fill up to the
// report's length (65 bytes, as the display's input and output reports).
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <vector>

namespace testsupport {

inline constexpr std::size_t kReportLength = 65;

// Report ID 1, then as much of payload as fits in length bytes, then zeros. A length of 0
// gives an empty report.
std::vector<std::uint8_t> reportOf(std::span<const std::uint8_t> payload,
                                   std::size_t length = kReportLength);
std::vector<std::uint8_t> reportOf(std::initializer_list<std::uint8_t> payload,
                                   std::size_t length = kReportLength);

// Bytes written as ints (so that a table of them needs no casts); each value's low byte.
std::vector<std::uint8_t> bytes(std::initializer_list<int> values);

} // namespace testsupport
