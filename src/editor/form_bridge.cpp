/*
 * Carries the work-mode settings between the window's controls and protocol::WorkModeForm, and
 * shows the result of a check as marks on the edits. readForm collects the controls unchecked;
 * showForm fills the controls of one mode, marks them and then selects that mode. Edits are
 * reached through kEdits, a table of member pointers indexed by EditField. Nothing is stored here:
 * the state is in the controls and the form.
 */
#include "editor/form_bridge.h"

#include "editor/mark_colours.h"

#include <QCheckBox>
#include <QComboBox>
#include <QRadioButton>

#include <array>

namespace editor {
namespace {

using W = WorkModeControls;
using protocol::EditField;

// Must keep the order of protocol::EditField, whose value is the index. A surplus entry does not
// compile, but a swapped pair does and puts each text in the other's edit.
constexpr std::array<ClickEdit * W::*, protocol::kEditFieldCount> kEdits = {
    &W::s_adres,    &W::s_timeout, &W::m_adres, &W::m_change, &W::m_timeout, &W::m_freq,
    &W::m1_reg,     &W::m2_reg,    &W::m3_reg,  &W::m4_reg,   &W::ms_adres,  &W::ms_change,
    &W::ms_timeout, &W::ms1_reg,   &W::ms2_reg, &W::ms3_reg,  &W::ms4_reg,
};

std::optional<protocol::WorkMode> checkedMode(const W& c) {
    if (c.mode1_active->isChecked()) {
        return protocol::WorkMode::Slave;
    }
    if (c.mode2_active->isChecked()) {
        return protocol::WorkMode::Master;
    }
    if (c.mode3_active->isChecked()) {
        return protocol::WorkMode::MasterSlave;
    }
    return std::nullopt;
}

protocol::FormRow readRow(const RowControlsTable& t, const RowGroups& g, int row) {
    protocol::FormRow r;
    r.active = rowCheck(t, g.active, row)->isChecked();
    r.type = rowList(t, g.type, row)->currentIndex();
    r.point = rowList(t, g.point, row)->currentIndex();
    r.blink = rowList(t, g.blink, row)->currentIndex();
    // A negative disp means the group has no such list; r.disp then keeps its default.
    if (g.disp >= 0) {
        r.disp = rowList(t, g.disp, row)->currentIndex();
    }
    return r;
}

void showRow(const RowControlsTable& t, const RowGroups& g, int row, const protocol::FormRow& r) {
    rowCheck(t, g.active, row)->setChecked(r.active);
    rowList(t, g.type, row)->setCurrentIndex(r.type);
    rowList(t, g.point, row)->setCurrentIndex(r.point);
    rowList(t, g.blink, row)->setCurrentIndex(r.blink);
    if (g.disp >= 0) {
        rowList(t, g.disp, row)->setCurrentIndex(r.disp);
    }
}

QRadioButton* modeButton(const W& c, protocol::WorkMode mode) {
    switch (mode) {
    case protocol::WorkMode::Slave:
        return c.mode1_active;
    case protocol::WorkMode::Master:
        return c.mode2_active;
    case protocol::WorkMode::MasterSlave:
        break;
    }
    return c.mode3_active;
}

} // namespace

ClickEdit* editFor(const WorkModeControls& c, EditField f) {
    return c.*kEdits[static_cast<int>(f)];
}

protocol::WorkModeForm readForm(const WorkModeControls& c, const RowControlsTable& rows) {
    protocol::WorkModeForm form;
    form.mode = checkedMode(c);
    // Texts and rows of all modes are read, whichever mode is checked.
    for (int i = 0; i < protocol::kEditFieldCount; ++i) {
        form.text[i] = (c.*kEdits[i])->text().toStdString();
    }
    for (int r = 0; r < protocol::kRegisterRows; ++r) {
        form.master[r] = readRow(rows, kMasterGroups, r);
        form.masterSlave[r] = readRow(rows, kMasterSlaveGroups, r);
    }
    return form;
}

void showForm(const WorkModeControls& c, const RowControlsTable& rows,
              const protocol::WorkModeForm& form) {
    if (!form.mode) {
        return;
    }
    // The check gets a copy, so form keeps the texts it came with for the loop below.
    protocol::WorkModeForm checked = form;
    const protocol::SaveOutcome outcome = protocol::checkAndBuild(checked);
    for (const protocol::EditFieldInfo& info : protocol::kEditFields) {
        if (info.mode == *form.mode) {
            ClickEdit* edit = editFor(c, info.field);
            edit->setText(QString::fromStdString(form[info.field]));
            // Clears marks of an earlier check, since applyMarks only adds them.
            edit->setColor(clWindow);
        }
    }
    for (int r = 0; r < protocol::kRegisterRows; ++r) {
        if (*form.mode == protocol::WorkMode::Master) {
            showRow(rows, kMasterGroups, r, form.master[r]);
        } else if (*form.mode == protocol::WorkMode::MasterSlave) {
            showRow(rows, kMasterSlaveGroups, r, form.masterSlave[r]);
        }
    }
    // Has to follow the loop, which would put the unchecked text and plain colour back over a
    // correction.
    applyMarks(c, checked, outcome);
    // Selected last, so whatever reacts to the button finds the controls filled.
    modeButton(c, *form.mode)->setChecked(true);
}

// form must be the one the check ran on, as corrected texts come from it. A refused edit keeps its
// text for the user to mend.
void applyMarks(const WorkModeControls& c, const protocol::WorkModeForm& form,
                const protocol::SaveOutcome& outcome) {
    for (const protocol::FieldMark& m : outcome.marks) {
        ClickEdit* edit = editFor(c, m.field);
        if (m.mark == protocol::Mark::Corrected) {
            edit->setText(QString::fromStdString(form[m.field]));
            edit->setColor(clMoneyGreen);
        } else if (m.mark == protocol::Mark::Error) {
            edit->setColor(ErrorColor);
        }
    }
}

// Goes by the order of outcome.marks and passes over corrected fields; null when none was refused.
ClickEdit* firstRefused(const WorkModeControls& c, const protocol::SaveOutcome& outcome) {
    for (const protocol::FieldMark& m : outcome.marks) {
        if (m.mark == protocol::Mark::Error) {
            return editFor(c, m.field);
        }
    }
    return nullptr;
}

} // namespace editor
