#pragma once
// The texts the program's own code shows, by string id, in both languages (UTF-8).
#include <span>
#include <string_view>

namespace i18n {

struct StringEntry {
    std::string_view id;
    std::string_view polish;
    std::string_view english;
};

std::span<const StringEntry> stringTable();

} // namespace i18n
