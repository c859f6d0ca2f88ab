#pragma once
// Reading and rewriting config.ini, which lives in a folder that other users may be able to
// write. Reading and writing reach the same file, following symbolic links as the kernel does;
// nothing here opens something that is not a regular file, follows a symbolic link that
// another user owns (at the file or at a folder on the way), or cuts the file before its new
// content is safely written.
#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

namespace config {

// The whole file, or nothing when it is missing, not a regular file, unreadable, larger than
// maxSize or reached through another user's symbolic link.
std::optional<QByteArray> readRegularFile(const QString& path, qint64 maxSize);

// Reads the file (empty when it is missing), hands its content to change and stores what
// change returns. A symbolic link of the user's own or of root's is written through; one of
// another user is refused. The new content goes into a new file beside the old one that is
// then renamed over it, and the folder is synced; where no file can be made there, the name
// cannot be replaced (a file mounted on its own), or the file must stay the same file (other
// names, another owner), it is written in place (in_place_write.h: the old text is cut only
// after the new one is whole, and put back when the rewrite fails on the way). Temporary files
// left by a writer that ended early are removed. False when the file cannot be read back whole
// or the new content cannot be stored; the old content then stays as it was.
bool rewriteRegularFile(const QString& path, qint64 maxSize,
                        const std::function<QByteArray(const QByteArray&)>& change);

// When nothing is called path but a writer that ended inside a replacement kept the settings
// beside it (Windows: the new text and the old file under their own names), gives the kept copy
// the name again and says so. Nothing to do on POSIX systems, where a rename replaces the file
// in one step.
bool takeBackKeptCopy(const QString& path);

} // namespace config
