#pragma once
// The window's drop-down lists. On Linux a plain combo box tells assistive technology the entry
// it shows as its name; a DropDownList tells its own name instead (the one it was given, or the
// caption of the label tied to it) and keeps the entry as its value, so a screen reader says
// "Register 1 type, WORD" rather than "WORD".
#include <QComboBox>

namespace widgets {

class DropDownList : public QComboBox {
    Q_OBJECT
public:
    using QComboBox::QComboBox;
};

// Makes assistive technology use the interfaces of this library's controls. Safe to repeat.
void installAccessibleControls();

} // namespace widgets
