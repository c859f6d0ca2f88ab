// config get and config set against displays on the virtual bus: the whole configuration
// through one file, the order of the saves, what is said when one fails, and settings set
// given a whole configuration file.
#include "cli/exit_codes.h"
#include "protocol/settings_block.h"
#include "sim/sim_attach.h"
#include "support_cli.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

using hidlink::VirtualBus;
using hidlink::VirtualDevice;
using sim::SimulatedDisplayOnBus;
using testsupport::CliRun;
using testsupport::code;
using testsupport::feed;
using testsupport::runOnBus;
using testsupport::saveBlock;
using testsupport::slave;
using Bytes = std::vector<std::uint8_t>;

namespace {

// The command codes the tool wrote to a device, in order (byte 0 of a report is its ID).
Bytes commandsSent(const VirtualBus& bus, const std::string& id) {
    Bytes codes;
    for (const Bytes& report : bus.writtenReports(id)) {
        // Byte 1 is the command code. at() throws on a report shorter than two bytes, so a
        // malformed write ends the test instead of yielding a wrong code.
        codes.push_back(report.at(1));
    }
    return codes;
}

// The JSON object is left open on purpose: slaveFile() appends further keys and the closing brace,
// so this text alone is not a valid file.
const QByteArray kSlave = R"({"mode":"slave","address":7,"timeout":100)";

QByteArray slaveFile(const QByteArray& extra) {
    // The extra text must be empty or start with a comma. For example, ,"contrast":100 gives
    // {"mode":"slave","address":7,"timeout":100,"contrast":100}.
    return kSlave + extra + '}';
}

} // namespace

// addColumn and QFETCH carry Bytes as a Qt metatype. The macro has to stand at global scope, hence
// after the anonymous namespace is closed.
Q_DECLARE_METATYPE(Bytes)

class CliConfigTest : public QObject {
    Q_OBJECT
private slots:
    // Every test builds its own bus and displays, so no test depends on what an earlier one left
    // behind.
    void configRoundTripRestoresTheDisplay();
    // Qt Test pairs a slot with its _data slot by name: the _data slot fills the table first, then
    // the test runs once for each row. Renaming one without the other breaks the pair.
    void configSetWritesWhatTheFileHolds_data();
    void configSetWritesWhatTheFileHolds();
    void badFileSendsNothing_data();
    void badFileSendsNothing();
    void failedSaveSaysWhatWasSavedBefore_data();
    void failedSaveSaysWhatWasSavedBefore();
    void configGetFailsOnAnAnswerItCannotUse();
    void configGetOnEveryDisplay();
    void settingsSetTakesAConfigurationFile();
};

// config get > f; (the display changes); config set f: the display holds what it held, and
// the file is settings get's output with the two values after it.
void CliConfigTest::configRoundTripRestoresTheDisplay() {
    VirtualBus bus;
    SimulatedDisplayOnBus display(bus);
    feed(display.model(), saveBlock(slave(99)));
    // Command 2 saves the baud rate as an index and command 5 the contrast as its plain value.
    // Index 4 comes back below as 57600, and 2 is the lowest contrast a file may hold.
    feed(display.model(), {2, 4});
    feed(display.model(), {5, 2});
    // The whole settings block is kept, so the comparison at the end also covers bytes that the
    // JSON text does not show.
    const protocol::SettingsBytes before = display.model().settings();

    const CliRun get = runOnBus(bus, {"config", "get"});
    QCOMPARE(get.code, 0);
    QCOMPARE(get.err, QString());
    const CliRun settings = runOnBus(bus, {"settings", "get"});
    // settings get ends in a newline, a closing brace and a newline. Chopping these 3 characters
    // leaves the last field open for the comma and the two further values.
    QCOMPARE(get.out, settings.out.chopped(3) + QStringLiteral(",\n  \"baud_rate\": 57600,\n"
                                                               "  \"contrast\": 2\n}\n"));

    // All three values move away from those in the file (address 99 to 42, index 4 to 0, contrast
    // 2 to 100), so a save that did nothing cannot pass as a restore.
    feed(display.model(), saveBlock(slave(42)));
    feed(display.model(), {2, 0});
    feed(display.model(), {5, 100});
    // The two get runs also wrote commands to this display. Without clearing them, the list
    // compared below would start with those reads.
    bus.clearWritten(display.id());
    const CliRun set = runOnBus(bus, {"config", "set", "-"}, get.out.toUtf8());
    QCOMPARE(set.code, 0);
    QCOMPARE(set.out,
             QStringLiteral("settings saved\nbaud rate saved: 57600\ncontrast saved: 2\n"));
    QCOMPARE(set.err, QString());
    // Exactly three writes are expected: settings, baud rate, contrast, with no read before or
    // between them. The parentheses keep the macro from splitting the list at its commas.
    QCOMPARE(commandsSent(bus, display.id()), (Bytes{0, 2, 5}));
    QCOMPARE(display.model().settings(), before);
    QCOMPARE(display.model().baudIndex(), 4);
    QCOMPARE(display.model().contrast(), 2);
}

void CliConfigTest::configSetWritesWhatTheFileHolds_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<Bytes>("sent");
    QTest::addColumn<QString>("out");
    // This column holds the index the display stores, not the rate: 0 stands for 9600 and 5 for
    // 115200.
    QTest::addColumn<int>("baudAfter");
    QTest::addColumn<int>("contrastAfter");
    // A key absent from the file sends no command, so the display stays at its starting index 0
    // and contrast 10.
    QTest::newRow("settings only") << slaveFile("") << Bytes{0} << "settings saved\n" << 0 << 10;
    // 9600 is also the rate the display starts with, so the index cannot show that a save took
    // place. The sent codes and the printed line do.
    QTest::newRow("baud rate, no contrast") << slaveFile(R"(,"baud_rate":9600)") << Bytes{0, 2}
                                            << "settings saved\nbaud rate saved: 9600\n"
                                            << 0 << 10;
    QTest::newRow("contrast, no baud rate")
        << slaveFile(R"(,"contrast":100)") << Bytes{0, 5} << "settings saved\ncontrast saved: 100\n"
        << 0 << 100;
    // Written out in full because slaveFile() always puts the settings first.
    QTest::newRow("contrast first in the file: the settings still go first")
        << QByteArray(R"({"contrast":55,"baud_rate":115200,"mode":"slave","address":7,)"
                      R"("timeout":100})")
        << Bytes{0, 2, 5} << "settings saved\nbaud rate saved: 115200\ncontrast saved: 55\n"
        << 5 << 55;
}

void CliConfigTest::configSetWritesWhatTheFileHolds() {
    QFETCH(QByteArray, file);
    QFETCH(Bytes, sent);
    QFETCH(QString, out);
    QFETCH(int, baudAfter);
    QFETCH(int, contrastAfter);
    VirtualBus bus;
    SimulatedDisplayOnBus display(bus);
    const CliRun run = runOnBus(bus, {"config", "set", "-"}, file);
    QCOMPARE(run.code, 0);
    QCOMPARE(run.out, out);
    QCOMPARE(commandsSent(bus, display.id()), sent);
    QCOMPARE(protocol::decodeSettings(display.model().settings()).deviceAddress, 7);
    QCOMPARE(display.model().baudIndex(), baudAfter);
    QCOMPARE(display.model().contrast(), contrastAfter);
}

// A bad field anywhere in the file, also after good settings, sends nothing at all.
void CliConfigTest::badFileSendsNothing_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QByteArray>("file");
    // Only the start of the message, without the program's name; a row may stop before the end of
    // a long list of rates.
    QTest::addColumn<QString>("error");
    const QStringList config = {"config", "set", "-"};
    const QStringList settings = {"settings", "set", "-"};
    QTest::newRow("not JSON") << config << QByteArray("{\"mode\":\"slave\",")
                              << "settings file: not valid JSON";
    // prepend() puts the contrast before 71680 spaces, which JSON allows between tokens. The file
    // is valid apart from its size, so only the limit of 65536 bytes can refuse it.
    QTest::newRow("too large") << config
                               << slaveFile(QByteArray(70 * 1024, ' ').prepend(",\"contrast\":5"))
                               << "settings file: larger than 65536 bytes";
    QTest::newRow("rate not in the list") << config << slaveFile(R"(,"baud_rate":12345)")
                                          << "baud_rate: 12345 is not one of 9600, 19200";
    QTest::newRow("contrast above 100")
        << config << slaveFile(R"(,"contrast":101)") << "contrast: 101 is outside 2..100";
    QTest::newRow("contrast as text") << config << slaveFile(R"(,"contrast":"55")")
                                      << "contrast: must be a whole number, not a string";
    QTest::newRow("unknown key") << config << slaveFile(R"(,"brightness":55)")
                                 << "brightness: unknown key";
    // settings set does not write the baud rate, yet it still checks it: a bad value refuses the
    // whole file.
    QTest::newRow("settings set, bad baud rate")
        << settings << slaveFile(R"(,"baud_rate":5)") << "baud_rate: 5 is not one of";
    QTest::newRow("missing file") << QStringList{"config", "set", "/nonexistent/display.json"}
                                  << QByteArray() << "cannot read /nonexistent/display.json";
}

void CliConfigTest::badFileSendsNothing() {
    QFETCH(QStringList, args);
    QFETCH(QByteArray, file);
    QFETCH(QString, error);
    VirtualBus bus;
    // The display is present, so the empty list of writes at the end comes from the refused file
    // and not from a missing device.
    SimulatedDisplayOnBus display(bus);
    const CliRun run = runOnBus(bus, args, file);
    QCOMPARE(run.code, code(cli::ExitCode::BadInput));
    QCOMPARE(run.out, QString());
    QVERIFY2(run.err.startsWith(QStringLiteral("tarvik-cli: ") + error), qPrintable(run.err));
    QVERIFY(bus.writtenReports(display.id()).empty());
}

void CliConfigTest::failedSaveSaysWhatWasSavedBefore_data() {
    QTest::addColumn<Bytes>("confirmed"); // the commands the display answers
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("said");
    QTest::newRow("no save confirmed") << Bytes{} << ""
                                       << "nothing was saved";
    QTest::newRow("the baud rate not confirmed")
        << Bytes{0} << "settings saved\n"
        << "saved before the failure: the work-mode settings";
    QTest::newRow("the contrast not confirmed")
        << Bytes{0, 2} << "settings saved\nbaud rate saved: 38400\n"
        << "saved before the failure: the work-mode settings, the baud rate 38400";
}

// A display that confirms some saves and then none: the run ends with the single command's
// exit code, and standard error says what the display holds of the file.
void CliConfigTest::failedSaveSaysWhatWasSavedBefore() {
    QFETCH(Bytes, confirmed);
    QFETCH(QString, out);
    QFETCH(QString, said);
    VirtualBus bus;
    // A bare device without a display model: it answers only through the observer below, which
    // lets each row choose where the confirmations stop.
    const std::string id = bus.plug(VirtualDevice{});
    // The observer holds its own copy of the list but refers to the bus, which must outlive it. A
    // confirmation is report ID 1 followed by the code of the command it answers.
    bus.setDeviceOutputObserver(id, [&bus, confirmed](const std::string& dev, const Bytes& r) {
        if (std::find(confirmed.begin(), confirmed.end(), r.at(1)) != confirmed.end()) {
            bus.deliverInput(dev, {1, r.at(1)});
        }
    });
    const CliRun run = runOnBus(bus, {"--timeout", "200", "config", "set", "-"},
                                slaveFile(R"(,"baud_rate":38400,"contrast":60)"));
    QCOMPARE(run.code, code(cli::ExitCode::NoAnswer));
    QCOMPARE(run.out, out);
    // The output ends with a newline; skipping empty parts keeps the piece after it from counting
    // as a third line.
    const QStringList err = run.err.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(err.size(), 2);
    // The command named after this text differs from row to row, so only the common start is
    // compared.
    QVERIFY2(err.at(0).startsWith(QStringLiteral("tarvik-cli: no answer to ")),
             qPrintable(run.err));
    QCOMPARE(err.at(1), QStringLiteral("tarvik-cli: ") + said);
    // The unanswered command is counted once, so it is not repeated either. With 0 and 2
    // confirmed, three reports are written: 0, 2 and the unanswered 5.
    QCOMPARE(commandsSent(bus, id).size(), confirmed.size() + 1); // nothing after the failure
}

void CliConfigTest::configGetFailsOnAnAnswerItCannotUse() {
    VirtualBus bus;
    SimulatedDisplayOnBus display(bus);
    // The simulated display stores index 9 as given, but it stands for no rate. config get then
    // prints nothing at all, not even the settings.
    feed(display.model(), {2, 9});
    const CliRun run = runOnBus(bus, {"config", "get"});
    QCOMPARE(run.code, code(cli::ExitCode::BadAnswer));
    QCOMPARE(run.out, QString());
    QVERIFY2(run.err.contains(QStringLiteral("baud-rate index 9")), qPrintable(run.err));

    // Back to a usable index, 1 for 19200, so that the contrast is the only odd value in the
    // second run.
    feed(display.model(), {2, 1});
    feed(display.model(), {5, 150}); // shown as it is, with the note of contrast get
    const CliRun noted = runOnBus(bus, {"config", "get"});
    QCOMPARE(noted.code, 0);
    // Unlike the index, an odd contrast is still a number that can be printed, so it earns a note
    // on standard error and exit code 0. config set would refuse this output, as its range is
    // 2..100.
    QCOMPARE(noted.err, QStringLiteral("tarvik-cli: the display reports contrast 150, outside "
                                       "2..100\n"));
    const QJsonObject o = QJsonDocument::fromJson(noted.out.toUtf8()).object();
    QCOMPARE(o.value("baud_rate").toInt(), 19200);
    QCOMPARE(o.value("contrast").toInt(), 150);
}

// With --all each display's configuration is one line after its path; a display that does not
// answer prints nothing, the next one still does.
void CliConfigTest::configGetOnEveryDisplay() {
    VirtualBus bus;
    SimulatedDisplayOnBus first(bus);
    SimulatedDisplayOnBus second(bus);
    SimulatedDisplayOnBus third(bus);
    feed(first.model(), saveBlock(slave(9)));
    feed(third.model(), saveBlock(slave(11)));
    feed(third.model(), {5, 77});
    // The silent display sits between two that answer, so the run has to carry on past a failure
    // to reach the third.
    second.setAnswering(false);
    const CliRun run = runOnBus(bus, {"--all", "--timeout", "200", "config", "get"});
    // One silent display decides the exit code of the whole run, although the other two were read.
    QCOMPARE(run.code, code(cli::ExitCode::NoAnswer));
    QCOMPARE(run.out,
             QStringLiteral("virtual-1: {\"mode\":\"slave\",\"address\":9,\"timeout\":1234,"
                            "\"baud_rate\":9600,\"contrast\":10}\n"
                            "virtual-3: {\"mode\":\"slave\",\"address\":11,\"timeout\":1234,"
                            "\"baud_rate\":9600,\"contrast\":77}\n"));
    QVERIFY2(run.err.startsWith(QStringLiteral("tarvik-cli: virtual-2: no answer to ReadSettings")),
             qPrintable(run.err));
}

// settings set writes only the work-mode settings of a whole configuration file, and says so.
void CliConfigTest::settingsSetTakesAConfigurationFile() {
    VirtualBus bus;
    SimulatedDisplayOnBus display(bus);
    const CliRun run =
        runOnBus(bus, {"settings", "set", "-"}, slaveFile(R"(,"baud_rate":115200,"contrast":60)"));
    QCOMPARE(run.code, 0);
    QCOMPARE(run.out, QStringLiteral("settings saved\n"));
    // The note goes to standard error and leaves the exit code at 0, so standard output holds only
    // the result.
    QCOMPARE(run.err, QStringLiteral("tarvik-cli: settings set writes the work-mode settings only; "
                                     "config set writes the file's baud rate and contrast as "
                                     "well\n"));
    QCOMPARE(commandsSent(bus, display.id()), Bytes{0});
    QCOMPARE(protocol::decodeSettings(display.model().settings()).deviceAddress, 7);
    // Still the starting values, not the file's 115200 (index 5) and 60.
    QCOMPARE(display.model().baudIndex(), 0);
    QCOMPARE(display.model().contrast(), 10);
}

// Runs the tests without a GUI application. The moc file is included after it because the Q_OBJECT
// class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(CliConfigTest)
#include "test_cli_config.moc"
