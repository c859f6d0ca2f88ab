#pragma once
// The system's HID functions (hid.dll). The compiler's headers declare them without C linkage,
// so they are included here, once, inside extern "C".
#include "link/windows/handle_windows.h"

extern "C" {
#include <hidsdi.h>
}
