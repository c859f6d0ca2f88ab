// A new or replaced config.ini survives a power cut only when its folder reaches the disk
// after the file: the folder holds the name. Every fsync of this process is recorded on its
// way to the C library's, and a write must end with one of the file's folder.
#include "config/ini_file.h"

#include <QtTest>

#include <dlfcn.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct Synced {
    dev_t dev;
    ino_t ino;
};

std::mutex syncedLock;
std::vector<Synced> synced;

} // namespace

// Takes the place of the C library's fsync for the code linked into this test.
extern "C" int fsync(int fd) {
    using Fsync = int (*)(int);
    static const auto real = reinterpret_cast<Fsync>(::dlsym(RTLD_NEXT, "fsync"));
    struct stat st {};
    if (::fstat(fd, &st) == 0) {
        const std::lock_guard<std::mutex> guard(syncedLock);
        synced.push_back({st.st_dev, st.st_ino});
    }
    return real(fd);
}

namespace {

// What was synced, in order, as "file" and "folder" for the two inodes asked about.
QStringList syncedOf(const QString& file, const QString& folder) {
    struct stat f {};
    struct stat d {};
    if (::stat(QFile::encodeName(file).constData(), &f) != 0 ||
        ::stat(QFile::encodeName(folder).constData(), &d) != 0) {
        return {"<missing>"};
    }
    QStringList out;
    const std::lock_guard<std::mutex> guard(syncedLock);
    for (const Synced& s : synced) {
        if (s.dev == f.st_dev && s.ino == f.st_ino) {
            out << "file";
        } else if (s.dev == d.st_dev && s.ino == d.st_ino) {
            out << "folder";
        }
    }
    synced.clear();
    return out;
}

} // namespace

class IniFileSyncTest : public QObject {
    Q_OBJECT
private slots:
    // Made anew, replaced by a renamed file: the file, then its folder. Written in place
    // (another name links to it): the file alone, its name is already on the disk.
    void folderIsSyncedAfterTheFile() {
        QTemporaryDir dir;
        const QString path = dir.filePath("config.ini");
        config::IniFile ini(path);
        syncedOf(dir.path(), dir.path()); // forget what came before
        QVERIFY(ini.writeInteger("Options", "Language", 1));
        QCOMPARE(syncedOf(path, dir.path()), (QStringList{"file", "folder"}));
        QVERIFY(ini.writeInteger("Options", "Language", 0));
        QCOMPARE(syncedOf(path, dir.path()), (QStringList{"file", "folder"}));

        QCOMPARE(::link(QFile::encodeName(path).constData(),
                        QFile::encodeName(dir.filePath("other")).constData()),
                 0);
        QVERIFY(ini.writeInteger("Options", "Language", 1));
        QCOMPARE(syncedOf(path, dir.path()), QStringList{"file"});
    }
};

QTEST_GUILESS_MAIN(IniFileSyncTest)
#include "test_ini_file_sync.moc"
