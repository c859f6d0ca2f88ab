#pragma once
// The Windows calls behind config.ini, for the choice of its folder too: the folder is judged
// by the same calls that will write the file there (Windows only).
#include <QString>

#include <string>

namespace config {

// The path as the file calls take it: an absolute path with a drive letter or a server's
// share in its long form ("\\?\C:\..." or "\\?\UNC\server\share\..."), cleaned of "." and
// "..", so that no length limit of the classic form applies; other paths (device names such
// as NUL) as they are, with Windows' separators.
std::wstring nativePath(const QString& path);

// Whether anything stands at path.
bool pathExists(const QString& path);

// Whether the running user may write the regular file at path (opened for writing, with every
// kind of sharing, and closed again).
bool userMayWriteFile(const QString& path);

// Whether a new file can be made in folder: a temporary file beside where config.ini would
// go, made as the writer makes its temporaries and removed again.
bool folderTakesNewFiles(const QString& folder);

} // namespace config
