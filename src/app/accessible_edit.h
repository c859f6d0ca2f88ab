#pragma once
// The work-mode panels' edits as assistive technology sees them: editable text named by its
// caption, whose text is one run without attributes from its first character to its last, so a
// screen reader reads the value whole.
class QAccessibleInterface;

namespace editor {
class ClickEdit;
}

namespace app {

QAccessibleInterface* makeEditAccessible(editor::ClickEdit* edit);

} // namespace app
