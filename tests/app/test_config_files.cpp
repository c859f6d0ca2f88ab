// Configuration files in the window: Open fills the panels and the device settings and sends
// nothing, Save as checks the panels as "Save settings" does, the recent files outlive the run,
// a bad file is named in a message box and changes nothing, a dropped file opens.
#include "configfiles/recent_files.h"
#include "editor/form_bridge.h"
#include "keptconfig/config_file.h"
#include "protocol/save_form.h"
#include "support/reports.h"
#include "support/window/window_fixture.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QMimeData>
#include <QTest>
#include <QToolButton>
#include <QUrl>

using testsupport::WindowFixture;

namespace {

const char* const kEnglish = "[Options]\nLanguage=1\n";

const QByteArray kSlaveFile = R"({"mode": "slave", "address": 17, "timeout": 2500,
                                  "baud_rate": 57600, "contrast": 55})";

const QByteArray kMasterSlaveFile = R"({"mode": "master-slave", "address": 300,
    "timeout": 70000, "change_time": 777, "registers": [
    {"active": true, "address": 12, "type": "DINT", "decimal_point": 2, "blink": true},
    {"active": false, "address": 0, "type": "WORD", "decimal_point": 0, "blink": false},
    {"active": false, "address": 0, "type": "WORD", "decimal_point": 0, "blink": false},
    {"active": true, "address": 4, "type": "INT", "decimal_point": 0, "blink": false}]})";

class Files {
public:
    QString write(const QString& name, const QByteArray& bytes) {
        const QString path = dir_.filePath(name);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return path;
    }
    QString path(const QString& name) const { return dir_.filePath(name); }
    static QByteArray read(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

private:
    QTemporaryDir dir_;
};

// Every edit's text and every list's and check box's value, by name: what "unchanged" means.
QStringList panelsAndSettings(const app::TFMain& w) {
    QStringList out;
    for (auto* e : w.findChildren<editor::ClickEdit*>()) {
        out << e->objectName() + "=" + e->text() + "/" + QString::number(e->color(), 16);
    }
    for (auto* b : w.findChildren<QAbstractButton*>()) {
        out << b->objectName() + (b->isChecked() ? "+" : "-");
    }
    for (auto* l : w.findChildren<QComboBox*>()) {
        out << l->objectName() + "#" + QString::number(l->currentIndex());
    }
    out << "contrast" + QString::number(w.power_bar->value());
    return out;
}

// The block "Save settings" would send for a file: the file's form through the save's checks.
protocol::SettingsBytes blockOf(const QByteArray& json) {
    keptconfig::ParsedConfig parsed = keptconfig::parseConfigJson(json);
    protocol::SaveOutcome outcome = protocol::checkAndBuild(*parsed.form);
    return *outcome.block;
}

std::vector<std::uint8_t> sentBlock(const std::vector<std::vector<std::uint8_t>>& written) {
    if (written.size() != 1 || written.front().size() < 1 + protocol::kSettingsBlockSize) {
        return {};
    }
    return {written.front().begin() + 1,
            written.front().begin() + 1 + protocol::kSettingsBlockSize};
}

void dropOnto(QWidget* target, const QString& path) {
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(path)});
    const QPoint at = target->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &drop);
    QVERIFY(drop.isAccepted());
    QCoreApplication::processEvents();
}

} // namespace

class ConfigFilesTest : public QObject {
    Q_OBJECT
private slots:
    // The panel of the file's mode shows it; the others keep what they held. Nothing goes to
    // the display until "Save settings", which then sends the file's settings.
    void openFillsTheWindowAndSendsNothing() {
        Files files;
        const QString path = files.write("bench.tarvikcfg", kSlaveFile);
        WindowFixture f(kEnglish);
        const std::string display = f.plug();
        app::TFMain& w = f.window();
        w.m_adres->setText("9");
        f.takeWritten(display);

        QVERIFY(w.openConfiguration(path));
        QVERIFY(w.mode1_active->isChecked());
        QVERIFY(!w.mode2_active->isChecked());
        QVERIFY(!w.mode1_panel->isHidden());
        QVERIFY(w.mode2_panel->isHidden());
        QCOMPARE(w.s_adres->text(), QStringLiteral("17"));
        QCOMPARE(w.s_timeout->text(), QStringLiteral("2500"));
        QCOMPARE(w.m_adres->text(), QStringLiteral("9"));
        QCOMPARE(w.mod_br->currentText(), QStringLiteral("57600"));
        QCOMPARE(w.power_bar->value(), 55);
        QCOMPARE(w.power_label->text(), QStringLiteral("[55%]"));
        f.settle();
        QVERIFY(f.takeWritten(display).empty());
        QVERIFY(f.errorBoxes().isEmpty());

        w.BitBtn1Click();
        f.settle();
        const auto block = blockOf(kSlaveFile);
        QCOMPARE(sentBlock(f.takeWritten(display)),
                 std::vector<std::uint8_t>(block.begin(), block.end()));
    }

    // Values outside their ranges are shown corrected and marked, as a save would; the rows
    // and lists are the file's.
    void openShowsCorrectionsAsASaveWould() {
        Files files;
        const QString path = files.write("ms.json", kMasterSlaveFile);
        WindowFixture f(kEnglish);
        app::TFMain& w = f.window();
        QVERIFY(w.openConfiguration(path));
        QVERIFY(w.mode3_active->isChecked());
        QCOMPARE(w.ms_adres->text(), QStringLiteral("247"));
        QCOMPARE(w.ms_adres->color(), editor::clMoneyGreen);
        QCOMPARE(w.ms_timeout->text(), QStringLiteral("60000"));
        QCOMPARE(w.ms_change->text(), QStringLiteral("777"));
        QCOMPARE(w.ms_change->color(), editor::clWindow);
        QVERIFY(w.ms1_active->isChecked());
        QVERIFY(!w.ms2_active->isChecked());
        QVERIFY(w.ms4_active->isChecked());
        QCOMPARE(w.ms1_type->currentText(), QStringLiteral("DINT"));
        QCOMPARE(w.ms1_point->currentIndex(), 2);
        QCOMPARE(w.ms1_blink->currentIndex(), 1);
        QCOMPARE(w.ms4_reg->text(), QStringLiteral("4"));
        QCOMPARE(w.mod_br->currentIndex(), 0); // the file gives no baud rate
        QCOMPARE(w.power_bar->value(), 10);
    }

    void badFileChangesNothing_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("named");
        QTest::newRow("not json") << QByteArray("{\"mode\": ") << "";
        QTest::newRow("wrong type") << QByteArray(R"({"mode": "slave", "address": "x",
                                                    "timeout": 1})")
                                    << "address";
        QTest::newRow("unknown key") << QByteArray(R"({"mode": "slave", "address": 1,
                                                     "timeout": 1, "colour": 3})")
                                     << "colour";
        QTest::newRow("contrast") << QByteArray(R"({"mode": "slave", "address": 1,
                                                  "timeout": 1, "contrast": 101})")
                                  << "contrast";
        QTest::newRow("too large")
            << QByteArray(keptconfig::kMaxConfigFileSize + 1, ' ') << "64 KiB";
        QTest::newRow("missing") << QByteArray() << "cannot be read";
    }
    void badFileChangesNothing() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, named);
        Files files;
        const QString path = QTest::currentDataTag() == QByteArray("missing")
                                 ? files.path("gone.tarvikcfg")
                                 : files.write("bad.tarvikcfg", bytes);
        WindowFixture f(kEnglish);
        app::TFMain& w = f.window();
        const QStringList before = panelsAndSettings(w);
        QVERIFY(!w.openConfiguration(path));
        QCOMPARE(panelsAndSettings(w), before);
        QCOMPARE(f.errorBoxes().size(), 1);
        const QString box = f.errorBoxes().front();
        QVERIFY2(box.contains(QDir::toNativeSeparators(path)), qPrintable(box));
        QVERIFY2(box.contains(named), qPrintable(box));
        QVERIFY(w.recentFiles().files().isEmpty());
    }

    // Save as writes what a save would send, corrected, with the device settings; a file
    // written by it opens to the same window.
    void saveAsWritesTheCheckedPanels() {
        Files files;
        const QString path = files.path("saved.tarvikcfg");
        QStringList saved;
        {
            WindowFixture f(kEnglish);
            app::TFMain& w = f.window();
            w.mode2_active->setChecked(true);
            w.m_adres->setText("300");
            w.m_change->setText("5");
            w.m_timeout->setText("0100");
            w.m_freq->setText("49");
            w.m1_reg->setText("70000");
            w.m2_active->setChecked(true);
            w.m2_reg->setText("7");
            w.m2_type->setCurrentIndex(4);
            w.mod_br->setCurrentIndex(5);
            w.power_bar->setValue(80);
            // An inactive row's register address is saved as 0, so that is what comes back.
            for (editor::ClickEdit* e : {w.m3_reg, w.m4_reg}) {
                e->setText("0");
            }
            QVERIFY(w.saveConfigurationAs(path));
            QCOMPARE(w.m_adres->text(), QStringLiteral("247"));
            QCOMPARE(w.m_adres->color(), editor::clMoneyGreen);
            QCOMPARE(w.m_freq->text(), QStringLiteral("50"));
            QCOMPARE(w.m1_reg->text(), QStringLiteral("65535"));
            QCOMPARE(w.m_timeout->text(), QStringLiteral("0100"));
            saved = panelsAndSettings(w);
            QCOMPARE(w.recentFiles().files(), QStringList{path});
        }
        const keptconfig::ParsedConfig parsed = keptconfig::parseConfigJson(Files::read(path));
        QVERIFY2(parsed.form.has_value(), qPrintable(parsed.error));
        QCOMPARE(parsed.device.baudIndex, std::optional<int>(5));
        QCOMPARE(parsed.device.contrast, std::optional<int>(80));
        QCOMPARE((*parsed.form)[protocol::EditField::m_adres], std::string("247"));
        QCOMPARE((*parsed.form)[protocol::EditField::m_timeout], std::string("100"));

        WindowFixture again(kEnglish);
        QVERIFY(again.window().openConfiguration(path));
        again.window().m_timeout->setText("0100"); // the file holds the value, not its spelling
        QStringList reopened = panelsAndSettings(again.window());
        // The marks of the first window's save are its own; the reopened window marks nothing.
        for (QStringList* list : {&saved, &reopened}) {
            for (QString& line : *list) {
                line = line.section('/', 0, 0);
            }
        }
        QCOMPARE(reopened, saved);
    }

    // A field that is no number is marked and nothing is written: an old file keeps its bytes.
    void saveAsRefusesWhatSaveRefuses() {
        Files files;
        const QString path = files.write("kept.tarvikcfg", kSlaveFile);
        WindowFixture f(kEnglish);
        app::TFMain& w = f.window();
        w.mode2_active->setChecked(true);
        w.m_adres->setText("300");
        w.m_change->setText("ab");
        QVERIFY(!w.saveConfigurationAs(path));
        QCOMPARE(w.m_adres->color(), editor::clMoneyGreen);
        QCOMPARE(w.m_change->color(), editor::ErrorColor);
        QCOMPARE(Files::read(path), kSlaveFile);
        QVERIFY(w.recentFiles().files().isEmpty());
    }

    // A file that cannot be written (here a folder of that name) is said, and stays as it was.
    void saveAsThatCannotWriteSaysSo() {
        Files files;
        const QString path = files.path("folder.tarvikcfg");
        QVERIFY(QDir().mkpath(path + "/inside"));
        WindowFixture f(kEnglish);
        app::TFMain& w = f.window();
        w.mode1_active->setChecked(true);
        w.s_adres->setText("1");
        w.s_timeout->setText("1");
        QVERIFY(!w.saveConfigurationAs(path));
        QVERIFY(QFileInfo(path + "/inside").isDir());
        QCOMPARE(f.errorBoxes().size(), 1);
        QVERIFY(f.errorBoxes().front().contains(QDir::toNativeSeparators(path)));
        QVERIFY(w.recentFiles().files().isEmpty());
    }

    // The newest first, each once, at most eight; kept in config.ini across starts, in a section
    // of their own, with the dialog's folder.
    void recentFilesOutliveTheRun() {
        Files files;
        QStringList paths;
        for (int i = 0; i < configfiles::kMaxRecentFiles + 1; ++i) {
            paths << files.write(QStringLiteral("c%1.tarvikcfg").arg(i), kSlaveFile);
        }
        QString ini;
        {
            WindowFixture f(kEnglish);
            for (const QString& p : paths) {
                QVERIFY(f.window().openConfiguration(p));
            }
            QVERIFY(f.window().openConfiguration(paths[3])); // again: to the front
            f.closeWindow();
            ini = f.iniText();
            QFile::copy(f.iniPath(), files.path("config.ini"));
        }
        QStringList expected = {paths[3], paths[8], paths[7], paths[6],
                                paths[5], paths[4], paths[2], paths[1]};
        QVERIFY2(ini.startsWith("[Options]\nLanguage=1\n"), qPrintable(ini));
        QVERIFY2(ini.contains("[Recent]\nFile1=" + paths[3] + "\n"), qPrintable(ini));
        QVERIFY2(ini.contains("Folder=" + QFileInfo(paths[0]).absolutePath()), qPrintable(ini));

        WindowFixture next(Files::read(files.path("config.ini")).constData());
        QCOMPARE(next.window().recentFiles().files(), expected);
        const QList<QAction*> entries = next.window().configMenu()->recentMenu()->actions();
        QCOMPARE(entries.size(), configfiles::kMaxRecentFiles);
        QVERIFY(entries.front()->text().endsWith(QDir::toNativeSeparators(paths[3])));

        // A recent file that is gone leaves the list when it is chosen.
        QFile::remove(paths[8]);
        entries[1]->trigger();
        QTRY_COMPARE(next.errorBoxes().size(), 1);
        expected.removeAll(paths[8]);
        QCOMPARE(next.window().recentFiles().files(), expected);
    }

    // A run that opened nothing writes config.ini exactly as without files.
    void nothingOpenedStoresNothingNew() {
        WindowFixture f(kEnglish);
        f.closeWindow();
        QVERIFY2(!f.iniText().contains("Recent"), qPrintable(f.iniText()));
        QVERIFY2(!f.iniText().contains("ReadOnConnect"), qPrintable(f.iniText()));
    }

    // A file dropped onto the window or onto one of its edits opens; the edit takes no text.
    void droppedFileOpens_data() {
        QTest::addColumn<QString>("target");
        QTest::newRow("window") << "TFMain";
        QTest::newRow("edit") << "m_adres";
    }
    void droppedFileOpens() {
        QFETCH(QString, target);
        Files files;
        const QString path = files.write("dropped.json", kSlaveFile);
        WindowFixture f(kEnglish);
        app::TFMain& w = f.window();
        const QString before = w.m_adres->text();
        QWidget* onto =
            target == "TFMain" ? static_cast<QWidget*>(&w) : w.findChild<QWidget*>(target);
        dropOnto(onto, path);
        QVERIFY(w.mode1_active->isChecked());
        QCOMPARE(w.s_adres->text(), QStringLiteral("17"));
        QCOMPARE(w.m_adres->text(), before);
        QCOMPARE(w.recentFiles().files(), QStringList{path});
    }

    // Every text of the menu follows the language picker.
    void menuFollowsTheLanguage() {
        WindowFixture f(kEnglish);
        app::TFMain& w = f.window();
        app::ConfigMenu* menu = w.configMenu();
        QCOMPARE(menu->openAction()->text(), QStringLiteral("&Open configuration…"));
        QCOMPARE(menu->button()->accessibleName(), QStringLiteral("Configurations and options"));
        QVERIFY(menu->button()->text().isEmpty());
        w.siLangCombo1->setCurrentIndex(0);
        w.siLangCombo1Change();
        QCOMPARE(menu->openAction()->text(), QStringLiteral("&Otwórz konfigurację…"));
        QCOMPARE(menu->saveAsAction()->text(), QStringLiteral("&Zapisz konfigurację jako…"));
        QCOMPARE(menu->readOnConnectAction()->text(),
                 QStringLiteral("Odczytuj &ustawienia po podłączeniu wyświetlacza"));
        QCOMPARE(menu->button()->accessibleName(), QStringLiteral("Konfiguracje i opcje"));
        QCOMPARE(menu->recentMenu()->actions().front()->text(), QStringLiteral("(brak)"));
        QVERIFY(w.StatusBar->panelText(2).isEmpty());
        QVERIFY(w.StatusBar->panelText(3).isEmpty());
    }
};

QTEST_MAIN(ConfigFilesTest)
#include "test_config_files.moc"
