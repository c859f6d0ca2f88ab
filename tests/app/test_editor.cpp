// The work-mode panels, register rows and device settings group, driven as a user would.
#include "editor/mark_colours.h"
#include "support/window/window_fixture.h"

#include <QRadioButton>
#include <QTest>

#include <tuple>

// QFETCH and addColumn pass values through QVariant, which needs this type registered. It has to
// stand before the payload column that uses it.
Q_DECLARE_METATYPE(std::vector<std::uint8_t>)

using testsupport::reportOf;
using testsupport::WindowFixture;

namespace {

// Language 1 is English, which the checks of list entries such as "Yes" and of status texts depend
// on.
const char* const kEnglish = "[Options]\nLanguage=1\n";

// Sends a press and a release to the middle of the widget, so the widget's own mouse handling
// runs. Calling a slot such as BitBtn1Click directly skips that, and a disabled widget ignores the
// click.
void click(QWidget* w) {
    QTest::mouseClick(w, Qt::LeftButton);
}

} // namespace

// The tests fill the edits and lists, press a button and then look at two results: the text and
// colour left in each edit, and the report written to the virtual display. A save reads only the
// panel of the chosen mode, corrects numbers out of range, stops at text that is no number and
// sends a single block when all checks pass.
class EditorTest : public QObject {
    Q_OBJECT
private slots:
    void startState() {
        WindowFixture f(kEnglish);
        app::TFMain& w = f.window();
        QVERIFY(w.mode2_active->isChecked() && !w.mode1_active->isChecked() &&
                !w.mode3_active->isChecked());
        QVERIFY(w.mode1_panel->isHidden() && !w.mode2_panel->isHidden() &&
                w.mode3_panel->isHidden());
        namespace entry = editor::row_entry;
        // Only the first of the four rows starts active, in both the master and the master-slave
        // panel, and the controls of a row are enabled together with its check box.
        for (int r = 0; r < 4; ++r) {
            const bool first = r == 0;
            for (int group : {entry::MasterActive, entry::SlaveActive}) {
                QCOMPARE(editor::rowCheck(w.RowControls, group, r)->isChecked(), first);
            }
            for (int group : {entry::MasterReg, entry::MasterType, entry::MasterPoint,
                              entry::MasterBlink, entry::MasterDisp, entry::SlaveReg,
                              entry::SlaveType, entry::SlavePoint, entry::SlaveBlink}) {
                QCOMPARE(w.RowControls[group + r]->isEnabled(), first);
            }
            // The display list says "Yes" even in the disabled rows. This matters when saving,
            // because inactive rows are sent with their values too.
            QCOMPARE(editor::rowList(w.RowControls, entry::MasterDisp, r)->currentText(),
                     QStringLiteral("Yes"));
            QCOMPARE(editor::rowList(w.RowControls, entry::MasterType, r)->currentIndex(), 0);
        }
        QCOMPARE(w.mod_br->currentText(), QStringLiteral("9600"));
        QCOMPARE(w.power_bar->value(), 10);
        QCOMPARE(w.power_label->text(), QStringLiteral("[10%]"));
    }

    // RowControls is a flat table of 11 columns with four rows each, addressed as column start
    // plus row. Reordering it would make every lookup by offset reach the wrong control.
    void rowControlsTableOrder() {
        WindowFixture f(kEnglish);
        app::TFMain& w = f.window();
        const QStringList columns = {"m%1_active", "m%1_reg",    "m%1_type",    "m%1_point",
                                     "m%1_blink",  "m%1_disp",   "ms%1_active", "ms%1_reg",
                                     "ms%1_type",  "ms%1_point", "ms%1_blink"};
        for (int entry = 0; entry < 44; ++entry) {
            // Entry 22 gives column 22 / 4 = 5 and row 22 % 4 + 1 = 3, so it must be m3_disp.
            // Entry 27 gives column 6 and row 4, ms4_active.
            QCOMPARE(w.RowControls[entry]->objectName(), columns[entry / 4].arg(entry % 4 + 1));
        }
    }

    void modeButtonsSwitchPanelsAndKeepValues() {
        WindowFixture f(kEnglish);
        app::TFMain& w = f.window();
        // Typed into the master panel before it is hidden, to be read again after passing through
        // both other modes: switching must not reset an edit.
        w.m_freq->setText("777");
        click(w.mode1_active);
        QVERIFY(w.mode1_active->isChecked() && !w.mode2_active->isChecked() &&
                !w.mode3_active->isChecked());
        QVERIFY(!w.mode1_panel->isHidden() && w.mode2_panel->isHidden() &&
                w.mode3_panel->isHidden());
        click(w.mode3_active);
        click(w.mode2_active);
        QVERIFY(!w.mode2_panel->isHidden() && w.mode3_panel->isHidden());
        QCOMPARE(w.m_freq->text(), QStringLiteral("777"));
    }

    // Unchecking a row only disables its controls; number and type stay, so checking it again
    // brings the row back as it was.
    void rowCheckBoxesEnableTheirRow() {
        WindowFixture f(kEnglish);
        app::TFMain& w = f.window();
        w.m1_reg->setText("42");
        w.m1_type->setCurrentIndex(3);
        click(w.m1_active);
        // The controls are of different classes, so the list type is spelled out to turn them all
        // into QWidget pointers.
        for (QWidget* c : std::initializer_list<QWidget*>{w.m1_reg, w.m1_type, w.m1_point,
                                                          w.m1_blink, w.m1_disp}) {
            QVERIFY(!c->isEnabled());
        }
        QCOMPARE(w.m1_reg->text(), QStringLiteral("42"));
        QCOMPARE(w.m1_type->currentIndex(), 3);
        click(w.m1_active);
        QVERIFY(w.m1_reg->isEnabled() && w.m1_disp->isEnabled());
        click(w.mode3_active);
        click(w.ms3_active);
        // Row 3 starts inactive, so a single click enables it. The master-slave rows have no
        // display list, which leaves four controls instead of five.
        for (QWidget* c :
             std::initializer_list<QWidget*>{w.ms3_reg, w.ms3_type, w.ms3_point, w.ms3_blink}) {
            QVERIFY(c->isEnabled());
        }
    }

    void typingLimits_data() {
        QTest::addColumn<QString>("edit");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept");
        QTest::newRow("register, six characters") << "m1_reg"
                                                  << "123456"
                                                  << "12345";
        QTest::newRow("address, four characters") << "m_adres"
                                                  << "1234"
                                                  << "123";
        QTest::newRow("timeout, letters allowed") << "s_timeout"
                                                  << "ab12cd"
                                                  << "ab12c";
    }
    // The limit applies to typing alone. Text set by code may be longer and can then still be
    // shortened by the user, one character at a time.
    void typingLimits() {
        QFETCH(QString, edit);
        QFETCH(QString, typed);
        QFETCH(QString, kept);
        WindowFixture f(kEnglish);
        auto* e = f.window().findChild<editor::ClickEdit*>(edit);
        e->clear();
        e->setEnabled(true);
        QTest::keyClicks(e, typed);
        QCOMPARE(e->text(), kept);
        // Ten characters stay whole although the limit is five or three. The maximum length built
        // into QLineEdit would cut them, so it cannot stand in for this limit.
        e->setText("1234567890");
        QCOMPARE(e->text(), QStringLiteral("1234567890"));
        QTest::keyClick(e, Qt::Key_Backspace);
        QCOMPARE(e->text(), QStringLiteral("123456789"));
    }

    // All 17 edits: their start text, and the most characters the user can type, also after
    // code has set a longer text (which stays whole).
    void editsStartTextAndTypingLimit_data() {
        QTest::addColumn<QString>("edit");
        QTest::addColumn<QString>("start");
        QTest::addColumn<int>("limit");
        const std::tuple<const char*, const char*, int> edits[] = {
            {"s_timeout", "5000", 5},  {"s_adres", "1", 3},      {"m_freq", "1000", 5},
            {"m_timeout", "5000", 5},  {"m_change", "1000", 5},  {"m_adres", "1", 3},
            {"ms_timeout", "5000", 5}, {"ms_change", "1000", 5}, {"ms_adres", "1", 3},
            {"m1_reg", "", 5},         {"m2_reg", "", 5},        {"m3_reg", "", 5},
            {"m4_reg", "", 5},         {"ms1_reg", "", 5},       {"ms2_reg", "", 5},
            {"ms3_reg", "", 5},        {"ms4_reg", "", 5},
        };
        for (const auto& [edit, start, limit] : edits) {
            QTest::newRow(edit) << edit << start << limit;
        }
    }
    void editsStartTextAndTypingLimit() {
        QFETCH(QString, edit);
        QFETCH(QString, start);
        QFETCH(int, limit);
        WindowFixture f(kEnglish);
        auto* e = f.window().findChild<editor::ClickEdit*>(edit);
        QVERIFY(e != nullptr);
        QCOMPARE(e->text(), start);
        // The registers of rows 2 to 4 start disabled, and a disabled edit takes no keys.
        e->setEnabled(true);
        e->clear();
        // One digit more than allowed is typed, and the last must be dropped: for an address, four
        // nines leave "999". The limit counts characters, not value, so 999 can be typed although
        // it is above the highest address.
        QTest::keyClicks(e, QStringLiteral("9").repeated(limit + 1));
        QCOMPARE(e->text(), QStringLiteral("9").repeated(limit));
        // For a limit of three this gives "1234", already one too long. Further keys must be
        // ignored without cutting the text back to the limit.
        const QString tooLong = QStringLiteral("1234567").left(limit + 1); // "123456" for 5
        e->setText(tooLong);
        QTest::keyClick(e, Qt::Key_7);
        QCOMPARE(e->text(), tooLong);
        QTest::keyClicks(e, QStringLiteral("78"));
        QCOMPARE(e->text(), tooLong);
    }

    // The checks run in a fixed order and the first bad text stops them: the edits before it
    // are corrected and marked, those after it are left as typed. The same with no display
    // connected, where only the sending is missing. Marks are checked by the colour painted.
    void checkOrder_data() {
        // Together the rows fix the limits: addresses 1 to 247, timeouts 0 to 60000, change times
        // 1 to 60000 and registers 0 to 65535. The order of checks is address, change time,
        // timeout, then the registers; master mode checks its interval m_freq, at least 50, before
        // the registers.
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QStringList>("typed"); // edit=text, in the order of the checks
        QTest::addColumn<QStringList>("after"); // edit=text:mark, G corrected, E error, - none
        QTest::addColumn<bool>("connected");
        QTest::addColumn<bool>("sent");
        QTest::newRow("slave, bad timeout after a corrected address")
            << "mode1_active" << QStringList{"s_adres=0", "s_timeout=x"}
            << QStringList{"s_adres=1:G", "s_timeout=x:E"} << true << false;
        // The timeout of 70000 would be corrected to 60000 if it were reached. That it stays as
        // typed and unmarked proves that the check stopped at the address.
        QTest::newRow("slave, bad address stops before the timeout")
            << "mode1_active" << QStringList{"s_adres=abc", "s_timeout=70000"}
            << QStringList{"s_adres=abc:E", "s_timeout=70000:-"} << true << false;
        QTest::newRow("slave, both corrected and sent")
            << "mode1_active" << QStringList{"s_adres=-5", "s_timeout=70000"}
            << QStringList{"s_adres=1:G", "s_timeout=60000:G"} << true << true;
        QTest::newRow("master-slave, bad change time")
            << "mode3_active"
            << QStringList{"ms_adres=300", "ms_change=abc", "ms_timeout=-1", "ms1_reg=70000"}
            << QStringList{"ms_adres=247:G", "ms_change=abc:E", "ms_timeout=-1:-",
                           "ms1_reg=70000:-"}
            << true << false;
        QTest::newRow("master-slave, bad timeout")
            << "mode3_active"
            << QStringList{"ms_adres=0", "ms_change=0", "ms_timeout=t", "ms1_reg=-3"}
            << QStringList{"ms_adres=1:G", "ms_change=1:G", "ms_timeout=t:E", "ms1_reg=-3:-"}
            << true << false;
        QTest::newRow("master-slave, bad register after the fields")
            << "mode3_active"
            << QStringList{"ms_adres=999", "ms_change=70000", "ms_timeout=70000", "ms1_reg=x"}
            << QStringList{"ms_adres=247:G", "ms_change=60000:G", "ms_timeout=60000:G",
                           "ms1_reg=x:E"}
            << true << false;
        // The lower limits differ: a change time of 0 becomes 1, while a timeout of -1 becomes 0.
        QTest::newRow("master-slave, all corrected and sent")
            << "mode3_active"
            << QStringList{"ms_adres=-5", "ms_change=0", "ms_timeout=-1", "ms1_reg=70000"}
            << QStringList{"ms_adres=1:G", "ms_change=1:G", "ms_timeout=0:G", "ms1_reg=65535:G"}
            << true << true;
        QTest::newRow("no display, master corrections and marks")
            << "mode2_active"
            << QStringList{"m_adres=0", "m_change=0", "m_timeout=70000", "m_freq=49", "m1_reg=-3"}
            << QStringList{"m_adres=1:G", "m_change=1:G", "m_timeout=60000:G", "m_freq=50:G",
                           "m1_reg=0:G"}
            << false << false;
        QTest::newRow("no display, master stops at the bad interval")
            << "mode2_active" << QStringList{"m_adres=999", "m_freq=q", "m1_reg=70000"}
            << QStringList{"m_adres=247:G", "m_freq=q:E", "m1_reg=70000:-"} << false << false;
        // An empty edit counts as bad text, not as zero: it is marked as an error instead of being
        // corrected to 1.
        QTest::newRow("no display, master-slave stops at the bad address")
            << "mode3_active" << QStringList{"ms_adres=", "ms_change=0"}
            << QStringList{"ms_adres=:E", "ms_change=0:-"} << false << false;
    }
    void checkOrder() {
        QFETCH(QString, mode);
        QFETCH(QStringList, typed);
        QFETCH(QStringList, after);
        QFETCH(bool, connected);
        QFETCH(bool, sent);
        WindowFixture f(kEnglish);
        // Without a display there is no path, and the empty string is not used to ask the bus for
        // reports further down.
        const std::string display = connected ? f.plug() : std::string();
        app::TFMain& w = f.window();
        QCOMPARE(w.Connected, connected);
        click(w.findChild<QRadioButton*>(mode));
        for (const QString& t : typed) {
            // Splitting "ms_adres=" still gives two parts, the second one empty, so kv[1] exists
            // in that row too.
            const QStringList kv = t.split('=');
            w.findChild<editor::ClickEdit*>(kv[0])->setText(kv[1]);
        }
        click(w.BitBtn1);
        const QColor window = QPalette().color(QPalette::Base);
        for (const QString& a : after) {
            // "ms_adres=247:G" is taken apart into the edit's name, the text "247" and the mark
            // "G". In "ms_adres=:E" the text part comes out empty.
            const QString name = a.section('=', 0, 0);
            const QString text = a.section('=', 1).section(':', 0, 0);
            const QString mark = a.section(':', -1);
            auto* e = w.findChild<editor::ClickEdit*>(name);
            QCOMPARE(e->text(), text);
            // Reads the palette the edit is painted with, not its color() value, and compares it
            // with literal RGB values. A changed colour constant or a mark that is stored but not
            // painted therefore fails.
            const QColor painted = e->palette().color(QPalette::Base);
            if (mark == "G") {
                QCOMPARE(painted, QColor(192, 220, 192));
            } else if (mark == "E") {
                QCOMPARE(painted, QColor(253, 124, 102));
            } else {
                QCOMPARE(painted, window);
            }
        }
        if (connected) {
            QCOMPARE(f.takeWritten(display).size(), std::size_t(sent ? 1 : 0));
        }
    }

    // Row 1 is active from the start but its register is empty, so saving untouched settings fails
    // in both modes that have registers, and nothing is sent.
    void startDefaultsFailOnTheEmptyRegister() {
        WindowFixture f(kEnglish);
        const std::string display = f.plug();
        app::TFMain& w = f.window();
        w.BitBtn1Click();
        QCOMPARE(w.m1_reg->color(), editor::ErrorColor);
        QVERIFY(f.takeWritten(display).empty());
        click(w.mode3_active);
        w.BitBtn1Click();
        QCOMPARE(w.ms1_reg->color(), editor::ErrorColor);
        QVERIFY(f.takeWritten(display).empty());
    }

    void correctionsAreWrittenBackMarkedAndSent() {
        WindowFixture f(kEnglish);
        const std::string display = f.plug();
        app::TFMain& w = f.window();
        w.m_adres->setText("999");
        // "0100" is a valid number in range, so it is sent as 100 while the edit keeps its leading
        // zero and gets no mark. Only a value that had to change is rewritten.
        w.m_timeout->setText("0100");
        w.m_freq->setText("49");
        w.m1_reg->setText("-3");
        w.m2_type->setCurrentIndex(-1);
        w.BitBtn1Click();
        QCOMPARE(w.m_adres->text(), QStringLiteral("247"));
        QCOMPARE(w.m_adres->color(), editor::clMoneyGreen);
        QCOMPARE(w.m_timeout->text(), QStringLiteral("0100"));
        QCOMPARE(w.m_timeout->color(), editor::clWindow);
        QCOMPARE(w.m_freq->text(), QStringLiteral("50"));
        QCOMPARE(w.m1_reg->text(), QStringLiteral("0"));
        QCOMPARE(w.m1_reg->color(), editor::clMoneyGreen);
        const auto written = f.takeWritten(display);
        QCOMPARE(written.size(), std::size_t(1));
        // Here b[0] is the report ID, so payload byte n stands at b[n + 1]. Numbers of two bytes
        // go high byte first: the timeout 100 is 0x00, 100 and the corrected interval is 0x00, 50.
        const auto& b = written[0];
        QCOMPARE(b.size(), std::size_t(65));
        QCOMPARE(b[1], std::uint8_t(0)); // SaveSettings
        QCOMPARE(b[2], std::uint8_t(1)); // Master
        QCOMPARE(b[3], std::uint8_t(247));
        QCOMPARE((std::vector<std::uint8_t>{b[4], b[5], b[6], b[7]}),
                 (std::vector<std::uint8_t>{0x00, 100, 0x00, 50}));
        QCOMPARE(b[1 + 20], std::uint8_t(0xFF)); // m2_type without selection
        QCOMPARE(b[1 + 32], std::uint8_t(1));    // m2_disp "Yes", row inactive but sent
    }

    // The address was already corrected to 247 when the change time failed, and that correction
    // stays. The timeout is just as bad but was not reached, so it keeps the window colour.
    void checksStopAtTheFirstBadEdit() {
        WindowFixture f(kEnglish);
        const std::string display = f.plug();
        app::TFMain& w = f.window();
        w.m_adres->setText("300");
        w.m_change->setText("abc");
        w.m_timeout->setText("xyz");
        w.BitBtn1Click();
        QCOMPARE(w.m_adres->text(), QStringLiteral("247"));
        QCOMPARE(w.m_adres->color(), editor::clMoneyGreen);
        QCOMPARE(w.m_change->color(), editor::ErrorColor);
        QCOMPARE(w.m_timeout->color(), editor::clWindow);
        QVERIFY(f.takeWritten(display).empty());
    }

    void marksLastUntilTheEditIsClicked() {
        WindowFixture f(kEnglish);
        const std::string display = f.plug();
        app::TFMain& w = f.window();
        w.show();
        w.m1_reg->setText("x");
        w.BitBtn1Click();
        QCOMPARE(w.m1_reg->color(), editor::ErrorColor);
        // Reached with the keyboard and corrected by typing: the mark stays through a good save.
        w.m1_reg->setFocus();
        w.m1_reg->selectAll();
        // Typing replaces the selected "x", so the next save passes and is sent. The colour thus
        // tells of an earlier failure, not of the present text, until a mouse click resets it.
        QTest::keyClicks(w.m1_reg, "12");
        w.BitBtn1Click();
        QCOMPARE(f.takeWritten(display).size(), std::size_t(1));
        QCOMPARE(w.m1_reg->color(), editor::ErrorColor);
        click(w.m1_reg);
        QCOMPARE(w.m1_reg->color(), editor::clWindow);
    }

    void slaveModeSendsOnlyItsThreeFields() {
        WindowFixture f(kEnglish);
        const std::string display = f.plug();
        app::TFMain& w = f.window();
        click(w.mode1_active);
        // Bad text in the two hidden panels must not block the save, because only the edits of the
        // slave panel are checked.
        w.m_adres->setText("garbage");
        w.ms_adres->setText("garbage");
        w.BitBtn1Click();
        // Bytes 0 and 1 stay zero for the save command and the slave mode. Byte 2 is the address
        // 1, and bytes 3 and 4 hold the timeout 5000, which is 0x1388. The rest of the 60 bytes
        // must be zero, rows included.
        std::vector<std::uint8_t> block(60, 0);
        block[2] = 1;
        block[3] = 0x13;
        block[4] = 0x88;
        QCOMPARE(f.takeWritten(display), std::vector<std::vector<std::uint8_t>>{reportOf(block)});
    }

    void masterSlaveSendsItsConstants() {
        WindowFixture f(kEnglish);
        const std::string display = f.plug();
        app::TFMain& w = f.window();
        click(w.mode3_active);
        w.ms1_reg->setText("256");
        // These two belong to the master panel. The interval must still go out as zero in bytes 5
        // and 6, and the display choice of row 1 must not change byte 31.
        w.m_freq->setText("4000");
        w.m1_disp->setCurrentIndex(0);
        w.ms4_blink->setCurrentIndex(1);
        w.BitBtn1Click();
        const auto written = f.takeWritten(display);
        QCOMPARE(written.size(), std::size_t(1));
        // The pointer skips the report ID, so the indexes below are payload offsets, one less than
        // the positions in the whole report.
        const std::uint8_t* b = written[0].data() + 1;
        QCOMPARE(b[1], std::uint8_t(2));
        QCOMPARE(b[5], std::uint8_t(0));
        QCOMPARE(b[6], std::uint8_t(0));
        // Register 256 is 0x0100, so the high byte 1 comes first and the low byte 0 second.
        QCOMPARE(b[11], std::uint8_t(0x01));
        QCOMPARE(b[12], std::uint8_t(0x00));
        QCOMPARE(b[30], std::uint8_t(1)); // ms4_blink, inactive row
        // Master-slave rows have no display list, so these four bytes are sent as a constant 1.
        for (int r = 0; r < 4; ++r) {
            QCOMPARE(b[31 + r], std::uint8_t(1));
        }
        // 0x03E8 is 1000, the start text of the change time.
        QCOMPARE(b[35], std::uint8_t(0x03));
        QCOMPARE(b[36], std::uint8_t(0xE8));
    }

    void deviceSettingsButtons_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("baudIndex");
        QTest::addColumn<int>("contrast");
        QTest::addColumn<std::vector<std::uint8_t>>("payload");
        using V = std::vector<std::uint8_t>;
        // The payload is a command byte followed by its value, if it has one. The track bar limits
        // what it is given, so 0 is sent as 2 and 200 as 100. The baud rate goes out as its index
        // in the list, 5 for 115200, and no selection (-1) becomes 0xFF.
        QTest::newRow("contrast after start-up") << "BitBtn5" << 0 << 10 << V{5, 10};
        QTest::newRow("contrast left end") << "BitBtn5" << 0 << 0 << V{5, 2};
        QTest::newRow("contrast right end") << "BitBtn5" << 0 << 200 << V{5, 100};
        QTest::newRow("baud 115200") << "BitBtn3" << 5 << 10 << V{2, 5};
        QTest::newRow("baud 9600") << "BitBtn3" << 0 << 10 << V{2, 0};
        QTest::newRow("baud without selection") << "BitBtn3" << -1 << 10 << V{2, 0xFF};
        QTest::newRow("read baud") << "BitBtn4" << 0 << 10 << V{3};
        QTest::newRow("read contrast") << "BitBtn6" << 0 << 10 << V{6};
        QTest::newRow("read settings") << "BitBtn2" << 0 << 10 << V{1};
    }
    void deviceSettingsButtons() {
        QFETCH(QString, button);
        QFETCH(int, baudIndex);
        QFETCH(int, contrast);
        QFETCH(std::vector<std::uint8_t>, payload);
        WindowFixture f(kEnglish);
        const std::string display = f.plug();
        app::TFMain& w = f.window();
        w.mod_br->setCurrentIndex(baudIndex);
        w.power_bar->setValue(contrast);
        click(w.findChild<QPushButton*>(button));
        QCOMPARE(f.takeWritten(display), std::vector<std::vector<std::uint8_t>>{reportOf(payload)});
        // Sending or asking for the baud rate must not touch the list by itself; no answer from
        // the display has arrived here.
        QCOMPARE(w.mod_br->currentIndex(), baudIndex);
    }

    void contrastLabelFollowsTheTrackBar() {
        WindowFixture f(kEnglish);
        app::TFMain& w = f.window();
        // The ends are taken from the bar itself, so the labels also fix its range at 2 to 100.
        w.power_bar->setValue(w.power_bar->minimum());
        QCOMPARE(w.power_label->text(), QStringLiteral("[2%]"));
        w.power_bar->setValue(w.power_bar->maximum());
        QCOMPARE(w.power_label->text(), QStringLiteral("[100%]"));
    }

    void nothingIsSentOrChangedWhileDisconnected() {
        WindowFixture f(kEnglish);
        const std::string display =
            f.plug(hidlink::VirtualDevice{u"Orvalin", 1, 2, 65, 65, false, {}, {}});
        app::TFMain& w = f.window();
        // A valid register lets the settings pass all checks, so only the missing connection can
        // keep the save from being sent.
        w.m1_reg->setText("5");
        for (QPushButton* b : {w.BitBtn1, w.BitBtn2, w.BitBtn3, w.BitBtn4, w.BitBtn5, w.BitBtn6}) {
            click(b);
        }
        QVERIFY(f.bus().writtenReports(display).empty());
        // The message from plugging in is still there, so none of the six buttons reports anything
        // while disconnected.
        QCOMPARE(w.StatusBar->panelText(0), QStringLiteral("Device list refresh"));
        QCOMPARE(w.m1_reg->color(), editor::clWindow);
    }
};

QTEST_MAIN(EditorTest)
#include "test_editor.moc"
