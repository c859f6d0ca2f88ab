// The mark on "Save settings" while the panels differ from what the display holds or nothing is
// known of it, and the option that reads a display when it is taken.
#include "app/pictures.h"
#include "sim/sim_attach.h"
#include "support/reports.h"
#include "support/window/window_fixture.h"

#include <QAction>
#include <QSignalSpy>
#include <QTest>

using testsupport::pressAndWait;
using testsupport::WindowFixture;

namespace {

const char* const kEnglish = "[Options]\nLanguage=1\n";
const char* const kEnglishReading = "[Options]\nLanguage=1\nReadOnConnect=1\n";

const QString kNotRead = QStringLiteral("not read from this display yet");
const QString kDiffers = QStringLiteral("differs from what the display holds");

QImage pictureOf(const QIcon& icon) {
    return icon.pixmap(QSize(16, 16)).toImage();
}

// The mark as a person and a screen reader meet it: the picture, the tooltip, the description.
void checkMark(const app::TFMain& w, const QString& reason) {
    QCOMPARE(w.heldMarkReason(), reason);
    QCOMPARE(w.BitBtn1->toolTip(), reason);
    QCOMPARE(w.BitBtn1->accessibleDescription(), reason);
    const QImage shown = pictureOf(w.BitBtn1->icon());
    QCOMPARE(shown, pictureOf(reason.isEmpty() ? app::savePicture() : app::markedSavePicture()));
    QVERIFY(shown != pictureOf(reason.isEmpty() ? app::markedSavePicture() : app::savePicture()));
}

// The test ends at the first mark that is wrong, naming its line.
#define CHECK_MARK(w, reason)                                                                      \
    do {                                                                                           \
        checkMark(w, reason);                                                                      \
        if (QTest::currentTestFailed()) {                                                          \
            QFAIL("the mark above, at line " QT_STRINGIFY(__LINE__));                              \
        }                                                                                          \
    } while (false)

// The commands written since the last look, each as its payload's first byte.
std::vector<int> commandsSent(WindowFixture& f, const std::string& id) {
    std::vector<int> codes;
    for (const auto& report : f.takeWritten(id)) {
        codes.push_back(report.size() > 1 ? report[1] : -1);
    }
    return codes;
}

} // namespace

class HeldMarkTest : public QObject {
    Q_OBJECT
private slots:
    void noDisplayNoMark() {
        WindowFixture f(kEnglish);
        CHECK_MARK(f.window(), QString());
        QCOMPARE(pictureOf(f.window().BitBtn1->icon()), pictureOf(f.window().BitBtn3->icon()));
    }

    // Not read, read, edited, edited back, saved and confirmed, another display.
    void markFollowsWhatTheDisplayHolds() {
        WindowFixture f(kEnglish);
        app::TFMain& w = f.window();
        auto display = std::make_unique<sim::SimulatedDisplayOnBus>(f.bus());
        f.settle();
        QVERIFY(w.Connected);
        CHECK_MARK(w, kNotRead);

        w.mode2_active->setChecked(true);
        w.m1_reg->setText("5");
        pressAndWait(w, &app::TFMain::BitBtn1Click);
        QCOMPARE(w.StatusBar->panelText(0), QStringLiteral("Parameters saved"));
        CHECK_MARK(w, QString()); // saved and confirmed
        w.m1_reg->setText("6");
        CHECK_MARK(w, kDiffers);
        pressAndWait(w, &app::TFMain::BitBtn2Click);
        QCOMPARE(w.m1_reg->text(), QStringLiteral("5"));
        CHECK_MARK(w, QString()); // read

        const QString address = w.m_adres->text();
        w.m_adres->setText("42");
        CHECK_MARK(w, kDiffers); // edited
        w.m_adres->setText(address);
        CHECK_MARK(w, QString()); // edited back
        w.mode1_active->setChecked(true);
        CHECK_MARK(w, kDiffers);
        w.mode2_active->setChecked(true);
        CHECK_MARK(w, QString());
        w.m1_active->setChecked(false);
        CHECK_MARK(w, kDiffers);
        w.m1_active->setChecked(true);
        CHECK_MARK(w, QString());
        // What a save does not read makes no difference: an inactive row's register, a value
        // written otherwise, the other modes' panels.
        QVERIFY(!w.m4_active->isChecked());
        w.m4_reg->setText("123");
        w.m1_reg->setText("05");
        w.s_adres->setText("99");
        CHECK_MARK(w, QString());

        display.reset();
        f.settle();
        CHECK_MARK(w, QString()); // nothing connected, nothing to compare with
        display = std::make_unique<sim::SimulatedDisplayOnBus>(f.bus());
        f.settle();
        QVERIFY(w.Connected);
        CHECK_MARK(w, kNotRead);
    }

    // A save the display does not confirm tells nothing; panels a save refuses always differ.
    void unconfirmedSaveAndRefusedPanels() {
        WindowFixture f(kEnglish);
        app::TFMain& w = f.window();
        sim::SimulatedDisplayOnBus display(f.bus());
        f.settle();
        pressAndWait(w, &app::TFMain::BitBtn2Click);
        CHECK_MARK(w, QString());
        display.setAnswering(false);
        w.m_adres->setText("42");
        w.BitBtn1Click();
        f.settle();
        CHECK_MARK(w, kDiffers);
        w.m_adres->setText("x");
        CHECK_MARK(w, kDiffers);
    }

    // A settings answer of a mode the panels cannot show, and a save confirmation nobody asked
    // for, make nothing known.
    void answersThatTellNothing() {
        WindowFixture f(kEnglish);
        app::TFMain& w = f.window();
        const std::string id = f.plug();
        f.answer(id, testsupport::reportOf({0}));
        CHECK_MARK(w, kNotRead);
        f.answer(id, testsupport::reportOf({1, 7, 1}));
        CHECK_MARK(w, kDiffers);
        f.answer(id, testsupport::reportOf({1, 0, 5, 0, 100}));
        QVERIFY(w.mode1_active->isChecked());
        CHECK_MARK(w, QString());
    }

    void reasonFollowsTheLanguage() {
        WindowFixture f(kEnglish);
        app::TFMain& w = f.window();
        f.plug();
        CHECK_MARK(w, kNotRead);
        w.siLangCombo1->setCurrentIndex(0);
        w.siLangCombo1Change();
        QCOMPARE(w.BitBtn1->toolTip(), QStringLiteral("jeszcze nie odczytano z tego wyświetlacza"));
        w.m_adres->setText("1"); // nothing known: still not read
        QCOMPARE(w.BitBtn1->accessibleDescription(),
                 QStringLiteral("jeszcze nie odczytano z tego wyświetlacza"));
    }

    // Off (the default): taking a display sends nothing, as always. On: each taking reads the
    // settings, the baud rate and the contrast once; a device change that keeps the display
    // reads nothing more.
    void readOnConnect_data() {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<std::vector<int>>("expected");
        QTest::newRow("off") << QByteArray(kEnglish) << std::vector<int>{};
        QTest::newRow("on") << QByteArray(kEnglishReading) << std::vector<int>{1, 3, 6};
    }
    void readOnConnect() {
        QFETCH(QByteArray, ini);
        QFETCH(std::vector<int>, expected);
        WindowFixture f(ini.constData());
        app::TFMain& w = f.window();
        QCOMPARE(w.configMenu()->readOnConnectAction()->isChecked(), !expected.empty());
        const std::string id = f.plug();
        QVERIFY(w.Connected);
        QCOMPARE(commandsSent(f, id), expected);

        hidlink::VirtualDevice other;
        other.product = u"Keyboard";
        const std::string keyboard = f.plug(other);
        QCOMPARE(commandsSent(f, id), std::vector<int>{});
        f.unplug(keyboard);

        f.unplug(id);
        const std::string again = f.plug();
        QCOMPARE(commandsSent(f, again), expected);
    }

    // The key is written only when the user changed the option, as 0 or 1.
    void optionIsStoredOnlyWhenChanged() {
        WindowFixture f(kEnglish);
        QAction* option = f.window().configMenu()->readOnConnectAction();
        option->trigger();
        f.closeWindow();
        QVERIFY2(f.iniText().contains("ReadOnConnect=1"), qPrintable(f.iniText()));

        WindowFixture g(kEnglishReading);
        g.window().configMenu()->readOnConnectAction()->trigger();
        g.closeWindow();
        QVERIFY2(g.iniText().contains("ReadOnConnect=0"), qPrintable(g.iniText()));
        QVERIFY(!g.iniText().contains("Recent"));

        WindowFixture h(kEnglishReading);
        h.closeWindow();
        QCOMPARE(h.iniText().count("ReadOnConnect"), 1);
    }
};

QTEST_MAIN(HeldMarkTest)
#include "test_held_mark.moc"
