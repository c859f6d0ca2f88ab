// config get / config set: the work-mode settings, the baud rate and the contrast as one file.
#include "cli/checked_config.h"
#include "cli/commands.h"
#include "cli/device_requests.h"
#include "cli/history_keeping.h"
#include "keptconfig/config_file.h"

namespace cli {

// Each display's three answers fill the same record in turn; it is printed only after the
// third, so a display that fails a read prints nothing (what it answered before is still kept
// in its history).
Prepared prepareConfigGet(bool compact) {
    const auto held = learnedState(history::Kind::Read);
    Prepared p;
    p.requests.push_back(settingsReadRequest(
        [held](const protocol::WorkModeSettings& s, Reporter&) { held->settings = s; }));
    p.requests.push_back(
        baudReadRequest([held](int index, Reporter&) { held->device.baudIndex = index; }));
    p.requests.push_back(
        contrastReadRequest([held](int percent, Reporter&) { held->device.contrast = percent; }));
    p.done = [held, compact](Reporter& report) {
        report.out(
            QString::fromUtf8(keptconfig::configToJson(*held->settings, held->device, compact)));
        return ExitCode::Ok;
    };
    p.learned = held;
    return p;
}

Prepared prepareConfigSet(const QByteArray& json, Reporter& report) {
    const auto checked = checkConfigFile(json, report);
    if (!checked) {
        return failed(ExitCode::BadInput);
    }
    const auto learned = learnedState(history::Kind::Saved);
    Prepared p = single(savedSettingsNoted(checked->block, learned));
    if (const auto baud = checked->device.baudIndex) {
        p.requests.push_back(noting(baudSaveRequest(*baud), learned,
                                    [baud](LearnedState& l) { l.device.baudIndex = baud; }));
    }
    if (const auto contrast = checked->device.contrast) {
        p.requests.push_back(noting(contrastSaveRequest(*contrast), learned,
                                    [contrast](LearnedState& l) { l.device.contrast = contrast; }));
    }
    p.learned = learned;
    return p;
}

} // namespace cli
