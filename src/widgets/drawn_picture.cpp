/*
 * Wraps a drawing function in an icon engine, so that the icon runs the function again at the
 * pixel size needed instead of scaling a stored bitmap. paint() turns the target rectangle into
 * screen pixels and calls pixmap(), which fits the picture into them, draws it and lets the style
 * alter it for modes other than normal. The on and off states look the same.
 */
#include "widgets/drawn_picture.h"

#include <QApplication>
#include <QIconEngine>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>

#include <algorithm>
#include <cmath>

namespace widgets {
namespace {

QSize scaledSize(QSize size, qreal scale) {
    return {int(std::lround(size.width() * scale)), int(std::lround(size.height() * scale))};
}

QPixmap drawnAt(QSize size, const PictureDrawing& draw, QSize pixels) {
    QPixmap pm(pixels);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    // Each axis uses the rounded pixel count, so the drawing fills the pixmap exactly. The size
    // must not be empty, since it is the divisor.
    p.scale(qreal(pixels.width()) / size.width(), qreal(pixels.height()) / size.height());
    draw(p);
    return pm;
}

class DrawnIconEngine : public QIconEngine {
public:
    DrawnIconEngine(QSize size, PictureDrawing draw) : size_(size), draw_(std::move(draw)) {}

    // The picture's size scaled to fit the size asked, keeping its shape, to the nearest pixel.
    QSize actualSize(const QSize& asked, QIcon::Mode, QIcon::State) override {
        // The smaller ratio wins: a 20x13 picture asked for at 25x25 gets min(1.25, 1.92) = 1.25,
        // so 25x16 after rounding.
        const qreal scale =
            std::min(qreal(asked.width()) / size_.width(), qreal(asked.height()) / size_.height());
        return scaledSize(size_, scale);
    }

    // The size asked is in the screen's pixels (the icon's size times the pixel ratio).
    QPixmap pixmap(const QSize& asked, QIcon::Mode mode, QIcon::State state) override {
        const QSize pixels = actualSize(asked, mode, state);
        if (pixels.isEmpty()) {
            return QPixmap();
        }
        QPixmap pm = drawnAt(size_, draw_, pixels);
        // The style exists only in a widgets application; without one, the plain drawing serves
        // every mode.
        const auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
        if (mode != QIcon::Normal && app != nullptr) {
            QStyleOption option;
            option.palette = QGuiApplication::palette();
            const QPixmap styled = QApplication::style()->generatedIconPixmap(mode, pm, &option);
            if (!styled.isNull()) {
                pm = styled;
            }
        }
        return pm;
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode,
               QIcon::State state) override {
        const qreal ratio =
            painter->device() != nullptr ? painter->device()->devicePixelRatioF() : 1.0;
        QPixmap pm = pixmap(rect.size() * ratio, mode, state);
        // Without the ratio the pixmap would be drawn too large: at 1.5, a 20x20 rectangle gets
        // 30x30 pixels, which must cover 20x20 units.
        pm.setDevicePixelRatio(ratio);
        const QSize shown = pm.deviceIndependentSize().toSize();
        const QRect target = QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, shown, rect);
        painter->drawPixmap(target.topLeft(), pm);
    }

    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override { return {size_}; }

    // The copy shares no state with this engine beyond what the drawing function itself refers to.
    QIconEngine* clone() const override { return new DrawnIconEngine(size_, draw_); }

private:
    QSize size_;
    PictureDrawing draw_;
};

} // namespace

QIcon drawnIcon(QSize size, PictureDrawing draw) {
    // QIcon takes ownership of the engine. Whatever the drawing function refers to must outlive
    // the icon and its copies.
    return QIcon(new DrawnIconEngine(size, std::move(draw)));
}

} // namespace widgets
