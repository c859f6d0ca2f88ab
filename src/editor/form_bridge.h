#pragma once
// Between the work-mode controls and the checked encoding: copies what the controls hold into
// a WorkModeForm, and writes the corrections and colour marks of a save back into the edits.
#include "editor/row_controls.h"
#include "editor/work_mode_controls.h"
#include "protocol/save_form.h"

namespace editor {

ClickEdit* editFor(const WorkModeControls& c, protocol::EditField f);

protocol::WorkModeForm readForm(const WorkModeControls& c, const RowControlsTable& rows);

// Puts a form of one work mode (as a configuration file gives it) into that mode's panel and
// checks its mode button; the other panels keep what they hold. The panel's edits lose their
// marks, then the corrections a save would make are made and marked as a save marks them.
void showForm(const WorkModeControls& c, const RowControlsTable& rows,
              const protocol::WorkModeForm& form);

// Corrected edits take the corrected text and clMoneyGreen; a failed edit takes ErrorColor.
// Edits without a mark keep their text exactly as typed and their colour.
void applyMarks(const WorkModeControls& c, const protocol::WorkModeForm& form,
                const protocol::SaveOutcome& outcome);

// The first edit that a save refused (its text is not a number), or null when none was.
ClickEdit* firstRefused(const WorkModeControls& c, const protocol::SaveOutcome& outcome);

} // namespace editor
