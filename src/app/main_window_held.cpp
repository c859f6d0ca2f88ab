// TFMain: what the connected display holds. The "Save settings" button's picture carries a mark
// while the panels differ from what the display last told, or while it has told nothing; its
// tooltip and accessible description say which. With the option on, taking a display reads its
// settings, baud rate and contrast once.
#include "app/main_window.h"
#include "app/pictures.h"
#include "editor/form_bridge.h"
#include "i18n/file_texts.h"
#include "protocol/commands.h"

#include <span>

namespace app {
namespace {

QString heldText(const i18n::PerLanguage<std::string_view>& t, int language) {
    const std::string_view s = i18n::inLanguage(t, i18n::isLanguage(language) ? language : 2);
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

} // namespace

// Every control of the work-mode panels that a save reads.
void TFMain::watchPanels() {
    const auto changed = [this] { showHeldMark(); };
    for (QRadioButton* b : {mode1_active, mode2_active, mode3_active}) {
        connect(b, &QRadioButton::toggled, this, changed);
    }
    for (int f = 0; f < protocol::kEditFieldCount; ++f) {
        connect(editor::editFor(*this, protocol::EditField(f)), &QLineEdit::textChanged, this,
                changed);
    }
    for (QWidget* w : editor::fillRowControls(*this)) {
        if (auto* check = qobject_cast<QCheckBox*>(w)) {
            connect(check, &QCheckBox::toggled, this, changed);
        } else if (auto* list = qobject_cast<QComboBox*>(w)) {
            connect(list, &QComboBox::currentIndexChanged, this, changed);
        }
    }
}

// Without a display there is nothing to compare with, and the button looks as it always does.
void TFMain::showHeldMark() {
    if (BitBtn1 == nullptr || configMenu_ == nullptr) {
        return;
    }
    QString reason;
    if (Connected) {
        const int language = siLang1.activeLanguage();
        switch (held_.compare(editor::readForm(*this, RowControls))) {
        case heldstate::Comparison::Unknown:
            reason = heldText(i18n::fileTexts().notRead, language);
            break;
        case heldstate::Comparison::Differs:
            reason = heldText(i18n::fileTexts().differs, language);
            break;
        case heldstate::Comparison::Equal:
            break;
        }
    }
    if (reason.isEmpty() != heldMark_.isEmpty()) {
        BitBtn1->setIcon(reason.isEmpty() ? savePicture() : markedSavePicture());
    }
    heldMark_ = reason;
    BitBtn1->setToolTip(reason);
    BitBtn1->setAccessibleDescription(reason);
}

// After an answer was applied: a settings answer is what the display holds (as the panels now
// show it); a save confirmation makes the block that went out known.
void TFMain::learnFromAnswer() {
    const std::uint8_t code = RxBuffer[0];
    if (code == std::uint8_t(protocol::Command::ReadSettings)) {
        const auto answer = std::span(RxBuffer).first<protocol::kSettingsBlockSize>();
        if (protocol::decodeSettings(answer).mode <= 2) {
            held_.learnFromPanels(editor::readForm(*this, RowControls));
        } else {
            protocol::SettingsBytes raw{};
            std::copy(answer.begin(), answer.end(), raw.begin());
            held_.learnUnshowable(raw);
        }
    } else if (code == std::uint8_t(protocol::Command::SaveSettings)) {
        held_.confirmed();
    }
    keepInHistory(code);
    showHeldMark();
}

// After a device change: a display other than the one before (or none) is known to hold
// nothing yet; with the option on, a newly taken display is read once.
void TFMain::displayTaken() {
    const std::string path =
        Connected && CurrentDevice != nullptr ? CurrentDevice->path() : std::string();
    if (path != heldPath_) {
        held_.forget();
        heldPath_ = path;
        if (!path.empty() && readsOnConnect()) {
            BitBtn2Click();
            BitBtn4Click();
            BitBtn6Click();
        }
    }
    showHistoryActions();
    showHeldMark();
}

} // namespace app
