#include "link/devices/device_lister.h"

#include "link/contract/thread_mailbox.h"

#include <utility>

namespace hidlink {

DeviceLister::DeviceLister(HidBackend& backend, QThread* receiver, Listed listed)
    : backend_(backend), listed_(std::move(listed)),
      mailbox_(std::make_unique<ThreadMailbox>(receiver)), thread_([this] { run(); }) {}

DeviceLister::~DeviceLister() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    thread_.join();
    mailbox_.reset(); // drops the lists not yet handed over
}

void DeviceLister::request() {
    {
        const std::lock_guard lock(mutex_);
        wanted_ = true; // a request while a listing runs folds into the one after it
    }
    wake_.notify_one();
}

bool DeviceLister::busy() const {
    const std::lock_guard lock(mutex_);
    return wanted_ || running_ || posted_ != handled_;
}

int DeviceLister::listingsStarted() const {
    const std::lock_guard lock(mutex_);
    return started_;
}

void DeviceLister::run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return wanted_ || stopping_; });
        if (stopping_) {
            return;
        }
        wanted_ = false;
        running_ = true;
        ++started_;
        lock.unlock();
        std::vector<HidDeviceInfo> present = backend_.enumerate();
        lock.lock();
        running_ = false;
        if (stopping_) {
            return;
        }
        ++posted_;
        // Posted under the lock: the destructor takes it before it drops the mailbox.
        mailbox_->post([this, present = std::move(present)]() mutable {
            {
                const std::lock_guard handledLock(mutex_);
                ++handled_;
            }
            listed_(std::move(present));
        });
    }
}

} // namespace hidlink
