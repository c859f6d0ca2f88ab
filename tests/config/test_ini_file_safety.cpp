// config.ini lives in a folder that other users may be able to write: what they put in its
// place must never hold the window's thread, redirect a write, or cost the stored text when
// the disk is full.
#include "common/permissions_apply.h"
#include "config/ini_file.h"

#include <QtTest>

#include <atomic>
#include <csignal>
#include <fcntl.h>
#include <linux/capability.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

using config::IniFile;

namespace {

const QByteArray kOld = "[Options]\nScreenTop=1\nLanguage=1\n; a note of the user's\n[Tail]\nA=1\n";

QByteArray native(const QString& path) {
    return QFile::encodeName(path);
}

QByteArray readBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

bool writeBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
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

    // Another user's link could lead the write to any file the user may write: it is not
    // followed for writing. The user's own links and root's are written through.
    void symlinkOfAnotherUserIsNotWrittenThrough_data() {
        QTest::addColumn<int>("owner"); // -1: the user's own
        QTest::addColumn<bool>("written");
        QTest::newRow("another user's link") << 65534 << false;
        QTest::newRow("root's link") << 0 << true;
        QTest::newRow("the user's own link") << -1 << true;
    }
    void symlinkOfAnotherUserIsNotWrittenThrough() {
        QFETCH(int, owner);
        QFETCH(bool, written);
        QTemporaryDir dir;
        const QString path = dir.filePath("config.ini");
        const QString target = dir.filePath("elsewhere.ini");
        QVERIFY(writeBytes(target, kOld));
        QVERIFY(QFile::link(target, path));
        if (owner >= 0 && ::lchown(native(path).constData(), uid_t(owner), gid_t(owner)) != 0) {
            QSKIP("giving a link another owner needs root");
        }
        IniFile ini(path);
        QCOMPARE(ini.writeInteger("Options", "Language", 0), written);
        QCOMPARE(readBytes(target),
                 written ? QByteArray(kOld).replace("Language=1", "Language=0") : kOld);
        QVERIFY(QFileInfo(path).isSymLink());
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
            PermissionsApply asUser;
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
