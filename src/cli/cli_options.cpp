#include "cli/cli_options.h"

#include <QCommandLineParser>

namespace cli {
namespace {

const QCommandLineOption kDevice(QStringLiteral("device"), QString(), QStringLiteral("path"));
const QCommandLineOption kAll(QStringLiteral("all"));
const QCommandLineOption kTimeout(QStringLiteral("timeout"), QString(), QStringLiteral("ms"));
const QCommandLineOption kJson(QStringLiteral("json"));
const QCommandLineOption kSimulate(QStringLiteral("simulate"));
const QCommandLineOption kEmulator(QStringLiteral("emulator"), QString(), QStringLiteral("path"));
const QCommandLineOption kHelp(QStringList{QStringLiteral("h"), QStringLiteral("help")});
const QCommandLineOption kVersion(QStringLiteral("version"));

ParsedOptions usage(const QString& error) {
    ParsedOptions p;
    p.error = error;
    return p;
}

std::optional<int> timeoutOf(const QString& text) {
    bool ok = false;
    const int ms = text.toInt(&ok);
    if (!ok || ms < 1 || ms > kMaxTimeoutMs) {
        return std::nullopt;
    }
    return ms;
}

// How many argument words each command takes after its name (and sub-command).
bool wordsFit(const QStringList& w, QString* error) {
    const QString what = w.join(QLatin1Char(' '));
    const auto expect = [&](qsizetype n, const QString& form) {
        if (w.size() != n) {
            *error = QStringLiteral("usage: tarvik-cli %1").arg(form);
            return false;
        }
        return true;
    };
    const QString cmd = w.value(0);
    const QString sub = w.value(1);
    if (cmd == u"list") {
        return expect(1, QStringLiteral("list"));
    }
    if (cmd == u"diag") {
        return expect(1, QStringLiteral("diag [--json]"));
    }
    if (cmd == u"settings" || cmd == u"baud" || cmd == u"contrast") {
        const QString arg = cmd == u"settings" ? QStringLiteral("FILE|-")
                            : cmd == u"baud"   ? QStringLiteral("VALUE")
                                               : QStringLiteral("PERCENT");
        if (sub == u"get") {
            return expect(2, cmd + QStringLiteral(" get"));
        }
        if (sub == u"set") {
            return expect(3, cmd + QStringLiteral(" set ") + arg);
        }
        *error = QStringLiteral("usage: tarvik-cli %1 get | %1 set %2").arg(cmd, arg);
        return false;
    }
    *error = what.isEmpty()
                 ? QStringLiteral("no command given; see tarvik-cli --help")
                 : QStringLiteral("unknown command \"%1\"; see tarvik-cli --help").arg(cmd);
    return false;
}

std::optional<QString> optionConflict(const CliOptions& o) {
    const QString cmd = o.words.value(0);
    if (o.all && !o.device.isEmpty()) {
        return QStringLiteral("--device and --all exclude each other");
    }
    if (o.backend.simulate && !o.backend.emulatorPath.isEmpty()) {
        return QStringLiteral("--simulate and --emulator exclude each other");
    }
    if (o.json && cmd != u"diag") {
        return QStringLiteral("--json applies to diag only (settings are always JSON)");
    }
    if (cmd == u"list" && (o.all || !o.device.isEmpty())) {
        return QStringLiteral("list shows every device; it takes no --device or --all");
    }
    return std::nullopt;
}

} // namespace

ParsedOptions parseCliOptions(const QStringList& arguments) {
    QCommandLineParser parser;
    parser.addOptions({kDevice, kAll, kTimeout, kJson, kSimulate, kEmulator, kHelp, kVersion});
    if (!parser.parse(arguments)) {
        return usage(parser.errorText());
    }
    ParsedOptions p;
    if (parser.isSet(kHelp) || parser.isSet(kVersion)) {
        p.help = parser.isSet(kHelp);
        p.version = !p.help;
        return p;
    }
    CliOptions o;
    o.words = parser.positionalArguments();
    o.device = parser.value(kDevice);
    o.all = parser.isSet(kAll);
    o.json = parser.isSet(kJson);
    o.backend.simulate = parser.isSet(kSimulate);
    o.backend.emulatorPath = parser.value(kEmulator);
    if (parser.isSet(kTimeout)) {
        const auto ms = timeoutOf(parser.value(kTimeout));
        if (!ms) {
            return usage(QStringLiteral("--timeout must be a whole number of milliseconds, "
                                        "1 to %1")
                             .arg(kMaxTimeoutMs));
        }
        o.timeoutMs = *ms;
    }
    if (parser.isSet(kDevice) && o.device.isEmpty()) {
        return usage(QStringLiteral("--device needs a device path (see tarvik-cli list)"));
    }
    if (parser.isSet(kEmulator) && o.backend.emulatorPath.isEmpty()) {
        return usage(QStringLiteral("--emulator needs the path of the emulator's socket"));
    }
    QString error;
    if (!wordsFit(o.words, &error)) {
        return usage(error);
    }
    if (const auto conflict = optionConflict(o)) {
        return usage(*conflict);
    }
    p.options = std::move(o);
    return p;
}

QString helpText() {
    return QStringLiteral(
        R"(Usage: tarvik-cli [options] COMMAND

Configures the Tarvik LED panel display over USB HID from the command line.

Commands:
  list                   every HID device: path, "display" or "other", access, name
  settings get           the work-mode settings as JSON on standard output
  settings set FILE|-    writes the settings from a JSON file (- reads standard input),
                         with the checks and corrections of the window's "Save settings";
                         each correction is reported on standard error
  baud get               the MODBUS baud rate in bit/s
  baud set VALUE         VALUE 0..5 is an index into the list 9600, 19200, 38400, 56000,
                         57600, 115200; any other VALUE must be one of these rates
  contrast get           the display contrast in percent
  contrast set PERCENT   PERCENT 2..100; anything else is refused (exit 5), not clamped
  diag                   the fifteen lines of the diagnostics report (--json: one object)

Options:
  --device PATH          the display to use when several are plugged in (see list)
  --all                  run the command on every display; each output line starts with
                         the display's path, and the exit code is that of the first failure
  --timeout MS           how long to wait for each answer, 1..600000 ms (default 1000)
  --json                 diag: the report as one JSON object
  --simulate             use one simulated display instead of the system's HID devices
  --emulator PATH        use the devices an emulator announces on the local socket PATH
  -h, --help             this text
  --version              the program's version

Exit codes:
  0  success: the display answered, and confirmed every save
  1  usage: wrong command line, or several displays without --device or --all
  2  no display found (or none at the --device path, or no emulator at --emulator)
  3  the display cannot be opened for reading and writing; install the udev rule
     packaging/70-tarvik.rules into /etc/udev/rules.d/, run
     udevadm control --reload && udevadm trigger, and plug the display in again
  4  no answer within the timeout, or the display went away before it answered
  5  bad JSON or a bad value; the message names the field or the value
  6  the command could not be written to the display
  7  the display's answer could not be used (too short, or an unknown baud-rate index)
)");
}

} // namespace cli
