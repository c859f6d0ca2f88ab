#include "app/main_window.h"

#include "app/accessible_interfaces.h"
#include "app/application.h"
#include "app/error_box.h"
#include "app/pictures.h"
#include "app/tab_order.h"
#include "config/config_location.h"
#include "config/config_log.h"
#include "config/ini_file.h"
#include "editor/control_factory.h"
#include "history/history_root.h"
#include "i18n/languages.h"
#include "i18n/ui/apply_translation.h"
#include "protocol/string_ids.h"
#include "version.h"
#include "widgets/drop_down_list.h"

#include <QCloseEvent>
#include <QTimer>

namespace app {
namespace {

const QString kCaption = QStringLiteral("Tarvik-MODBUS PC - ");
const QString kVersion = QString::fromStdString(version::shortText());
const QString kOptions = QStringLiteral("Options");
const QString kScreenTop = QStringLiteral("ScreenTop");
const QString kScreenLeft = QStringLiteral("ScreenLeft");
const QString kLanguage = QStringLiteral("Language");
constexpr int kPickerFromRight = 115;
constexpr int kPickerTop = 2;

QFont designFont() {
    QFont f(QStringLiteral("Tahoma"));
    f.setPixelSize(11);
    return f;
}

QString unableToWrite(const QString& path) {
    return QStringLiteral("Unable to write to %1").arg(path);
}

} // namespace

TFMain::TFMain(hidlink::HidBackend& backend, WindowOptions options, QWidget* parent)
    : QWidget(parent), backend_(backend), options_(std::move(options)),
      compositorPlacesWindow_(onWayland()),
      history_(options_.historyRoot.isEmpty() ? history::defaultHistoryRoot()
                                              : options_.historyRoot) {
    setObjectName(QStringLiteral("TFMain"));
    setFont(designFont());
    setWindowIcon(programIcon());
    setFixedSize(kClientWidth, kClientHeight);
    widgets::installAccessibleControls();
    installAccessibleInterfaces();
    buildControls();
    buildConfigMenu();
    buildHistoryActions();
    applyAccessTexts(siLang1.activeLanguage());
    applyFileTexts(siLang1.activeLanguage());
    siLang1.setApplyHook([this](int language) {
        i18n::applyTranslation(this, language);
        applyAccessTexts(language);
        applyFileTexts(language);
        qtTexts_.use(language);
    });
    JvHidDeviceController1 = new hidlink::DeviceController(backend_, this);
    connectHandlers();
    watchPanels();
    runGuarded([this] { FormCreate(); });
    fitToScreen();
    applyTabOrder(this);
    focusCheckedMode();
    if (!options_.configFile.isEmpty()) {
        // Once the window runs, so that a message box about the file stands over it.
        QTimer::singleShot(
            0, this, [this] { runGuarded([this] { openConfiguration(options_.configFile); }); });
    }
}

TFMain::~TFMain() {
    // The controller goes first: it stops every reading thread before any control is gone,
    // so no report can reach a window being destroyed.
    CurrentDevice = nullptr;
    delete JvHidDeviceController1;
    JvHidDeviceController1 = nullptr;
}

void TFMain::buildControls() {
    using namespace editor;
    ListBox1 = new QListWidget(this);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    ListBox1->setGeometry(422, 22, 121, 65);

    StatusBar = new StatusPanels(this);
    StatusBar->setGeometry(0, 513, kClientWidth, 24);

    GroupBox4 = makeGroup(this, "GroupBox4", "Work mode configuration", 8, 0, 657, 401);
    GroupBox4->setAutoFillBackground(true); // it covers ListBox1
    buildWorkModeControls(GroupBox4, *this);
    BitBtn1 = makeButton(GroupBox4, "BitBtn1", "Save settings", savePicture(), 347, 351, 141, 39);
    BitBtn2 = makeButton(GroupBox4, "BitBtn2", "Read settings", readPicture(), 494, 351, 141, 39);
    siLangCombo1 = new i18n::LanguageCombo(GroupBox4);
    siLangCombo1->setGeometry(55, 353, 100, 22);
    siLangCombo1->setCurrentIndex(i18n::kLanguageEnglish - 1);

    GroupBox1 = makeGroup(this, "GroupBox1", "Device settings", 8, 407, 655, 100);
    buildDeviceSettingsControls(GroupBox1, *this, savePicture(), readPicture());

    DebugMemo = new QPlainTextEdit(this);
    DebugMemo->setObjectName(QStringLiteral("DebugMemo"));
    DebugMemo->setGeometry(481, 425, 172, 71);
    DebugMemo->setReadOnly(true);
    DebugMemo->setLineWrapMode(QPlainTextEdit::NoWrap);
    DebugMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    DebugMemo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    DebugMemo->viewport()->installEventFilter(this);

    // The fonts are the same in both languages, so in force from the start, and before the
    // status bar's list of displays is made in it: a font set later goes down to every control
    // that a control holds, and a list told of a new font builds its popup there and then.
    i18n::applyFonts(this);
    buildDisplayChooser();
}

QString TFMain::text(const char* id) const {
    return siLang1.getTextOrDefault(QString::fromLatin1(id));
}

void TFMain::FormCreate() {
    setWindowTitle(kCaption + kVersion);
    DebugMemo->hide();
    RowControls = editor::fillRowControls(*this);
    siLangCombo1->setParent(StatusBar);
    siLangCombo1->move(StatusBar->width() - kPickerFromRight, kPickerTop);
    siLangCombo1->show();
    IniFileName = options_.iniFileName.isEmpty() ? config::configFilePath() : options_.iniFileName;
    if (!loadConfig()) {
        return;
    }
    siLang1.activate(siLangCombo1->currentIndex() + 1);
    if (options_.serviceMode) {
        setWindowTitle(kCaption + kVersion + text(ids::ServiceVersion));
        DebugMemo->show();
    }
}

// Creates config.ini with its start values when missing (unless a copy that a writer ending
// early kept beside it can take its name again), then takes the stored position and
// language. A stored language other than 0 or 1 names no picker entry: the window then keeps
// the language it is designed in, English, and the picker shows it.
bool TFMain::loadConfig() {
    config::IniFile ini(IniFileName);
    if (!ini.exists() && ini.takeBackKeptCopy()) {
        qCDebug(config::lcConfig) << "took back the copy kept beside" << IniFileName;
    }
    if (!ini.exists()) {
        const bool written =
            ini.writeIntegers(kOptions, {{kScreenTop, 0}, {kScreenLeft, 0}, {kLanguage, 0}});
        qCDebug(config::lcConfig) << (written ? "created" : "could not create") << IniFileName;
        if (!written) {
            showErrorBox(unableToWrite(IniFileName));
            // The top left corner, said explicitly: a window without a position of its own
            // is placed where the window manager likes.
            if (!compositorPlacesWindow_) {
                move(0, 0);
            }
            return false;
        }
    }
    const config::IniValues values = ini.readAll();
    const int top = values.readInteger(kOptions, kScreenTop, 0);
    const int left = values.readInteger(kOptions, kScreenLeft, 0);
    placeAt(QPoint(left, top));
    const int language = values.readInteger(kOptions, kLanguage, 2);
    const bool known = language >= 0 && language < i18n::kNumLanguages;
    siLangCombo1->setCurrentIndex(known ? language : i18n::kLanguageEnglish - 1);
    loadFileOptions(values);
    qCDebug(config::lcConfig) << "read" << IniFileName << "top" << top << "left" << left
                              << "language" << language;
    return true;
}

void TFMain::FormClose() {
    const bool written = storeSettings();
    if (!written) {
        showErrorBox(unableToWrite(IniFileName));
    }
}

// Position and language in one rewrite of config.ini. Under a compositor that places the
// window, the stored edges stay as they are.
bool TFMain::storeSettings() {
    config::IniFile::Integers values;
    if (!compositorPlacesWindow_) {
        values = {{kScreenTop, pos().y()}, {kScreenLeft, pos().x()}};
    }
    values.emplace_back(kLanguage, siLangCombo1->currentIndex());
    std::vector<config::IniFile::Entry> more;
    storeFileOptions(more);
    bool written = false;
    if (more.empty()) {
        written = config::IniFile(IniFileName).writeIntegers(kOptions, values);
    } else {
        std::vector<config::IniFile::Entry> entries;
        for (const auto& [key, value] : values) {
            entries.push_back({kOptions, key, QString::number(value)});
        }
        entries.insert(entries.end(), more.begin(), more.end());
        written = config::IniFile(IniFileName).writeEntries(entries);
    }
    qCDebug(config::lcConfig) << (written ? "wrote" : "could not write") << IniFileName << "top"
                              << pos().y() << "left" << pos().x() << "language"
                              << siLangCombo1->currentIndex()
                              << (compositorPlacesWindow_ ? "(position kept as stored)" : "");
    return written;
}

void TFMain::closeEvent(QCloseEvent* event) {
    runGuarded([this] { FormClose(); });
    event->accept();
}

} // namespace app
