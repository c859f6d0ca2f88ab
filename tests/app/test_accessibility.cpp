// What the window tells assistive technology and how the keyboard moves through it, read
// through Qt's accessibility interfaces (the same ones the AT-SPI bridge serves).
#include "app/tab_order.h"
#include "editor/mark_colours.h"
#include "i18n/access_names.h"
#include "support/window/window_fixture.h"

#include <QAccessible>
#include <QApplication>
#include <QTest>

using testsupport::WindowFixture;

namespace {

// The Language value picks the window's language: 1 is English, 0 is Polish. The tests compare
// exact texts, so each one starts from one of these two settings.
const char* const kEnglish = "[Options]\nLanguage=1\n";
const char* const kPolish = "[Options]\nLanguage=0\n";

// A string_view need not end in a zero byte, so the length is passed along with the pointer.
QString qs(std::string_view s) {
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

// Searches the whole tree below the window and gives null when no widget has that name, which
// callers have to check.
QWidget* control(QWidget* window, const QString& name) {
    return window->findChild<QWidget*>(name);
}

QString accessible(QWidget* w, QAccessible::Text t) {
    return QAccessible::queryAccessibleInterface(w)->text(t);
}

// The controls that Tab can reach in the shown panel and below it.
QList<QWidget*> reachable(QWidget* window) {
    // Visibility is asked relative to the window, so this works on a window that was not shown: a
    // control on a hidden panel is left out, one on the current panel stays in. The result keeps
    // the order of tabOrder().
    QList<QWidget*> out;
    for (std::string_view name : app::tabOrder()) {
        QWidget* w = control(window, qs(name));
        if (w != nullptr && w->isVisibleTo(window) && w->isEnabled()) {
            out << w;
        }
    }
    return out;
}

} // namespace

class AccessibilityTest : public QObject {
    Q_OBJECT
private slots:
    void tablesNameExistingControls();
    void everyControlHasAName_data();
    void everyControlHasAName();
    void focusChainFollowsTheScreen();
    void refusedSaveTakesTheFocusAndIsDescribed();
    void textsReadWhole();
    void captionsLabelTheirColumns();
    void returnPressesAFocusedButton();
    void statusChangesAreAnnounced();
    void connectionSaidWhenListeningStarts();
};

void AccessibilityTest::tablesNameExistingControls() {
    WindowFixture f(kEnglish);
    for (const i18n::AccessNameRow& row : i18n::accessNameTable()) {
        for (std::string_view pattern : row.controls) {
            // A pattern with %1 stands for rows 1 to 4, so "x%1" is looked up as x1, x2, x3 and
            // x4. One without it is looked up once, as it stands.
            const int rows = qs(pattern).contains(QLatin1String("%1")) ? 4 : 1;
            for (int r = 1; r <= rows; ++r) {
                const QString name = rows > 1 ? qs(pattern).arg(r) : qs(pattern);
                QVERIFY2(control(&f.window(), name) != nullptr, qPrintable(name));
            }
        }
    }
    for (std::string_view name : app::tabOrder()) {
        QVERIFY2(control(&f.window(), qs(name)) != nullptr, name.data());
    }
}

void AccessibilityTest::everyControlHasAName_data() {
    QTest::addColumn<QByteArray>("config");
    QTest::addColumn<int>("mode");
    // Two languages by three modes give six data rows, named like "pl mode 3".
    for (const char* language : {"en", "pl"}) {
        for (int mode = 1; mode <= 3; ++mode) {
            QTest::addRow("%s mode %d", language, mode)
                << QByteArray(language[0] == 'e' ? kEnglish : kPolish) << mode;
        }
    }
}

// Named, not by its value, and told apart from every other control the keyboard reaches.
void AccessibilityTest::everyControlHasAName() {
    QFETCH(QByteArray, config);
    QFETCH(int, mode);
    WindowFixture f(config.constData());
    app::TFMain& w = f.window();
    QRadioButton* modes[] = {w.mode1_active, w.mode2_active, w.mode3_active};
    modes[mode - 1]->click();
    QStringList names;
    for (QWidget* c : reachable(&w)) {
        const QString name = accessible(c, QAccessible::Name);
        QVERIFY2(!name.trimmed().isEmpty(), qPrintable(c->objectName()));
        QVERIFY2(name != accessible(c, QAccessible::Value),
                 qPrintable(c->objectName() + QLatin1String(": ") + name));
        QVERIFY2(!names.contains(name), qPrintable(c->objectName() + QLatin1String(": ") + name));
        names << name;
    }
    const bool polish = config == kPolish;
    QCOMPARE(accessible(w.BitBtn3, QAccessible::Name),
             polish ? QStringLiteral("Zapisz prędkość MODBUS") : QStringLiteral("Save baud rate"));
    QCOMPARE(accessible(w.m_freq, QAccessible::Name), w.Label11->text());
    // A list's entry reaches a screen reader as its value and its text, apart from its name.
    w.mod_br->setCurrentIndex(2);
    QCOMPARE(accessible(w.mod_br, QAccessible::Value), w.mod_br->itemText(2));
    QVERIFY(accessible(w.mod_br, QAccessible::Description).isEmpty());
    QCOMPARE(QAccessible::queryAccessibleInterface(w.StatusBar)->role(), QAccessible::StatusBar);
}

void AccessibilityTest::focusChainFollowsTheScreen() {
    WindowFixture f(kEnglish);
    app::TFMain& w = f.window();
    QStringList chain;
    // Qt's focus chain is a ring, so the walk ends when it is back at its first widget. It also
    // passes through widgets on hidden panels, which is why the controls of all modes are compared
    // at once.
    QWidget* at = w.mode1_active;
    do {
        if (at->focusPolicy() != Qt::NoFocus && !at->objectName().isEmpty()) {
            chain << at->objectName();
        }
        at = at->nextInFocusChain();
    } while (at != w.mode1_active);
    QStringList designed;
    for (std::string_view name : app::tabOrder()) {
        designed << qs(name);
    }
    // Focusable widgets outside the designed order are dropped before comparing. A designed
    // control that is missing from the chain or takes no focus still fails, because the two lists
    // must then differ in length.
    chain.removeIf([&](const QString& n) { return !designed.contains(n); });
    QCOMPARE(chain, designed);
    QCOMPARE(w.ListBox1->focusPolicy(), Qt::NoFocus);
    // The window is not shown here, so the window's own focusWidget() is asked: it tells which
    // child gets the focus once the window is active.
    QCOMPARE(w.focusWidget(), w.mode2_active);
    w.mode1_active->click();
    // Policies are sets of bits, so the Tab bit is tested alone, whatever else the policy allows.
    QVERIFY(w.mode1_active->focusPolicy() & Qt::TabFocus);
    QVERIFY(!(w.mode2_active->focusPolicy() & Qt::TabFocus));
    QVERIFY(!(w.mode3_active->focusPolicy() & Qt::TabFocus));
}

void AccessibilityTest::refusedSaveTakesTheFocusAndIsDescribed() {
    WindowFixture f(kPolish);
    app::TFMain& w = f.window();
    w.show();
    // QApplication::focusWidget() gives a widget only while one of the application's windows is
    // active, so the test waits for that before it checks the focus.
    QApplication::setActiveWindow(&w);
    QVERIFY(QTest::qWaitForWindowActive(&w));
    // Two kinds of refusal in one save: "12a" is not a number, while 99999 is a number outside the
    // allowed range and is replaced by the nearest allowed value. The focus is expected on the
    // first of the two.
    w.m_freq->setText(QStringLiteral("12a"));
    w.m_timeout->setText(QStringLiteral("99999"));
    w.BitBtn1Click();
    QCOMPARE(w.m_freq->color(), editor::ErrorColor);
    QCOMPARE(QApplication::focusWidget(), w.m_freq);
    QCOMPARE(accessible(w.m_freq, QAccessible::Description),
             QStringLiteral("Tekst nie jest liczbą"));
    QCOMPARE(accessible(w.m_timeout, QAccessible::Description),
             QStringLiteral("Ustawiono najbliższą dozwoloną wartość"));
    QVERIFY(accessible(w.m_change, QAccessible::Description).isEmpty());
    // Clicking a refused field clears the description of that field alone; the other one keeps its
    // own.
    QTest::mouseClick(w.m_freq, Qt::LeftButton);
    QVERIFY(accessible(w.m_freq, QAccessible::Description).isEmpty());
    QCOMPARE(accessible(w.m_timeout, QAccessible::Description),
             QStringLiteral("Ustawiono najbliższą dozwoloną wartość"));
}

// An edit's and a list's text as a screen reader reads it: all of it, in one run of attributes
// (a screen reader ends a line where the runs end).
void AccessibilityTest::textsReadWhole() {
    WindowFixture f(kPolish);
    app::TFMain& w = f.window();
    w.m1_blink->setCurrentIndex(0);
    w.s_adres->setText(QStringLiteral("1"));
    for (QWidget* c : std::initializer_list<QWidget*>{w.m_freq, w.s_adres, w.m1_reg, w.m1_blink}) {
        QAccessibleTextInterface* text = QAccessible::queryAccessibleInterface(c)->textInterface();
        QVERIFY2(text != nullptr, qPrintable(c->objectName()));
        const QString shown = accessible(c, QAccessible::Value);
        QCOMPARE(text->text(0, -1), shown);
        QCOMPARE(text->characterCount(), int(shown.size()));
        for (int offset : {0, int(shown.size()) - 1, int(shown.size())}) {
            int start = -1, end = -1;
            text->attributes(qMax(0, offset), &start, &end);
            QCOMPARE(start, 0);
            QCOMPARE(end, int(shown.size()));
        }
    }
    // "Nie" is in the list's name ("Rejestr 1 mruganie") and still its value, not a description.
    QCOMPARE(accessible(w.m1_blink, QAccessible::Value), QStringLiteral("Nie"));
    QVERIFY(accessible(w.m1_blink, QAccessible::Description).isEmpty());
}

// A column caption labels the controls of its column, which keep their own names; the mode
// buttons are not labelled by their group box (a screen reader would say its name twice).
void AccessibilityTest::captionsLabelTheirColumns() {
    WindowFixture f(kEnglish);
    app::TFMain& w = f.window();
    QSet<QObject*> labelled;
    QAccessibleInterface* caption = QAccessible::queryAccessibleInterface(w.Label7);
    for (const auto& [target, relation] : caption->relations(QAccessible::Labelled)) {
        labelled << target->object();
    }
    QCOMPARE(labelled, (QSet<QObject*>{w.m1_type, w.m2_type, w.m3_type, w.m4_type}));
    QCOMPARE(caption->text(QAccessible::Name), w.Label7->text());
    QCOMPARE(accessible(w.m3_type, QAccessible::Name), QStringLiteral("Register 3 type"));
    QAccessibleInterface* master = QAccessible::queryAccessibleInterface(w.Label4);
    QCOMPARE(master->relations(QAccessible::Labelled).size(), 4); // ms1_blink ... ms4_blink
    QAccessibleInterface* mode = QAccessible::queryAccessibleInterface(w.mode2_active);
    QCOMPARE(mode->role(), QAccessible::RadioButton);
    QVERIFY(mode->state().checked);
    for (const auto& [target, relation] : mode->relations(QAccessible::Label)) {
        QVERIFY(target->object() != w.GroupBox4);
    }
}

void AccessibilityTest::returnPressesAFocusedButton() {
    WindowFixture f(kEnglish);
    const std::string id = f.plug();
    // Empties the record of written reports, so that the counts below belong to the key presses.
    f.takeWritten(id);
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
        QTest::keyClick(f.window().BitBtn2, key,
                        key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
        f.settle();
        const auto written = f.takeWritten(id);
        // A failed QCOMPARE leaves the test function, so written[0] is read only when there is
        // exactly one report.
        QCOMPARE(written.size(), std::size_t(1));
        QCOMPARE(written[0][1], std::uint8_t(1)); // ReadSettings
    }
}

// What the status bar last announced, as assistive technology reads it. (That each change is
// raised as an event is seen only with the accessibility bus, in the end-to-end test.)
void AccessibilityTest::statusChangesAreAnnounced() {
    WindowFixture f(kEnglish);
    app::StatusAnnouncement* said = f.window().StatusBar->announcement();
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(said);
    QCOMPARE(iface->role(), QAccessible::Notification);
    QCOMPARE(iface->parent()->role(), QAccessible::StatusBar);
    const std::string display = f.plug();
    QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("Connected"));
    f.answer(display, testsupport::reportOf({0}));
    QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("Parameters saved"));
    f.unplug(display);
    QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("Disconnected"));
}

// A screen reader that starts listening after the window has connected (turned on later, or the
// accessibility bus reached late at start) is told the connection state as it stands. (The
// offscreen platform has no accessibility bus, so what is read is the announcement itself.)
void AccessibilityTest::connectionSaidWhenListeningStarts() {
    WindowFixture f(kEnglish);
    app::StatusAnnouncement* said = f.window().StatusBar->announcement();
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(said);
    const std::string display = f.plug();
    f.answer(display, testsupport::reportOf({0}));
    QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("Parameters saved"));
    QAccessible::setActive(false);
    QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("Parameters saved"));
    QAccessible::setActive(true);
    QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("Connected"));
    f.unplug(display);
    QAccessible::setActive(true);
    QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("Disconnected"));
}

QTEST_MAIN(AccessibilityTest)
#include "test_accessibility.moc"
