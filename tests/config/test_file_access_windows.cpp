// config.ini on Windows: the new text takes the old file's place through a flushed file beside
// it, which never stays behind; a file of several names, or one that another program holds
// open without delete sharing, is written in place; files that may not be written, devices and
// folders are left alone; folders deep in a tree work; the user's folder is %APPDATA%\tarvik,
// used whenever the file could not be written beside the executable or that folder is one of
// installed programs or of Windows (by whatever name it is reached); what a writer that ended
// early left beside config.ini is removed, or taken back when config.ini is gone.
#include "config/config_location.h"
#include "config/file_access.h"
#include "config/ini_file.h"
#include "config/user_folder.h"
#include "support/files.h"

#include <QtTest>

#include <windows.h>

#include <cstdio>
#include <cstring>

using config::IniFile;

using testsupport::readBytes;
using testsupport::writeBytes;

namespace {

constexpr qint64 kMax = 1024 * 1024;

std::wstring native(const QString& path) {
    return QDir::toNativeSeparators(path).toStdWString();
}

QStringList entries(const QString& dir) {
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                               QDir::NoDotAndDotDot);
}

// The test program started again as "--hold PATH": another process that holds the file open
// for reading, sharing reading and writing but not deleting (as editors and scanners do),
// until its standard input closes.
int holdOpen(const char* path) {
    const HANDLE h = ::CreateFileW(native(QString::fromLocal8Bit(path)).c_str(), GENERIC_READ,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                   FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        return 1;
    }
    std::fputs("held\n", stdout);
    std::fflush(stdout);
    while (std::fgetc(stdin) != EOF) {
    }
    ::CloseHandle(h);
    return 0;
}

// The 8.3 form of an existing path, as GetShortPathNameW gives it.
QString shortPath(const QString& path) {
    wchar_t out[MAX_PATH];
    const DWORD n = ::GetShortPathNameW(native(path).c_str(), out, MAX_PATH);
    return n > 0 && n < MAX_PATH ? QDir::fromNativeSeparators(QString::fromWCharArray(out, int(n)))
                                 : QString();
}

// The test program started as "--hold PATH", until it says that it holds the file.
void startHolder(QProcess& holder, const QString& path) {
    holder.start(QCoreApplication::applicationFilePath(),
                 {QStringLiteral("--hold"), QDir::toNativeSeparators(path)});
    QVERIFY(holder.waitForStarted());
    while (!holder.canReadLine() && holder.waitForReadyRead(30000)) {
    }
    QCOMPARE(holder.readLine().trimmed(), QByteArray("held"));
}

// A folder whose path is longer than the classic limits of Windows' file calls.
QString deepFolder(const QString& base, int atLeast) {
    QString folder = base;
    for (int i = 0; folder.size() < atLeast; ++i) {
        folder += QStringLiteral("/folder-%1-of-a-portable-copy-unpacked-deep").arg(i);
    }
    return folder;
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
    void fileHeldOpenByAnotherProgramIsWrittenInPlace();
    void folderDeepInATree();
    void notAFile_data();
    void notAFile();
    void oversizedFileIsRefused();
    void userFolderIsRoamingAppData();
    void besideTheExecutableInAPortableFolder();
    void notBesideAFileThatMayNotBeWritten();
    void neverInFoldersOfInstalledPrograms_data();
    void neverInFoldersOfInstalledPrograms();
    void staleCopiesAreRemoved();
    void keptCopyIsTakenBack_data();
    void keptCopyIsTakenBack();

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
    QVERIFY(writeBytes(path_, before));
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

    QVERIFY(writeBytes(path_, "[Options]\nScreenTop=1\n"));
    QVERIFY(ini.writeInteger("Options", "Language", 1));
    QCOMPARE(readBytes(path_), QByteArray("[Options]\nScreenTop=1\nLanguage=1\n"));
}

void FileAccessWindowsTest::fileOfSeveralNamesIsWrittenInPlace() {
    QVERIFY(writeBytes(path_, "[Options]\r\nScreenTop=1\r\n"));
    const QString other = dir_.filePath("other-name.ini");
    QVERIFY(::CreateHardLinkW(native(other).c_str(), native(path_).c_str(), nullptr));
    QVERIFY(IniFile(path_).writeInteger("Options", "ScreenTop", 77));
    QCOMPARE(readBytes(other), QByteArray("[Options]\r\nScreenTop=77\r\n"));
    QCOMPARE(readBytes(path_), readBytes(other));
    QCOMPARE(entries(dir_.path()), (QStringList{"config.ini", "other-name.ini"}));
}

void FileAccessWindowsTest::readOnlyFileIsRefusedAndKept() {
    const QByteArray before = "[Options]\r\nScreenTop=1\r\n";
    QVERIFY(writeBytes(path_, before));
    QVERIFY(::SetFileAttributesW(native(path_).c_str(), FILE_ATTRIBUTE_READONLY));
    QVERIFY(!IniFile(path_).writeInteger("Options", "ScreenTop", 2));
    QCOMPARE(readBytes(path_), before);
    QCOMPARE(entries(dir_.path()), QStringList{"config.ini"});
    QCOMPARE(IniFile(path_).readInteger("Options", "ScreenTop"), std::optional<int>(1));
}

// ReplaceFileW cannot move a file that another program holds open without delete sharing;
// writing in place can, and nothing is left beside it.
void FileAccessWindowsTest::fileHeldOpenByAnotherProgramIsWrittenInPlace() {
    QVERIFY(writeBytes(path_, "[Options]\r\nScreenTop=1\r\nLanguage=0\r\n"));
    QProcess holder;
    startHolder(holder, path_);
    // What the system says to a replacement now: a refusal, both files kept.
    const QString other = dir_.filePath("other.ini");
    QVERIFY(writeBytes(other, "new"));
    const BOOL replaced =
        ::ReplaceFileW(native(path_).c_str(), native(other).c_str(),
                       native(dir_.filePath("backup.ini")).c_str(), 0, nullptr, nullptr);
    const DWORD error = ::GetLastError();
    QVERIFY(!replaced);
    qInfo("ReplaceFileW on the held file: error %lu", error);
    QCOMPARE(entries(dir_.path()), (QStringList{"config.ini", "other.ini"}));
    QVERIFY(QFile::remove(other));

    IniFile ini(path_);
    QVERIFY(ini.writeIntegers("Options", {{"ScreenTop", 42}, {"Language", 1}}));
    QCOMPARE(readBytes(path_), QByteArray("[Options]\r\nScreenTop=42\r\nLanguage=1\r\n"));
    holder.closeWriteChannel();
    QCOMPARE(entries(dir_.path()), QStringList{"config.ini"});
    QVERIFY(holder.waitForFinished(30000));
    QCOMPARE(holder.exitCode(), 0);
}

// A portable copy unpacked deep in a tree: its folder is kept and written like any other.
void FileAccessWindowsTest::folderDeepInATree() {
    const QString deep = deepFolder(dir_.path(), 300);
    QVERIFY(deep.size() > 300);
    QVERIFY(QDir().mkpath(deep));
    const QString user = dir_.filePath("user");
    const QString path = config::configFilePath(deep, user);
    QCOMPARE(path, deep + "/config.ini");
    IniFile ini(path);
    QVERIFY(!ini.exists());
    QVERIFY(ini.writeIntegers("Options", {{"ScreenTop", 0}, {"ScreenLeft", 0}, {"Language", 0}}));
    QVERIFY(ini.writeIntegers("Options", {{"ScreenTop", 12}, {"Language", 1}}));
    QCOMPARE(ini.readInteger("Options", "ScreenTop"), std::optional<int>(12));
    QCOMPARE(readBytes(path),
             QByteArray("[Options]\r\nScreenTop=12\r\nScreenLeft=0\r\nLanguage=1\r\n"));
    QCOMPARE(entries(deep), QStringList{"config.ini"});
    QVERIFY(!QFileInfo::exists(user));
    QVERIFY(QDir(dir_.filePath("folder-0-of-a-portable-copy-unpacked-deep")).removeRecursively());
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
    QVERIFY(writeBytes(path_, big));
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

// A config.ini beside the executable that the user may not write (read-only here; in real
// use one an administrator made) sends the settings to the user's folder.
void FileAccessWindowsTest::notBesideAFileThatMayNotBeWritten() {
    QVERIFY(writeBytes(path_, "[Options]\r\nLanguage=1\r\n"));
    QVERIFY(::SetFileAttributesW(native(path_).c_str(), FILE_ATTRIBUTE_READONLY));
    const QString user = dir_.filePath("user");
    QCOMPARE(config::configFilePath(dir_.path(), user), user + "/config.ini");
    QVERIFY(QDir(user).removeRecursively());
}

// Program Files, Program Files (x86) and the Windows folder never keep config.ini, even where
// the running user may write there (an administrator; Wine checks no rights) and even when
// one stands there already. The folders are named here from the environment, independently
// of the known-folder calls of the code.
void FileAccessWindowsTest::neverInFoldersOfInstalledPrograms_data() {
    QTest::addColumn<QString>("variable");
    QTest::addColumn<QString>("below");
    QTest::addColumn<bool>("withFile");
    QTest::addColumn<bool>("shortName");
    QTest::newRow("Program Files") << "ProgramFiles"
                                   << "Tarvik" << false << false;
    QTest::newRow("Program Files, file there") << "ProgramFiles"
                                               << "Tarvik" << true << false;
    QTest::newRow("Program Files (x86)") << "ProgramFiles(x86)"
                                         << "Vendor/Tarvik" << true << false;
    QTest::newRow("Windows folder") << "SystemRoot"
                                    << "Tarvik" << false << false;
    // "C:/PROGRA~1/TARVIK~1" and the like: neither Qt's absolute nor its canonical path
    // spells short names out.
    QTest::newRow("Program Files by its short name") << "ProgramFiles"
                                                     << "TarvikProbe" << false << true;
    QTest::newRow("Program Files (x86) by its short name, file there")
        << "ProgramFiles(x86)"
        << "Vendor Folder/TarvikProbe" << true << true;
}

void FileAccessWindowsTest::neverInFoldersOfInstalledPrograms() {
    QFETCH(QString, variable);
    QFETCH(QString, below);
    QFETCH(bool, withFile);
    QFETCH(bool, shortName);
    const QString tree = QDir::fromNativeSeparators(qEnvironmentVariable(variable.toLatin1()));
    QVERIFY2(!tree.isEmpty(), qPrintable(variable));
    QString folder = tree.toUpper() + "/" + below;
    QVERIFY(QDir().mkpath(folder));
    if (withFile) {
        QVERIFY(writeBytes(folder + "/config.ini", "[Options]\r\nLanguage=1\r\n"));
    }
    if (shortName) {
        folder = shortPath(folder);
        qInfo("the folder by its short name: %s", qPrintable(folder));
        QVERIFY(folder.contains(u'~') &&
                !folder.contains(QStringLiteral("Program Files"), Qt::CaseInsensitive));
    }
    const QString user = dir_.filePath("user");
    QCOMPARE(config::configFilePath(folder, user), user + "/config.ini");
    QFile::remove(tree + "/" + below + "/config.ini");
    QVERIFY(QDir(tree).rmpath(below));
    QVERIFY(QDir(user).removeRecursively());
}

// A writer that ended early left its new text and the old file beside config.ini; the next
// write removes them. Files that only look alike stay, and so does one that another program
// holds open (a writer still at work).
void FileAccessWindowsTest::staleCopiesAreRemoved() {
    QVERIFY(writeBytes(path_, "[Options]\r\nScreenTop=1\r\n"));
    const QStringList stale = {".config.ini.a1B2c3", ".config.ini.a1B2c3.old",
                               ".CONFIG.INI.zzzzzz.old", ".config.ini.Q9q9Q9"};
    const QStringList kept = {".config.ini.held00",     ".config.ini.tmp",   ".config.ini.a1B2c3~",
                              ".config.ini.a1B2c3.bak", ".other.ini.a1B2c3", "config.ini.a1B2c3"};
    for (const QString& name : stale + kept) {
        QVERIFY(writeBytes(dir_.filePath(name), "a text a writer left"));
    }
    QProcess holder;
    startHolder(holder, dir_.filePath(".config.ini.held00"));
    const bool written = IniFile(path_).writeInteger("Options", "ScreenTop", 2);
    holder.closeWriteChannel();
    QVERIFY(holder.waitForFinished(30000));
    QVERIFY(written);
    QStringList expected = kept + QStringList{"config.ini"};
    expected.sort(Qt::CaseInsensitive);
    QStringList left = entries(dir_.path());
    left.sort(Qt::CaseInsensitive);
    QCOMPARE(left, expected);
}

// No config.ini, but what a replacement that stopped half way kept: the start takes it back
// instead of writing the start values, so that position and language stay. The new text is
// taken where its old file had already been moved aside (it was written whole before that);
// a new text alone may be half written and is not taken.
void FileAccessWindowsTest::keptCopyIsTakenBack_data() {
    QTest::addColumn<QStringList>("files"); // name=text, in the order they are made
    QTest::addColumn<QString>("taken");     // the text config.ini then holds, empty for none
    QTest::newRow("new text and old file")
        << QStringList{".config.ini.a1B2c3.old=1", ".config.ini.a1B2c3=2"} << "2";
    QTest::newRow("old file alone") << QStringList{".config.ini.a1B2c3.old=1"} << "1";
    QTest::newRow("new text alone") << QStringList{".config.ini.a1B2c3=2"} << QString();
    QTest::newRow("the newest old file")
        << QStringList{".config.ini.aaaaaa.old=1", ".config.ini.bbbbbb.old=3"} << "3";
    QTest::newRow("a pair before a newer old file")
        << QStringList{".config.ini.aaaaaa.old=1", ".config.ini.aaaaaa=2",
                       ".config.ini.bbbbbb.old=3"}
        << "2";
    QTest::newRow("config.ini there")
        << QStringList{"config.ini=5", ".config.ini.a1B2c3.old=1"} << "5";
}

void FileAccessWindowsTest::keptCopyIsTakenBack() {
    QFETCH(QStringList, files);
    QFETCH(QString, taken);
    for (const QString& file : files) {
        const QStringList parts = file.split(u'=');
        QVERIFY(writeBytes(dir_.filePath(parts[0]),
                           "[Options]\r\nScreenTop=" + parts[1].toLatin1() + "\r\n"));
        // Write times apart, so that the newest is the one made last.
        FILETIME time{};
        ::GetSystemTimeAsFileTime(&time);
        ULARGE_INTEGER at;
        at.LowPart = time.dwLowDateTime;
        at.HighPart = time.dwHighDateTime;
        at.QuadPart -= ULONGLONG(files.size() - files.indexOf(file)) * 10000000ULL * 60;
        time = {at.LowPart, at.HighPart};
        const HANDLE h =
            ::CreateFileW(native(dir_.filePath(parts[0])).c_str(), FILE_WRITE_ATTRIBUTES, 0,
                          nullptr, OPEN_EXISTING, 0, nullptr);
        QVERIFY(h != INVALID_HANDLE_VALUE && ::SetFileTime(h, nullptr, nullptr, &time));
        ::CloseHandle(h);
    }
    IniFile ini(path_);
    const bool there = ini.exists();
    QCOMPARE(ini.takeBackKeptCopy(), !there && !taken.isEmpty());
    QCOMPARE(ini.exists(), !taken.isEmpty());
    if (!taken.isEmpty()) {
        QCOMPARE(ini.readInteger("Options", "ScreenTop"), std::optional<int>(taken.toInt()));
        // The next write keeps that text and removes what is left beside it.
        QVERIFY(ini.writeInteger("Options", "Language", 1));
        QCOMPARE(readBytes(path_),
                 "[Options]\r\nScreenTop=" + taken.toLatin1() + "\r\nLanguage=1\r\n");
        QCOMPARE(entries(dir_.path()), QStringList{"config.ini"});
    } else {
        QCOMPARE(entries(dir_.path()).size(), files.size()); // nothing removed either
    }
}

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--hold") == 0) {
        return holdOpen(argv[2]);
    }
    QCoreApplication app(argc, argv);
    FileAccessWindowsTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "test_file_access_windows.moc"
