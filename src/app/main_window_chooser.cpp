// TFMain: the choice among several displays plugged in at once. The window takes the last
// display of its list, as it always has, unless the user picked another in the drop-down list
// that stands where the connection panel is while two or more displays are plugged in; the pick
// is kept by the display's identity (see chooser/display_choice.h).
#include "app/error_box.h"
#include "app/main_window.h"
#include "link/contract/link_log.h"
#include "link/contract/readable_identity.h"

#include <QLabel>

namespace app {
namespace {

std::vector<chooser::Candidate> candidatesOf(const std::vector<hidlink::HidDevice*>& displays) {
    std::vector<chooser::Candidate> out;
    out.reserve(displays.size());
    for (const hidlink::HidDevice* dev : displays) {
        out.push_back({hidlink::readableIdentity(dev->info()), dev->path()});
    }
    return out;
}

} // namespace

// Over the connection panel's label, in its place and size; hidden until two displays are
// plugged in.
void TFMain::buildDisplayChooser() {
    DisplayChooser = new chooser::DisplayChooser(StatusBar);
    DisplayChooser->setGeometry(StatusBar->panel(1)->geometry());
    connect(DisplayChooser, &chooser::DisplayChooser::chosen, this,
            [this](int index) { runGuarded([this, index] { onDisplayChosen(index); }); });
}

// Takes the display the choice picks among those matched by this device change; every other
// one is left without a data handler.
void TFMain::takeChosenDisplay(const std::vector<hidlink::HidDevice*>& displays) {
    const std::vector<chooser::Candidate> candidates = candidatesOf(displays);
    const int taken = displayChoice_.pick(candidates);
    for (int i = 0; i < static_cast<int>(displays.size()); ++i) {
        if (i != taken) {
            displays[static_cast<std::size_t>(i)]->setDataHandler(nullptr);
            qCDebug(hidlink::linkLog).noquote()
                << "not taken:" << QString::fromStdString(candidates[std::size_t(i)].path)
                << "(another display is chosen)";
        }
    }
    if (taken >= 0) {
        takeDisplay(displays[static_cast<std::size_t>(taken)]);
    }
    offeredDisplays_ = displays;
    DisplayChooser->offer(candidates, taken);
}

// The user picked another display: the window talks to it from now on, and takes it again
// whenever a display of its identity is plugged in.
void TFMain::onDisplayChosen(int index) {
    if (index < 0 || index >= static_cast<int>(offeredDisplays_.size())) {
        return;
    }
    hidlink::HidDevice* dev = offeredDisplays_[static_cast<std::size_t>(index)];
    displayChoice_.choose(candidatesOf({dev}).front());
    if (dev == CurrentDevice) {
        return;
    }
    const QString connectionBefore = StatusBar->panelText(1);
    forgetCurrentDevice();
    takeDisplay(dev);
    qCInfo(hidlink::linkLog).noquote() << "display chosen:" << QString::fromStdString(dev->path());
    if (StatusBar->panelText(1) != connectionBefore) {
        StatusBar->announce(StatusBar->panelText(1));
    }
}

} // namespace app
