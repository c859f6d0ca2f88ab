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

// The start of a span of `length` moved into [first, first + room) as little as it takes; the
// area's start when the span is longer than the area.
int pullInto(int start, int length, int first, int room) {
    if (length >= room) {
        return first;
    }
    return std::clamp(start, first, first + room - length);
}

} // namespace

const ScreenArea& screenHolding(QPoint point, const std::vector<ScreenArea>& screens) {
    for (const ScreenArea& s : screens) {
        if (s.geometry.contains(point)) {
            return s;
        }
    }
    return screens.front();
}

QPoint placeOnScreens(QPoint remembered, QSize window, const std::vector<ScreenArea>& screens) {
    if (screens.empty() || liesOnAvailableAreas(QRect(remembered, window), screens)) {
        return remembered;
    }
    const QRect area = screenHolding(remembered, screens).available;
    return {pullInto(remembered.x(), window.width(), area.left(), area.width()),
            pullInto(remembered.y(), window.height(), area.top(), area.height())};
}

QSize scrolledSize(QSize content, QSize room, int scrollBar) {
    bool across = content.width() > room.width(); // a bar along the bottom edge
    bool down = content.height() > room.height(); // a bar along the right edge
    // A bar along one edge takes room from the other way.
    for (int i = 0; i < 2; ++i) {
        across = across || (down && content.width() + scrollBar > room.width());
        down = down || (across && content.height() + scrollBar > room.height());
    }
    if (!across && !down) {
        return content;
    }
    return {std::min(content.width() + (down ? scrollBar : 0), room.width()),
            std::min(content.height() + (across ? scrollBar : 0), room.height())};
}

} // namespace app
