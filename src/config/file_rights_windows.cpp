#include "config/file_rights.h"

#ifndef Q_OS_UNIX

#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>

namespace config {

// Without owners to go by: a file that stands there already, or a folder that takes one.
bool mayKeepFileIn(const QString& folder, const QString& name) {
    if (QFileInfo::exists(QDir(folder).filePath(name))) {
        return true;
    }
    if (!QFileInfo(folder).isDir()) {
        return false;
    }
    QTemporaryFile probe(QDir(folder).filePath(QStringLiteral(".tarvik-probe-XXXXXX")));
    return probe.open(); // removed again when probe goes out of scope
}

} // namespace config

#endif // not Q_OS_UNIX
