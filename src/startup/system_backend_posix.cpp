// Linux: hidapi's listing, hidraw nodes and udev (HidapiBackend).
#include "startup/system_backend.h"

#include "link/linux/hidapi_backend.h"

namespace startup {

std::unique_ptr<hidlink::HidBackend> makeSystemBackend() {
    return std::make_unique<hidlink::HidapiBackend>();
}

} // namespace startup
