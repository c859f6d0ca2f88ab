/*
 * Parses the text of a numeric edit by hand and clamps the number into the bounds given. Text that
 * is no 32-bit integer is an error and is never clamped, however large the number it spells.
 */
#include "protocol/field_check.h"

#include <algorithm>
#include <limits>

namespace protocol {

std::optional<std::int32_t> parseInteger(std::string_view text) {
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty()) {
        return std::nullopt;
    }
    // The magnitude may reach 2^31 for the negative end of the range.
    const std::int64_t limit = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;
    std::int64_t magnitude = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        magnitude = magnitude * 10 + (c - '0');
        // Tested after each digit, so the magnitude is at most 2^31 before the next multiplication
        // by ten, far within 64 bits.
        if (magnitude > limit) {
            return std::nullopt; // stops early, so leading digits cannot overflow
        }
    }
    const std::int64_t value = negative ? -magnitude : magnitude;
    // Only +2^31 is turned away here; "-2147483648" passes.
    if (value > std::numeric_limits<std::int32_t>::max()) {
        return std::nullopt;
    }
    return static_cast<std::int32_t>(value);
}

FieldCheck checkField(std::string_view text, std::int32_t lo, std::int32_t hi) {
    FieldCheck result;
    const auto parsed = parseInteger(text);
    if (!parsed) {
        result.mark = Mark::Error;
        return result;
    }
    // Lower bound first, then the upper one.
    std::int32_t value = std::max(*parsed, lo);
    value = std::min(value, hi);
    result.value = value;
    // Numbers are compared, not texts: "007" within 1 to 247 is 7 and stays unmarked, while "300"
    // becomes 247 and is marked.
    if (value != *parsed) {
        result.mark = Mark::Corrected;
        result.correctedText = std::to_string(value);
    }
    return result;
}

} // namespace protocol
