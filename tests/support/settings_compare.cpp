/*
 * Compares and prints settings for Qt Test. The operators compare the tuples that fields() makes,
 * and the toString() overloads pass the line built by describe() through copied(). Whole settings
 * reach their rows through the row's own operator and describe().
 */
#include "support/settings_compare.h"

#include <QByteArray>

#include <cstring>
#include <tuple>

namespace protocol {

namespace {

auto fields(const RegisterRow& r) {
    return std::tie(r.active, r.address, r.type, r.point, r.blink, r.shown);
}

// The tuple holds references, so it must not outlive s. A member left out here takes no part in
// the comparison.
auto fields(const WorkModeSettings& s) {
    return std::tie(s.code, s.mode, s.deviceAddress, s.timeout, s.interval, s.rows, s.changeScreen);
}

char* copied(const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    char* out = new char[std::size_t(utf8.size()) + 1];
    // The extra byte is the terminating zero that constData() guarantees, so empty text gives a
    // one-byte string.
    std::memcpy(out, utf8.constData(), std::size_t(utf8.size()) + 1);
    return out;
}

} // namespace

bool operator==(const RegisterRow& a, const RegisterRow& b) {
    return fields(a) == fields(b);
}

bool operator==(const WorkModeSettings& a, const WorkModeSettings& b) {
    return fields(a) == fields(b);
}

char* toString(const RegisterRow& row) {
    return copied(testsupport::describe(row));
}

char* toString(const WorkModeSettings& s) {
    return copied(testsupport::describe(s));
}

} // namespace protocol

namespace testsupport {

QString describe(const protocol::RegisterRow& r) {
    return QStringLiteral("[active %1 address %2 type %3 point %4 blink %5 shown %6]")
        .arg(int(r.active))
        .arg(r.address)
        .arg(r.type)
        .arg(r.point)
        .arg(r.blink)
        .arg(r.shown);
}

QString describe(const protocol::WorkModeSettings& s) {
    QString text =
        QStringLiteral("code %1 mode %2 address %3 timeout %4 interval %5 change %6 rows")
            .arg(s.code)
            .arg(s.mode)
            .arg(s.deviceAddress)
            .arg(s.timeout)
            .arg(s.interval)
            .arg(s.changeScreen);
    // Each row brings its own leading space, so without rows the line ends at "rows".
    for (const protocol::RegisterRow& row : s.rows) {
        text += QLatin1Char(' ') + describe(row);
    }
    return text;
}

} // namespace testsupport
