/*
 * Hands posixHistoryRoot the user's environment; an unset XDG_DATA_HOME reads as empty, which
 * selects the home folder.
 */
#include "history/history_root.h"

#include <QDir>

namespace history {

QString defaultHistoryRoot() {
    return posixHistoryRoot(qEnvironmentVariable("XDG_DATA_HOME"), QDir::homePath());
}

} // namespace history
