#pragma once
// Applies the translated captions, list entries and fonts for one language to a window,
// finding each control by its object name. Empty texts change nothing; a list keeps its
// selected position; edits, the window caption and computed labels are never touched.
class QWidget;

namespace i18n {

void applyTranslation(QWidget* window, int language);

// The fonts of the table alone; they are the same in both languages, so the window applies
// them once at creation as well.
void applyFonts(QWidget* window);

} // namespace i18n
