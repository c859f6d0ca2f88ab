#pragma once
// The exit codes of tarvik-cli. The same table is printed by --help and written in docs/cli.md.
namespace cli {

enum class ExitCode : int {
    Ok = 0,           // the command did what it says, and the display confirmed it
    Usage = 1,        // wrong command line, or several displays and no --device / --all
    NoDisplay = 2,    // no display found (or none at the --device path, or no HID access at all)
    AccessDenied = 3, // the display was found but cannot be opened for reading and writing
    NoAnswer = 4,     // the display did not answer in time, or went away before answering
    BadInput = 5,     // bad JSON or an out-of-range value, named in the message
    WriteFailed = 6,  // the command could not be written to the display
    BadAnswer = 7,    // the display answered with something the tool cannot use
};

inline int toInt(ExitCode c) {
    return static_cast<int>(c);
}

} // namespace cli
