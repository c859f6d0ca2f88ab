// The marks of the work-mode edits in light and dark themes, and after a theme switched while
// the window runs: the mark keeps its colour, its text reads on it (4.5:1 or better), and an edit
// without a mark shows the theme's own colours, the new ones after a switch.
#include "editor/readable_text.h"
#include "support/window/window_fixture.h"

#include <QApplication>
#include <QTest>

using testsupport::WindowFixture;

namespace {

const char* const kEnglish = "[Options]\nLanguage=1\n";

const QColor kCorrected(192, 220, 192);
const QColor kRefused(253, 124, 102);

// A theme's colours for views and fields: the background (Base) and the text on it (Text), for
// the active and the disabled state.
struct Theme {
    const char* name;
    QColor base, text, disabledText;
};

// Qt's own light palette; the Breeze Dark colour scheme as Qt's KDE theme reads it; Adwaita
// dark as Qt's GTK theme gives it.
const Theme kThemes[] = {
    {"light", QColor(255, 255, 255), QColor(0, 0, 0), QColor(190, 190, 190)},
    {"Breeze Dark", QColor(27, 30, 32), QColor(252, 252, 252), QColor(161, 169, 177)},
    {"Adwaita dark", QColor(36, 36, 36), QColor(240, 240, 240), QColor(145, 145, 144)},
};

QPalette paletteOf(const Theme& t) {
    QPalette p = QApplication::palette();
    p.setColor(QPalette::Base, t.base);
    p.setColor(QPalette::Text, t.text);
    p.setColor(QPalette::Disabled, QPalette::Text, t.disabledText);
    return p;
}

// Switches the application to the theme's colours, as a platform theme does when the desktop's
// theme changes, and lets the widgets take the change (it reaches them through posted events).
void switchTo(const Theme& t) {
    QApplication::setPalette(paletteOf(t));
    QCoreApplication::processEvents();
}

// A marked edit: the mark in every state, a text that reads on it while the edit can be used,
// and the theme's greyed text when it is switched off (a register row not in use).
void expectReadableMark(const QWidget* e, const QColor& mark, const Theme& t) {
    const QPalette& p = e->palette();
    QCOMPARE(p.color(QPalette::Disabled, QPalette::Base), mark);
    QCOMPARE(p.color(QPalette::Disabled, QPalette::Text), t.disabledText);
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive}) {
        QCOMPARE(p.color(g, QPalette::Base), mark);
        const double contrast = editor::contrastRatio(p.color(g, QPalette::Text), mark);
        if (contrast < editor::kReadableContrast) {
            QFAIL(qPrintable(QStringLiteral("%1 in %2: text %3 on the mark reads at %4:1")
                                 .arg(e->objectName(), t.name, p.color(g, QPalette::Text).name())
                                 .arg(contrast, 0, 'f', 2)));
        }
    }
}

void expectThemeColours(const QWidget* e, const Theme& t) {
    const QPalette& p = e->palette();
    QCOMPARE(p.color(QPalette::Base), t.base);
    QCOMPARE(p.color(QPalette::Text), t.text);
    QCOMPARE(p.color(QPalette::Disabled, QPalette::Text), t.disabledText);
}

// Out of range in the address (corrected to its bound, green), not a number in the screen
// change time (refused, red), in Master mode, where the window starts.
void markTwoFields(app::TFMain& w) {
    w.m_adres->setText("999");
    w.m_change->setText("x");
    w.BitBtn1Click();
    QCOMPARE(w.m_adres->color(), editor::clMoneyGreen);
    QCOMPARE(w.m_change->color(), editor::ErrorColor);
}

} // namespace

class MarkColoursTest : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { switchTo(kThemes[0]); }

    void contrastRatio_data() {
        QTest::addColumn<QColor>("a");
        QTest::addColumn<QColor>("b");
        QTest::addColumn<double>("ratio");
        QTest::newRow("black on white") << QColor(Qt::black) << QColor(Qt::white) << 21.0;
        QTest::newRow("the same colour") << kRefused << kRefused << 1.0;
        QTest::newRow("black on the corrected mark") << QColor(Qt::black) << kCorrected << 14.24;
        QTest::newRow("Breeze Dark's text on the corrected mark")
            << QColor(252, 252, 252) << kCorrected << 1.44;
        QTest::newRow("black on the refused mark") << QColor(Qt::black) << kRefused << 8.25;
        QTest::newRow("white on the refused mark") << QColor(Qt::white) << kRefused << 2.55;
    }
    void contrastRatio() {
        QFETCH(QColor, a);
        QFETCH(QColor, b);
        QFETCH(double, ratio);
        QVERIFY2(qAbs(editor::contrastRatio(a, b) - ratio) < 0.01,
                 qPrintable(QString::number(editor::contrastRatio(a, b))));
        QCOMPARE(editor::contrastRatio(a, b), editor::contrastRatio(b, a));
    }

    // The chosen text colour for each mark against each theme's text: the theme's own where it
    // reads, otherwise one that does.
    void textOnTheMarks_data() {
        QTest::addColumn<QColor>("mark");
        QTest::addColumn<QColor>("themeText");
        for (const Theme& t : kThemes) {
            QTest::addRow("corrected, %s", t.name) << kCorrected << t.text;
            QTest::addRow("refused, %s", t.name) << kRefused << t.text;
        }
        QTest::newRow("corrected, a mid-grey text") << kCorrected << QColor(128, 128, 128);
        QTest::newRow("refused, a dark red text") << kRefused << QColor(120, 0, 0);
    }
    void textOnTheMarks() {
        QFETCH(QColor, mark);
        QFETCH(QColor, themeText);
        const QColor chosen = editor::readableTextOn(mark, themeText);
        QVERIFY(editor::contrastRatio(chosen, mark) >= editor::kReadableContrast);
        if (editor::contrastRatio(themeText, mark) >= editor::kReadableContrast) {
            QCOMPARE(chosen, themeText);
        }
    }

    // Marks made in each theme: the mark keeps its colour, its text reads; a field without a mark
    // keeps the theme's colours.
    void marksInEachTheme_data() {
        QTest::addColumn<int>("theme");
        for (int i = 0; i < int(std::size(kThemes)); ++i) {
            QTest::newRow(kThemes[i].name) << i;
        }
    }
    void marksInEachTheme() {
        QFETCH(int, theme);
        const Theme& t = kThemes[theme];
        QApplication::setPalette(paletteOf(t));
        WindowFixture f(kEnglish);
        app::TFMain& w = f.window();
        markTwoFields(w);
        expectReadableMark(w.m_adres, kCorrected, t);
        expectReadableMark(w.m_change, kRefused, t);
        expectThemeColours(w.m_timeout, t);
        if (theme == 0) {
            // Where the theme's text reads on the marks, the marked fields show it unchanged.
            QCOMPARE(w.m_adres->palette().color(QPalette::Text), t.text);
            QCOMPARE(w.m_change->palette().color(QPalette::Text), t.text);
        }
    }

    // A theme switched while the window runs, after fields were marked and one mark was cleared
    // with a click: every field follows the new theme, and a mark stays a mark. And back.
    void themeSwitchedWhileRunning_data() {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::newRow("light to Breeze Dark") << 0 << 1;
        QTest::newRow("light to Adwaita dark") << 0 << 2;
        QTest::newRow("Breeze Dark to light") << 1 << 0;
        QTest::newRow("Adwaita dark to Breeze Dark") << 2 << 1;
    }
    void themeSwitchedWhileRunning() {
        QFETCH(int, from);
        QFETCH(int, to);
        QApplication::setPalette(paletteOf(kThemes[from]));
        WindowFixture f(kEnglish);
        app::TFMain& w = f.window();
        w.show();
        markTwoFields(w);
        w.m_timeout->setText("70000");
        w.m_change->setText("5");
        w.BitBtn1Click();
        QCOMPARE(w.m_timeout->color(), editor::clMoneyGreen);
        QTest::mouseClick(w.m_timeout, Qt::LeftButton); // back to normal
        QCOMPARE(w.m_timeout->color(), editor::clWindow);

        switchTo(kThemes[to]);
        expectThemeColours(w.m_timeout, kThemes[to]);
        expectThemeColours(w.m_freq, kThemes[to]);
        expectReadableMark(w.m_adres, kCorrected, kThemes[to]);
        expectReadableMark(w.m_change, kRefused, kThemes[to]);

        // A mark cleared after the switch goes back to the new theme's colours too.
        QTest::mouseClick(w.m_change, Qt::LeftButton);
        expectThemeColours(w.m_change, kThemes[to]);
    }
};

QTEST_MAIN(MarkColoursTest)
#include "test_mark_colours.moc"
