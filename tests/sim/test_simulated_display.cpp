// The display model: one answer per known command, in a 65-byte input report after report ID 1.
#include "sim/simulated_display.h"

#include "protocol/commands.h"
#include "protocol/diagnostics.h"
#include "support/reports.h"
#include "support/settings_compare.h"

#include <QtTest>

using sim::SimulatedDisplay;
using testsupport::reportOf;
using Bytes = std::vector<std::uint8_t>;

namespace {

// Returns the model's answer, or an empty vector when it gives none.
Bytes send(SimulatedDisplay& d, const Bytes& report) {
    return d.handleOutputReport(report.data(), report.size());
}

// Skips only the report ID: the diagnostics body begins with the response code. The answer must
// hold the whole body after that byte, so pass only the answer to a ReadDiagnostics command.
protocol::DiagnosticsReport diagnosticsIn(const Bytes& answer) {
    std::array<std::uint8_t, protocol::kDiagnosticsReportSize> body{};
    std::copy_n(answer.begin() + 1, body.size(), body.begin());
    return protocol::decodeDiagnostics(body);
}

} // namespace

class SimulatedDisplayTest : public QObject {
    Q_OBJECT
private slots:
    void answersEachCommand_data();
    void answersEachCommand();
    void startsWithTheWindowsStartValues();
    void savedSettingsReadBack();
    void baudRateAndContrastReadBack();
    void diagnosticsMove();
    void reportsWithoutAnswer_data();
    void reportsWithoutAnswer();
    void shortReportsCountMissingBytesAsZero();
};

void SimulatedDisplayTest::answersEachCommand_data() {
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("bodyLength"); // bytes after the response code that carry data
    QTest::newRow("0 SaveSettings") << 0 << 0;
    // The settings block has 60 bytes, but its first is the response code itself, which leaves 59.
    QTest::newRow("1 ReadSettings") << 1 << 59;
    QTest::newRow("2 SaveBaudRate") << 2 << 0;
    QTest::newRow("3 ReadBaudRate") << 3 << 1;
    QTest::newRow("4 ReadDiagnostics") << 4 << 42;
    QTest::newRow("5 SaveContrast") << 5 << 0;
    QTest::newRow("6 ReadContrast") << 6 << 1;
}

void SimulatedDisplayTest::answersEachCommand() {
    QFETCH(int, code);
    QFETCH(int, bodyLength);
    SimulatedDisplay d;
    // The 3s give the save commands a value to store, and the zero check below then shows that it
    // isn't echoed in their answers.
    const Bytes answer = send(d, reportOf({std::uint8_t(code), 3, 3, 3}));
    QCOMPARE(answer.size(), sim::kInputReportLength);
    QCOMPARE(answer[0], 1); // report ID
    QCOMPARE(answer[1], code);
    // Skips report ID, code and data. For ReadSettings this checks bytes 61 to 64.
    QVERIFY(
        std::all_of(answer.begin() + 2 + bodyLength, answer.end(), [](auto b) { return b == 0; }));
    // Byte 43 is the last data byte and holds the low byte of the third temperature, which shows
    // that 42 is not counted too long.
    if (code == 4) {
        QCOMPARE(answer[1 + bodyLength], std::uint8_t(d.diagnostics().temperatures[2] & 0xFF));
    }
    if (code == 6) {
        QCOMPARE(answer[2], d.contrast());
    }
}

void SimulatedDisplayTest::startsWithTheWindowsStartValues() {
    SimulatedDisplay d;
    const Bytes answer = send(d, reportOf({1}));
    const std::span<const std::uint8_t, protocol::kSettingsBlockSize> block(answer.data() + 1, 60);
    protocol::WorkModeSettings expected;
    expected.code = 1; // the answer's response code
    expected.mode = 1;
    expected.deviceAddress = 1;
    expected.timeout = 5000;
    expected.interval = 1000;
    expected.changeScreen = 1000;
    for (protocol::RegisterRow& row : expected.rows) {
        row = protocol::RegisterRow{false, 0, 0, 0, 0, 1}; // lists at entry 0, shown
    }
    expected.rows[0].active = true;
    QCOMPARE(protocol::decodeSettings(block), expected);
    QCOMPARE(d.baudIndex(), 0);
    QCOMPARE(d.contrast(), 10);
}

void SimulatedDisplayTest::savedSettingsReadBack() {
    SimulatedDisplay d;
    // Index 0 is the report ID, so block byte i is at save[i + 1]: mode 2 at save[2], address 17
    // at save[3]. The loop then gives every later position its own value, so a shifted byte would
    // be noticed.
    Bytes save = reportOf({0, 2, 17, 0x13, 0x88, 0, 0, 1, 1, 0, 1, 0xFF, 0xFF});
    for (std::size_t i = 13; i <= 60; ++i) {
        save[i] = static_cast<std::uint8_t>(i); // the rest of the block, reserved tail included
    }
    const Bytes saved = send(d, save);
    QCOMPARE(saved[1], 0);
    QCOMPARE(d.settings()[0], 0); // stored as sent
    QCOMPARE(d.settings()[59], save[60]);
    const Bytes read = send(d, reportOf({1}));
    QCOMPARE(read[1], 1); // response code 1 in the block's first byte
    // The comparison starts at 2 because byte 1 differs by design: 0 was stored, while the answer
    // carries response code 1. The end, 61, is one past the block.
    QVERIFY(std::equal(read.begin() + 2, read.begin() + 61, save.begin() + 2));
    QVERIFY(std::all_of(read.begin() + 61, read.end(), [](auto b) { return b == 0; }));
}

void SimulatedDisplayTest::baudRateAndContrastReadBack() {
    SimulatedDisplay d;
    // Different values for the two settings, so a mix-up between them would show.
    send(d, reportOf({2, 5}));
    send(d, reportOf({5, 100}));
    QCOMPARE(send(d, reportOf({3}))[2], 5);
    QCOMPARE(send(d, reportOf({6}))[2], 100);
    send(d, reportOf({2, 0xFF})); // stored as sent: the window shows it without a range test
    QCOMPARE(send(d, reportOf({3}))[2], 0xFF);
    QCOMPARE(d.contrast(), 100);
}

void SimulatedDisplayTest::diagnosticsMove() {
    SimulatedDisplay d;
    const auto first = diagnosticsIn(send(d, reportOf({4})));
    QVERIFY(first.counters[0] > 0);
    send(d, reportOf({200})); // heard, though not answered
    const auto second = diagnosticsIn(send(d, reportOf({4})));
    // The counters rise before the answer is built, so an answer counts its own command. Code 200
    // and the second read make 2 heard, but only the read was answered, which makes 1 sent.
    QCOMPARE(second.counters[0], first.counters[0] + 2); // BC: commands heard
    QCOMPARE(second.counters[3], first.counters[3] + 1); // TC: answers sent
    QCOMPARE(second.counters[2], first.counters[2]);     // FRC: no new errors
    for (const auto& t : {first.temperatures, second.temperatures}) {
        QVERIFY(t[1] <= t[0] && t[0] <= t[2]); // TMI <= T <= TMX
    }
    // The next command adds one to 2147483647, which must come out as -2147483648.
    d.diagnostics().counters[0] = std::numeric_limits<std::int32_t>::max();
    QCOMPARE(diagnosticsIn(send(d, reportOf({4}))).counters[0],
             std::numeric_limits<std::int32_t>::min()); // wraps like the display's counter
}

void SimulatedDisplayTest::reportsWithoutAnswer_data() {
    QTest::addColumn<QByteArray>("report");
    QTest::newRow("code 7") << QByteArray::fromHex("0107");
    QTest::newRow("code 100") << QByteArray::fromHex("0164");
    QTest::newRow("code 255") << QByteArray::fromHex("01ff");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("report ID only") << QByteArray::fromHex("01");
    // Code 1 would be answered under report ID 1; here the ID alone rules it out.
    QTest::newRow("other report ID") << QByteArray::fromHex("0201");
}

void SimulatedDisplayTest::reportsWithoutAnswer() {
    QFETCH(QByteArray, report);
    SimulatedDisplay d;
    const auto before = d.settings();
    const Bytes r(report.begin(), report.end());
    // For the empty report data() may be null, so the model has to look at the length before it
    // reads a byte.
    QVERIFY(d.handleOutputReport(r.data(), r.size()).empty());
    QVERIFY(d.settings() == before);
}

void SimulatedDisplayTest::shortReportsCountMissingBytesAsZero() {
    SimulatedDisplay d;
    // The 5 is the report's whole length: the ID and four bytes. The timeout was 0x1388 and
    // becomes 0x0100; a low byte of 0x88 would mean that the old value had been kept.
    send(d, reportOf({0, 0, 9, 0x01}, 5)); // SaveSettings cut after the timeout's high byte
    auto expected = protocol::SettingsBytes{};
    expected[2] = 9;
    expected[3] = 1;
    QVERIFY(d.settings() == expected);
    send(d, reportOf({5}, 2)); // SaveContrast without its value
    // A new model starts at 10, so the 0 comes from this write.
    QCOMPARE(d.contrast(), 0);
    // The command's length does not shorten the answer.
    QCOMPARE(send(d, reportOf({1}, 2)).size(), sim::kInputReportLength);
}

QTEST_APPLESS_MAIN(SimulatedDisplayTest)
#include "test_simulated_display.moc"
