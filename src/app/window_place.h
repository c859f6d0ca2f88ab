#pragma once
// Where the window opens on the screens it finds at start-up. The remembered position is kept
// when the whole window lies on the screens' available areas (panels excluded). Otherwise the
// window is pulled onto one screen: the one that holds the remembered point, or the primary
// one, and moved into that screen's available area as little as it takes. Where the area is
// narrower or lower than the window, the window starts at the area's left or top edge, so that
// its title bar stays reachable. The window's size counts its frame (title bar and borders)
// once the window manager has put one around it.
//
// A window larger than the available area of its screen shows its content in a scroll area:
// the window then takes the area's size at most, scroll bars included.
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

// The screen whose whole area holds the point, or else the primary one. screens: not empty.
const ScreenArea& screenHolding(QPoint point, const std::vector<ScreenArea>& screens);

// The size of a window that shows `content` in `room`: `content` itself where it fits; else at
// most `room`, with a scroll bar (`scrollBar` thick) along each edge the content overruns.
QSize scrolledSize(QSize content, QSize room, int scrollBar);

} // namespace app
