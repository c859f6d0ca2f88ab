#pragma once
// Which of several plugged-in displays the window talks to. The window takes the last display
// of its list, as it always has, unless the user chose another: that choice is kept by the
// display's identity, holds while the display stays plugged in, waits while it is away and is
// taken again when a display of the same identity comes back. Pure: no widgets, no devices.
#include <string>
#include <vector>

namespace chooser {

// One display of the window's device list.
struct Candidate {
    std::string identity; // readableIdentity; may be empty
    std::string path;
};

class DisplayChoice {
public:
    // The index of the display to take among displays (in list order): the last one whose key
    // is the chosen one, else the last one; -1 when the list is empty.
    int pick(const std::vector<Candidate>& displays) const;

    // The user took this display.
    void choose(const Candidate& display);

    // The key of the display the user chose, empty while they chose none.
    const std::string& chosenKey() const { return chosen_; }

    // What a display is known by: its identity, or its path when it has none (then the choice
    // holds only while it stays on that path).
    static std::string keyOf(const Candidate& display);

private:
    std::string chosen_;
};

} // namespace chooser
