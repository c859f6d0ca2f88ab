/*
 * Checks the edits of the chosen work mode and, when they all pass, builds the settings and
 * encodes them into the block to save. One Checker goes through the mode's builder; it reads the
 * form, writes clamped values back into it and collects the marks. The first edit that is not an
 * integer ends the run, and the empty result travels up through the builder, so no block is made.
 * Clamped values do not stop the save.
 */
#include "protocol/save_form.h"

namespace protocol {

namespace {

struct Bounds {
    std::int32_t lo;
    std::int32_t hi;
};
constexpr Bounds kAddress{1, 247};
constexpr Bounds kTimeout{0, 60000};
constexpr Bounds kInterval{50, 60000};
constexpr Bounds kChange{1, 60000};
constexpr Bounds kRegister{0, 65535};

// Runs the field check of one edit, writes a corrected value back into the form and records
// the mark. Nothing when the text is not an integer: the caller stops there.
class Checker {
public:
    // Keeps references only, so the form and the list of marks must outlive the checker.
    Checker(WorkModeForm& form, std::vector<FieldMark>& marks) : form_(form), marks_(marks) {}

    // With "300" in an address edit, the form's text becomes "247", a Corrected mark is added and
    // 247 is returned, so the save goes on. An Error leaves the text as typed.
    std::optional<std::int32_t> operator()(EditField f, Bounds b) {
        const FieldCheck c = checkField(form_[f], b.lo, b.hi);
        if (c.mark == Mark::Error) {
            marks_.push_back({f, Mark::Error});
            return std::nullopt;
        }
        if (c.mark == Mark::Corrected) {
            form_[f] = c.correctedText;
            marks_.push_back({f, Mark::Corrected});
        }
        return c.value;
    }

private:
    WorkModeForm& form_;
    std::vector<FieldMark>& marks_;
};

// The checked values are inside their bounds, so the narrowing casts keep them whole.
std::uint8_t u8(std::int32_t v) {
    return static_cast<std::uint8_t>(v);
}
std::uint16_t u16(std::int32_t v) {
    return static_cast<std::uint16_t>(v);
}

// Row flags and list indices as they stand; register addresses of active rows are checked in
// row order. Returns false when a register edit is not an integer.
bool buildRows(Checker& check, const std::array<FormRow, kRegisterRows>& form, WorkMode mode,
               WorkModeSettings& s) {
    for (std::size_t i = 0; i < kRegisterRows; ++i) {
        RegisterRow& row = s.rows[i];
        row.active = form[i].active;
        // The edit of an inactive row is not checked, so bad text there cannot stop the save; its
        // address keeps the value the settings started with.
        if (row.active) {
            // The dereference relies on kEditFields holding a Register entry of this mode for each
            // row from 0 to kRegisterRows - 1.
            const auto address = check(*editFieldOf(mode, FieldRole::Register, int(i)), kRegister);
            if (!address) {
                return false;
            }
            row.address = u16(*address);
        }
        row.type = form[i].type;
        row.point = form[i].point;
        row.blink = form[i].blink;
        row.shown = form[i].disp;
    }
    return true;
}

std::optional<WorkModeSettings> buildSlave(Checker& check) {
    const auto address = check(EditField::s_adres, kAddress);
    if (!address) {
        return std::nullopt;
    }
    const auto timeout = check(EditField::s_timeout, kTimeout);
    if (!timeout) {
        return std::nullopt;
    }
    // What is not assigned below, the register rows among it, keeps the defaults of
    // WorkModeSettings.
    WorkModeSettings s;
    s.mode = static_cast<std::uint8_t>(WorkMode::Slave);
    s.deviceAddress = u8(*address);
    s.timeout = u16(*timeout);
    return s;
}

// The order of the checks is visible outside: it sets the order of the marks and decides which
// edits were already corrected when an error ends the run. The screen change time is therefore
// checked second, although it is stored last.
std::optional<WorkModeSettings> buildMaster(Checker& check, const WorkModeForm& form) {
    const auto address = check(EditField::m_adres, kAddress);
    if (!address) {
        return std::nullopt;
    }
    const auto change = check(EditField::m_change, kChange);
    if (!change) {
        return std::nullopt;
    }
    const auto timeout = check(EditField::m_timeout, kTimeout);
    if (!timeout) {
        return std::nullopt;
    }
    const auto interval = check(EditField::m_freq, kInterval);
    if (!interval) {
        return std::nullopt;
    }
    WorkModeSettings s;
    s.mode = static_cast<std::uint8_t>(WorkMode::Master);
    s.deviceAddress = u8(*address);
    s.timeout = u16(*timeout);
    s.interval = u16(*interval);
    if (!buildRows(check, form.master, WorkMode::Master, s)) {
        return std::nullopt;
    }
    s.changeScreen = u16(*change);
    return s;
}

std::optional<WorkModeSettings> buildMasterSlave(Checker& check, const WorkModeForm& form) {
    const auto address = check(EditField::ms_adres, kAddress);
    if (!address) {
        return std::nullopt;
    }
    const auto change = check(EditField::ms_change, kChange);
    if (!change) {
        return std::nullopt;
    }
    const auto timeout = check(EditField::ms_timeout, kTimeout);
    if (!timeout) {
        return std::nullopt;
    }
    WorkModeSettings s;
    s.mode = static_cast<std::uint8_t>(WorkMode::MasterSlave);
    s.deviceAddress = u8(*address);
    s.timeout = u16(*timeout);
    s.interval = 0; // this mode has no polling interval
    if (!buildRows(check, form.masterSlave, WorkMode::MasterSlave, s)) {
        return std::nullopt;
    }
    // Has to follow buildRows, which copies the form's own flag into `shown` and would overwrite
    // the 1.
    for (RegisterRow& row : s.rows) {
        row.shown = 1; // every register of this mode is shown
    }
    s.changeScreen = u16(*change);
    return s;
}

} // namespace

std::string_view editFieldName(EditField f) {
    // The enum value is used as an index, so kEditFields must list its entries in the order of
    // EditField. A value past the table gives an empty name.
    const auto i = static_cast<std::size_t>(f);
    return i < kEditFields.size() ? kEditFields[i].name : std::string_view{};
}

std::optional<EditField> editFieldOf(WorkMode mode, FieldRole role, int row) {
    // The first entry that matches mode, role and row wins, so each such combination should stand
    // in the table once.
    for (const EditFieldInfo& info : kEditFields) {
        if (info.mode == mode && info.role == role && info.row == row) {
            return info.field;
        }
    }
    return std::nullopt;
}

// Changes the form in place: corrections made before a later edit fails stay in it, although no
// block results.
SaveOutcome checkAndBuild(WorkModeForm& form) {
    SaveOutcome out;
    // Without a chosen mode nothing is checked, and the outcome goes back as it was constructed.
    if (!form.mode) {
        return out;
    }
    Checker check(form, out.marks);
    std::optional<WorkModeSettings> settings;
    switch (*form.mode) {
    case WorkMode::Slave:
        settings = buildSlave(check);
        break;
    case WorkMode::Master:
        settings = buildMaster(check, form);
        break;
    case WorkMode::MasterSlave:
        settings = buildMasterSlave(check, form);
        break;
    }
    if (settings) {
        out.block = encodeSettings(*settings);
    }
    return out;
}

} // namespace protocol
