#pragma once
// The user's own folder for the tool's settings, used when config.ini cannot live beside the
// executable: $XDG_CONFIG_HOME/tarvik (~/.config/tarvik) on Linux, %APPDATA%\tarvik on Windows.
#include <QString>

namespace config {

QString userConfigFolder();

} // namespace config
