/*
 * Walks the access-name table and sets each row's text for the language on the controls the row
 * lists. A listed name containing %1 stands for a series of numbered controls; names that match no
 * control are skipped.
 */
#include "i18n/ui/apply_access_names.h"

#include "i18n/access_names.h"

#include <QWidget>

namespace i18n {
namespace {

QString toQString(std::string_view s) {
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

QWidget* control(QWidget* window, const QString& name) {
    // findChild searches descendants only, so the window's own name is compared first.
    return window->objectName() == name ? window : window->findChild<QWidget*>(name);
}

void name(QWidget* window, const QString& control, const QString& text) {
    if (QWidget* w = i18n::control(window, control)) {
        w->setAccessibleName(text);
    }
}

} // namespace

void applyAccessNames(QWidget* window, int language) {
    if (!isLanguage(language)) {
        return;
    }
    for (const AccessNameRow& row : accessNameTable()) {
        const QString text = toQString(inLanguage(row.name, language));
        for (std::string_view pattern : row.controls) {
            const QString control = toQString(pattern);
            if (!control.contains(QLatin1String("%1"))) {
                name(window, control, text);
                continue;
            }
            // Both strings take the same number: "x%1" with r = 2 looks up "x2" and puts 2 into
            // its text.
            for (int r = 1; r <= kAccessRegisterRows; ++r) {
                name(window, control.arg(r), text.arg(r));
            }
        }
    }
}

} // namespace i18n
