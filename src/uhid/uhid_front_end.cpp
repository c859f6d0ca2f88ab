/*
 * Runs a simulated display as a uhid device in a single-threaded loop. Each round waits for a
 * kernel event, a signal or the next deadline, then handles at most one event, a re-plug request
 * and the deadlines that are due. Kernel events go through the responder, whose answers are
 * written back to the same descriptor. Unplugging and plugging are driven by two optional time
 * points, which both the loop and the wait's time-out read. Steps return false after reporting a
 * failure, which ends the loop with exit code 1.
 */
#include "uhid/uhid_front_end.h"

#include "uhid/uhid_node.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace uhid {
namespace {

// How long the hidraw node may take to appear after the kernel started the device.
constexpr auto kNodeWait = std::chrono::seconds(5);
constexpr auto kNodePoll = std::chrono::milliseconds(10);

void say(const std::string& line) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

// Prints the text for the current errno, so a caller whose failure did not come from a system call
// sets errno first.
void complain(const std::string& what) {
    std::fprintf(stderr, "tarvik-uhid-display: %s: %s\n", what.c_str(), std::strerror(errno));
}

} // namespace

FrontEnd::FrontEnd(const Options& options, sim::SimulatedDisplay& model, Flags flags,
                   const sigset_t& waitMask)
    : options_(options), responder_(model), flags_(flags), waitMask_(waitMask) {}

FrontEnd::~FrontEnd() {
    // The destroy event needs the open descriptor, so it is written before the close.
    if (plugged_) {
        unplug();
    }
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

int FrontEnd::run() {
    fd_ = ::open("/dev/uhid", O_RDWR | O_CLOEXEC);
    if (fd_ < 0) {
        complain("cannot open /dev/uhid");
        return 1;
    }
    if (!plug()) {
        return 1;
    }
    while (!flags_.stop) {
        pollfd p{fd_, POLLIN, 0};
        const int timeoutMs = waitTimeoutMs();
        // Splits milliseconds for ppoll: 1500 becomes 1 s and 500,000,000 ns. With a negative
        // time-out the value is not used.
        timespec ts{timeoutMs / 1000, (timeoutMs % 1000) * 1'000'000L};
        // ppoll installs waitMask_ and waits as one atomic step, so a signal that became pending
        // earlier interrupts the wait instead of being slept through.
        const int n = ::ppoll(&p, 1, timeoutMs < 0 ? nullptr : &ts, &waitMask_);
        // EINTR means a signal handler ran; n is then -1, so no event is read and control goes on
        // to the flags.
        if (n < 0 && errno != EINTR) {
            complain("waiting for /dev/uhid");
            return 1;
        }
        if (n > 0 && !handleOneEvent()) {
            return 1;
        }
        if (flags_.replug && !replugNow()) {
            return 1;
        }
        if (!runDeadlines()) {
            return 1;
        }
    }
    return 0;
}

bool FrontEnd::plug() {
    // Counted before the name is built, so each plug without a fixed serial gets its own id:
    // process 4321 uses tarvik-uhid-4321-1, then tarvik-uhid-4321-2. A count above 1 also tells
    // onStarted() that this is a re-plug.
    ++plugCount_;
    // The unique id is also how the front end finds its own hidraw node.
    uniq_ = !options_.serial.empty()
                ? options_.serial
                : "tarvik-uhid-" + std::to_string(::getpid()) + "-" + std::to_string(plugCount_);
    DeviceIdentity id = options_.identity;
    id.uniq = uniq_;
    if (!writeEvent(makeCreate(id))) {
        return false;
    }
    plugged_ = true;
    return true;
}

bool FrontEnd::unplug() {
    // Cleared before the write, so that the destructor does not send a second destroy event if
    // this one fails.
    plugged_ = false;
    if (!writeEvent(makeDestroy())) {
        return false;
    }
    say("unplugged");
    return true;
}

bool FrontEnd::handleOneEvent() {
    uhid_event ev;
    std::memset(&ev, 0, sizeof ev); // a short event counts as zero-extended
    const ssize_t n = ::read(fd_, &ev, sizeof ev);
    if (n < 0) {
        if (errno == EINTR || errno == EAGAIN) {
            return true;
        }
        complain("reading /dev/uhid");
        return false;
    }
    if (static_cast<std::size_t>(n) < sizeof ev.type) {
        return true;
    }
    if (ev.type == UHID_START && !onStarted()) {
        return false;
    }
    // Each of these events sets the deadline anew: with a delay of 500 ms, an open at 0 ms and an
    // output report at 300 ms put the unplug at 800 ms.
    if (ev.type == UHID_OPEN || ev.type == UHID_OUTPUT || ev.type == UHID_SET_REPORT) {
        armUnplug();
    }
    for (const uhid_event& answer : responder_.respond(ev)) {
        if (!writeEvent(answer)) {
            return false;
        }
    }
    return true;
}

// The kernel has bound a driver; the hidraw node follows at once. Once it is there (and made
// unusable when asked), the device is ready for programs.
bool FrontEnd::onStarted() {
    const auto deadline = Clock::now() + kNodeWait;
    std::optional<std::string> node;
    while (!(node = findHidrawNode(uniq_)) && Clock::now() < deadline) {
        std::this_thread::sleep_for(kNodePoll);
    }
    if (!node) {
        // Running out of time leaves no errno of its own; complain() prints this one.
        errno = ETIMEDOUT;
        complain("no hidraw node appeared for the device");
        return false;
    }
    const bool replugged = plugCount_ > 1;
    // From the second plug on, replugNodeMode wins if given; otherwise noAccess gives mode 0, and
    // without either the node keeps the mode it has.
    const std::optional<int> mode =
        replugged && options_.replugNodeMode
            ? options_.replugNodeMode
            : (options_.noAccess ? std::optional<int>(0) : std::nullopt);
    if (mode && ::chmod(node->c_str(), static_cast<mode_t>(*mode)) != 0) {
        complain("cannot set the mode of " + *node);
        return false;
    }
    // Printed after the mode is set, so a program that waits for this line meets the node in its
    // final state.
    say("ready " + *node);
    return true;
}

void FrontEnd::armUnplug() {
    if (options_.unplugAfterMs && !unplugDone_) {
        unplugAt_ = Clock::now() + std::chrono::milliseconds(*options_.unplugAfterMs);
    }
}

// Destroys the device now and creates it again after the re-plug delay (at once for 0): the
// kernel sees the device leave and a new one come.
bool FrontEnd::replugNow() {
    flags_.replug = 0;
    // The device may already be away, waiting for its re-plug; then only the delay starts again.
    if (plugged_ && !unplug()) {
        return false;
    }
    // A deadline armed for the old device must not unplug the new one.
    unplugAt_.reset();
    replugAt_ = Clock::now() + std::chrono::milliseconds(options_.replugAfterMs.value_or(0));
    return runDeadlines();
}

bool FrontEnd::runDeadlines() {
    const auto now = Clock::now();
    if (unplugAt_ && now >= *unplugAt_) {
        unplugAt_.reset();
        unplugDone_ = true;
        if (!unplug()) {
            return false;
        }
        // Without a re-plug delay the device stays away, but the loop keeps running and a re-plug
        // signal can still bring it back.
        if (options_.replugAfterMs) {
            replugAt_ = now + std::chrono::milliseconds(*options_.replugAfterMs);
        }
    }
    // With a delay of 0, replugAt_ equals now, so the device is plugged in again in this same
    // call.
    if (replugAt_ && now >= *replugAt_) {
        replugAt_.reset();
        return plug();
    }
    return true;
}

int FrontEnd::waitTimeoutMs() const {
    const std::optional<Clock::time_point> next = unplugAt_ ? unplugAt_ : replugAt_;
    if (!next) {
        // run() turns a negative value into a wait without a time-out.
        return -1;
    }
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(*next - Clock::now()).count();
    // The cast drops fractions, so 1 ms is added to avoid waking just before the deadline: 2.7 ms
    // left gives 2, then 3. A deadline already past gives 1.
    return static_cast<int>(std::max<long long>(left, 0) + 1);
}

bool FrontEnd::writeEvent(const uhid_event& ev) {
    const std::size_t size = wireSize(ev);
    for (;;) {
        const ssize_t n = ::write(fd_, &ev, size);
        if (n == static_cast<ssize_t>(size)) {
            return true;
        }
        if (n < 0 && errno == EINTR) {
            continue;
        }
        // A short write sets no errno, so one is supplied for the message. The rest is not sent
        // on, because uhid takes each write as a whole event.
        if (n >= 0) {
            errno = EIO;
        }
        complain("writing to /dev/uhid");
        return false;
    }
}

} // namespace uhid
