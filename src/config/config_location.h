#pragma once
// Where config.ini lives: beside the executable when that folder is writable or a config.ini
// already stands there (a build tree or a portable folder), else in the user's configuration
// folder (user_folder.h).
#include <QString>

namespace config {

QString configFilePath(const QString& executableDir, const QString& userConfigDir);
// The same with the running executable's folder and the platform's user configuration folder.
QString configFilePath();

} // namespace config
