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

#include <string>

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

// The folder as the system reaches it: short (8.3) names spelled out, junctions and links
// followed, from a handle to the folder itself. Empty when it cannot be opened.
QString finalPath(const QString& folder) {
    const HANDLE h = ::CreateFileW(nativePath(folder).c_str(), FILE_READ_ATTRIBUTES,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                   OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        return {};
    }
    std::wstring path(MAX_PATH, L'\0');
    constexpr DWORD kFlags = FILE_NAME_NORMALIZED | VOLUME_NAME_DOS;
    DWORD n = ::GetFinalPathNameByHandleW(h, path.data(), DWORD(path.size()), kFlags);
    if (n >= path.size()) { // too small: n is the size needed
        path.resize(n);
        n = ::GetFinalPathNameByHandleW(h, path.data(), DWORD(path.size()), kFlags);
    }
    ::CloseHandle(h);
    if (n == 0 || n >= path.size()) {
        return {};
    }
    const QString named = QString::fromWCharArray(path.data(), int(n));
    if (named.startsWith(u"\\\\?\\UNC\\")) {
        return QDir::fromNativeSeparators(QStringLiteral("\\\\") + named.mid(8));
    }
    return QDir::fromNativeSeparators(named.startsWith(u"\\\\?\\") ? named.mid(4) : named);
}

// Program Files, Program Files (x86) and the Windows folder, as the system names them and as it
// reaches them; the folder by its name and as the system reaches it, so that neither a short
// name nor a junction leads into one unnoticed.
bool isInstalledProgramsFolder(const QString& folder) {
    QStringList trees = {knownFolder(FOLDERID_ProgramFiles), knownFolder(FOLDERID_ProgramFilesX86),
                         knownFolder(FOLDERID_Windows)};
    for (qsizetype i = 0, named = trees.size(); i < named; ++i) {
        trees << (trees[i].isEmpty() ? QString() : finalPath(trees[i]));
    }
    const QStringList forms = {QFileInfo(folder).absoluteFilePath(),
                               QFileInfo(folder).canonicalFilePath(), finalPath(folder)};
    for (const QString& form : forms) {
        if (!form.isEmpty() && isInsideAnyOf(form, trees)) {
            return true;
        }
    }
    return false;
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
