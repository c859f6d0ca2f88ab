// TFMain: what the window tells assistive technology, and where the keyboard focus starts.
#include "app/main_window.h"
#include "editor/form_bridge.h"
#include "i18n/access_names.h"
#include "i18n/ui/apply_access_names.h"
#include "protocol/save_form.h"

namespace app {
namespace {

QString qs(std::string_view s) {
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

} // namespace

// Names the controls without a label of their own and gives the edits the descriptions of their
// marks, in the language; a change of language renames everything at once.
void TFMain::applyAccessTexts(int language) {
    if (!i18n::isLanguage(language)) {
        return;
    }
    i18n::applyAccessNames(this, language);
    const i18n::MarkDescriptions& marks = i18n::markDescriptions();
    for (int f = 0; f < protocol::kEditFieldCount; ++f) {
        editor::editFor(*this, protocol::EditField(f))
            ->setMarkDescriptions(qs(i18n::inLanguage(marks.refused, language)),
                                  qs(i18n::inLanguage(marks.corrected, language)));
    }
}

// The window opens with the keyboard on the chosen work mode.
void TFMain::focusCheckedMode() {
    for (QRadioButton* b : {mode1_active, mode2_active, mode3_active}) {
        if (b->isChecked()) {
            b->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
}

} // namespace app
