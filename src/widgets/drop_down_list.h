#pragma once
// The window's drop-down lists. On Linux a plain combo box tells assistive technology the entry
// it shows as its name; a DropDownList tells its own name instead (the one it was given, or the
// caption of the label tied to it) and keeps the entry apart from it, as its value and as the
// text it shows. Qt 6.4 gives a combo box no selection interface, through which a screen reader
// would find the entry, so a screen reader reads the shown text instead; a change of entry is
// a change of that text, which carries the new entry ("Register 1 type, combo box, WORD", then
// "DWORD" after the Down key).
#include <QComboBox>

namespace widgets {

class DropDownList : public QComboBox {
    Q_OBJECT
public:
    explicit DropDownList(QWidget* parent = nullptr);

private:
    void tellShownText(const QString& text);

    QString shown_; // the text assistive technology was last told
};

// Makes assistive technology use the interfaces of this library's controls. Safe to repeat.
void installAccessibleControls();

} // namespace widgets
