// tarvik-uhid-display: a display made through Linux's /dev/uhid, answering every command with
// the simulated display model, so that the real HID stack (hidraw, hidapi, udev) can be tested
// without the hardware. See usageText() for the options.
#include "sim/simulated_display.h"
#include "uhid/uhid_descriptor.h"
#include "uhid/uhid_front_end.h"
#include "uhid/uhid_options.h"

#include <csignal>
#include <cstdio>

namespace {

volatile std::sig_atomic_t stopRequested = 0;
volatile std::sig_atomic_t replugRequested = 0;

void onStopSignal(int) {
    stopRequested = 1;
}

void onReplugSignal(int) {
    replugRequested = 1;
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
    if (options->printDescriptor) {
        const auto rd = uhid::displayReportDescriptor();
        return std::fwrite(rd.data(), 1, rd.size(), stdout) == rd.size() && std::fflush(stdout) == 0
                   ? 0
                   : 1;
    }
    // The signals stay blocked except while the front end waits, so that none is lost between
    // a check of its flag and the wait.
    sigset_t handled;
    sigset_t waitMask;
    sigemptyset(&handled);
    for (const int sig : {SIGTERM, SIGINT, SIGUSR1}) {
        sigaddset(&handled, sig);
    }
    sigprocmask(SIG_BLOCK, &handled, &waitMask);
    for (const int sig : {SIGTERM, SIGINT, SIGUSR1}) {
        sigdelset(&waitMask, sig);
        struct sigaction action {};
        action.sa_handler = sig == SIGUSR1 ? onReplugSignal : onStopSignal;
        sigaction(sig, &action, nullptr);
    }

    sim::SimulatedDisplay model;
    uhid::FrontEnd frontEnd(*options, model, {stopRequested, replugRequested}, waitMask);
    return frontEnd.run();
}
