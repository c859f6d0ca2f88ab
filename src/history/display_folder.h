#pragma once
// The name of a display's folder in the history, made from the display's identity (its USB
// serial number, else where it is plugged in). The identity comes from the device, so the
// name is built to be safe on every file system the tool runs on: only ASCII letters, digits,
// '-' and '_' (no separator, no dot, no control character, never "." or ".."), a readable part
// of bounded length, and a hash of the whole identity after it, so that identities that the
// readable part makes look alike ("A/B" and "A:B", or ones that differ only in case on a file
// system that ignores case) still get folders of their own.
#include <QString>

namespace history {

// The readable part holds at most this many characters of the identity.
inline constexpr qsizetype kReadablePartLength = 40;

// "<readable>-<16 hex digits>", or "display-<16 hex digits>" when nothing of the identity is
// readable.
QString displayFolderName(const QString& identity);

} // namespace history
