#pragma once
// Puts a simulated display on the virtual bus: every output report written to the plugged
// device is answered by the model with an input report on the same device.
#include "link/virtual_bus.h"
#include "sim/simulated_display.h"

#include <memory>
#include <string>

namespace sim {

class SimulatedDisplayOnBus {
public:
    explicit SimulatedDisplayOnBus(link::VirtualBus& bus,
                                   link::VirtualDeviceSpec spec = link::VirtualDeviceSpec{});
    ~SimulatedDisplayOnBus(); // clears its observer on the bus

    const std::string& id() const { return id_; }
    SimulatedDisplay& model() { return model_; }
    // When false, the display hears commands but never answers (a display that is stuck).
    void setAnswering(bool on) { answering_ = on; }

private:
    link::VirtualBus& bus_;
    std::string id_;
    SimulatedDisplay model_;
    bool answering_ = true;
};

} // namespace sim
