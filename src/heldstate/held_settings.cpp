#include "heldstate/held_settings.h"

namespace heldstate {

std::optional<protocol::SettingsBytes> wouldSend(protocol::WorkModeForm panels) {
    return protocol::checkAndBuild(panels).block;
}

void HeldSettings::forget() {
    held_.reset();
    pending_.reset();
}

void HeldSettings::learnFromPanels(const protocol::WorkModeForm& panels) {
    held_ = wouldSend(panels);
    pending_.reset();
}

// The answer's mode byte is no mode of the panels, so no save of the panels equals it.
void HeldSettings::learnUnshowable(const protocol::SettingsBytes& answer) {
    held_ = answer;
    pending_.reset();
}

void HeldSettings::sent(const protocol::SettingsBytes& block) {
    pending_ = block;
}

// A confirmation without a save of ours in flight (an answer nobody asked for) tells nothing
// of what was saved.
void HeldSettings::confirmed() {
    if (pending_) {
        held_ = pending_;
        pending_.reset();
    }
}

Comparison HeldSettings::compare(const protocol::WorkModeForm& panels) const {
    if (!held_) {
        return Comparison::Unknown;
    }
    const auto block = wouldSend(panels);
    return block && *block == *held_ ? Comparison::Equal : Comparison::Differs;
}

} // namespace heldstate
