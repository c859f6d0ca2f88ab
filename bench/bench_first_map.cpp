// Times one start of a window program from outside, as a user sees it: from the spawn to the
// first window the X server maps, then the peak resident memory and the libraries mapped a
// fixed time after the spawn. The program is then ended (SIGTERM).
//   bench_first_map HOLD_MS COMMAND [ARG ...]
// Prints one line: first_map_ms=... peak_rss_kb=... libraries=N network=0|1
// Needs an X server without a window manager (Xvfb): the first top-level MapNotify on the root
// is the program's window.
#include <xcb/xcb.h>

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <string>
#include <thread>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kTimeoutMs = 20000;

double msSince(Clock::time_point t) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

// Waits for a MapNotify of a child of the root; false on time-out or a lost server.
bool waitForFirstMap(xcb_connection_t* c, xcb_window_t root, Clock::time_point start) {
    pollfd p{xcb_get_file_descriptor(c), POLLIN, 0};
    while (msSince(start) < kTimeoutMs) {
        while (xcb_generic_event_t* e = xcb_poll_for_event(c)) {
            const bool mapped = (e->response_type & 0x7f) == XCB_MAP_NOTIFY &&
                                reinterpret_cast<xcb_map_notify_event_t*>(e)->event == root;
            std::free(e);
            if (mapped) {
                return true;
            }
        }
        if (xcb_connection_has_error(c) || poll(&p, 1, 50) < 0) {
            return false;
        }
    }
    return false;
}

long peakRssKb(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("VmHWM:", 0) == 0) {
            return std::stol(line.substr(6));
        }
    }
    return -1;
}

// The shared objects mapped, by path.
std::set<std::string> librariesOf(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/maps");
    std::set<std::string> libs;
    std::string line;
    while (std::getline(in, line)) {
        const auto slash = line.find('/');
        if (slash != std::string::npos && line.find(".so", slash) != std::string::npos) {
            libs.insert(line.substr(slash));
        }
    }
    return libs;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3 || std::atoi(argv[1]) <= 0) {
        std::fprintf(stderr, "usage: bench_first_map HOLD_MS COMMAND [ARG ...]\n");
        return 2;
    }
    const int holdMs = std::atoi(argv[1]);
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "bench_first_map: no X server\n");
        return 1;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_request_check(c, xcb_change_window_attributes_checked(c, root, XCB_CW_EVENT_MASK, &mask));

    const auto start = Clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[2], nullptr, nullptr, argv + 2, environ) != 0) {
        std::fprintf(stderr, "bench_first_map: cannot start %s\n", argv[2]);
        return 1;
    }
    const bool mapped = waitForFirstMap(c, root, start);
    const double firstMapMs = msSince(start);
    std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(holdMs - msSince(start)));
    const long peak = peakRssKb(pid);
    const auto libs = librariesOf(pid);
    bool network = false;
    for (const auto& l : libs) {
        network = network || l.find("libQt6Network") != std::string::npos;
    }
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
    xcb_disconnect(c);
    if (!mapped) {
        std::fprintf(stderr, "bench_first_map: no window was mapped\n");
        return 1;
    }
    std::printf("first_map_ms=%.2f peak_rss_kb=%ld libraries=%zu network=%d\n", firstMapMs, peak,
                libs.size(), network ? 1 : 0);
    return 0;
}
