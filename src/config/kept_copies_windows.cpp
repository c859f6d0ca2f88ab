#include "config/kept_copies_windows.h"

#include "config/file_access.h"
#include "config/file_access_windows.h"

#include <QString>

#include <windows.h>

#include <optional>
#include <vector>

namespace config {

namespace {

constexpr int kRandomLength = 6;
const std::wstring kBackupEnding = L".old";

struct Place {
    std::wstring folder; // with its separator at the end
    std::wstring name;
};

Place placeOf(const std::wstring& target) {
    const std::size_t slash = target.find_last_of(L'\\');
    const std::size_t at = slash == std::wstring::npos ? 0 : slash + 1;
    return {target.substr(0, at), target.substr(at)};
}

bool isLetterOrDigit(wchar_t c) {
    return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z') || (c >= L'0' && c <= L'9');
}

// One file a writer left: ".NAME.XXXXXX" (new text) or ".NAME.XXXXXX.old" (old file).
struct Copy {
    std::wstring path;
    std::wstring temp; // the new text's path, the same as path for a new text
    bool backup = false;
    FILETIME written{};
};

std::optional<Copy> copyOf(const Place& place, const WIN32_FIND_DATAW& entry) {
    const std::wstring text(entry.cFileName);
    const std::wstring prefix = L"." + place.name + L".";
    const bool backup =
        text.size() == prefix.size() + kRandomLength + kBackupEnding.size() &&
        text.compare(text.size() - kBackupEnding.size(), std::wstring::npos, kBackupEnding) == 0;
    const std::size_t length = prefix.size() + kRandomLength;
    if ((text.size() != length && !backup) ||
        QString::fromStdWString(text.substr(0, prefix.size()))
                .compare(QString::fromStdWString(prefix), Qt::CaseInsensitive) != 0 ||
        (entry.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0) {
        return std::nullopt;
    }
    for (std::size_t i = prefix.size(); i < length; ++i) {
        if (!isLetterOrDigit(text[i])) {
            return std::nullopt;
        }
    }
    const std::wstring path = place.folder + text;
    return Copy{path, place.folder + text.substr(0, length), backup, entry.ftLastWriteTime};
}

// Every copy beside target, from the folder's listing (which names files by their long names).
std::vector<Copy> copiesOf(const std::wstring& target) {
    const Place place = placeOf(target);
    std::vector<Copy> copies;
    WIN32_FIND_DATAW entry{};
    const std::wstring pattern = place.folder + L"." + place.name + L".*";
    const HANDLE find = ::FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &entry,
                                           FindExSearchNameMatch, nullptr, 0);
    if (find == INVALID_HANDLE_VALUE) {
        return copies;
    }
    do {
        if (std::optional<Copy> copy = copyOf(place, entry)) {
            copies.push_back(std::move(*copy));
        }
    } while (::FindNextFileW(find, &entry));
    ::FindClose(find);
    return copies;
}

bool exists(const std::wstring& path) {
    return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Opened without sharing, so only when no program (a writer at work included) has it open,
// and held while the target's name is looked at: a writer cannot move a held file.
void removeIfStale(const std::wstring& path, const std::wstring& target) {
    const HANDLE h = ::CreateFileW(path.c_str(), DELETE | FILE_READ_ATTRIBUTES, 0, nullptr,
                                   OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        return;
    }
    BY_HANDLE_FILE_INFORMATION info{};
    if (::GetFileType(h) == FILE_TYPE_DISK && ::GetFileInformationByHandle(h, &info) &&
        (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0 &&
        info.nNumberOfLinks == 1 && exists(target)) {
        FILE_DISPOSITION_INFO remove{};
        remove.DeleteFile = TRUE;
        ::SetFileInformationByHandle(h, FileDispositionInfo, &remove, sizeof remove);
    }
    ::CloseHandle(h);
}

bool newer(const FILETIME& a, const FILETIME& b) {
    return ::CompareFileTime(&a, &b) > 0;
}

} // namespace

std::wstring backupNameOf(const std::wstring& temp) {
    return temp + kBackupEnding;
}

void removeStaleCopies(const std::wstring& target) {
    if (!exists(target)) {
        return;
    }
    for (const Copy& copy : copiesOf(target)) {
        removeIfStale(copy.path, target);
    }
}

// The copy to take back: a new text whose old file was moved aside before an old file alone,
// the newest first.
bool takeBackCopyOf(const std::wstring& target) {
    if (exists(target)) {
        return false;
    }
    const std::vector<Copy> copies = copiesOf(target);
    const Copy* best = nullptr;
    bool bestIsPair = false;
    for (const Copy& backup : copies) {
        if (!backup.backup) {
            continue;
        }
        const Copy* temp = nullptr;
        for (const Copy& other : copies) {
            temp = !other.backup && other.path == backup.temp ? &other : temp;
        }
        const Copy* candidate = temp != nullptr ? temp : &backup;
        const bool pair = temp != nullptr;
        if (best == nullptr || (pair && !bestIsPair) ||
            (pair == bestIsPair && newer(candidate->written, best->written))) {
            best = candidate;
            bestIsPair = pair;
        }
    }
    return best != nullptr &&
           ::MoveFileExW(best->path.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH) != 0;
}

bool takeBackKeptCopy(const QString& path) {
    return takeBackCopyOf(nativePath(path));
}

} // namespace config
