// config.ini on Windows: the new text takes the old file's place through a flushed file beside
// it, which never stays behind; a file of several names is written in place; files that may
// not be written, devices and folders are left alone; the user's folder is %APPDATA%\tarvik.
#include "config/config_location.h"
#include "config/file_access.h"
#include "config/ini_file.h"
#include "config/user_folder.h"

#include <QtTest>

#include <windows.h>

using config::IniFile;

namespace {

constexpr qint64 kMax = 1024 * 1024;

QByteArray readBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
}

std::wstring native(const QString& path) {
    return QDir::toNativeSeparators(path).toStdWString();
}

QStringList entries(const QString& dir) {
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                               QDir::NoDotAndDotDot);
}

} // namespace

class FileAccessWindowsTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void replacesTheFileAndLeavesNothingBeside();
    void makesAMissingFileWithWindowsLineEnds();
    void fileOfSeveralNamesIsWrittenInPlace();
    void readOnlyFileIsRefusedAndKept();
    void notAFile_data();
    void notAFile();
    void oversizedFileIsRefused();
    void userFolderIsRoamingAppData();
    void besideTheExecutableInAPortableFolder();

private:
    QTemporaryDir dir_;
    QString path_;
};

void FileAccessWindowsTest::init() {
    QVERIFY(dir_.isValid());
    for (const QString& name : entries(dir_.path())) {
        const QString p = dir_.filePath(name);
        ::SetFileAttributesW(native(p).c_str(), FILE_ATTRIBUTE_NORMAL);
        QVERIFY(QFile::remove(p));
    }
    path_ = dir_.filePath("config.ini");
}

void FileAccessWindowsTest::replacesTheFileAndLeavesNothingBeside() {
    const QByteArray before = "; kept\r\n[Options]\r\nScreenTop=1\r\nOther=x\r\n";
    writeBytes(path_, before);
    IniFile ini(path_);
    QVERIFY(ini.writeInteger("Options", "ScreenTop", 250));
    QCOMPARE(readBytes(path_), QByteArray("; kept\r\n[Options]\r\nScreenTop=250\r\nOther=x\r\n"));
    QCOMPARE(ini.readInteger("Options", "ScreenTop"), std::optional<int>(250));
    QCOMPARE(entries(dir_.path()), QStringList{"config.ini"});
}

// The same keys and order as on Linux; a new file takes Windows' line ends, an existing one
// keeps its own.
void FileAccessWindowsTest::makesAMissingFileWithWindowsLineEnds() {
    IniFile ini(path_);
    QVERIFY(ini.writeInteger("Options", "ScreenTop", 10));
    QVERIFY(ini.writeInteger("Options", "ScreenLeft", 20));
    QCOMPARE(readBytes(path_), QByteArray("[Options]\r\nScreenTop=10\r\nScreenLeft=20\r\n"));
    QCOMPARE(entries(dir_.path()), QStringList{"config.ini"});

    writeBytes(path_, "[Options]\nScreenTop=1\n");
    QVERIFY(ini.writeInteger("Options", "Language", 1));
    QCOMPARE(readBytes(path_), QByteArray("[Options]\nScreenTop=1\nLanguage=1\n"));
}

void FileAccessWindowsTest::fileOfSeveralNamesIsWrittenInPlace() {
    writeBytes(path_, "[Options]\r\nScreenTop=1\r\n");
    const QString other = dir_.filePath("other-name.ini");
    QVERIFY(::CreateHardLinkW(native(other).c_str(), native(path_).c_str(), nullptr));
    QVERIFY(IniFile(path_).writeInteger("Options", "ScreenTop", 77));
    QCOMPARE(readBytes(other), QByteArray("[Options]\r\nScreenTop=77\r\n"));
    QCOMPARE(readBytes(path_), readBytes(other));
    QCOMPARE(entries(dir_.path()), (QStringList{"config.ini", "other-name.ini"}));
}

void FileAccessWindowsTest::readOnlyFileIsRefusedAndKept() {
    const QByteArray before = "[Options]\r\nScreenTop=1\r\n";
    writeBytes(path_, before);
    QVERIFY(::SetFileAttributesW(native(path_).c_str(), FILE_ATTRIBUTE_READONLY));
    QVERIFY(!IniFile(path_).writeInteger("Options", "ScreenTop", 2));
    QCOMPARE(readBytes(path_), before);
    QCOMPARE(entries(dir_.path()), QStringList{"config.ini"});
    QCOMPARE(IniFile(path_).readInteger("Options", "ScreenTop"), std::optional<int>(1));
}

void FileAccessWindowsTest::notAFile_data() {
    QTest::addColumn<QString>("path");
    QTest::newRow("null device") << QStringLiteral("NUL");
    QTest::newRow("console") << QStringLiteral("CONIN$");
    QTest::newRow("folder") << QString();
}

void FileAccessWindowsTest::notAFile() {
    QFETCH(QString, path);
    if (path.isEmpty()) {
        path = path_;
        QVERIFY(QDir().mkdir(path));
    }
    QVERIFY(!config::readRegularFile(path, kMax));
    bool changeAsked = false;
    QVERIFY(!config::rewriteRegularFile(path, kMax, [&](const QByteArray& old) {
        changeAsked = true;
        return old;
    }));
    QVERIFY(!changeAsked);
    if (path == path_) {
        QVERIFY(QFileInfo(path).isDir());
        QVERIFY(QDir().rmdir(path));
    }
}

void FileAccessWindowsTest::oversizedFileIsRefused() {
    const QByteArray big(4096, 'x');
    writeBytes(path_, big);
    QVERIFY(!config::readRegularFile(path_, 4095));
    QVERIFY(!config::rewriteRegularFile(path_, 4095, [](const QByteArray&) { return "cut"; }));
    QCOMPARE(readBytes(path_), big);
    QCOMPARE(config::readRegularFile(path_, 4096).value_or(QByteArray()), big);
}

void FileAccessWindowsTest::userFolderIsRoamingAppData() {
    const QString appData = QDir::fromNativeSeparators(qEnvironmentVariable("APPDATA"));
    QVERIFY(!appData.isEmpty());
    QCOMPARE(config::userConfigFolder().toLower(), (appData + "/tarvik").toLower());
}

// A folder that takes files keeps config.ini; one that does not exist sends it to the user's.
void FileAccessWindowsTest::besideTheExecutableInAPortableFolder() {
    const QString user = dir_.filePath("user");
    QCOMPARE(config::configFilePath(dir_.path(), user), path_);
    QVERIFY(!QFileInfo::exists(user));
    const QString gone = dir_.filePath("no-such-folder");
    QCOMPARE(config::configFilePath(gone, user), user + "/config.ini");
    QVERIFY(QFileInfo(user).isDir());
    QVERIFY(QDir(user).removeRecursively());
    QCOMPARE(QFileInfo(config::configFilePath()).absolutePath(),
             QCoreApplication::applicationDirPath());
}

QTEST_GUILESS_MAIN(FileAccessWindowsTest)
#include "test_file_access_windows.moc"
