/*
 * Keeps the radio buttons, panels and row controls in step, both after a choice in the window and
 * when settings from the display are shown. Modes run from 1 to 3 here while the button and panel
 * arrays start at 0, so the loops compare i + 1 with k. showSettings switches the mode first and
 * then fills that mode's panel, leaving the values in the other two panels as they were.
 */
#include "editor/panel_logic.h"

#include <QCheckBox>
#include <QComboBox>

#include <array>

namespace editor {
namespace {

std::array<QRadioButton*, 3> modeButtons(const WorkModeControls& c) {
    return {c.mode1_active, c.mode2_active, c.mode3_active};
}

std::array<QGroupBox*, 3> modePanels(const WorkModeControls& c) {
    return {c.mode1_panel, c.mode2_panel, c.mode3_panel};
}

QString decimal(unsigned v) {
    return QString::number(v);
}

// Shows panel k and hides the other two, in panel order.
void showOnlyPanel(const WorkModeControls& c, int k) {
    const auto panels = modePanels(c);
    for (int i = 0; i < 3; ++i) {
        panels[i]->setVisible(i + 1 == k);
    }
}

// Checks the mode's own button and unchecks the others, then shows only its panel, each in
// the order of the three modes.
void setModeControls(const WorkModeControls& c, int k) {
    const auto buttons = modeButtons(c);
    for (int i = 0; i < 3; ++i) {
        buttons[i]->setChecked(i + 1 == k);
    }
    showOnlyPanel(c, k);
}

// Writes the four rows column by column: check boxes, register addresses, then lists. It does not
// enable or disable anything itself; that is the work of followRowCheck.
void showRows(const RowControlsTable& t, const RowGroups& g, const protocol::WorkModeSettings& s) {
    using R = protocol::RegisterRow;
    for (int r = 0; r < 4; ++r) {
        rowCheck(t, g.active, r)->setChecked(s.rows[r].active);
    }
    for (int r = 0; r < 4; ++r) {
        rowEdit(t, g.reg, r)->setText(decimal(s.rows[r].address));
    }
    // Pairs a column's entry group with the row field it shows, so one loop serves all the lists.
    // For the Master-slave panel disp is -1 and its pair is skipped.
    const std::pair<int, int R::*> lists[] = {
        {g.type, &R::type}, {g.point, &R::point}, {g.blink, &R::blink}, {g.disp, &R::shown}};
    for (const auto& [group, field] : lists) {
        if (group < 0) {
            continue;
        }
        for (int r = 0; r < 4; ++r) {
            rowList(t, group, r)->setCurrentIndex(s.rows[r].*field);
        }
    }
}

} // namespace

// Button k itself is left as it is; setModeControls is the variant that also checks it.
void selectModePanel(const WorkModeControls& c, int k) {
    const auto buttons = modeButtons(c);
    for (int i = 0; i < 3; ++i) {
        if (i + 1 != k) {
            buttons[i]->setChecked(false);
        }
    }
    showOnlyPanel(c, k);
}

void followRowCheck(const RowControlsTable& t, const RowGroups& g, int row) {
    const bool on = rowCheck(t, g.active, row)->isChecked();
    for (int group : {g.reg, g.type, g.point, g.blink, g.disp}) {
        if (group >= 0) {
            // Example: the Master type group is 8, so row index 2 reaches entry 10, m3_type.
            t[group + row]->setEnabled(on);
        }
    }
}

void showSettings(const WorkModeControls& c, const RowControlsTable& t,
                  const protocol::WorkModeSettings& s) {
    // The answer counts modes from 0 and the panels from 1, so mode 2 opens panel 3.
    switch (s.mode) {
    case 0:
        setModeControls(c, 1);
        c.s_adres->setText(decimal(s.deviceAddress));
        c.s_timeout->setText(decimal(s.timeout));
        break;
    case 1:
        setModeControls(c, 2);
        c.m_adres->setText(decimal(s.deviceAddress));
        c.m_timeout->setText(decimal(s.timeout));
        c.m_freq->setText(decimal(s.interval));
        showRows(t, kMasterGroups, s);
        c.m_change->setText(decimal(s.changeScreen));
        break;
    case 2:
        setModeControls(c, 3);
        c.ms_adres->setText(decimal(s.deviceAddress));
        c.ms_timeout->setText(decimal(s.timeout));
        showRows(t, kMasterSlaveGroups, s);
        c.ms_change->setText(decimal(s.changeScreen));
        break;
    default:
        break;
    }
}

} // namespace editor
