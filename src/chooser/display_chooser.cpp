/*
 * Refills the list on each offer and passes a user's pick on as chosen, relying on activated being
 * raised by the user's action and not by setCurrentIndex.
 */
#include "chooser/display_chooser.h"

#include <QSignalBlocker>

namespace chooser {

DisplayChooser::DisplayChooser(QWidget* parent) : widgets::DropDownList(parent) {
    setObjectName(QStringLiteral("DisplayChooser"));
    setFocusPolicy(Qt::StrongFocus);
    hide();
    connect(this, &QComboBox::activated, this, &DisplayChooser::chosen);
}

QString DisplayChooser::entryText(const Candidate& display) {
    return QString::fromStdString(display.identity.empty() ? display.path : display.identity);
}

void DisplayChooser::offer(const std::vector<Candidate>& displays, int taken) {
    const QSignalBlocker quiet(this);
    clear();
    for (const Candidate& d : displays) {
        addItem(entryText(d));
    }
    setCurrentIndex(taken);
    const bool several = displays.size() >= 2;
    // Focus moves on while the list is still visible, since hiding it first would already take its
    // focus away.
    if (!several && hasFocus()) {
        focusNextChild(); // the keyboard is not left on a control that disappears
    }
    setVisible(several);
}

} // namespace chooser
