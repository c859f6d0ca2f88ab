// A command line tarvik-cli cannot take: exit code 1, nothing on standard output, and on
// standard error exactly two lines, what is wrong and the usage of the command given.
#include "cli/exit_codes.h"
#include "cli/run_cli.h"

#include <QtTest>

// Drives the command line entry point inside the test process, with string-backed streams in place
// of the real output channels. Qt Test first runs the data function, whose rows pair an argument
// list with the message and usage it must produce, then calls the test function once per row. A
// new refusal is covered by adding a row; the checks themselves are shared.
class CliUsageTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test finds the table by the _data suffix on the test's name, so the two slots must be
    // renamed together.
    void refusedWithOneLineAndTheUsage_data();
    void refusedWithOneLineAndTheUsage();
};

namespace {

// Expected where no known command could be picked out of the arguments, so no narrower usage
// applies.
const QString kGeneral = QStringLiteral(
    "usage: tarvik-cli [options] COMMAND (tarvik-cli --help lists the commands and options)");

QString usageOf(const QString& form) {
    return QStringLiteral("usage: tarvik-cli [options] %1 (see tarvik-cli --help)").arg(form);
}

} // namespace

void CliUsageTest::refusedWithOneLineAndTheUsage_data() {
    // Column names and types must match the QFETCH lines of the test, and each row must stream its
    // values in this order.
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("usage");
    const QString baud = usageOf(QStringLiteral("baud get | baud set VALUE"));
    const QString contrast = usageOf(QStringLiteral("contrast get | contrast set PERCENT"));
    const QString settings = usageOf(QStringLiteral("settings get | settings set FILE|-"));
    const QString config = usageOf(QStringLiteral("config get | config set FILE|-"));
    const QString list = usageOf(QStringLiteral("list"));
    const QString diag = usageOf(QStringLiteral("diag [--json]"));

    QTest::newRow("no command") << QStringList{} << "no command given" << kGeneral;
    QTest::newRow("unknown command")
        << QStringList{"frobnicate"} << "unknown command \"frobnicate\"" << kGeneral;
    // The line break and the escape character each come back as a question mark, while the
    // printable "[2J" stays. An echoed argument thus cannot add a third line to standard error.
    QTest::newRow("unknown command with a line break and an escape")
        << QStringList{"se\nt\x1b[2J"} << "unknown command \"se?t?[2J\"" << kGeneral;
    // The command's own usage is expected even though an option before it is wrong, so the command
    // must still be found after a parse error.
    QTest::newRow("unknown option")
        << QStringList{"--frob", "baud", "get"} << "Unknown option 'frob'." << baud;
    // "-xy" counts as two short options, x and y, both named in one message.
    QTest::newRow("unknown short options")
        << QStringList{"-xy", "list"} << "Unknown options: x, y." << list;
    QTest::newRow("option without its value")
        << QStringList{"diag", "--device"} << "Missing value after '--device'." << diag;
    QTest::newRow("value given to a switch")
        << QStringList{"--all=yes", "baud", "get"} << "Unexpected value after '--all'." << baud;
    QTest::newRow("--no-history is a switch")
        << QStringList{"--no-history=1", "settings", "get"}
        << "Unexpected value after '--no-history'." << settings;
    QTest::newRow("command without get or set")
        << QStringList{"baud"} << "baud needs get or set" << baud;
    QTest::newRow("unknown sub-command")
        << QStringList{"contrast", "up"} << "unknown contrast command \"up\"; use get or set"
        << contrast;
    QTest::newRow("set without its value")
        << QStringList{"contrast", "set"} << "contrast set needs PERCENT" << contrast;
    QTest::newRow("settings set without a file")
        << QStringList{"settings", "set"} << "settings set needs FILE|-" << settings;
    QTest::newRow("config set without a file")
        << QStringList{"config", "set"} << "config set needs FILE|-" << config;
    QTest::newRow("argument too many")
        << QStringList{"baud", "get", "9600"} << "unexpected argument \"9600\"" << baud;
    QTest::newRow("list takes nothing")
        << QStringList{"list", "all"} << "unexpected argument \"all\"" << list;
    QTest::newRow("timeout not a number")
        << QStringList{"--timeout", "soon", "diag"}
        << "--timeout must be a whole number of milliseconds, 1 to 600000, not \"soon\"" << diag;
    // One above the upper limit; a number out of range gets the same message as a text that is no
    // number.
    QTest::newRow("timeout out of range")
        << QStringList{"--timeout", "600001", "diag"}
        << "--timeout must be a whole number of milliseconds, 1 to 600000, not \"600001\"" << diag;
    // An empty value after the equals sign is not a missing one: it has its own message, unlike
    // "--device" as the last argument.
    QTest::newRow("empty device path")
        << QStringList{"--device=", "baud", "get"}
        << "--device needs a device path (see tarvik-cli list)" << baud;
    QTest::newRow("--json on settings")
        << QStringList{"--json", "settings", "get"}
        << "--json applies to diag only (settings are always JSON)" << settings;
    QTest::newRow("--device with --all")
        << QStringList{"--all", "--device", "/dev/hidraw0", "baud", "get"}
        << "--device and --all exclude each other" << baud;
    // "e.sock" is the value of --emulator, which leaves "list" as the command and its usage as the
    // one expected.
    QTest::newRow("two backends") << QStringList{"--simulate", "--emulator", "e.sock", "list"}
                                  << "--simulate and --emulator exclude each other" << list;
}

void CliUsageTest::refusedWithOneLineAndTheUsage() {
    QFETCH(QStringList, args);
    QFETCH(QString, message);
    QFETCH(QString, usage);
    QString out;
    QString err;
    QTextStream outStream(&out);
    QTextStream errStream(&err);
    // The program name goes first, as in argv, ahead of the row's arguments.
    const int code = cli::runCliMain(QStringList{QStringLiteral("tarvik-cli")} + args,
                                     cli::CliIo{outStream, errStream, nullptr});
    QCOMPARE(code, cli::toInt(cli::ExitCode::Usage));
    QCOMPARE(out, QString());
    // The whole text is compared, so an extra line or a missing final line break fails the row.
    QCOMPARE(err, QStringLiteral("tarvik-cli: ") + message + QLatin1Char('\n') + usage +
                      QLatin1Char('\n'));
}

// Runs with a QCoreApplication, so the test needs no display.
QTEST_GUILESS_MAIN(CliUsageTest)
#include "test_cli_usage.moc"
