#pragma once
// The temporary files in which a new config.ini is written before it is renamed over the old
// one: ".config.ini.XXXXXX" beside it. Each is locked for as long as its writer holds it, so
// one that nobody holds is the leftover of a writer that ended before the rename. POSIX
// systems only.
#include "config/fd_posix.h"

#include <QByteArray>

#include <optional>

namespace config {

struct Temporary {
    Fd fd; // open for writing and locked
    QByteArray name;
};

// A new, empty, locked temporary file for the file `name` in `folder` (an open folder).
std::optional<Temporary> createTemporary(int folder, const QByteArray& name);

// Removes the user's own temporaries of `name` in `folder` that no writer holds.
void removeStaleTemporaries(int folder, const QByteArray& name);

} // namespace config
