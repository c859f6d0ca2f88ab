// Windows: the HID class through SetupAPI and hid.dll (WindowsHidBackend). The HID and device
// set-up services are loaded with the program: without them it does not start at all, so the
// backend is always available; a listing the system refuses reads as no device present.
#include "startup/system_backend.h"

#include "link/windows/hid_backend_windows.h"

namespace startup {

std::unique_ptr<hidlink::HidBackend> makeSystemBackend() {
    return std::make_unique<hidlink::WindowsHidBackend>();
}

} // namespace startup
