#include "config/file_access.h"

#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#else
#include <QSaveFile>
#endif

#include <algorithm>

namespace config {

#ifdef Q_OS_UNIX

namespace {

// Closes a descriptor when it goes out of scope.
class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    bool ok() const { return fd_ >= 0; }

private:
    int fd_;
};

QByteArray native(const QString& path) {
    return QFile::encodeName(path);
}

// Opens without waiting: a FIFO or a device put in the file's place would otherwise hold the
// window's thread in open() until someone else opens its other end.
int openNonBlocking(const QString& path, int flags) {
    return ::open(native(path).constData(), flags | O_NONBLOCK | O_CLOEXEC);
}

bool isSmallRegularFile(int fd, qint64 maxSize, struct stat& st) {
    return ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= maxSize;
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

bool writeAllAt(int fd, const char* data, qint64 size, off_t offset) {
    while (size > 0) {
        const ssize_t n = ::pwrite(fd, data, static_cast<size_t>(size), offset);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        data += n;
        size -= n;
        offset += n;
    }
    return true;
}

// The file a write goes to. A symbolic link is written through, so the link stays and its
// target gets the new text; but only a link that the user or root owns: another user's link
// could send the write to any file the user may write.
constexpr int kMaxLinks = 40;

std::optional<QString> writeTarget(const QString& path) {
    QString current = path;
    for (int hop = 0; hop <= kMaxLinks; ++hop) {
        struct stat st {};
        if (::lstat(native(current).constData(), &st) != 0) {
            // A missing file is made; a link that leads nowhere is not followed.
            return (errno == ENOENT && hop == 0) ? std::optional<QString>(current) : std::nullopt;
        }
        if (!S_ISLNK(st.st_mode)) {
            return current;
        }
        if (st.st_uid != ::geteuid() && st.st_uid != 0) {
            return std::nullopt;
        }
        current = QFile::symLinkTarget(current);
        if (current.isEmpty()) {
            return std::nullopt;
        }
    }
    return std::nullopt;
}

// A new file, made only if nothing of that name exists yet; removed again if its content
// cannot be written whole.
bool createWith(const QString& target, const QByteArray& data) {
    const QByteArray name = native(target);
    const Fd fd(
        ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
    if (!fd.ok()) {
        return false;
    }
    if (writeAllAt(fd.get(), data.constData(), data.size(), 0) && ::fsync(fd.get()) == 0) {
        return true;
    }
    ::unlink(name.constData());
    return false;
}

// Replacing the file by a new one keeps its bytes but not the file itself: other hard links
// would keep the old text, and a file of another owner or group would become ours.
bool mayReplace(const struct stat& st) {
    return st.st_nlink == 1 && st.st_uid == ::geteuid() && st.st_gid == ::getegid();
}

enum class Replaced { Done, Failed, NoRoom };

// The new content in a new file beside the old one, with the old one's mode, flushed to the
// disk and renamed over it: a failure on the way leaves the old text whole.
Replaced replaceWith(const QString& target, mode_t mode, const QByteArray& data) {
    const QFileInfo info(target);
    QByteArray temp =
        native(info.absolutePath() + QStringLiteral("/.") + info.fileName() + ".XXXXXX");
    const Fd fd(::mkostemp(temp.data(), O_CLOEXEC));
    if (!fd.ok()) {
        return Replaced::NoRoom;
    }
    const bool written = ::fchmod(fd.get(), mode & 07777) == 0 &&
                         writeAllAt(fd.get(), data.constData(), data.size(), 0) &&
                         ::fsync(fd.get()) == 0 &&
                         ::rename(temp.constData(), native(target).constData()) == 0;
    if (!written) {
        ::unlink(temp.constData());
        return Replaced::Failed;
    }
    return Replaced::Done;
}

// The same file keeps its name, owner and other links. The part beyond the old end goes
// first, so a full disk refuses it while the old text is still whole; then the rest
// overwrites the old bytes, and only then is the file cut to its new length.
bool writeInPlace(int fd, qint64 oldSize, const QByteArray& data) {
    const qint64 size = data.size();
    if (size > oldSize &&
        !writeAllAt(fd, data.constData() + oldSize, size - oldSize, off_t(oldSize))) {
        (void)::ftruncate(fd, off_t(oldSize));
        return false;
    }
    return writeAllAt(fd, data.constData(), std::min(size, oldSize), 0) &&
           (size >= oldSize || ::ftruncate(fd, off_t(size)) == 0) && ::fsync(fd) == 0;
}

} // namespace

std::optional<QByteArray> readRegularFile(const QString& path, qint64 maxSize) {
    const Fd fd(openNonBlocking(path, O_RDONLY));
    struct stat st {};
    if (!fd.ok() || !isSmallRegularFile(fd.get(), maxSize, st)) {
        return std::nullopt;
    }
    return readAll(fd.get(), maxSize);
}

bool rewriteRegularFile(const QString& path, qint64 maxSize,
                        const std::function<QByteArray(const QByteArray&)>& change) {
    const std::optional<QString> target = writeTarget(path);
    if (!target) {
        return false;
    }
    // Not following a link here: one put in the place of the checked name is refused.
    const Fd fd(openNonBlocking(*target, O_RDWR | O_NOFOLLOW));
    if (!fd.ok()) {
        return errno == ENOENT && createWith(*target, change(QByteArray()));
    }
    struct stat st {};
    if (!isSmallRegularFile(fd.get(), maxSize, st)) {
        return false; // not a file we can read back whole, so not one we may rewrite
    }
    const std::optional<QByteArray> current = readAll(fd.get(), maxSize);
    if (!current) {
        return false;
    }
    const QByteArray data = change(*current);
    if (mayReplace(st)) {
        const Replaced r = replaceWith(*target, st.st_mode, data);
        if (r != Replaced::NoRoom) {
            return r == Replaced::Done;
        }
    }
    return writeInPlace(fd.get(), current->size(), data);
}

#else // not Q_OS_UNIX

std::optional<QByteArray> readRegularFile(const QString& path, qint64 maxSize) {
    const QFileInfo info(path);
    QFile file(path);
    if (!info.isFile() || info.size() > maxSize || !file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    QByteArray data = file.read(maxSize + 1);
    if (data.size() > maxSize) {
        return std::nullopt;
    }
    return data;
}

bool rewriteRegularFile(const QString& path, qint64 maxSize,
                        const std::function<QByteArray(const QByteArray&)>& change) {
    QByteArray current;
    if (QFileInfo::exists(path)) {
        const auto data = readRegularFile(path, maxSize);
        if (!data) {
            return false;
        }
        current = *data;
    }
    const QByteArray data = change(current);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size()) {
        return false;
    }
    return file.commit();
}

#endif

} // namespace config
