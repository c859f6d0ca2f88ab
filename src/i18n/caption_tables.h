#pragma once
// Translated captions, list entries and fonts of the window, as data. Controls are named by
// their object names. An empty text for a language changes nothing in that language.
#include "i18n/languages.h"

#include <span>
#include <string_view>
#include <vector>

namespace i18n {

struct CaptionRow {
    std::vector<std::string_view> controls;
    PerLanguage<std::string_view> text;
};

struct ListRow {
    std::vector<std::string_view> controls;
    PerLanguage<std::vector<std::string_view>> entries;
};

struct FontRow {
    std::string_view control; // "TFMain" names the window itself
    std::string_view family;
};

std::span<const CaptionRow> captionTable();
std::span<const ListRow> listTable();
std::span<const FontRow> fontTable();

} // namespace i18n
