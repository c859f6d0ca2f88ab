#pragma once
// RowControls: the 44 register-row controls of both panels, eleven groups of four (one group
// per column, rows 1 to 4), filled once when the window is created. The save path and the
// answer path reach the row controls through it by fixed entry numbers.
#include "editor/click_edit.h"
#include "editor/work_mode_controls.h"

#include <array>

class QCheckBox;
class QComboBox;
class QWidget;

namespace editor {

using RowControlsTable = std::array<QWidget*, 44>;

namespace row_entry {
inline constexpr int MasterActive = 0;
inline constexpr int MasterReg = 4;
inline constexpr int MasterType = 8;
inline constexpr int MasterPoint = 12;
inline constexpr int MasterBlink = 16;
inline constexpr int MasterDisp = 20;
inline constexpr int SlaveActive = 24; // Master-slave panel
inline constexpr int SlaveReg = 28;
inline constexpr int SlaveType = 32;
inline constexpr int SlavePoint = 36;
inline constexpr int SlaveBlink = 40;
} // namespace row_entry

// Columns of one register panel as RowControls entry groups.
struct RowGroups {
    int active, reg, type, point, blink;
    int disp; // -1 when the panel has no disp column
};
inline constexpr RowGroups kMasterGroups = {row_entry::MasterActive, row_entry::MasterReg,
                                            row_entry::MasterType,   row_entry::MasterPoint,
                                            row_entry::MasterBlink,  row_entry::MasterDisp};
inline constexpr RowGroups kMasterSlaveGroups = {row_entry::SlaveActive, row_entry::SlaveReg,
                                                 row_entry::SlaveType,   row_entry::SlavePoint,
                                                 row_entry::SlaveBlink,  -1};

RowControlsTable fillRowControls(const WorkModeControls& c);

// Typed access: entry group + row (0..3).
QCheckBox* rowCheck(const RowControlsTable& t, int group, int row);
ClickEdit* rowEdit(const RowControlsTable& t, int group, int row);
QComboBox* rowList(const RowControlsTable& t, int group, int row);

} // namespace editor
