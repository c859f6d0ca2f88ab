#pragma once
// The command line of tarvik-cli: the command words and the options that apply to every
// command.
#include "startup/backend_choice.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace cli {

inline constexpr int kDefaultTimeoutMs = 1000;
inline constexpr int kMaxTimeoutMs = 600000;

struct CliOptions {
    QStringList words; // the command and its arguments: "settings", "set", "file.json"
    QString device;    // --device PATH
    bool all = false;  // --all
    int timeoutMs = kDefaultTimeoutMs;
    bool json = false;       // --json (diag)
    bool keepHistory = true; // settings and config keep what they learn; --no-history: not
    startup::BackendChoice backend;
};

struct ParsedOptions {
    std::optional<CliOptions> options; // set when the command line is usable
    bool help = false;                 // --help: print helpText() and end with 0
    bool version = false;              // --version
    QString error;                     // a usage error: one line, no line end
    QString usage;                     // with error: the usage line of the command given
};

// arguments[0] is the program's name, as in QCoreApplication::arguments().
ParsedOptions parseCliOptions(const QStringList& arguments);

// The usage line for a command line that was refused: the form of the command it names, or
// the general form with a pointer to --help.
QString usageLine(const QString& command);

// The text of --help: commands, options and exit codes.
QString helpText();

} // namespace cli
