#include "config/path_walk_posix.h"

#include <QFile>
#include <QList>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>

namespace config {

namespace {

// As many links as the kernel follows in one path.
constexpr int kMaxLinks = 40;

Fd openFolder(int at, const char* name) {
    return Fd(::openat(at, name, O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
}

// The names of a path in order, without empty ones and ".".
QList<QByteArray> namesOf(const QByteArray& path) {
    QList<QByteArray> names;
    for (const QByteArray& part : path.split('/')) {
        if (!part.isEmpty() && part != ".") {
            names.append(part);
        }
    }
    return names;
}

// The text of the link `name` in `folder` when the link belongs to the user or to root. The
// link is opened once, not followed, and that very link is checked and read: another user who
// may write the folder cannot swap a link of theirs in between. Nothing when it is no link (any
// more), is another user's, or cannot be read.
std::optional<QByteArray> checkedLinkText(int folder, const char* name) {
    const Fd link(::openat(folder, name, O_PATH | O_NOFOLLOW | O_CLOEXEC));
    struct stat st {};
    if (!link.ok() || ::fstat(link.get(), &st) != 0 || !S_ISLNK(st.st_mode) ||
        !ownedByUserOrRoot(st.st_uid)) {
        return std::nullopt;
    }
    QByteArray text(4096, Qt::Uninitialized);
    const ssize_t n = ::readlinkat(link.get(), "", text.data(), static_cast<size_t>(text.size()));
    if (n <= 0 || n >= text.size()) {
        return std::nullopt;
    }
    text.truncate(n);
    return text;
}

} // namespace

bool ownedByUserOrRoot(unsigned owner) {
    return owner == ::geteuid() || owner == 0;
}

std::optional<FilePlace> walkToFile(const QString& path) {
    const QByteArray native = QFile::encodeName(path);
    if (native.isEmpty() || native.endsWith('/')) {
        return std::nullopt; // no file name at the end
    }
    Fd folder = openFolder(AT_FDCWD, native.startsWith('/') ? "/" : ".");
    QList<QByteArray> todo = namesOf(native);
    bool viaLink = false;
    int links = 0;
    while (folder.ok() && !todo.isEmpty()) {
        const QByteArray name = todo.takeFirst();
        const bool last = todo.isEmpty();
        struct stat st {};
        if (::fstatat(folder.get(), name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno == ENOENT && last) {
                return FilePlace{std::move(folder), name, viaLink};
            }
            return std::nullopt;
        }
        if (!S_ISLNK(st.st_mode)) {
            if (last) {
                return FilePlace{std::move(folder), name, viaLink};
            }
            folder = openFolder(folder.get(), name.constData());
            continue;
        }
        const std::optional<QByteArray> target = checkedLinkText(folder.get(), name.constData());
        if (++links > kMaxLinks || !target) {
            return std::nullopt;
        }
        if (target->startsWith('/')) {
            folder = openFolder(AT_FDCWD, "/");
        }
        todo = namesOf(*target) + todo;
        viaLink = viaLink || last;
        if (todo.isEmpty() || (last && target->endsWith('/'))) {
            return std::nullopt; // the link names a folder
        }
    }
    return std::nullopt;
}

} // namespace config
