// "Save settings": the field checks of the chosen mode, their order and corrections, and the
// block that is built from the form.
#include "protocol/save_form.h"
#include "support/settings_compare.h"

#include <QtTest>

#include <map>
#include <set>

using namespace protocol;
using F = EditField;

// The data tables below carry EditField through QTest::addColumn and QFETCH, which work on types
// known to Qt's meta-type system. The macro has to stand outside any namespace.
Q_DECLARE_METATYPE(protocol::EditField)

namespace {

// The window's start values, with the register edit of row 1 filled in.
WorkModeForm startForm(WorkMode mode) {
    // All three panels get usable text, so a test can pick any mode and change only the edits it
    // is about. m_freq has no partner because the other two modes have no interval edit.
    WorkModeForm f;
    f.mode = mode;
    f[F::s_adres] = f[F::m_adres] = f[F::ms_adres] = "1";
    f[F::s_timeout] = f[F::m_timeout] = f[F::ms_timeout] = "5000";
    f[F::m_freq] = f[F::m_change] = f[F::ms_change] = "1000";
    f[F::m1_reg] = f[F::ms1_reg] = "10";
    // Row 1 is active in both modes, so its register edit is checked. The tests on m1_reg and
    // ms1_reg rely on this.
    f.master[0].active = true;
    f.masterSlave[0].active = true;
    return f;
}

// Keeps the order of out.marks, so comparing the result with a vector pins the order as well as
// the fields. No match gives an empty vector.
std::vector<F> fieldsMarked(const SaveOutcome& out, Mark mark) {
    std::vector<F> fields;
    for (const FieldMark& m : out.marks) {
        if (m.mark == mark) {
            fields.push_back(m.field);
        }
    }
    return fields;
}

} // namespace

// The save tests change a few edits of startForm and call checkAndBuild, which writes corrections
// back into the form it is given. That is why they look in three places: the form's text
// afterwards, out.marks, and out.block, which is empty when nothing may be sent.
class SaveFormTest : public QObject {
    Q_OBJECT
private slots:
    void slaveSendsOnlyAddressAndTimeout();
    void masterBlock();
    void masterSlaveFillsItsConstants();
    void inactiveRowKeepsListsButNoAddress();
    void outOfRangeIsCorrected_data();
    void outOfRangeIsCorrected();
    void textInsideBoundsKeepsItsForm();
    void firstBadEditStopsTheCheck();
    void startValuesFailOnEmptyRegister_data();
    void startValuesFailOnEmptyRegister();
    void otherPanelsAreNotRead();
    void noModeDoesNothing();
    void editFieldTable();
};

void SaveFormTest::slaveSendsOnlyAddressAndTimeout() {
    WorkModeForm f = startForm(WorkMode::Slave);
    // An active Master row with chosen lists must leave no trace in a Slave block.
    f.master[1] = FormRow{true, 3, 3, 1, 0};
    const SaveOutcome out = checkAndBuild(f);
    QVERIFY(out.block);
    SettingsBytes expected{};
    // Byte 2 is the address; bytes 3 and 4 are the timeout, high byte first: 5000 is 0x1388. The
    // rest stays zero, including the interval at byte 5 and the screen change time at byte 35.
    expected[2] = 1;
    expected[3] = 0x13;
    expected[4] = 0x88;
    QCOMPARE(*out.block, expected);
    QVERIFY(out.marks.empty());
}

void SaveFormTest::masterBlock() {
    WorkModeForm f = startForm(WorkMode::Master);
    f[F::m_freq] = "250";
    f[F::m3_reg] = "256";
    // FormRow lists active, register type, decimal point, blink and shown. RegisterRow below has
    // the register address as an extra second value, which the form keeps in its text edits.
    f.master[0] = FormRow{true, 1, 2, 1, 0};
    f.master[2] = FormRow{true, 4, 5, 0, 1};
    const SaveOutcome out = checkAndBuild(f);
    QVERIFY(out.block);
    WorkModeSettings expected;
    expected.mode = 1;
    expected.deviceAddress = 1;
    expected.timeout = 5000;
    expected.interval = 250;
    expected.changeScreen = 1000;
    expected.rows[0] = RegisterRow{true, 10, 1, 2, 1, 0};
    expected.rows[1] = RegisterRow{false, 0, 0, 0, 0, 1}; // the start values' lists, no address
    expected.rows[2] = RegisterRow{true, 256, 4, 5, 0, 1};
    expected.rows[3] = RegisterRow{false, 0, 0, 0, 0, 1};
    QCOMPARE(decodeSettings(*out.block), expected);
    // Raw bytes are checked too, since decodeSettings would hide a byte order swapped in both
    // directions. Each row's address takes two bytes, so row 3 starts at 2 * 2 = 4, and 256 is
    // sent as 01 00.
    QCOMPARE((*out.block)[offset::RegAddress + 4], 0x01);
    QCOMPARE((*out.block)[offset::RegAddress + 5], 0x00);
}

void SaveFormTest::masterSlaveFillsItsConstants() {
    WorkModeForm f = startForm(WorkMode::MasterSlave);
    // This edit belongs to the Master panel; the interval bytes must still be 0.
    f[F::m_freq] = "777";
    f.masterSlave[0].disp = 0; // the Master-slave rows have no "Show on screen" list
    f.masterSlave[1].disp = -1;
    const SaveOutcome out = checkAndBuild(f);
    QVERIFY(out.block);
    const SettingsBytes& b = *out.block;
    QCOMPARE(b[offset::Mode], 2);
    QCOMPARE(b[offset::Interval], 0);
    QCOMPARE(b[offset::Interval + 1], 0);
    // Taken from the form, row 1 would give 0 and row 2 would give 0xFF; the constant 1 has to win
    // over both.
    for (std::size_t row = 0; row < kRegisterRows; ++row) {
        QCOMPARE(b[offset::Shown + row], 1);
    }
    QCOMPARE(b[offset::RegAddress + 1], 10);
    // 1000 is 0x03E8, high byte first.
    QCOMPARE(b[offset::ChangeScreen], 0x03);
    QCOMPARE(b[offset::ChangeScreen + 1], 0xE8);
}

void SaveFormTest::inactiveRowKeepsListsButNoAddress() {
    WorkModeForm f = startForm(WorkMode::Master);
    f.master[1] = FormRow{false, 3, 4, 1, -1};
    f[F::m2_reg] = "abc"; // not read: the row is inactive
    const SaveOutcome out = checkAndBuild(f);
    QVERIFY(out.block);
    const SettingsBytes& b = *out.block;
    // The block counts rows from 0, so + 1 is row 2, the row of m2_reg. Its two address bytes are
    // at + 2 and + 3.
    QCOMPARE(b[offset::RowActive + 1], 0);
    QCOMPARE(b[offset::RegAddress + 2], 0);
    QCOMPARE(b[offset::RegAddress + 3], 0);
    QCOMPARE(b[offset::RegType + 1], 3);
    QCOMPARE(b[offset::DecimalPoint + 1], 4);
    QCOMPARE(b[offset::Blink + 1], 1);
    QCOMPARE(b[offset::Shown + 1], 0xFF); // a list with no selection
    QCOMPARE(f[F::m2_reg], std::string("abc"));
    QVERIFY(out.marks.empty());
}

// "at" is the block offset of the value's first byte and "width" its number of bytes. The rows pin
// these limits: address 1 to 247, timeout 0 to 60000, register 0 to 65535, interval from 50 and
// screen change from 1. A number outside them moves to the nearest limit.
void SaveFormTest::outOfRangeIsCorrected_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<EditField>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("corrected");
    QTest::addColumn<int>("at");
    QTest::addColumn<int>("width");
    const int master = int(WorkMode::Master);
    QTest::newRow("address 0") << master << F::m_adres << "0"
                               << "1" << 2 << 1;
    QTest::newRow("address 999") << master << F::m_adres << "999"
                                 << "247" << 2 << 1;
    // A minus sign still makes a number, so this is corrected rather than marked as an error.
    QTest::newRow("address -5") << master << F::m_adres << "-5"
                                << "1" << 2 << 1;
    QTest::newRow("slave address 248") << int(WorkMode::Slave) << F::s_adres << "248"
                                       << "247" << 2 << 1;
    QTest::newRow("timeout -1") << master << F::m_timeout << "-1"
                                << "0" << 3 << 2;
    QTest::newRow("timeout 70000") << master << F::m_timeout << "70000"
                                   << "60000" << 3 << 2;
    QTest::newRow("ms timeout 60001") << int(WorkMode::MasterSlave) << F::ms_timeout << "60001"
                                      << "60000" << 3 << 2;
    QTest::newRow("interval 49") << master << F::m_freq << "49"
                                 << "50" << 5 << 2;
    QTest::newRow("change 0") << master << F::m_change << "0"
                              << "1" << 35 << 2;
    QTest::newRow("ms change 0") << int(WorkMode::MasterSlave) << F::ms_change << "0"
                                 << "1" << 35 << 2;
    QTest::newRow("register -3") << master << F::m1_reg << "-3"
                                 << "0" << 11 << 2;
    // The limit must be applied before the value is cut to 16 bits: 70000 cut to two bytes would
    // be sent as 4464.
    QTest::newRow("register 70000") << master << F::m1_reg << "70000"
                                    << "65535" << 11 << 2;
    QTest::newRow("ms register 70000") << int(WorkMode::MasterSlave) << F::ms1_reg << "70000"
                                       << "65535" << 11 << 2;
}

void SaveFormTest::outOfRangeIsCorrected() {
    QFETCH(int, mode);
    QFETCH(EditField, field);
    QFETCH(QString, typed);
    QFETCH(QString, corrected);
    QFETCH(int, at);
    QFETCH(int, width);
    WorkModeForm f = startForm(static_cast<WorkMode>(mode));
    f[field] = typed.toStdString();
    const SaveOutcome out = checkAndBuild(f);
    QVERIFY(out.block);
    QCOMPARE(QString::fromStdString(f[field]), corrected);
    // The other edits of startForm are within their limits, so a second mark would mean that a
    // correct field was touched.
    QCOMPARE(out.marks.size(), std::size_t(1));
    QCOMPARE(out.marks[0].field, field);
    QCOMPARE(out.marks[0].mark, Mark::Corrected);
    const SettingsBytes& b = *out.block;
    // Two-byte values are put together high byte first: 60000 is sent as EA 60, and 0xEA * 256 +
    // 0x60 = 60000.
    const int sent = width == 1 ? b[at] : (b[at] << 8 | b[at + 1]);
    QCOMPARE(sent, corrected.toInt());
}

// Only a correction rewrites an edit. Leading zeros and a plus sign are accepted and kept, and
// "0100" is read as decimal 100, not as octal 64.
void SaveFormTest::textInsideBoundsKeepsItsForm() {
    WorkModeForm f = startForm(WorkMode::Master);
    f[F::m_timeout] = "0100";
    f[F::m_adres] = "+7";
    const SaveOutcome out = checkAndBuild(f);
    QVERIFY(out.block);
    QCOMPARE(f[F::m_timeout], std::string("0100"));
    QCOMPARE(f[F::m_adres], std::string("+7"));
    QVERIFY(out.marks.empty());
    // 100 fits in the low byte, which is the second of the two.
    QCOMPARE((*out.block)[offset::Timeout + 1], 100);
    QCOMPARE((*out.block)[offset::DeviceAddress], 7);
}

// The check goes address, screen change, then timeout and interval. The address is corrected from
// 300 to 247, "abc" is no number and ends the check, and the two edits after it keep their
// out-of-range text without a mark.
void SaveFormTest::firstBadEditStopsTheCheck() {
    WorkModeForm f = startForm(WorkMode::Master);
    f[F::m_adres] = "300";
    f[F::m_change] = "abc";
    f[F::m_timeout] = "99999"; // would be corrected if it were looked at
    f[F::m_freq] = "1";
    const SaveOutcome out = checkAndBuild(f);
    QVERIFY(!out.block);
    QCOMPARE(f[F::m_adres], std::string("247")); // the earlier correction stays
    QCOMPARE(f[F::m_change], std::string("abc"));
    QCOMPARE(f[F::m_timeout], std::string("99999"));
    QCOMPARE(f[F::m_freq], std::string("1"));
    QCOMPARE(fieldsMarked(out, Mark::Corrected), std::vector<F>{F::m_adres});
    QCOMPARE(fieldsMarked(out, Mark::Error), std::vector<F>{F::m_change});
    // Nothing is marked after the failure, so the last mark is the edit that stopped the check.
    QCOMPARE(out.marks.back().field, F::m_change);
}

void SaveFormTest::startValuesFailOnEmptyRegister_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<EditField>("reg");
    QTest::newRow("master") << int(WorkMode::Master) << F::m1_reg;
    QTest::newRow("master-slave") << int(WorkMode::MasterSlave) << F::ms1_reg;
}

void SaveFormTest::startValuesFailOnEmptyRegister() {
    QFETCH(int, mode);
    QFETCH(EditField, reg);
    WorkModeForm f = startForm(static_cast<WorkMode>(mode));
    // With this edit cleared the form is back at the window's start values. An empty register in
    // an active row is an error; it is not taken as 0.
    f[reg] = "";
    f[F::m2_reg] = f[F::ms2_reg] = "70000"; // row 2 is inactive and stays as typed
    f.master[2].active = f.masterSlave[2].active = true;
    f[F::m3_reg] = f[F::ms3_reg] = "-1"; // after the failing row: not looked at
    const SaveOutcome out = checkAndBuild(f);
    QVERIFY(!out.block);
    // One mark in all: neither the inactive row 2 nor row 3 behind the failure adds its own.
    QCOMPARE(out.marks.size(), std::size_t(1));
    QCOMPARE(out.marks[0].field, reg);
    QCOMPARE(out.marks[0].mark, Mark::Error);
    QCOMPARE(f[F::m3_reg], std::string("-1"));
}

// "x" is no number, so reading any of these edits would give an error and no block. The timeout of
// 65000 shows that the Slave panel itself is still checked.
void SaveFormTest::otherPanelsAreNotRead() {
    WorkModeForm f = startForm(WorkMode::Slave);
    for (F other : {F::m_adres, F::m_change, F::m_timeout, F::m_freq, F::m1_reg, F::ms_adres,
                    F::ms_change, F::ms_timeout, F::ms1_reg}) {
        f[other] = "x";
    }
    f[F::s_timeout] = "65000";
    const SaveOutcome out = checkAndBuild(f);
    QVERIFY(out.block);
    QCOMPARE(f[F::s_timeout], std::string("60000"));
    QCOMPARE(fieldsMarked(out, Mark::Corrected), std::vector<F>{F::s_timeout});
}

void SaveFormTest::noModeDoesNothing() {
    WorkModeForm f = startForm(WorkMode::Master);
    // The mode is optional. Without one the form stays untouched, even an address that would
    // otherwise become 247, and the empty block has to be tested for before it is used.
    f.mode.reset();
    f[F::m_adres] = "999";
    const SaveOutcome out = checkAndBuild(f);
    QVERIFY(!out.block);
    QVERIFY(out.marks.empty());
    QCOMPARE(f[F::m_adres], std::string("999"));
}

// Each edit once, on its mode's panel (its name says which), with one role per mode and
// register row: what the window, the save path and the command-line tool look it up by.
void SaveFormTest::editFieldTable() {
    const std::map<WorkMode, std::string_view> prefix = {
        {WorkMode::Slave, "s_"}, {WorkMode::Master, "m"}, {WorkMode::MasterSlave, "ms"}};
    std::set<std::string_view> names;
    std::map<WorkMode, int> perMode;
    for (const EditFieldInfo& info : kEditFields) {
        QVERIFY2(names.insert(info.name).second, info.name.data());
        QCOMPARE(editFieldName(info.field), info.name);
        // The Master prefix "m" also fits every name that begins with "ms", so the prefix test
        // below can't tell the two modes apart. This comparison does.
        const bool masterSlaveName = info.name.substr(0, 2) == "ms";
        QCOMPARE(masterSlaveName, info.mode == WorkMode::MasterSlave);
        QVERIFY2(info.name.substr(0, prefix.at(info.mode).size()) == prefix.at(info.mode),
                 info.name.data());
        // Only register edits carry a row number; the others have a negative row.
        QCOMPARE(info.row >= 0, info.role == FieldRole::Register);
        // Looks the field up the other way round. Two entries with the same mode, role and row
        // would fail here, because the lookup can return only one of them.
        QCOMPARE(editFieldOf(info.mode, info.role, info.row), std::optional(info.field));
        ++perMode[info.mode];
    }
    // Slave has address and timeout. Master adds interval and screen change, Master-slave only
    // screen change, and both have one register edit per row.
    QCOMPARE(perMode[WorkMode::Slave], 2);
    QCOMPARE(perMode[WorkMode::Master], 4 + kRegisterRows);
    QCOMPARE(perMode[WorkMode::MasterSlave], 3 + kRegisterRows);
    QCOMPARE(editFieldOf(WorkMode::MasterSlave, FieldRole::Interval), std::nullopt);
}

// Runs without an application object, so nothing tested here may depend on an event loop.
QTEST_APPLESS_MAIN(SaveFormTest)
#include "test_save_form.moc"
