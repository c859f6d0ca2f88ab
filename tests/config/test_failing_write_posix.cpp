// config.ini written in place (it has a second name, so it must stay the same file) on a disk
// that refuses part of the write: the write reports false and the file keeps its old text,
// byte for byte, with nothing of the new one appended. The refusals come from this program's
// own pwrite and fsync, which stand in for the C library's for the one file under test.
#include "config/ini_file.h"
#include "support/files.h"

#include <QtTest>

#include <atomic>
#include <cerrno>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

using config::IniFile;

using testsupport::readBytes;

namespace {

enum Refusal { kNone, kWriteAtStart, kFlush };

std::atomic<int> g_refusal{kNone};
std::atomic<ino_t> g_inode{0};

bool refusedFile(int fd) {
    struct stat st {};
    return g_refusal.load() != kNone && ::fstat(fd, &st) == 0 && st.st_ino == g_inode.load();
}

// 46 bytes; the new text is 56, so its last 10 bytes go beyond the old end first.
const QByteArray kOld = "[Options]\nScreenTop=1\nScreenLeft=2\nLanguage=1\n";

} // namespace

extern "C" ssize_t pwrite(int fd, const void* data, size_t size, off_t offset) {
    if (offset == 0 && g_refusal.load() == kWriteAtStart && refusedFile(fd)) {
        errno = EIO;
        return -1;
    }
    return ::syscall(SYS_pwrite64, fd, data, size, offset);
}

extern "C" int fsync(int fd) {
    if (g_refusal.load() == kFlush && refusedFile(fd)) {
        errno = EIO;
        return -1;
    }
    return int(::syscall(SYS_fsync, fd));
}

class FailingWriteTest : public QObject {
    Q_OBJECT
private slots:
    void refusedWriteKeepsTheOldText_data() {
        QTest::addColumn<int>("refusal");
        QTest::newRow("the overwrite at the start refused") << int(kWriteAtStart);
        QTest::newRow("the flush refused") << int(kFlush);
    }
    void refusedWriteKeepsTheOldText() {
        QFETCH(int, refusal);
        QTemporaryDir dir;
        const QString path = dir.filePath("config.ini");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(kOld) == kOld.size());
        file.close();
        const QString other = dir.filePath("other-name");
        QCOMPARE(::link(QFile::encodeName(path).constData(), QFile::encodeName(other).constData()),
                 0);
        struct stat st {};
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &st), 0);
        g_inode = st.st_ino;

        IniFile ini(path);
        const IniFile::Integers values = {{"ScreenTop", 100}, {"Extra", 7}};
        g_refusal = refusal;
        const bool written = ini.writeIntegers("Options", values);
        g_refusal = kNone;
        QVERIFY(!written);
        QCOMPARE(readBytes(path), kOld);
        QCOMPARE(ini.readInteger("Options", "Extra"), std::nullopt);

        // The same write on a disk that takes it.
        QVERIFY(ini.writeIntegers("Options", values));
        const QByteArray expected = "[Options]\nScreenTop=100\nScreenLeft=2\nLanguage=1\nExtra=7\n";
        QCOMPARE(readBytes(path), expected);
        QCOMPARE(readBytes(other), expected);
    }
};

QTEST_GUILESS_MAIN(FailingWriteTest)
#include "test_failing_write_posix.moc"
