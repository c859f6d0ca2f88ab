#pragma once
// The output report frame: report ID 1 in byte 0, the payload from byte 1, zero fill, exactly
// the device's output report length in bytes.
#include <array>
#include <cstddef>
#include <cstdint>

namespace hidlink {

inline constexpr std::size_t kFrameSize = 256;
inline constexpr std::uint8_t kOutputReportId = 1;

struct OutputFrame {
    std::array<std::uint8_t, kFrameSize> bytes{};
    std::size_t length = 0; // how many bytes of `bytes` to write
};

// Frames at most min(n, L - 1) payload bytes for an output report length L. L = 0 gives an
// empty frame (nothing to write); L = 1 only the report ID; L > 256 is capped at 256 (see the
// .cpp for why).
OutputFrame buildOutputFrame(const std::uint8_t* payload, std::size_t n,
                             std::uint16_t outputReportLength);

} // namespace hidlink
