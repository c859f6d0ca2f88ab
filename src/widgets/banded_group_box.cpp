#include "widgets/banded_group_box.h"

#include <QPaintEvent>
#include <QStyleOptionGroupBox>
#include <QStylePainter>

namespace widgets {

// What QGroupBox paints, once per band of the area to be painted, each time clipped to it.
void BandedGroupBox::paintEvent(QPaintEvent* event) {
    QStylePainter painter(this);
    QStyleOptionGroupBox option;
    initStyleOption(&option);
    const QRect area = event->rect();
    for (int top = area.top(); top <= area.bottom(); top += kBandRows) {
        painter.setClipRect(QRect(area.left(), top, area.width(), kBandRows));
        painter.drawComplexControl(QStyle::CC_GroupBox, option);
    }
}

} // namespace widgets
