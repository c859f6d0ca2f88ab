#pragma once
// TFMain: the one window of the tool. It owns every control as a named member, the device
// controller and the translator, and its handlers delegate to the editor, protocol and link
// layers.
#include "app/config_menu.h"
#include "app/qt_texts.h"
#include "app/status_bar.h"
#include "chooser/display_chooser.h"
#include "configfiles/recent_files.h"
#include "editor/device_settings_controls.h"
#include "editor/row_controls.h"
#include "editor/work_mode_controls.h"
#include "heldstate/held_settings.h"
#include "history/history_store.h"
#include "i18n/translator.h"
#include "i18n/ui/language_combo.h"
#include "link/devices/device_controller.h"

#include <QGroupBox>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QWidget>

#include <array>
#include <cstdint>
#include <vector>

class QAction;

namespace app {

struct WindowOptions {
    QString iniFileName;      // empty: config.ini beside the executable (or the user's folder)
    bool serviceMode = false; // shows the service box with the diagnostics lines
    QString configFile;       // a configuration file to open once the window runs
    // Where the states learned of each display are kept; empty: the user's data folder.
    QString historyRoot;
};

class TFMain : public QWidget,
               public editor::WorkModeControls,
               public editor::DeviceSettingsControls {
    Q_OBJECT
public:
    static constexpr int kClientWidth = 665;
    static constexpr int kClientHeight = 537;
    static constexpr std::size_t kRxBufferSize = 132;

    TFMain(hidlink::HidBackend& backend, WindowOptions options = {}, QWidget* parent = nullptr);
    ~TFMain() override;

    // Controls of the window itself (the editor's controls come from the base structs).
    QListWidget* ListBox1 = nullptr;     // Listed HID devices (hidden behind the work-mode group)
    StatusPanels* StatusBar = nullptr;   // Status bar: answers, connection, language picker
    QGroupBox* GroupBox4 = nullptr;      // "Work mode configuration"
    QGroupBox* GroupBox1 = nullptr;      // "Device settings"
    QPlainTextEdit* DebugMemo = nullptr; // Display diagnostics (the service box)
    QPushButton* BitBtn1 = nullptr;      // "Save settings"
    QPushButton* BitBtn2 = nullptr;      // "Read settings"
    i18n::LanguageCombo* siLangCombo1 = nullptr;                 // Language picker
    hidlink::DeviceController* JvHidDeviceController1 = nullptr; // Lists and hands out devices
    // Where the connection panel is: the choice among two or more displays plugged in.
    chooser::DisplayChooser* DisplayChooser = nullptr;
    i18n::Translator siLang1{"TFMain"}; // The window's texts in the active language

    QString IniFileName;
    bool Connected = false;
    hidlink::HidDevice* CurrentDevice = nullptr;
    std::array<std::uint8_t, kRxBufferSize> RxBuffer{};
    std::array<std::int16_t, 3> LastTemperatures{};
    editor::RowControlsTable RowControls{};

    // Handlers, as the form binds them.
    void FormCreate();
    void FormClose();
    // One device of a new listing, in turn: into ListBox1.
    bool JvHidDeviceController1Enumerate(hidlink::HidDevice& HidDev, int Idx);
    void JvHidDeviceController1DeviceChange(); // The set of devices may have changed
    void SendCommand(const std::uint8_t* payload, std::uint32_t length);
    void HidDataReceived(hidlink::HidDevice& HidDev, std::uint8_t ReportID,
                         const std::uint8_t* Data, std::uint16_t Size);
    void BitBtn1Click();      // Save settings
    void BitBtn2Click();      // Read settings
    void BitBtn3Click();      // Save baud rate
    void BitBtn4Click();      // Read baud rate
    void BitBtn5Click();      // Save contrast
    void BitBtn6Click();      // Read contrast
    void DebugMemoClick();    // Asks the display for a new diagnostics report
    void power_barChange();   // The contrast moved: its "[n%]" label follows
    void mode1_activeClick(); // Slave mode chosen
    void mode2_activeClick(); // Master mode chosen
    void mode3_activeClick(); // Master - slave mode chosen
    void rowActiveClick(const editor::RowGroups& panel, int row); // m1_activeClick ... ms4_...
    void s_adresChange(editor::ClickEdit* Sender); // A click into any field clears its mark
    void siLangCombo1Change();                     // Another language picked

    // The text of a string id in the active language.
    QString text(const char* id) const;

    // Configuration files: Open fills the panels and the device settings from the file and
    // sends nothing; Save as writes what the window holds, checked as "Save settings" checks
    // it. A file that cannot be used is named in a message box. False when nothing was taken
    // or written.
    // remember: the file joins the recent files (a state of the history does not).
    bool openConfiguration(const QString& path, bool remember = true);
    bool saveConfigurationAs(const QString& path);
    ConfigMenu* configMenu() const { return configMenu_; }
    const configfiles::RecentFiles& recentFiles() const { return recent_; }
    // Whether "Save settings" is marked, and why (empty when the panels equal the display).
    QString heldMarkReason() const { return heldMark_; }
    // What the window knows the connected display holds; the display's answers change it.
    const heldstate::HeldSettings& heldSettings() const { return held_; }
    void setHeldSettings(const heldstate::HeldSettings& held) {
        held_ = held;
        showHeldMark();
    }

signals:
    // Raised after each input report has been handled (for tools and tests that wait on it).
    void responseHandled();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void buildControls();
    void connectHandlers();
    void connectEditorHandlers();
    bool loadConfig();
    void placeAt(QPoint remembered);
    bool storeSettings();
    void fitToScreen();
    void scrollContent();
    void dispatchResponse();
    void showDiagnostics();
    void forgetCurrentDevice();
    void freeListedDevices();
    void takeDisplay(hidlink::HidDevice* dev);
    // The choice among several displays (main_window_chooser.cpp).
    void buildDisplayChooser();
    void takeChosenDisplay(const std::vector<hidlink::HidDevice*>& displays);
    void onDisplayChosen(int index);
    void showAccessHint();
    void applyAccessTexts(int language);
    void focusCheckedMode();
    // Configuration files and what the display holds (main_window_files.cpp,
    // main_window_held.cpp).
    void buildConfigMenu();
    void applyFileTexts(int language);
    // folder: where the dialog starts; empty: the last folder used.
    void chooseConfigToOpen(const QString& folder = QString());
    void chooseConfigToSave();
    std::optional<protocol::SettingsBytes> checkedPanels();
    bool writeConfiguration(const QString& path, const protocol::SettingsBytes& block);
    bool fileDragOverEdit(QObject* watched, QEvent* event);
    bool readsOnConnect() const;
    void storeFileOptions(std::vector<config::IniFile::Entry>& entries) const;
    void loadFileOptions(const config::IniValues& ini);
    void watchPanels();
    void showHeldMark();
    void learnFromAnswer();
    void displayTaken();
    // The history of what each display held (main_window_history.cpp).
    void buildHistoryActions();
    void applyHistoryTexts(int language);
    QString displayIdentity() const;
    void keepInHistory(std::uint8_t answerCode);
    void showHistoryActions();
    void openPreviousSettings();

    hidlink::HidBackend& backend_;
    WindowOptions options_;
    // True under a Wayland platform, where the compositor places the window: the window then
    // takes no stored position and writes none back.
    const bool compositorPlacesWindow_;
    QtTexts qtTexts_; // Qt's own texts in the chosen language
    // Set on a screen too small for the window: the controls then lie in it.
    QScrollArea* scroller_ = nullptr;
    bool frameCounted_ = false; // the window manager's frame has been counted in the place
    ConfigMenu* configMenu_ = nullptr;
    configfiles::RecentFiles recent_;
    heldstate::HeldSettings held_;
    QString heldMark_;
    std::string heldPath_; // the node of the display the held settings belong to
    bool readOnConnectChanged_ = false;
    history::Store history_;
    QAction* previousSettings_ = nullptr;
    QAction* openHistory_ = nullptr;
    chooser::DisplayChoice displayChoice_;
    std::vector<hidlink::HidDevice*> offeredDisplays_; // in the chooser's order
};

} // namespace app
