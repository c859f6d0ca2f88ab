#pragma once
// The window's status bar: four panels of fixed widths (400, 150, 100, 50). Panel 0 shows the
// message of the latest event, panel 1 the connection state; panels 2 and 3 stay empty.
// Assistive technology sees it as a status bar; what it announces reaches a screen reader as a
// notification that appears, which is spoken when it appears (a changed label is not spoken).
#include <QAccessible>
#include <QFrame>

#include <array>

class QLabel;

namespace app {

// The status bar's latest announcement, as assistive technology reads it.
class StatusAnnouncement : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    QString text;
};

class StatusPanels : public QFrame, private QAccessible::ActivationObserver {
    Q_OBJECT
public:
    static constexpr int kPanels = 4;
    static constexpr std::array<int, kPanels> kPanelWidths = {400, 150, 100, 50};

    explicit StatusPanels(QWidget* parent = nullptr);
    ~StatusPanels() override;

    QString panelText(int panel) const;
    void setPanelText(int panel, const QString& text);
    // The panel's label, for tooltips.
    QLabel* panel(int panel) const { return panels_.at(panel); }

    // Tells assistive technology a message of the status bar (a connection change, an answer of
    // the display) when it happens. Nothing on screen changes.
    void announce(const QString& text);
    StatusAnnouncement* announcement() const { return announcement_; }

private:
    // Assistive technology that starts listening (a screen reader turned on, or the
    // accessibility bus reached only after the window had connected) hears the connection state
    // as it stands: what was announced before it listened reached no one.
    void accessibilityActiveChanged(bool active) override;

    std::array<QLabel*, kPanels> panels_{};
    StatusAnnouncement* announcement_ = nullptr;
};

} // namespace app
