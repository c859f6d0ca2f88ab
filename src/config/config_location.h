#pragma once
// Where config.ini lives: beside the executable when the running user may write the file
// there, or may create it in a folder of their own (a build tree or a portable folder); else
// in the user's configuration folder (user_folder.h: $XDG_CONFIG_HOME/tarvik/ on Linux,
// %APPDATA%\tarvik on Windows). A run as another user, root or an administrator included,
// thus never moves where a user's settings live, and a folder of installed programs (on Windows
// Program Files, Program Files (x86) and the Windows folder) never receives one.
#include <QString>

namespace config {

QString configFilePath(const QString& executableDir, const QString& userConfigDir);
// The same with the running executable's folder and the platform's user configuration folder.
QString configFilePath();

} // namespace config
