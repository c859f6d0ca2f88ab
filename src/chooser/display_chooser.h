#pragma once
// The drop-down list through which the user picks the display the window talks to when two or
// more are plugged in, each entry showing the display's identity (its path when it has none).
// It stands where the connection panel of the status bar is and is hidden while fewer than two
// displays are offered, so that with one display the window looks as it always has.
#include "chooser/display_choice.h"
#include "widgets/drop_down_list.h"

#include <vector>

namespace chooser {

class DisplayChooser : public widgets::DropDownList {
    Q_OBJECT
public:
    explicit DisplayChooser(QWidget* parent = nullptr);

    // Shows the displays, the one at `taken` as the current entry; hidden below two displays.
    // Raises no `chosen`.
    void offer(const std::vector<Candidate>& displays, int taken);

    // The text of the entry for a display.
    static QString entryText(const Candidate& display);

signals:
    // The user picked the entry at index (with the mouse or the keyboard).
    void chosen(int index);
};

} // namespace chooser
