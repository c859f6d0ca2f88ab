// Several displays plugged in at once: the window takes the last one listed unless the user
// chose another in the drop-down list where the connection panel stands; the choice is kept by
// the display's identity (its serial number here).
#include "support/window/window_fixture.h"

#include <QAccessible>
#include <QLabel>
#include <QTest>

using testsupport::WindowFixture;

namespace {

const char* const kEnglish = "[Options]\nLanguage=1\n";

hidlink::VirtualDevice display(const char16_t* serial) {
    hidlink::VirtualDevice d;
    d.serialNumber = serial;
    return d;
}

QStringList entries(const app::TFMain& w) {
    QStringList out;
    for (int i = 0; i < w.DisplayChooser->count(); ++i) {
        out << w.DisplayChooser->itemText(i);
    }
    return out;
}

bool chooserShown(app::TFMain& w) {
    return w.DisplayChooser->isVisibleTo(&w);
}

// Whether a "Read settings" click reaches exactly this display of the two.
bool talksTo(WindowFixture& f, const std::string& to, const std::string& other) {
    f.takeWritten(to);
    f.takeWritten(other);
    f.window().BitBtn2Click();
    f.settle();
    return f.takeWritten(to).size() == 1 && f.takeWritten(other).empty();
}

} // namespace

class DisplayChoiceTest : public QObject {
    Q_OBJECT
private slots:
    // With one display (and any other devices) the list never shows: the window is as it was.
    void oneDisplayShowsNoChoice() {
        WindowFixture f(kEnglish);
        app::TFMain& w = f.window();
        QVERIFY(!chooserShown(w));
        hidlink::VirtualDevice keyboard;
        keyboard.product = u"Keyboard";
        f.plug(keyboard);
        f.plug(display(u"SN-A"));
        QVERIFY(!chooserShown(w));
        QCOMPARE(w.StatusBar->panelText(1), QStringLiteral("Connected"));
        QCOMPARE(w.DisplayChooser->geometry(), w.StatusBar->panel(1)->geometry());
    }

    void twoDisplaysAreOfferedTheLastTaken() {
        WindowFixture f(kEnglish);
        const std::string a = f.plug(display(u"SN-A"));
        const std::string b = f.plug(display(u"SN-B"));
        app::TFMain& w = f.window();
        QVERIFY(chooserShown(w));
        QCOMPARE(entries(w), (QStringList{"SN-A", "SN-B"}));
        QCOMPARE(w.DisplayChooser->currentIndex(), 1);
        QCOMPARE(w.CurrentDevice->path(), b);
        QVERIFY(talksTo(f, b, a));
    }

    // Picked with the keyboard, the other display is talked to; the choice holds through other
    // device changes, waits while its display is away and is taken again when it comes back.
    void theChoiceHoldsAndComesBack() {
        WindowFixture f(kEnglish);
        const std::string a = f.plug(display(u"SN-A"));
        const std::string b = f.plug(display(u"SN-B"));
        app::TFMain& w = f.window();
        QTest::keyClick(w.DisplayChooser, Qt::Key_Up);
        QCOMPARE(w.CurrentDevice->path(), a);
        QVERIFY(w.CurrentDevice->hasDataHandler());
        QCOMPARE(w.StatusBar->panelText(1), QStringLiteral("Connected"));
        QVERIFY(talksTo(f, a, b));

        hidlink::VirtualDevice keyboard;
        keyboard.product = u"Keyboard";
        f.plug(keyboard); // another device change: the choice stays
        QCOMPARE(w.CurrentDevice->path(), a);
        QCOMPARE(w.DisplayChooser->currentIndex(), 0);

        f.unplug(a);
        QVERIFY(!chooserShown(w));
        QCOMPARE(w.CurrentDevice->path(), b);

        const std::string again = f.plug(display(u"SN-A")); // a new device, the same serial
        QVERIFY(chooserShown(w));
        QCOMPARE(entries(w), (QStringList{"SN-B", "SN-A"}));
        QCOMPARE(w.CurrentDevice->path(), again);
        QCOMPARE(w.DisplayChooser->currentIndex(), 1);
        QVERIFY(talksTo(f, again, b));

        // Choosing the one taken already changes nothing; choosing back follows at once.
        QTest::keyClick(w.DisplayChooser, Qt::Key_Up);
        QCOMPARE(w.CurrentDevice->path(), b);
        QVERIFY(talksTo(f, b, again));
    }

    // Named for assistive technology in the active language, and in the keyboard's way.
    void namedInBothLanguagesAndReachable() {
        WindowFixture f(kEnglish);
        f.plug(display(u"SN-A"));
        f.plug(display(u"SN-B"));
        app::TFMain& w = f.window();
        const auto name = [&w] {
            return QAccessible::queryAccessibleInterface(w.DisplayChooser)->text(QAccessible::Name);
        };
        QCOMPARE(name(), QStringLiteral("Display the window works with"));
        w.siLangCombo1->setCurrentIndex(0);
        w.siLangCombo1Change();
        QCOMPARE(name(), QStringLiteral("Wyświetlacz, z którym pracuje okno"));
        QCOMPARE(w.DisplayChooser->focusPolicy(), Qt::StrongFocus);
        QCOMPARE(w.DisplayChooser->nextInFocusChain(), static_cast<QWidget*>(w.siLangCombo1));
    }
};

QTEST_MAIN(DisplayChoiceTest)
#include "test_display_choice.moc"
