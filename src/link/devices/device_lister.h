#pragma once
// Lists a backend's devices on a thread of the link, never on the window's: a listing asks each
// device for its product string and may wait on a device that is slow to answer. The finished
// list is handed to the receiver's thread (the window's) through a mailbox, one call per
// listing, in the order the listings ended.
//
// Requests that arrive while a listing runs fold into one more listing after it: however many
// notices come, at most one listing runs and at most one more is asked for, so nothing is
// queued without bound and the last list handed over was made after the last request.
//
// The list does not hang on the system's notices alone. After a listing that left a device out
// (the backend says so), and for as long as the owner keeps rechecking on (a link that failed
// while its device was still listed), the lister lists again by itself after a pause that
// starts at kFirstRecheck and doubles up to kLastRecheck. A notice or request in between lists
// at once as before; the pauses start again from the first once nothing is left to recheck.
#include "link/contract/hid_backend.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

class QThread;

namespace hidlink {

class ThreadMailbox;

class DeviceLister {
public:
    static constexpr std::chrono::milliseconds kFirstRecheck{250};
    static constexpr std::chrono::milliseconds kLastRecheck{8000};

    // Called on the receiver's thread with each finished list.
    using Listed = std::function<void(std::vector<HidDeviceInfo> present)>;

    // backend must outlive this object; its enumerate() runs on the lister's thread.
    DeviceLister(HidBackend& backend, QThread* receiver, Listed listed);
    // Interrupts a listing in progress (HidBackend::interruptListing) and waits for it to end;
    // lists not yet handed over are dropped.
    ~DeviceLister();

    DeviceLister(const DeviceLister&) = delete;
    DeviceLister& operator=(const DeviceLister&) = delete;

    // Asks for a listing; safe from any thread, never waits.
    void request();
    // What a device notice calls: a request that is also counted as a notice (noticesSeen). It
    // stays safe after this object has gone (it then does nothing): a notice raised on another
    // thread may still be on its way while the lister is destroyed.
    std::function<void()> requester() const;
    // How many notices have come through requester() so far.
    int noticesSeen() const;

    // While on, every listing is followed by another after the pause of the back-off. Safe from
    // any thread.
    void setRechecking(bool on);

    // How many listings have started so far (for tests of the folding).
    int listingsStarted() const;
    // Whether a listing is asked for, runs, or has ended and its list not yet been handled. A
    // recheck waiting for its time does not count.
    bool busy() const;

private:
    void run();

    // What the lister's thread and the requests share.
    struct State {
        std::mutex mutex;
        std::condition_variable wake;
        bool wanted = false;
        bool stopping = false;
        bool running = false;
        bool rechecking = false; // the owner asks for rechecks
        bool leftOut = false;    // the latest listing left a device out
        std::optional<std::chrono::steady_clock::time_point> recheckAt;
        std::chrono::milliseconds pause = kFirstRecheck;
        int started = 0;
        int posted = 0;
        int handled = 0;
        int notices = 0;
        void request();
        bool waitForListing(std::unique_lock<std::mutex>& lock);
        void scheduleRecheck();
    };

    HidBackend& backend_;
    Listed listed_;
    std::unique_ptr<ThreadMailbox> mailbox_;
    std::shared_ptr<State> state_ = std::make_shared<State>();
    std::thread thread_; // last: starts once everything above is set up
};

} // namespace hidlink
