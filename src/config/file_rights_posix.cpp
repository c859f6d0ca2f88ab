#include "config/file_rights.h"

#include "config/path_walk_posix.h"

#include <QFileInfo>
#include <QStringList>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>

namespace config {

namespace {

// Root may write anything, so for root the permission bits and access(2) say nothing about
// whose a file is: the owner does.
bool userMayWrite(int folder, const char* name, const struct stat& st) {
    if (!S_ISREG(st.st_mode)) {
        return false;
    }
    if (st.st_uid == ::geteuid()) {
        return (st.st_mode & S_IWUSR) != 0;
    }
    return ::geteuid() != 0 && ::faccessat(folder, name, W_OK, AT_EACCESS) == 0;
}

// Asked by making a file, since the permission bits say yes to root on a read-only mount and
// know nothing of other refusals.
bool takesNewFiles(int folder) {
    const Fd probe(::openat(folder, ".", O_WRONLY | O_TMPFILE | O_CLOEXEC, 0600));
    if (probe.ok() || errno != EOPNOTSUPP) {
        return probe.ok();
    }
    const char* name = ".tarvik-probe";
    const Fd made(
        ::openat(folder, name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (made.ok()) {
        ::unlinkat(folder, name, 0);
    }
    return made.ok();
}

// The trees into which programs are installed; a folder of root's in them is never a place
// for settings, whoever runs the program.
bool isInstalledProgramsFolder(const QString& folder) {
    static const QStringList trees = {"/usr",   "/bin",    "/sbin", "/lib", "/lib32",
                                      "/lib64", "/libx32", "/opt",  "/snap"};
    const QFileInfo info(QFileInfo(folder).canonicalFilePath());
    if (info.filePath().isEmpty() || info.ownerId() != 0) {
        return false;
    }
    for (const QString& tree : trees) {
        if (info.filePath() == tree || info.filePath().startsWith(tree + '/')) {
            return true;
        }
    }
    return false;
}

} // namespace

bool mayKeepFileIn(const QString& folder, const QString& name) {
    if (isInstalledProgramsFolder(folder)) {
        return false;
    }
    const std::optional<FilePlace> place = walkToFile(folder + '/' + name);
    struct stat folderStat {};
    if (!place || ::fstat(place->folder.get(), &folderStat) != 0) {
        return false;
    }
    struct stat st {};
    const int at = place->folder.get();
    if (::fstatat(at, place->name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
        return userMayWrite(at, place->name.constData(), st);
    }
    return errno == ENOENT && !place->viaLink && folderStat.st_uid == ::geteuid() &&
           takesNewFiles(at);
}

} // namespace config
