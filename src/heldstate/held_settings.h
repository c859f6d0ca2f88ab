#pragma once
// What the connected display holds in its work-mode settings, as far as the window knows it:
// only from the display's answers, never assumed. A "Read settings" answer tells it; a "Save
// settings" that was sent becomes known once the display confirms it. Taking another display
// forgets it.
#include "protocol/save_form.h"
#include "protocol/settings_block.h"

#include <optional>

namespace heldstate {

enum class Comparison {
    Unknown, // nothing has been learnt from this display yet
    Differs, // the panels would save something else than the display holds
    Equal,
};

class HeldSettings {
public:
    // Another display is taken (or none): nothing is known of it.
    void forget();

    // A "Read settings" answer, as the panels show it after it was applied (panels), or the
    // answer's own block when its mode is none the panels can show.
    void learnFromPanels(const protocol::WorkModeForm& panels);
    void learnUnshowable(const protocol::SettingsBytes& answer);

    // A "Save settings" block that went out, and the display's confirmation of a save.
    void sent(const protocol::SettingsBytes& block);
    void confirmed();

    // The panels against what the display holds: compared by what a save would send, so that
    // a text written differently ("0100" and "100"), an inactive row's register address or the
    // edits of the other modes' panels make no difference. Panels that a save would refuse
    // differ from anything.
    Comparison compare(const protocol::WorkModeForm& panels) const;

    // The block the display holds, as far as it is known.
    const std::optional<protocol::SettingsBytes>& known() const { return held_; }

private:
    std::optional<protocol::SettingsBytes> held_;
    std::optional<protocol::SettingsBytes> pending_; // sent, not confirmed yet
};

// The block a save of the panels would send, without changing them; nothing when a save
// would refuse them.
std::optional<protocol::SettingsBytes> wouldSend(protocol::WorkModeForm panels);

} // namespace heldstate
