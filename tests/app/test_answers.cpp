// What the display's answers do to the window, the service box, and language switching.
#include "support/window/window_fixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QLocale>
#include <QTest>

using testsupport::reportOf;
using testsupport::WindowFixture;

namespace {

// Language=1 is English and Language=0 Polish; the expected texts below depend on it.
const char* const kEnglish = "[Options]\nLanguage=1\n";

// A settings answer: response code 1 and the block's bytes from offset 1 on.
std::vector<std::uint8_t> settingsAnswer(std::map<int, std::uint8_t> bytes) {
    // The response code stands at r[1], so block offset n is r[1 + n]: offset 2 lands in r[3].
    // Offsets are not checked against the length of the report.
    std::vector<std::uint8_t> r = reportOf({1});
    for (auto [offset, value] : bytes) {
        r[1 + offset] = value;
    }
    return r;
}

// A window with one display already plugged in. A test makes its own, so it starts from the same
// control values: mode 2, address 1, contrast 10.
struct Connected {
    Connected(const char* ini = kEnglish) : f(ini), display(f.plug()) {}
    app::TFMain& w() { return f.window(); }
    void answer(std::vector<std::uint8_t> r) { f.answer(display, std::move(r)); }
    // Must stay declared before display: members are initialised in this order, and display gets
    // its value from f.plug().
    WindowFixture f;
    std::string display;
};

// An empty memo gives one empty line, not an empty list, because split keeps empty parts.
QStringList memoLines(const app::TFMain& w) {
    return w.DebugMemo->toPlainText().split('\n');
}

} // namespace

// The slots build their own windows, but the default QLocale belongs to the process and outlives a
// slot, so the diagnostics tests set it themselves.
class AnswersTest : public QObject {
    Q_OBJECT
private slots:
    void unknownCodesChangeNothing_data() {
        QTest::addColumn<int>("code");
        // The tests below use codes 0 to 6, so 7 is the first one past them, and 255 is the
        // largest a byte can hold.
        QTest::newRow("7") << 7;
        QTest::newRow("100") << 100;
        QTest::newRow("255") << 255;
    }
    void unknownCodesChangeNothing() {
        QFETCH(int, code);
        Connected c;
        // A marker text, so that both a new message and a cleared panel would be noticed.
        c.w().StatusBar->setPanelText(0, "before");
        // The bytes after the code would show if they were decoded: as a settings block the 2
        // would check mode3_active, and as a contrast it would move the bar from 10.
        c.answer(reportOf({std::uint8_t(code), 2, 55, 55, 55, 55, 55}));
        QCOMPARE(c.w().StatusBar->panelText(0), QStringLiteral("before"));
        QVERIFY(c.w().mode2_active->isChecked());
        QCOMPARE(c.w().m_adres->text(), QStringLiteral("1"));
        QCOMPARE(c.w().power_bar->value(), 10);
    }

    void slaveSettingsAnswer() {
        Connected c;
        // Mode byte 0 is slave. 0x11 is address 17, and the timeout comes high byte first: 0x13,
        // 0x88 is 0x1388, or 5000.
        c.answer(settingsAnswer({{1, 0}, {2, 0x11}, {3, 0x13}, {4, 0x88}, {5, 9}}));
        app::TFMain& w = c.w();
        QCOMPARE(w.s_adres->text(), QStringLiteral("17"));
        QCOMPARE(w.s_timeout->text(), QStringLiteral("5000"));
        QVERIFY(w.mode1_active->isChecked() && !w.mode2_active->isChecked());
        // isHidden asks for the panel's own state, so the check does not depend on whether the
        // window itself is on screen.
        QVERIFY(!w.mode1_panel->isHidden() && w.mode2_panel->isHidden() &&
                w.mode3_panel->isHidden());
        // Offset 5 belongs to the master's interval. Had the slave answer been read that far, 9
        // and 0 would have made it 2304.
        QCOMPARE(w.m_freq->text(), QStringLiteral("1000"));
        QCOMPARE(w.StatusBar->panelText(0), QStringLiteral("Parameters read"));
    }

    void masterSettingsAnswerFillsDisabledRowsToo() {
        Connected c;
        // Mode byte 1 is master. Offsets 3 and 4 hold the timeout (0xFFFF, 65535), 5 and 6 the
        // interval (49), 13 and 14 the register of row 2 (0x0100, 256), 35 and 36 the change time
        // field (0x03E8, 1000). Single bytes follow the rows: types start at 19, so 20 is row 2
        // and 22 is row 4.
        c.answer(settingsAnswer({{1, 1},
                                 {2, 0},
                                 {3, 0xFF},
                                 {4, 0xFF},
                                 {5, 0x00},
                                 {6, 49},
                                 {7, 1},
                                 {13, 0x01},
                                 {14, 0x00},
                                 {20, 3},
                                 {22, 7},
                                 {24, 5},
                                 {28, 1},
                                 {31, 0},
                                 {32, 0},
                                 {33, 1},
                                 {34, 1},
                                 {35, 0x03},
                                 {36, 0xE8}}));
        app::TFMain& w = c.w();
        QVERIFY(w.mode2_active->isChecked() && !w.mode2_panel->isHidden());
        QCOMPARE(w.m_adres->text(), QStringLiteral("0"));
        QCOMPARE(w.m_timeout->text(), QStringLiteral("65535"));
        QCOMPARE(w.m_freq->text(), QStringLiteral("49"));
        QVERIFY(w.m1_active->isChecked() && !w.m2_active->isChecked());
        // Row 2 has no active byte in the answer, so its controls are disabled, yet the checks
        // below find the new values in them.
        QVERIFY(!w.m2_reg->isEnabled() && !w.m2_type->isEnabled());
        QCOMPARE(w.m2_reg->text(), QStringLiteral("256"));
        QCOMPARE(w.m2_type->currentText(), QStringLiteral("DINT"));
        QCOMPARE(w.m4_type->currentIndex(), -1); // index 7 is past the list
        QCOMPARE(w.m2_point->currentText(), QStringLiteral("5"));
        QCOMPARE(w.m2_blink->currentText(), QStringLiteral("Yes"));
        // The show bytes start at offset 31 for row 1: 0 selects "No" there, and the 1 at offset
        // 33 selects "Yes" in row 3.
        QCOMPARE(w.m1_disp->currentText(), QStringLiteral("No"));
        QCOMPARE(w.m3_disp->currentText(), QStringLiteral("Yes"));
        QCOMPARE(w.m_change->text(), QStringLiteral("1000"));
    }

    // An answer with a row inactive unchecks the checked row, and the row handler disables
    // its controls, keeping the values the answer put there.
    void answerUnchecksACheckedRow_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("row");
        QTest::addColumn<QStringList>("controls");
        // The number is the mode byte to send: 1 fills the m rows, 2 the ms rows.
        QTest::newRow("master") << 1 << "m1"
                                << QStringList{"m1_reg", "m1_type", "m1_point", "m1_blink",
                                               "m1_disp"};
        QTest::newRow("master-slave")
            << 2 << "ms1" << QStringList{"ms1_reg", "ms1_type", "ms1_point", "ms1_blink"};
    }
    void answerUnchecksACheckedRow() {
        QFETCH(int, mode);
        QFETCH(QString, row);
        QFETCH(QStringList, controls);
        Connected c;
        app::TFMain& w = c.w();
        auto* active = w.findChild<QCheckBox*>(row + "_active");
        // The row must start checked; otherwise the answer would change nothing and the row
        // handler would not be put to the test.
        QVERIFY(active->isChecked());
        // Row 1 inactive, its register address 0x0102 and its type 2.
        c.answer(settingsAnswer({{1, std::uint8_t(mode)}, {7, 0}, {11, 1}, {12, 2}, {19, 2}}));
        QVERIFY(!active->isChecked());
        for (const QString& name : controls) {
            QVERIFY2(!w.findChild<QWidget*>(name)->isEnabled(), qPrintable(name));
        }
        // 0x0102 is 1 * 256 + 2 = 258; with the bytes swapped it would read 513.
        QCOMPARE(w.findChild<QLineEdit*>(row + "_reg")->text(), QStringLiteral("258"));
        QCOMPARE(w.findChild<QComboBox*>(row + "_type")->currentText(), QStringLiteral("INT"));
    }

    void masterSlaveAnswerLeavesIntervalAndShowColumnAlone() {
        Connected c;
        // Mode byte 2 is master-slave. Offsets 5, 6 and 31 carry values that would show if they
        // were used: an interval of 0x1234, or 4660, and "No" in the first show list.
        c.answer(settingsAnswer({{1, 2},
                                 {2, 9},
                                 {5, 0x12},
                                 {6, 0x34},
                                 {7, 1},
                                 {8, 1},
                                 {31, 0},
                                 {32, 0},
                                 {35, 0},
                                 {36, 1}}));
        app::TFMain& w = c.w();
        QVERIFY(w.mode3_active->isChecked() && !w.mode3_panel->isHidden() &&
                w.mode2_panel->isHidden());
        QCOMPARE(w.ms_adres->text(), QStringLiteral("9"));
        QVERIFY(w.ms2_active->isChecked() && w.ms2_reg->isEnabled());
        QCOMPARE(w.ms_change->text(), QStringLiteral("1"));
        // Both master fields keep their starting values, though the answer had bytes at their
        // offsets.
        QCOMPARE(w.m_freq->text(), QStringLiteral("1000"));
        QCOMPARE(w.m1_disp->currentText(), QStringLiteral("Yes"));
    }

    void unknownModeChangesNoControlButSaysRead() {
        Connected c;
        // 5 is no known mode, so the address 99 has no panel to go to.
        c.answer(settingsAnswer({{1, 5}, {2, 99}}));
        QVERIFY(c.w().mode2_active->isChecked());
        QCOMPARE(c.w().m_adres->text(), QStringLiteral("1"));
        // The message follows from the response code alone, whatever the mode byte says.
        QCOMPARE(c.w().StatusBar->panelText(0), QStringLiteral("Parameters read"));
    }

    void oneByteReportDecodesWhatEarlierReportsLeft() {
        Connected c;
        // Built by hand instead of with reportOf, so that it ends right after the code. The
        // settings then come from bytes no report has written yet: all 0, which means slave mode,
        // address 0 and timeout 0.
        std::vector<std::uint8_t> shortReport = {1, 1};
        c.answer(shortReport);
        QVERIFY(c.w().mode1_active->isChecked());
        QCOMPARE(c.w().s_adres->text(), QStringLiteral("0"));
        QCOMPARE(c.w().s_timeout->text(), QStringLiteral("0"));
    }

    void baudAndContrastAnswers_data() {
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("baudIndex");
        QTest::addColumn<int>("contrast");
        QTest::addColumn<QString>("status");
        // In rows for another answer, baud index 0 and contrast 10 are the starting values,
        // expected to stay.
        QTest::newRow("baud 2") << 3 << 2 << 2 << 10 << "Baudrate read";
        // Index 6 is past the end of the list, so no entry is selected.
        QTest::newRow("baud 6") << 3 << 6 << -1 << 10 << "Baudrate read";
        // The contrast is held between 2 and 100: 0 becomes 2, 150 becomes 100, and 55 stays as it
        // is.
        QTest::newRow("contrast 0") << 6 << 0 << 0 << 2 << "Contrast read";
        QTest::newRow("contrast 150") << 6 << 150 << 0 << 100 << "Contrast read";
        QTest::newRow("contrast 55") << 6 << 55 << 0 << 55 << "Contrast read";
        // Codes 0, 2 and 5 only confirm a save. The 9 sent with them must reach neither the baud
        // list nor the contrast bar.
        QTest::newRow("settings saved") << 0 << 9 << 0 << 10 << "Parameters saved";
        QTest::newRow("baud saved") << 2 << 9 << 0 << 10 << "Baudrate saved";
        QTest::newRow("contrast saved") << 5 << 9 << 0 << 10 << "Contrast saved";
    }
    void baudAndContrastAnswers() {
        QFETCH(int, code);
        QFETCH(int, value);
        QFETCH(int, baudIndex);
        QFETCH(int, contrast);
        QFETCH(QString, status);
        Connected c;
        c.answer(reportOf({std::uint8_t(code), std::uint8_t(value)}));
        QCOMPARE(c.w().mod_br->currentIndex(), baudIndex);
        QCOMPARE(c.w().power_bar->value(), contrast);
        QCOMPARE(c.w().power_label->text(), QStringLiteral("[%1%]").arg(contrast));
        QCOMPARE(c.w().StatusBar->panelText(0), status);
    }

    void equalContrastLeavesTheLabel() {
        Connected c;
        c.w().power_label->setText("custom");
        // The bar already stands at 10, so the answer brings no change and the label is not
        // written again. A marker text makes a rewrite visible.
        c.answer(reportOf({6, 10}));
        QCOMPARE(c.w().power_label->text(), QStringLiteral("custom"));
    }

    void diagnosticsFillTheServiceBox() {
        Connected c;
        c.w().StatusBar->setPanelText(0, "kept");
        std::vector<std::uint8_t> r = reportOf({4});
        // Each counter is a signed 32-bit number, high byte first: 0, 0, 1, 0 is 256, and four
        // 0xFF are -1. The second pair are the lowest and the highest value. The last five differ,
        // so swapped lines would show.
        const std::uint8_t counters[9][4] = {{0, 0, 1, 0},    {0xFF, 0xFF, 0xFF, 0xFF},
                                             {0x80, 0, 0, 0}, {0x7F, 0xFF, 0xFF, 0xFF},
                                             {0, 0, 0, 5},    {0, 0, 0, 6},
                                             {0, 0, 0, 7},    {0, 0, 0, 8},
                                             {0, 0, 0, 9}};
        for (int i = 0; i < 9; ++i) {
            // Counter i starts at r[2 + 4 * i]; the ninth ends at r[37], just before the
            // temperatures.
            std::copy_n(counters[i], 4, r.begin() + 2 + 4 * i);
        }
        // Three 16-bit values in tenths of a degree, high byte first: 0x00EB is 235, shown as
        // 23.5, 0x0064 is 10.0 and 0x012C is 30.0.
        const std::uint8_t temps[] = {0x00, 0xEB, 0x00, 0x64, 0x01, 0x2C};
        std::copy_n(temps, 6, r.begin() + 38);
        // Fixes the decimal point, which would otherwise follow the locale of the machine running
        // the test.
        QLocale::setDefault(QLocale::c());
        c.answer(r);
        c.answer(r); // two reports in a row leave the lines of one
        const QStringList expected = {"=====MODBUS STAT=====",
                                      "BC:  256",
                                      "FRA: -1",
                                      "FRC: -2147483648",
                                      "TC:  2147483647",
                                      "FE:  5",
                                      "ORE: 6",
                                      "NE:  7",
                                      "PE:  8",
                                      "ID:  9",
                                      "======TEMPERATURE======",
                                      "T:   23.5",
                                      "TMI:10.0",
                                      "TMX:30.0",
                                      "============OK========="};
        QCOMPARE(memoLines(c.w()), expected);
        QCOMPARE(c.w().StatusBar->panelText(0), QStringLiteral("kept"));
        // The numbers are kept in tenths, as they came, beside the formatted lines.
        QCOMPARE(c.w().LastTemperatures, (std::array<std::int16_t, 3>{235, 100, 300}));
    }

    void diagnosticsInPolishWithDecimalComma() {
        Connected c("[Options]\nLanguage=0\n");
        // Set after the window is made: the comma shows that the locale is asked when the lines
        // are written, not when the window is built.
        QLocale::setDefault(QLocale(QLocale::Polish, QLocale::Poland));
        auto r = reportOf({4});
        // The second temperature, the TMI line: 0x0064 is 100 tenths, so "10,0".
        r[40] = 0x00;
        r[41] = 0x64;
        c.answer(r);
        // Put back before the checks, because a failing QCOMPARE returns at once and would leave
        // the Polish locale to later tests.
        QLocale::setDefault(QLocale::c());
        const QStringList lines = memoLines(c.w());
        QCOMPARE(lines.size(), 15);
        QCOMPARE(lines[10], QStringLiteral("======TEMPERATURA======"));
        QCOMPARE(lines[12], QStringLiteral("TMI:   10,0"));
    }

    void serviceModeShowsTheBoxAndClickAsksForDiagnostics() {
        testsupport::ErrorBoxes boxes;
        QTemporaryDir dir;
        QFile ini(dir.filePath("config.ini"));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write(kEnglish);
        // Closing writes the buffered text out, so the window finds the language when it reads the
        // file.
        ini.close();
        // Declared before the window, so it is destroyed after it.
        hidlink::VirtualBus bus;
        app::WindowOptions options;
        options.iniFileName = ini.fileName();
        options.serviceMode = true;
        app::TFMain w(bus, options);
        const std::string display = bus.plug({});
        // Runs the event loop for a while, so the window can take in the new display before it is
        // clicked.
        QTest::qWait(50);
        QVERIFY(!w.DebugMemo->isHidden());
        QCOMPARE(w.windowTitle(), QStringLiteral("Tarvik-MODBUS PC - 1.00   SERVICE VERSION !!!"));
        w.show();
        // Only a left click asks for the report; the others are the context menu's and the
        // selection's.
        QTest::mouseClick(w.DebugMemo->viewport(), Qt::RightButton);
        QTest::mouseClick(w.DebugMemo->viewport(), Qt::MiddleButton);
        // Also shows that plugging in the display has sent nothing by itself, so the one report
        // counted below comes from the left click.
        QVERIFY(bus.writtenReports(display).empty());
        QTest::mouseClick(w.DebugMemo->viewport(), Qt::LeftButton);
        const auto written = bus.writtenReports(display);
        QCOMPARE(written.size(), std::size_t(1));
        // The request carries the same code, 4, as the diagnostics answer.
        QCOMPARE(written[0][1], std::uint8_t(4));
    }

    // Panels 2 and 3 never show text, whatever happens: device changes, every answer, a
    // language switch.
    void panelsTwoAndThreeStayEmpty() {
        Connected c;
        app::TFMain& w = c.w();
        const auto empty = [&w] {
            return w.StatusBar->panelText(2).isEmpty() && w.StatusBar->panelText(3).isEmpty();
        };
        QVERIFY(empty());
        // Covers the codes 0 to 6 used in these tests, and 7 as an unknown one.
        for (std::uint8_t code = 0; code <= 7; ++code) {
            c.answer(reportOf({code, 1, 2, 3}));
            QVERIFY2(empty(), qPrintable(QString::number(code)));
        }
        emit w.siLangCombo1->languagePicked(0);
        QVERIFY(empty());
        c.f.unplug(c.display);
        QVERIFY(empty());
        QVERIFY(!w.StatusBar->panelText(1).isEmpty()); // the bar itself was written meanwhile
    }

    void languageSwitch() {
        Connected c;
        app::TFMain& w = c.w();
        // Entries other than the first, so that a list filled again without restoring its index
        // would be noticed.
        w.m1_blink->setCurrentIndex(1);
        w.m2_type->setCurrentIndex(3);
        w.m_freq->setText("4711");
        w.power_bar->setValue(33);
        c.answer(reportOf({4}));
        // Taken before the switch: lines already in the box must stay in the language they were
        // written in.
        const QString memo = w.DebugMemo->toPlainText();
        const QString caption = w.windowTitle();
        w.siLangCombo1->setCurrentIndex(0);
        // Moving the index and announcing the pick are separate steps; the test emits the signal
        // itself, in place of a user's choice.
        emit w.siLangCombo1->languagePicked(0);
        QCOMPARE(w.StatusBar->panelText(1), QStringLiteral("Połączony"));
        QVERIFY(w.StatusBar->panelText(0).isEmpty());
        QCOMPARE(w.m1_blink->currentText(), QStringLiteral("Tak"));
        // The type names are the same in both languages, so only a lost index could change this
        // text.
        QCOMPARE(w.m2_type->currentText(), QStringLiteral("DINT"));
        QCOMPARE(w.m_freq->text(), QStringLiteral("4711"));
        QCOMPARE(w.BitBtn2->text(), QStringLiteral("Odczytaj ustawienia "));
        QCOMPARE(w.windowTitle(), caption);
        QCOMPARE(w.power_label->text(), QStringLiteral("[33%]"));
        QCOMPARE(w.DebugMemo->toPlainText(), memo);
        c.answer(reportOf({0}));
        QCOMPARE(w.StatusBar->panelText(0), QStringLiteral("Parametry zostały zapisane"));
        // Unplugged before switching back, so the second switch has to show the present connection
        // state and not merely translate "connected".
        c.f.unplug(c.display);
        w.siLangCombo1->setCurrentIndex(1);
        emit w.siLangCombo1->languagePicked(1);
        QCOMPARE(w.StatusBar->panelText(1), QStringLiteral("Disconnected"));
        QVERIFY(w.StatusBar->panelText(0).isEmpty());
        // Index 1 has lasted through both switches, as "Yes", "Tak" and "Yes" again.
        QCOMPARE(w.m1_blink->currentText(), QStringLiteral("Yes"));
    }
};

QTEST_MAIN(AnswersTest)
#include "test_answers.moc"
