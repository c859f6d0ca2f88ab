#pragma once
// Applies the translated captions, list entries and fonts for one language to a window,
// finding each control by its object name. Empty texts change nothing; a list keeps its
// selected position; edits, the window caption and computed labels are never touched.
class QWidget;

namespace i18n {

void applyTranslation(QWidget* window, int language);

} // namespace i18n
