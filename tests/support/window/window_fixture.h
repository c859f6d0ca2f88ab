#pragma once
// A window on a virtual bus, with its config.ini and the history of its displays in a
// temporary folder and its error boxes recorded instead of shown.
#include "app/main_window.h"
#include "link/virtual/virtual_bus.h"
#include "support/reports.h"

#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <vector>

namespace testsupport {

struct ErrorBoxes {
    ErrorBoxes();
    ~ErrorBoxes();
    QStringList texts;
};

class WindowFixture {
public:
    // Writes iniContents into config.ini first unless it is null. serviceMode: the window as
    // started for service, with the diagnostics box shown.
    explicit WindowFixture(const char* iniContents = nullptr, bool serviceMode = false);
    ~WindowFixture();

    app::TFMain& window() { return *window_; }
    hidlink::VirtualBus& bus() { return bus_; }
    QString iniPath() const { return dir_.filePath(QStringLiteral("config.ini")); }
    QString historyRoot() const { return dir_.filePath(QStringLiteral("history")); }
    QString iniText() const;
    const QStringList& errorBoxes() const { return boxes_.texts; }

    // Plugs a device and lets the device change run.
    std::string plug(const hidlink::VirtualDevice& desc = {});
    void unplug(const std::string& id);
    // Lets queued events (device changes, delivered reports) run.
    void settle();

    // Output reports written to a device since the last call.
    std::vector<std::vector<std::uint8_t>> takeWritten(const std::string& id);

    // Delivers one whole input report (report ID first) and waits until the window handled it.
    void answer(const std::string& id, std::vector<std::uint8_t> report);

    // Destroys the window (closing it first, which writes config.ini).
    void closeWindow();

private:
    ErrorBoxes boxes_;
    QTemporaryDir dir_;
    hidlink::VirtualBus bus_;
    std::unique_ptr<app::TFMain> window_;
};

// Presses a button through its handler and waits until the window handled the display's
// answer (2 s at most).
void pressAndWait(app::TFMain& w, void (app::TFMain::*handler)());

// The texts of ListBox1's items, in order.
QStringList listed(const app::TFMain& w);

} // namespace testsupport
