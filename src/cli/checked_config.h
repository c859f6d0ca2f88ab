#pragma once
// A configuration file as settings set and config set take it: read, and its work-mode
// settings checked by the window's "Save settings" checks, before anything is sent.
#include "cli/reporter.h"
#include "keptconfig/config_file.h"
#include "protocol/settings_block.h"

#include <QByteArray>

#include <optional>

namespace cli {

struct CheckedConfig {
    protocol::SettingsBytes block;     // the SaveSettings block, corrections applied
    keptconfig::DeviceSettings device; // the baud rate and contrast the file gives
};

// Reports the file's error, its notes and each correction on standard error; nothing when a
// field is bad.
std::optional<CheckedConfig> checkConfigFile(const QByteArray& json, Reporter& report);

} // namespace cli
