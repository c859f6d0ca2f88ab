#include "app/pictures.h"

#include "widgets/drawn_picture.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace app {
namespace {

// An arrow into (save) or out of (read) a small device box, in the pixels of 16 x 16.
void drawArrow(QPainter& p, bool intoDevice, const QColor& arrow) {
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(60, 60, 60), 1));
    p.setBrush(QColor(210, 210, 210));
    // The half-pixel offsets keep the edges sharp under antialiasing: a 1-pixel pen centred on 1.5
    // covers exactly 1 to 2.
    p.drawRect(QRectF(1.5, 10.5, 13, 4));
    QPainterPath path;
    if (intoDevice) {
        path.moveTo(8, 10);
        path.lineTo(3, 5);
        path.lineTo(6, 5);
        path.lineTo(6, 1);
        path.lineTo(10, 1);
        path.lineTo(10, 5);
        path.lineTo(13, 5);
    } else {
        path.moveTo(8, 1);
        path.lineTo(13, 6);
        path.lineTo(10, 6);
        path.lineTo(10, 10);
        path.lineTo(6, 10);
        path.lineTo(6, 6);
        path.lineTo(3, 6);
    }
    path.closeSubpath();
    p.setPen(QPen(arrow.darker(150), 1));
    p.setBrush(arrow);
    p.drawPath(path);
}

constexpr QSize kButtonPicture(16, 16);

} // namespace

QIcon savePicture() {
    return widgets::drawnIcon(kButtonPicture,
                              [](QPainter& p) { drawArrow(p, true, QColor(40, 150, 40)); });
}

QIcon markedSavePicture() {
    return widgets::drawnIcon(kButtonPicture, [](QPainter& p) {
        drawArrow(p, true, QColor(40, 150, 40));
        p.setPen(QPen(QColor(120, 40, 0), 1));
        p.setBrush(QColor(255, 140, 0));
        p.drawEllipse(QRectF(10.5, 0.5, 5, 5));
    });
}

QIcon readPicture() {
    return widgets::drawnIcon(kButtonPicture,
                              [](QPainter& p) { drawArrow(p, false, QColor(40, 90, 200)); });
}

QIcon programIcon() {
    QPixmap pm(48, 48);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(30, 30, 30), 2));
    p.setBrush(QColor(20, 20, 20));
    p.drawRoundedRect(QRectF(3, 9, 42, 30), 4, 4);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 60, 40));
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 6; ++col) {
            // Dots 4 wide stay inside the rounded body: the last column ends at 8 + 5 * 6 + 4 = 42
            // of 45, the last row at 15 + 2 * 7 + 4 = 33 of 39.
            p.drawEllipse(QRectF(8 + col * 6, 15 + row * 7, 4, 4));
        }
    }
    return QIcon(pm);
}

} // namespace app
