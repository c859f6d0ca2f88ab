#include "link/linux/report_descriptor.h"

#include <QtTest>

#include <vector>

using hidlink::parseReportLengths;

class TestReportDescriptor : public QObject {
    Q_OBJECT
private slots:
    void lengths_data();
    void lengths();
    void everyTruncationStopsSafely_data();
    void everyTruncationStopsSafely();
};

namespace {

std::vector<std::uint8_t> fromHex(const char* hex) {
    const QByteArray raw = QByteArray::fromHex(QByteArray(hex));
    return {raw.begin(), raw.end()};
}

// A vendor-defined page: report ID 1, 64 bytes in and 64 bytes out.
const char* const kVendor64 = "0600ff 0901 a101 8501 1500 26ff00 7508 9540"
                              " 0901 8102 0901 9102 c0";

// The boot keyboard: no report IDs; 8 bytes in (modifiers, reserved, 6 keys), 1 byte out (LEDs).
const char* const kBootKeyboard =
    "0501 0906 a101 0507 19e0 29e7 1500 2501 7501 9508 8102 9501 7508 8101"
    " 9505 7501 0508 1901 2905 9102 9501 7503 9101 9506 7508 1500 2565 0507"
    " 1900 2965 8100 c0";

// Several report IDs: input 1 (8 bytes) and 2 (32 bytes), output 3 (16), feature 4 (2).
const char* const kSeveralIds = "0600ff 0901 a101"
                                " 8501 7508 9508 0901 8102"
                                " 8502 9520 0901 8102"
                                " 8503 9510 0901 9102"
                                " 8504 9502 0901 b102 c0";

} // namespace

void TestReportDescriptor::lengths_data() {
    QTest::addColumn<QByteArray>("hex");
    QTest::addColumn<int>("input");
    QTest::addColumn<int>("output");
    QTest::addColumn<int>("feature");
    QTest::addColumn<bool>("numbered");

    QTest::newRow("vendor 64 bytes, report ID 1") << QByteArray(kVendor64) << 65 << 65 << 0 << true;
    QTest::newRow("boot keyboard, no report IDs")
        << QByteArray(kBootKeyboard) << 9 << 2 << 0 << false;
    QTest::newRow("several report IDs: largest counts")
        << QByteArray(kSeveralIds) << 33 << 17 << 3 << true;
    // Push keeps size 8 x 4; after Pop the second input is 32 bits again: 20 + 4 bytes.
    QTest::newRow("push and pop") << QByteArray("7508 9504 a4 7510 950a 8102 b4 8102") << 25 << 0
                                  << 0 << false;
    QTest::newRow("bits rounded up") << QByteArray("7501 9509 8102") << 3 << 0 << 0 << false;
    QTest::newRow("long item skipped")
        << QByteArray("fe0210aabb 7508 9502 8102") << 3 << 0 << 0 << false;
    QTest::newRow("empty") << QByteArray() << 0 << 0 << 0 << false;
    QTest::newRow("huge sizes capped")
        << QByteArray("77ffffffff 97ffffffff 8102") << 65535 << 0 << 0 << false;
    // Malformed input ends the parse; what came before it stays.
    QTest::newRow("truncated short item")
        << QByteArray("7508 9501 8102 0901 91") << 2 << 0 << 0 << false;
    QTest::newRow("truncated long item")
        << QByteArray("7508 9501 8102 fe1000 0102") << 2 << 0 << 0 << false;
    QTest::newRow("pop without push")
        << QByteArray("7508 9501 8102 b4 8102") << 2 << 0 << 0 << false;
    QTest::newRow("report ID 0") << QByteArray("8500 7508 9501 8102") << 0 << 0 << 0 << false;
    QTest::newRow("report ID over 255")
        << QByteArray("860001 7508 9501 8102") << 0 << 0 << 0 << false;
    QTest::newRow("push deeper than 16")
        << QByteArray("7508 9501 a4a4a4a4a4a4a4a4a4a4a4a4a4a4a4a4a4"
                      " 8102")
        << 0 << 0 << 0 << false;
    // Reserved item types are skipped, as the system skips them: stopping there would miss
    // the report IDs declared after them and shift every report by one byte.
    QTest::newRow("reserved item type skipped")
        << QByteArray("7508 9501 8102 0c 8102") << 3 << 0 << 0 << false;
    QTest::newRow("report ID after a reserved item")
        << QByteArray("7508 9501 0d01 8501 8102 8102") << 3 << 0 << 0 << true;
}

void TestReportDescriptor::lengths() {
    QFETCH(QByteArray, hex);
    QFETCH(int, input);
    QFETCH(int, output);
    QFETCH(int, feature);
    QFETCH(bool, numbered);

    const auto d = fromHex(hex.constData());
    const auto r = parseReportLengths(d);
    QCOMPARE(int(r.input), input);
    QCOMPARE(int(r.output), output);
    QCOMPARE(int(r.feature), feature);
    QCOMPARE(r.numberedReports, numbered);
}

void TestReportDescriptor::everyTruncationStopsSafely_data() {
    QTest::addColumn<QByteArray>("hex");
    QTest::newRow("vendor 64") << QByteArray(kVendor64);
    QTest::newRow("boot keyboard") << QByteArray(kBootKeyboard);
    QTest::newRow("several IDs") << QByteArray(kSeveralIds);
}

// Every prefix, each in a buffer of its exact size (a read past it is caught by the address
// sanitizer build): a shorter descriptor never gives a larger report than the whole one.
void TestReportDescriptor::everyTruncationStopsSafely() {
    QFETCH(QByteArray, hex);
    const auto full = fromHex(hex.constData());
    const auto whole = parseReportLengths(full);
    for (std::size_t n = 0; n <= full.size(); ++n) {
        const std::vector<std::uint8_t> prefix(full.begin(), full.begin() + long(n));
        const auto r = parseReportLengths(prefix);
        QVERIFY2(r.input <= whole.input && r.output <= whole.output && r.feature <= whole.feature,
                 qPrintable(QStringLiteral("prefix of %1 bytes").arg(n)));
    }
}

QTEST_GUILESS_MAIN(TestReportDescriptor)
#include "test_report_descriptor.moc"
