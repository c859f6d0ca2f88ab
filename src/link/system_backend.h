#pragma once
// The backend of the machine's own HID devices, as the window and tarvik-cli start it when
// neither a simulated display nor an emulator is asked for.
#include "link/hid_backend.h"

#include <memory>

namespace hidlink {

std::unique_ptr<HidBackend> makeSystemBackend();

// False when the system's HID devices cannot be reached at all (the backend then reports no
// device ever), as opposed to a machine that has none plugged in.
bool systemBackendAvailable(const HidBackend& backend);

} // namespace hidlink
