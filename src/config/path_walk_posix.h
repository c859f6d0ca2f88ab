#pragma once
// Finds the folder that holds a file the way the kernel does when it opens the path: name by
// name, each symbolic link read relative to the folder actually reached (so "a/link/../x"
// goes where the link leads, not where the text suggests). Every link on the way, folders
// included, must belong to the user or to root: another user's link could lead a read or a
// write to any file the user may reach. POSIX systems only.
#include "config/fd_posix.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace config {

struct FilePlace {
    Fd folder;            // the folder reached, opened as a path only
    QByteArray name;      // the file's name in it: never a link, never empty
    bool viaLink = false; // the name is the target of a link at the path's end
};

// Nothing when a name on the way is missing (other than the last one), is not a folder, is
// a link of another user, or when links loop or nest too deep.
std::optional<FilePlace> walkToFile(const QString& path);

// Whether a link or file of this owner may be followed or used as the user's own.
bool ownedByUserOrRoot(unsigned owner);

} // namespace config
