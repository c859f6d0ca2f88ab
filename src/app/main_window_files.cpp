// TFMain: configuration files. The menu behind the status bar's last panel (and on a right
// click of the window's free area), Open and Save as, the recent files, a file named on the
// command line or dropped onto the window, and their keys in config.ini.
#include "app/error_box.h"
#include "app/main_window.h"
#include "configfiles/config_document.h"
#include "editor/form_bridge.h"
#include "i18n/file_texts.h"
#include "protocol/commands.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QDropEvent>
#include <QFileDialog>
#include <QMimeData>
#include <QTimer>

#include <algorithm>

namespace app {
namespace {

const QString kOptions = QStringLiteral("Options");
const QString kReadOnConnect = QStringLiteral("ReadOnConnect");

QString fileText(const i18n::PerLanguage<std::string_view>& t, int language) {
    const std::string_view s = i18n::inLanguage(t, i18n::isLanguage(language) ? language : 2);
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

// The one local file a drag carries, or nothing.
QString draggedFile(const QMimeData* data) {
    if (data == nullptr || !data->hasUrls() || data->urls().size() != 1 ||
        !data->urls().front().isLocalFile()) {
        return QString();
    }
    return data->urls().front().toLocalFile();
}

} // namespace

void TFMain::buildConfigMenu() {
    const auto& widths = StatusPanels::kPanelWidths;
    const int left = widths[0] + widths[1] + widths[2];
    // Of the last panel only its start lies inside the window (the panels are wider than the
    // status bar); the button takes that part.
    const int width = std::min(widths[3], StatusBar->width() - left) - 2;
    configMenu_ = new ConfigMenu(this, StatusBar, QRect(left + 1, 3, width, 18));
    connect(configMenu_, &ConfigMenu::openRequested, this,
            [this] { runGuarded([this] { chooseConfigToOpen(); }); });
    connect(configMenu_, &ConfigMenu::saveAsRequested, this,
            [this] { runGuarded([this] { chooseConfigToSave(); }); });
    connect(configMenu_, &ConfigMenu::recentChosen, this,
            [this](const QString& path) { runGuarded([&] { openConfiguration(path); }); });
    connect(configMenu_, &ConfigMenu::readOnConnectToggled, this,
            [this] { readOnConnectChanged_ = true; });
    setAcceptDrops(true);
    // The edits take dropped text; a dropped file goes to the window instead.
    for (int f = 0; f < protocol::kEditFieldCount; ++f) {
        editor::editFor(*this, protocol::EditField(f))->installEventFilter(this);
    }
}

void TFMain::applyFileTexts(int language) {
    configMenu_->retranslate(language);
    applyHistoryTexts(language);
    showHeldMark();
}

bool TFMain::openConfiguration(const QString& path, bool remember) {
    const int language = siLang1.activeLanguage();
    const configfiles::OpenedConfig opened = configfiles::openConfigFile(path);
    if (!opened.form) {
        const i18n::FileTexts& t = i18n::fileTexts();
        QString reason = fileText(t.unreadable, language);
        if (opened.fault == configfiles::OpenFault::TooLarge) {
            reason = fileText(t.tooLarge, language).arg(keptconfig::kMaxConfigFileSize / 1024);
        } else if (opened.fault == configfiles::OpenFault::Bad) {
            reason = fileText(t.badField, language).arg(opened.detail);
        } else if (remember) {
            recent_.remove(path);
            configMenu_->setRecentFiles(recent_.files());
        }
        showWarningBox(
            this, fileText(t.openTitle, language),
            fileText(t.openFailed, language).arg(QDir::toNativeSeparators(path), reason));
        return false;
    }
    editor::showForm(*this, RowControls, *opened.form);
    if (opened.device.baudIndex) {
        mod_br->setCurrentIndex(*opened.device.baudIndex);
    }
    if (opened.device.contrast) {
        power_bar->setValue(*opened.device.contrast);
    }
    if (remember) {
        recent_.use(path);
        configMenu_->setRecentFiles(recent_.files());
    }
    showHeldMark();
    return true;
}

// The panels checked as "Save settings" checks them, with its corrections and marks; nothing
// when an edit is no number (the keyboard then lands on it).
std::optional<protocol::SettingsBytes> TFMain::checkedPanels() {
    protocol::WorkModeForm form = editor::readForm(*this, RowControls);
    const protocol::SaveOutcome outcome = protocol::checkAndBuild(form);
    editor::applyMarks(*this, form, outcome);
    if (!outcome.block) {
        if (editor::ClickEdit* refused = editor::firstRefused(*this, outcome)) {
            refused->setFocus(Qt::OtherFocusReason);
        }
    }
    return outcome.block;
}

bool TFMain::saveConfigurationAs(const QString& path) {
    const auto block = checkedPanels();
    return block && writeConfiguration(path, *block);
}

bool TFMain::writeConfiguration(const QString& path, const protocol::SettingsBytes& block) {
    keptconfig::DeviceSettings device;
    const int baud = mod_br->currentIndex();
    if (baud >= 0 && baud < int(protocol::kBaudRates.size())) {
        device.baudIndex = baud;
    }
    device.contrast = power_bar->value();
    if (!configfiles::saveConfigFile(path, block, device)) {
        const int language = siLang1.activeLanguage();
        const i18n::FileTexts& t = i18n::fileTexts();
        showWarningBox(this, fileText(t.saveTitle, language),
                       fileText(t.saveFailed, language).arg(QDir::toNativeSeparators(path)));
        return false;
    }
    recent_.use(path);
    configMenu_->setRecentFiles(recent_.files());
    return true;
}

namespace {

QStringList nameFilters(int language) {
    const i18n::FileTexts& t = i18n::fileTexts();
    return {fileText(t.filterConfigs, language), fileText(t.filterAll, language)};
}

QString startFolder(const configfiles::RecentFiles& recent) {
    return recent.lastFolder().isEmpty() ? QDir::homePath() : recent.lastFolder();
}

} // namespace

void TFMain::chooseConfigToOpen(const QString& folder) {
    const int language = siLang1.activeLanguage();
    QFileDialog dialog(this, fileText(i18n::fileTexts().openTitle, language),
                       folder.isEmpty() ? startFolder(recent_) : folder);
    dialog.setObjectName(QStringLiteral("OpenConfigDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters(nameFilters(language));
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) {
        openConfiguration(dialog.selectedFiles().front());
    }
}

// The panels are checked before a file is asked for: panels that cannot be saved ask for none.
void TFMain::chooseConfigToSave() {
    const auto block = checkedPanels();
    if (!block) {
        return;
    }
    const int language = siLang1.activeLanguage();
    QFileDialog dialog(this, fileText(i18n::fileTexts().saveTitle, language), startFolder(recent_));
    dialog.setObjectName(QStringLiteral("SaveConfigDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QLatin1String(configfiles::kConfigExtension));
    dialog.setNameFilters(nameFilters(language));
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) {
        writeConfiguration(dialog.selectedFiles().front(), *block);
    }
}

// A right click on the window's free area (a group box, a panel, a label) opens the menu
// there; the controls keep their own clicks. The menu key opens it at its button.
void TFMain::contextMenuEvent(QContextMenuEvent* event) {
    if (event->reason() == QContextMenuEvent::Keyboard) {
        configMenu_->popUpAtButton();
        event->accept();
        return;
    }
    QWidget* under = childAt(event->pos());
    if (qobject_cast<QAbstractButton*>(under) != nullptr ||
        qobject_cast<QComboBox*>(under) != nullptr ||
        qobject_cast<QAbstractSlider*>(under) != nullptr) {
        event->ignore();
        return;
    }
    configMenu_->popUpAt(event->globalPos());
    event->accept();
}

void TFMain::dragEnterEvent(QDragEnterEvent* event) {
    if (!draggedFile(event->mimeData()).isEmpty()) {
        event->acceptProposedAction();
    }
}

// The file opens once the drop has ended, so that a message box about it does not hold the
// drag source waiting.
void TFMain::dropEvent(QDropEvent* event) {
    const QString path = draggedFile(event->mimeData());
    if (path.isEmpty()) {
        return;
    }
    event->acceptProposedAction();
    QTimer::singleShot(0, this, [this, path] { runGuarded([&] { openConfiguration(path); }); });
}

// A file dragged over an edit is the window's, not text for the edit.
bool TFMain::fileDragOverEdit(QObject* watched, QEvent* event) {
    if (!qobject_cast<editor::ClickEdit*>(watched)) {
        return false;
    }
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto* drag = static_cast<QDragMoveEvent*>(event);
        if (draggedFile(drag->mimeData()).isEmpty()) {
            return false;
        }
        drag->acceptProposedAction();
        return true;
    }
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        if (draggedFile(drop->mimeData()).isEmpty()) {
            return false;
        }
        dropEvent(drop);
        return true;
    }
    default:
        return false;
    }
}

// The recent files and the option, as config.ini holds them.
void TFMain::loadFileOptions(const config::IniValues& ini) {
    recent_.load(ini);
    configMenu_->setRecentFiles(recent_.files());
    QAction* option = configMenu_->readOnConnectAction();
    const QSignalBlocker quiet(option);
    option->setChecked(ini.readInteger(kOptions, kReadOnConnect, 0) == 1);
}

// Only what this run changed is stored: a run that used no file and left the option alone
// writes config.ini as it always did.
void TFMain::storeFileOptions(std::vector<config::IniFile::Entry>& entries) const {
    if (readOnConnectChanged_) {
        const bool on = configMenu_->readOnConnectAction()->isChecked();
        entries.push_back(
            {kOptions, kReadOnConnect, on ? QStringLiteral("1") : QStringLiteral("0")});
    }
    if (recent_.changed()) {
        const auto recent = recent_.entries();
        entries.insert(entries.end(), recent.begin(), recent.end());
    }
}

bool TFMain::readsOnConnect() const {
    return configMenu_->readOnConnectAction()->isChecked();
}

} // namespace app
