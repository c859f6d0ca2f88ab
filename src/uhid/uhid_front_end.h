#pragma once
// The display on /dev/uhid: creates the device, answers the kernel's events from the simulated
// display model, and unplugs and plugs the device again when the options or a signal ask for it.
#include "uhid/uhid_events.h"
#include "uhid/uhid_options.h"

#include <chrono>
#include <csignal>
#include <optional>
#include <string>

namespace uhid {

class FrontEnd {
public:
    // The caller's signal handlers set the flags: stop ends run(), replug unplugs the device at
    // once and plugs it in again after the re-plug delay. waitMask is the signal mask to wait
    // with (the signals are blocked outside the wait, so none is missed).
    struct Flags {
        volatile std::sig_atomic_t& stop;
        volatile std::sig_atomic_t& replug;
    };
    FrontEnd(const Options& options, sim::SimulatedDisplay& model, Flags flags,
             const sigset_t& waitMask);
    ~FrontEnd(); // unplugs the device and closes /dev/uhid

    // Runs until a stop signal; returns the process exit code (0, or 1 on a failure, which is
    // reported on standard error).
    int run();

private:
    using Clock = std::chrono::steady_clock;

    bool plug();
    bool unplug();
    bool handleOneEvent();
    bool onStarted();
    void armUnplug();
    bool replugNow();
    bool runDeadlines();
    int waitTimeoutMs() const;
    bool writeEvent(const uhid_event& ev);

    Options options_;
    Responder responder_;
    Flags flags_;
    sigset_t waitMask_;
    int fd_ = -1;
    bool plugged_ = false;
    bool unplugDone_ = false; // the one unplug the options ask for has happened
    int plugCount_ = 0;
    std::string uniq_;
    std::optional<Clock::time_point> unplugAt_;
    std::optional<Clock::time_point> replugAt_;
};

} // namespace uhid
