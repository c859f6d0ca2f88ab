// settings get / settings set.
#include "cli/checked_config.h"
#include "cli/commands.h"
#include "cli/device_requests.h"
#include "cli/history_keeping.h"
#include "keptconfig/config_file.h"

namespace cli {

Prepared prepareSettingsGet(bool compact) {
    const auto learned = learnedState(history::Kind::Read);
    Prepared p = single(settingsReadRequest(
        [compact, learned](const protocol::WorkModeSettings& s, Reporter& report) {
            learned->settings = s;
            report.out(QString::fromUtf8(keptconfig::configToJson(s, {}, compact)));
        }));
    p.learned = learned;
    return p;
}

// A whole configuration file is taken too; its baud rate and contrast are checked, and left to
// config set.
Prepared prepareSettingsSet(const QByteArray& json, Reporter& report) {
    const auto checked = checkConfigFile(json, report);
    if (!checked) {
        return failed(ExitCode::BadInput);
    }
    if (checked->device.baudIndex || checked->device.contrast) {
        report.err(QStringLiteral("settings set writes the work-mode settings only; config set "
                                  "writes the file's baud rate and contrast as well"));
    }
    const auto learned = learnedState(history::Kind::Saved);
    Prepared p = single(savedSettingsNoted(checked->block, learned));
    p.learned = learned;
    return p;
}

} // namespace cli
