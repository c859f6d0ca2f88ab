#pragma once
// The order in which Tab moves through the window, by object name: the work-mode buttons, each
// panel as it reads (the register rows row by row, left to right, then the fields of its
// right-hand column from the top), "Save settings", "Read settings", the "Device settings" group
// (baud rate, its Save and Read, contrast, its Save and Read), the service box, then the
// language picker in the status bar. Shift+Tab goes the reverse way. Tab itself skips what is
// hidden (the other panels) or disabled (the fields of an inactive register row).
#include <span>
#include <string_view>

class QWidget;

namespace app {

std::span<const std::string_view> tabOrder();

// Chains the window's controls in tabOrder(); the device list, which the groups cover, takes
// no focus.
void applyTabOrder(QWidget* window);

// Of the three work-mode buttons only the checked one is a Tab stop: Tab enters the group at the
// chosen mode, and the arrow keys move between the buttons and check them.
void tabStopOnCheckedMode(QWidget* window);

} // namespace app
