#pragma once
// The languages of the window, numbered from 1 in the order of this list; the language picker
// lists them in the same order from 0. Every translated text is a column per language
// (PerLanguage), so a new language is one more name here and one more column in each table.
#include <array>
#include <cstddef>
#include <string_view>

namespace i18n {

inline constexpr std::array<std::string_view, 2> kLanguageNames = {"Polski", "English"};
inline constexpr int kNumLanguages = static_cast<int>(kLanguageNames.size());

// The language of Qt's own texts (standard context menus and buttons) in each language: the
// name of Qt's translation file qtbase_<code>.qm; empty for Qt's texts as built, in English.
inline constexpr std::array<std::string_view, 2> kQtTextCodes = {"pl", ""};

inline constexpr int kLanguagePolish = 1;
inline constexpr int kLanguageEnglish = 2;
// The window is built with the texts of this language, until another one is activated.
inline constexpr int kDesignedLanguage = kLanguageEnglish;
// An empty text in the string table stands for the text of this language.
inline constexpr int kFallbackLanguage = kLanguagePolish;

// One value per language, in the order of kLanguageNames.
template <typename T> using PerLanguage = std::array<T, kNumLanguages>;

inline constexpr bool isLanguage(int n) {
    return n >= 1 && n <= kNumLanguages;
}

// The value of language n (1 to kNumLanguages, which the caller has checked).
template <typename T> const T& inLanguage(const PerLanguage<T>& values, int n) {
    return values[static_cast<std::size_t>(n - 1)];
}

} // namespace i18n
