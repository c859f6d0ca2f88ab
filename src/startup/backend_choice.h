#pragma once
// Which HID devices the window and the command-line tool see: the system's, one
// simulated display on an in-process bus (--simulate), or the devices an emulator announces on
// a local socket (--emulator PATH), through the emulator module loaded for it.
//
// The one factory of backends: the window and tarvik-cli see the backend contract only, never a
// backend's own header.
#include "link/contract/hid_backend.h"

#include <QString>

#include <memory>

namespace hidlink {
class EmulatorLink;
}
namespace sim {
class SimulatedDisplayOnBus;
}

namespace startup {

struct BackendChoice {
    bool simulate = false;
    QString emulatorPath;
};

class Backend {
public:
    // Null backend() after a failure (the emulator module is missing or the emulator could not
    // be reached), with a message.
    explicit Backend(const BackendChoice& choice);
    ~Backend();

    hidlink::HidBackend* backend() const { return backend_; }
    QString error() const { return error_; }

private:
    std::unique_ptr<hidlink::HidBackend> owned_;
    std::unique_ptr<sim::SimulatedDisplayOnBus> simulated_;
    std::unique_ptr<hidlink::EmulatorLink> bridge_;
    hidlink::HidBackend* backend_ = nullptr;
    QString error_;
};

} // namespace startup
