// vm_gadget_display: the display's side of the USB gadget in the test virtual machine. The
// configfs gadget (made by the VM steps, with the display's report descriptor) is a real USB HID
// device on the machine's own USB bus (dummy_hcd); this program plugs it in by binding it to
// the bus, reads the output reports the host sends from /dev/hidg0 and answers each one with the
// simulated display model, as the display does.
//
// Usage: vm_gadget_display GADGET_DIR
// Signals: SIGUSR1 stops taking output reports (the gadget's few receive buffers fill, then the
// host's writes wait for the USB time-out), SIGUSR2 takes them again, SIGHUP unplugs the gadget
// (or plugs it in again, taking reports), SIGTERM ends (unplugged). It prints "ready /dev/hidgN"
// on each plug, "stalled", "taking" and "unplugged" as it goes, and one line per failure.
#include "sim/simulated_display.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

volatile std::sig_atomic_t stopRequested = 0;
volatile std::sig_atomic_t stallRequested = 0;
volatile std::sig_atomic_t resumeRequested = 0;
volatile std::sig_atomic_t replugRequested = 0;

void onSignal(int sig) {
    switch (sig) {
    case SIGUSR1:
        stallRequested = 1;
        break;
    case SIGUSR2:
        resumeRequested = 1;
        break;
    case SIGHUP:
        replugRequested = 1;
        break;
    default:
        stopRequested = 1;
    }
}

void say(const std::string& line) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

void complain(const std::string& what) {
    std::printf("failed: %s: %s\n", what.c_str(), std::strerror(errno));
    std::fflush(stdout);
}

bool writeText(const std::string& file, const std::string& text) {
    std::ofstream out(file);
    out << text << '\n';
    out.flush();
    return static_cast<bool>(out);
}

// The name of the machine's USB device controller (dummy_hcd's), empty when there is none.
std::string firstUdc() {
    std::string name;
    if (DIR* dir = ::opendir("/sys/class/udc")) {
        while (const dirent* e = ::readdir(dir)) {
            if (e->d_name[0] != '.') {
                name = e->d_name;
                break;
            }
        }
        ::closedir(dir);
    }
    return name;
}

// Whether a signal set the flag since the last look; clears it. The signals are blocked
// while this runs.
bool taken(volatile std::sig_atomic_t& flag) {
    if (flag == 0) {
        return false;
    }
    flag = 0;
    return true;
}

class Gadget {
public:
    explicit Gadget(std::string dir) : dir_(std::move(dir)) {}
    ~Gadget() { unplug(); }

    bool plug() {
        const std::string udc = firstUdc();
        if (udc.empty() || !writeText(dir_ + "/UDC", udc)) {
            complain("binding the gadget to " + (udc.empty() ? "a UDC" : udc));
            return false;
        }
        // The function's node appears once the gadget is bound.
        for (int i = 0; i < 500 && fd_ < 0; ++i) {
            fd_ = ::open("/dev/hidg0", O_RDWR | O_NONBLOCK | O_CLOEXEC);
            if (fd_ < 0) {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        }
        if (fd_ < 0) {
            complain("opening /dev/hidg0");
            return false;
        }
        taking_ = true;
        say("ready /dev/hidg0");
        return true;
    }

    void unplug() {
        if (fd_ < 0) {
            return;
        }
        ::close(fd_);
        fd_ = -1;
        writeText(dir_ + "/UDC", "");
        say("unplugged");
    }

    bool plugged() const { return fd_ >= 0; }
    int fd() const { return fd_; }
    bool taking() const { return taking_; }
    void setTaking(bool taking) {
        taking_ = taking;
        say(taking ? "taking" : "stalled");
    }

    // One output report in, its answer out. An answer the host does not take now (nothing
    // reads the device) is dropped, as a display's would be overwritten.
    void answerOne(sim::SimulatedDisplay& model) {
        std::uint8_t report[128];
        const ssize_t n = ::read(fd_, report, sizeof report);
        if (n <= 0) {
            if (n < 0 && errno != EAGAIN && errno != EINTR) {
                complain("reading /dev/hidg0");
            }
            return;
        }
        const std::vector<std::uint8_t> answer =
            model.handleOutputReport(report, static_cast<std::size_t>(n));
        if (!answer.empty() && ::write(fd_, answer.data(), answer.size()) < 0) {
            complain("answering on /dev/hidg0");
        }
    }

private:
    std::string dir_;
    int fd_ = -1;
    bool taking_ = false;
};

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: vm_gadget_display GADGET_DIR\n");
        return 2;
    }
    // The signals stay blocked except while waiting, so that none is lost between a look at
    // its flag and the wait.
    sigset_t handled;
    sigset_t waitMask;
    sigemptyset(&handled);
    for (const int sig : {SIGTERM, SIGINT, SIGUSR1, SIGUSR2, SIGHUP}) {
        sigaddset(&handled, sig);
    }
    sigprocmask(SIG_BLOCK, &handled, &waitMask);
    for (const int sig : {SIGTERM, SIGINT, SIGUSR1, SIGUSR2, SIGHUP}) {
        sigdelset(&waitMask, sig);
        struct sigaction action {};
        action.sa_handler = onSignal;
        sigaction(sig, &action, nullptr);
    }
    sim::SimulatedDisplay model;
    Gadget gadget(argv[1]);
    if (!gadget.plug()) {
        return 1;
    }
    while (!stopRequested) {
        // While it takes nothing it waits for signals alone.
        const bool reading = gadget.plugged() && gadget.taking();
        pollfd p{gadget.fd(), POLLIN, 0};
        const int n = ::ppoll(&p, reading ? 1 : 0, nullptr, &waitMask);
        if (n > 0 && (p.revents & POLLIN) != 0) {
            gadget.answerOne(model);
        } else if (n > 0) {
            // The host side has gone (the function reports an error): look again later.
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (taken(stallRequested) && gadget.plugged()) {
            gadget.setTaking(false);
        }
        if (taken(resumeRequested) && gadget.plugged()) {
            gadget.setTaking(true);
        }
        if (taken(replugRequested)) {
            if (gadget.plugged()) {
                gadget.unplug();
            } else if (!gadget.plug()) {
                return 1;
            }
        }
    }
    return 0;
}
