#include "vm_window_serials.h"

#include "uhid/uhid_node.h"
#include "vm_window_probe.h"

#include <QTest>

namespace testsupport {
namespace {

std::string entriesOf(const app::TFMain& w) {
    std::string out;
    for (int i = 0; i < w.DisplayChooser->count(); ++i) {
        out += (i > 0 ? ", " : "") + w.DisplayChooser->itemText(i).toStdString();
    }
    return out;
}

} // namespace

void runTwoSerials(Checks& checks, app::TFMain& w, const std::string& first,
                   const std::string& second) {
    WindowProbe probe(w);
    const bool offered = waitProcessingEvents(
        [&w] {
            return w.DisplayChooser->isVisibleTo(&w) && w.DisplayChooser->count() == 2 &&
                   w.Connected;
        },
        kVmWaitMs);
    const int a = w.DisplayChooser->findText(QString::fromStdString(first));
    const int b = w.DisplayChooser->findText(QString::fromStdString(second));
    checks.report("two-serials-offered", offered && a >= 0 && b >= 0,
                  "entries: " + entriesOf(w) + ", taken " + probe.currentPath());
    const int other = w.DisplayChooser->currentIndex() == a ? b : a;
    const auto node = uhid::findHidrawNode(other == a ? first : second);
    if (!offered || other < 0 || !node) {
        checks.report("two-serials-chosen", false, "no node of the other display");
        return;
    }
    // The keyboard's way: the entry above or below the current one.
    QTest::keyClick(w.DisplayChooser,
                    other < w.DisplayChooser->currentIndex() ? Qt::Key_Up : Qt::Key_Down);
    bool ok = probe.waitForLinkOn(*node);
    checks.report("two-serials-chosen", ok, "taken " + probe.currentPath() + ", wanted " + *node);
    std::string d;
    ok = ok && probe.readSettings(&d);
    checks.report("two-serials-answer", ok, d);
}

} // namespace testsupport
