// config.ini lives in a folder that other users may be able to write: what they put in its
// place must never hold the window's thread, redirect a write, or cost the stored text when
// the disk is full.
#include "config/ini_file.h"
#include "config/path_walk_posix.h"
#include "support/files.h"
#include "support/permissions_apply.h"

#include <QtTest>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <linux/capability.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

using config::IniFile;

using testsupport::readBytes;
using testsupport::writeBytes;

namespace {

const QByteArray kOld = "[Options]\nScreenTop=1\nLanguage=1\n; a note of the user's\n[Tail]\nA=1\n";

// A user other than the one running the test.
int anotherUser() {
    return ::geteuid() == 65534 ? 65533 : 65534;
}

QByteArray native(const QString& path) {
    return QFile::encodeName(path);
}

// Caps the size of files this process may write (a disk that is full beyond that size), with
// the signal the cap raises ignored so that the write fails instead of ending the process.
class FileSizeCap {
public:
    explicit FileSizeCap(rlim_t bytes) {
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        rlimit cap = saved_;
        cap.rlim_cur = bytes;
        ok_ = ::setrlimit(RLIMIT_FSIZE, &cap) == 0;
    }
    ~FileSizeCap() {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, oldHandler_);
    }
    bool ok() const { return ok_; }

private:
    rlimit saved_{};
    void (*oldHandler_)(int) = nullptr;
    bool ok_ = false;
};

} // namespace

class IniFileSafetyTest : public QObject {
    Q_OBJECT
private slots:
    // Another process swaps a FIFO in and out of config.ini's place as fast as it can: reading
    // and writing must never wait in open() for someone to open the FIFO's other end, whatever
    // moment the swap hits.
    void fifoInItsPlaceNeverBlocks() {
        QTemporaryDir dir;
        const QString path = dir.filePath("config.ini");
        const QByteArray fifo = native(dir.filePath("fifo"));
        const QByteArray file = native(dir.filePath("file"));
        const QByteArray spare = native(dir.filePath("spare"));
        QVERIFY(writeBytes(dir.filePath("file"), "[Options]\nLanguage=1\n"));
        QCOMPARE(::mkfifo(fifo.constData(), 0600), 0);
        QCOMPARE(::link(fifo.constData(), native(path).constData()), 0); // a FIFO from the start

        std::atomic<bool> stop{false};
        std::atomic<bool> done{false};
        std::thread swapper([&] {
            for (bool toFifo = false; !stop; toFifo = !toFifo) {
                ::unlink(spare.constData());
                if (::link(toFifo ? fifo.constData() : file.constData(), spare.constData()) == 0) {
                    ::rename(spare.constData(), native(path).constData());
                }
            }
        });
        std::thread user([&] {
            IniFile ini(path);
            for (int i = 0; i < 20000; ++i) {
                (void)ini.readInteger("Options", "Language");
                if (i % 100 == 0) {
                    (void)ini.writeInteger("Options", "ScreenTop", i);
                }
            }
            done = true;
        });
        // Not a measure of speed: the rounds take a few seconds at most; a round that waits on
        // the FIFO waits for ever.
        QDeadlineTimer deadline(20000);
        while (!done && !deadline.hasExpired()) {
            QThread::msleep(20);
        }
        const bool finished = done;
        stop = true;
        swapper.join();
        if (!finished) {
            // Put the file back and open the FIFO's ends until the waiting round lets go.
            ::unlink(spare.constData());
            ::link(file.constData(), spare.constData());
            ::rename(spare.constData(), native(path).constData());
            while (!done) {
                const int release = ::open(fifo.constData(), O_RDWR | O_NONBLOCK);
                QThread::msleep(50);
                ::close(release);
            }
        }
        user.join();
        QVERIFY2(finished, "an access to config.ini waited for the other end of a FIFO");
    }

    // Another user's link could lead a read or a write to any file the user may reach: it is
    // not followed, whether it names the file or a folder on the way. The user's own links
    // and root's are followed for both.
    void symlinkOfAnotherUserIsNotFollowed_data() {
        QTest::addColumn<int>("owner"); // -1: the user's own
        QTest::addColumn<bool>("atFolder");
        QTest::addColumn<bool>("followed");
        for (const bool atFolder : {false, true}) {
            const char* where = atFolder ? "folder" : "file";
            QTest::addRow("another user's link to the %s", where)
                << anotherUser() << atFolder << false;
            QTest::addRow("root's link to the %s", where) << 0 << atFolder << true;
            QTest::addRow("the user's own link to the %s", where) << -1 << atFolder << true;
        }
    }
    void symlinkOfAnotherUserIsNotFollowed() {
        QFETCH(int, owner);
        QFETCH(bool, atFolder);
        QFETCH(bool, followed);
        QTemporaryDir dir;
        QVERIFY(QDir().mkdir(dir.filePath("real")));
        const QString target = dir.filePath("real/config.ini");
        QVERIFY(writeBytes(target, kOld));
        const QString link = atFolder ? dir.filePath("linked") : dir.filePath("config.ini");
        QVERIFY(QFile::link(atFolder ? dir.filePath("real") : target, link));
        if (owner >= 0 && ::lchown(native(link).constData(), uid_t(owner), gid_t(owner)) != 0) {
            QSKIP("giving a link another owner needs root");
        }
        IniFile ini(atFolder ? link + "/config.ini" : link);
        QCOMPARE(ini.readInteger("Options", "Language"),
                 followed ? std::optional<int>(1) : std::nullopt);
        QCOMPARE(ini.writeInteger("Options", "Language", 0), followed);
        QCOMPARE(readBytes(target),
                 followed ? QByteArray(kOld).replace("Language=1", "Language=0") : kOld);
        QVERIFY(QFileInfo(link).isSymLink());
    }

    // Another user who may write a folder on the path swaps a link of theirs with the user's own
    // link, as fast as they can, while the path is walked again and again: each walk follows the
    // user's link or stops, and never reaches the other user's folder.
    void linkSwappedDuringTheWalkIsNeverFollowed() {
        QTemporaryDir dir;
        QVERIFY(QDir().mkdir(dir.filePath("mine")) && QDir().mkdir(dir.filePath("theirs")));
        const QByteArray own = native(dir.filePath("config"));
        const QByteArray foreign = native(dir.filePath("spare"));
        QCOMPARE(::symlink("mine", own.constData()), 0);
        QCOMPARE(::symlink("theirs", foreign.constData()), 0);
        if (::lchown(foreign.constData(), uid_t(anotherUser()), gid_t(anotherUser())) != 0) {
            QSKIP("giving a link another owner needs root");
        }
        struct stat mine {};
        struct stat theirs {};
        QCOMPARE(::stat(native(dir.filePath("mine")).constData(), &mine), 0);
        QCOMPARE(::stat(native(dir.filePath("theirs")).constData(), &theirs), 0);

        std::atomic<bool> done{false};
        std::atomic<int> swaps{0};
        std::thread swapper([&] {
            while (!done) {
                if (::renameat2(AT_FDCWD, own.constData(), AT_FDCWD, foreign.constData(),
                                RENAME_EXCHANGE) == 0) {
                    ++swaps;
                }
            }
        });
        int reachedMine = 0;
        int reachedTheirs = 0;
        for (int i = 0; i < 20000; ++i) {
            const std::optional<config::FilePlace> place =
                config::walkToFile(dir.filePath("config/config.ini"));
            struct stat st {};
            if (place && ::fstat(place->folder.get(), &st) == 0) {
                reachedMine += st.st_ino == mine.st_ino ? 1 : 0;
                reachedTheirs += st.st_ino == theirs.st_ino ? 1 : 0;
            }
        }
        done = true;
        swapper.join();
        QVERIFY(swaps > 0);
        QVERIFY(reachedMine > 0);
        QCOMPARE(reachedTheirs, 0);
    }

    // "~/.config" links into a dotfiles folder and "tarvik/config.ini" links on with "../..":
    // the kernel takes ".." from the folder it has reached, inside the dotfiles, not from the
    // text of the path. Reads and writes both reach that one file.
    void relativeLinksGoWhereTheKernelGoes() {
        QTemporaryDir dir;
        const QString home = dir.filePath("home");
        const QString dotfiles = dir.filePath("dotfiles");
        QVERIFY(QDir().mkpath(home + "/shared") && QDir().mkpath(dotfiles + "/config/tarvik") &&
                QDir().mkpath(dotfiles + "/shared"));
        QVERIFY(writeBytes(dotfiles + "/shared/tarvik.ini", kOld));
        const QByteArray decoy = "[Options]\nLanguage=7\n";
        QVERIFY(writeBytes(home + "/shared/tarvik.ini", decoy));
        QCOMPARE(::symlink("../dotfiles/config", native(home + "/.config").constData()), 0);
        QCOMPARE(::symlink("../../shared/tarvik.ini",
                           native(dotfiles + "/config/tarvik/config.ini").constData()),
                 0);

        IniFile ini(home + "/.config/tarvik/config.ini");
        QCOMPARE(ini.readInteger("Options", "Language"), std::optional<int>(1));
        QVERIFY(ini.writeInteger("Options", "Language", 0));
        QCOMPARE(ini.readInteger("Options", "Language"), std::optional<int>(0));
        QCOMPARE(readBytes(dotfiles + "/shared/tarvik.ini"),
                 QByteArray(kOld).replace("Language=1", "Language=0"));
        QCOMPARE(readBytes(home + "/shared/tarvik.ini"), decoy);
    }

    // A link at the file's name that leads nowhere is not followed to make a file there.
    void danglingLinkMakesNoFile() {
        QTemporaryDir dir;
        const QString path = dir.filePath("config.ini");
        QCOMPARE(::symlink("sub/missing.ini", native(path).constData()), 0);
        QVERIFY(QDir().mkdir(dir.filePath("sub")));
        QVERIFY(!IniFile(path).writeInteger("Options", "Language", 0));
        QVERIFY(!QFileInfo::exists(dir.filePath("sub/missing.ini")));
    }

    // What stands in the file's place and is no regular file (here a FIFO, for a device
    // alike) is not even opened, by the user's own link or directly: opening a serial line
    // already changes its lines.
    void nothingButARegularFileIsOpened_data() {
        QTest::addColumn<bool>("throughLink");
        QTest::newRow("in the file's place") << false;
        QTest::newRow("through the user's own link") << true;
    }
    void nothingButARegularFileIsOpened() {
        QFETCH(bool, throughLink);
        QTemporaryDir dir;
        const QString path = dir.filePath("config.ini");
        const QString fifo = throughLink ? dir.filePath("fifo") : path;
        QCOMPARE(::mkfifo(native(fifo).constData(), 0600), 0);
        QVERIFY(!throughLink || QFile::link(fifo, path));
        const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        QVERIFY(watch >= 0);
        QVERIFY(::inotify_add_watch(watch, native(fifo).constData(), IN_OPEN) >= 0);

        IniFile ini(path);
        QCOMPARE(ini.readInteger("Options", "Language"), std::nullopt);
        QVERIFY(!ini.writeInteger("Options", "Language", 0));

        char events[4096];
        const ssize_t n = ::read(watch, events, sizeof events);
        const int error = errno;
        ::close(watch);
        QVERIFY2(n < 0 && error == EAGAIN, "the FIFO was opened");
    }

    // A config.ini mounted on its own (as containers mount single files) cannot be replaced by
    // a rename; it is written in place instead, and stays the mounted file.
    void fileMountedOnItsOwnIsWrittenInPlace() {
        QTemporaryDir dir;
        const QString path = dir.filePath("config.ini");
        const QString source = dir.filePath("mounted.ini");
        QVERIFY(writeBytes(path, "placeholder\n"));
        QVERIFY(writeBytes(source, kOld));
        if (::mount(native(source).constData(), native(path).constData(), nullptr, MS_BIND,
                    nullptr) != 0) {
            QSKIP("mounting a single file needs root");
        }
        IniFile ini(path);
        const bool written = ini.writeInteger("Options", "Language", 0);
        const QByteArray seen = readBytes(path);
        QCOMPARE(::umount2(native(path).constData(), MNT_DETACH), 0);
        QVERIFY(written);
        const QByteArray expected = QByteArray(kOld).replace("Language=1", "Language=0");
        QCOMPARE(seen, expected);
        QCOMPARE(readBytes(source), expected);
        QCOMPARE(readBytes(path), QByteArray("placeholder\n"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2); // no leftover
    }

    // A writer that ended between making its temporary file and the rename left the file
    // behind; the next write removes it. Other files that look alike stay: one a writer still
    // holds, one of another name, and one of another user.
    void staleTemporariesAreRemoved() {
        QTemporaryDir dir;
        const QString path = dir.filePath("config.ini");
        QVERIFY(writeBytes(path, kOld));
        const QStringList stale = {".config.ini.a1B2c3", ".config.ini.zzzzzz"};
        const QStringList kept = {".config.ini.held00", ".config.ini.tmp", ".config.ini.a1B2c3~",
                                  ".other.ini.a1B2c3", "config.ini.a1B2c3"};
        for (const QString& name : stale + kept) {
            QVERIFY(writeBytes(dir.filePath(name), "half a write"));
        }
        const int held = ::open(native(dir.filePath(".config.ini.held00")).constData(), O_RDONLY);
        QVERIFY(held >= 0 && ::flock(held, LOCK_EX) == 0);
        QStringList expected = kept;
        const QString foreign = dir.filePath(".config.ini.Others");
        QVERIFY(writeBytes(foreign, "another user's"));
        if (::chown(native(foreign).constData(), uid_t(anotherUser()), gid_t(anotherUser())) == 0) {
            expected << QFileInfo(foreign).fileName();
        } else {
            QFile::remove(foreign); // the test runs as a normal user: no other user's file
        }

        const bool written = IniFile(path).writeInteger("Options", "Language", 0);
        ::close(held);
        QVERIFY(written);
        expected << "config.ini";
        expected.sort();
        QStringList left = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
        left.sort();
        QCOMPARE(left, expected);
    }

    // A disk that cannot take the new text: the write reports false and the old text stays,
    // byte for byte, whether the file is replaced or, being linked under another name,
    // written in place.
    void fullDiskKeepsTheOldText_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("replaced by a new file") << "replaced";
        QTest::newRow("in place, linked under another name") << "hard link";
        QTest::newRow("in place, in a folder that may not be written") << "read-only folder";
    }
    void fullDiskKeepsTheOldText() {
        QFETCH(QString, how);
        QTemporaryDir dir;
        const QString path = dir.filePath("config.ini");
        QVERIFY(writeBytes(path, kOld));
        if (how == "hard link") {
            QCOMPARE(::link(native(path).constData(), native(dir.filePath("other")).constData()),
                     0);
        }
        struct stat before {};
        QCOMPARE(::stat(native(path).constData(), &before), 0);
        const bool readOnlyFolder = how == "read-only folder";
        QVERIFY(!readOnlyFolder ||
                QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner));
        {
            testsupport::PermissionsApply asUser;
            QVERIFY(asUser.ok());
            {
                FileSizeCap cap(rlim_t(kOld.size()));
                QVERIFY(cap.ok());
                // The new text is longer than the old one and so does not fit.
                QVERIFY(!IniFile(path).writeInteger("Options", "ScreenTop", 123456789));
            }
            QCOMPARE(readBytes(path), kOld);
            // With room again the same write goes through.
            QVERIFY(IniFile(path).writeInteger("Options", "ScreenTop", 123456789));
        }
        QVERIFY(QFile::setPermissions(dir.path(),
                                      QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        QCOMPARE(readBytes(path), QByteArray(kOld).replace("ScreenTop=1", "ScreenTop=123456789"));
        struct stat after {};
        QCOMPARE(::stat(native(path).constData(), &after), 0);
        QCOMPARE(after.st_ino == before.st_ino, how != "replaced"); // in place: the same file
        QStringList left = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
        left.sort();
        const QStringList expected =
            how == "hard link" ? QStringList{"config.ini", "other"} : QStringList{"config.ini"};
        QCOMPARE(left, expected);
    }

    // A new file that cannot be written whole is not left behind half written.
    void fullDiskLeavesNoHalfNewFile() {
        QTemporaryDir dir;
        const QString path = dir.filePath("config.ini");
        {
            FileSizeCap cap(4);
            QVERIFY(cap.ok());
            QVERIFY(!IniFile(path).writeInteger("Options", "ScreenTop", 0));
        }
        QVERIFY(!QFileInfo::exists(path));
    }
};

QTEST_GUILESS_MAIN(IniFileSafetyTest)
#include "test_ini_file_safety.moc"
