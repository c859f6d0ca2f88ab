#include "sim/sim_attach.h"

namespace sim {

SimulatedDisplayOnBus::SimulatedDisplayOnBus(hidlink::VirtualBus& bus, hidlink::VirtualDevice desc)
    : bus_(bus), id_(bus.plug(desc)), guard_(std::make_shared<Guard>(this)) {
    bus_.setDeviceOutputObserver(
        id_, [guard = guard_](const std::string&, const std::vector<std::uint8_t>& report) {
            guard->withOwner([&report](SimulatedDisplayOnBus& d) { d.onOutput(report); });
        });
}

SimulatedDisplayOnBus::~SimulatedDisplayOnBus() {
    guard_->release(); // waits for a report being handled
    bus_.setDeviceOutputObserver(id_, nullptr);
    bus_.unplug(id_);
}

// Runs on the writer's thread with the guard held, so reports are handled one at a time.
void SimulatedDisplayOnBus::onOutput(const std::vector<std::uint8_t>& report) {
    std::vector<std::uint8_t> answer = model_.handleOutputReport(report.data(), report.size());
    if (!answer.empty() && answering_) {
        bus_.deliverInput(id_, std::move(answer));
    }
}

} // namespace sim
