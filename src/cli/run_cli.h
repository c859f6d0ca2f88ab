#pragma once
// The whole run of tarvik-cli: command line in, output and an exit code out. The process's
// main() and the tests both come through here.
#include "cli/cli_options.h"
#include "link/contract/hid_backend.h"

#include <QIODevice>
#include <QStringList>
#include <QTextStream>

namespace cli {

struct CliIo {
    QTextStream& out;
    QTextStream& err;
    QIODevice* in = nullptr; // read by "settings set -"
};

// Runs a parsed command against the devices of backend. lateAnnouncements: the backend's
// devices are announced after the start (an emulator), so the tool waits for them.
int runCli(const CliOptions& options, hidlink::HidBackend& backend, bool lateAnnouncements,
           CliIo io);

// Parses the command line, picks the backend (the system's HID devices, --simulate or
// --emulator) and runs the command. arguments[0] is the program's name.
int runCliMain(const QStringList& arguments, CliIo io);

} // namespace cli
