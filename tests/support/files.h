#pragma once
// Whole files read and written as bytes, for tests that check what a writer left on disk.
#include <QByteArray>
#include <QString>

namespace testsupport {

// What the file holds, or "<unreadable>" when it cannot be opened: a file that is gone or
// unreadable never compares equal to an expected text, not even to an empty one.
QByteArray readBytes(const QString& path);

// Replaces the file's contents with bytes (creating it); whether every byte was written.
[[nodiscard]] bool writeBytes(const QString& path, const QByteArray& bytes);

} // namespace testsupport
