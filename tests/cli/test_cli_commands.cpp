// Every command of tarvik-cli run in-process against displays on the virtual bus: what reaches
// the display, what is printed, and the exit code of each failure.
#include "cli/exit_codes.h"
#include "protocol/settings_block.h"
#include "sim/sim_attach.h"
#include "support/settings_compare.h"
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

// The ways a link can break in linkFailures. Silent hears commands but sends nothing, ShortAnswer
// returns the response code alone, and Unplugged disappears on the first report. NoAccess cannot
// be opened for reading and writing, SmallOutputReport has room for 33 bytes, and TakesNoData
// stalls every write.
enum class Fault { Silent, ShortAnswer, Unplugged, NoAccess, SmallOutputReport, TakesNoData };

// addColumn and QFETCH can carry these types only when they are known as meta types.
Q_DECLARE_METATYPE(protocol::WorkModeSettings)
Q_DECLARE_METATYPE(Bytes)
Q_DECLARE_METATYPE(Fault)

namespace {

// Master settings with values at the edge or outside what the lists offer, to show that a round
// trip keeps them. Timeout 60000, interval 50 and address 65535 are the limits themselves, so
// settings set has nothing to correct. In row 2, blink 2 and shown 255 are neither 0 nor 1 and
// must still come back as they were. Rows 1 and 3 keep their defaults.
protocol::WorkModeSettings unusualMaster() {
    protocol::WorkModeSettings s;
    s.mode = 1;
    s.deviceAddress = 200;
    s.timeout = 60000;
    s.interval = 50;
    s.changeScreen = 3000;
    s.rows[0] = {true, 65535, 7, 9, 1, 0}; // type 7 and decimal point 9: not in the lists
    s.rows[2] = {true, 300, 2, 3, 2, 255};
    return s;
}

// Settings for the third work mode, with the shortest change time, 1, that is accepted without
// correction.
protocol::WorkModeSettings masterSlave() {
    protocol::WorkModeSettings s;
    s.mode = 2;
    s.deviceAddress = 5;
    s.timeout = 100;
    s.changeScreen = 1;
    s.rows[3] = {true, 4000, 4, 5, 1, 1};
    // Changes only the shown field, so the values given to row 3 above stay.
    for (auto& r : s.rows) {
        r.shown = 1;
    }
    return s;
}

// A device that is not a display: its product name differs from the one the tool looks for.
VirtualDevice keyboard() {
    VirtualDevice desc;
    desc.product = u"Keyboard";
    return desc;
}

// Slave mode needs no more than an address and a time-out. linkFailures offers this on standard
// input in each of its rows, though only the settings set rows read it.
const QByteArray kSlaveJson = R"({"mode":"slave","address":7,"timeout":100})";

} // namespace

// Each test builds its own VirtualBus, plugs in devices, runs one or more commands and then looks
// at the output, the exit code and the models. The bus names devices virtual-1, virtual-2 and so
// on in plug order, so the order of the plug calls is part of the expected texts. A new simulated
// display starts with contrast 10 and baud index 0, which the tables use as the sign of an
// untouched display. writtenReports shows whether anything was sent.
class CliCommandsTest : public QObject {
    Q_OBJECT
private slots:
    void settingsRoundTripLeavesTheDisplayUnchanged_data();
    void settingsRoundTripLeavesTheDisplayUnchanged();
    void settingsSetCorrectsLikeTheSaveButton();
    void inactiveRowAddressAsThePageSays_data();
    void inactiveRowAddressAsThePageSays();
    void badInputSendsNothing_data();
    void badInputSendsNothing();
    void baudAndContrast_data();
    void baudAndContrast();
    void unknownBaudIndexIsAnError();
    void diagnosticsLinesAndJson();
    void waitsOnlyForTheMatchingAnswer();
    void linkFailures_data();
    void linkFailures();
    void choosingTheDisplay_data();
    void choosingTheDisplay();
    void choosingByIdentity_data();
    void choosingByIdentity();
    void allDisplaysReportEach();
    void listShowsEveryDevice();
};

void CliCommandsTest::settingsRoundTripLeavesTheDisplayUnchanged_data() {
    QTest::addColumn<protocol::WorkModeSettings>("held");
    // Read from a fresh display, so the row follows the model if its start values change.
    QTest::newRow("start values") << protocol::decodeSettings(sim::SimulatedDisplay().settings());
    QTest::newRow("master, values the lists do not know") << unusualMaster();
    QTest::newRow("master-slave") << masterSlave();
    QTest::newRow("slave") << slave(99);
}

// settings get > f; (the display changes); settings set f: the display holds what it held.
void CliCommandsTest::settingsRoundTripLeavesTheDisplayUnchanged() {
    QFETCH(protocol::WorkModeSettings, held);
    VirtualBus bus;
    SimulatedDisplayOnBus display(bus);
    // Goes straight to the model and not over the bus, so preparing the display does not depend on
    // the tool under test.
    feed(display.model(), saveBlock(held));
    // The raw bytes are compared, which also catches a value that decoding would hide.
    const protocol::SettingsBytes before = display.model().settings();

    const CliRun get = runOnBus(bus, {"settings", "get"});
    QCOMPARE(get.code, 0);
    // Address 42 differs from each held row, the slave row with 99 included, so the display really
    // changes.
    feed(display.model(), saveBlock(slave(42)));
    QVERIFY(display.model().settings() != before);

    // The printed JSON goes back in as it is; an address or type lost in the text would show in
    // the final comparison.
    const CliRun set = runOnBus(bus, {"settings", "set", "-"}, get.out.toUtf8());
    QCOMPARE(set.code, 0);
    QCOMPARE(set.out, QStringLiteral("settings saved\n"));
    QCOMPARE(display.model().settings(), before);
}

// Values out of range do not make the command fail. Each is moved to the nearest limit, named in a
// note on standard error, and the exit code stays 0: address 300 becomes 247, interval 49 becomes
// 50, and register address -3 becomes 0. Row 1 is inactive, so its 70000 gives no note, while the
// same value in the active row 2 is corrected to 65535.
void CliCommandsTest::settingsSetCorrectsLikeTheSaveButton() {
    VirtualBus bus;
    SimulatedDisplayOnBus display(bus);
    const QByteArray json = R"({"mode":"master","address":300,"timeout":70000,"interval":49,
        "change_time":0,"registers":[
        {"active":true,"address":-3,"type":"INT","decimal_point":1,"blink":true,"shown":false},
        {"active":false,"address":70000,"type":"WORD","decimal_point":0,"blink":false,"shown":true},
        {"active":true,"address":70000,"type":"WORD","decimal_point":0,"blink":false,"shown":true},
        {"active":false,"address":0,"type":"WORD","decimal_point":0,"blink":false,"shown":true}]})";
    const CliRun run = runOnBus(bus, {"settings", "set", "-"}, json);
    QCOMPARE(run.code, 0);
    // In the save button's order: address, change time, timeout, interval, active registers.
    QCOMPARE(run.err,
             QStringLiteral("tarvik-cli: address: 300 corrected to 247\n"
                            "tarvik-cli: change_time: 0 corrected to 1\n"
                            "tarvik-cli: timeout: 70000 corrected to 60000\n"
                            "tarvik-cli: interval: 49 corrected to 50\n"
                            "tarvik-cli: registers[0].address: -3 corrected to 0\n"
                            "tarvik-cli: registers[2].address: 70000 corrected to 65535\n"));
    protocol::WorkModeSettings expected;
    expected.mode = 1;
    expected.deviceAddress = 247;
    expected.timeout = 60000;
    expected.interval = 50;
    expected.changeScreen = 1;
    // The fields are active, address, type, decimal point, blink and shown. INT is stored as type
    // 2 and WORD as 0, and the JSON booleans as 1 and 0.
    expected.rows[0] = {true, 0, 2, 1, 1, 0};
    expected.rows[1] = {false, 0, 0, 0, 0, 1}; // an inactive row's address is not sent
    expected.rows[2] = {true, 65535, 0, 0, 0, 1};
    expected.rows[3] = {false, 0, 0, 0, 0, 1};
    QCOMPARE(protocol::decodeSettings(display.model().settings()), expected);
}

// The table of docs/cli.md for the register address of an inactive row: each line is run
// against a display, so the page and the tool cannot drift apart.
void CliCommandsTest::inactiveRowAddressAsThePageSays_data() {
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("err");
    // The page is found through TARVIK_SOURCE_DIR; if that is not set, the file does not open and
    // the test fails here.
    QFile page(qEnvironmentVariable("TARVIK_SOURCE_DIR") + QStringLiteral("/docs/cli.md"));
    QVERIFY2(page.open(QIODevice::ReadOnly | QIODevice::Text), qPrintable(page.fileName()));
    const QStringList lines = QString::fromUtf8(page.readAll()).split(QLatin1Char('\n'));
    // indexOf compares whole lines, so the heading in the page has to match this text exactly.
    const qsizetype head = lines.indexOf(QStringLiteral("| `\"address\"` | `settings set` |"));
    QVERIFY2(head >= 0, "docs/cli.md has no table of an inactive row's address");
    // Captures the value of a row that is accepted.
    static const QRegularExpression taken(
        QStringLiteral(R"(^\| `(.+)` \| taken without a note; 0 is sent \|$)"));
    // Captures the value, the exit code and the message of a row that is refused.
    static const QRegularExpression refused(
        QStringLiteral(R"(^\| `(.+)` \| exit code (\d+): `(.+)` \|$)"));
    int rows = 0;
    // Line head + 1 is the rule under the heading, so the rows start at head + 2. The table ends
    // at the first line that does not begin with a bar.
    for (qsizetype i = head + 2; i < lines.size() && lines[i].startsWith(QLatin1Char('|')); ++i) {
        const QRegularExpressionMatch t = taken.match(lines[i]);
        const QRegularExpressionMatch r = refused.match(lines[i]);
        // A row in neither form fails the test and is not skipped, so a reworded line cannot
        // silently lose its check.
        QVERIFY2(t.hasMatch() || r.hasMatch(),
                 qPrintable("a line the test cannot read: " + lines[i]));
        if (t.hasMatch()) {
            // The page's text is passed through "%s", because a percent sign in it would otherwise
            // be read as a format. An accepted value expects exit code 0 and no message.
            QTest::addRow("%s", qPrintable(t.captured(1))) << t.captured(1) << 0 << QString();
        } else {
            // The page gives the bare message; the tool's prefix and the line end are added here,
            // as standard error is compared in full.
            QTest::addRow("%s", qPrintable(r.captured(1)))
                << r.captured(1) << r.captured(2).toInt()
                << QStringLiteral("tarvik-cli: %1\n").arg(r.captured(3));
        }
        ++rows;
    }
    // Guards against a heading with no rows below it, which would leave nothing to run.
    QVERIFY2(rows >= 2, "the table of an inactive row's address is empty");
}

// Runs one line of the page. Row 1 of the display holds address 777 beforehand, so both outcomes
// can be told apart: an accepted value replaces it with 0, and a refused one leaves it alone.
void CliCommandsTest::inactiveRowAddressAsThePageSays() {
    QFETCH(QString, value);
    QFETCH(int, exitCode);
    QFETCH(QString, err);
    VirtualBus bus;
    SimulatedDisplayOnBus display(bus);
    protocol::WorkModeSettings held = unusualMaster();
    held.rows[1] = {false, 777, 1, 1, 0, 1}; // an inactive row that holds an address
    feed(display.model(), saveBlock(held));
    // The value takes the place of %1 as raw JSON, so the page may show a number, a quoted text or
    // something else.
    const QByteArray json = QStringLiteral(R"({"mode":"master","address":1,"timeout":5000,
        "interval":1000,"change_time":1000,"registers":[
        {"active":true,"address":5,"type":"WORD","decimal_point":0,"blink":false,"shown":true},
        {"active":false,"address":%1,"type":"WORD","decimal_point":0,"blink":false,"shown":true},
        {"active":false,"address":0,"type":"WORD","decimal_point":0,"blink":false,"shown":true},
        {"active":false,"address":0,"type":"WORD","decimal_point":0,"blink":false,"shown":true}]})")
                                .arg(value)
                                .toUtf8();
    const CliRun run = runOnBus(bus, {"settings", "set", "-"}, json);
    QCOMPARE(run.code, exitCode);
    QCOMPARE(run.err, err);
    const protocol::WorkModeSettings s = protocol::decodeSettings(display.model().settings());
    if (exitCode == 0) {
        // Address 5 of the active row proves that the new settings arrived as a whole.
        QCOMPARE(s.rows[0].address, 5);
        QCOMPARE(s.rows[1].active, false);
        QCOMPARE(s.rows[1].address, 0);
    } else {
        // A refused value must stop the command before a report goes out, not only leave the row
        // unchanged.
        QVERIFY(bus.writtenReports(display.id()).empty());
        QCOMPARE(s.rows[1].address, 777);
    }
}

// The error column holds a part of the message, since the test looks for it anywhere in the
// output. The values lie just outside what is accepted: baud indexes end at 5 and contrast runs
// from 2 to 100.
void CliCommandsTest::badInputSendsNothing_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QString>("error");
    QTest::newRow("bad JSON") << QStringList{"settings", "set", "-"} << QByteArray("{")
                              << "not valid JSON";
    QTest::newRow("unknown mode") << QStringList{"settings", "set", "-"}
                                  << QByteArray(R"({"mode":5,"address":1,"timeout":1})")
                                  << "mode: 5 is not a work mode";
    // The empty input is not read, because the settings are to come from a file.
    QTest::newRow("missing file") << QStringList{"settings", "set", "/nonexistent/settings.json"}
                                  << QByteArray() << "cannot read /nonexistent/settings.json";
    QTest::newRow("rate not in the list")
        << QStringList{"baud", "set", "12345"} << QByteArray() << R"(baud rate "12345": use)";
    // 6 is no rate either, so it fails both as an index and as a rate.
    QTest::newRow("index past the list")
        << QStringList{"baud", "set", "6"} << QByteArray() << R"(baud rate "6": use)";
    QTest::newRow("rate as text") << QStringList{"baud", "set", "fast"} << QByteArray()
                                  << R"(baud rate "fast")";
    QTest::newRow("contrast below 2")
        << QStringList{"contrast", "set", "1"} << QByteArray() << R"(contrast "1": must be)";
    QTest::newRow("contrast above 100")
        << QStringList{"contrast", "set", "101"} << QByteArray() << R"(contrast "101": must be)";
    // A number followed by other characters is refused and not cut down to 50.
    QTest::newRow("contrast as text")
        << QStringList{"contrast", "set", "50%"} << QByteArray() << R"(contrast "50%": must be)";
}

// Whatever is wrong with the input, the exit code is BadInput and the display receives no report
// at all.
void CliCommandsTest::badInputSendsNothing() {
    QFETCH(QStringList, args);
    QFETCH(QByteArray, input);
    QFETCH(QString, error);
    VirtualBus bus;
    SimulatedDisplayOnBus display(bus);
    const CliRun run = runOnBus(bus, args, input);
    QCOMPARE(run.code, code(cli::ExitCode::BadInput));
    QVERIFY2(run.err.contains(error), qPrintable(run.err));
    QVERIFY(bus.writtenReports(display.id()).empty());
}

// Each row gives the command the display heard first, the arguments, both outputs and the
// display's state afterwards. Held bytes start with the command code: {2, 2} saves baud index 2
// and {5, 77} saves contrast 77. With no held bytes the display keeps its start values, index 0
// and contrast 10.
void CliCommandsTest::baudAndContrast_data() {
    QTest::addColumn<Bytes>("held"); // a command the display heard before: its state
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("err");
    QTest::addColumn<int>("baudAfter");
    QTest::addColumn<int>("contrastAfter");
    // The rate is looked up and sent as its index, here 5.
    QTest::newRow("baud set by rate")
        << Bytes{} << QStringList{"baud", "set", "115200"} << "baud rate saved: 115200\n"
        << "" << 5 << 10;
    // A small number is taken as an index: 3 stands for 56000, and the output names the rate.
    QTest::newRow("baud set by index")
        << Bytes{} << QStringList{"baud", "set", "3"} << "baud rate saved: 56000\n"
        << "" << 3 << 10;
    QTest::newRow("baud get") << Bytes{2, 2} << QStringList{"baud", "get"} << "38400\n"
                              << "" << 2 << 10;
    QTest::newRow("contrast set") << Bytes{} << QStringList{"contrast", "set", "55"}
                                  << "contrast saved: 55\n"
                                  << "" << 0 << 55;
    // The two limits themselves are accepted; badInputSendsNothing tries the values just beyond
    // them.
    QTest::newRow("contrast set, lowest")
        << Bytes{} << QStringList{"contrast", "set", "2"} << "contrast saved: 2\n"
        << "" << 0 << 2;
    QTest::newRow("contrast set, highest")
        << Bytes{} << QStringList{"contrast", "set", "100"} << "contrast saved: 100\n"
        << "" << 0 << 100;
    QTest::newRow("contrast get") << Bytes{5, 77} << QStringList{"contrast", "get"} << "77\n"
                                  << "" << 0 << 77;
    // The display holds 150, which the tool would refuse to set. Reading it still succeeds and
    // prints the number, with a note on standard error only.
    QTest::newRow("contrast get, out of range")
        << Bytes{5, 150} << QStringList{"contrast", "get"} << "150\n"
        << "tarvik-cli: the display reports contrast 150, outside 2..100\n"
        << 0 << 150;
}

void CliCommandsTest::baudAndContrast() {
    QFETCH(Bytes, held);
    QFETCH(QStringList, args);
    QFETCH(QString, out);
    QFETCH(QString, err);
    QFETCH(int, baudAfter);
    QFETCH(int, contrastAfter);
    VirtualBus bus;
    SimulatedDisplayOnBus display(bus);
    // Feeding an empty command would send the model a report with nothing but its ID.
    if (!held.empty()) {
        feed(display.model(), held);
    }
    const CliRun run = runOnBus(bus, args);
    QCOMPARE(run.code, 0);
    QCOMPARE(run.out, out);
    QCOMPARE(run.err, err);
    // Both values are checked in each row, so a baud command that disturbs the contrast, or the
    // other way round, is caught.
    QCOMPARE(display.model().baudIndex(), baudAfter);
    QCOMPARE(display.model().contrast(), contrastAfter);
}

// Index 9 has no rate to print, so unlike a contrast out of range this is a failure: nothing on
// standard output and the exit code BadAnswer.
void CliCommandsTest::unknownBaudIndexIsAnError() {
    VirtualBus bus;
    SimulatedDisplayOnBus display(bus);
    feed(display.model(), {2, 9});
    const CliRun run = runOnBus(bus, {"baud", "get"});
    QCOMPARE(run.code, code(cli::ExitCode::BadAnswer));
    QCOMPARE(run.out, QString());
    QVERIFY2(run.err.contains(QStringLiteral("baud-rate index 9")), qPrintable(run.err));
}

// Puts the extreme values into the model and reads them as text and as JSON. Temperatures are held
// in tenths, so -32768 must appear as -3276.8 and 32767 as 3276.7.
void CliCommandsTest::diagnosticsLinesAndJson() {
    VirtualBus bus;
    SimulatedDisplayOnBus display(bus);
    auto& d = display.model().diagnostics();
    d.counters[2] = std::numeric_limits<std::int32_t>::min(); // FRC; hearing moves BC and FRA
    d.temperatures[1] = -32768;                               // TMI
    d.temperatures[2] = 32767;                                // TMX
    const CliRun lines = runOnBus(bus, {"diag"});
    QCOMPARE(lines.code, 0);
    const QStringList text = lines.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Three of the 15 lines are the headings and the closing line checked below, which leaves 12
    // values, the same number as the JSON has members.
    QCOMPARE(text.size(), 15);
    QCOMPARE(text.at(0), QStringLiteral("=====MODBUS STAT====="));
    QCOMPARE(text.at(3), QStringLiteral("FRC: -2147483648"));
    QCOMPARE(text.at(10), QStringLiteral("======TEMPERATURE======"));
    QCOMPARE(text.at(12), QStringLiteral("TMI:-3276.8"));
    QCOMPARE(text.at(13), QStringLiteral("TMX:3276.7"));
    QCOMPARE(text.at(14), QStringLiteral("============OK========="));

    const CliRun json = runOnBus(bus, {"diag", "--json"});
    QCOMPARE(json.code, 0);
    const QJsonObject o = QJsonDocument::fromJson(json.out.toUtf8()).object();
    QCOMPARE(o.size(), 12);
    QCOMPARE(o.value("FRC").toDouble(), -2147483648.0);
    QCOMPARE(o.value("TMI").toDouble(), -3276.8);
    QCOMPARE(o.value("TMX").toDouble(), 3276.7);
}

// Reports with other response codes, before and after, do not end the wait for the answer.
void CliCommandsTest::waitsOnlyForTheMatchingAnswer() {
    VirtualBus bus;
    // A plain VirtualDevice counts as a display but has no model behind it, so only the observer
    // answers.
    const std::string id = bus.plug(VirtualDevice{});
    // Runs when the tool's command reaches the device and delivers four reports in a row. The
    // first byte is the report ID and the second the response code; only code 3 answers a
    // baud-rate read. Its first value, 4, must win, which gives 57600.
    bus.setDeviceOutputObserver(id, [&bus](const std::string& dev, const Bytes&) {
        bus.deliverInput(dev, {1, 6, 42});  // a contrast answer nobody asked for
        bus.deliverInput(dev, {1, 200, 1}); // an unknown code
        bus.deliverInput(dev, {1, 3, 4});   // the baud-rate answer
        bus.deliverInput(dev, {1, 3, 0});   // a second one comes too late to count
    });
    const CliRun run = runOnBus(bus, {"baud", "get"});
    QCOMPARE(run.code, 0);
    QCOMPARE(run.out, QStringLiteral("57600\n"));
}

// Each row breaks the link in one way and names the exit code and a part of the message. The 200
// ms time-outs keep the waiting rows short.
void CliCommandsTest::linkFailures_data() {
    QTest::addColumn<Fault>("fault");
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("error");
    // Reads the settings from standard input, where linkFailures puts kSlaveJson.
    const QStringList setSlave = {"settings", "set", "-"};
    QTest::newRow("no answer to a read")
        << Fault::Silent << QStringList{"--timeout", "200", "contrast", "get"}
        << code(cli::ExitCode::NoAnswer) << "no answer to ReadContrast (command 6) within 200 ms";
    QTest::newRow("a save not confirmed")
        << Fault::Silent << QStringList{"--timeout", "200"} + setSlave
        << code(cli::ExitCode::NoAnswer) << "no answer to SaveSettings (command 0)";
    // One byte is left after the report ID, the response code, where 60 are needed.
    QTest::newRow("answer too short")
        << Fault::ShortAnswer << QStringList{"settings", "get"} << code(cli::ExitCode::BadAnswer)
        << "the answer to ReadSettings (command 1) is too short: 1 bytes, 60 needed";
    // The device disappears at once, so the run should end with its own message and not wait out
    // the 5000 ms. The exit code is the same as for a time-out.
    QTest::newRow("unplugged while waiting")
        << Fault::Unplugged << QStringList{"--timeout", "5000", "diag"}
        << code(cli::ExitCode::NoAnswer) << "the display went away before it answered";
    QTest::newRow("no read/write access")
        << Fault::NoAccess << QStringList{"contrast", "get"} << code(cli::ExitCode::AccessDenied)
        << "no read/write access to the display at virtual-1. Install the udev rule "
           "packaging/70-tarvik.rules into /etc/udev/rules.d/ (the Debian package installs "
           "it), then apply it with \"udevadm control --reload && udevadm trigger\".";
    // The command never gets out, so this is WriteFailed and not NoAnswer, though the same
    // time-out applies.
    QTest::newRow("the display takes no data: the time-out bounds the write")
        << Fault::TakesNoData << QStringList{"--timeout", "200", "contrast", "get"}
        << code(cli::ExitCode::WriteFailed)
        << "the display took no data for ReadContrast (command 6) within 200 ms";
    // A 33-byte report has 32 bytes left after its ID, too few for the 60 of SaveSettings.
    QTest::newRow("settings do not fit the output report")
        << Fault::SmallOutputReport << setSlave << code(cli::ExitCode::WriteFailed)
        << "the display's output report (33 bytes with its ID) cannot carry SaveSettings "
           "(command 0), 60 bytes; nothing was sent";
}

// Sets up one fault, runs the command and checks that it prints nothing on standard output.
// ShortAnswer and Unplugged use a bare device with an observer, since a simulated display would
// answer properly; the other faults use a simulated display.
void CliCommandsTest::linkFailures() {
    QFETCH(Fault, fault);
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(QString, error);
    VirtualBus bus;
    VirtualDevice desc;
    // A field departs from its usual value only for the fault that is about it.
    desc.readWrite = fault != Fault::NoAccess;
    desc.outputReportLength = fault == Fault::SmallOutputReport ? 33 : 65;
    // Created only for some faults, but it has to live until the run is over. Declared after the
    // bus, it is also destroyed before it.
    std::unique_ptr<SimulatedDisplayOnBus> display;
    std::string id;
    if (fault == Fault::ShortAnswer || fault == Fault::Unplugged) {
        id = bus.plug(desc);
        // Called for each report the tool writes to the device, with the report ID in r[0] and the
        // command code in r[1].
        bus.setDeviceOutputObserver(id, [&bus, fault](const std::string& dev, const Bytes& r) {
            if (fault == Fault::ShortAnswer) {
                // Repeating the command code makes this count as the matching answer, so the tool
                // fails on its length and does not go on waiting.
                bus.deliverInput(dev, {1, r.at(1)}); // only the response code
            } else {
                bus.unplug(dev);
            }
        });
    } else {
        display = std::make_unique<SimulatedDisplayOnBus>(bus, desc);
        display->setAnswering(fault != Fault::Silent);
        id = display->id();
        // The id is known only once the display is plugged in, so stalling comes after that.
        bus.setWritesStalled(id, fault == Fault::TakesNoData);
    }
    const CliRun run = runOnBus(bus, args, kSlaveJson);
    QCOMPARE(run.code, exitCode);
    QCOMPARE(run.out, QString());
    QVERIFY2(run.err.contains(error), qPrintable(run.err));
    // These two faults have to be noticed before writing. Others, such as ShortAnswer, depend on
    // the command reaching the device, so the check cannot cover every row.
    if (fault == Fault::NoAccess || fault == Fault::SmallOutputReport) {
        QVERIFY(bus.writtenReports(id).empty());
    }
}

// The error texts are compared in full. Contrast 40 marks the display that was reached, and 10 one
// that was left alone.
void CliCommandsTest::choosingTheDisplay_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("error");
    QTest::addColumn<int>("contrastFirst");
    QTest::addColumn<int>("contrastSecond");
    const QStringList set40 = {"contrast", "set", "40"};
    // With more than one display the tool does not guess; it lists the paths and changes nothing.
    QTest::newRow("two displays, none chosen")
        << set40 << code(cli::ExitCode::Usage)
        << "tarvik-cli: 2 displays found: virtual-1, virtual-3; choose one with --device PATH, "
           "or use --all\n"
        << 10 << 10;
    QTest::newRow("--device picks one")
        << QStringList{"--device", "virtual-3"} + set40 << 0 << "" << 10 << 40;
    // virtual-2 exists but is the keyboard, so the message names the device it found.
    QTest::newRow("--device on another device")
        << QStringList{"--device", "virtual-2"} + set40 << code(cli::ExitCode::NoDisplay)
        << "tarvik-cli: virtual-2 is not a display (it is \"Keyboard\")\n"
        << 10 << 10;
    // Here there is no such device, and the message lists the displays that could be meant.
    QTest::newRow("--device on nothing")
        << QStringList{"--device", "virtual-9"} + set40 << code(cli::ExitCode::NoDisplay)
        << "tarvik-cli: no device at virtual-9; displays found: virtual-1, virtual-3\n"
        << 10 << 10;
    QTest::newRow("--all") << QStringList{"--all"} + set40 << 0 << "" << 40 << 40;
}

// The keyboard is plugged in between the two displays, which makes them virtual-1 and virtual-3.
// Moving a plug call would change the paths in the expected texts.
void CliCommandsTest::choosingTheDisplay() {
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(QString, error);
    QFETCH(int, contrastFirst);
    QFETCH(int, contrastSecond);
    VirtualBus bus;
    SimulatedDisplayOnBus first(bus);
    bus.plug(keyboard());
    SimulatedDisplayOnBus second(bus);
    const CliRun run = runOnBus(bus, args);
    QCOMPARE(run.code, exitCode);
    QCOMPARE(run.err, error);
    QCOMPARE(first.model().contrast(), contrastFirst);
    QCOMPARE(second.model().contrast(), contrastSecond);
}

namespace {

// Describes a display at the given place. With an empty serial, the place becomes its identity.
hidlink::VirtualDevice pluggedAt(const char* location, const QString& serial) {
    hidlink::VirtualDevice desc;
    desc.location = location;
    desc.serialNumber = serial.toStdU16String();
    return desc;
}

} // namespace

// --device takes what list shows as the identity: a serial number, or where a display without
// one is plugged in. A path goes first; an identity two displays share chooses neither.
void CliCommandsTest::choosingByIdentity_data() {
    QTest::addColumn<QString>("firstSerial");
    QTest::addColumn<QString>("secondSerial");
    QTest::addColumn<QString>("device");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("error");
    QTest::addColumn<int>("contrastFirst");
    QTest::addColumn<int>("contrastSecond");
    QTest::newRow("serial of the second") << "SN-A"
                                          << "SN-B"
                                          << "SN-B" << 0 << "" << 10 << 40;
    // Choosing the first as well shows that the match is by serial and not by position.
    QTest::newRow("serial of the first") << "SN-A"
                                         << "SN-B"
                                         << "SN-A" << 0 << "" << 40 << 10;
    // Serials are compared exactly, so sn-a does not find SN-A.
    QTest::newRow("case matters") << "SN-A"
                                  << "SN-B"
                                  << "sn-a" << code(cli::ExitCode::NoDisplay)
                                  << "tarvik-cli: no device at sn-a; displays found: virtual-1, "
                                     "virtual-3\n"
                                  << 10 << 10;
    // 1-2.1 is where choosingByIdentity plugs in the first display, which has no serial in this
    // row.
    QTest::newRow("no serial: where it is plugged in") << ""
                                                       << "SN-B"
                                                       << "1-2.1" << 0 << "" << 40 << 10;
    // The first display's serial is the same text as the second one's path. The second gets
    // contrast 40, so the path was tried first.
    QTest::newRow("a path goes before an identity") << "virtual-3"
                                                    << ""
                                                    << "virtual-3" << 0 << "" << 10 << 40;
    // KB-1 is the keyboard's serial. It is found, but refused because it is no display.
    QTest::newRow("the identity of a device that is no display")
        << "SN-A"
        << "SN-B"
        << "KB-1" << code(cli::ExitCode::NoDisplay)
        << "tarvik-cli: KB-1 is not a display (it is \"Keyboard\")\n"
        << 10 << 10;
    // Both displays match, so neither is changed and the message points to their paths, which do
    // differ.
    QTest::newRow("two displays, one serial")
        << "SN-A"
        << "SN-A"
        << "SN-A" << code(cli::ExitCode::Usage)
        << "tarvik-cli: 2 displays have the identity SN-A: virtual-1 (SN-A), virtual-3 (SN-A); "
           "choose one by its path with --device PATH\n"
        << 10 << 10;
}

// The displays sit at different places, and the keyboard between them has a serial of its own, so
// each kind of identity can be asked for. Both contrasts are checked, to catch a command that also
// reached the wrong display.
void CliCommandsTest::choosingByIdentity() {
    QFETCH(QString, firstSerial);
    QFETCH(QString, secondSerial);
    QFETCH(QString, device);
    QFETCH(int, exitCode);
    QFETCH(QString, error);
    QFETCH(int, contrastFirst);
    QFETCH(int, contrastSecond);
    VirtualBus bus;
    SimulatedDisplayOnBus first(bus, pluggedAt("1-2.1", firstSerial));
    hidlink::VirtualDevice kb = keyboard();
    kb.serialNumber = u"KB-1";
    bus.plug(kb);
    SimulatedDisplayOnBus second(bus, pluggedAt("1-2.2", secondSerial));
    const CliRun run = runOnBus(bus, {"--device", device, "contrast", "set", "40"});
    QCOMPARE(run.code, exitCode);
    QCOMPARE(run.err, error);
    QCOMPARE(first.model().contrast(), contrastFirst);
    QCOMPARE(second.model().contrast(), contrastSecond);
}

// With --all each display answers for itself; one that fails makes the run fail, the others
// still report.
void CliCommandsTest::allDisplaysReportEach() {
    VirtualBus bus;
    SimulatedDisplayOnBus first(bus);
    SimulatedDisplayOnBus second(bus);
    // Makes the two displays differ, so a line printed for the wrong one would show.
    feed(second.model(), saveBlock(slave(9)));
    const CliRun settings = runOnBus(bus, {"--all", "settings", "get"});
    QCOMPARE(settings.code, 0);
    const QStringList lines = settings.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 2);
    // Only the beginning is compared, as the rest of the first display's start settings is not the
    // point here.
    QVERIFY(lines.at(0).startsWith(QStringLiteral("virtual-1: {\"mode\":\"master\"")));
    QCOMPARE(lines.at(1), QStringLiteral("virtual-2: {\"mode\":\"slave\",\"address\":9,"
                                         "\"timeout\":1234}"));

    // The silent display comes first, so the second one's line proves that the run went on after
    // the failure. Its contrast is still 10, because saving settings did not touch it.
    first.setAnswering(false);
    const CliRun contrast = runOnBus(bus, {"--all", "--timeout", "200", "contrast", "get"});
    QCOMPARE(contrast.code, code(cli::ExitCode::NoAnswer));
    QCOMPARE(contrast.out, QStringLiteral("virtual-2: 10\n"));
    QVERIFY2(contrast.err.startsWith(QStringLiteral("tarvik-cli: virtual-1: no answer")),
             qPrintable(contrast.err));
}

// Plugs in one device for each special case and compares the whole list. The plug order gives the
// paths virtual-1 to virtual-7, so a new device belongs at the end or shifts the lines after it.
void CliCommandsTest::listShowsEveryDevice() {
    VirtualBus bus;
    SimulatedDisplayOnBus display(bus);
    VirtualDevice unnamed;
    // Without a product name the list shows both IDs as four hex digits: 0xAB becomes 00AB and
    // 0x1C becomes 001C.
    unnamed.product.clear();
    unnamed.vendorId = 0xAB;
    unnamed.productId = 0x1C;
    bus.plug(unnamed);
    VirtualDevice held;
    // Still listed as a display, but with "no access" and a hint on standard error; the exit code
    // stays 0.
    held.readWrite = false;
    bus.plug(held);
    VirtualDevice lowerCase;
    // A display is known by its exact product name, so other letter case, or the blank at the end
    // in the next device, makes it "other".
    lowerCase.product = u"orvalin";
    bus.plug(lowerCase);
    VirtualDevice trailingBlank;
    trailingBlank.product = u"Orvalin ";
    bus.plug(trailingBlank);
    VirtualDevice controlCharacters; // a name that would break the line and the terminal
    // In the name each control character becomes a question mark: the line break, the escape and
    // the tab give three. In the serial they are dropped, so the identity reads SN1.
    controlCharacters.product = u"Evil\n\x1b[2J\tname";
    controlCharacters.serialNumber = u"S\tN\n1\x1b";
    bus.plug(controlCharacters);
    VirtualDevice serial;
    serial.serialNumber = u"SN-0042";
    bus.plug(serial);

    const CliRun run = runOnBus(bus, {"list"});
    QCOMPARE(run.code, 0);
    // The fifth field is the identity: here where the device is plugged in, or its serial.
    QCOMPARE(run.out,
             QStringLiteral("virtual-1\tdisplay\tread/write\tOrvalin\tvirtual-1\n"
                            "virtual-2\tother\tread/write\tDevice VID=00AB PID=001C\tvirtual-2\n"
                            "virtual-3\tdisplay\tno access\tOrvalin\tvirtual-3\n"
                            "virtual-4\tother\tread/write\torvalin\tvirtual-4\n"
                            "virtual-5\tother\tread/write\tOrvalin \tvirtual-5\n"
                            "virtual-6\tother\tread/write\tEvil??[2J?name\tSN1\n"
                            "virtual-7\tdisplay\tread/write\tOrvalin\tSN-0042\n"));
    // Only the beginning is compared, since the advice on the udev rule follows.
    QVERIFY(run.err.startsWith(QStringLiteral("tarvik-cli: no read/write access to the display "
                                              "at virtual-3.")));
    // Listing must not send anything to a display.
    QVERIFY(bus.writtenReports(display.id()).empty());

    // A second bus holds only a keyboard. The message counts the HID devices, so the user can tell
    // this from having nothing plugged in.
    VirtualBus others;
    others.plug(keyboard());
    const CliRun none = runOnBus(others, {"settings", "get"});
    QCOMPARE(none.code, code(cli::ExitCode::NoDisplay));
    QCOMPARE(none.err, QStringLiteral("tarvik-cli: no display found among 1 HID device(s); see "
                                      "tarvik-cli list\n"));
}

// These tests need an application object but no window system, so they also run without a screen.
QTEST_GUILESS_MAIN(CliCommandsTest)
#include "test_cli_commands.moc"
