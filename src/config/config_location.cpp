#include "config/config_location.h"

#include "config/file_rights.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

namespace config {

namespace {

const QString kFileName = QStringLiteral("config.ini");

} // namespace

QString configFilePath(const QString& executableDir, const QString& userConfigDir) {
    if (mayKeepFileIn(executableDir, kFileName)) {
        return QDir(executableDir).filePath(kFileName);
    }
    QDir().mkpath(userConfigDir);
    return QDir(userConfigDir).filePath(kFileName);
}

QString configFilePath() {
    const QString userDir =
        QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
        QStringLiteral("/tarvik");
    return configFilePath(QCoreApplication::applicationDirPath(), userDir);
}

} // namespace config
