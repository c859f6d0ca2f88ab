/*
 * Settles the path of config.ini by asking mayKeepFileIn about the executable's folder first and
 * falling back to the user's folder.
 */
#include "config/config_location.h"

#include "config/file_rights.h"
#include "config/user_folder.h"

#include <QCoreApplication>
#include <QDir>

namespace config {

namespace {

const QString kFileName = QStringLiteral("config.ini");

} // namespace

QString configFilePath(const QString& executableDir, const QString& userConfigDir) {
    if (mayKeepFileIn(executableDir, kFileName)) {
        return QDir(executableDir).filePath(kFileName);
    }
    // Missing parent folders are made as well; the file itself is not.
    QDir().mkpath(userConfigDir);
    return QDir(userConfigDir).filePath(kFileName);
}

QString configFilePath() {
    return configFilePath(QCoreApplication::applicationDirPath(), userConfigFolder());
}

} // namespace config
