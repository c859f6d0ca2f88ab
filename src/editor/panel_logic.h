#pragma once
// What the mode and row handlers do, and how a settings answer of the display is shown.
#include "editor/row_controls.h"
#include "editor/work_mode_controls.h"
#include "protocol/settings_block.h"

namespace editor {

// Mode k (1 Slave, 2 Master, 3 Master-slave): uncheck the other two buttons (lower number
// first), then show panel k and hide the others, in panel order.
void selectModePanel(const WorkModeControls& c, int k);

// Enables the row's other controls (reg, type, point, blink, disp) exactly when its check box
// is checked. Values are not touched.
void followRowCheck(const RowControlsTable& t, const RowGroups& g, int row);

// Shows a settings answer: mode 0 Slave, 1 Master, 2 Master-slave; any other mode changes no
// control. Values are shown without range tests; a list index past the end leaves no selection.
void showSettings(const WorkModeControls& c, const RowControlsTable& t,
                  const protocol::WorkModeSettings& s);

} // namespace editor
