#pragma once
// Where the history lives: "tarvik/history" in the user's data folder, which is
// $XDG_DATA_HOME on Linux (~/.local/share when it is unset, empty or not an absolute path, as
// the XDG base directory rules say) and the local application data folder (%LOCALAPPDATA%)
// on Windows: the states of a display belong to this machine, not to a roaming profile.
#include <QString>

namespace history {

// The rules, free of the environment so that both platforms' can be tried anywhere. Empty when
// the folder they start from is not known.
QString posixHistoryRoot(const QString& xdgDataHome, const QString& home);
QString windowsHistoryRoot(const QString& localAppData);

// The history folder of the running user on this platform (Windows: the local application data
// folder as the shell names it, else %LOCALAPPDATA%). Empty when there is none.
QString defaultHistoryRoot();

} // namespace history
