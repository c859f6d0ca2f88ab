#include "link/devices/read_thread.h"

#include "link/contract/link_log.h"
#include "link/contract/thread_mailbox.h"
#include "link/contract/wake_fd.h"

#include <QThread>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <vector>

namespace hidlink {

struct ReadThread::Shared {
    Shared(Deliver d, Failed f) : deliver(std::move(d)), failed(std::move(f)) {}

    // Only touched on the target's thread.
    Deliver deliver;
    Failed failed;
    bool cancelled = false;

    // Raised by stop(); the reader's read waits on it together with the device.
    WakeFd stopFd;

    // The hand-over, guarded by mutex.
    mutable std::mutex mutex;
    std::condition_variable wake;
    bool stop = false;
    bool posted = false;  // a report has been sent to the target's thread
    bool handled = false; // the target's thread has finished with it
    bool failedRead = false;
    int failure = 0;
    int readsStarted = 0;
    std::vector<std::uint8_t> report;

    // Runs on the target's thread. Whatever the handler throws, the report counts as handled,
    // so the reader goes on with the next one; the exception goes on to the event loop.
    void deliverPosted() {
        std::vector<std::uint8_t> taken;
        {
            std::lock_guard lock(mutex);
            taken.swap(report);
        }
        if (cancelled || taken.empty()) {
            return;
        }
        struct MarkHandled {
            Shared& s;
            ~MarkHandled() {
                std::lock_guard lock(s.mutex);
                s.handled = true;
                s.wake.notify_all();
            }
        } markHandled{*this};
        deliver(taken.data(), taken.size());
    }

    void failurePosted() {
        int result = 0;
        {
            std::lock_guard lock(mutex);
            result = failure;
        }
        if (!cancelled && failed) {
            failed(result);
        }
    }
};

ReadThread::ReadThread(std::shared_ptr<HidConnection> connection, std::size_t reportLength,
                       QObject* target, Deliver deliver, Failed failed)
    : shared_(std::make_shared<Shared>(std::move(deliver), std::move(failed))), target_(target),
      mailbox_(std::make_unique<ThreadMailbox>(target_->thread())) {
    thread_ = std::thread(&ReadThread::run, this, std::move(connection),
                          std::max<std::size_t>(reportLength, 1));
}

ReadThread::~ReadThread() {
    stop();
}

void ReadThread::stop() {
    if (!thread_.joinable()) {
        return;
    }
    Q_ASSERT(QThread::currentThread() == target_->thread());
    shared_->cancelled = true;
    {
        std::lock_guard lock(shared_->mutex);
        shared_->stop = true;
        shared_->wake.notify_all();
    }
    shared_->stopFd.raise();
    thread_.join();
    mailbox_.reset();
}

bool ReadThread::isWaitingForHandler() const {
    std::lock_guard lock(shared_->mutex);
    return shared_->posted && !shared_->handled && !shared_->stop;
}

bool ReadThread::hasFailed() const {
    std::lock_guard lock(shared_->mutex);
    return shared_->failedRead;
}

int ReadThread::readsStarted() const {
    std::lock_guard lock(shared_->mutex);
    return shared_->readsStarted;
}

void ReadThread::run(std::shared_ptr<HidConnection> connection, std::size_t reportLength) {
    std::vector<std::uint8_t> buf(reportLength);
    const auto startRead = [this] {
        std::lock_guard lock(shared_->mutex);
        ++shared_->readsStarted;
        return !shared_->stop;
    };
    if (!shared_->stopFd.valid()) {
        reportFailure(kLinkFailed); // nothing to wait on: never read
        return;
    }
    while (startRead()) {
        const int n = connection->read(buf.data(), buf.size(), shared_->stopFd.fd());
        if (n < 0) {
            reportFailure(n);
            return;
        }
        if (n > 0) {
            // Never trust a count beyond the buffer.
            handOver(buf.data(), std::min(static_cast<std::size_t>(n), buf.size()));
        }
    }
}

// Tells the target once, then waits for the stop: a failed device is never read again.
void ReadThread::reportFailure(int result) {
    {
        std::lock_guard lock(shared_->mutex);
        if (shared_->stop) {
            return;
        }
        qCInfo(linkLog) << "read failed:" << (result == kLinkGone ? "device gone" : "error")
                        << "- reading stops until the device list is looked at again";
        shared_->failedRead = true;
        shared_->failure = result;
    }
    mailbox_->post([shared = shared_] { shared->failurePosted(); });
    std::unique_lock lock(shared_->mutex);
    shared_->wake.wait(lock, [this] { return shared_->stop; });
}

void ReadThread::handOver(const std::uint8_t* report, std::size_t length) {
    {
        std::lock_guard lock(shared_->mutex);
        if (shared_->stop) {
            return;
        }
        shared_->report.assign(report, report + length);
        shared_->handled = false;
    }
    mailbox_->post([shared = shared_] { shared->deliverPosted(); });
    std::unique_lock lock(shared_->mutex);
    shared_->posted = true;
    shared_->wake.wait(lock, [this] { return shared_->handled || shared_->stop; });
    shared_->posted = false;
}

} // namespace hidlink
