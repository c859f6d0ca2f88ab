#pragma once
// The colour marks of the work-mode edits, as 0x00BBGGRR (the form the display's tools have
// always used). A save marks an edit refused or corrected; a click on the edit sets it back to
// normal.
#include <cstdint>

namespace editor {

// Refused: the text is not an integer, nothing was sent.
inline constexpr std::uint32_t ErrorColor = 0x667CFD;
// Corrected: the value was outside its range and was replaced by the nearest bound.
inline constexpr std::uint32_t clMoneyGreen = 0xC0DCC0;
// Normal: the system's window colour, an edit without a mark.
inline constexpr std::uint32_t clWindow = 0xFF000005;

} // namespace editor
