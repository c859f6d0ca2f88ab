#pragma once
// The language picker: a drop-down that draws each language with its flag and its name. It
// raises languagePicked only when the user picks an entry; selecting from code raises nothing.
#include "widgets/drop_down_list.h"

#include <QPixmap>

namespace i18n {

QPixmap polishFlag();  // 18 x 12
QPixmap englishFlag(); // 19 x 12

class LanguageCombo : public widgets::DropDownList {
    Q_OBJECT
public:
    explicit LanguageCombo(QWidget* parent = nullptr);

signals:
    void languagePicked(int entry);
};

} // namespace i18n
