#pragma once
// Report lengths from a HID report descriptor, with the meaning the display's tools rely on:
// for each kind (input, output, feature) the largest report of that kind in bytes, plus one
// byte for the report ID (also when the device uses no report IDs). 0 when there is no
// report of that kind. Pure; never reads past the given bytes; malformed items end the parse;
// items of the reserved type are skipped, as the system skips them.
#include <cstddef>
#include <cstdint>
#include <span>

namespace hidlink {

struct ReportLengths {
    std::uint16_t input = 0;
    std::uint16_t output = 0;
    std::uint16_t feature = 0;
    // Whether the descriptor declares report IDs. Without them the system leaves the report ID
    // byte out of the input reports it passes on, and the reader puts a 0 in its place.
    bool numberedReports = false;
};

ReportLengths parseReportLengths(std::span<const std::uint8_t> descriptor);

} // namespace hidlink
