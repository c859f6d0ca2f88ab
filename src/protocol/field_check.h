#pragma once
// The check that "Save settings" applies to each numeric edit: convert the text, clamp the
// value into the field's bounds, and tell how it went.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace protocol {

enum class Mark { None, Error, Corrected };

// Integer conversion used for every edit: an optional '+' or '-' followed by one or more
// decimal digits, nothing else (no blanks, no hexadecimal form), within the signed 32-bit range.
std::optional<std::int32_t> parseInteger(std::string_view text);

struct FieldCheck {
    Mark mark = Mark::None;    // Error: not an integer; Corrected: clamped into [lo, hi]
    std::int32_t value = 0;    // the checked value (valid unless mark == Error)
    std::string correctedText; // the decimal text written back when mark == Corrected
};

FieldCheck checkField(std::string_view text, std::int32_t lo, std::int32_t hi);

} // namespace protocol
