/*
 * Defines the protocol log category, which passes warnings and above by default.
 */
#include "app/protocol_log.h"

namespace app {

Q_LOGGING_CATEGORY(lcProtocol, "tarvik.protocol", QtWarningMsg)

} // namespace app
