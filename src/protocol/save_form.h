#pragma once
// The checked encoding behind "Save settings": the window (and the command-line tool) copy
// their values into a WorkModeForm, checkAndBuild checks the edits of the chosen mode in their
// fixed order, corrects out-of-range values in the form, and builds the SettingsBlock.
#include "protocol/field_check.h"
#include "protocol/settings_block.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace protocol {

// The 17 numeric edits of the three work-mode panels.
enum class EditField : int {
    s_adres,
    s_timeout,
    m_adres,
    m_change,
    m_timeout,
    m_freq,
    m1_reg,
    m2_reg,
    m3_reg,
    m4_reg,
    ms_adres,
    ms_change,
    ms_timeout,
    ms1_reg,
    ms2_reg,
    ms3_reg,
    ms4_reg,
};
inline constexpr int kEditFieldCount = 17;

// The control name of an edit ("s_adres", "m1_reg", ...).
std::string_view editFieldName(EditField f);

struct FormRow {
    bool active = false;
    int type = 0; // list item indices, -1 when nothing is selected
    int point = 0;
    int blink = 0;
    int disp = 1; // Master rows only
};

struct WorkModeForm {
    std::optional<WorkMode> mode;                  // the checked radio button, if any
    std::array<std::string, kEditFieldCount> text; // UTF-8 text of each edit, by EditField
    std::array<FormRow, kRegisterRows> master{};
    std::array<FormRow, kRegisterRows> masterSlave{};

    std::string& operator[](EditField f) { return text[static_cast<int>(f)]; }
    const std::string& operator[](EditField f) const { return text[static_cast<int>(f)]; }
};

struct FieldMark {
    EditField field;
    Mark mark; // Corrected or Error
};

struct SaveOutcome {
    // Set only when every checked edit converted; this is what SaveSettings sends.
    std::optional<SettingsBytes> block;
    // Marks in check order. A failed conversion is the last entry: the check stops there.
    std::vector<FieldMark> marks;
};

// Checks and encodes the form. Corrected values are written back into form.text.
// No mode: nothing is checked and no block is built.
SaveOutcome checkAndBuild(WorkModeForm& form);

} // namespace protocol
