#pragma once
// The texts the program's own code shows, by string id, one per language (UTF-8).
#include "i18n/languages.h"

#include <span>
#include <string_view>

namespace i18n {

struct StringEntry {
    std::string_view id;
    PerLanguage<std::string_view> text;
};

std::span<const StringEntry> stringTable();

} // namespace i18n
