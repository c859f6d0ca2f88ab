#pragma once
// The window's status bar: four panels of fixed widths (400, 150, 100, 50). Panel 0 shows the
// message of the latest event, panel 1 the connection state; panels 2 and 3 stay empty.
#include <QFrame>

#include <array>

class QLabel;

namespace app {

class StatusPanels : public QFrame {
    Q_OBJECT
public:
    static constexpr int kPanels = 4;
    static constexpr std::array<int, kPanels> kPanelWidths = {400, 150, 100, 50};

    explicit StatusPanels(QWidget* parent = nullptr);

    QString panelText(int panel) const;
    void setPanelText(int panel, const QString& text);
    // The panel's label, for tooltips.
    QLabel* panel(int panel) const { return panels_.at(panel); }

private:
    std::array<QLabel*, kPanels> panels_{};
};

} // namespace app
