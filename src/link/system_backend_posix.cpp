// Linux: hidapi's listing, hidraw nodes and udev (HidapiBackend).
#include "link/system_backend.h"

#include "link/hidapi_backend.h"

namespace hidlink {

std::unique_ptr<HidBackend> makeSystemBackend() {
    return std::make_unique<HidapiBackend>();
}

bool systemBackendAvailable(const HidBackend& backend) {
    const auto* hid = dynamic_cast<const HidapiBackend*>(&backend);
    return hid == nullptr || hid->isAvailable();
}

} // namespace hidlink
