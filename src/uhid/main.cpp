// tarvik-uhid-display: a display made through Linux's /dev/uhid, answering every command with
// the simulated display model, so that the real HID stack (hidraw, hidapi, udev) can be tested
// without the hardware. See usageText() for the options.
#include "sim/simulated_display.h"
#include "uhid/uhid_front_end.h"
#include "uhid/uhid_options.h"

#include <csignal>
#include <cstdio>

namespace {

volatile std::sig_atomic_t stopRequested = 0;

void onStopSignal(int) {
    stopRequested = 1;
}

} // namespace

int main(int argc, char** argv) {
    std::string error;
    const auto options = uhid::parseOptions({argv + 1, argv + argc}, &error);
    if (!options) {
        std::fprintf(stderr, "tarvik-uhid-display: %s\n%s", error.c_str(), uhid::usageText());
        return 2;
    }
    if (options->help) {
        std::fputs(uhid::usageText(), stdout);
        return 0;
    }
    // The stop signals stay blocked except while the front end waits, so that none is lost
    // between a check of the flag and the wait.
    sigset_t stopSignals;
    sigset_t waitMask;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    sigprocmask(SIG_BLOCK, &stopSignals, &waitMask);
    sigdelset(&waitMask, SIGTERM);
    sigdelset(&waitMask, SIGINT);
    struct sigaction action {};
    action.sa_handler = onStopSignal;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);

    sim::SimulatedDisplay model;
    uhid::FrontEnd frontEnd(*options, model, stopRequested, waitMask);
    return frontEnd.run();
}
