// The entry points of the tarvik-emulator module (see emulator_link.h).
#include "link/virtual/emulator_bridge.h"
#include "link/virtual/emulator_link.h"

#include <QtGlobal>

extern "C" Q_DECL_EXPORT int tarvik_emulator_abi() {
    return hidlink::kEmulatorModuleAbi;
}

extern "C" Q_DECL_EXPORT hidlink::EmulatorLink* tarvik_emulator_make(hidlink::PluggableBus* bus) {
    if (bus == nullptr) {
        return nullptr;
    }
    return new hidlink::EmulatorBridge(*bus);
}
