// The roaming application data folder (%APPDATA%), asked of the shell rather than read from the
// environment, which a process may have been started without.
#include "config/user_folder.h"

#include <QDir>

#include <shlobj.h>
#include <windows.h>

namespace config {

QString userConfigFolder() {
    PWSTR path = nullptr;
    QString folder;
    if (SUCCEEDED(
            ::SHGetKnownFolderPath(FOLDERID_RoamingAppData, KF_FLAG_CREATE, nullptr, &path))) {
        folder = QDir::fromNativeSeparators(QString::fromWCharArray(path));
    }
    ::CoTaskMemFree(path);
    if (folder.isEmpty()) {
        folder = QDir::fromNativeSeparators(qEnvironmentVariable("APPDATA"));
    }
    return folder + QStringLiteral("/tarvik");
}

} // namespace config
