// The window's history of a display: a settings answer and a confirmed save are kept in the
// display's folder (the fixture's history, in its temporary folder), and "Previous settings of this
// display" brings back what the display held before the last save into the panels, sending nothing.
#include "history/history_store.h"
#include "link/contract/readable_identity.h"
#include "sim/sim_attach.h"
#include "support/window/window_fixture.h"

#include <QAction>
#include <QDir>
#include <QSignalSpy>
#include <QTest>

using testsupport::pressAndWait;
using testsupport::WindowFixture;

namespace {

const char* const kEnglish = "[Options]\nLanguage=1\n";

QAction* action(app::TFMain& w, const char* name) {
    return w.findChild<QAction*>(QString::fromLatin1(name));
}

// The kinds of the states kept for identity, oldest first.
QStringList keptKinds(const QString& root, const QString& identity) {
    QStringList kinds;
    for (const history::Entry& e : history::Store(root).entries(identity)) {
        kinds << (e.name.kind == history::Kind::Read ? "read" : "saved");
    }
    return kinds;
}

} // namespace

class WindowHistoryTest : public QObject {
    Q_OBJECT
private slots:
    void readAndSaveAreKeptAndPreviousComesBack() {
        WindowFixture f(kEnglish);
        app::TFMain& w = f.window();
        sim::SimulatedDisplayOnBus display(f.bus());
        f.settle();
        QVERIFY(w.Connected);
        QAction* previous = action(w, "PreviousSettingsAction");
        QVERIFY(previous != nullptr);
        QCOMPARE(previous->text(), QStringLiteral("&Previous settings of this display"));
        QVERIFY(!previous->isEnabled()); // nothing saved yet
        QVERIFY(action(w, "OpenHistoryAction")->isEnabled());

        pressAndWait(w, &app::TFMain::BitBtn2Click);
        // The virtual bus's devices have no serial number: their identity is where they are.
        const QString identity =
            QString::fromStdString(hidlink::readableIdentity(w.CurrentDevice->info()));
        QVERIFY(!identity.isEmpty());
        QCOMPARE(keptKinds(f.historyRoot(), identity), QStringList{"read"});
        const QString readAddress = w.m_adres->text();

        w.mode2_active->setChecked(true);
        w.m_adres->setText(QStringLiteral("77"));
        pressAndWait(w, &app::TFMain::BitBtn1Click);
        QCOMPARE(keptKinds(f.historyRoot(), identity), (QStringList{"read", "saved"}));
        QVERIFY(previous->isEnabled());

        w.m_adres->setText(QStringLiteral("9"));
        f.takeWritten(display.id());
        previous->trigger();
        QCOMPARE(w.m_adres->text(), readAddress);
        QVERIFY(f.takeWritten(display.id()).empty()); // nothing sent until a Save button
        QVERIFY(w.recentFiles().files().isEmpty());   // a state of the history is no recent file
        QVERIFY(f.errorBoxes().isEmpty());
    }

    // Another display has a history of its own; with no display nothing is offered.
    void anotherDisplayHasItsOwn() {
        WindowFixture f(kEnglish);
        app::TFMain& w = f.window();
        QVERIFY(!action(w, "PreviousSettingsAction")->isEnabled());
        QVERIFY(!action(w, "OpenHistoryAction")->isEnabled());
        {
            sim::SimulatedDisplayOnBus first(f.bus());
            f.settle();
            pressAndWait(w, &app::TFMain::BitBtn2Click);
            pressAndWait(w, &app::TFMain::BitBtn1Click); // the same again: nothing before it
            QVERIFY(!action(w, "PreviousSettingsAction")->isEnabled());
            w.s_adres->setText(QStringLiteral("55"));
            w.m_adres->setText(QStringLiteral("55"));
            pressAndWait(w, &app::TFMain::BitBtn1Click);
            QVERIFY(action(w, "PreviousSettingsAction")->isEnabled());
        }
        f.settle();
        QVERIFY(!action(w, "PreviousSettingsAction")->isEnabled());
        hidlink::VirtualDevice other;
        other.serialNumber = u"SN-OTHER";
        const std::string id = f.plug(other);
        QVERIFY(w.Connected);
        QVERIFY(!action(w, "PreviousSettingsAction")->isEnabled());
        QVERIFY(keptKinds(f.historyRoot(), QStringLiteral("SN-OTHER")).isEmpty());
        f.unplug(id);
    }
};

QTEST_MAIN(WindowHistoryTest)
#include "test_window_history.moc"
