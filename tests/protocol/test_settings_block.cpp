// The command payloads, the byte layout of the settings block and its way back.
#include "protocol/commands.h"
#include "protocol/settings_block.h"

#include <QtTest>

using namespace protocol;

// Checks the bytes exchanged with the device without any device present. Settings are encoded and
// compared with bytes written out by hand, then a byte pattern is decoded and encoded again to
// show that both directions agree on the layout. The small payloads and the mapping from response
// code to text identifier are checked next to them.
class SettingsBlockTest : public QObject {
    Q_OBJECT
private slots:
    void twoByteFieldsHighByteFirst_data();
    void twoByteFieldsHighByteFirst();
    void listIndexGoesOutAsLowByte_data();
    void listIndexGoesOutAsLowByte();
    void everyFieldAtItsOffset();
    void decodeReadsWhatEncodeWrote();
    void smallCommandPayloads();
    void statusTextIds_data();
    void statusTextIds();
};

void SettingsBlockTest::twoByteFieldsHighByteFirst_data() {
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("high");
    QTest::addColumn<int>("low");
    // 0x13 is 19 and 0x88 is 136, and 19 * 256 + 136 = 5000.
    QTest::newRow("timeout 5000") << 5000 << 0x13 << 0x88;
    QTest::newRow("timeout 60000") << 60000 << 0xEA << 0x60;
    QTest::newRow("change 1000") << 1000 << 0x03 << 0xE8;
    QTest::newRow("register 256") << 256 << 0x01 << 0x00;
    QTest::newRow("register 65535") << 65535 << 0xFF << 0xFF;
}

void SettingsBlockTest::twoByteFieldsHighByteFirst() {
    QFETCH(int, value);
    QFETCH(int, high);
    QFETCH(int, low);
    WorkModeSettings s;
    s.timeout = static_cast<std::uint16_t>(value);
    s.interval = static_cast<std::uint16_t>(value);
    s.changeScreen = static_cast<std::uint16_t>(value);
    // The third row is used, not the first, so the check also covers the step of two bytes per
    // row.
    s.rows[2].address = static_cast<std::uint16_t>(value);
    const SettingsBytes b = encodeSettings(s);
    // The four fields hold the same number, so each offset must show the same pair of bytes, high
    // byte first.
    for (std::size_t at :
         {offset::Timeout, offset::Interval, offset::ChangeScreen, offset::RegAddress + 4}) {
        QCOMPARE(b[at], high);
        QCOMPARE(b[at + 1], low);
    }
}

void SettingsBlockTest::listIndexGoesOutAsLowByte_data() {
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("byte");
    // A list without a selection has index -1, whose low byte is 0xFF.
    QTest::newRow("no selection") << -1 << 0xFF;
    QTest::newRow("first entry") << 0 << 0;
    QTest::newRow("last type") << 4 << 4;
    // 0x105 is 261. The byte above the lowest is dropped and 5 remains; the value is not limited
    // to 255.
    QTest::newRow("past one byte") << 0x105 << 0x05;
}

void SettingsBlockTest::listIndexGoesOutAsLowByte() {
    QFETCH(int, index);
    QFETCH(int, byte);
    WorkModeSettings s;
    // After the active flag and the address, the four list values get the same index. The last row
    // is used, so each one lies 3 bytes after the start of its group.
    s.rows[3] = RegisterRow{false, 0, index, index, index, index};
    const SettingsBytes b = encodeSettings(s);
    QCOMPARE(b[offset::RegType + 3], byte);
    QCOMPARE(b[offset::DecimalPoint + 3], byte);
    QCOMPARE(b[offset::Blink + 3], byte);
    QCOMPARE(b[offset::Shown + 3], byte);
    // The two save payloads cut an index down in the same way. Byte 0 is the command code, so the
    // index is byte 1.
    QCOMPARE(saveBaudRatePayload(index)[1], byte);
    QCOMPARE(saveContrastPayload(index)[1], byte);
}

void SettingsBlockTest::everyFieldAtItsOffset() {
    WorkModeSettings s;
    s.code = 1;
    s.mode = 2;
    s.deviceAddress = 0x11;
    s.timeout = 0x0203;
    s.interval = 0x0405;
    s.changeScreen = 0x0607;
    for (int i = 0; i < kRegisterRows; ++i) {
        // Each group of values has its own tens digit and each row its own last digit, so a
        // swapped field or row shows up in the comparison.
        s.rows[i] = RegisterRow{
            i % 2 == 0, static_cast<std::uint16_t>(0xA0B0 + i), 10 + i, 20 + i, 30 + i, 40 + i};
    }
    const SettingsBytes b = encodeSettings(s);
    // The listed values fill offsets 0 to 36. The array sets the elements without a value to 0,
    // which is what the tail is compared with.
    const SettingsBytes expected = {
        1,    2,    0x11, 0x02, 0x03, 0x04, 0x05,       // 0..6
        1,    0,    1,    0,                            // RowActive
        0xA0, 0xB0, 0xA0, 0xB1, 0xA0, 0xB2, 0xA0, 0xB3, // RegAddress
        10,   11,   12,   13,   20,   21,   22,   23,   // RegType, DecimalPoint
        30,   31,   32,   33,   40,   41,   42,   43,   // Blink, Shown
        0x06, 0x07,                                     // ChangeScreen
    };
    QCOMPARE(b, expected); // the reserved tail stays 0
}

void SettingsBlockTest::decodeReadsWhatEncodeWrote() {
    SettingsBytes b{};
    for (std::size_t i = 0; i < b.size(); ++i) {
        // The factor 7 makes neighbouring bytes differ, so a read from a wrong offset is noticed.
        // Offsets 3 and 4, for example, hold 24 and 31, giving a timeout of 6175.
        b[i] = static_cast<std::uint8_t>(i * 7 + 3);
    }
    b[offset::RowActive + 1] = 0; // an inactive row
    const WorkModeSettings s = decodeSettings(b);
    QCOMPARE(s.timeout, std::uint16_t(b[3] << 8 | b[4]));
    QVERIFY(s.rows[0].active);
    QVERIFY(!s.rows[1].active);
    // This byte is 34 * 7 + 3 = 241 and must come back as 241, not as a negative number. A 0xFF in
    // the block is therefore read as 255, not as -1.
    QCOMPARE(s.rows[3].shown, int(b[offset::Shown + 3]));
    // Row flags come back as 0/1, so only offsets 0..36 (not the tail) and the flags may differ.
    SettingsBytes again = encodeSettings(s);
    for (std::size_t i = 0; i < offset::Reserved; ++i) {
        const bool flag = i >= offset::RowActive && i < offset::RowActive + kRegisterRows;
        // The flag at offset 7 holds 52, counts as active and is written back as 1.
        QCOMPARE(again[i], flag ? std::uint8_t(b[i] != 0) : b[i]);
    }
}

void SettingsBlockTest::smallCommandPayloads() {
    // The extra parentheses keep the comma in the array type from splitting the macro's arguments.
    QCOMPARE(readCommand(Command::ReadSettings), (std::array<std::uint8_t, 1>{1}));
    QCOMPARE(readCommand(Command::ReadDiagnostics), (std::array<std::uint8_t, 1>{4}));
    QCOMPARE(readCommand(Command::ReadContrast), (std::array<std::uint8_t, 1>{6}));
    QCOMPARE(saveBaudRatePayload(5), (std::array<std::uint8_t, 2>{2, 5}));
    QCOMPARE(saveContrastPayload(2), (std::array<std::uint8_t, 2>{5, 2}));
    QCOMPARE(saveContrastPayload(100), (std::array<std::uint8_t, 2>{5, 0x64}));
}

void SettingsBlockTest::statusTextIds_data() {
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("id");
    QTest::newRow("0") << 0 << "IDS_0";
    QTest::newRow("1") << 1 << "IDS_1";
    QTest::newRow("2") << 2 << "IDS_2";
    QTest::newRow("3") << 3 << "IDS_3";
    // Code 4 has no status text and takes no identifier, so the ones after it are shifted by one:
    // code 5 maps to IDS_4 and code 6 to IDS_5. An empty text in this table stands for no result.
    QTest::newRow("4 diagnostics") << 4 << "";
    QTest::newRow("5 takes id 4") << 5 << "IDS_4";
    QTest::newRow("6 takes id 5") << 6 << "IDS_5";
    QTest::newRow("7 unknown") << 7 << "";
    QTest::newRow("255 unknown") << 255 << "";
}

void SettingsBlockTest::statusTextIds() {
    QFETCH(int, code);
    QFETCH(QString, id);
    const auto got = statusTextId(static_cast<std::uint8_t>(code));
    QCOMPARE(got.has_value(), !id.isEmpty());
    if (got) {
        // The result is a view, so its length is passed along instead of relying on a terminator.
        QCOMPARE(QString::fromLatin1(got->data(), qsizetype(got->size())), id);
    }
}

QTEST_APPLESS_MAIN(SettingsBlockTest)
#include "test_settings_block.moc"
