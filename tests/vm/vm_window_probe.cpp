/*
 * Works the window's buttons and waits, each time up to kVmWaitMs, for what the window then shows.
 * The link waits record panel 1's texts while they poll, so describe() tells the history up to the
 * last wait. The button waits go by a count of handled answers instead.
 */
#include "vm_window_probe.h"

#include "link/devices/hid_device.h"
#include "protocol/string_ids.h"
#include "vm_check_support.h"

#include <QPushButton>

namespace testsupport {

WindowProbe::WindowProbe(app::TFMain& w) : w_(w) {
    QObject::connect(&w_, &app::TFMain::responseHandled, [this] { ++answers_; });
}

std::string WindowProbe::currentPath() const {
    return w_.CurrentDevice ? w_.CurrentDevice->path() : std::string();
}

bool WindowProbe::waitForLink(bool connected) {
    const QString want = w_.text(connected ? ids::Connected : ids::Disconnected);
    return waitProcessingEvents(
        [&] {
            note();
            return w_.Connected == connected && panel(1) == want;
        },
        kVmWaitMs);
}

bool WindowProbe::waitForLinkOn(const std::string& node) {
    const QString connected = w_.text(ids::Connected);
    return waitProcessingEvents(
        [&] {
            note();
            // The path is compared too, since after a quick replug the window may still show
            // "Connected" for the old node.
            return w_.Connected && panel(1) == connected && currentPath() == node;
        },
        kVmWaitMs);
}

bool WindowProbe::waitForNoAccess() {
    const QString disconnected = w_.text(ids::Disconnected);
    return waitProcessingEvents(
        [&] {
            note();
            // Panel 1 alone can't tell a display without access from no display, so a current
            // device is required.
            return w_.CurrentDevice != nullptr && !w_.Connected && panel(1) == disconnected;
        },
        kVmWaitMs);
}

bool WindowProbe::readSettings(std::string* details) {
    return clickAndWait(w_.BitBtn2, ids::ParametersRead, details);
}

bool WindowProbe::saveSettings(std::string* details) {
    return clickAndWait(w_.BitBtn1, ids::ParametersSaved, details);
}

bool WindowProbe::clickAndWait(QPushButton* button, const char* expectedId, std::string* details) {
    // Taken before the click, so that only answers handled from then on end the wait.
    const int before = answers_;
    button->click();
    const bool ok = waitProcessingEvents([&] { return answers_ > before; }, kVmWaitMs);
    *details = "panel 0: " + panel(0).toStdString();
    // The first answer decides: if panel 0 then shows another text, the result is false.
    return ok && panel(0) == w_.text(expectedId);
}

std::string WindowProbe::describe() const {
    return "panel 1: " + seen_.join(QStringLiteral(" -> ")).toStdString() + ", device " +
           (currentPath().empty() ? "none" : currentPath());
}

void WindowProbe::note() {
    // Polling Disconnected, Disconnected, Connected stores two entries.
    if (seen_.isEmpty() || seen_.last() != panel(1)) {
        seen_.append(panel(1));
    }
}

} // namespace testsupport
