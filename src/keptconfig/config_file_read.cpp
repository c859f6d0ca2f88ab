// Reading a configuration file into the form behind "Save settings" and the values of the
// device settings group. Every value is checked for its type here; the ranges of the work-mode
// edits are left to protocol::checkAndBuild, which corrects them exactly as the save button
// does. The baud rate must be one of the list's rates and the contrast within the track bar's
// range: neither control can hold anything else, so there is nothing to correct them to.
#include "keptconfig/config_file.h"
#include "keptconfig/config_file_names.h"
#include "protocol/commands.h"
#include "protocol/field_check.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

#include <array>
#include <cmath>
#include <limits>

namespace keptconfig {
namespace {

using protocol::EditField;
using protocol::FieldRole;
using protocol::WorkMode;

// Carries the finished message from any depth of the reader up to parseConfigJson, so the helpers
// in between need no error results.
struct FieldError {
    QString text;
};

// Being noreturn, it lets functions with a result, such as baudIndexOf and readMode, end in a call
// to it without a return statement.
[[noreturn]] void fail(const QString& field, const QString& reason) {
    throw FieldError{field + QStringLiteral(": ") + reason};
}

// The key of a top-level edit's value.
QString jsonKey(FieldRole role) {
    switch (role) {
    case FieldRole::Address:
        return QStringLiteral("address");
    case FieldRole::Timeout:
        return QStringLiteral("timeout");
    case FieldRole::Interval:
        return QStringLiteral("interval");
    case FieldRole::ChangeScreen:
        return QStringLiteral("change_time");
    case FieldRole::Register:
        break;
    }
    return QStringLiteral("address"); // a register row's address, inside its row
}

// Names the kind of value found, for the "not ..." part of the messages.
QString kindOf(const QJsonValue& v) {
    switch (v.type()) {
    case QJsonValue::Null:
        return QStringLiteral("null");
    case QJsonValue::Bool:
        return QStringLiteral("true or false");
    case QJsonValue::Double:
        return QStringLiteral("a number");
    case QJsonValue::String:
        return QStringLiteral("a string");
    case QJsonValue::Array:
        return QStringLiteral("a list");
    case QJsonValue::Object:
        return QStringLiteral("an object");
    default:
        return QStringLiteral("no value");
    }
}

// The keys of all modes together, used to choose between the two messages of checkKeys. What a
// mode accepts is decided by the allowed list in FormReader::read, so a new key belongs in both
// places.
const QStringList kTopKeys = {"mode",        "address",   "timeout",   "interval",
                              "change_time", "registers", "baud_rate", "contrast"};
// readRow starts its allowed list from this one, so a key added here is accepted in the rows of
// both modes unless it is removed there.
const QStringList kRowKeys = {"active", "address", "type", "decimal_point", "blink", "shown"};

// Keys the mode does not use are errors: a key of another mode says so, any other is unknown.
void checkKeys(const QJsonObject& o, const QString& prefix, const QStringList& known,
               const QStringList& allowed, const QString& modeName) {
    // Stops at the first bad key. In a slave file, "interval" gives "interval: not used in slave
    // mode", while a key found in neither list gives "unknown key".
    for (const QString& key : o.keys()) {
        if (allowed.contains(key)) {
            continue;
        }
        if (known.contains(key)) {
            fail(prefix + key, QStringLiteral("not used in %1 mode").arg(modeName));
        }
        fail(prefix + key, QStringLiteral("unknown key"));
    }
}

// Absent and null differ: an absent key fails here, while a null is returned and then refused by
// the caller's type check.
QJsonValue member(const QJsonObject& o, const QString& prefix, const QString& key) {
    const auto it = o.constFind(key);
    if (it == o.constEnd()) {
        fail(prefix + key, QStringLiteral("missing"));
    }
    return *it;
}

// A whole number within the signed 32-bit range (what an edit's text converts to).
std::int32_t wholeNumber(const QJsonValue& v, const QString& field) {
    if (!v.isDouble()) {
        fail(field, QStringLiteral("must be a whole number, not %1").arg(kindOf(v)));
    }
    const double d = v.toDouble();
    // Compares the value, not its spelling, so 5000, 5000.0 and 5e3 all pass while 2.5 fails.
    if (!std::isfinite(d) || d != std::floor(d)) {
        fail(field, QStringLiteral("must be a whole number, not %1").arg(d));
    }
    // Must come before the cast, because converting a double outside the target range is
    // undefined. 2147483647 passes and 2147483648 fails; the message uses fixed notation so that
    // large numbers show their digits instead of an exponent.
    if (d < std::numeric_limits<std::int32_t>::min() ||
        d > std::numeric_limits<std::int32_t>::max()) {
        fail(field, QStringLiteral("%1 is far outside any range of the display").arg(d, 0, 'f', 0));
    }
    return static_cast<std::int32_t>(d);
}

// The same as the decimal text an edit would hold.
std::string editText(const QJsonValue& v, const QString& field) {
    // Going through the number normalises the text: 5000.0 in the file becomes "5000".
    return std::to_string(wholeNumber(v, field));
}

// A list index as a plain number, 0 to 255 (what one byte of the block can hold).
int byteIndex(const QJsonValue& v, const QString& field) {
    const std::int32_t n = wholeNumber(v, field);
    if (n < 0 || n > 255) {
        fail(field, QStringLiteral("%1 is outside 0..255").arg(n));
    }
    return n;
}

// The baud rate in bit/s, as the list shows it.
std::optional<int> baudIndexOf(const QJsonValue& v) {
    // The list holds its rates as text, so the number is turned into text before comparing. A
    // quoted "9600" in the file is refused by wholeNumber, since it is a string.
    const std::string rate = editText(v, QStringLiteral("baud_rate"));
    for (std::size_t i = 0; i < protocol::kBaudRates.size(); ++i) {
        if (protocol::kBaudRates[i] == rate) {
            return int(i);
        }
    }
    fail(QStringLiteral("baud_rate"),
         QStringLiteral("%1 is not one of 9600, 19200, 38400, 56000, 57600, 115200")
             .arg(QString::fromStdString(rate)));
}

// The contrast through the edits' own check with the track bar's bounds; a value the check
// would correct is refused.
int contrastOf(const QJsonValue& v) {
    const std::string text = editText(v, QStringLiteral("contrast"));
    const protocol::FieldCheck c =
        protocol::checkField(text, protocol::kContrastMin, protocol::kContrastMax);
    // Any mark means the value was not accepted as it stood. The file is then refused instead of
    // taking the corrected value, so 101 gives "contrast: 101 is outside 2..100".
    if (c.mark != protocol::Mark::None) {
        fail(QStringLiteral("contrast"), QStringLiteral("%1 is outside %2..%3")
                                             .arg(QString::fromStdString(text))
                                             .arg(protocol::kContrastMin)
                                             .arg(protocol::kContrastMax));
    }
    return c.value;
}

// The values of the device settings group, each when the file gives it.
DeviceSettings readDevice(const QJsonObject& top) {
    DeviceSettings device;
    // An absent key leaves the optional empty, which is not an error; a key that is present must
    // hold a good value, so null is refused.
    if (const auto it = top.constFind(QStringLiteral("baud_rate")); it != top.constEnd()) {
        device.baudIndex = baudIndexOf(*it);
    }
    if (const auto it = top.constFind(QStringLiteral("contrast")); it != top.constEnd()) {
        device.contrast = contrastOf(*it);
    }
    return device;
}

// Builds the form from the top-level object. The mode is read first because it decides which keys
// are allowed, which edits are filled and whether there are register rows. Errors leave by
// exception, while values that are merely unusual are kept and added to the notes.
class FormReader {
public:
    explicit FormReader(QStringList& notes) : notes_(notes) {}

    protocol::WorkModeForm read(const QJsonObject& top);

private:
    WorkMode readMode(const QJsonObject& top);
    void readRows(const QJsonObject& top, WorkMode mode, protocol::WorkModeForm& form);
    // Returns the row's list choices and flag, and writes the address text through the reference,
    // because the form keeps that text with its edit fields and not in the row.
    protocol::FormRow readRow(const QJsonValue& v, int i, WorkMode mode, std::string& address);
    int listValue(const QJsonValue& v, const QString& field, int items);
    int typeValue(const QJsonValue& v, const QString& field);
    int yesNoValue(const QJsonValue& v, const QString& field);

    // Refers to the caller's list, which must outlive the reader.
    QStringList& notes_;
};

WorkMode FormReader::readMode(const QJsonObject& top) {
    const QJsonValue v = member(top, QString(), QStringLiteral("mode"));
    const QString choices = QStringLiteral("\"slave\", \"master\" or \"master-slave\"");
    // The writer puts an unknown mode down as a number, so a number gets its own message, which
    // repeats the value. Even 1 is refused here: a mode is accepted by name alone.
    if (v.isDouble()) {
        fail(QStringLiteral("mode"),
             QStringLiteral("%1 is not a work mode the tool can write; use %2")
                 .arg(v.toDouble())
                 .arg(choices));
    }
    // The position in kModeNames becomes the WorkMode value, so the order of the names must match
    // the enumeration. The conversion from data() reads up to a terminating zero, which the names
    // have because they are string literals.
    for (std::size_t i = 0; i < kModeNames.size(); ++i) {
        if (v.isString() && v.toString() == QLatin1String(kModeNames[i].data())) {
            return static_cast<WorkMode>(i);
        }
    }
    fail(QStringLiteral("mode"), QStringLiteral("must be %1").arg(choices));
}

protocol::WorkModeForm FormReader::read(const QJsonObject& top) {
    const WorkMode mode = readMode(top);
    const QString modeName = QLatin1String(kModeNames[std::size_t(mode)].data());
    // The two device keys are allowed in every mode. They are read later by readDevice, but must
    // be listed here or checkKeys would refuse them.
    QStringList allowed = {"mode", "address", "timeout", "baud_rate", "contrast"};
    if (mode == WorkMode::Master) {
        allowed << "interval";
    }
    if (mode != WorkMode::Slave) {
        allowed << "change_time"
                << "registers";
    }
    // Runs before any value but the mode is read, so a key that does not belong is reported ahead
    // of a missing or wrong value.
    checkKeys(top, QString(), kTopKeys, allowed, modeName);

    protocol::WorkModeForm form;
    form.mode = mode;
    // In this order; a mode without an edit for a role skips it.
    for (FieldRole role :
         {FieldRole::Address, FieldRole::Timeout, FieldRole::Interval, FieldRole::ChangeScreen}) {
        // The roles that have an edit must agree with the allowed keys above. A role whose key is
        // not allowed could not be satisfied: checkKeys refuses the key when present, and member
        // fails when it is absent.
        if (const auto f = protocol::editFieldOf(mode, role)) {
            const QString key = jsonKey(role);
            form[*f] = editText(member(top, QString(), key), key);
        }
    }
    if (mode != WorkMode::Slave) {
        readRows(top, mode, form);
    }
    return form;
}

void FormReader::readRows(const QJsonObject& top, WorkMode mode, protocol::WorkModeForm& form) {
    const QJsonValue v = member(top, QString(), QStringLiteral("registers"));
    // The exact count is required, so the loop below finds an element for each row; a shorter list
    // is not filled up with defaults.
    if (!v.isArray() || v.toArray().size() != protocol::kRegisterRows) {
        fail(QStringLiteral("registers"),
             QStringLiteral("must be a list of %1 register rows").arg(protocol::kRegisterRows));
    }
    const QJsonArray rows = v.toArray();
    const bool master = mode == WorkMode::Master;
    // The form has separate rows for the two modes, and those of the other mode are left as they
    // were constructed.
    auto& formRows = master ? form.master : form.masterSlave;
    for (int i = 0; i < protocol::kRegisterRows; ++i) {
        // The result is dereferenced unchecked, so the mode must have an address edit for each
        // row. The caller keeps Slave mode out of here.
        const EditField address = *protocol::editFieldOf(mode, FieldRole::Register, i);
        formRows[std::size_t(i)] = readRow(rows.at(i), i, mode, form[address]);
    }
}

protocol::FormRow FormReader::readRow(const QJsonValue& v, int i, WorkMode mode,
                                      std::string& address) {
    const QString prefix = QStringLiteral("registers[%1].").arg(i);
    if (!v.isObject()) {
        // Drops the dot that ends the prefix, giving "registers[2]: must be an object, ...".
        fail(prefix.chopped(1), QStringLiteral("must be an object, not %1").arg(kindOf(v)));
    }
    const QJsonObject o = v.toObject();
    const bool master = mode == WorkMode::Master;
    QStringList allowed = kRowKeys;
    if (!master) {
        // kRowKeys still knows the key, so in a Master-slave row the message is "not used in
        // master-slave mode" and not "unknown key".
        allowed.removeAll(QStringLiteral("shown"));
    }
    checkKeys(o, prefix, kRowKeys, allowed, QLatin1String(kModeNames[std::size_t(mode)].data()));

    protocol::FormRow row;
    const QJsonValue active = member(o, prefix, QStringLiteral("active"));
    // Stricter than "blink" and "shown": a number is refused here, even 0 or 1.
    if (!active.isBool()) {
        fail(prefix + "active",
             QStringLiteral("must be true or false, not %1").arg(kindOf(active)));
    }
    row.active = active.toBool();
    const QString addressKey = jsonKey(FieldRole::Register);
    address = editText(member(o, prefix, addressKey), prefix + addressKey);
    row.type = typeValue(member(o, prefix, QStringLiteral("type")), prefix + "type");
    row.point = listValue(member(o, prefix, QStringLiteral("decimal_point")),
                          prefix + "decimal_point", kDecimalPointItems);
    row.blink = yesNoValue(member(o, prefix, QStringLiteral("blink")), prefix + "blink");
    // In Master-slave mode the field keeps the value that FormRow starts with.
    if (master) {
        row.disp = yesNoValue(member(o, prefix, QStringLiteral("shown")), prefix + "shown");
    }
    return row;
}

// A list index outside the list's items is kept (the display may hold one), with a note.
int FormReader::listValue(const QJsonValue& v, const QString& field, int items) {
    // Two limits apply: a value outside 0..255 is an error, while one from items up to 255 passes
    // with a note. For a type, 7 is kept and noted and 256 is refused.
    const int n = byteIndex(v, field);
    if (n >= items) {
        notes_ << field + QStringLiteral(": %1 is not one of the list's items; written as it is")
                              .arg(n);
    }
    return n;
}

int FormReader::typeValue(const QJsonValue& v, const QString& field) {
    // A number is taken as the index itself, and one within the list passes without a note. Names
    // must match exactly, including case, so "word" is refused.
    if (!v.isString()) {
        return listValue(v, field, int(protocol::kRegisterTypes.size()));
    }
    for (std::size_t i = 0; i < protocol::kRegisterTypes.size(); ++i) {
        if (v.toString() == QLatin1String(protocol::kRegisterTypes[i].data())) {
            return int(i);
        }
    }
    fail(field, QStringLiteral("\"%1\" is not a register type (WORD, DWORD, INT, DINT, REAL)")
                    .arg(v.toString()));
}

int FormReader::yesNoValue(const QJsonValue& v, const QString& field) {
    // Accepts both forms the writer produces: true and false become 1 and 0, and a number goes
    // through listValue, where 0 and 1 pass silently and 2 is kept with a note.
    if (v.isBool()) {
        return v.toBool() ? 1 : 0;
    }
    return listValue(v, field, 2);
}

} // namespace

ParsedConfig parseConfigJson(const QByteArray& json) {
    ParsedConfig out;
    // Tested before parsing, so an oversized input costs no parsing work. Exactly 65536 bytes
    // still passes.
    if (json.size() > kMaxConfigFileSize) {
        out.error = QStringLiteral("settings file: larger than %1 bytes").arg(kMaxConfigFileSize);
        return out;
    }
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        out.error = QStringLiteral("settings file: not valid JSON at byte %1: %2")
                        .arg(parseError.offset)
                        .arg(parseError.errorString());
        return out;
    }
    // A list at the top level is valid JSON, so the parser accepts it and it has to be refused
    // here.
    if (!doc.isObject()) {
        out.error = QStringLiteral("settings file: must hold one JSON object");
        return out;
    }
    try {
        FormReader reader(out.notes);
        protocol::WorkModeForm form = reader.read(doc.object());
        out.device = readDevice(doc.object());
        // Set last, after the device values have been read too. A bad "contrast" therefore leaves
        // both the form and the device values empty, even when the work-mode settings were good.
        out.form = std::move(form);
    } catch (const FieldError& e) {
        out.error = e.text;
        // Notes gathered before the error say that values are passed on, which no longer holds
        // once the file is refused.
        out.notes.clear();
    }
    return out;
}

QString jsonFieldName(EditField f) {
    const protocol::EditFieldInfo& info = protocol::editFieldInfo(f);
    if (info.role == FieldRole::Register) {
        // Built like the prefix in readRow, so both name a row's address in the same way.
        return QStringLiteral("registers[%1].").arg(info.row) + jsonKey(info.role);
    }
    return jsonKey(info.role);
}

} // namespace keptconfig
