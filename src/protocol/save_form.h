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

// What an edit's value is in its work mode's settings.
enum class FieldRole { Address, Timeout, Interval, ChangeScreen, Register };

// One row per edit, in EditField order: the table the window's edits, the save path and the
// command-line tool's field names all follow.
struct EditFieldInfo {
    EditField field;
    std::string_view name; // the edit's control name
    WorkMode mode;         // the panel it is on
    FieldRole role;
    int row; // register row 0..3 for FieldRole::Register, otherwise -1
};

inline constexpr std::array<EditFieldInfo, kEditFieldCount> kEditFields = {{
    {EditField::s_adres, "s_adres", WorkMode::Slave, FieldRole::Address, -1},
    {EditField::s_timeout, "s_timeout", WorkMode::Slave, FieldRole::Timeout, -1},
    {EditField::m_adres, "m_adres", WorkMode::Master, FieldRole::Address, -1},
    {EditField::m_change, "m_change", WorkMode::Master, FieldRole::ChangeScreen, -1},
    {EditField::m_timeout, "m_timeout", WorkMode::Master, FieldRole::Timeout, -1},
    {EditField::m_freq, "m_freq", WorkMode::Master, FieldRole::Interval, -1},
    {EditField::m1_reg, "m1_reg", WorkMode::Master, FieldRole::Register, 0},
    {EditField::m2_reg, "m2_reg", WorkMode::Master, FieldRole::Register, 1},
    {EditField::m3_reg, "m3_reg", WorkMode::Master, FieldRole::Register, 2},
    {EditField::m4_reg, "m4_reg", WorkMode::Master, FieldRole::Register, 3},
    {EditField::ms_adres, "ms_adres", WorkMode::MasterSlave, FieldRole::Address, -1},
    {EditField::ms_change, "ms_change", WorkMode::MasterSlave, FieldRole::ChangeScreen, -1},
    {EditField::ms_timeout, "ms_timeout", WorkMode::MasterSlave, FieldRole::Timeout, -1},
    {EditField::ms1_reg, "ms1_reg", WorkMode::MasterSlave, FieldRole::Register, 0},
    {EditField::ms2_reg, "ms2_reg", WorkMode::MasterSlave, FieldRole::Register, 1},
    {EditField::ms3_reg, "ms3_reg", WorkMode::MasterSlave, FieldRole::Register, 2},
    {EditField::ms4_reg, "ms4_reg", WorkMode::MasterSlave, FieldRole::Register, 3},
}};

constexpr bool editFieldsInOrder() {
    for (int i = 0; i < kEditFieldCount; ++i) {
        if (static_cast<int>(kEditFields[static_cast<std::size_t>(i)].field) != i) {
            return false;
        }
    }
    return true;
}
static_assert(editFieldsInOrder(), "kEditFields has one row per EditField, in its order");

inline constexpr const EditFieldInfo& editFieldInfo(EditField f) {
    return kEditFields[static_cast<std::size_t>(f)];
}

// The control name of an edit ("s_adres", "m1_reg", ...).
std::string_view editFieldName(EditField f);

// The edit of a mode's role (row: the register row for FieldRole::Register), or nothing when
// the mode has no such edit (only Master has an interval, Slave has no rows).
std::optional<EditField> editFieldOf(WorkMode mode, FieldRole role, int row = -1);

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
