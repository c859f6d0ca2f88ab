#pragma once
// Qt's own texts in the window's language: the standard context menus of the fields, the
// service box and the scroll bars, and the standard buttons. Qt's texts are English as built;
// for another language Qt's translation (qtbase_<code>.qm) is loaded from Qt's translations
// folder or, where that has none (the Windows packages), from the "translations" folder beside
// the executable. The tool's own texts do not go through it and stay as they are.
#include <QString>
#include <QStringList>
#include <QTranslator>

namespace app {

class QtTexts {
public:
    QtTexts() = default;
    ~QtTexts();
    QtTexts(const QtTexts&) = delete;
    QtTexts& operator=(const QtTexts&) = delete;

    // Puts Qt's texts in the language (numbered as the window's languages). False when its
    // translation is found nowhere: Qt's texts are then English.
    bool use(int language);

    // Where Qt's translations are looked for, in order.
    static QStringList folders();

private:
    QTranslator translator_;
    QString loadedCode_; // the code of the translation in translator_, empty for none
    bool installed_ = false;
};

} // namespace app
