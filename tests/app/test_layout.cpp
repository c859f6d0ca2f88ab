// The window against its designed layout: every control at its place, in its holder, at its
// size. The table is the design's, typed in here; a control that grew to fit its caption may
// be wider, never moved.
#include "support/window/window_fixture.h"

#include <QLabel>
#include <QTest>

using testsupport::WindowFixture;

namespace {

// Left, top, width and height as designed; 0 where the design gives no size.
struct Place {
    const char* control;
    const char* holder;
    int left, top, width, height;
    bool mayGrow; // a caption next to its indicator, or a label sized to its text
};

// Designed heights that the tables leave to their kinds.
constexpr int kEdit = 21, kCheck = 17;
constexpr int kRowTops[] = {45, 77, 109, 141};

const Place kFixed[] = {
    {"GroupBox4", "TFMain", 8, 0, 657, 401, false},
    {"GroupBox1", "TFMain", 8, 407, 655, 100, false},
    {"DebugMemo", "TFMain", 481, 425, 172, 71, false},
    {"ListBox1", "TFMain", 422, 22, 121, 65, false},
    {"StatusBar", "TFMain", 0, 513, 665, 24, false},
    {"BitBtn1", "GroupBox4", 347, 351, 141, 39, false},
    {"BitBtn2", "GroupBox4", 494, 351, 141, 39, false},
    // Moved at start-up: 115 from the status bar's right end, 2 below its top.
    {"siLangCombo1", "StatusBar", 550, 2, 100, 0, false},
    {"mode1_active", "GroupBox4", 22, 24, 113, kCheck, true},
    {"mode2_active", "GroupBox4", 22, 47, 113, kCheck, true},
    {"mode3_active", "GroupBox4", 22, 70, 113, kCheck, true},
    {"mode1_panel", "GroupBox4", 10, 111, 636, 234, false},
    {"mode2_panel", "GroupBox4", 10, 111, 636, 234, false},
    {"mode3_panel", "GroupBox4", 10, 111, 636, 234, false},
    {"Label27", "mode1_panel", 521, 67, 0, 0, true},
    {"s_timeout", "mode1_panel", 521, 86, 104, kEdit, false},
    {"Label29", "mode1_panel", 521, 177, 0, 0, true},
    {"s_adres", "mode1_panel", 521, 196, 104, kEdit, false},
    {"Label11", "mode2_panel", 521, 13, 0, 0, true},
    {"m_freq", "mode2_panel", 521, 32, 104, kEdit, false},
    {"Label12", "mode2_panel", 521, 67, 0, 0, true},
    {"m_timeout", "mode2_panel", 521, 86, 104, kEdit, false},
    {"Label19", "mode2_panel", 521, 123, 0, 0, true},
    {"m_change", "mode2_panel", 521, 142, 104, kEdit, false},
    {"Label15", "mode2_panel", 521, 177, 0, 0, true},
    {"m_adres", "mode2_panel", 521, 196, 104, kEdit, false},
    {"Label16", "mode3_panel", 521, 67, 0, 0, true},
    {"ms_timeout", "mode3_panel", 521, 86, 104, kEdit, false},
    {"Label24", "mode3_panel", 521, 123, 0, 0, true},
    {"ms_change", "mode3_panel", 521, 142, 104, kEdit, false},
    {"Label22", "mode3_panel", 521, 177, 0, 0, true},
    {"ms_adres", "mode3_panel", 521, 196, 104, kEdit, false},
    {"Label13", "mode2_panel", 10, 13, 37, 0, true},
    {"Label20", "mode3_panel", 10, 13, 37, 0, true},
    {"Label6", "mode2_panel", 69, 13, 0, 0, true},
    {"Label1", "mode3_panel", 69, 13, 0, 0, true},
    {"Label7", "mode2_panel", 196, 13, 0, 0, true},
    {"Label2", "mode3_panel", 196, 13, 0, 0, true},
    {"Label8", "mode2_panel", 284, 13, 0, 0, true},
    {"Label3", "mode3_panel", 284, 13, 0, 0, true},
    {"Label9", "mode2_panel", 340, 13, 0, 0, true},
    {"Label4", "mode3_panel", 340, 13, 0, 0, true},
    {"Label10", "mode2_panel", 404, 13, 0, 0, true},
    {"Label23", "GroupBox1", 20, 21, 0, 0, true},
    {"mod_br", "GroupBox1", 180, 21, 125, 21, false},
    {"BitBtn3", "GroupBox1", 311, 21, 75, 28, false},
    {"BitBtn4", "GroupBox1", 392, 21, 75, 28, false},
    {"Label21", "GroupBox1", 22, 61, 0, 0, true},
    {"power_bar", "GroupBox1", 180, 61, 81, 21, false},
    {"power_label", "GroupBox1", 267, 61, 0, 0, true},
    {"BitBtn5", "GroupBox1", 311, 61, 75, 28, false},
    {"BitBtn6", "GroupBox1", 392, 61, 75, 28, false},
};

// The register rows' columns: name pattern, left, width, height.
struct Column {
    const char* pattern;
    int left, width, height;
};
const Column kMasterColumns[] = {
    {"m%1_active", 18, 22, kCheck}, {"m%1_reg", 69, 121, kEdit},   {"m%1_type", 196, 82, kEdit},
    {"m%1_point", 284, 45, kEdit},  {"m%1_blink", 340, 58, kEdit}, {"m%1_disp", 404, 63, kEdit},
};
const Column kMasterSlaveColumns[] = {
    {"ms%1_active", 18, 22, kCheck}, {"ms%1_reg", 69, 121, kEdit},   {"ms%1_type", 196, 82, kEdit},
    {"ms%1_point", 284, 45, kEdit},  {"ms%1_blink", 340, 58, kEdit},
};

void addRow(const QString& control, const QString& holder, QRect designed, bool mayGrow) {
    QTest::newRow(qPrintable(control)) << control << holder << designed << mayGrow;
}

} // namespace

class LayoutTest : public QObject {
    Q_OBJECT
private slots:
    void controls_data() {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("holder");
        QTest::addColumn<QRect>("designed");
        QTest::addColumn<bool>("mayGrow");
        for (const Place& p : kFixed) {
            addRow(p.control, p.holder, QRect(p.left, p.top, p.width, p.height), p.mayGrow);
        }
        for (int r = 0; r < 4; ++r) {
            for (const Column& c : kMasterColumns) {
                addRow(QString::fromLatin1(c.pattern).arg(r + 1), "mode2_panel",
                       QRect(c.left, kRowTops[r], c.width, c.height), false);
            }
            for (const Column& c : kMasterSlaveColumns) {
                addRow(QString::fromLatin1(c.pattern).arg(r + 1), "mode3_panel",
                       QRect(c.left, kRowTops[r], c.width, c.height), false);
            }
        }
    }
    // In both languages: a caption that grows must not push its control off its place.
    void controls() {
        QFETCH(QString, control);
        QFETCH(QString, holder);
        QFETCH(QRect, designed);
        QFETCH(bool, mayGrow);
        for (const char* language : {"1", "0"}) {
            WindowFixture f(qPrintable(QStringLiteral("[Options]\nLanguage=%1\n").arg(language)));
            app::TFMain& w = f.window();
            auto* c = w.findChild<QWidget*>(control);
            QVERIFY2(c != nullptr, qPrintable(control));
            QCOMPARE(c->parentWidget()->objectName(), holder);
            QCOMPARE(c->pos(), designed.topLeft());
            if (designed.width() > 0) {
                if (mayGrow) {
                    QVERIFY2(c->width() >= designed.width(), qPrintable(control + " got narrower"));
                } else {
                    QCOMPARE(c->width(), designed.width());
                }
            }
            if (designed.height() > 0) {
                QCOMPARE(c->height(), designed.height());
            }
        }
    }

    // Panels 0 to 3 are 400, 150, 100 and 50 wide, side by side from the left end.
    void statusPanels() {
        WindowFixture f("[Options]\nLanguage=1\n");
        const int widths[] = {400, 150, 100, 50};
        int left = 0;
        for (int i = 0; i < 4; ++i) {
            const QLabel* panel = f.window().StatusBar->panel(i);
            QCOMPARE(panel->x(), left);
            // Each panel's sunken frame leaves a gap of 2 pixels to the next one.
            QVERIFY2(panel->width() <= widths[i] && panel->width() >= widths[i] - 2,
                     qPrintable(QString::number(panel->width())));
            left += widths[i];
        }
    }
};

QTEST_MAIN(LayoutTest)
#include "test_layout.moc"
