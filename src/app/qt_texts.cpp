#include "app/qt_texts.h"

#include "i18n/languages.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>

#include <cstring>

namespace app {

DeferredQtTranslation::DeferredQtTranslation(QString filePath) : filePath_(std::move(filePath)) {}

QString DeferredQtTranslation::translate(const char* context, const char* sourceText,
                                         const char* disambiguation, int n) const {
    // Installing a translator makes Qt ask for the layout direction at once.
    if (!read_ && sourceText != nullptr && std::strcmp(sourceText, "QT_LAYOUT_DIRECTION") == 0) {
        return QStringLiteral("LTR");
    }
    readOnce();
    return file_.translate(context, sourceText, disambiguation, n);
}

void DeferredQtTranslation::readOnce() const {
    std::call_once(once_, [this] {
        // A file that cannot be read leaves Qt's texts as built, in English.
        [[maybe_unused]] const bool loaded = file_.load(filePath_);
        read_ = true;
    });
}

QtTexts::~QtTexts() {
    uninstall();
}

QStringList QtTexts::folders() {
    return {QLibraryInfo::path(QLibraryInfo::TranslationsPath),
            QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("translations"))};
}

QString QtTexts::translationFile(const QString& code) {
    for (const QString& folder : folders()) {
        const QFileInfo file(QDir(folder), QStringLiteral("qtbase_%1.qm").arg(code));
        if (file.isFile() && file.isReadable()) {
            return file.filePath();
        }
    }
    return {};
}

void QtTexts::uninstall() {
    if (translator_) {
        QCoreApplication::removeTranslator(translator_.get());
        translator_.reset();
    }
    loadedCode_.clear();
}

bool QtTexts::use(int language) {
    if (!i18n::isLanguage(language)) {
        return false;
    }
    const std::string_view code = i18n::inLanguage(i18n::kQtTextCodes, language);
    const QString wanted = QString::fromLatin1(code.data(), qsizetype(code.size()));
    if (translator_ && wanted == loadedCode_) {
        return true;
    }
    uninstall();
    if (wanted.isEmpty()) {
        return true; // Qt's texts as built
    }
    const QString file = translationFile(wanted);
    if (file.isEmpty()) {
        return false;
    }
    translator_ = std::make_unique<DeferredQtTranslation>(file);
    if (!QCoreApplication::installTranslator(translator_.get())) {
        translator_.reset();
        return false;
    }
    loadedCode_ = wanted;
    return true;
}

} // namespace app
