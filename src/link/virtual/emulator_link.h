#pragma once
// The emulator bridge as the window and tarvik-cli hold it. The bridge is the only user of Qt
// Network, so it is built as a module of its own (tarvik-emulator) that the program loads only
// when an emulator is asked for: a start without one maps nothing of Qt Network.
//
// The module exports two C functions, looked up by name:
//   int tarvik_emulator_abi()                              -> kEmulatorModuleAbi
//   hidlink::EmulatorLink* tarvik_emulator_make(hidlink::PluggableBus* bus)
// The link made on a bus refers to it until the link is deleted. The module's code runs in the
// bus's output observer, so a loaded module is never unloaded.
#include <QString>

namespace hidlink {

class PluggableBus;

class EmulatorLink {
public:
    virtual ~EmulatorLink() = default;
    // Connects to the socket at path; false (with a message on standard error) on failure.
    virtual bool connectTo(const QString& path, int timeoutMs = 3000) = 0;
};

// Raised whenever the two functions or the interfaces they pass change, so that a module left
// from another build is refused instead of called.
constexpr int kEmulatorModuleAbi = 1;

using EmulatorAbiFunction = int (*)();
using MakeEmulatorLinkFunction = EmulatorLink* (*)(PluggableBus* bus);

} // namespace hidlink
