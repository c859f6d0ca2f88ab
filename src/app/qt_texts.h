#pragma once
// Qt's own texts in the window's language: the standard context menus of the fields, the
// service box and the scroll bars, and the standard buttons. Qt's texts are English as built;
// for another language Qt's translation (qtbase_<code>.qm) is looked for in Qt's translations
// folder or, where that has none (the Windows packages), in the "translations" folder beside
// the executable. The tool's own texts do not go through it and stay as they are.
//
// The translation is found when the language is chosen but read only when Qt first asks for
// one of its texts (a context menu opened, a standard button made): most starts never need it,
// and reading it would cost the start its time and memory.
#include <QString>
#include <QStringList>
#include <QTranslator>

#include <atomic>
#include <memory>
#include <mutex>

namespace app {

// A translator installed as soon as its file is known, reading the file on the first text
// asked of it. Qt asks every installed translator for the layout direction when one is
// installed; that is answered without the file, as every language of the window reads left to
// right. Asked from any thread: the file is read once.
class DeferredQtTranslation : public QTranslator {
public:
    explicit DeferredQtTranslation(QString filePath);

    QString translate(const char* context, const char* sourceText,
                      const char* disambiguation = nullptr, int n = -1) const override;
    bool isEmpty() const override { return false; } // the file is there; read when needed
    bool isRead() const { return read_; }

private:
    void readOnce() const;

    const QString filePath_;
    mutable QTranslator file_;
    mutable std::once_flag once_;
    mutable std::atomic<bool> read_ = false;
};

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
    // The first of folders() holding qtbase_<code>.qm, as a file path; empty when none does.
    static QString translationFile(const QString& code);

private:
    void uninstall();

    std::unique_ptr<DeferredQtTranslation> translator_;
    QString loadedCode_; // the code of the translation in translator_, empty for none
};

} // namespace app
