/*
 * One worker thread sleeps until a request sets a flag, calls the backend with the mutex released,
 * and posts the result to the receiver's thread. Requests, worker and handover meet in one State
 * guarded by its mutex, which requesters share so that it can outlive the lister. Destruction
 * flags the worker, joins it, then drops the mailbox.
 */
#include "link/devices/device_lister.h"

#include "link/contract/thread_mailbox.h"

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
    thread_.join();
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
    return [state = state_] { state->request(); };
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

void DeviceLister::run() {
    State& s = *state_;
    std::unique_lock lock(s.mutex);
    for (;;) {
        s.wake.wait(lock, [&s] { return s.wanted || s.stopping; });
        if (s.stopping) {
            return;
        }
        // Cleared before the backend is asked, so a request made during the listing sets it again
        // and brings another pass.
        s.wanted = false;
        s.running = true;
        ++s.started;
        lock.unlock();
        std::vector<HidDeviceInfo> present = backend_.enumerate();
        lock.lock();
        s.running = false;
        if (s.stopping) {
            return;
        }
        ++s.posted;
        // Posted under the lock: the destructor takes it before it drops the mailbox.
        mailbox_->post([this, present = std::move(present)]() mutable {
            {
                // This lock ends before listed_ runs, so the callback can call request() or busy()
                // without deadlock.
                const std::lock_guard handledLock(state_->mutex);
                ++state_->handled;
            }
            listed_(std::move(present));
        });
    }
}

} // namespace hidlink
