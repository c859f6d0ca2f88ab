#pragma once
// TFMain: the one window of the tool. It owns every control as a named member, the device
// controller and the translator, and its handlers delegate to the editor, protocol and link
// layers.
#include "app/qt_texts.h"
#include "app/status_bar.h"
#include "editor/device_settings_controls.h"
#include "editor/row_controls.h"
#include "editor/work_mode_controls.h"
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

namespace app {

struct WindowOptions {
    QString iniFileName;      // empty: config.ini beside the executable (or the user's folder)
    bool serviceMode = false; // shows the service box with the diagnostics lines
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

signals:
    // Raised after each input report has been handled (for tools and tests that wait on it).
    void responseHandled();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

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
    void showAccessHint();
    void applyAccessTexts(int language);
    void focusCheckedMode();

    hidlink::HidBackend& backend_;
    WindowOptions options_;
    // True under a Wayland platform, where the compositor places the window: the window then
    // takes no stored position and writes none back.
    const bool compositorPlacesWindow_;
    QtTexts qtTexts_; // Qt's own texts in the chosen language
    // Set on a screen too small for the window: the controls then lie in it.
    QScrollArea* scroller_ = nullptr;
    bool frameCounted_ = false; // the window manager's frame has been counted in the place
};

} // namespace app
