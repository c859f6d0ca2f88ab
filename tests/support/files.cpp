/*
 * Moves whole files between disk and QByteArray for the tests; each local QFile closes itself when
 * its function returns.
 */
#include "support/files.h"

#include <QFile>

namespace testsupport {

QByteArray readBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

bool writeBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

} // namespace testsupport
