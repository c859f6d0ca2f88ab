#pragma once
// Finds and loads the tarvik-emulator module (the emulator bridge and Qt Network with it) when
// an emulator is asked for. It is looked for in fixed places only, named from the executable's
// own folder: beside the executable (the Windows folder, the build tree) and, on Linux, in the
// package's library folder (<prefix>/lib/<multiarch>/tarvik beside <prefix>/bin, as the build
// fixes it). Never the current folder,
// never a path from the environment: a module is code the program runs.
#include "link/virtual/emulator_link.h"

#include <QString>
#include <QStringList>

namespace startup {

// The file name of the module on this system.
QString emulatorModuleFileName();

// Where the module is looked for, in order, for an executable in appDir.
QStringList emulatorModuleCandidates(const QString& appDir);

struct EmulatorModule {
    hidlink::MakeEmulatorLinkFunction make = nullptr; // null after a failure
    QString error;                                    // why, for the user
};

// Loads the first candidate that exists (once per process; later calls return the same).
EmulatorModule loadEmulatorModule();
// The same for an executable in appDir; for tests, not cached.
EmulatorModule loadEmulatorModuleFrom(const QString& appDir);

} // namespace startup
