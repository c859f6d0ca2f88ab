#include "config/config_location.h"

#include "config/user_folder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>

namespace config {

namespace {

const QString kFileName = QStringLiteral("config.ini");

// Whether a file can be made in the folder. Asked by making one, since the permission bits
// say yes to root on a read-only mount and know nothing of other refusals.
bool canCreateFileIn(const QString& dir) {
    if (!QFileInfo(dir).isDir()) {
        return false;
    }
    QTemporaryFile probe(QDir(dir).filePath(QStringLiteral(".tarvik-probe-XXXXXX")));
    return probe.open(); // removed again when probe goes out of scope
}

} // namespace

QString configFilePath(const QString& executableDir, const QString& userConfigDir) {
    const QString beside = QDir(executableDir).filePath(kFileName);
    if (QFileInfo::exists(beside) || canCreateFileIn(executableDir)) {
        return beside;
    }
    QDir().mkpath(userConfigDir);
    return QDir(userConfigDir).filePath(kFileName);
}

QString configFilePath() {
    return configFilePath(QCoreApplication::applicationDirPath(), userConfigFolder());
}

} // namespace config
