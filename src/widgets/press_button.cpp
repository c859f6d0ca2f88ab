/*
 * Turns the first Return or Enter key press into a click; auto-repeats and other keys go to
 * QPushButton, so holding Enter clicks once.
 */
#include "widgets/press_button.h"

#include <QKeyEvent>

namespace widgets {

void PressButton::keyPressEvent(QKeyEvent* event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && !event->isAutoRepeat()) {
        click();
        event->accept();
        return;
    }
    QPushButton::keyPressEvent(event);
}

} // namespace widgets
