// TFMain: what the display's answers do to the window. Only fixed offsets of RxBuffer are
// read, never the length of the latest report.
#include "app/main_window.h"
#include "editor/panel_logic.h"
#include "protocol/commands.h"
#include "protocol/diagnostics.h"
#include "protocol/settings_block.h"

#include <QLocale>

#include <span>

namespace app {

void TFMain::dispatchResponse() {
    const std::uint8_t code = RxBuffer[0];
    const auto status = protocol::statusTextId(code);
    if (code >= protocol::kCommandCount) {
        return;
    }
    switch (static_cast<protocol::Command>(code)) {
    case protocol::Command::ReadSettings:
        editor::showSettings(
            *this, RowControls,
            protocol::decodeSettings(std::span(RxBuffer).first<protocol::kSettingsBlockSize>()));
        break;
    case protocol::Command::ReadBaudRate:
        mod_br->setCurrentIndex(RxBuffer[1]);
        break;
    case protocol::Command::ReadDiagnostics:
        showDiagnostics();
        break;
    case protocol::Command::ReadContrast:
        power_bar->setValue(RxBuffer[1]);
        break;
    default:
        break;
    }
    if (status) {
        const QString answer = siLang1.getTextOrDefault(
            QString::fromLatin1(status->data(), qsizetype(status->size())));
        StatusBar->setPanelText(0, answer);
        StatusBar->announce(answer);
    }
    learnFromAnswer();
}

void TFMain::showDiagnostics() {
    const protocol::DiagnosticsReport report =
        protocol::decodeDiagnostics(std::span(RxBuffer).first<protocol::kDiagnosticsReportSize>());
    std::copy(report.temperatures.begin(), report.temperatures.end(), LastTemperatures.begin());
    const std::string separator = QLocale().decimalPoint().toStdString();
    const auto lines = protocol::diagnosticsLines(
        report,
        [this](std::string_view id) {
            return siLang1.getTextOrDefault(QString::fromLatin1(id.data(), qsizetype(id.size())))
                .toStdString();
        },
        separator);
    // The box is emptied and gets the fifteen lines; setting them at once lays the text out
    // once instead of fifteen times.
    QStringList text;
    for (const std::string& line : lines) {
        text << QString::fromStdString(line);
    }
    DebugMemo->setPlainText(text.join(QLatin1Char('\n')));
}

} // namespace app
