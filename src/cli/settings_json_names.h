#pragma once
// Names used in the settings JSON for the work modes and the register types, by index.
#include "protocol/settings_block.h"

#include <array>
#include <string_view>

namespace cli {

inline constexpr std::array<std::string_view, 3> kModeNames = {"slave", "master", "master-slave"};
inline constexpr std::array<std::string_view, 5> kTypeNames = {"WORD", "DWORD", "INT", "DINT",
                                                               "REAL"};
// Items of the decimal-point list: "0" to "5".
inline constexpr int kDecimalPointItems = 6;

} // namespace cli
