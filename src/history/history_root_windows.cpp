// The local application data folder, asked of the shell rather than read from the environment,
// which a process may have been started without.
#include "history/history_root.h"

#include <QDir>

#include <shlobj.h>
#include <windows.h>

namespace history {

QString defaultHistoryRoot() {
    PWSTR path = nullptr;
    QString folder;
    if (SUCCEEDED(::SHGetKnownFolderPath(FOLDERID_LocalAppData, KF_FLAG_CREATE, nullptr, &path))) {
        folder = QString::fromWCharArray(path);
    }
    ::CoTaskMemFree(path);
    if (folder.isEmpty()) {
        folder = qEnvironmentVariable("LOCALAPPDATA");
    }
    return windowsHistoryRoot(folder);
}

} // namespace history
