#pragma once
// A work-mode radio button. It shows and behaves as a plain radio button; assistive technology
// sees it as a radio button of its own group box without the group box as its label, so that a
// screen reader entering the group says the group's name once (as the group), not twice.
#include <QRadioButton>

namespace editor {

class ModeButton : public QRadioButton {
    Q_OBJECT
public:
    using QRadioButton::QRadioButton;
};

} // namespace editor
