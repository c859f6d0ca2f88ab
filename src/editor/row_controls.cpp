/*
 * Flattens the named row controls into one array of plain widget pointers and gives typed access
 * back by group and row. The array copies the pointers, so the controls must be built before it is
 * filled.
 */
#include "editor/row_controls.h"

#include <QCheckBox>
#include <QComboBox>

namespace editor {

// The order here must agree with the numbers in row_entry. Example: SlaveType 32 plus row index 1
// is entry 33, ms2_type.
RowControlsTable fillRowControls(const WorkModeControls& c) {
    return {
        c.m1_active,  c.m2_active,  c.m3_active,  c.m4_active,  //
        c.m1_reg,     c.m2_reg,     c.m3_reg,     c.m4_reg,     //
        c.m1_type,    c.m2_type,    c.m3_type,    c.m4_type,    //
        c.m1_point,   c.m2_point,   c.m3_point,   c.m4_point,   //
        c.m1_blink,   c.m2_blink,   c.m3_blink,   c.m4_blink,   //
        c.m1_disp,    c.m2_disp,    c.m3_disp,    c.m4_disp,    //
        c.ms1_active, c.ms2_active, c.ms3_active, c.ms4_active, //
        c.ms1_reg,    c.ms2_reg,    c.ms3_reg,    c.ms4_reg,    //
        c.ms1_type,   c.ms2_type,   c.ms3_type,   c.ms4_type,   //
        c.ms1_point,  c.ms2_point,  c.ms3_point,  c.ms4_point,  //
        c.ms1_blink,  c.ms2_blink,  c.ms3_blink,  c.ms4_blink,
    };
}

// The cast is unchecked, here and in the two functions below: the group must be one that holds
// this widget type.
QCheckBox* rowCheck(const RowControlsTable& t, int group, int row) {
    return static_cast<QCheckBox*>(t[group + row]);
}

ClickEdit* rowEdit(const RowControlsTable& t, int group, int row) {
    return static_cast<ClickEdit*>(t[group + row]);
}

QComboBox* rowList(const RowControlsTable& t, int group, int row) {
    return static_cast<QComboBox*>(t[group + row]);
}

} // namespace editor
