/*
 * Widens a button to its size hint when that is larger, keeping its height.
 */
#include "widgets/grow_to_fit.h"

#include <QAbstractButton>

namespace widgets {

void growToFitCaption(QAbstractButton* b) {
    if (b->sizeHint().width() > b->width()) {
        b->resize(b->sizeHint().width(), b->height());
    }
}

} // namespace widgets
