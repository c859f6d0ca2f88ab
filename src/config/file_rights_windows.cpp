// Beside the executable only where the running user may write config.ini there, asked with the
// calls that will write it, and never in the folders of installed programs or of Windows
// itself: one run as administrator would otherwise leave a file there that every later run of
// the user reads but may not write.
#include "config/file_access_windows.h"
#include "config/file_rights.h"
#include "config/folder_trees.h"

#include <QDir>
#include <QFileInfo>

#include <shlobj.h>
#include <windows.h>

namespace config {

namespace {

QString knownFolder(const KNOWNFOLDERID& id) {
    PWSTR path = nullptr;
    QString folder;
    if (SUCCEEDED(::SHGetKnownFolderPath(id, 0, nullptr, &path))) {
        folder = QDir::fromNativeSeparators(QString::fromWCharArray(path));
    }
    ::CoTaskMemFree(path);
    return folder;
}

// Program Files, Program Files (x86) and the Windows folder, as the system names them.
bool isInstalledProgramsFolder(const QString& folder) {
    const QStringList trees = {knownFolder(FOLDERID_ProgramFiles),
                               knownFolder(FOLDERID_ProgramFilesX86),
                               knownFolder(FOLDERID_Windows)};
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    return isInsideAnyOf(QFileInfo(folder).absoluteFilePath(), trees) ||
           (!canonical.isEmpty() && isInsideAnyOf(canonical, trees));
}

} // namespace

bool mayKeepFileIn(const QString& folder, const QString& name) {
    if (isInstalledProgramsFolder(folder)) {
        return false;
    }
    const QString file = QDir(folder).filePath(name);
    if (pathExists(file)) {
        return userMayWriteFile(file);
    }
    return folderTakesNewFiles(folder);
}

} // namespace config
