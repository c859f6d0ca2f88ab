#pragma once
// The requests of the single commands, shared with config get and config set: each read hands
// the value it checked to a caller's function, each save prints what the display confirmed.
#include "cli/commands.h"
#include "protocol/settings_block.h"

#include <functional>

namespace cli {

inline Prepared failed(ExitCode code) {
    Prepared p;
    p.code = code;
    return p;
}

inline Prepared single(Request request) {
    Prepared p;
    p.requests.push_back(std::move(request));
    return p;
}

// An unknown work mode is warned of and passed on; the block is shown as it is.
Request settingsReadRequest(std::function<void(const protocol::WorkModeSettings&, Reporter&)> use);
Request settingsSaveRequest(const protocol::SettingsBytes& block);
// A baud-rate index outside the list is a bad answer; use is not called then.
Request baudReadRequest(std::function<void(int index, Reporter&)> use);
Request baudSaveRequest(int index);
// A contrast outside 2..100 is noted and passed on.
Request contrastReadRequest(std::function<void(int percent, Reporter&)> use);
Request contrastSaveRequest(int percent);

// The rate of a baud-rate index of the list, in bit/s: "115200".
QString baudRateText(int index);

} // namespace cli
