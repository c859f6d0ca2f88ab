// What the Windows listing makes of the facts it reads, tested on every platform: the texts the
// system fills into fixed buffers, which interfaces reach the list and which may be opened for
// reading and writing, and the identity that tells a device plugged in again on the same path
// from the one before.
#include "link/windows/hid_interface_facts.h"

#include <QtTest>

#include <algorithm>
#include <memory>
#include <optional>

using hidlink::describeInterface;
using hidlink::HidInterfaceFacts;
using hidlink::InterfaceChanges;
using hidlink::interfaceKey;
using hidlink::textWithin;

class TestHidInterfaceFacts : public QObject {
    Q_OBJECT
private slots:
    void textInBuffer_data();
    void textInBuffer();
    void description_data();
    void description();
    void locationInBuffer();
    void keyIgnoresCaseOfPath();
    void changesGiveNewIdentity();
};

namespace {

// A path as the system's listing spells it.
const char16_t kPath[] = u"\\\\?\\hid#vid_1234&pid_5678#7&1a2b3c4d&0&0000#"
                         u"{4d1e55b2-f16f-11cf-88cb-001111000030}";

HidInterfaceFacts displayFacts() {
    HidInterfaceFacts f;
    f.path = kPath;
    f.identified = true;
    f.vendorId = 0x1234;
    f.productId = 0x5678;
    f.product = u"Orvalin";
    f.inputReportLength = 65;
    f.outputReportLength = 65;
    f.serialNumber = u"SN-0042";
    f.location = "Port_#0002.Hub_#0001";
    return f;
}

} // namespace

void TestHidInterfaceFacts::textInBuffer_data() {
    QTest::addColumn<QString>("buffer"); // the whole buffer, NULs included
    QTest::addColumn<int>("maxUnits");
    QTest::addColumn<QString>("expected");

    QTest::newRow("ends at the first NUL")
        << QString::fromUtf16(u"Orvalin\0junk", 12) << 126 << QStringLiteral("Orvalin");
    QTest::newRow("a full buffer without NUL is read to its end, no further")
        << QStringLiteral("Orvalin") << 126 << QStringLiteral("Orvalin");
    QTest::newRow("cut at the longest text kept")
        << QStringLiteral("Orvalin Orvalin") << 7 << QStringLiteral("Orvalin");
    QTest::newRow("NUL first") << QString::fromUtf16(u"\0Orvalin", 8) << 126 << QString();
    QTest::newRow("empty buffer") << QString() << 126 << QString();
}

void TestHidInterfaceFacts::textInBuffer() {
    QFETCH(QString, buffer);
    QFETCH(int, maxUnits);
    QFETCH(QString, expected);
    // The buffer is copied so that nothing lies behind its end: a read past it would be seen by
    // AddressSanitizer.
    const std::u16string units = buffer.toStdU16String();
    const auto copy = std::make_unique<char16_t[]>(units.size());
    std::copy(units.begin(), units.end(), copy.get());
    const std::u16string text =
        textWithin(copy.get(), units.size(), static_cast<std::size_t>(maxUnits));
    QCOMPARE(QString::fromStdU16String(text), expected);
    QCOMPARE(textWithin(nullptr, 5, 5), std::u16string());
}

void TestHidInterfaceFacts::description_data() {
    QTest::addColumn<QString>("product");
    QTest::addColumn<bool>("identified");
    QTest::addColumn<bool>("answered"); // the product string came in time
    QTest::addColumn<bool>("listed");
    QTest::addColumn<bool>("readWrite");

    QTest::newRow("the display") << "Orvalin" << true << true << true << true;
    QTest::newRow("other case is not the display") << "orvalin" << true << true << true << false;
    QTest::newRow("trailing blank is not the display")
        << "Orvalin " << true << true << true << false;
    QTest::newRow("no product string: listed, never opened") << "" << true << true << true << false;
    QTest::newRow("ids unreadable: never listed") << "Orvalin" << false << true << false << false;
    QTest::newRow("no answer in time: left out of this listing")
        << "" << true << false << false << false;
}

void TestHidInterfaceFacts::description() {
    QFETCH(QString, product);
    QFETCH(bool, identified);
    QFETCH(bool, answered);
    QFETCH(bool, listed);
    QFETCH(bool, readWrite);

    HidInterfaceFacts facts = displayFacts();
    facts.product = product.toStdU16String();
    facts.identified = identified;
    facts.answered = answered;
    const std::optional<hidlink::HidDeviceInfo> info = describeInterface(facts, "3");
    QCOMPARE(info.has_value(), listed);
    if (!info) {
        return;
    }
    QCOMPARE(info->readWrite, readWrite);
    QCOMPARE(QString::fromStdString(info->path), QString::fromStdU16String(kPath));
    QCOMPARE(info->identity, std::string("3"));
    QCOMPARE(info->product, facts.product);
    QCOMPARE(info->vendorId, std::uint16_t(0x1234));
    QCOMPARE(info->productId, std::uint16_t(0x5678));
    // The system counts the report ID byte in, as the link does.
    QCOMPARE(info->inputReportLength, std::uint16_t(65));
    QCOMPARE(info->outputReportLength, std::uint16_t(65));
    QVERIFY(info->serialNumber == u"SN-0042");
    QCOMPARE(info->location, std::string("Port_#0002.Hub_#0001"));

    HidInterfaceFacts noPath = facts;
    noPath.path.clear();
    QVERIFY(!describeInterface(noPath, "3"));
}

// The location the system fills in: up to its NUL, at most kMaxLocationUnits, as UTF-8; a full
// buffer is never read past its end.
void TestHidInterfaceFacts::locationInBuffer() {
    const std::u16string port = u"Port_#0002.Hub_#0001";
    std::u16string buffer = port + u'\0' + u"junk";
    QCOMPARE(hidlink::boundedLocation(buffer.data(), buffer.size()),
             std::string("Port_#0002.Hub_#0001"));
    const std::u16string polish = u"Gniazdo \u0105";
    QCOMPARE(QString::fromStdString(hidlink::boundedLocation(polish.data(), polish.size())),
             QString::fromStdU16String(polish));
    const std::u16string longText(300, u'x');
    QCOMPARE(hidlink::boundedLocation(longText.data(), longText.size()),
             std::string(hidlink::kMaxLocationUnits, 'x'));
    const auto full = std::make_unique<char16_t[]>(4);
    std::fill(full.get(), full.get() + 4, u'y');
    QCOMPARE(hidlink::boundedLocation(full.get(), 4), std::string("yyyy"));
    QCOMPARE(hidlink::boundedLocation(nullptr, 4), std::string());
}

// The listing, the device-change notice and the path kept as UTF-8 in a device description
// name the same interface; the backend finds each by this key.
void TestHidInterfaceFacts::keyIgnoresCaseOfPath() {
    const std::u16string listed = u"\\\\?\\hid#vid_1234&pid_5678#7&1a2b&0&0000#{4d1e}\u00e9";
    const std::u16string noticed = u"\\\\?\\HID#VID_1234&PID_5678#7&1A2B&0&0000#{4D1E}\u00e9";
    QCOMPARE(interfaceKey(noticed), interfaceKey(listed));
    QCOMPARE(interfaceKey(QString::fromStdU16String(listed).toStdString()), interfaceKey(listed));
    QVERIFY(interfaceKey(u"\\\\?\\hid#vid_1234&pid_5679") != interfaceKey(listed));
}

void TestHidInterfaceFacts::changesGiveNewIdentity() {
    InterfaceChanges changes;
    const std::u16string path = kPath;
    const std::string before = changes.identityOf(path);
    QCOMPARE(changes.identityOf(path), before); // stable while nothing happens

    // Removed and plugged in again before the list is looked at: two notices, in the
    // notice's own spelling of the path.
    const std::u16string upper = QString::fromStdU16String(path).toUpper().toStdU16String();
    changes.noteChange(upper);
    changes.noteChange(upper);
    const std::string after = changes.identityOf(path);
    QVERIFY(after != before);

    changes.noteChange(u"\\\\?\\hid#vid_aaaa&pid_bbbb#1");
    QCOMPARE(changes.identityOf(path), after); // another interface's change leaves it alone
}

QTEST_GUILESS_MAIN(TestHidInterfaceFacts)
#include "test_hid_interface_facts.moc"
