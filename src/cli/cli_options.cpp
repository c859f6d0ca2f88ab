/*
 * Turns the command line into either a set of options, a request for help or version, or an error
 * with a fitting usage line. The parser splits options from words, then the values, the words and
 * the combinations of options are checked in that order, and the first failure is the one
 * reported. Nothing here prints or exits; the caller acts on the result. setArgument is the shared
 * table of the commands with get and set, used by both the word check and the usage line.
 */
#include "cli/cli_options.h"

#include "cli/reporter.h"

#include <QCommandLineParser>

namespace cli {
namespace {

// A third argument, the value's name, makes an option take a value; those without it are plain
// switches. The descriptions stay empty because helpText is written by hand.
const QCommandLineOption kDevice(QStringLiteral("device"), QString(), QStringLiteral("path"));
const QCommandLineOption kAll(QStringLiteral("all"));
const QCommandLineOption kTimeout(QStringLiteral("timeout"), QString(), QStringLiteral("ms"));
const QCommandLineOption kJson(QStringLiteral("json"));
const QCommandLineOption kNoHistory(QStringLiteral("no-history"));
const QCommandLineOption kSimulate(QStringLiteral("simulate"));
const QCommandLineOption kEmulator(QStringLiteral("emulator"), QString(), QStringLiteral("path"));
// Declared as an ordinary option, so that asking for help only sets a flag.
const QCommandLineOption kHelp(QStringList{QStringLiteral("h"), QStringLiteral("help")});
const QCommandLineOption kVersion(QStringLiteral("version"));

// A word of the command line inside a message: control characters, which would break the
// message's one line, become '?'.
QString quoted(const QString& word) {
    return QLatin1Char('"') + printable(word) + QLatin1Char('"');
}

// The usage line follows the first word, so a mistake in a baud command shows the form of baud.
// Without any word value(0) is empty and the general line is used.
ParsedOptions usage(const QString& error, const QStringList& words) {
    ParsedOptions p;
    p.error = error;
    p.usage = usageLine(words.value(0));
    return p;
}

// Text that is not an integer, or too large for an int, fails in toInt; 0 and negative numbers
// fail the range check. The caller gets the same empty result for each.
std::optional<int> timeoutOf(const QString& text) {
    bool ok = false;
    const int ms = text.toInt(&ok);
    if (!ok || ms < 1 || ms > kMaxTimeoutMs) {
        return std::nullopt;
    }
    return ms;
}

// The argument a "set" takes, or nothing for a command without get and set.
QString setArgument(const QString& cmd) {
    // These names also decide which commands exist: one that is missing here and is neither list
    // nor diag is reported as unknown.
    if (cmd == u"settings" || cmd == u"config") {
        return QStringLiteral("FILE|-");
    }
    if (cmd == u"baud") {
        return QStringLiteral("VALUE");
    }
    if (cmd == u"contrast") {
        return QStringLiteral("PERCENT");
    }
    return QString();
}

// The words after the command name must be exactly what the command takes: nothing for list
// and diag, "get" or "set ARGUMENT" for the others.
std::optional<QString> wordsError(const QStringList& w) {
    // value(0) gives an empty string for an empty list, so reading it before the check below does
    // no harm.
    const QString cmd = w.value(0);
    if (w.isEmpty()) {
        return QStringLiteral("no command given");
    }
    const bool noSub = cmd == u"list" || cmd == u"diag";
    const QString arg = setArgument(cmd);
    if (!noSub && arg.isEmpty()) {
        return QStringLiteral("unknown command %1").arg(quoted(cmd));
    }
    // Counts the words the command may have, its own name included: list has 1, "baud get" has 2,
    // "baud set 9600" has 3.
    qsizetype takes = 1;
    if (!noSub) {
        const QString sub = w.value(1);
        if (sub.isEmpty()) {
            return QStringLiteral("%1 needs get or set").arg(cmd);
        }
        if (sub != u"get" && sub != u"set") {
            return QStringLiteral("unknown %1 command %2; use get or set").arg(cmd, quoted(sub));
        }
        takes = sub == u"get" ? 2 : 3;
        // Only set can fail here, as a get that came this far already has its two words.
        if (w.size() < takes) {
            return QStringLiteral("%1 set needs %2").arg(cmd, arg);
        }
    }
    // The count is also the index of the first word too many: "baud get 5" takes 2 words, and
    // w.at(2) is "5".
    if (w.size() > takes) {
        return QStringLiteral("unexpected argument %1").arg(quoted(w.at(takes)));
    }
    return std::nullopt;
}

// Runs after wordsError, so the command is known to be valid. An empty device or emulator path
// means the option was not given, which holds because the caller has already refused empty values.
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
    parser.addOptions(
        {kDevice, kAll, kTimeout, kJson, kNoHistory, kSimulate, kEmulator, kHelp, kVersion});
    // parse only reports failure, whereas process would print the message and exit by itself. The
    // whole error text goes through printable since it can contain words the user typed.
    if (!parser.parse(arguments)) {
        return usage(printable(parser.errorText()), parser.positionalArguments());
    }
    ParsedOptions p;
    // Comes before the other checks, so --help works without a command or beside a bad --timeout;
    // an option the parser does not know still fails above. When both are given, help wins.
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
    o.keepHistory = !parser.isSet(kNoHistory);
    o.backend.simulate = parser.isSet(kSimulate);
    o.backend.emulatorPath = parser.value(kEmulator);
    // Without the option, timeoutMs keeps the default it has in CliOptions.
    if (parser.isSet(kTimeout)) {
        const auto ms = timeoutOf(parser.value(kTimeout));
        if (!ms) {
            // The user's text is inserted last, so a "%2" typed in it is not taken for a
            // placeholder.
            return usage(QStringLiteral("--timeout must be a whole number of milliseconds, "
                                        "1 to %1, not %2")
                             .arg(kMaxTimeoutMs)
                             .arg(quoted(parser.value(kTimeout))),
                         o.words);
        }
        o.timeoutMs = *ms;
    }
    // value() is empty both for a missing option and for an empty one, so isSet has to tell them
    // apart. Otherwise --device "" would pass as no device chosen.
    if (parser.isSet(kDevice) && o.device.isEmpty()) {
        return usage(QStringLiteral("--device needs a device path (see tarvik-cli list)"), o.words);
    }
    if (parser.isSet(kEmulator) && o.backend.emulatorPath.isEmpty()) {
        return usage(QStringLiteral("--emulator needs the path of the emulator's socket"), o.words);
    }
    // Must precede optionConflict, so that an unknown command is named as such before its options
    // are judged.
    if (const auto error = wordsError(o.words)) {
        return usage(*error, o.words);
    }
    if (const auto conflict = optionConflict(o)) {
        return usage(*conflict, o.words);
    }
    // The options are filled in only here, once each check has passed; the error returns above
    // leave them unset.
    p.options = std::move(o);
    return p;
}

// For "baud" this gives "baud get | baud set VALUE" between the program's name and the pointer to
// --help. An unknown or empty command falls through to the general line.
QString usageLine(const QString& command) {
    const QString arg = setArgument(command);
    QString form;
    if (command == u"list") {
        form = QStringLiteral("list");
    } else if (command == u"diag") {
        form = QStringLiteral("diag [--json]");
    } else if (!arg.isEmpty()) {
        // arg replaces both places marked %1 with the command.
        form = QStringLiteral("%1 get | %1 set %2").arg(command, arg);
    } else {
        return QStringLiteral("usage: tarvik-cli [options] COMMAND (tarvik-cli --help lists the "
                              "commands and options)");
    }
    return QStringLiteral("usage: tarvik-cli [options] %1 (see tarvik-cli --help)").arg(form);
}

// Fixed text: nothing in it is built from the options or checks above, so a new command, a changed
// limit such as the 600000 ms, or another exit code has to be written in here as well.
QString helpText() {
    return QStringLiteral(
        R"(Usage: tarvik-cli [options] COMMAND

Configures the Tarvik LED panel display over USB HID from the command line.

Commands:
  list                   every HID device: path, "display" or "other", access, name,
                         identity (its USB serial number, else where it is plugged in)
  settings get           the work-mode settings as JSON on standard output
  settings set FILE|-    writes the settings from a JSON file (- reads standard input),
                         with the checks and corrections of the window's "Save settings";
                         each correction is reported on standard error; of a
                         configuration file only its work-mode settings are written
  config get             the whole configuration (settings, baud rate, contrast) as JSON
  config set FILE|-      writes the settings, then the baud rate and the contrast the file
                         gives, each confirmed by the display; after a failure standard
                         error says what was saved before it
  baud get               the MODBUS baud rate in bit/s
  baud set VALUE         VALUE 0..5 is an index into the list 9600, 19200, 38400, 56000,
                         57600, 115200; any other VALUE must be one of these rates
  contrast get           the display contrast in percent
  contrast set PERCENT   PERCENT 2..100; anything else is refused (exit 5), not clamped
  diag                   the fifteen lines of the diagnostics report (--json: one object)

Options:
  --device PATH          the display to use when several are plugged in (see list); the
                         display's identity as list shows it is taken too
  --all                  run the command on every display; each output line starts with
                         the display's path, and the exit code is that of the first failure
  --timeout MS           how long to wait for each answer, 1..600000 ms (default 1000)
  --json                 diag: the report as one JSON object
  --no-history           keep nothing in the history: settings and config otherwise keep
                         each state they read or save, per display, in the user's data
                         folder (Linux: $XDG_DATA_HOME/tarvik/history, by default
                         ~/.local/share/tarvik/history; Windows:
                         %LOCALAPPDATA%\tarvik\history)
  --simulate             use one simulated display instead of the system's HID devices
  --emulator PATH        use the devices an emulator announces on the local socket PATH
  -h, --help             this text
  --version              the program's version

Exit codes:
  0  success: the display answered, and confirmed every save
  1  usage: wrong command line, or several displays without --device or --all
  2  no display found (or none at the --device path, or no emulator at --emulator)
  3  the display cannot be opened for reading and writing; install the udev rule
     packaging/70-tarvik.rules into /etc/udev/rules.d/ (the Debian package
     installs it) and run udevadm control --reload && udevadm trigger
  4  no answer within the timeout, or the display went away before it answered
  5  bad JSON or a bad value; the message names the field or the value
  6  the command could not be written to the display
  7  the display's answer could not be used (too short, or an unknown baud-rate index)
)");
}

} // namespace cli
