/*
 * Sets the accessible name of the controls listed in each table row to the row's text in the
 * chosen language. An unknown language leaves the window untouched, and a control that is not
 * found is passed over.
 */
#include "i18n/ui/apply_access_names.h"

#include "i18n/access_names.h"
#include "widgets/named_widgets.h"

#include <QWidget>

namespace i18n {
namespace {

QString toQString(std::string_view s) {
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

void name(const widgets::NamedWidgets& controls, const QString& control, const QString& text) {
    if (QWidget* w = controls.find(control)) {
        w->setAccessibleName(text);
    }
}

} // namespace

void applyAccessNames(QWidget* window, int language) {
    if (!isLanguage(language)) {
        return;
    }
    const widgets::NamedWidgets controls(window);
    for (const AccessNameRow& row : accessNameTable()) {
        const QString text = toQString(inLanguage(row.name, language));
        for (std::string_view pattern : row.controls) {
            const QString control = toQString(pattern);
            if (!control.contains(QLatin1String("%1"))) {
                name(controls, control, text);
                continue;
            }
            // Numbers start at 1, and the control and its text receive the same number.
            for (int r = 1; r <= kAccessRegisterRows; ++r) {
                name(controls, control.arg(r), text.arg(r));
            }
        }
    }
}

} // namespace i18n
