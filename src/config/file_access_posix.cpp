#include "config/file_access.h"

#include "config/in_place_write.h"
#include "config/path_walk_posix.h"
#include "config/temporary_files_posix.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace config {

namespace {

// Opened without waiting and without becoming the process's terminal, and never through a
// link at the last name (the walk has followed those already).
constexpr int kOpenFlags = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;

bool isSmallRegularFile(const struct stat& st, qint64 maxSize) {
    return S_ISREG(st.st_mode) && st.st_size <= maxSize;
}

// The file at place, opened only when it is a regular file: a device put in its place is not
// opened at all (opening a serial line can change its lines), and the opened file is checked
// again in case the name was swapped in between. errno is ENOENT when there is no file.
Fd openRegular(const FilePlace& place, int flags, qint64 maxSize, struct stat& st) {
    if (::fstatat(place.folder.get(), place.name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        return Fd();
    }
    if (!isSmallRegularFile(st, maxSize)) {
        errno = EINVAL;
        return Fd();
    }
    Fd fd(::openat(place.folder.get(), place.name.constData(), flags | kOpenFlags));
    if (fd.ok() && (::fstat(fd.get(), &st) != 0 || !isSmallRegularFile(st, maxSize))) {
        fd.reset();
        errno = EINVAL;
    }
    return fd;
}

// In pieces rather than into one buffer of the largest size allowed: a settings file is a few
// lines, and the file may have grown since the stat.
std::optional<QByteArray> readAll(int fd, qint64 maxSize) {
    QByteArray data;
    char piece[16 * 1024];
    for (;;) {
        const ssize_t n = ::read(fd, piece, sizeof piece);
        if (n == 0) {
            return data;
        }
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return std::nullopt;
        }
        data.append(piece, static_cast<qsizetype>(n));
        if (data.size() > maxSize) {
            return std::nullopt;
        }
    }
}

// How far the write got: a refused call writes nothing.
Written writeAllAt(int fd, const char* data, qint64 size, off_t offset) {
    qint64 done = 0;
    while (done < size) {
        const ssize_t n =
            ::pwrite(fd, data + done, static_cast<size_t>(size - done), offset + done);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return Written{false, done};
        }
        done += n;
    }
    return Written{true, done};
}

// A new or renamed name lasts through a power cut only once its folder is on the disk too.
// File systems that cannot sync a folder say so with EINVAL; their names are kept otherwise.
bool syncFolder(const FilePlace& place) {
    const Fd folder(::openat(place.folder.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder.ok()) {
        return true; // a folder the user may not read cannot be synced by the user
    }
    return ::fsync(folder.get()) == 0 || errno == EINVAL;
}

// A new file, made only if nothing of that name exists yet; removed again if its content
// cannot be written whole.
bool createWith(const FilePlace& place, const QByteArray& data) {
    const Fd fd(::openat(place.folder.get(), place.name.constData(),
                         O_WRONLY | O_CREAT | O_EXCL | kOpenFlags, 0666));
    if (!fd.ok()) {
        return false;
    }
    if (writeAllAt(fd.get(), data.constData(), data.size(), 0).whole && ::fsync(fd.get()) == 0) {
        return syncFolder(place);
    }
    ::unlinkat(place.folder.get(), place.name.constData(), 0);
    return false;
}

// Replacing the file by a new one keeps its bytes but not the file itself: other hard links
// would keep the old text, and a file of another owner or group would become ours.
bool mayReplace(const struct stat& st) {
    return st.st_nlink == 1 && st.st_uid == ::geteuid() && st.st_gid == ::getegid();
}

enum class Replaced { Done, Failed, NotReplaceable };

// The new content in a new file beside the old one, with the old one's mode, flushed to the
// disk and renamed over it: a failure on the way leaves the old text whole. Where no file can
// be made beside it or the name cannot be replaced (a file mounted on its own answers EBUSY,
// other file systems EXDEV or EPERM), the caller writes in place instead.
Replaced replaceWith(const FilePlace& place, mode_t mode, const QByteArray& data) {
    const int folder = place.folder.get();
    const std::optional<Temporary> temp = createTemporary(folder, place.name);
    if (!temp) {
        return Replaced::NotReplaceable;
    }
    const char* tempName = temp->name.constData();
    const bool written = ::fchmod(temp->fd.get(), mode & 07777) == 0 &&
                         writeAllAt(temp->fd.get(), data.constData(), data.size(), 0).whole &&
                         ::fsync(temp->fd.get()) == 0;
    if (!written) {
        ::unlinkat(folder, tempName, 0);
        return Replaced::Failed;
    }
    if (::renameat(folder, tempName, folder, place.name.constData()) != 0) {
        ::unlinkat(folder, tempName, 0);
        return Replaced::NotReplaceable;
    }
    return syncFolder(place) ? Replaced::Done : Replaced::Failed;
}

// The open config.ini itself, rewritten in place (in_place_write.h).
class OpenFile : public InPlaceFile {
public:
    explicit OpenFile(int fd) : fd_(fd) {}
    Written writeAt(qint64 offset, const char* data, qint64 size) override {
        return writeAllAt(fd_, data, size, off_t(offset));
    }
    bool cutAt(qint64 size) override { return ::ftruncate(fd_, off_t(size)) == 0; }
    bool flush() override { return ::fsync(fd_) == 0; }

private:
    int fd_;
};

} // namespace

std::optional<QByteArray> readRegularFile(const QString& path, qint64 maxSize) {
    const std::optional<FilePlace> place = walkToFile(path);
    struct stat st {};
    const Fd fd = place ? openRegular(*place, O_RDONLY, maxSize, st) : Fd();
    if (!fd.ok()) {
        return std::nullopt;
    }
    return readAll(fd.get(), maxSize);
}

bool rewriteRegularFile(const QString& path, qint64 maxSize,
                        const std::function<QByteArray(const QByteArray&)>& change) {
    const std::optional<FilePlace> place = walkToFile(path);
    if (!place) {
        return false;
    }
    removeStaleTemporaries(place->folder.get(), place->name);
    struct stat st {};
    const Fd fd = openRegular(*place, O_RDWR, maxSize, st);
    if (!fd.ok()) {
        // A link that leads nowhere is not followed to make a file at its target.
        return errno == ENOENT && !place->viaLink && createWith(*place, change(QByteArray()));
    }
    const std::optional<QByteArray> current = readAll(fd.get(), maxSize);
    if (!current) {
        return false;
    }
    const QByteArray data = change(*current);
    if (mayReplace(st)) {
        const Replaced r = replaceWith(*place, st.st_mode, data);
        if (r != Replaced::NotReplaceable) {
            return r == Replaced::Done;
        }
    }
    OpenFile file(fd.get());
    return rewriteInPlace(file, *current, data) == InPlace::Written;
}

bool takeBackKeptCopy(const QString&) {
    return false;
}

} // namespace config
