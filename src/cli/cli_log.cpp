/*
 * Defines both log categories, which pass warnings and above by default.
 */
#include "cli/cli_log.h"

namespace cli {

Q_LOGGING_CATEGORY(lcProtocol, "tarvik.protocol", QtWarningMsg)
Q_LOGGING_CATEGORY(lcCli, "tarvik.cli", QtWarningMsg)

} // namespace cli
