// Windows: the HID class through SetupAPI and hid.dll (WindowsHidBackend).
#include "link/system_backend.h"

#include "link/hid_backend_windows.h"

namespace hidlink {

std::unique_ptr<HidBackend> makeSystemBackend() {
    return std::make_unique<WindowsHidBackend>();
}

// The HID and device set-up services are loaded with the program: without them it does not
// start at all. A listing the system refuses reads as no device present.
bool systemBackendAvailable(const HidBackend&) {
    return true;
}

} // namespace hidlink
