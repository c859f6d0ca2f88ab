// config.ini access: reading whole numbers, and writing one key while every other byte stays.
#include "config/ini_file.h"
#include "support/files.h"

#include <QtTest>

#include <unistd.h>

using config::IniFile;

using testsupport::readBytes;
using testsupport::writeBytes;

// Checks IniFile against real files in a temporary folder: numbers and texts are looked up by
// section and key, and a write may change only the lines it concerns. Qt Test pairs a slot ending
// in _data with the slot of the plain name, runs the latter once per row and calls init() before
// each run. The slots share dir_, where files other than config.ini stay behind from one slot to
// the next, so the slots' order matters to the folder listing in createsMissingFileInOrder().
// Links, refused paths, large files and text values follow the plain cases.
class IniFileTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void readInteger_data();
    void readInteger();
    void readWhenFileMissingOrNoFile();
    void write_data();
    void write();
    void createsMissingFileInOrder();
    void severalKeysAsOneByOne_data();
    void severalKeysAsOneByOne();
    void writeThroughSymlinkKeepsLinkAndMode();
    void hardLinkedFileIsWrittenInPlace();
    void unwritablePathsReportFalse();
    void oversizedFileIsRefused();
    void largeFileStillWorks();
    void textEntriesInTwoSections();

private:
    // Lives as long as the test object and is deleted with its contents when that object goes.
    QTemporaryDir dir_;
    QString path_;
};

// Runs before every slot and every data row, so each starts without config.ini. Where path_ is a
// symlink, remove() takes away the link and not the file behind it.
void IniFileTest::init() {
    QVERIFY(dir_.isValid());
    path_ = dir_.filePath("config.ini");
    QFile::remove(path_);
}

// Unreadable rows carry 0 in the value column only as a filler; readInteger() does not compare it.
void IniFileTest::readInteger_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("readable");
    QTest::addColumn<int>("value");
    const QByteArray opts = "[Options]\n";
    QTest::newRow("decimal") << opts + "ScreenTop=100\n"
                             << "Options"
                             << "ScreenTop" << true << 100;
    QTest::newRow("negative") << opts + "ScreenLeft=-1\n"
                              << "Options"
                              << "ScreenLeft" << true << -1;
    QTest::newRow("plus sign") << opts + "Language=+1\n"
                               << "Options"
                               << "Language" << true << 1;
    // 0x64 is 6 * 16 + 4 = 100.
    QTest::newRow("hex") << opts + "ScreenTop=0x64\n"
                         << "Options"
                         << "ScreenTop" << true << 100;
    QTest::newRow("hex upper") << opts + "ScreenTop=0X7fffFFFF\n"
                               << "Options"
                               << "ScreenTop" << true << 0x7FFFFFFF;
    // One more than the largest int. Hex is read as a plain number and not as a 32-bit pattern, so
    // this does not turn into -2147483648.
    QTest::newRow("hex too big") << opts + "ScreenTop=0x80000000\n"
                                 << "Options"
                                 << "ScreenTop" << false << 0;
    QTest::newRow("hex without digits") << opts + "ScreenTop=0x\n"
                                        << "Options"
                                        << "ScreenTop" << false << 0;
    QTest::newRow("hex bad digit") << opts + "ScreenTop=0x1g\n"
                                   << "Options"
                                   << "ScreenTop" << false << 0;
    QTest::newRow("hex with sign") << opts + "ScreenTop=0x-5\n"
                                   << "Options"
                                   << "ScreenTop" << false << 0;
    QTest::newRow("text") << opts + "ScreenLeft=left\n"
                          << "Options"
                          << "ScreenLeft" << false << 0;
    QTest::newRow("number then text") << opts + "ScreenLeft=12px\n"
                                      << "Options"
                                      << "ScreenLeft" << false << 0;
    QTest::newRow("empty value") << opts + "ScreenLeft=\n"
                                 << "Options"
                                 << "ScreenLeft" << false << 0;
    QTest::newRow("decimal too big") << opts + "ScreenLeft=2147483648\n"
                                     << "Options"
                                     << "ScreenLeft" << false << 0;
    // The literal needs LL because 2147483648 does not fit an int before the minus is applied; the
    // result does fit and is the lowest value accepted.
    QTest::newRow("int min") << opts + "ScreenLeft=-2147483648\n"
                             << "Options"
                             << "ScreenLeft" << true << int(-2147483648LL);
    // Blanks may stand inside the brackets, around the name, around '=' and before the CR, and
    // none of them counts as part of a name or value.
    QTest::newRow("blanks trimmed")
        << QByteArray(" [ Options ] \r\n\t ScreenTop \t=\t 42 \r\n") << "Options"
        << "ScreenTop" << true << 42;
    QTest::newRow("names ignore case") << QByteArray("[OPTIONS]\nscreentop=7\n") << "Options"
                                       << "ScreenTop" << true << 7;
    QTest::newRow("key missing") << opts + "ScreenLeft=1\n"
                                 << "Options"
                                 << "ScreenTop" << false << 0;
    QTest::newRow("section missing") << QByteArray("[Other]\nScreenTop=5\n") << "Options"
                                     << "ScreenTop" << false << 0;
    QTest::newRow("key of another section")
        << QByteArray("[Other]\nScreenTop=5\n[Options]\n") << "Options"
        << "ScreenTop" << false << 0;
    QTest::newRow("key before any section") << QByteArray("ScreenTop=5\n[Options]\n") << "Options"
                                            << "ScreenTop" << false << 0;
    QTest::newRow("first key wins") << opts + "ScreenTop=1\nScreenTop=2\n"
                                    << "Options"
                                    << "ScreenTop" << true << 1;
    QTest::newRow("no line end at all") << QByteArray("[Options]\nLanguage=1") << "Options"
                                        << "Language" << true << 1;
    // The line splits at the first '=', which leaves "=3" as the value, and that is not a number.
    QTest::newRow("value with '='") << opts + "ScreenTop==3\n"
                                    << "Options"
                                    << "ScreenTop" << false << 0;
    QTest::newRow("comment line") << opts + ";ScreenTop=3\n"
                                  << "Options"
                                  << "ScreenTop" << false << 0;
}

void IniFileTest::readInteger() {
    QFETCH(QByteArray, file);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(bool, readable);
    QFETCH(int, value);
    QVERIFY(writeBytes(path_, file));
    const IniFile ini(path_);
    const auto got = ini.readInteger(section, key);
    QCOMPARE(got.has_value(), readable);
    if (readable) {
        QCOMPARE(*got, value);
    }
    // The fallback 2 differs from every value expected in the rows and from the filler 0, so a
    // fallback returned for a readable key, or a 0 returned for an unreadable one, fails here.
    QCOMPARE(ini.readInteger(section, key, 2), readable ? value : 2);
}

void IniFileTest::readWhenFileMissingOrNoFile() {
    QVERIFY(!IniFile(path_).exists());
    QVERIFY(!IniFile(path_).readInteger("Options", "Language"));
    QVERIFY(!IniFile(dir_.path()).readInteger("Options", "Language")); // a folder
    // The device never reports an end, so it has to be turned down by its type before anything
    // tries to read it whole.
    QVERIFY(!IniFile("/dev/zero").readInteger("Options", "Language")); // not a regular file
}

void IniFileTest::write_data() {
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("value");
    QTest::addColumn<QByteArray>("after");
    // Holds a ScreenTop of its own in [Other], with blanks around the value, so a write that looks
    // beyond [Options] or tidies up other lines shows in the comparison.
    const QByteArray rest = "; kept as is\n\n[Other]\nScreenTop = 9 \n";
    QTest::newRow("replace in place")
        << "[Options]\nScreenTop=1\nLanguage = 0 \n" + rest << "Language" << 1
        << "[Options]\nScreenTop=1\nLanguage = 1 \n" + rest;
    // No comments after a value: all of "0 ; note" is the value, and all of it is replaced.
    QTest::newRow("no inline comments") << QByteArray("[Options]\nLanguage=0 ; note\n")
                                        << "Language" << 1 << QByteArray("[Options]\nLanguage=1\n");
    // Section and key match without regard to case, but the file's own spelling, the tabs and the
    // CRLF stay; only 12 becomes -300.
    QTest::newRow("replace keeps key spelling")
        << QByteArray("[options]\r\nSCREENTOP\t=\t12\t\r\n") << "ScreenTop" << -300
        << QByteArray("[options]\r\nSCREENTOP\t=\t-300\t\r\n");
    QTest::newRow("replace empty value") << QByteArray("[Options]\nLanguage=\nX=1\n") << "Language"
                                         << 0 << QByteArray("[Options]\nLanguage=0\nX=1\n");
    // The comment at the start of rest still belongs to [Options], yet the new key goes right
    // after ScreenTop=1. Blank lines and comments at the end of a section therefore do not count
    // as its last line.
    QTest::newRow("add key after last line of section")
        << "[Options]\nScreenTop=1\n\n" + rest << "Language" << 2
        << "[Options]\nScreenTop=1\nLanguage=2\n\n" + rest;
    QTest::newRow("add key keeps CRLF")
        << QByteArray("[Options]\r\nScreenTop=1\r\n\r\n[Other]\r\nA=1\r\n") << "ScreenLeft" << 5
        << QByteArray("[Options]\r\nScreenTop=1\r\nScreenLeft=5\r\n\r\n[Other]\r\nA=1\r\n");
    // The old last line first gets the CRLF used elsewhere in the file, and the new last line is
    // left without an end, as the old one was.
    QTest::newRow("add key at end without line end")
        << QByteArray("[Options]\r\nScreenTop=1") << "Language" << 1
        << QByteArray("[Options]\r\nScreenTop=1\r\nLanguage=1");
    QTest::newRow("add key to empty last section")
        << QByteArray("x\n[Options]") << "Language" << 0 << QByteArray("x\n[Options]\nLanguage=0");
    QTest::newRow("add section at end")
        << rest << "ScreenTop" << 100 << rest + "[Options]\nScreenTop=100\n";
    // Unlike a key added to an unfinished last line, a section added at the end closes its own
    // last line.
    QTest::newRow("add section after missing line end")
        << QByteArray("[Other]\r\nA=1") << "ScreenTop" << 0
        << QByteArray("[Other]\r\nA=1\r\n[Options]\r\nScreenTop=0\r\n");
    // Reading stops at the first section of a name too, so a value written to the second [Options]
    // would not be found again by the read at the end of write().
    QTest::newRow("only the first section of the name")
        << QByteArray("[Options]\nA=1\n[Options]\nLanguage=0\n") << "Language" << 1
        << QByteArray("[Options]\nA=1\nLanguage=1\n[Options]\nLanguage=0\n");
    // These bytes are not valid UTF-8, so passing the file through a text conversion would alter
    // them. The literal is split because a hex escape takes in every hex digit after it, and the d
    // would become part of \xf3.
    QTest::newRow("other bytes untouched")
        << QByteArray("\xef\xbb\xbf;\xb3\xf3"
                      "d\xbc\n[Options]\nLanguage=1\n\x01\x7f z=\xff\n")
        << "Language" << 0
        << QByteArray("\xef\xbb\xbf;\xb3\xf3"
                      "d\xbc\n[Options]\nLanguage=0\n\x01\x7f z=\xff\n");
}

void IniFileTest::write() {
    QFETCH(QByteArray, before);
    QFETCH(QString, key);
    QFETCH(int, value);
    QFETCH(QByteArray, after);
    QVERIFY(writeBytes(path_, before));
    IniFile ini(path_);
    QVERIFY(ini.writeInteger("Options", key, value));
    QCOMPARE(readBytes(path_), after);
    QCOMPARE(ini.readInteger("Options", key), std::optional<int>(value));
}

void IniFileTest::createsMissingFileInOrder() {
    IniFile ini(path_);
    QVERIFY(ini.writeInteger("Options", "ScreenTop", 0));
    QVERIFY(ini.exists());
    QVERIFY(ini.writeInteger("Options", "ScreenLeft", 0));
    QVERIFY(ini.writeInteger("Options", "Language", 0));
    // A key already there is replaced where it stands, so ScreenTop stays first although it is
    // written last.
    QVERIFY(ini.writeInteger("Options", "ScreenTop", 100));
    QCOMPARE(readBytes(path_), QByteArray("[Options]\nScreenTop=100\nScreenLeft=0\nLanguage=0\n"));
    // No temporary file may be left beside config.ini. This holds only while the slots that put
    // other files into dir_ are declared after this one.
    QCOMPARE(QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"config.ini"});
}

void IniFileTest::severalKeysAsOneByOne_data() {
    QTest::addColumn<QByteArray>("before"); // null: no file
    QTest::newRow("no file") << QByteArray();
    // Empty but not null, which is how severalKeysAsOneByOne() tells an empty file from a missing
    // one.
    QTest::newRow("empty file") << QByteArray("");
    QTest::newRow("all keys there, other order")
        << QByteArray("[Options]\r\nLanguage=1\r\nX=2\r\nScreenLeft=3\r\nScreenTop=4\r\n");
    QTest::newRow("some keys missing, last line without end")
        << QByteArray("; c\n[Options]\nScreenLeft=3\n[Other]\nA=1");
    QTest::newRow("no such section, no line end") << QByteArray("[Other]\nScreenTop=9");
    QTest::newRow("the section twice") << QByteArray("[Options]\nA=1\n[Options]\nLanguage=0\n");
}

// One rewrite with several keys gives the file the bytes that one write per key gives.
void IniFileTest::severalKeysAsOneByOne() {
    QFETCH(QByteArray, before);
    const QString oneByOne = dir_.filePath("one-by-one.ini");
    // init() clears only path_, so this second file is still there from the row before.
    QFile::remove(oneByOne);
    if (!before.isNull()) {
        QVERIFY(writeBytes(path_, before));
        QVERIFY(writeBytes(oneByOne, before));
    }
    // In the row with some keys missing, ScreenLeft=3 becomes 2147483647 in its place, while the
    // two other keys are added to [Options] ahead of [Other].
    const IniFile::Integers values = {
        {"ScreenTop", -5}, {"ScreenLeft", 0x7fffffff}, {"Language", 1}};
    QVERIFY(IniFile(path_).writeIntegers("Options", values));
    IniFile each(oneByOne);
    for (const auto& [key, value] : values) {
        QVERIFY(each.writeInteger("Options", key, value));
    }
    QCOMPARE(readBytes(path_), readBytes(oneByOne));
    // The two files are only compared with each other above; this ties the result to a known
    // value.
    QCOMPARE(IniFile(path_).readInteger("Options", "ScreenLeft"), std::optional<int>(0x7fffffff));
}

void IniFileTest::writeThroughSymlinkKeepsLinkAndMode() {
    const QString target = dir_.filePath("real.ini");
    QVERIFY(writeBytes(target, "[Options]\nLanguage=0\n"));
    // Differs from what a newly created file would usually get, so a replacement that does not
    // carry the mode over is noticed.
    const auto mode = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup;
    QVERIFY(QFile::setPermissions(target, mode));
    QVERIFY(QFile::link(target, path_));
    QVERIFY(IniFile(path_).writeInteger("Options", "Language", 1));
    // Renaming a new file onto path_ itself would leave a regular file here and the old text in
    // the target.
    QVERIFY(QFileInfo(path_).isSymLink());
    QCOMPARE(readBytes(target), QByteArray("[Options]\nLanguage=1\n"));
    // Qt also reports the rights of the current user, in the 0x0F00 bits, and the mask drops them:
    // 0x6640 becomes 0x6040, which is mode.
    QCOMPARE(QFile::permissions(target) & 0xF0FF, mode); // owner, group, others
}

// Replacing the file by a new one would give path_ the new text and leave the other name with the
// old one. Both names show the same bytes only if the existing file itself is rewritten.
void IniFileTest::hardLinkedFileIsWrittenInPlace() {
    const QString other = dir_.filePath("other-name.ini");
    QVERIFY(writeBytes(path_, "[Options]\nScreenTop=12345\nLanguage=1\n"));
    QCOMPARE(::link(QFile::encodeName(path_).constData(), QFile::encodeName(other).constData()), 0);
    IniFile ini(path_);
    // 12345 to 7 saves four bytes, so the file must also be cut, or four old bytes would remain at
    // its end. The next write covers the opposite case, growing past the old end.
    QVERIFY(ini.writeInteger("Options", "ScreenTop", 7)); // the file gets shorter
    QVERIFY(ini.writeInteger("Options", "ScreenLeft", 3));
    const QByteArray expected = "[Options]\nScreenTop=7\nLanguage=1\nScreenLeft=3\n";
    QCOMPARE(readBytes(path_), expected);
    QCOMPARE(readBytes(other), expected); // still one file under two names
}

void IniFileTest::unwritablePathsReportFalse() {
    // Root may write nearly everywhere, so the refusals here come from the path itself.
    const QString folder = dir_.filePath("folder.ini");
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(!IniFile(folder).writeInteger("Options", "Language", 1));
    QVERIFY(writeBytes(path_, "[Options]\nLanguage=0\n"));
    // Uses a regular file as if it were a folder; its text is compared afterwards to show that the
    // attempt left it alone.
    QVERIFY(!IniFile(path_ + "/config.ini").writeInteger("Options", "Language", 1));
    // A missing parent folder is not created on the way.
    QVERIFY(!IniFile(dir_.filePath("missing/config.ini")).writeInteger("Options", "Language", 1));
    QCOMPARE(readBytes(path_), QByteArray("[Options]\nLanguage=0\n"));
    const QString dangling = dir_.filePath("dangling.ini");
    // The link's target lies in a folder that does not exist, so the write can neither follow the
    // link nor report success by some other route.
    QVERIFY(QFile::link(dir_.filePath("nowhere/x.ini"), dangling));
    QVERIFY(!IniFile(dangling).writeInteger("Options", "Language", 1));
}

// The key stands in the first bytes, yet the file is refused as a whole. Together with
// largeFileStillWorks() this places the limit somewhere above 10 MiB and below 17 MiB.
void IniFileTest::oversizedFileIsRefused() {
    QFile f(path_);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QVERIFY(f.write("[Options]\nLanguage=1\n") > 0);
    QVERIFY(f.resize(17 * 1024 * 1024)); // a sparse file of 17 MiB
    f.close();
    IniFile ini(path_);
    QVERIFY(!ini.readInteger("Options", "Language"));
    QVERIFY(!ini.writeInteger("Options", "Language", 0));
    // The refused write must not have shortened the file to the part that holds text.
    QCOMPARE(QFileInfo(path_).size(), qint64(17 * 1024 * 1024));
}

void IniFileTest::largeFileStillWorks() {
    QByteArray big;
    // The loop overshoots by less than one 47-byte line, so 64 spare bytes are enough to avoid a
    // second allocation.
    big.reserve(10 * 1024 * 1024 + 64);
    const QByteArray line = "Key=0123456789abcdef0123456789abcdef0123456789\n";
    while (big.size() < 10 * 1024 * 1024) {
        big += line;
    }
    QVERIFY(writeBytes(path_, "[Bulk]\n" + big + "[Options]\nLanguage=1\n"));
    IniFile ini(path_);
    // The section comes after all the filler, so the file has to be searched to its end.
    QCOMPARE(ini.readInteger("Options", "Language"), std::optional<int>(1));
    QVERIFY(ini.writeInteger("Options", "ScreenTop", 3));
    QCOMPARE(readBytes(path_), "[Bulk]\n" + big + "[Options]\nLanguage=1\nScreenTop=3\n");
}

// Text values in two sections, in one rewrite: other lines keep their bytes, a value is read
// back whole (UTF-8, blanks around it dropped), and a value with a line break is refused with
// nothing written.
void IniFileTest::textEntriesInTwoSections() {
    QVERIFY(writeBytes(path_, "; kept\r\n[Options]\r\nLanguage=1\r\n[Recent]\r\nFile1 = /old\r\n"));
    IniFile ini(path_);
    // One entry adds a key in the middle of the file, one replaces a value and keeps the blanks
    // around its '=', and one adds a key with an empty value.
    QVERIFY(ini.writeEntries({{"Options", "ReadOnConnect", "1"},
                              {"Recent", "File1", "/home/łukasz/a b.tarvikcfg"},
                              {"Recent", "File2", ""}}));
    QCOMPARE(readBytes(path_),
             QByteArray("; kept\r\n[Options]\r\nLanguage=1\r\nReadOnConnect=1\r\n[Recent]\r\n"
                        "File1 = /home/\xc5\x82ukasz/a b.tarvikcfg\r\nFile2=\r\n"));
    QCOMPARE(ini.readText("Recent", "File1"), std::optional<QString>("/home/łukasz/a b.tarvikcfg"));
    // An empty value is still a value: File2 gives an empty string, while File3, which is not in
    // the file, gives nothing.
    QCOMPARE(ini.readText("Recent", "File2"), std::optional<QString>(""));
    QCOMPARE(ini.readText("Recent", "File3"), std::nullopt);
    QCOMPARE(ini.readInteger("Options", "ReadOnConnect"), std::optional<int>(1));

    const QByteArray before = readBytes(path_);
    // Written as it is, this value would end at "/a" and its second half would become a section
    // header, moving the lines after it into another section.
    QVERIFY(!ini.writeEntries({{"Recent", "File1", "/a\n[Options]"}}));
    // A lone CR is refused as well, not only LF.
    QVERIFY(!ini.writeEntries({{"Recent", "File1", "/a\rb"}}));
    QCOMPARE(readBytes(path_), before);
}

// Runs the slots with a QCoreApplication, so no display is needed. The .moc include below is
// required because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(IniFileTest)
#include "test_ini_file.moc"
