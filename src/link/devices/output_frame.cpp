#include "link/devices/output_frame.h"

#include <algorithm>
#include <cstring>

namespace hidlink {

OutputFrame buildOutputFrame(const std::uint8_t* payload, std::size_t n,
                             std::uint16_t outputReportLength) {
    OutputFrame frame;
    // The frame is a fixed 256-byte buffer and nothing past it is ever read or written, so a
    // device that claims longer output reports gets the first 256 bytes of the frame.
    frame.length = std::min<std::size_t>(outputReportLength, kFrameSize);
    if (frame.length == 0) {
        return frame; // no output reports: nothing to write
    }
    frame.bytes[0] = kOutputReportId;
    const std::size_t copied = payload ? std::min(n, frame.length - 1) : 0;
    if (copied > 0) {
        std::memcpy(frame.bytes.data() + 1, payload, copied);
    }
    return frame;
}

} // namespace hidlink
