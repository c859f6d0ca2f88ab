#pragma once
// What the benchmarks share: a window on a virtual bus with its config.ini in a temporary
// folder, a way to wait for its next handled report, and a bare window of the same widgets.
#include "app/main_window.h"
#include "bare_window.h"
#include "link/virtual/virtual_bus.h"

#include <QTemporaryDir>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace bench {

class WindowOnBus {
public:
    WindowOnBus();
    ~WindowOnBus();

    app::TFMain& window() { return *window_; }
    hidlink::VirtualBus& bus() { return bus_; }
    // Plugs a display (or another device) and runs the device change, up to the list taken.
    std::string plug(const std::u16string& product = u"Orvalin");
    // Runs queued events until none is left.
    void settle();
    // Delivers one input report and runs the event loop until the window has handled it.
    void answer(const std::string& id, std::vector<std::uint8_t> report);
    int handled() const { return handled_; }
    // close() (FormClose through the close event), then the window's destruction; the wall
    // time of each part in seconds.
    struct CloseTimes {
        double formClose = 0;
        double teardown = 0;
    };
    CloseTimes closeAndFree();

private:
    // Runs events until the listing that a device change started has been taken.
    void awaitListing();

    QTemporaryDir dir_;
    hidlink::VirtualBus bus_;
    std::unique_ptr<app::TFMain> window_;
    int handled_ = 0;
};

// A plain QWidget holding the given widgets as children, of the window's size: what the
// toolkit costs by itself.
std::unique_ptr<QWidget> bareWindow(const Census& census);

// Reports of the display.
std::vector<std::uint8_t> settingsAnswer();
std::vector<std::uint8_t> diagnosticsAnswer();

} // namespace bench
