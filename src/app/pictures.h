#pragma once
// The button pictures (16 x 16 at 100 %: one for the save buttons, one for the read buttons),
// drawn for the pixel ratio of the screen they are shown on, and the program's icon (48 x 48),
// drawn at start-up.
#include <QIcon>

namespace app {

QIcon savePicture();
// The save picture with a mark in its top right corner: the panels are not what the display
// holds.
QIcon markedSavePicture();
QIcon readPicture();
QIcon programIcon();

} // namespace app
