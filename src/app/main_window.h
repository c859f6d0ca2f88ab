#pragma once
// TFMain: the one window of the tool. It owns every control as a named member, the device
// controller and the translator, and its handlers delegate to the editor, protocol and link
// layers.
#include "app/qt_texts.h"
#include "app/status_bar.h"
#include "chooser/display_chooser.h"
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
#include <vector>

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
    QListWidget* ListBox1 = nullptr;
    StatusPanels* StatusBar = nullptr;
    QGroupBox* GroupBox4 = nullptr;
    QGroupBox* GroupBox1 = nullptr;
    QPlainTextEdit* DebugMemo = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QPushButton* BitBtn2 = nullptr;
    i18n::LanguageCombo* siLangCombo1 = nullptr;
    hidlink::DeviceController* JvHidDeviceController1 = nullptr;
    // Where the connection panel is: the choice among two or more displays plugged in.
    chooser::DisplayChooser* DisplayChooser = nullptr;
    i18n::Translator siLang1{"TFMain"};

    QString IniFileName;
    bool Connected = false;
    hidlink::HidDevice* CurrentDevice = nullptr;
    std::array<std::uint8_t, kRxBufferSize> RxBuffer{};
    std::array<std::int16_t, 3> LastTemperatures{};
    editor::RowControlsTable RowControls{};

    // Handlers, as the form binds them.
    void FormCreate();
    void FormClose();
    bool JvHidDeviceController1Enumerate(hidlink::HidDevice& HidDev, int Idx);
    void JvHidDeviceController1DeviceChange();
    void SendCommand(const std::uint8_t* payload, std::uint32_t length);
    void HidDataReceived(hidlink::HidDevice& HidDev, std::uint8_t ReportID,
                         const std::uint8_t* Data, std::uint16_t Size);
    void BitBtn1Click();
    void BitBtn2Click();
    void BitBtn3Click();
    void BitBtn4Click();
    void BitBtn5Click();
    void BitBtn6Click();
    void DebugMemoClick();
    void power_barChange();
    void mode1_activeClick();
    void mode2_activeClick();
    void mode3_activeClick();
    void rowActiveClick(const editor::RowGroups& panel, int row); // m1_activeClick ... ms4_...
    void s_adresChange(editor::ClickEdit* Sender);
    void siLangCombo1Change();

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
    // The choice among several displays (main_window_chooser.cpp).
    void buildDisplayChooser();
    void takeChosenDisplay(const std::vector<hidlink::HidDevice*>& displays);
    void onDisplayChosen(int index);
    void showAccessHint();
    void applyAccessTexts(int language);
    void focusCheckedMode();

    hidlink::HidBackend& backend_;
    WindowOptions options_;
    // Under a Wayland platform the window takes no stored position and writes none back.
    const bool keepsStoredPosition_;
    QtTexts qtTexts_; // Qt's own texts in the chosen language
    // Set on a screen too small for the window: the controls then lie in it.
    QScrollArea* scroller_ = nullptr;
    bool frameCounted_ = false; // the window manager's frame has been counted in the place
    chooser::DisplayChoice displayChoice_;
    std::vector<hidlink::HidDevice*> offeredDisplays_; // in the chooser's order
};

} // namespace app
