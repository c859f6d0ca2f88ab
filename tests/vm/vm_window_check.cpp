// vm_window_check: runs inside the test virtual machine, headless (QT_QPA_PLATFORM=offscreen),
// with the window on the system's HID devices, against tarvik-uhid-display. What the user sees
// in the status bar, and what the window's link does underneath:
//
//   replug                     the display (--unplug-after, --replug-after) goes and comes back:
//                              "Connected", an answer, "Disconnected", "Connected" again.
//   quick-replug held PID      the connected display is destroyed and created again within a few
//                              milliseconds (SIGUSR1 to the display PID) while the window holds
//                              it open: the window connects to the new device and gets an answer.
//   quick-replug no-access PID the same while the window lists the display without access (node
//                              mode 000; the new node may be opened): connects, gets an answer.
//   change-event               a display listed without access whose node becomes 0666,
//                              followed by a "change" uevent (what `udevadm trigger` sends),
//                              connects without being plugged in again.
//   idle                       a connected display with nothing to say: the link's threads sleep.
//   gadget-settings            over the USB gadget display (vm_gadget_display): read and save
//                              settings.
//   gadget-stall PID           the gadget (PID of vm_gadget_display) stops taking data while the
//                              window sends and another HID device comes and goes: the window's
//                              thread never waits; answers once the gadget takes data again.
//   gadget-unplug PID          the gadget is unplugged during a stuck write: "Disconnected", and
//                              the display plugged in again answers.
//   two-serials SN1 SN2        two displays with these serial numbers: both offered by serial,
//                              the other one picked with the keyboard answers.
//
// Prints one "CHECK <name>: PASS|FAIL <details>" line per check; exits 0 only when all pass.
// Every wait is bounded.
#include "app/main_window.h"
#include "startup/backend_choice.h"
#include "uhid/uhid_node.h"
#include "vm_check_support.h"
#include "vm_gadget_checks.h"
#include "vm_thread_wakes.h"
#include "vm_window_probe.h"
#include "vm_window_serials.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using testsupport::Checks;
using testsupport::kVmWaitMs;
using testsupport::waitProcessingEvents;
using testsupport::WindowProbe;

// How long the idle link is watched, and the most sleeps its threads may add meanwhile: a
// reading thread that waits in 100 ms slices adds about 30.
constexpr int kIdleMs = 3000;
constexpr long long kIdleWakeBound = 10;

// The hidraw node of the display's plug number n (tarvik-uhid-display names each plug's uniq
// after its process and the plug count).
std::optional<std::string> nodeOfPlug(pid_t display, int n) {
    return uhid::findHidrawNode("tarvik-uhid-" + std::to_string(display) + "-" + std::to_string(n));
}

std::unique_ptr<app::TFMain> makeWindow(hidlink::HidBackend& backend) {
    app::WindowOptions options;
    options.iniFileName = QDir::temp().filePath(QStringLiteral("vm-window-config.ini"));
    auto w = std::make_unique<app::TFMain>(backend, options);
    w->show();
    return w;
}

void runReplug(Checks& checks, app::TFMain& w) {
    WindowProbe probe(w);
    // Each wait ends before its report describes what was seen.
    bool ok = probe.waitForLink(true);
    checks.report("window-connected", ok, probe.describe());
    std::string d;
    ok = probe.readSettings(&d);
    checks.report("window-read-settings", ok, d);
    ok = probe.waitForLink(false);
    checks.report("window-disconnected", ok, probe.describe());
    ok = probe.waitForLink(true);
    checks.report("window-reconnected", ok, probe.describe());
}

// The display is destroyed and created again at once; the window must end on the new device
// and a command must be answered there.
void runQuickReplug(Checks& checks, app::TFMain& w, bool held, pid_t display) {
    WindowProbe probe(w);
    std::string d;
    if (held) {
        bool ok = probe.waitForLink(true);
        checks.report("held-connected", ok, probe.describe());
        ok = ok && probe.readSettings(&d);
        checks.report("held-read-settings", ok, d);
        if (!ok) {
            return;
        }
    } else if (!probe.waitForNoAccess()) {
        checks.report("listed-without-access", false, probe.describe());
        return;
    } else {
        checks.report("listed-without-access", true, probe.describe());
    }
    const std::string oldNode = probe.currentPath();
    ::kill(display, SIGUSR1);
    std::optional<std::string> newNode;
    const bool replugged = waitProcessingEvents(
        [&] {
            newNode = nodeOfPlug(display, 2);
            return newNode && !nodeOfPlug(display, 1);
        },
        kVmWaitMs);
    checks.report("display-replugged", replugged,
                  "node before " + oldNode + ", after " + newNode.value_or("none"));
    if (!replugged) {
        return;
    }
    const bool onNew = probe.waitForLinkOn(*newNode);
    checks.report("connected-to-new-device", onNew, probe.describe());
    const bool answered = onNew && probe.readSettings(&d);
    checks.report("read-settings-on-new-device", answered, onNew ? d : "not connected");
}

// Gives the node the access an installed udev rule would and sends the "change" uevent that
// `udevadm trigger` sends (a write of "change" to the device's uevent file).
bool grantAccess(const std::string& node, std::string* details) {
    const std::string uevent =
        "/sys/class/hidraw/" + node.substr(node.find_last_of('/') + 1) + "/uevent";
    if (::chmod(node.c_str(), 0666) != 0) {
        *details = "chmod 0666 " + node + " failed";
        return false;
    }
    std::ofstream out(uevent);
    out << "change";
    out.flush();
    *details = node + " mode 0666, \"change\" written to " + uevent;
    return static_cast<bool>(out);
}

void runChangeEvent(Checks& checks, app::TFMain& w) {
    WindowProbe probe(w);
    bool ok = probe.waitForNoAccess();
    checks.report("listed-without-access", ok, probe.describe());
    if (!ok) {
        return;
    }
    const std::string node = probe.currentPath();
    std::string d;
    ok = grantAccess(node, &d);
    checks.report("access-given", ok, d);
    ok = ok && probe.waitForLinkOn(node);
    checks.report("connected-without-replug", ok, probe.describe());
    ok = ok && probe.readSettings(&d);
    checks.report("read-settings", ok, ok ? d : "not connected");
}

void runIdle(Checks& checks, app::TFMain& w) {
    WindowProbe probe(w);
    std::string d;
    bool ok = probe.waitForLink(true) && probe.readSettings(&d);
    checks.report("idle-connected", ok, probe.describe() + ", " + d);
    if (!ok) {
        return;
    }
    const pid_t self = ::gettid();
    const testsupport::ThreadSwitches before = testsupport::voluntarySwitches();
    QEventLoop loop; // no timer of the check's own wakes the window's thread meanwhile
    QTimer::singleShot(kIdleMs, &loop, &QEventLoop::quit);
    loop.exec();
    const testsupport::ThreadSwitches after = testsupport::voluntarySwitches();
    const long long others = testsupport::switchesSince(before, after, self);
    const long long window =
        after.contains(self) && before.contains(self) ? after.at(self) - before.at(self) : -1;
    // The window's thread slept in the event loop at least once: the counts were read.
    checks.report("idle-link-sleeps", window >= 1 && others <= kIdleWakeBound,
                  std::to_string(others) + " wake-ups of the other " +
                      std::to_string(after.size() - 1) + " thread(s) in " +
                      std::to_string(kIdleMs) + " ms (at most " + std::to_string(kIdleWakeBound) +
                      "; a 100 ms polling loop adds about 30), window's thread " +
                      std::to_string(window));
}

int usage() {
    std::fprintf(stderr, "usage: vm_window_check replug | quick-replug held|no-access PID"
                         " | change-event | idle | gadget-settings | gadget-stall PID"
                         " | gadget-unplug PID | two-serials SN1 SN2\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    const std::string mode = argc >= 2 ? argv[1] : "";
    const bool quick = mode == "quick-replug" && argc == 4 &&
                       (std::string(argv[2]) == "held" || std::string(argv[2]) == "no-access") &&
                       std::atoi(argv[3]) > 0;
    const bool gadget =
        (mode == "gadget-stall" || mode == "gadget-unplug") && argc == 3 && std::atoi(argv[2]) > 0;
    const bool serials = mode == "two-serials" && argc == 4;
    if (!(quick || gadget || serials ||
          (argc == 2 && (mode == "replug" || mode == "change-event" || mode == "idle" ||
                         mode == "gadget-settings")))) {
        return usage();
    }
    startup::Backend backend(startup::BackendChoice{});
    if (backend.backend() == nullptr) {
        std::fprintf(stderr, "vm_window_check: %s\n", qPrintable(backend.error()));
        return 1;
    }
    Checks checks;
    auto w = makeWindow(*backend.backend());
    if (quick) {
        runQuickReplug(checks, *w, std::string(argv[2]) == "held",
                       static_cast<pid_t>(std::atoi(argv[3])));
    } else if (serials) {
        testsupport::runTwoSerials(checks, *w, argv[2], argv[3]);
    } else if (mode == "replug") {
        runReplug(checks, *w);
    } else if (mode == "change-event") {
        runChangeEvent(checks, *w);
    } else if (mode == "gadget-settings") {
        testsupport::runGadgetSettings(checks, *w);
    } else if (mode == "gadget-stall") {
        testsupport::runGadgetStall(checks, *w, static_cast<pid_t>(std::atoi(argv[2])));
    } else if (mode == "gadget-unplug") {
        testsupport::runGadgetUnplug(checks, *w, static_cast<pid_t>(std::atoi(argv[2])));
    } else {
        runIdle(checks, *w);
    }
    return checks.failed() == 0 ? 0 : 1;
}
