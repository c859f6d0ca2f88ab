#pragma once
// The texts of the window's configuration files menu, of its messages and of the mark on the
// "Save settings" button, one column per language. In the dialog and message texts "%1" and
// "%2" stand for a file name and a reason.
#include "i18n/languages.h"

#include <string_view>

namespace i18n {

struct FileTexts {
    PerLanguage<std::string_view> menuButton; // accessible name of the status bar's button
    PerLanguage<std::string_view> open;
    PerLanguage<std::string_view> saveAs;
    PerLanguage<std::string_view> recent;
    PerLanguage<std::string_view> noRecent;
    PerLanguage<std::string_view> readOnConnect;
    PerLanguage<std::string_view> filterConfigs;
    PerLanguage<std::string_view> filterAll;
    PerLanguage<std::string_view> openTitle;
    PerLanguage<std::string_view> saveTitle;
    PerLanguage<std::string_view> openFailed; // %1 file, %2 reason
    PerLanguage<std::string_view> unreadable;
    PerLanguage<std::string_view> tooLarge;   // %1 the limit in KiB
    PerLanguage<std::string_view> badField;   // %1 "field: reason"
    PerLanguage<std::string_view> saveFailed; // %1 file
    PerLanguage<std::string_view> notRead;
    PerLanguage<std::string_view> differs;
    PerLanguage<std::string_view> previous;    // the settings before the last save
    PerLanguage<std::string_view> openHistory; // Open, starting in the display's history
};

const FileTexts& fileTexts();

} // namespace i18n
