// config get / config set: the work-mode settings, the baud rate and the contrast as one file.
#include "cli/checked_config.h"
#include "cli/commands.h"
#include "cli/device_requests.h"
#include "keptconfig/config_file.h"

#include <memory>

namespace cli {

// Each display's three answers fill the same record in turn; it is printed only after the
// third, so a display that fails a read prints nothing.
Prepared prepareConfigGet(bool compact) {
    struct Held {
        protocol::WorkModeSettings settings;
        keptconfig::DeviceSettings device;
    };
    const auto held = std::make_shared<Held>();
    Prepared p;
    p.requests.push_back(settingsReadRequest(
        [held](const protocol::WorkModeSettings& s, Reporter&) { held->settings = s; }));
    p.requests.push_back(
        baudReadRequest([held](int index, Reporter&) { held->device.baudIndex = index; }));
    p.requests.push_back(
        contrastReadRequest([held](int percent, Reporter&) { held->device.contrast = percent; }));
    p.done = [held, compact](Reporter& report) {
        report.out(
            QString::fromUtf8(keptconfig::configToJson(held->settings, held->device, compact)));
        *held = Held{};
        return ExitCode::Ok;
    };
    return p;
}

Prepared prepareConfigSet(const QByteArray& json, Reporter& report) {
    const auto checked = checkConfigFile(json, report);
    if (!checked) {
        return failed(ExitCode::BadInput);
    }
    Prepared p = single(settingsSaveRequest(checked->block));
    if (checked->device.baudIndex) {
        p.requests.push_back(baudSaveRequest(*checked->device.baudIndex));
    }
    if (checked->device.contrast) {
        p.requests.push_back(contrastSaveRequest(*checked->device.contrast));
    }
    return p;
}

} // namespace cli
