#pragma once
// A bound on how long the end of the process may take once the window has closed.
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace app {

// Qt 6.4's Wayland platform can wait for good while the application object closes its
// connection (its event thread waits in wl_display_read_events for a read that the main
// thread, which is joining it, never finishes): the window is gone and the process never ends.
// When armed, this ends the process with the given status if it is still running after the
// limit; destroyed before then, it ends nothing. Declared before the application object, it
// outlives that object's destruction and so bounds it. By then the window has stored
// everything it keeps, so cutting the rest short loses nothing.
class TeardownLimit {
public:
    TeardownLimit() = default;
    TeardownLimit(const TeardownLimit&) = delete;
    TeardownLimit& operator=(const TeardownLimit&) = delete;
    ~TeardownLimit();

    void arm(std::chrono::milliseconds limit, int status);

private:
    std::mutex mutex_;
    std::condition_variable ended_;
    bool done_ = false;
    std::thread watch_;
};

} // namespace app
