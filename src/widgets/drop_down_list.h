#pragma once
// The window's drop-down lists. On Linux a plain combo box tells assistive technology the entry
// it shows as its name; a DropDownList tells its own name instead (the one it was given, or the
// caption of the label tied to it) and keeps the entry as its value. Qt 6.4 gives a combo box
// no selection interface, through which a screen reader would find the entry, so the entry is
// also the list's description, and a change of entry is a change of description: a screen
// reader says "Register 1 type, combo box, WORD" and then the new entry.
#include <QComboBox>

namespace widgets {

class DropDownList : public QComboBox {
    Q_OBJECT
public:
    explicit DropDownList(QWidget* parent = nullptr);
};

// Makes assistive technology use the interfaces of this library's controls. Safe to repeat.
void installAccessibleControls();

} // namespace widgets
