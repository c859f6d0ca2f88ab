/*
 * Defines the log category; debug and info messages start switched off.
 */
#include "config/config_log.h"

namespace config {

Q_LOGGING_CATEGORY(lcConfig, "tarvik.config", QtWarningMsg)

} // namespace config
