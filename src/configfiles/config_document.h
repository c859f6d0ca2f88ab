#pragma once
// Opening and saving a display's configuration file (keptconfig/config_file.h) for the window:
// the file is read with its size limit, and written with the durable write of config.ini, so
// that a failed save leaves the old file whole.
#include "keptconfig/config_file.h"
#include "protocol/save_form.h"

#include <QString>

#include <optional>

namespace configfiles {

// The extension of the files the window saves; its dialog opens these and JSON files.
inline constexpr char kConfigExtension[] = "tarvikcfg";

enum class OpenFault { None, Unreadable, TooLarge, Bad };

struct OpenedConfig {
    std::optional<protocol::WorkModeForm> form; // set when the file is good
    keptconfig::DeviceSettings device;
    OpenFault fault = OpenFault::None;
    QString detail; // for Bad: "field: reason" as the reader says it
};

// Reads and checks the file; nothing of it is taken when it is bad.
OpenedConfig openConfigFile(const QString& path);

// Writes the settings of a checked block (protocol::checkAndBuild, as "Save settings" checks) and
// the device settings. False when the file cannot be written; an old file of that name then keeps
// its content.
bool saveConfigFile(const QString& path, const protocol::SettingsBytes& block,
                    const keptconfig::DeviceSettings& device);

// path with the extension added when it has none (a name typed without one).
QString withConfigExtension(const QString& path);

} // namespace configfiles
