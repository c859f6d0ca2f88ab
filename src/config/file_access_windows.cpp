// Reading and rewriting config.ini the Windows way. The new text goes into a new file in the
// same folder, flushed to the disk, which then takes the old one's place in one step
// (ReplaceFileW keeps the old file's attributes and access rights, and the old file goes to a
// backup name on the way; MoveFileExW with write-through makes a file that was not there).
// Whatever the replacement answers, the new text is never thrown away while the old file is
// gone from its name (replace_steps.h). Where the name cannot be replaced (another program
// holds the file open without delete sharing) and for a file with other names (hard links)
// the file is written in place, so that every name keeps seeing the same text (in_place_write.h).
// What a writer that ended early left beside the file is removed, or, when nothing has the
// file's name, taken back at the start (kept_copies_windows.h). Devices, pipes and folders in
// the file's place are neither read nor written. Every path goes to the system in its long
// form, so a folder deep in a tree works as well as a short one.
#include "config/file_access_windows.h"
#include "config/file_access.h"
#include "config/in_place_write.h"
#include "config/kept_copies_windows.h"
#include "config/replace_steps.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>

#include <windows.h>

#include <algorithm>
#include <limits>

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

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

HANDLE openExisting(const std::wstring& path, DWORD access) {
    return ::CreateFileW(path.c_str(), access, kShareAll, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
}

// A file on a disk (not a device, pipe or console) that is no folder and not larger than
// maxSize; its size, number of names and read-only attribute are returned.
struct FileFacts {
    qint64 size = 0;
    DWORD links = 1;
    bool readOnly = false;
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
    return FileFacts{size, info.nNumberOfLinks,
                     (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0};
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

// How far the write got; a refused call may have changed the whole piece it was given.
Written writeAllAt(HANDLE h, const char* data, qint64 size, qint64 offset) {
    qint64 done = 0;
    while (done < size) {
        OVERLAPPED at{};
        at.Offset = static_cast<DWORD>((offset + done) & 0xffffffff);
        at.OffsetHigh = static_cast<DWORD>((offset + done) >> 32);
        const DWORD chunk = static_cast<DWORD>(std::min<qint64>(size - done, 1 << 20));
        DWORD n = 0;
        if (!::WriteFile(h, data + done, chunk, &n, &at) || n == 0) {
            return Written{false, done + chunk};
        }
        done += n;
    }
    return Written{true, done};
}

bool cutFileAt(HANDLE h, qint64 size) {
    LARGE_INTEGER at;
    at.QuadPart = size;
    return ::SetFilePointerEx(h, at, nullptr, FILE_BEGIN) && ::SetEndOfFile(h);
}

// A name beside the target that nothing has: ".config.ini.XXXXXX" (as on Linux).
std::wstring besideName(const std::wstring& target) {
    static constexpr wchar_t kLetters[] =
        L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    const std::size_t slash = target.find_last_of(L'\\');
    const std::size_t at = slash == std::wstring::npos ? 0 : slash + 1;
    std::wstring name = target.substr(0, at) + L"." + target.substr(at) + L".";
    for (int i = 0; i < 6; ++i) {
        name += kLetters[QRandomGenerator::global()->bounded(int(std::size(kLetters) - 1))];
    }
    return name;
}

// A new, empty file beside the target, made only where its name was free; nothing where the
// folder takes no new files.
struct Temporary {
    std::wstring path;
    HANDLE handle = INVALID_HANDLE_VALUE;
};

std::optional<Temporary> createTemporary(const std::wstring& target, DWORD flags = 0) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        Temporary temp{besideName(target)};
        temp.handle = ::CreateFileW(temp.path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL | flags, nullptr);
        if (temp.handle != INVALID_HANDLE_VALUE) {
            return temp;
        }
        if (::GetLastError() != ERROR_FILE_EXISTS) {
            return std::nullopt;
        }
    }
    return std::nullopt;
}

bool exists(const std::wstring& path) {
    return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// The steps of one replacement through the system's calls.
class SystemReplace : public ReplaceFiles {
public:
    SystemReplace(std::wstring target, std::wstring temp, std::function<InPlace()> inPlace)
        : target_(std::move(target)), temp_(std::move(temp)), backup_(backupNameOf(temp_)),
          inPlace_(std::move(inPlace)) {}

    unsigned long replace() override {
        if (::ReplaceFileW(target_.c_str(), temp_.c_str(), backup_.c_str(),
                           REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr)) {
            return 0;
        }
        return ::GetLastError();
    }
    bool targetExists() override { return exists(target_); }
    bool moveNewToTarget() override { return move(temp_); }
    bool moveBackupToTarget() override { return move(backup_); }
    void removeNew() override { ::DeleteFileW(temp_.c_str()); }
    void removeBackup() override { ::DeleteFileW(backup_.c_str()); }
    InPlace writeInPlace() override { return inPlace_(); }

private:
    bool move(const std::wstring& from) {
        return ::MoveFileExW(from.c_str(), target_.c_str(), MOVEFILE_WRITE_THROUGH) != 0;
    }
    std::wstring target_;
    std::wstring temp_;
    std::wstring backup_;
    std::function<InPlace()> inPlace_;
};

enum class Made { Done, Failed, NoRoom };

// The new text in a new file beside the target, flushed and closed; its path in temp.
Made writeTemporary(const std::wstring& target, const QByteArray& data, std::wstring& temp) {
    const std::optional<Temporary> made = createTemporary(target);
    if (!made) {
        return Made::NoRoom;
    }
    bool written = false;
    {
        const Handle h(made->handle);
        written = writeAllAt(h.get(), data.constData(), data.size(), 0).whole &&
                  ::FlushFileBuffers(h.get());
    }
    if (!written) {
        ::DeleteFileW(made->path.c_str());
        return Made::Failed;
    }
    temp = made->path;
    return Made::Done;
}

// The open config.ini itself, rewritten in place (in_place_write.h).
class OpenFile : public InPlaceFile {
public:
    explicit OpenFile(HANDLE h) : h_(h) {}
    Written writeAt(qint64 offset, const char* data, qint64 size) override {
        return writeAllAt(h_, data, size, offset);
    }
    bool cutAt(qint64 size) override { return cutFileAt(h_, size); }
    bool flush() override { return ::FlushFileBuffers(h_) != 0; }

private:
    HANDLE h_;
};

// The file at target opened again, still the size it had when read, rewritten in place; left
// as it is where it cannot be opened or has changed its size.
InPlace writeInPlaceAgain(const std::wstring& target, qint64 maxSize, const QByteArray& old,
                          const QByteArray& data) {
    const Handle h(openExisting(target, GENERIC_READ | GENERIC_WRITE));
    const std::optional<FileFacts> now = h.ok() ? smallRegularFile(h.get(), maxSize) : std::nullopt;
    if (!now || now->size != old.size()) {
        return InPlace::OldKept;
    }
    OpenFile file(h.get());
    return rewriteInPlace(file, old, data);
}

// A file where none was: the new file takes the free name, or is removed again.
bool createWith(const std::wstring& target, const QByteArray& data) {
    std::wstring temp;
    if (writeTemporary(target, data, temp) != Made::Done) {
        return false;
    }
    if (::MoveFileExW(temp.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH)) {
        return true;
    }
    ::DeleteFileW(temp.c_str());
    return false;
}

} // namespace

std::wstring nativePath(const QString& path) {
    const bool drive = path.size() >= 3 && path[0].isLetter() && path[1] == u':' &&
                       (path[2] == u'/' || path[2] == u'\\');
    const QString slashes = QDir::fromNativeSeparators(path);
    const bool share = slashes.startsWith(QStringLiteral("//")) && !slashes.startsWith(u"//?/") &&
                       !slashes.startsWith(u"//./");
    if (!drive && !share) {
        return QDir::toNativeSeparators(path).toStdWString();
    }
    const QString clean = QDir::toNativeSeparators(QDir::cleanPath(slashes));
    if (share) {
        return (QStringLiteral("\\\\?\\UNC\\") + clean.mid(2)).toStdWString();
    }
    return (QStringLiteral("\\\\?\\") + clean).toStdWString();
}

bool pathExists(const QString& path) {
    return exists(nativePath(path));
}

// The read-only attribute is asked as well: Windows refuses such a file to every writer, but a
// Windows layer over another system (Wine run by root) may open it for writing all the same.
bool userMayWriteFile(const QString& path) {
    const Handle h(openExisting(nativePath(path), GENERIC_READ | GENERIC_WRITE));
    const std::optional<FileFacts> facts =
        h.ok() ? smallRegularFile(h.get(), std::numeric_limits<qint64>::max()) : std::nullopt;
    return facts && !facts->readOnly;
}

bool folderTakesNewFiles(const QString& folder) {
    const std::wstring beside = nativePath(QDir(folder).filePath(QStringLiteral("config.ini")));
    const std::optional<Temporary> probe = createTemporary(beside, FILE_FLAG_DELETE_ON_CLOSE);
    if (!probe) {
        return false;
    }
    ::CloseHandle(probe->handle);
    return true;
}

std::optional<QByteArray> readRegularFile(const QString& path, qint64 maxSize) {
    const Handle h(openExisting(nativePath(path), GENERIC_READ));
    if (!h.ok() || !smallRegularFile(h.get(), maxSize)) {
        return std::nullopt;
    }
    return readAll(h.get(), maxSize);
}

bool rewriteRegularFile(const QString& path, qint64 maxSize,
                        const std::function<QByteArray(const QByteArray&)>& change) {
    const std::wstring target = nativePath(path);
    removeStaleCopies(target);
    std::optional<FileFacts> facts;
    std::optional<QByteArray> current;
    {
        // Opened for writing too, so that a file we may not write is refused before anything
        // is made beside it; closed again before its place is taken.
        const Handle h(openExisting(target, GENERIC_READ | GENERIC_WRITE));
        if (!h.ok()) {
            if (::GetLastError() != ERROR_FILE_NOT_FOUND) {
                return false; // there, but not ours to write (read-only, locked, no access)
            }
            return createWith(target, change(QByteArray()));
        }
        facts = smallRegularFile(h.get(), maxSize);
        if (!facts || facts->readOnly) {
            return false; // not a file we can read back whole or may write, so left alone
        }
        current = readAll(h.get(), maxSize);
        if (!current) {
            return false;
        }
    }
    const QByteArray data = change(*current);
    const auto inPlace = [&] { return writeInPlaceAgain(target, maxSize, *current, data); };
    if (facts->links == 1) {
        std::wstring temp;
        const Made w = writeTemporary(target, data, temp);
        if (w != Made::NoRoom) {
            if (w == Made::Failed) {
                return false;
            }
            SystemReplace steps(target, temp, inPlace);
            return replaceOrWriteInPlace(steps);
        }
    }
    return inPlace() == InPlace::Written;
}

} // namespace config
