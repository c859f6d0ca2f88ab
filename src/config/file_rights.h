#pragma once
// Whether config.ini may be kept in a given folder for the running user: the question behind
// where the file lives. A run as another user (root included) must never take over a file
// that belongs to someone else, nor put one into a folder of installed programs.
#include <QString>

namespace config {

// True when `name` in `folder` is a file the running user may write, or is missing and the
// folder is the user's own and takes new files; never for a folder of installed programs.
bool mayKeepFileIn(const QString& folder, const QString& name);

} // namespace config
