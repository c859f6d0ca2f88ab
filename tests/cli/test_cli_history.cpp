// What settings and config commands keep in the history: the state each read and each
// confirmed save found, as a configuration file in the data folder, per display; nothing with
// --no-history or for the other commands; a history that cannot be written is said and does
// not change the exit code.
#include "cli/exit_codes.h"
#include "sim/sim_attach.h"
#include "support_cli.h"

#include <QDirIterator>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

using hidlink::VirtualBus;
using sim::SimulatedDisplayOnBus;
using testsupport::CliRun;
using testsupport::code;
using testsupport::feed;
using testsupport::runBinary;
using testsupport::runOnBus;
using testsupport::saveBlock;
using testsupport::slave;

namespace {

// The kept files below the history folder, oldest first: "<display folder>/<file name>".
QStringList keptFiles(const QString& dataHome) {
    const QString root = dataHome + QStringLiteral("/tarvik/history");
    QStringList files;
    QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        files << QDir(root).relativeFilePath(it.next());
    }
    files.sort();
    return files;
}

QByteArray contentOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A kept file: the display's folder (whatever identity it is made from) and the state's name.
const QRegularExpression kEntry(QStringLiteral(
    "^([A-Za-z0-9_-]+-[0-9a-f]{16})/\\d{4}-\\d\\d-\\d\\dT\\d\\d-\\d\\d-\\d\\d\\.\\d{3}Z-\\d\\d-"
    "(read|saved)\\.tarvikcfg$"));

// How each kept file was learned, oldest first, numbering the displays' folders in the order
// of their names: "1 read", "1 saved", "2 saved".
QStringList described(const QStringList& files) {
    QStringList folders;
    for (const QString& f : files) {
        const QString folder = kEntry.match(f).captured(1);
        if (!folders.contains(folder)) {
            folders << folder;
        }
    }
    folders.sort();
    QStringList out;
    for (const QString& f : files) {
        const QRegularExpressionMatch m = kEntry.match(f);
        out << (m.hasMatch() ? QString::number(folders.indexOf(m.captured(1)) + 1) +
                                   QLatin1Char(' ') + m.captured(2)
                             : QStringLiteral("not an entry: ") + f);
    }
    return out;
}

const QByteArray kSlaveWhole =
    R"({"mode":"slave","address":7,"timeout":100,"baud_rate":38400,"contrast":60})";

} // namespace

class CliHistoryTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void readsAndSavesKeepWhatTheDisplayHolds();
    void nothingKept_data();
    void nothingKept();
    void partOfAConfigurationLearnedIsKept();
    void everyDisplayKeepsItsOwn();
    void historyThatCannotBeWrittenIsSaidOnly();
    void theRealProgramKeepsItsHistory();

private:
    QString kept(const QString& file) const { return dir_->path() + "/tarvik/history/" + file; }
    std::unique_ptr<QTemporaryDir> dir_;
    QByteArray savedDataHome_;
};

void CliHistoryTest::init() {
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
    savedDataHome_ = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", dir_->path().toUtf8());
}

void CliHistoryTest::cleanup() {
    qputenv("XDG_DATA_HOME", savedDataHome_);
}

// A get keeps what it printed; a save keeps what the display confirmed; a read that finds what
// is kept already adds nothing.
void CliHistoryTest::readsAndSavesKeepWhatTheDisplayHolds() {
    VirtualBus bus;
    SimulatedDisplayOnBus display(bus);
    feed(display.model(), saveBlock(slave(9)));
    const CliRun get = runOnBus(bus, {"settings", "get"});
    QCOMPARE(get.code, 0);
    QStringList files = keptFiles(dir_->path());
    QCOMPARE(described(files), QStringList{"1 read"});
    QCOMPARE(QString::fromUtf8(contentOf(kept(files.at(0)))), get.out);

    const CliRun set = runOnBus(bus, {"config", "set", "-"}, kSlaveWhole);
    QCOMPARE(set.code, 0);
    QCOMPARE(set.err, QString());
    files = keptFiles(dir_->path());
    QCOMPARE(described(files), (QStringList{"1 read", "1 saved"}));
    const QJsonObject saved = QJsonDocument::fromJson(contentOf(kept(files.at(1)))).object();
    QCOMPARE(saved.value("address").toInt(), 7);
    QCOMPARE(saved.value("baud_rate").toInt(), 38400);
    QCOMPARE(saved.value("contrast").toInt(), 60);

    const CliRun again = runOnBus(bus, {"config", "get"});
    QCOMPARE(again.code, 0);
    QCOMPARE(QString::fromUtf8(contentOf(kept(files.at(1)))), again.out);
    QCOMPARE(keptFiles(dir_->path()), files); // the display holds what was saved: nothing new

    const CliRun settingsSet = runOnBus(bus, {"settings", "set", "-"}, get.out.toUtf8());
    QCOMPARE(settingsSet.code, 0);
    files = keptFiles(dir_->path());
    QCOMPARE(files.size(), 3);
    QCOMPARE(described(files).at(2), QStringLiteral("1 saved"));
    QCOMPARE(QString::fromUtf8(contentOf(kept(files.at(2)))), get.out);
}

void CliHistoryTest::nothingKept_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QByteArray>("input");
    QTest::newRow("settings get --no-history")
        << QStringList{"--no-history", "settings", "get"} << QByteArray();
    QTest::newRow("config get --no-history")
        << QStringList{"config", "get", "--no-history"} << QByteArray();
    QTest::newRow("settings set --no-history")
        << QStringList{"--no-history", "settings", "set", "-"} << kSlaveWhole;
    QTest::newRow("config set --no-history")
        << QStringList{"--no-history", "config", "set", "-"} << kSlaveWhole;
    QTest::newRow("baud get") << QStringList{"baud", "get"} << QByteArray();
    QTest::newRow("contrast set") << QStringList{"contrast", "set", "50"} << QByteArray();
    QTest::newRow("diag") << QStringList{"diag"} << QByteArray();
    QTest::newRow("a bad file: nothing sent, nothing kept")
        << QStringList{"config", "set", "-"} << QByteArray(R"({"mode":"slave"})");
}

void CliHistoryTest::nothingKept() {
    QFETCH(QStringList, args);
    QFETCH(QByteArray, input);
    VirtualBus bus;
    SimulatedDisplayOnBus display(bus);
    const CliRun run = runOnBus(bus, args, input);
    QVERIFY2(run.code == 0 || run.code == code(cli::ExitCode::BadInput), qPrintable(run.err));
    QVERIFY(!QFileInfo::exists(dir_->path() + QStringLiteral("/tarvik")));
}

// A display that answers the settings but not the contrast: the settings and the baud rate it
// reported are kept; nothing of a display that answers nothing.
void CliHistoryTest::partOfAConfigurationLearnedIsKept() {
    VirtualBus bus;
    const std::string id = bus.plug(hidlink::VirtualDevice{});
    bus.setDeviceOutputObserver(
        id, [&bus](const std::string& dev, const std::vector<std::uint8_t>& r) {
            if (r.at(1) == 1) { // ReadSettings: the block, the answer's code at its start
                protocol::SettingsBytes b = protocol::encodeSettings(slave(5));
                b[0] = 1;
                std::vector<std::uint8_t> answer{1};
                answer.insert(answer.end(), b.begin(), b.end());
                bus.deliverInput(dev, answer);
            } else if (r.at(1) == 3) { // ReadBaudRate: 115200
                bus.deliverInput(dev, {1, 3, 5});
            }
        });
    const CliRun run = runOnBus(bus, {"--timeout", "200", "config", "get"});
    QCOMPARE(run.code, code(cli::ExitCode::NoAnswer));
    QCOMPARE(run.out, QString());
    const QStringList files = keptFiles(dir_->path());
    QCOMPARE(described(files), QStringList{"1 read"});
    const QJsonObject o = QJsonDocument::fromJson(contentOf(kept(files.at(0)))).object();
    QCOMPARE(o.value("address").toInt(), 5);
    QCOMPARE(o.value("baud_rate").toInt(), 115200);
    QVERIFY(!o.contains("contrast"));
}

void CliHistoryTest::everyDisplayKeepsItsOwn() {
    VirtualBus bus;
    SimulatedDisplayOnBus first(bus);
    SimulatedDisplayOnBus second(bus);
    SimulatedDisplayOnBus third(bus);
    second.setAnswering(false);
    const CliRun run = runOnBus(bus, {"--all", "--timeout", "200", "settings", "set", "-"},
                                R"({"mode":"slave","address":7,"timeout":100})");
    QCOMPARE(run.code, code(cli::ExitCode::NoAnswer));
    QCOMPARE(described(keptFiles(dir_->path())), (QStringList{"1 saved", "2 saved"}));
}

void CliHistoryTest::historyThatCannotBeWrittenIsSaidOnly() {
    const QString file = dir_->filePath(QStringLiteral("not a folder"));
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.close();
    qputenv("XDG_DATA_HOME", file.toUtf8());
    VirtualBus bus;
    SimulatedDisplayOnBus display(bus);
    const CliRun run = runOnBus(bus, {"settings", "get"});
    QCOMPARE(run.code, 0);
    QVERIFY(run.out.startsWith(QStringLiteral("{\n  \"mode\": ")));
    QCOMPARE(run.err.count(QLatin1Char('\n')), 1);
    QVERIFY2(run.err.startsWith(QStringLiteral("tarvik-cli: the display's settings were not kept "
                                               "in its history: cannot make the folder ") +
                                file + QStringLiteral("/tarvik/history/")),
             qPrintable(run.err));
}

// The executable keeps its history where the environment says, with the simulated display as
// with an emulated one.
void CliHistoryTest::theRealProgramKeepsItsHistory() {
    const CliRun simulated = runBinary({"--simulate", "config", "get"});
    QCOMPARE(simulated.code, 0);
    QCOMPARE(described(keptFiles(dir_->path())), QStringList{"1 read"});
    QCOMPARE(QString::fromUtf8(contentOf(kept(keptFiles(dir_->path()).at(0)))), simulated.out);

    testsupport::TestEmulator emulator;
    QVERIFY(emulator.listen());
    emulator.addDisplay(QStringLiteral("d1"));
    const CliRun emulated = runBinary({"--emulator", emulator.path(), "settings", "set", "-"},
                                      R"({"mode":"slave","address":3,"timeout":100})");
    QCOMPARE(emulated.code, 0);
    const QStringList files = keptFiles(dir_->path());
    QCOMPARE(described(files).filter(QStringLiteral("saved")).size(), 1);
    QCOMPARE(files.size(), 2);
    const CliRun none = runBinary({"--simulate", "--no-history", "settings", "set", "-"},
                                  R"({"mode":"slave","address":4,"timeout":100})");
    QCOMPARE(none.code, 0);
    QCOMPARE(keptFiles(dir_->path()), files);
}

QTEST_GUILESS_MAIN(CliHistoryTest)
#include "test_cli_history.moc"
