#pragma once
// Puts a simulated display on the virtual bus: every output report written to the plugged
// device is answered by the model with an input report on the same device.
#include "link/virtual/observer_guard.h"
#include "link/virtual/virtual_bus.h"
#include "sim/simulated_display.h"

#include <atomic>
#include <memory>
#include <string>

namespace sim {

class SimulatedDisplayOnBus {
public:
    explicit SimulatedDisplayOnBus(hidlink::VirtualBus& bus,
                                   hidlink::VirtualDevice desc = hidlink::VirtualDevice{});
    ~SimulatedDisplayOnBus(); // clears its observer on the bus and unplugs the device
    SimulatedDisplayOnBus(const SimulatedDisplayOnBus&) = delete;
    SimulatedDisplayOnBus& operator=(const SimulatedDisplayOnBus&) = delete;

    const std::string& id() const { return id_; }
    // Not locked: look at or change the model only while no other thread writes to the device.
    SimulatedDisplay& model() { return model_; }
    // When false, the display hears commands but never answers (a display that is stuck).
    void setAnswering(bool on) { answering_ = on; }

private:
    // Shared with the observer: a write still in the observer when this object goes away
    // finishes first, and one that comes later finds the display gone.
    using Guard = hidlink::ObserverGuard<SimulatedDisplayOnBus>;
    void onOutput(const std::vector<std::uint8_t>& report);

    hidlink::VirtualBus& bus_;
    std::string id_;
    SimulatedDisplay model_;
    std::atomic<bool> answering_{true};
    std::shared_ptr<Guard> guard_;
};

} // namespace sim
