#include "app/window_place.h"

#include <QRegion>

#include <algorithm>

namespace app {
namespace {

bool liesOnAvailableAreas(const QRect& window, const std::vector<ScreenArea>& screens) {
    QRegion uncovered(window);
    for (const ScreenArea& s : screens) {
        uncovered -= QRegion(s.available);
    }
    return uncovered.isEmpty();
}

const ScreenArea& screenHolding(QPoint point, const std::vector<ScreenArea>& screens) {
    for (const ScreenArea& s : screens) {
        if (s.geometry.contains(point)) {
            return s;
        }
    }
    return screens.front();
}

// The start of a span of `length` moved into [first, first + room) as little as it takes; the
// area's start when the span is longer than the area.
int pullInto(int start, int length, int first, int room) {
    if (length >= room) {
        return first;
    }
    return std::clamp(start, first, first + room - length);
}

} // namespace

QPoint placeOnScreens(QPoint remembered, QSize window, const std::vector<ScreenArea>& screens) {
    if (screens.empty() || liesOnAvailableAreas(QRect(remembered, window), screens)) {
        return remembered;
    }
    const QRect area = screenHolding(remembered, screens).available;
    return {pullInto(remembered.x(), window.width(), area.left(), area.width()),
            pullInto(remembered.y(), window.height(), area.top(), area.height())};
}

} // namespace app
