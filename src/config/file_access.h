#pragma once
// Reading and rewriting config.ini, which lives in a folder that other users may be able to
// write. Nothing here blocks on something that is not a regular file, writes through a
// symbolic link that another user owns, or cuts the file before its new content is safely
// written.
#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

namespace config {

// The whole file, or nothing when it is missing, not a regular file, unreadable or larger
// than maxSize.
std::optional<QByteArray> readRegularFile(const QString& path, qint64 maxSize);

// Reads the file (empty when it is missing), hands its content to change and stores what
// change returns. A symbolic link of the user's own or of root's is written through; one of
// another user is refused. The new content goes into a new file beside the old one that is
// then renamed over it; where no file can be made there, or the file must stay the same file
// (other names, another owner), it is written in place, the old text cut only after the new
// one is whole. False when the file cannot be read back whole or the new content cannot be
// stored; the old content then stays as it was.
bool rewriteRegularFile(const QString& path, qint64 maxSize,
                        const std::function<QByteArray(const QByteArray&)>& change);

} // namespace config
