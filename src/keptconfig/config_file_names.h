#pragma once
// Names used in the configuration file for the work modes, by index. Register types are written
// by the names of the window's type list (protocol::kRegisterTypes).
#include "protocol/settings_block.h"

#include <array>
#include <string_view>

namespace keptconfig {

inline constexpr std::array<std::string_view, 3> kModeNames = {"slave", "master", "master-slave"};
inline constexpr int kDecimalPointItems = static_cast<int>(protocol::kDecimalPoints.size());

} // namespace keptconfig
