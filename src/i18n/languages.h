#pragma once
// The two languages, numbered from 1; the language picker lists them in the same order from 0.
#include <array>
#include <string_view>

namespace i18n {

inline constexpr int kLanguagePolish = 1;
inline constexpr int kLanguageEnglish = 2;
inline constexpr int kNumLanguages = 2;
inline constexpr std::array<std::string_view, kNumLanguages> kLanguageNames = {"Polski", "English"};

} // namespace i18n
