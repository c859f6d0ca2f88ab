// TFMain: the history of what each display held. Every state the window learns of the taken
// display (an answer to "Read settings", a save the display confirmed) is kept as a
// configuration file in the user's data folder, per display. The menu opens the settings the
// display held before its last save, to be written back with "Save settings", and opens the
// dialog in the display's history.
#include "app/config_menu.h"
#include "app/error_box.h"
#include "app/main_window.h"
#include "i18n/file_texts.h"
#include "link/contract/readable_identity.h"
#include "protocol/commands.h"

#include <QAction>
#include <QLoggingCategory>

namespace app {
namespace {

Q_LOGGING_CATEGORY(lcHistory, "tarvik.history")

QString historyText(const i18n::PerLanguage<std::string_view>& t, int language) {
    const std::string_view s = i18n::inLanguage(t, i18n::isLanguage(language) ? language : 2);
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

} // namespace

void TFMain::buildHistoryActions() {
    previousSettings_ = new QAction(this);
    previousSettings_->setObjectName(QStringLiteral("PreviousSettingsAction"));
    openHistory_ = new QAction(this);
    openHistory_->setObjectName(QStringLiteral("OpenHistoryAction"));
    configMenu_->addFileAction(previousSettings_);
    configMenu_->addFileAction(openHistory_);
    connect(previousSettings_, &QAction::triggered, this,
            [this] { runGuarded([this] { openPreviousSettings(); }); });
    connect(openHistory_, &QAction::triggered, this, [this] {
        runGuarded([this] { chooseConfigToOpen(history_.openFolder(displayIdentity())); });
    });
    showHistoryActions();
}

void TFMain::applyHistoryTexts(int language) {
    const i18n::FileTexts& t = i18n::fileTexts();
    previousSettings_->setText(historyText(t.previous, language));
    openHistory_->setText(historyText(t.openHistory, language));
}

// The taken display, as its states are kept (as tarvik-cli keeps them): its readable identity,
// or its node when it has none. Empty when no display is taken.
QString TFMain::displayIdentity() const {
    if (!Connected || CurrentDevice == nullptr) {
        return QString();
    }
    const std::string identity = hidlink::readableIdentity(CurrentDevice->info());
    return QString::fromStdString(identity.empty() ? CurrentDevice->path() : identity);
}

// After an answer was applied: a settings answer or a confirmed save tells what the display
// holds now. A state that cannot be kept is logged; the window goes on.
void TFMain::keepInHistory(std::uint8_t answerCode) {
    const bool read = answerCode == std::uint8_t(protocol::Command::ReadSettings);
    const bool saved = answerCode == std::uint8_t(protocol::Command::SaveSettings);
    const QString identity = displayIdentity();
    if ((!read && !saved) || identity.isEmpty() || !held_.known()) {
        return;
    }
    const history::State state{protocol::decodeSettings(*held_.known()), {}};
    const history::Recorded r =
        history_.record(identity, state, read ? history::Kind::Read : history::Kind::Saved);
    if (r.outcome == history::Recorded::Outcome::Failed || !r.error.isEmpty()) {
        qCWarning(lcHistory).noquote() << "the display's state was not kept:" << r.error;
    }
    showHistoryActions();
}

void TFMain::showHistoryActions() {
    const QString identity = displayIdentity();
    previousSettings_->setEnabled(!identity.isEmpty() &&
                                  history_.previousBeforeLastSave(identity).has_value());
    openHistory_->setEnabled(!identity.isEmpty());
}

// The settings before the last save fill the panels; nothing is sent until a Save button.
void TFMain::openPreviousSettings() {
    const QString identity = displayIdentity();
    if (identity.isEmpty()) {
        return;
    }
    if (const auto previous = history_.previousBeforeLastSave(identity)) {
        openConfiguration(previous->path, false);
    }
}

} // namespace app
