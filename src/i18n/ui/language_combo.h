#pragma once
// The language picker: a drop-down that draws each language with its flag and its name. It
// raises languagePicked only when the user picks an entry; selecting from code raises nothing.
#include "widgets/drop_down_list.h"

#include <QIcon>

namespace i18n {

// The flags, drawn for the pixel ratio of the screen they are shown on.
QIcon polishFlag();  // 18 x 12 at 100 %
QIcon englishFlag(); // 19 x 12 at 100 %

class LanguageCombo : public widgets::DropDownList {
    Q_OBJECT
public:
    explicit LanguageCombo(QWidget* parent = nullptr);

signals:
    void languagePicked(int entry);
};

} // namespace i18n
