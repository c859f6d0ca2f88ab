#include "sim/sim_attach.h"

#include <mutex>

namespace sim {

struct SimulatedDisplayOnBus::Guard {
    std::mutex mutex;
    SimulatedDisplayOnBus* owner = nullptr; // null once the display has gone
};

SimulatedDisplayOnBus::SimulatedDisplayOnBus(hidlink::VirtualBus& bus, hidlink::VirtualDevice desc)
    : bus_(bus), id_(bus.plug(desc)), guard_(std::make_shared<Guard>()) {
    guard_->owner = this;
    bus_.setDeviceOutputObserver(
        id_, [guard = guard_](const std::string&, const std::vector<std::uint8_t>& report) {
            const std::lock_guard lock(guard->mutex);
            if (guard->owner != nullptr) {
                guard->owner->onOutput(report);
            }
        });
}

SimulatedDisplayOnBus::~SimulatedDisplayOnBus() {
    {
        const std::lock_guard lock(guard_->mutex); // waits for a report being handled
        guard_->owner = nullptr;
    }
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
