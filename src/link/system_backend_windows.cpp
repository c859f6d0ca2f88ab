// Windows: no backend of the machine's HID devices is built yet, so the system's devices are an
// empty bus: nothing is listed, the window shows no display, tarvik-cli lists none. The
// simulated display and the emulator work as on Linux.
#include "link/system_backend.h"

#include "link/virtual_bus.h"

namespace hidlink {

std::unique_ptr<HidBackend> makeSystemBackend() {
    return std::make_unique<VirtualBus>();
}

bool systemBackendAvailable(const HidBackend&) {
    return true;
}

} // namespace hidlink
