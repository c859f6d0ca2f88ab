/*
 * Swaps Qt's own translation in and out of the application as the language changes. One translator
 * object serves all languages, so use() removes it before loading another code into it;
 * loadedCode_ and installed_ are kept apart so that a loaded translation can be out of force.
 */
#include "app/qt_texts.h"

#include "i18n/languages.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>

namespace app {

QtTexts::~QtTexts() {
    if (installed_) {
        QCoreApplication::removeTranslator(&translator_);
    }
}

QStringList QtTexts::folders() {
    return {QLibraryInfo::path(QLibraryInfo::TranslationsPath),
            QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("translations"))};
}

bool QtTexts::use(int language) {
    if (!i18n::isLanguage(language)) {
        return false;
    }
    const std::string_view code = i18n::inLanguage(i18n::kQtTextCodes, language);
    const QString wanted = QString::fromLatin1(code.data(), qsizetype(code.size()));
    if (installed_ && wanted != loadedCode_) {
        QCoreApplication::removeTranslator(&translator_);
        installed_ = false;
    }
    // loadedCode_ is kept here, so going back to that translation installs it again without
    // loading.
    if (wanted.isEmpty()) {
        return true; // Qt's texts as built
    }
    if (wanted != loadedCode_) {
        // Cleared first, so that after a failed load the next call searches the folders again.
        loadedCode_.clear();
        for (const QString& folder : folders()) {
            if (translator_.load(QStringLiteral("qtbase_") + wanted, folder)) {
                loadedCode_ = wanted;
                break;
            }
        }
    }
    if (loadedCode_.isEmpty()) {
        return false;
    }
    if (!installed_) {
        installed_ = QCoreApplication::installTranslator(&translator_);
    }
    return installed_;
}

} // namespace app
