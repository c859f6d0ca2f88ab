#pragma once
// Gives the window's controls the names that assistive technology reads, in one language, from
// the access-name table (controls with a label of their own are named by that label).
class QWidget;

namespace i18n {

void applyAccessNames(QWidget* window, int language);

} // namespace i18n
