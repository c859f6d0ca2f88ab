// The real tarvik-cli executable: its help, the simulated display, and displays announced by an
// emulator that this test runs on a local socket.
#include "cli/exit_codes.h"
#include "support_cli.h"

#include <QJsonDocument>
#include <QTemporaryDir>
#include <QtTest>

using testsupport::CliRun;
using testsupport::feed;
using testsupport::runBinary;
using testsupport::TestEmulator;

// Each run is a new process, so a test sees its exit code, its two output streams and, with an
// emulator, the models. Those live in this test's process and keep their state from one run to the
// next.
class CliBinaryTest : public QObject {
    Q_OBJECT
private slots:
    void helpNamesTheExitCodes();
    void usageErrors();
    void protocolLogOnlyWhenSwitchedOn_data();
    void protocolLogOnlyWhenSwitchedOn();
    void simulatedDisplay();
    void settingsRoundTripThroughAFile();
    void allDisplaysOfTheEmulator();
    void emulatorDisplayThatNeverAnswers();
    void noEmulator();
};

void CliBinaryTest::helpNamesTheExitCodes() {
    const CliRun run = runBinary({"--help"});
    QCOMPARE(run.code, 0);
    QVERIFY(run.out.contains(QStringLiteral("Exit codes:")));
    // The access-denied message checked in linkFailures gives the same commands.
    QVERIFY(run.out.contains(QStringLiteral("udevadm control --reload && udevadm trigger")));
}

// A usage error leaves standard output empty, so a script reading it gets no stray text.
void CliBinaryTest::usageErrors() {
    const CliRun unknown = runBinary({"frobnicate"});
    QCOMPARE(unknown.code, cli::toInt(cli::ExitCode::Usage));
    QCOMPARE(unknown.out, QString());
    QCOMPARE(unknown.err, QStringLiteral("tarvik-cli: unknown command \"frobnicate\"\n"
                                         "usage: tarvik-cli [options] COMMAND (tarvik-cli --help "
                                         "lists the commands and options)\n"));
    // A time-out of zero is refused. Only the exit code is compared here, not the wording.
    const CliRun timeout = runBinary({"--simulate", "--timeout", "0", "diag"});
    QCOMPARE(timeout.code, cli::toInt(cli::ExitCode::Usage));
}

// The exchange log is written only when QT_LOGGING_RULES switches it on: then one line for the
// command sent and one for the answer, both in hex, on standard error; the results on standard
// output stay as they are.
void CliBinaryTest::protocolLogOnlyWhenSwitchedOn_data() {
    QTest::addColumn<QByteArray>("rules");
    QTest::addColumn<bool>("logged");
    // Empty rules mean that the variable is unset for the run, not set to an empty text.
    QTest::newRow("no rules") << QByteArray() << false;
    // Switching on one category must not bring in the lines of another.
    QTest::newRow("another category") << QByteArray("tarvik.config.debug=true") << false;
    QTest::newRow("tarvik.protocol") << QByteArray("tarvik.protocol.debug=true") << true;
    QTest::newRow("every tarvik category") << QByteArray("tarvik.*=true") << true;
}

void CliBinaryTest::protocolLogOnlyWhenSwitchedOn() {
    QFETCH(QByteArray, rules);
    QFETCH(bool, logged);
    // A null result means the variable was not set at all, which decides below between unsetting
    // and restoring it.
    const QByteArray saved = qgetenv("QT_LOGGING_RULES");
    // The tool inherits the environment, and a custom pattern could remove the category prefix
    // that the filter below looks for.
    qunsetenv("QT_MESSAGE_PATTERN");
    if (rules.isEmpty()) {
        qunsetenv("QT_LOGGING_RULES");
    } else {
        qputenv("QT_LOGGING_RULES", rules);
    }
    const CliRun run = runBinary({"--simulate", "contrast", "set", "40"});
    // Restored before the first check, because a failing QCOMPARE leaves the function and the
    // rules would leak into later tests.
    if (saved.isNull()) {
        qunsetenv("QT_LOGGING_RULES");
    } else {
        qputenv("QT_LOGGING_RULES", saved);
    }
    QCOMPARE(run.code, 0);
    QCOMPARE(run.out, QStringLiteral("contrast saved: 40\n"));
    QStringList lines = run.err.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // The wildcard rule may switch on other categories too; their lines are not counted.
    lines = lines.filter(QStringLiteral("tarvik.protocol: "));
    if (!logged) {
        QCOMPARE(lines, QStringList());
        return;
    }
    QCOMPARE(lines.size(), 2);
    // Command 05 saves the contrast, and 28 is 40 in hex.
    QCOMPARE(lines.at(0), QStringLiteral("tarvik.protocol: sending to virtual-1 05 28"));
    // The answer has to repeat the command code; the bytes after it are left open.
    QVERIFY2(QRegularExpression(
                 QStringLiteral("^tarvik\\.protocol: answer received: 05( [0-9a-f]{2})*$"))
                 .match(lines.at(1))
                 .hasMatch(),
             qPrintable(lines.at(1)));
}

void CliBinaryTest::simulatedDisplay() {
    const CliRun get = runBinary({"--simulate", "settings", "get"});
    QCOMPARE(get.code, 0);
    QCOMPARE(QJsonDocument::fromJson(get.out.toUtf8()).object().value("mode").toString(),
             QStringLiteral("master"));
    // What get printed is passed back unchanged, so the tool has to accept its own output.
    const CliRun set = runBinary({"--simulate", "settings", "set", "-"}, get.out.toUtf8());
    QCOMPARE(set.code, 0);
    QCOMPARE(set.out, QStringLiteral("settings saved\n"));
    const CliRun diag = runBinary({"--simulate", "diag", "--json"});
    QCOMPARE(diag.code, 0);
    QVERIFY(QJsonDocument::fromJson(diag.out.toUtf8()).isObject());
}

// settings get > f; settings set f, with the display changed in between, restores it.
void CliBinaryTest::settingsRoundTripThroughAFile() {
    TestEmulator emulator;
    QVERIFY(emulator.listen());
    TestEmulator::Display& display = emulator.addDisplay("d1");
    // The leading 0 is the SaveSettings command; feed adds the report ID before it.
    feed(display.model, {0, 2, 17, 0x13, 0x88, 0, 0, 1, 0, 0, 1, 0x01, 0x00, 0, 0, 0, 0,    0,   0,
                         7, 0, 0,  1,    5,    0, 0, 0, 1, 0, 0, 1,    1,    1, 1, 1, 0x03, 0xE8});
    // Taken from the model and not from the bytes above, so the comparison is with what the
    // display really stored.
    const protocol::SettingsBytes held = display.model.settings();
    const CliRun get = runBinary({"--emulator", emulator.path(), "settings", "get"});
    QCOMPARE(get.code, 0);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("settings.json"));
    QFile out(file);
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(get.out.toUtf8());
    // Closing flushes the file before the tool opens it.
    out.close();

    feed(display.model, {0, 0, 1, 0, 0});
    // Without a real change here, the last comparison would pass even if set did nothing.
    QVERIFY(display.model.settings() != held);
    const CliRun set = runBinary({"--emulator", emulator.path(), "settings", "set", file});
    QCOMPARE(set.code, 0);
    QCOMPARE(display.model.settings(), held);
}

void CliBinaryTest::allDisplaysOfTheEmulator() {
    TestEmulator emulator;
    QVERIFY(emulator.listen());
    TestEmulator::Display& first = emulator.addDisplay("d1");
    TestEmulator::Display& second = emulator.addDisplay("d2");
    // With two displays and no choice the tool must refuse, not pick one.
    const CliRun none = runBinary({"--emulator", emulator.path(), "contrast", "set", "40"});
    QCOMPARE(none.code, cli::toInt(cli::ExitCode::Usage));
    const CliRun all = runBinary({"--emulator", emulator.path(), "--all", "contrast", "set", "40"});
    QCOMPARE(all.code, 0);
    // The tool numbers the displays in the order of their plug lines; the emulator's own ids d1
    // and d2 do not show.
    QCOMPARE(all.out, QStringLiteral("virtual-1: contrast saved: 40\n"
                                     "virtual-2: contrast saved: 40\n"));
    QCOMPARE(first.model.contrast(), 40);
    QCOMPARE(second.model.contrast(), 40);
}

void CliBinaryTest::emulatorDisplayThatNeverAnswers() {
    TestEmulator emulator;
    QVERIFY(emulator.listen());
    TestEmulator::Display& display = emulator.addDisplay("d1");
    // Holds back only the answer. handleLine still feeds the model, which is why the baud index
    // changes to 4, the entry for 57600, although the tool reports a failure.
    display.answering = false;
    const CliRun run =
        runBinary({"--emulator", emulator.path(), "--timeout", "300", "baud", "set", "57600"});
    QCOMPARE(run.code, cli::toInt(cli::ExitCode::NoAnswer));
    QCOMPARE(run.out, QString());
    QVERIFY2(run.err.contains(QStringLiteral("no answer to SaveBaudRate")), qPrintable(run.err));
    QCOMPARE(display.model.baudIndex(), 4); // heard, but the save was never confirmed
}

void CliBinaryTest::noEmulator() {
    // In a fresh, empty folder nothing can be listening at this path.
    QTemporaryDir dir;
    const CliRun run =
        runBinary({"--emulator", dir.filePath(QStringLiteral("nobody.sock")), "settings", "get"});
    QCOMPARE(run.code, cli::toInt(cli::ExitCode::NoDisplay));
    QVERIFY2(run.err.contains(QStringLiteral("Cannot connect to the emulator")),
             qPrintable(run.err));
}

// The emulator's sockets and QProcess need an application object and its event loop, but no window
// system.
QTEST_GUILESS_MAIN(CliBinaryTest)
#include "test_cli_binary.moc"
