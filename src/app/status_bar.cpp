/*
 * Four sunken labels laid side by side carry the visible text, while a separate object without a
 * widget carries what assistive technology hears. Setting a panel's text announces nothing; the
 * caller asks for that through announce, and panel 1 is announced again when accessibility turns
 * on.
 */
#include "app/status_bar.h"

#include <QLabel>

namespace app {

StatusPanels::StatusPanels(QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("StatusBar"));
    int left = 0;
    for (int i = 0; i < kPanels; ++i) {
        auto* label = new QLabel(this);
        label->setObjectName(QStringLiteral("StatusBarPanel%1").arg(i));
        label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        // Each label gives up 2 of its pixels as a gap to the next: panel 1 starts at 400 and is
        // 148 wide.
        label->setGeometry(left, 2, kPanelWidths[i] - 2, 20);
        label->setIndent(2);
        panels_[i] = label;
        left += kPanelWidths[i];
    }
    announcement_ = new StatusAnnouncement(this);
    announcement_->setObjectName(QStringLiteral("StatusBarAnnouncement"));
    QAccessible::installActivationObserver(this);
}

// Qt holds a plain pointer to the observer, so it has to be withdrawn before the object goes.
StatusPanels::~StatusPanels() {
    QAccessible::removeActivationObserver(this);
}

void StatusPanels::accessibilityActiveChanged(bool active) {
    if (active) {
        announce(panelText(1));
    }
}

QString StatusPanels::panelText(int panel) const {
    return panels_.at(panel)->text();
}

void StatusPanels::setPanelText(int panel, const QString& text) {
    panels_.at(panel)->setText(text);
}

// The announcement appears anew each time, so the same text said twice is spoken twice.
void StatusPanels::announce(const QString& text) {
    if (text.isEmpty()) {
        return;
    }
    // The text is stored before the events go out, because a listener may ask for the name while
    // it handles them.
    announcement_->text = text;
    QAccessibleEvent named(announcement_, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&named);
    QAccessibleEvent shown(announcement_, QAccessible::ObjectShow);
    QAccessible::updateAccessibility(&shown);
}

} // namespace app
