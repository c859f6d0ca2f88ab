#pragma once
// The log of config.ini reads and writes, for support: silent unless switched on with
// QT_LOGGING_RULES="tarvik.config.debug=true".
#include <QLoggingCategory>

namespace config {

Q_DECLARE_LOGGING_CATEGORY(lcConfig)

} // namespace config
