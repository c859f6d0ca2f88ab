#include "link/devices/device_lister.h"

#include "link/contract/thread_mailbox.h"

#include <algorithm>
#include <utility>

namespace hidlink {

DeviceLister::DeviceLister(HidBackend& backend, QThread* receiver, Listed listed)
    : backend_(backend), listed_(std::move(listed)),
      mailbox_(std::make_unique<ThreadMailbox>(receiver)), thread_([this] { run(); }) {}

DeviceLister::~DeviceLister() {
    {
        const std::lock_guard lock(state_->mutex);
        state_->stopping = true;
    }
    state_->wake.notify_one();
    // A listing waiting on a device slow to answer ends now instead of when the device answers.
    backend_.interruptListing();
    thread_.join();
    backend_.resumeListing();
    mailbox_.reset(); // drops the lists not yet handed over
}

void DeviceLister::State::request() {
    {
        const std::lock_guard lock(mutex);
        wanted = true; // a request while a listing runs folds into the one after it
    }
    wake.notify_one();
}

void DeviceLister::request() {
    state_->request();
}

std::function<void()> DeviceLister::requester() const {
    return [state = state_] {
        {
            const std::lock_guard lock(state->mutex);
            ++state->notices;
        }
        state->request();
    };
}

int DeviceLister::noticesSeen() const {
    const std::lock_guard lock(state_->mutex);
    return state_->notices;
}

void DeviceLister::setRechecking(bool on) {
    {
        const std::lock_guard lock(state_->mutex);
        if (state_->rechecking == on) {
            return;
        }
        state_->rechecking = on;
        if (state_->running) {
            return; // the listing that runs schedules what follows it
        }
        state_->scheduleRecheck();
    }
    state_->wake.notify_one();
}

bool DeviceLister::busy() const {
    const std::lock_guard lock(state_->mutex);
    // With 3 posted and 2 handled, one list is still on its way.
    return state_->wanted || state_->running || state_->posted != state_->handled;
}

int DeviceLister::listingsStarted() const {
    const std::lock_guard lock(state_->mutex);
    return state_->started;
}

// Waits until a listing is asked for or a recheck is due; false when the lister stops. The
// recheck may be called off or moved while the lister waits for it: its time is looked at
// again after every wake-up.
bool DeviceLister::State::waitForListing(std::unique_lock<std::mutex>& lock) {
    while (!wanted && !stopping) {
        if (!recheckAt) {
            wake.wait(lock);
            continue;
        }
        const auto at = *recheckAt;
        if (wake.wait_until(lock, at) == std::cv_status::timeout && recheckAt == at) {
            wanted = true; // the pause is over
        }
    }
    return !stopping;
}

// After a listing (or a change of rechecking): when a recheck is called for, the next one comes
// after the current pause, and the pause after it is twice as long, up to kLastRecheck.
void DeviceLister::State::scheduleRecheck() {
    if (!rechecking && !leftOut) {
        recheckAt.reset();
        pause = kFirstRecheck;
        return;
    }
    recheckAt = std::chrono::steady_clock::now() + pause;
    pause = std::min(pause * 2, kLastRecheck);
}

void DeviceLister::run() {
    State& s = *state_;
    std::unique_lock lock(s.mutex);
    while (s.waitForListing(lock)) {
        s.wanted = false;
        s.running = true;
        s.recheckAt.reset(); // this listing is the recheck
        ++s.started;
        lock.unlock();
        std::vector<HidDeviceInfo> present = backend_.enumerate();
        const bool leftOut = backend_.leftDevicesOut();
        lock.lock();
        s.running = false;
        if (s.stopping) {
            return;
        }
        s.leftOut = leftOut;
        s.scheduleRecheck();
        ++s.posted;
        // Posted under the lock: the destructor takes it before it drops the mailbox.
        mailbox_->post([this, present = std::move(present)]() mutable {
            {
                const std::lock_guard handledLock(state_->mutex);
                ++state_->handled;
            }
            listed_(std::move(present));
        });
    }
}

} // namespace hidlink
