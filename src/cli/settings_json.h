#pragma once
// The work-mode settings as JSON, for `settings get` and `settings set`.
//
//   {"mode": "master", "address": 1, "timeout": 5000, "interval": 1000, "change_time": 1000,
//    "registers": [{"active": true, "address": 0, "type": "WORD", "decimal_point": 0,
//                   "blink": false, "shown": true}, ... four rows]}
//
// Slave mode has only mode, address and timeout; Master-slave mode has no interval and no
// "shown". The reader builds the same form the window's "Save settings" reads from its
// controls, so protocol::checkAndBuild applies the very same checks and corrections.
#include "protocol/save_form.h"
#include "protocol/settings_block.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace cli {

// A settings file larger than this is refused before it is parsed.
inline constexpr qsizetype kMaxSettingsJsonSize = 64 * 1024;

// The settings as the display holds them. Values the lists do not know (a type index 7, a
// blink byte 2) are written as plain numbers so that they can be written back unchanged; an
// unknown mode is written as its number, with every field of the block.
// compact: everything on one line.
QByteArray settingsToJson(const protocol::WorkModeSettings& s, bool compact = false);

struct ParsedSettings {
    std::optional<protocol::WorkModeForm> form; // set when the file is good
    QString error;                              // otherwise "field: reason"
    QStringList notes; // list values outside the list's items, passed on as they stand
};

// Pure: bytes in, a form or an error out. Unknown keys, missing keys, wrong types, values
// outside 0..255 for list fields and numbers that are not whole are errors naming the field.
// Out-of-range numbers are left for checkAndBuild to correct, as the save button does.
ParsedSettings parseSettingsJson(const QByteArray& json);

// The JSON name of an edit's field: "address", "timeout", "registers[2].address", ...
QString jsonFieldName(protocol::EditField f);

} // namespace cli
