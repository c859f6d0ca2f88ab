#pragma once
// Helpers for the window's controls that both the editor and the language picker use.
class QAbstractButton;

namespace widgets {

// The platform's check indicators are wider than the designed ones: a radio button may grow to
// the right so that its caption is never cut; it never shrinks or moves.
void growToFitCaption(QAbstractButton* b);

} // namespace widgets
