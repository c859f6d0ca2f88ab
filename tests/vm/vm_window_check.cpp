// vm_window_check: runs inside the test virtual machine, headless (QT_QPA_PLATFORM=offscreen),
// against tarvik-uhid-display started with --unplug-after and --replug-after. The window with
// the real hidapi backend must show "Connected", get the answer to "Read settings", then show
// "Disconnected" when the display goes and "Connected" again when it comes back, as the user
// would see it in status panel 1 (texts in the window's active language).
// Prints one "CHECK <name>: PASS|FAIL <details>" line per check; exits 0 only when all pass.
#include "app/main_window.h"
#include "link/hidapi_backend.h"
#include "vm_check_support.h"

#include <QApplication>
#include <QDir>

#include <string>

namespace {

using vmcheck::waitUntil;

class WindowProbe {
public:
    explicit WindowProbe(app::TFMain& w) : w_(w) {
        QObject::connect(&w_, &app::TFMain::responseHandled, [this] { ++answers_; });
    }

    QString panel(int i) const { return w_.StatusBar->panelText(i); }
    // Panel 1's texts in the order they were seen, each change once.
    const QStringList& seen() const { return seen_; }
    int answers() const { return answers_; }

    // Waits until Connected is `connected` and panel 1 shows the matching text.
    bool waitForLink(bool connected) {
        const QString want = w_.text(connected ? "IDS_23" : "IDS_24");
        return waitUntil([&] {
            note();
            return w_.Connected == connected && panel(1) == want;
        });
    }

private:
    void note() {
        if (seen_.isEmpty() || seen_.last() != panel(1)) {
            seen_.append(panel(1));
        }
    }

    app::TFMain& w_;
    QStringList seen_;
    int answers_ = 0;
};

std::string describe(const WindowProbe& p) {
    return "panel 1: " + p.seen().join(QStringLiteral(" -> ")).toStdString();
}

} // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    hidlink::HidapiBackend backend;
    app::WindowOptions options;
    options.iniFileName = QDir::temp().filePath(QStringLiteral("vm-window-config.ini"));
    app::TFMain w(backend, options);
    w.show();
    WindowProbe probe(w);
    vmcheck::Checks checks;

    // Each wait ends before its report describes what was seen.
    bool ok = probe.waitForLink(true);
    checks.report("window-connected", ok, describe(probe));
    const int before = probe.answers();
    w.BitBtn2->click(); // "Read settings"
    ok = waitUntil([&] { return probe.answers() > before; });
    checks.report("window-read-settings", ok && probe.panel(0) == w.text("IDS_1"),
                  "panel 0: " + probe.panel(0).toStdString());
    ok = probe.waitForLink(false);
    checks.report("window-disconnected", ok, describe(probe));
    ok = probe.waitForLink(true);
    checks.report("window-reconnected", ok, describe(probe));
    return checks.failed() == 0 ? 0 : 1;
}
