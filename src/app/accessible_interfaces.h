#pragma once
// Makes assistive technology see the window as a frame named by its caption, its status bar as a
// status bar, the status bar's announcements as notifications, the panels' edits as text read
// whole, and the column captions as the labels of their columns. Safe to repeat.
namespace app {

void installAccessibleInterfaces();

} // namespace app
