// config.ini as the user's system may leave it: empty, binary, huge, a folder, unreadable or
// read-only. The window starts with the stored values where it can read them and with the
// defaults where it cannot, and closing never loses a byte of a file it could read.
#include "config/ini_file.h"
#include "support/files.h"
#include "support/permissions_apply.h"
#include "support/window/window_fixture.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTest>

#include <fcntl.h>
#include <linux/capability.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <memory>

using testsupport::readBytes;
using testsupport::writeBytes;

namespace {

const QString kOptions = QStringLiteral("Options");
const QByteArray kStored = "[Options]\nScreenTop=40\nScreenLeft=30\nLanguage=0\n";
const QPoint kStoredPosition(30, 40);
constexpr int kPolish = 1;
constexpr int kEnglish = 2; // what the window starts in when no language can be read
constexpr qsizetype kHuge = 10 * 1024 * 1024;

QByteArray randomBytes(qsizetype n, quint32 seed) {
    QRandomGenerator gen(seed);
    QByteArray out(n, Qt::Uninitialized);
    for (char& c : out) {
        c = static_cast<char>(gen.bounded(256));
    }
    return out;
}

QByteArray commentLines(qsizetype atLeast) {
    QByteArray out;
    out.reserve(atLeast + 64);
    for (int i = 0; out.size() < atLeast; ++i) {
        out += "; filler line " + QByteArray::number(i) + " of a large settings file\n";
    }
    return out;
}

// Sets the file's immutable flag (chattr +i) for its lifetime: neither written nor replaced,
// not even by root. ok() is false where the file system or our rights do not allow it.
class ImmutableFile {
public:
    explicit ImmutableFile(const QString& path) : path_(path) { ok_ = setFlag(true); }
    ~ImmutableFile() {
        if (ok_) {
            setFlag(false);
        }
    }
    bool ok() const { return ok_; }

private:
    bool setFlag(bool on) {
        const int fd = ::open(QFile::encodeName(path_).constData(), O_RDONLY | O_NONBLOCK);
        if (fd < 0) {
            return false;
        }
        int flags = 0;
        bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        done = done && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        ::close(fd);
        return done;
    }

    QString path_;
    bool ok_ = false;
};

// A window whose config.ini is at a path the test prepared.
struct Start {
    explicit Start(const QString& iniPath) {
        app::WindowOptions options;
        options.iniFileName = iniPath;
        window = std::make_unique<app::TFMain>(bus, options);
    }
    void close() {
        window->close();
        window.reset();
    }
    hidlink::VirtualBus bus;
    std::unique_ptr<app::TFMain> window;
};

void checkStartedWith(const app::TFMain& w, QPoint position, int language) {
    QCOMPARE(w.pos(), position);
    QCOMPARE(w.siLang1.activeLanguage(), language);
}

} // namespace

class ConfigFaultsTest : public QObject {
    Q_OBJECT
private slots:
    void readableContents_data() {
        QTest::addColumn<QByteArray>("contents");
        QTest::addColumn<QPoint>("position");
        QTest::addColumn<int>("language");
        QTest::newRow("empty") << QByteArray() << QPoint(0, 0) << kEnglish;
        QTest::newRow("binary") << randomBytes(4096, 7) << QPoint(0, 0) << kEnglish;
        QTest::newRow("binary around stored values")
            << randomBytes(3000, 11) + "\n" + kStored + randomBytes(3000, 13) << kStoredPosition
            << kPolish;
        QTest::newRow("10 MB, stored values first")
            << kStored + commentLines(kHuge) << kStoredPosition << kPolish;
        QTest::newRow("10 MB binary, stored values last")
            << randomBytes(kHuge, 17) + "\n" + kStored << kStoredPosition << kPolish;
    }

    // Stored values are taken wherever they stand; closing without a change rewrites only the
    // keys, so a file that held all three comes back byte for byte, and one that lacked them
    // keeps every byte it had in front of the added section.
    void readableContents() {
        QFETCH(QByteArray, contents);
        QFETCH(QPoint, position);
        QFETCH(int, language);
        testsupport::ErrorBoxes boxes;
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("config.ini"));
        QVERIFY(writeBytes(path, contents));

        Start start(path);
        checkStartedWith(*start.window, position, language);
        start.close();

        QVERIFY(boxes.texts.isEmpty());
        const QByteArray after = readBytes(path);
        if (contents.contains(kStored)) {
            QVERIFY(after == contents);
        } else {
            QVERIFY(after.startsWith(contents));
            config::IniFile ini(path);
            QCOMPARE(ini.readInteger(kOptions, QStringLiteral("Language"), -1), language - 1);
        }
    }

    void folderInItsPlace() {
        testsupport::ErrorBoxes boxes;
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("config.ini"));
        QVERIFY(QDir().mkdir(path));

        Start start(path);
        checkStartedWith(*start.window, QPoint(0, 0), kEnglish);
        QVERIFY(boxes.texts.isEmpty());
        start.close();

        // Nothing can be stored: the error box says so, and the folder is left alone.
        QCOMPARE(boxes.texts, QStringList{"Unable to write to " + path + "."});
        QVERIFY(QFileInfo(path).isDir());
    }

    void unreadable() {
        testsupport::ErrorBoxes boxes;
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("config.ini"));
        QVERIFY(writeBytes(path, kStored));
        QVERIFY(QFile::setPermissions(path, QFileDevice::Permissions()));
        {
            testsupport::PermissionsApply asUser;
            if (!asUser.ok() || QFile(path).open(QIODevice::ReadOnly)) {
                QSKIP("file permissions cannot be made to apply to this process");
            }
            Start start(path);
            checkStartedWith(*start.window, QPoint(0, 0), kEnglish);
            QVERIFY(boxes.texts.isEmpty());
            start.close();
        }
        QCOMPARE(boxes.texts, QStringList{"Unable to write to " + path + "."});
        QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        QVERIFY(readBytes(path) == kStored);
    }

    // Immutable: readable, but neither written nor replaced.
    void immutable() {
        testsupport::ErrorBoxes boxes;
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("config.ini"));
        const QByteArray contents = "; mine\n" + kStored + "[Other]\nKeep=1\n";
        QVERIFY(writeBytes(path, contents));
        {
            ImmutableFile locked(path);
            if (!locked.ok()) {
                QSKIP("the file system or our rights do not allow an immutable file");
            }
            Start start(path);
            checkStartedWith(*start.window, kStoredPosition, kPolish);
            start.window->move(5, 6);
            start.close();
            QVERIFY(readBytes(path) == contents);
        }
        QCOMPARE(boxes.texts, QStringList{"Unable to write to " + path + "."});
    }

    // Mode 0444 as a normal user sees it: the stored values are taken, and at close the file
    // is left exactly as it was (not replaced behind the user's back) and the refusal shown.
    void readOnlyMode() {
        testsupport::ErrorBoxes boxes;
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("config.ini"));
        const QByteArray contents = "; mine\n" + kStored + "[Other]\nKeep=1\n";
        QVERIFY(writeBytes(path, contents));
        QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup |
                                                QFileDevice::ReadOther));
        QByteArray after;
        {
            testsupport::PermissionsApply asUser;
            if (!asUser.ok() || QFile(path).open(QIODevice::WriteOnly | QIODevice::Append)) {
                QSKIP("file permissions cannot be made to apply to this process");
            }
            Start start(path);
            checkStartedWith(*start.window, kStoredPosition, kPolish);
            start.window->move(5, 6);
            start.close();
            after = readBytes(path);
        }
        QCOMPARE(after, contents);
        QCOMPARE(boxes.texts, QStringList{"Unable to write to " + path + "."});
    }
};

QTEST_MAIN(ConfigFaultsTest)
#include "test_config_faults.moc"
