// The parts of the hidapi backend that need no device: text from hidapi, the sysfs path of a
// node's report descriptor, the bounded read, and the rule that only enumerated paths open.
#include "link/linux/hidapi_backend.h"
#include "link/linux/hidraw_support.h"
#include "support/link/link_io.h"

#include <QTemporaryDir>
#include <QtTest>

#include <fstream>

class TestHidapiBackend : public QObject {
    Q_OBJECT
private slots:
    void wideText_data();
    void wideText();
    void descriptorFile_data();
    void descriptorFile();
    void boundedRead();
    void usbPort_data();
    void usbPort();
    void opensOnlyEnumeratedPaths();
};

// On Linux wchar_t has 32 bits, so one wide character can hold any code point, and also values
// that are none.
void TestHidapiBackend::wideText_data() {
    QTest::addColumn<std::wstring>("wide");
    QTest::addColumn<std::u16string>("expected");
    QTest::newRow("ASCII") << std::wstring(L"Orvalin") << std::u16string(u"Orvalin");
    QTest::newRow("Polish letters")
        << std::wstring(L"Wy\u015bwietlacz") << std::u16string(u"Wy\u015bwietlacz");
    // 0x1F600 less 0x10000 is 0xF600; its upper ten bits, 0x3D, give 0xD83D and its lower ten,
    // 0x200, give 0xDE00.
    QTest::newRow("outside the BMP: surrogate pair")
        << std::wstring(1, wchar_t(0x1F600)) << std::u16string(u"\xD83D\xDE00");
    // A surrogate is only half of a UTF-16 pair and no character by itself, so it becomes U+FFFD,
    // the replacement character.
    QTest::newRow("lone surrogate replaced")
        << std::wstring(1, wchar_t(0xD800)) << std::u16string(u"\xFFFD");
    // The last code point is 0x10FFFF, so this is the first value past the end.
    QTest::newRow("beyond Unicode replaced")
        << std::wstring(1, wchar_t(0x110000)) << std::u16string(u"\xFFFD");
    // The limit counts UTF-16 units, not characters, so a character outside the BMP uses up two of
    // the 126.
    QTest::newRow("cut at 126 units") << std::wstring(200, L'x') << std::u16string(126, u'x');
    // 125 units of text and then a pair that does not fit whole: the pair is left out.
    QTest::newRow("no half pair at the cut")
        << (std::wstring(125, L'x') + wchar_t(0x1F600)) << std::u16string(125, u'x');
}

void TestHidapiBackend::wideText() {
    QFETCH(std::wstring, wide);
    QFETCH(std::u16string, expected);
    QVERIFY(hidlink::wideToUtf16(wide.c_str()) == expected);
    // A null pointer counts as empty text, so a caller may pass on a string that hidapi did not
    // supply.
    QVERIFY(hidlink::wideToUtf16(nullptr).empty());
}

// An empty expected text means that the path is refused. A path is taken only when digits alone
// follow "/dev/hidraw", up to its end.
void TestHidapiBackend::descriptorFile_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expected");
    QTest::newRow("hidraw node") << "/dev/hidraw3"
                                 << "/sys/class/hidraw/hidraw3/device/report_descriptor";
    QTest::newRow("no number") << "/dev/hidraw"
                               << "";
    QTest::newRow("trailing letters") << "/dev/hidraw3x"
                                      << "";
    QTest::newRow("other device") << "/dev/sda"
                                  << "";
    // The node's name becomes part of the sysfs path, where a ".." would lead to another
    // directory.
    QTest::newRow("parent reference") << "/dev/hidraw1/.."
                                      << "";
    QTest::newRow("empty") << ""
                           << "";
}

void TestHidapiBackend::descriptorFile() {
    QFETCH(QString, path);
    QFETCH(QString, expected);
    const auto file = hidlink::reportDescriptorFile(path.toStdString());
    // A missing result becomes a null QString, which compares equal to the empty text in the
    // table.
    QCOMPARE(file ? QString::fromStdString(*file) : QString(), expected);
}

void TestHidapiBackend::boundedRead() {
    QTemporaryDir dir;
    const std::string file = dir.filePath("descriptor").toStdString();
    // The stream is a temporary, closed at the end of this statement, so all 5000 bytes are in the
    // file before it is read.
    std::ofstream(file, std::ios::binary) << std::string(5000, '\x81');
    const auto data = hidlink::readFileBounded(file, hidlink::kMaxDescriptorBytes);
    // The file is longer than the limit, so the read must stop at the limit and return what it
    // has, not fail.
    QCOMPARE(data.size(), hidlink::kMaxDescriptorBytes);
    // A file that cannot be opened gives an empty result, the same as an empty file would.
    QVERIFY(hidlink::readFileBounded(dir.filePath("missing").toStdString(), 16).empty());
}

void TestHidapiBackend::usbPort_data() {
    QTest::addColumn<QString>("sysfs");
    QTest::addColumn<QString>("port");
    const QString pci = QStringLiteral("/sys/devices/pci0000:00/0000:00:14.0/usb1");
    // The port is a part of the path made of bus, dash and port numbers: 1-2.3 is bus 1, port 2,
    // then port 3 of the hub there. The part after it, with a colon, names an interface of that
    // device and is not the answer.
    QTest::newRow("behind a hub") << pci + "/1-2/1-2.3/1-2.3:1.0/0003:1234:5678.0007"
                                  << "1-2.3";
    QTest::newRow("root hub port") << pci + "/1-4/1-4:1.2/0003:1234:5678.0001"
                                   << "1-4";
    // Each hub on the way adds a part, 12-1, then 12-1.4, then 12-1.4.2, and the deepest one is
    // wanted. The bus number may have more than one digit.
    QTest::newRow("deep tree, bus 12")
        << "/sys/devices/platform/dummy_hcd.0/usb12/12-1/12-1.4/12-1.4.2/12-1.4.2:1.0/x"
        << "12-1.4.2";
    // The last part looks like that of a USB device, but no part of the path names a port, so the
    // result is empty.
    QTest::newRow("made through uhid") << "/sys/devices/virtual/misc/uhid/0003:1234:5678.0002"
                                       << "";
    QTest::newRow("Bluetooth") << "/sys/devices/virtual/misc/uhid/0005:046D:B019.0003"
                               << "";
    // Neither usb1 nor the interface 1-0:1.0 has the form of a port.
    QTest::newRow("root hub itself") << "/sys/devices/pci0000:00/usb1/1-0:1.0"
                                     << "";
    QTest::newRow("not a port: letters") << "/sys/devices/x/1-a/0003:1:2.3"
                                         << "";
    QTest::newRow("not a port: empty tier") << "/sys/devices/x/1-2..3/0003:1:2.3"
                                            << "";
    QTest::newRow("not a port: trailing dot") << "/sys/devices/x/1-2./y"
                                              << "";
    // This part has the right form, but at 42 characters it is too long to be taken.
    QTest::newRow("overlong part left out") << "/sys/devices/x/1-" + QString(40, '1') + "/y"
                                            << "";
    QTest::newRow("empty") << ""
                           << "";
}

// Where a device is plugged in, from the resolved sysfs path of its node's device.
void TestHidapiBackend::usbPort() {
    QFETCH(QString, sysfs);
    QFETCH(QString, port);
    QCOMPARE(QString::fromStdString(hidlink::usbPortOf(sysfs.toStdString())), port);
}

void TestHidapiBackend::opensOnlyEnumeratedPaths() {
    hidlink::HidapiBackend backend;
    // The list depends on the machine and may be empty, in which case the loop checks nothing; the
    // refusals below do not need a device.
    const auto present = backend.enumerate();
    for (const auto& info : present) {
        QVERIFY(!info.path.empty());
    }
    // Paths that no enumeration returned are refused without asking hidapi.
    QVERIFY(!testsupport::openPath(backend, "/dev/null"));
    // The form of the name is right here, so it is the missing entry in the enumeration that must
    // lead to the refusal.
    QVERIFY(!testsupport::openPath(backend, "/dev/hidraw999"));
    QVERIFY(!testsupport::openPath(backend, ""));
}

QTEST_GUILESS_MAIN(TestHidapiBackend)
#include "test_hidapi_backend.moc"
