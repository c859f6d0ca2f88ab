#pragma once
// The window's push buttons. With the keyboard focus on one, Return and the keypad's Enter press
// it as Space does; the window is no dialog, so without this they would do nothing.
#include <QPushButton>

namespace widgets {

class PressButton : public QPushButton {
    Q_OBJECT
public:
    using QPushButton::QPushButton;

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

} // namespace widgets
