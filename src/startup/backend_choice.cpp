#include "startup/backend_choice.h"

#include "startup/emulator_module.h"
#include "startup/system_backend.h"

#include "link/virtual/emulator_link.h"
#include "link/virtual/virtual_bus.h"
#include "sim/sim_attach.h"

namespace startup {

Backend::Backend(const BackendChoice& choice) {
    if (choice.simulate) {
        auto bus = std::make_unique<hidlink::VirtualBus>();
        simulated_ = std::make_unique<sim::SimulatedDisplayOnBus>(*bus);
        owned_ = std::move(bus);
    } else if (!choice.emulatorPath.isEmpty()) {
        const EmulatorModule module = loadEmulatorModule();
        if (module.make == nullptr) {
            error_ = module.error;
            return;
        }
        // The bus is owned before the bridge is made on it: a bridge that failed to connect
        // still refers to it until this object goes.
        auto bus = std::make_unique<hidlink::VirtualBus>();
        bridge_.reset(module.make(bus.get()));
        owned_ = std::move(bus);
        if (!bridge_ || !bridge_->connectTo(choice.emulatorPath)) {
            error_ =
                QStringLiteral("Cannot connect to the emulator at %1").arg(choice.emulatorPath);
            return;
        }
    } else {
        owned_ = makeSystemBackend();
    }
    backend_ = owned_.get();
}

Backend::~Backend() {
    bridge_.reset();
    simulated_.reset();
}

} // namespace startup
