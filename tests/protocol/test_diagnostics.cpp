// Response 4: decoding of the counters and temperatures and the fifteen lines of the service box.
#include "protocol/diagnostics.h"

#include <QtTest>

using namespace protocol;

namespace {

using Report = std::array<std::uint8_t, kDiagnosticsReportSize>;

// Labels as "<id>|", so that a test sees which id each line used and where the value starts.
std::string idLabel(std::string_view id) {
    return std::string(id) + "|";
}

} // namespace

// Most cases go through decodeDiagnostics and then diagnosticsLines, so they check byte offsets
// and text together. Qt Test runs each function ending in _data first and then calls its namesake
// once per row.
class DiagnosticsTest : public QObject {
    Q_OBJECT
private slots:
    void counters_data();
    void counters();
    void temperatures_data();
    void temperatures();
    void eachFieldAtItsOffset();
    void linesInOrderWithTheirIds();
    void labelTextFollowedDirectlyByValue();
};

void DiagnosticsTest::counters_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    // Counters are big-endian signed 32-bit values: 00 00 01 00 is 1 * 256.
    QTest::newRow("256") << QByteArray::fromHex("00000100") << "256";
    QTest::newRow("-1") << QByteArray::fromHex("ffffffff") << "-1";
    QTest::newRow("int min") << QByteArray::fromHex("80000000") << "-2147483648";
    QTest::newRow("int max") << QByteArray::fromHex("7fffffff") << "2147483647";
    // Four different bytes expose a swapped order: 0x01020304 is 16909060, while the reverse order
    // would give 67305985.
    QTest::newRow("byte order") << QByteArray::fromHex("01020304") << "16909060";
}

void DiagnosticsTest::counters() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    // Sets byte 0, the response number, to 4 and leaves the rest zero. The first counter then
    // fills bytes 1 to 4.
    Report r{4};
    std::copy(bytes.begin(), bytes.end(), r.begin() + 1);
    const DiagnosticsReport d = decodeDiagnostics(r);
    const auto lines = diagnosticsLines(d, idLabel, ".");
    QCOMPARE(QString::fromStdString(lines[1]), "IDS_7|" + text);
}

void DiagnosticsTest::temperatures_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<QString>("text");
    // Temperatures are signed 16-bit tenths, high byte first: 0x00eb is 235, shown as 23.5.
    QTest::newRow("23.5") << QByteArray::fromHex("00eb") << "."
                          << "23.5";
    QTest::newRow("-10.0") << QByteArray::fromHex("ff9c") << "."
                           << "-10.0";
    QTest::newRow("0.0") << QByteArray::fromHex("0000") << "."
                         << "0.0";
    // 0xfffb is -5. Integer division by 10 gives 0 and drops the sign, so values between -0.9 and
    // -0.1 need their minus sign from the whole value and not from the part before the separator.
    QTest::newRow("-0.5") << QByteArray::fromHex("fffb") << "."
                          << "-0.5";
    QTest::newRow("-0.1") << QByteArray::fromHex("ffff") << "."
                          << "-0.1";
    QTest::newRow("-0.9") << QByteArray::fromHex("fff7") << "."
                          << "-0.9";
    QTest::newRow("-1.0") << QByteArray::fromHex("fff6") << "."
                          << "-1.0";
    QTest::newRow("3276.7") << QByteArray::fromHex("7fff") << "."
                            << "3276.7";
    // The lowest value, -32768, has no positive counterpart in 16 bits, so its digits must be
    // worked out in a wider type.
    QTest::newRow("-3276.8") << QByteArray::fromHex("8000") << "."
                             << "-3276.8";
    QTest::newRow("comma") << QByteArray::fromHex("0064") << ","
                           << "10,0";
    QTest::newRow("comma negative") << QByteArray::fromHex("fffb") << ","
                                    << "-0,5";
}

void DiagnosticsTest::temperatures() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, separator);
    QFETCH(QString, text);
    Report r{4};
    std::copy(bytes.begin(), bytes.end(), r.begin() + 39); // TMI
    const DiagnosticsReport d = decodeDiagnostics(r);
    const auto lines = diagnosticsLines(d, idLabel, separator.toStdString());
    QCOMPARE(QString::fromStdString(lines[12]), "IDS_18|" + text);
}

void DiagnosticsTest::eachFieldAtItsOffset() {
    Report r{};
    for (std::size_t i = 0; i < r.size(); ++i) {
        // Each byte holds its own offset, so a decoded value shows which bytes it was built from.
        r[i] = static_cast<std::uint8_t>(i);
    }
    const DiagnosticsReport d = decodeDiagnostics(r);
    for (std::size_t c = 0; c < d.counters.size(); ++c) {
        // Counter c starts at byte 1 + 4c. For c = 8 that is 33, so the nine counters end at byte
        // 36 and the temperatures start at 37.
        const std::uint32_t b = 1 + 4 * std::uint32_t(c);
        QCOMPARE(d.counters[c], std::int32_t(b << 24 | (b + 1) << 16 | (b + 2) << 8 | (b + 3)));
    }
    QCOMPARE(d.temperatures[0], std::int16_t(37 << 8 | 38));
    QCOMPARE(d.temperatures[1], std::int16_t(39 << 8 | 40));
    QCOMPARE(d.temperatures[2], std::int16_t(41 << 8 | 42));
    // Byte 0 was 0 on the way in and is 4 here: decoding does not keep it, and encoding writes the
    // response number itself. The other 42 bytes must come back unchanged.
    QCOMPARE(encodeDiagnostics(d),
             (Report{4,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14,
                     15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29,
                     30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42}));
}

void DiagnosticsTest::linesInOrderWithTheirIds() {
    DiagnosticsReport d;
    for (std::size_t c = 0; c < d.counters.size(); ++c) {
        d.counters[c] = std::int32_t(c) + 1;
    }
    // Three different values, so that two swapped temperatures would show.
    d.temperatures = {235, 100, 300};
    const auto lines = diagnosticsLines(d, idLabel, ".");
    const std::array<std::string, kDiagnosticsLines> expected = {
        "IDS_6|",   "IDS_7|1",     "IDS_8|2",     "IDS_9|3",     "IDS_10|4",
        "IDS_11|5", "IDS_12|6",    "IDS_13|7",    "IDS_14|8",    "IDS_15|9",
        "IDS_16|",  "IDS_17|23.5", "IDS_18|10.0", "IDS_19|30.0", "IDS_20|"};
    for (std::size_t i = 0; i < expected.size(); ++i) {
        QCOMPARE(QString::fromStdString(lines[i]), QString::fromStdString(expected[i]));
    }
}

void DiagnosticsTest::labelTextFollowedDirectlyByValue() {
    // The Polish TMI label carries three blanks; the value follows them with nothing between.
    const auto polish = [](std::string_view id) -> std::string {
        return id == "IDS_18" ? "TMI:   " : id == "IDS_7" ? "BC:  " : "";
    };
    // Bytes 1 to 4 make the first counter 256. Bytes 39 and 40 below make the middle temperature
    // 0x0064, which is 100 tenths or 10,0.
    Report r{4, 0x00, 0x00, 0x01, 0x00};
    r[39] = 0x00;
    r[40] = 0x64;
    const auto lines = diagnosticsLines(decodeDiagnostics(r), polish, ",");
    QCOMPARE(QString::fromStdString(lines[12]), QString("TMI:   10,0"));
    QCOMPARE(QString::fromStdString(lines[1]), QString("BC:  256"));
}

// The tested functions only turn bytes into values and text, so no application object or event
// loop is needed.
QTEST_APPLESS_MAIN(DiagnosticsTest)
#include "test_diagnostics.moc"
