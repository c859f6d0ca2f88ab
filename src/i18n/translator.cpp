/*
 * Keeps the active language number and answers string look-ups in it. A look-up scans the table
 * and takes the active language's column, so changing language reloads nothing; the hook then
 * refreshes what is already shown.
 */
#include "i18n/translator.h"

#include "i18n/languages.h"

namespace i18n {

namespace {

std::string refusalMessage(const std::string& owner, int n) {
    return owner + ": " + std::to_string(n) +
           " - is not a valid property value!\rValue must be within [1.." +
           std::to_string(kNumLanguages) + "]!";
}

QString fromUtf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

Translator::Translator(std::string ownerClassName)
    : Translator(std::move(ownerClassName), stringTable()) {}

Translator::Translator(std::string ownerClassName, std::span<const StringEntry> table)
    : owner_(std::move(ownerClassName)), table_(table) {}

QString Translator::languageName() const {
    return fromUtf8(inLanguage(kLanguageNames, active_));
}

void Translator::activate(int n) {
    // English (2) is active from construction, so a first activate(2) runs no hook.
    if (n == active_) {
        return;
    }
    if (!isLanguage(n)) {
        throw LanguageError(refusalMessage(owner_, n));
    }
    // Set before the hook runs, so look-ups made inside it already give the new language.
    active_ = n;
    if (apply_) {
        apply_(n);
    }
}

QString Translator::getTextOrDefault(const QString& id) const {
    const QByteArray key = id.toUtf8();
    for (const StringEntry& e : table_) {
        if (key == QByteArrayView(e.id.data(), static_cast<qsizetype>(e.id.size()))) {
            const std::string_view text = inLanguage(e.text, active_);
            return fromUtf8(text.empty() ? inLanguage(e.text, kFallbackLanguage) : text);
        }
    }
    return {};
}

} // namespace i18n
