/*
 * Remembers the user's choice as a key and looks it up in each new list.
 */
#include "chooser/display_choice.h"

namespace chooser {

// The prefixes keep an identity from matching a path with the same text.
std::string DisplayChoice::keyOf(const Candidate& display) {
    return display.identity.empty() ? "path:" + display.path : "identity:" + display.identity;
}

int DisplayChoice::pick(const std::vector<Candidate>& displays) const {
    if (!chosen_.empty()) {
        for (int i = static_cast<int>(displays.size()) - 1; i >= 0; --i) {
            if (keyOf(displays[static_cast<std::size_t>(i)]) == chosen_) {
                return i;
            }
        }
    }
    // An empty list gives 0 - 1 = -1.
    return static_cast<int>(displays.size()) - 1;
}

void DisplayChoice::choose(const Candidate& display) {
    chosen_ = keyOf(display);
}

} // namespace chooser
