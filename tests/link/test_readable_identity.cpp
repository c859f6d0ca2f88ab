// The identity people tell displays apart by: the serial number, else the location, and only
// what of either can be shown on one line and in one field.
#include "link/contract/readable_identity.h"

#include <QTest>

using hidlink::HidDeviceInfo;

// Checks, row by row, how a device's serial number and location become one short line of text. The
// table feeds one test slot, which fills a HidDeviceInfo and compares the result as Unicode text.
// Input that is not valid UTF-8 has its own slot, since a QString column holds UTF-16 and can't
// carry such bytes.
class ReadableIdentityTest : public QObject {
    Q_OBJECT
private slots:
    void choosesAndCleans_data() {
        QTest::addColumn<QString>("serial");
        QTest::addColumn<QString>("location");
        QTest::addColumn<QString>("identity");
        QTest::newRow("serial wins") << "SN-0042"
                                     << "1-2.3"
                                     << "SN-0042";
        QTest::newRow("no serial: location") << ""
                                             << "1-2.3"
                                             << "1-2.3";
        QTest::newRow("neither") << ""
                                 << ""
                                 << "";
        // The serial isn't empty here, but nothing of it is left once cleaned, so the choice has
        // to rest on the cleaned text.
        QTest::newRow("blank serial: location") << " \t\r\n"
                                                << "1-2.3"
                                                << "1-2.3";
        // Tab and newline vanish without leaving a space, unlike the blanks folded below. Only the
        // escape character itself goes; the printable "[2J" after it stays.
        QTest::newRow("control characters dropped") << QStringLiteral("SN\t1\n2\x1b[2J\x7f") << ""
                                                    << "SN12[2J";
        QTest::newRow("C1 control dropped") << QStringLiteral("A\u0085B\u009bC") << ""
                                            << "ABC";
        QTest::newRow("bidirectional override dropped") << QStringLiteral("ab\u202Ecd\u200B") << ""
                                                        << "abcd";
        QTest::newRow("line separators dropped") << QStringLiteral("a\u2028b\u2029c") << ""
                                                 << "abc";
        // The four blanks between A and B, two of them non-ASCII, become one plain space.
        QTest::newRow("blanks folded and trimmed") << QStringLiteral("  A \u00A0\u3000 B  ") << ""
                                                   << "A B";
        QTest::newRow("replacement character dropped") << QStringLiteral("S\uFFFDN") << ""
                                                       << "SN";
        QTest::newRow("non-ASCII kept") << QStringLiteral("Zażółć-7") << ""
                                        << "Zażółć-7";
        QTest::newRow("pair kept") << QStringLiteral("x\U0001F600y") << ""
                                   << "x\U0001F600y";
        // Neither half has its partner: the high one is followed by A, the low one preceded by it.
        QTest::newRow("lone surrogate dropped")
            << QString(QChar(0xD800)) + "A" + QChar(0xDC00) << ""
            << "A";
        QTest::newRow("path characters are left to whoever makes a file name")
            << "../../etc/passwd"
            << ""
            << "../../etc/passwd";
        QTest::newRow("emulator id with a tab") << ""
                                                << "d\t1"
                                                << "d1";
        QTest::newRow("cut at 64") << QString(70, 'x') << "" << QString(64, 'x');
        // U+0105 takes two bytes in UTF-8, so the 64 characters kept are 128 bytes of result.
        QTest::newRow("cut counts characters, not units")
            << QString(70, QChar(0x0105)) << "" << QString(64, QChar(0x0105));
        // After folding, the 64th character is the space before "yz"; cutting there would end the
        // text in a blank, so 63 remain.
        QTest::newRow("blank at the cut not left at the end") << QString(63, 'x') + "  yz"
                                                              << "" << QString(63, 'x');
    }

    void choosesAndCleans() {
        QFETCH(QString, serial);
        QFETCH(QString, location);
        QFETCH(QString, identity);
        HidDeviceInfo info;
        info.serialNumber = serial.toStdU16String();
        info.location = location.toStdString();
        QCOMPARE(QString::fromStdString(hidlink::readableIdentity(info)), identity);
    }

    // Text from the system is not always valid UTF-8 or UTF-16; nothing invalid gets through.
    void invalidUtf8Location() {
        HidDeviceInfo info;
        // The literal is split because "\xfe2" would be read as a single hex escape. The length
        // counts 1, -, the two invalid bytes and 2.
        info.location = std::string("1-\xff\xfe"
                                    "2",
                                    5);
        QCOMPARE(hidlink::readableIdentity(info), std::string("1-2"));
    }
};

QTEST_GUILESS_MAIN(ReadableIdentityTest)
#include "test_readable_identity.moc"
