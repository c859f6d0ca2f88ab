#pragma once
// Where the window opens on the screens it finds at start-up. The remembered position is kept
// when the whole window lies on the screens' available areas (panels excluded). Otherwise the
// window is pulled onto one screen: the one that holds the remembered point, or the primary
// one, and moved into that screen's available area as little as it takes. Where the area is
// narrower or lower than the window, the window starts at the area's left or top edge, so that
// its title bar stays reachable.
#include <QPoint>
#include <QRect>
#include <QSize>

#include <vector>

namespace app {

struct ScreenArea {
    QRect geometry;  // the whole screen, in the desktop's pixels
    QRect available; // the part not taken by panels
};

// screens: the primary screen first. Without any screen the remembered position is kept.
QPoint placeOnScreens(QPoint remembered, QSize window, const std::vector<ScreenArea>& screens);

} // namespace app
