/*
 * Walks the caption, list and font tables in turn and writes each row's value to the controls it
 * names. One lookup object, built from the window, serves all three passes, and controls that are
 * not found or have an unsuitable type are skipped. Captions and entries depend on the language,
 * while fonts do not and can be applied on their own.
 */
#include "i18n/ui/apply_translation.h"

#include "i18n/caption_tables.h"
#include "i18n/languages.h"
#include "widgets/grow_to_fit.h"
#include "widgets/named_widgets.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QWidget>

namespace i18n {
namespace {

QString toQString(std::string_view s) {
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

void setCaption(QWidget* w, const QString& text) {
    if (auto* label = qobject_cast<QLabel*>(w)) {
        label->setText(text);
        if (!label->wordWrap()) {
            label->adjustSize(); // single-line labels size themselves to their caption
        }
    } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
        button->setText(text);
        if (qobject_cast<QRadioButton*>(button) != nullptr) {
            widgets::growToFitCaption(button);
        }
    } else if (auto* group = qobject_cast<QGroupBox*>(w)) {
        group->setTitle(text);
    }
}

// Texts are replaced in place, so the number of items stays the same.
void setEntries(QComboBox* list, const std::vector<std::string_view>& entries) {
    const int selected = list->currentIndex();
    // Blocks the list's own signals until the function returns, so that relabelling is not
    // reported as a change of selection.
    const QSignalBlocker quiet(list);
    // The shorter side sets the end: with three items and two entries, the third item keeps its
    // text, and surplus entries are ignored.
    for (int i = 0; i < list->count() && i < int(entries.size()); ++i) {
        list->setItemText(i, toQString(entries[i]));
    }
    list->setCurrentIndex(selected);
}

// A control that shows its family already keeps its font: setting an equal font again would
// still go down to every control it holds (the whole window, for the window's own font).
void applyFonts(const widgets::NamedWidgets& controls) {
    for (const FontRow& row : fontTable()) {
        if (QWidget* w = controls.find(row.control)) {
            QFont f = w->font();
            f.setFamily(toQString(row.family));
            if (f != w->font()) {
                w->setFont(f);
            }
        }
    }
}

} // namespace

// Returns before any table is read when the language is unknown, so the fonts stay as they are
// too.
void applyTranslation(QWidget* window, int language) {
    if (!isLanguage(language)) {
        return;
    }
    const widgets::NamedWidgets controls(window);
    for (const CaptionRow& row : captionTable()) {
        const std::string_view text = inLanguage(row.text, language);
        for (std::string_view name : row.controls) {
            QWidget* w = controls.find(name);
            if (w != nullptr && !text.empty()) {
                setCaption(w, toQString(text));
            }
        }
    }
    for (const ListRow& row : listTable()) {
        const auto& entries = inLanguage(row.entries, language);
        for (std::string_view name : row.controls) {
            auto* list = qobject_cast<QComboBox*>(controls.find(name));
            if (list != nullptr && !entries.empty()) {
                setEntries(list, entries);
            }
        }
    }
    applyFonts(controls);
}

void applyFonts(QWidget* window) {
    applyFonts(widgets::NamedWidgets(window));
}

} // namespace i18n
