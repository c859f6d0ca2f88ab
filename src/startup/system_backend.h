#pragma once
// The backend of the machine's own HID devices, as the window and tarvik-cli start it when
// neither a simulated display nor an emulator is asked for. The one place that names a system
// backend: system_backend_posix.cpp on Linux, system_backend_windows.cpp on Windows.
#include "link/contract/hid_backend.h"

#include <memory>

namespace startup {

std::unique_ptr<hidlink::HidBackend> makeSystemBackend();

} // namespace startup
