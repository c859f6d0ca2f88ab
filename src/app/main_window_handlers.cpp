// TFMain: the handlers of the editor's controls, the command buttons and the language picker.
#include "app/error_box.h"
#include "app/main_window.h"
#include "app/tab_order.h"
#include "editor/form_bridge.h"
#include "editor/panel_logic.h"
#include "protocol/commands.h"
#include "protocol/save_form.h"
#include "protocol/string_ids.h"

#include <QMouseEvent>

namespace app {
namespace {

using protocol::Command;

// Connects a signal to a handler of the window; an exception it lets escape goes to the
// error box.
template <typename Sender, typename Signal, typename Handler>
void bind(Sender* sender, Signal signal, TFMain* window, Handler handler) {
    // The generic lambda accepts whatever arguments the signal carries and drops them; handlers
    // read the controls instead. With window as the context object, the connection ends when the
    // window is destroyed.
    QObject::connect(sender, signal, window,
                     [window, handler](auto&&...) { runGuarded([&] { handler(window); }); });
}

} // namespace

// Needs the controls and the device controller to exist already, and must run once: a second call
// would connect each handler twice.
void TFMain::connectHandlers() {
    bind(JvHidDeviceController1, &hidlink::DeviceController::deviceChange, this,
         [](TFMain* w) { w->JvHidDeviceController1DeviceChange(); });
    bind(BitBtn1, &QPushButton::clicked, this, [](TFMain* w) { w->BitBtn1Click(); });
    bind(BitBtn2, &QPushButton::clicked, this, [](TFMain* w) { w->BitBtn2Click(); });
    bind(BitBtn3, &QPushButton::clicked, this, [](TFMain* w) { w->BitBtn3Click(); });
    bind(BitBtn4, &QPushButton::clicked, this, [](TFMain* w) { w->BitBtn4Click(); });
    bind(BitBtn5, &QPushButton::clicked, this, [](TFMain* w) { w->BitBtn5Click(); });
    bind(BitBtn6, &QPushButton::clicked, this, [](TFMain* w) { w->BitBtn6Click(); });
    bind(power_bar, &QSlider::valueChanged, this, [](TFMain* w) { w->power_barChange(); });
    bind(siLangCombo1, &i18n::LanguageCombo::languagePicked, this,
         [](TFMain* w) { w->siLangCombo1Change(); });
    connectEditorHandlers();
}

// A mode button runs its handler when it becomes checked (by a click or from code); a row
// check box whenever its state changes; an edit's click handler on a mouse click only.
void TFMain::connectEditorHandlers() {
    const std::pair<QRadioButton*, void (TFMain::*)()> modes[] = {
        {mode1_active, &TFMain::mode1_activeClick},
        {mode2_active, &TFMain::mode2_activeClick},
        {mode3_active, &TFMain::mode3_activeClick},
    };
    for (const auto& [button, handler] : modes) {
        // toggled also fires for the button that goes off, so a switch from mode 1 to mode 2
        // raises it twice and only mode 2's handler runs.
        connect(button, &QRadioButton::toggled, this, [this, handler = handler](bool on) {
            if (on) {
                runGuarded([&] { (this->*handler)(); });
                // Outside the guard, so the tab stop moves even when the handler has thrown.
                tabStopOnCheckedMode(this);
            }
        });
    }
    // A table of its own, because the RowControls member is still empty here: the constructor
    // calls FormCreate, which fills it, after connecting.
    const editor::RowControlsTable rows = editor::fillRowControls(*this);
    for (const editor::RowGroups* panel : {&editor::kMasterGroups, &editor::kMasterSlaveGroups}) {
        for (int r = 0; r < protocol::kRegisterRows; ++r) {
            connect(editor::rowCheck(rows, panel->active, r), &QCheckBox::toggled, this,
                    [this, panel, r] { runGuarded([&] { rowActiveClick(*panel, r); }); });
        }
    }
    for (int f = 0; f < protocol::kEditFieldCount; ++f) {
        editor::ClickEdit* edit = editor::editFor(*this, protocol::EditField(f));
        connect(edit, &editor::ClickEdit::clicked, this,
                [this, edit] { runGuarded([&] { s_adresChange(edit); }); });
    }
}

bool TFMain::eventFilter(QObject* watched, QEvent* event) {
    if (fileDragOverEdit(watched, event)) {
        return true;
    }
    // A left click asks for the report; a right click opens the context menu and sends nothing.
    if (watched == DebugMemo->viewport() && event->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        runGuarded([this] { DebugMemoClick(); });
    }
    return QWidget::eventFilter(watched, event);
}

void TFMain::BitBtn1Click() {
    protocol::WorkModeForm form = editor::readForm(*this, RowControls);
    const protocol::SaveOutcome outcome = protocol::checkAndBuild(form);
    editor::applyMarks(*this, form, outcome);
    if (outcome.block) {
        SendCommand(outcome.block->data(), std::uint32_t(outcome.block->size()));
        if (Connected) {
            held_.sent(*outcome.block); // known once the display confirms it
        }
    } else if (editor::ClickEdit* refused = editor::firstRefused(*this, outcome)) {
        refused->setFocus(Qt::OtherFocusReason); // the keyboard lands where the fix is needed
    }
}

// Only hands over the request. The answer arrives later through HidDataReceived, and
// dispatchResponse fills the controls from it; with no display connected the click sends nothing.
void TFMain::BitBtn2Click() {
    const auto payload = protocol::readCommand(Command::ReadSettings);
    SendCommand(payload.data(), payload.size());
}

void TFMain::BitBtn3Click() {
    const auto payload = protocol::saveBaudRatePayload(mod_br->currentIndex());
    SendCommand(payload.data(), payload.size());
}

// Byte 1 of the answer is taken as the list index, so a 3 there selects the fourth entry of
// mod_br.
void TFMain::BitBtn4Click() {
    const auto payload = protocol::readCommand(Command::ReadBaudRate);
    SendCommand(payload.data(), payload.size());
}

void TFMain::BitBtn5Click() {
    const auto payload = protocol::saveContrastPayload(power_bar->value());
    SendCommand(payload.data(), payload.size());
}

// The answer sets power_bar, and a changed value then updates the label through power_barChange.
void TFMain::BitBtn6Click() {
    const auto payload = protocol::readCommand(Command::ReadContrast);
    SendCommand(payload.data(), payload.size());
}

void TFMain::DebugMemoClick() {
    const auto payload = protocol::readCommand(Command::ReadDiagnostics);
    SendCommand(payload.data(), payload.size());
}

void TFMain::power_barChange() {
    power_label->setText(editor::contrastLabelText(power_bar->value()));
}

void TFMain::mode1_activeClick() {
    editor::selectModePanel(*this, 1);
}
void TFMain::mode2_activeClick() {
    editor::selectModePanel(*this, 2);
}
void TFMain::mode3_activeClick() {
    editor::selectModePanel(*this, 3);
}

void TFMain::rowActiveClick(const editor::RowGroups& panel, int row) {
    editor::followRowCheck(RowControls, panel, row);
}

// Resets the background of the clicked edit alone; its value is not checked here.
void TFMain::s_adresChange(editor::ClickEdit* Sender) {
    Sender->setColor(editor::clWindow);
}

void TFMain::siLangCombo1Change() {
    siLang1.activate(siLangCombo1->currentIndex() + 1);
    StatusBar->setPanelText(1, text(Connected ? ids::Connected : ids::Disconnected));
    StatusBar->setPanelText(0, QString());
    showAccessHint();
}

} // namespace app
