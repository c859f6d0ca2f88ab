/*
 * Builds the settings path from Qt's generic configuration location, without creating the folder.
 */
#include "config/user_folder.h"

#include <QStandardPaths>

namespace config {

QString userConfigFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/tarvik");
}

} // namespace config
