#include "history/display_folder.h"

#include <QCryptographicHash>

namespace history {
namespace {

bool keptAsIs(QChar c) {
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') ||
           u == u'-' || u == u'_';
}

// The identity's UTF-16 code units, low byte first: two different strings always give different
// bytes, also when one holds a lone surrogate that UTF-8 could not carry.
QByteArray identityBytes(const QString& identity) {
    QByteArray bytes;
    bytes.reserve(identity.size() * 2);
    for (const QChar c : identity) {
        bytes.append(char(c.unicode() & 0xff));
        bytes.append(char(c.unicode() >> 8));
    }
    return bytes;
}

} // namespace

QString displayFolderName(const QString& identity) {
    QString readable;
    for (const QChar c : identity.left(kReadablePartLength)) {
        readable.append(keptAsIs(c) ? c : QLatin1Char('_'));
    }
    const QByteArray hash =
        QCryptographicHash::hash(identityBytes(identity), QCryptographicHash::Sha256).left(8);
    if (readable.isEmpty()) {
        readable = QStringLiteral("display");
    }
    return readable + QLatin1Char('-') + QString::fromLatin1(hash.toHex());
}

} // namespace history
