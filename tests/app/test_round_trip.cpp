// Save settings to the simulated display, change the window, read them back: every control
// shows what was saved.
#include "sim/sim_attach.h"
#include "support/window/window_fixture.h"

#include <QSignalSpy>
#include <QTest>

using testsupport::pressAndWait;
using testsupport::WindowFixture;

namespace {

const char* const kEnglish = "[Options]\nLanguage=1\n";

// Whether a control belongs to the panel of mode 1 (Slave), 2 (Master) or 3 (Master-slave).
bool inPanel(const QString& name, int mode) {
    if (mode == 1) {
        return name.startsWith("s_");
    }
    if (mode == 3) {
        return name.startsWith("ms");
    }
    return name.startsWith("m") && !name.startsWith("ms") && !name.startsWith("mod");
}

// The values of one panel's edits, check boxes and lists, by control name.
QMap<QString, QString> panelValues(const app::TFMain& w, int mode) {
    QMap<QString, QString> v;
    for (auto* e : w.findChildren<editor::ClickEdit*>()) {
        if (inPanel(e->objectName(), mode)) {
            v[e->objectName()] = e->text();
        }
    }
    for (auto* c : w.findChildren<QCheckBox*>()) {
        if (inPanel(c->objectName(), mode)) {
            v[c->objectName()] = c->isChecked() ? "checked" : "unchecked";
        }
    }
    for (auto* l : w.findChildren<QComboBox*>()) {
        if (inPanel(l->objectName(), mode)) {
            v[l->objectName()] = QString::number(l->currentIndex());
        }
    }
    return v;
}

// Moves the controls away from the saved values, so that a read that restores nothing shows up.
// Check boxes are inverted rather than set, which changes each one whatever its state. The
// language picker is left alone because the test compares English status texts.
void scramble(app::TFMain& w) {
    for (auto* e : w.findChildren<editor::ClickEdit*>()) {
        e->setText("9");
    }
    for (auto* l : w.findChildren<QComboBox*>()) {
        if (l != w.siLangCombo1) {
            l->setCurrentIndex(0);
        }
    }
    for (auto* c : w.findChildren<QCheckBox*>()) {
        c->setChecked(!c->isChecked());
    }
}

} // namespace

class RoundTripTest : public QObject {
    Q_OBJECT
private slots:
    void saveThenReadRestoresEveryControl_data() {
        QTest::addColumn<int>("mode");
        QTest::newRow("slave") << 1;
        QTest::newRow("master") << 2;
        QTest::newRow("master-slave") << 3;
    }
    void saveThenReadRestoresEveryControl() {
        QFETCH(int, mode);
        WindowFixture f(kEnglish);
        // Needs the fixture's bus, so it comes after the fixture and goes before it; settle() then
        // lets the window find the display.
        sim::SimulatedDisplayOnBus display(f.bus());
        f.settle();
        app::TFMain& w = f.window();
        QVERIFY(w.Connected);
        QRadioButton* buttons[] = {w.mode1_active, w.mode2_active, w.mode3_active};
        buttons[mode - 1]->setChecked(true);
        // The fields of all three panels are filled in every run, but only those of the chosen
        // mode are compared.
        w.s_adres->setText("17");
        w.s_timeout->setText("2500");
        w.m_adres->setText("200");
        w.m_freq->setText("60000");
        w.m_change->setText("1");
        w.m1_reg->setText("65535");
        w.m3_active->setChecked(true);
        w.m3_reg->setText("300");
        w.m3_type->setCurrentIndex(4);
        w.m3_point->setCurrentIndex(2);
        w.m3_blink->setCurrentIndex(1);
        w.m3_disp->setCurrentIndex(0);
        w.ms_adres->setText("5");
        w.ms_change->setText("777");
        w.ms1_reg->setText("12");
        w.ms4_active->setChecked(true);
        w.ms4_reg->setText("4");
        w.ms4_type->setCurrentIndex(1);
        // An inactive row sends register address 0, so that is what the display gives back.
        for (auto* e : w.findChildren<editor::ClickEdit*>()) {
            if (e->text().isEmpty()) {
                e->setText("0");
            }
        }
        pressAndWait(w, &app::TFMain::BitBtn1Click);
        QCOMPARE(w.StatusBar->panelText(0), QStringLiteral("Parameters saved"));

        // Taken after the save, because saving can correct an out-of-range text in the window, and
        // the corrected value is the one to expect back.
        const QMap<QString, QString> saved = panelValues(w, mode);
        scramble(w);
        // Selects a different mode, so the read itself must bring the saved one back: mode 1 gives
        // index 1 (Master), mode 2 index 2 (Master-slave), mode 3 index 0 (Slave).
        buttons[mode % 3]->setChecked(true);
        pressAndWait(w, &app::TFMain::BitBtn2Click);
        QCOMPARE(w.StatusBar->panelText(0), QStringLiteral("Parameters read"));
        QVERIFY(buttons[mode - 1]->isChecked());
        QCOMPARE(panelValues(w, mode), saved);
    }

    void baudAndContrastRoundTrip() {
        WindowFixture f(kEnglish);
        sim::SimulatedDisplayOnBus display(f.bus());
        f.settle();
        app::TFMain& w = f.window();
        // Both values are saved before either is changed, and each has its own pair of buttons: 3
        // and 4 for the baud rate, 5 and 6 for the contrast.
        w.mod_br->setCurrentIndex(4);
        w.power_bar->setValue(77);
        pressAndWait(w, &app::TFMain::BitBtn3Click);
        pressAndWait(w, &app::TFMain::BitBtn5Click);
        // Other values than the saved ones, so the checks below pass only if the reads bring back
        // index 4, shown as 57600, and 77.
        w.mod_br->setCurrentIndex(0);
        w.power_bar->setValue(3);
        pressAndWait(w, &app::TFMain::BitBtn4Click);
        QCOMPARE(w.mod_br->currentText(), QStringLiteral("57600"));
        pressAndWait(w, &app::TFMain::BitBtn6Click);
        QCOMPARE(w.power_bar->value(), 77);
        QCOMPARE(w.power_label->text(), QStringLiteral("[77%]"));
    }
};

QTEST_MAIN(RoundTripTest)
#include "test_round_trip.moc"
