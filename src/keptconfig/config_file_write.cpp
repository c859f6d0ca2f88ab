// Writing the configuration file. Written by hand rather than through QJsonDocument so that the
// keys keep the order of the panels (the work-mode settings, then the device settings group)
// and each register row stays on one line.
#include "keptconfig/config_file.h"
#include "keptconfig/config_file_names.h"
#include "protocol/commands.h"

#include <utility>
#include <vector>

namespace keptconfig {
namespace {

using Field = std::pair<const char*, QString>;

// Nothing is escaped, so the text must not contain quotes or backslashes.
QString quoted(std::string_view s) {
    return QLatin1Char('"') + QString::fromLatin1(s.data(), qsizetype(s.size())) + QLatin1Char('"');
}

QString boolean(bool b) {
    return b ? QStringLiteral("true") : QStringLiteral("false");
}

// A list value: its name (or true/false) when the list knows it, else the plain number.
QString typeValue(int index) {
    // An index outside the list, such as 7, is written bare; the reader's typeValue takes it back
    // as a number and adds a note.
    if (index >= 0 && index < int(protocol::kRegisterTypes.size())) {
        return quoted(protocol::kRegisterTypes[std::size_t(index)]);
    }
    return QString::number(index);
}

// 0 and 1 become false and true, while 2 stays 2, so the original byte can be recovered.
QString yesNoValue(int index) {
    return index == 0 || index == 1 ? boolean(index == 1) : QString::number(index);
}

// The values must already be JSON text, since they are inserted as they are: strings come quoted
// from quoted(), and numbers stay bare.
QString object(const std::vector<Field>& fields, bool compact) {
    const QString colon = compact ? QStringLiteral(":") : QStringLiteral(": ");
    const QString comma = compact ? QStringLiteral(",") : QStringLiteral(", ");
    QStringList parts;
    for (const auto& [key, value] : fields) {
        parts << QLatin1Char('"') + QLatin1String(key) + QLatin1Char('"') + colon + value;
    }
    return QLatin1Char('{') + parts.join(comma) + QLatin1Char('}');
}

QString row(const protocol::RegisterRow& r, bool withShown, bool compact) {
    std::vector<Field> fields = {
        {"active", boolean(r.active)},  {"address", QString::number(r.address)},
        {"type", typeValue(r.type)},    {"decimal_point", QString::number(r.point)},
        {"blink", yesNoValue(r.blink)},
    };
    if (withShown) {
        fields.emplace_back("shown", yesNoValue(r.shown));
    }
    return object(fields, compact);
}

QString rows(const protocol::WorkModeSettings& s, bool withShown, bool compact) {
    QStringList lines;
    for (const protocol::RegisterRow& r : s.rows) {
        lines << row(r, withShown, compact);
    }
    if (compact) {
        return QLatin1Char('[') + lines.join(QLatin1Char(',')) + QLatin1Char(']');
    }
    // Rows are indented by four spaces and the closing bracket by two, to line up with the
    // two-space keys that configToJson writes.
    return QStringLiteral("[\n    ") + lines.join(QStringLiteral(",\n    ")) +
           QStringLiteral("\n  ]");
}

std::vector<Field> fieldsOf(const protocol::WorkModeSettings& s, bool compact) {
    // Guards the lookup in kModeNames below; a mode past its end is written as a number.
    const bool known = s.mode < kModeNames.size();
    const auto mode = static_cast<protocol::WorkMode>(s.mode);
    std::vector<Field> fields = {
        {"mode", known ? quoted(kModeNames[s.mode]) : QString::number(s.mode)},
        {"address", QString::number(s.deviceAddress)},
        {"timeout", QString::number(s.timeout)},
    };
    if (mode == protocol::WorkMode::Slave) {
        return fields;
    }
    // Tests for what a mode leaves out, so an unknown mode gets everything. Mode 3, for example,
    // is written as 3 with the interval, the change time and rows that include "shown".
    if (mode != protocol::WorkMode::MasterSlave) {
        fields.emplace_back("interval", QString::number(s.interval));
    }
    fields.emplace_back("change_time", QString::number(s.changeScreen));
    fields.emplace_back("registers", rows(s, mode != protocol::WorkMode::MasterSlave, compact));
    return fields;
}

QString baudRateValue(int index) {
    if (index >= 0 && index < int(protocol::kBaudRates.size())) {
        // The rate is text in the list but is written without quotes, because the reader expects a
        // number.
        const std::string_view rate = protocol::kBaudRates[std::size_t(index)];
        return QString::fromLatin1(rate.data(), qsizetype(rate.size()));
    }
    return QString::number(index);
}

void addDeviceFields(std::vector<Field>& fields, const DeviceSettings& device) {
    // Tests whether a value is given, not whether it is zero, so index 0 is still written as its
    // rate.
    if (device.baudIndex) {
        fields.emplace_back("baud_rate", baudRateValue(*device.baudIndex));
    }
    if (device.contrast) {
        fields.emplace_back("contrast", QString::number(*device.contrast));
    }
}

} // namespace

QByteArray configToJson(const protocol::WorkModeSettings& s, const DeviceSettings& device,
                        bool compact) {
    std::vector<Field> fields = fieldsOf(s, compact);
    addDeviceFields(fields, device);
    // The compact form still ends with a newline, like the long one.
    if (compact) {
        return object(fields, true).toUtf8() + '\n';
    }
    // Lays out the top level here because object() would put all keys on one line. The register
    // rows arrive as one value that already contains its line breaks.
    QStringList lines;
    for (const auto& [key, value] : fields) {
        lines << QStringLiteral("  \"") + QLatin1String(key) + QStringLiteral("\": ") + value;
    }
    return (QStringLiteral("{\n") + lines.join(QStringLiteral(",\n")) + QStringLiteral("\n}\n"))
        .toUtf8();
}

} // namespace keptconfig
