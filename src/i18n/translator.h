#pragma once
// The active language and the look-up of string ids. Activating a language applies the
// translated captions through the apply hook the window installs.
#include "i18n/languages.h"
#include "i18n/string_table.h"

#include <QString>

#include <functional>
#include <span>
#include <stdexcept>
#include <string>

namespace i18n {

// Raised when a language number outside 1..kNumLanguages is activated; reaches the
// application's error box.
class LanguageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Translator {
public:
    // ownerClassName fills the refusal message ("TFMain").
    explicit Translator(std::string ownerClassName);
    // The same over another string table, which must outlive the translator.
    Translator(std::string ownerClassName, std::span<const StringEntry> table);

    int activeLanguage() const { return active_; }
    QString languageName() const;

    // n equal to the active language: nothing. 1 to kNumLanguages: becomes active, then the
    // apply hook runs for n. Anything else: throws LanguageError, nothing changes.
    void activate(int n);

    // The text of id in the active language; when empty, the text of kFallbackLanguage (Polish);
    // unknown id: "".
    QString getTextOrDefault(const QString& id) const;

    using ApplyHook = std::function<void(int language)>;
    void setApplyHook(ApplyHook hook) { apply_ = std::move(hook); }

private:
    std::string owner_;
    std::span<const StringEntry> table_;
    int active_ = kDesignedLanguage;
    ApplyHook apply_;
};

} // namespace i18n
