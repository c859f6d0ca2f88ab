/*
 * Builds reports and byte lists for the tests, each as a new vector.
 */
#include "support/reports.h"

#include <algorithm>

namespace testsupport {

std::vector<std::uint8_t> reportOf(std::span<const std::uint8_t> payload, std::size_t length) {
    std::vector<std::uint8_t> r(length, 0);
    if (length == 0) {
        return r;
    }
    r[0] = 1;
    // length is at least 1 here, so length - 1 cannot wrap; a length of 65 takes at most 64
    // payload bytes and drops the rest.
    const std::size_t n = std::min(payload.size(), length - 1);
    std::copy_n(payload.begin(), n, r.begin() + 1);
    return r;
}

std::vector<std::uint8_t> reportOf(std::initializer_list<std::uint8_t> payload,
                                   std::size_t length) {
    return reportOf(std::span<const std::uint8_t>(payload.begin(), payload.size()), length);
}

std::vector<std::uint8_t> bytes(std::initializer_list<int> values) {
    std::vector<std::uint8_t> out;
    out.reserve(values.size());
    for (int v : values) {
        // -1 gives 255 and 256 gives 0.
        out.push_back(static_cast<std::uint8_t>(v));
    }
    return out;
}

} // namespace testsupport
