#pragma once
// What assistive technology (a screen reader) is told about the window's controls, per language,
// for the controls that have no caption or label of their own; a control with a label beside it
// is named by that label instead. Controls are named by their object names.
#include "i18n/languages.h"

#include <span>
#include <string_view>
#include <vector>

namespace i18n {

struct AccessNameRow {
    // In a control name and in the text, "%1" stands for the register row's number (1 to 4):
    // one row names that control of every register row.
    std::vector<std::string_view> controls;
    PerLanguage<std::string_view> name;
};

std::span<const AccessNameRow> accessNameTable();

// The number of register rows that a row with "%1" stands for.
inline constexpr int kAccessRegisterRows = 4;

// The descriptions of an edit's colour mark.
struct MarkDescriptions {
    PerLanguage<std::string_view> refused;   // the text is not a number; nothing was sent
    PerLanguage<std::string_view> corrected; // the value was set to the nearest allowed one
};

const MarkDescriptions& markDescriptions();

} // namespace i18n
