#pragma once
// A display's whole configuration as one JSON file: the work-mode settings, and optionally the
// baud rate of its MODBUS line and its contrast.
//
//   {"mode": "master", "address": 1, "timeout": 5000, "interval": 1000, "change_time": 1000,
//    "registers": [{"active": true, "address": 0, "type": "WORD", "decimal_point": 0,
//                   "blink": false, "shown": true}, ... four rows],
//    "baud_rate": 115200, "contrast": 55}
//
// Slave mode has only mode, address and timeout; Master-slave mode has no interval and no
// "shown". "baud_rate" (bit/s, one of the six rates) and "contrast" (percent, 2..100) may be
// left out; a file of the work-mode settings alone is a configuration as well. The reader
// builds the same form the window's "Save settings" reads from its controls, so
// protocol::checkAndBuild applies the very same checks and corrections.
#include "protocol/save_form.h"
#include "protocol/settings_block.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace keptconfig {

// A configuration file larger than this is refused before it is parsed. The largest file the
// writer makes is under 1 KiB.
inline constexpr qsizetype kMaxConfigFileSize = 64 * 1024;

// What a configuration file holds besides the work-mode settings.
struct DeviceSettings {
    std::optional<int> baudIndex; // the index into protocol::kBaudRates, as on the wire
    std::optional<int> contrast;  // percent
};

// The settings as the display holds them. Values the lists do not know (a type index 7, a
// blink byte 2) are written as plain numbers so that they can be written back unchanged; an
// unknown mode is written as its number, with every field of the block. The baud rate is
// written in bit/s (an index outside the list as its plain number, which the reader refuses),
// the contrast as it is; either is left out when it is not given.
// compact: everything on one line.
QByteArray configToJson(const protocol::WorkModeSettings& s, const DeviceSettings& device = {},
                        bool compact = false);

struct ParsedConfig {
    std::optional<protocol::WorkModeForm> form; // set when the file is good
    DeviceSettings device;                      // what the file gives, when it is good
    QString error;                              // otherwise "field: reason"
    QStringList notes; // list values outside the list's items, passed on as they stand
};

// Pure: bytes in, a form or an error out. Unknown keys, missing keys, wrong types, values
// outside 0..255 for list fields, numbers that are not whole, a baud rate that is none of the
// six and a contrast outside 2..100 are errors naming the field. Out-of-range numbers of the
// work-mode edits are left for checkAndBuild to correct, as the save button does.
ParsedConfig parseConfigJson(const QByteArray& json);

// The JSON name of an edit's field: "address", "timeout", "registers[2].address", ...
QString jsonFieldName(protocol::EditField f);

} // namespace keptconfig
