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
        label->setGeometry(left, 2, kPanelWidths[i] - 2, 20);
        label->setIndent(2);
        panels_[i] = label;
        left += kPanelWidths[i];
    }
}

QString StatusPanels::panelText(int panel) const {
    return panels_.at(panel)->text();
}

void StatusPanels::setPanelText(int panel, const QString& text) {
    panels_.at(panel)->setText(text);
}

} // namespace app
