#pragma once
// Pictures painted in code, drawn afresh for the pixel ratio of the screen they are shown on
// (125 %, 150 %, 200 % ...), so they stay sharp where a bitmap made for 100 % would be
// enlarged and blurred. At 100 % they are the same pixels as the bitmap.
#include <QIcon>

#include <functional>

class QPainter;

namespace widgets {

// Paints the picture in the pixels of its size at 100 %; the painter is scaled to the ratio.
using PictureDrawing = std::function<void(QPainter&)>;

// An icon that draws the picture for every size and pixel ratio asked of it: as large as fits
// the size asked, and for the ratio of the screen, never enlarged from a smaller bitmap. The
// other states of the icon (disabled ...) are made from it by the style, as for any icon.
QIcon drawnIcon(QSize size, PictureDrawing draw);

} // namespace widgets
