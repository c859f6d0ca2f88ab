#pragma once
// A group box that paints itself in bands of rows, from the window's own thread.
//
// Qt's raster painter hands a fill of more than about a hundred rows to a pool of painting
// threads, which it starts on first use. The style draws a group box's frame as one picture
// stretched over the whole box, so the first paint of the window's large boxes started four
// threads (their stacks and allocation arenas: some 200 KiB that stayed for the rest of the
// process) for pictures that one thread paints in a fraction of a millisecond. Painted band by
// band, each fill stays below that size; the pixels are the same.
#include <QGroupBox>

namespace widgets {

class BandedGroupBox : public QGroupBox {
public:
    using QGroupBox::QGroupBox;

    // Rows of one band: below the height at which the painter shares a fill among threads.
    static constexpr int kBandRows = 64;

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace widgets
