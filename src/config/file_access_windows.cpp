// Reading and rewriting config.ini the Windows way. The new text goes into a new file in the
// same folder, flushed to the disk, which then takes the old one's place in one step
// (ReplaceFileW keeps the old file's attributes and access rights; MoveFileExW with
// write-through makes a file that was not there). A file with other names (hard links) is
// written in place instead, so that every name keeps seeing the same text. Devices, pipes
// and folders in the file's place are neither read nor written.
#include "config/file_access.h"

#include <QDir>
#include <QFileInfo>

#include <windows.h>

#include <algorithm>

namespace config {

namespace {

// Closes a handle when it goes out of scope.
class Handle {
public:
    explicit Handle(HANDLE h) : h_(h) {}
    ~Handle() {
        if (ok()) {
            ::CloseHandle(h_);
        }
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    HANDLE get() const { return h_; }
    bool ok() const { return h_ != INVALID_HANDLE_VALUE; }

private:
    HANDLE h_;
};

std::wstring native(const QString& path) {
    return QDir::toNativeSeparators(path).toStdWString();
}

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

HANDLE openExisting(const QString& path, DWORD access) {
    return ::CreateFileW(native(path).c_str(), access, kShareAll, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
}

// A file on a disk (not a device, pipe or console) that is no folder and not larger than
// maxSize; its size and number of names are returned.
struct FileFacts {
    qint64 size = 0;
    DWORD links = 1;
};

std::optional<FileFacts> smallRegularFile(HANDLE h, qint64 maxSize) {
    BY_HANDLE_FILE_INFORMATION info{};
    if (::GetFileType(h) != FILE_TYPE_DISK || !::GetFileInformationByHandle(h, &info) ||
        (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        return std::nullopt;
    }
    const qint64 size = (qint64(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    if (size > maxSize) {
        return std::nullopt;
    }
    return FileFacts{size, info.nNumberOfLinks};
}

// In pieces, from the start: the file may have grown since its size was asked.
std::optional<QByteArray> readAll(HANDLE h, qint64 maxSize) {
    QByteArray data;
    char piece[16 * 1024];
    for (;;) {
        DWORD n = 0;
        if (!::ReadFile(h, piece, sizeof piece, &n, nullptr)) {
            return std::nullopt;
        }
        if (n == 0) {
            return data;
        }
        data.append(piece, static_cast<qsizetype>(n));
        if (data.size() > maxSize) {
            return std::nullopt;
        }
    }
}

bool writeAllAt(HANDLE h, const char* data, qint64 size, qint64 offset) {
    while (size > 0) {
        OVERLAPPED at{};
        at.Offset = static_cast<DWORD>(offset & 0xffffffff);
        at.OffsetHigh = static_cast<DWORD>(offset >> 32);
        const DWORD chunk = static_cast<DWORD>(std::min<qint64>(size, 1 << 20));
        DWORD n = 0;
        if (!::WriteFile(h, data, chunk, &n, &at) || n == 0) {
            return false;
        }
        data += n;
        size -= n;
        offset += n;
    }
    return true;
}

bool cutAt(HANDLE h, qint64 size) {
    LARGE_INTEGER at;
    at.QuadPart = size;
    return ::SetFilePointerEx(h, at, nullptr, FILE_BEGIN) && ::SetEndOfFile(h);
}

enum class Replaced { Done, Failed, NoRoom };

// The new text in a new file beside the target, flushed, then put in the target's place.
Replaced replaceWith(const QString& target, bool exists, const QByteArray& data) {
    const std::wstring folder = native(QFileInfo(target).absolutePath());
    wchar_t temp[MAX_PATH + 1] = {};
    // Makes an empty file of a name that was free; fails where no file can be made.
    if (::GetTempFileNameW(folder.c_str(), L"tvk", 0, temp) == 0) {
        return Replaced::NoRoom;
    }
    bool written = false;
    {
        const Handle h(::CreateFileW(temp, GENERIC_WRITE, 0, nullptr, TRUNCATE_EXISTING,
                                     FILE_ATTRIBUTE_NORMAL, nullptr));
        written = h.ok() && writeAllAt(h.get(), data.constData(), data.size(), 0) &&
                  ::FlushFileBuffers(h.get());
    }
    const std::wstring to = native(target);
    if (written) {
        written = exists ? ::ReplaceFileW(to.c_str(), temp, nullptr,
                                          REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr)
                         : ::MoveFileExW(temp, to.c_str(), MOVEFILE_WRITE_THROUGH);
    }
    if (!written) {
        ::DeleteFileW(temp);
        return Replaced::Failed;
    }
    return Replaced::Done;
}

// The same file keeps its names. The part beyond the old end goes first, so a full disk
// refuses it while the old text is still whole; then the rest overwrites the old bytes, and
// only then is the file cut to its new length.
bool writeInPlace(HANDLE h, qint64 oldSize, const QByteArray& data) {
    const qint64 size = data.size();
    if (size > oldSize && !writeAllAt(h, data.constData() + oldSize, size - oldSize, oldSize)) {
        cutAt(h, oldSize);
        return false;
    }
    return writeAllAt(h, data.constData(), std::min(size, oldSize), 0) &&
           (size >= oldSize || cutAt(h, size)) && ::FlushFileBuffers(h);
}

} // namespace

std::optional<QByteArray> readRegularFile(const QString& path, qint64 maxSize) {
    const Handle h(openExisting(path, GENERIC_READ));
    if (!h.ok() || !smallRegularFile(h.get(), maxSize)) {
        return std::nullopt;
    }
    return readAll(h.get(), maxSize);
}

bool rewriteRegularFile(const QString& path, qint64 maxSize,
                        const std::function<QByteArray(const QByteArray&)>& change) {
    std::optional<FileFacts> facts;
    std::optional<QByteArray> current;
    {
        // Opened for writing too, so that a file we may not write is refused before anything
        // is made beside it; closed again before its place is taken.
        const Handle h(openExisting(path, GENERIC_READ | GENERIC_WRITE));
        if (!h.ok()) {
            if (::GetLastError() != ERROR_FILE_NOT_FOUND) {
                return false; // there, but not ours to write (read-only, locked, no access)
            }
            return replaceWith(path, false, change(QByteArray())) == Replaced::Done;
        }
        facts = smallRegularFile(h.get(), maxSize);
        if (!facts) {
            return false; // not a file we can read back whole, so not one we may rewrite
        }
        current = readAll(h.get(), maxSize);
        if (!current) {
            return false;
        }
    }
    const QByteArray data = change(*current);
    if (facts->links == 1) {
        const Replaced r = replaceWith(path, true, data);
        if (r != Replaced::NoRoom) {
            return r == Replaced::Done;
        }
    }
    const Handle h(openExisting(path, GENERIC_READ | GENERIC_WRITE));
    const std::optional<FileFacts> now = h.ok() ? smallRegularFile(h.get(), maxSize) : std::nullopt;
    return now && now->size == current->size() && writeInPlace(h.get(), now->size, data);
}

} // namespace config
