#include "config/temporary_files_posix.h"

#include <QRandomGenerator>

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

namespace config {

namespace {

constexpr int kRandomLength = 6;
constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

QByteArray prefixFor(const QByteArray& name) {
    return "." + name + ".";
}

bool isTemporaryOf(const char* entry, const QByteArray& prefix) {
    const QByteArray text(entry);
    if (text.size() != prefix.size() + kRandomLength || !text.startsWith(prefix)) {
        return false;
    }
    for (qsizetype i = prefix.size(); i < text.size(); ++i) {
        const char c = text[i];
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) {
            return false;
        }
    }
    return true;
}

bool isOwnRegularFile(const struct stat& st) {
    return S_ISREG(st.st_mode) && st.st_uid == ::geteuid() && st.st_nlink == 1;
}

// A leftover is removed only when it is still the file that was checked and no writer holds
// its lock; a writer that loses its temporary in the moment between creating and locking it
// finds the rename refused and writes in place instead.
void removeIfStale(int folder, const char* entry) {
    struct stat before {};
    if (::fstatat(folder, entry, &before, AT_SYMLINK_NOFOLLOW) != 0 || !isOwnRegularFile(before)) {
        return;
    }
    const Fd fd(::openat(folder, entry, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat st {};
    if (!fd.ok() || ::fstat(fd.get(), &st) != 0 || !isOwnRegularFile(st) ||
        st.st_ino != before.st_ino || st.st_dev != before.st_dev ||
        ::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
        return;
    }
    ::unlinkat(folder, entry, 0);
}

} // namespace

std::optional<Temporary> createTemporary(int folder, const QByteArray& name) {
    const QByteArray prefix = prefixFor(name);
    for (int attempt = 0; attempt < 100; ++attempt) {
        QByteArray candidate = prefix;
        for (int i = 0; i < kRandomLength; ++i) {
            candidate += kLetters[QRandomGenerator::global()->bounded(int(sizeof kLetters - 1))];
        }
        Fd fd(::openat(folder, candidate.constData(),
                       O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0600));
        if (!fd.ok()) {
            if (errno == EEXIST) {
                continue;
            }
            return std::nullopt;
        }
        // Where the file system keeps no locks the temporary is never taken for a leftover.
        (void)::flock(fd.get(), LOCK_EX | LOCK_NB);
        return Temporary{std::move(fd), candidate};
    }
    return std::nullopt;
}

void removeStaleTemporaries(int folder, const QByteArray& name) {
    // A listing needs the folder opened for reading, which the path-only handle is not.
    const int listFd = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listFd < 0) {
        return;
    }
    DIR* dir = ::fdopendir(listFd);
    if (dir == nullptr) {
        ::close(listFd);
        return;
    }
    const QByteArray prefix = prefixFor(name);
    while (const dirent* entry = ::readdir(dir)) {
        if (isTemporaryOf(entry->d_name, prefix)) {
            removeIfStale(folder, entry->d_name);
        }
    }
    ::closedir(dir);
}

} // namespace config
