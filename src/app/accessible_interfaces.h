#pragma once
// Makes assistive technology see the window as a frame named by its caption, its status bar as a
// status bar, and the status bar's announcements as notifications. Safe to repeat.
namespace app {

void installAccessibleInterfaces();

} // namespace app
