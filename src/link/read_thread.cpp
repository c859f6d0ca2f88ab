#include "link/read_thread.h"

#include <QThread>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

namespace hidlink {

struct ReadThread::Shared {
    explicit Shared(Deliver d) : deliver(std::move(d)) {}

    // Only touched on the target's thread.
    Deliver deliver;
    bool cancelled = false;

    // The hand-over, guarded by mutex.
    mutable std::mutex mutex;
    std::condition_variable wake;
    bool stop = false;
    bool posted = false;  // a report has been sent to the target's thread
    bool handled = false; // the target's thread has finished with it
    std::vector<std::uint8_t> report;

    // Runs on the target's thread.
    void deliverPosted() {
        std::vector<std::uint8_t> taken;
        {
            std::lock_guard lock(mutex);
            taken.swap(report);
        }
        if (cancelled || taken.empty()) {
            return;
        }
        deliver(taken.data(), taken.size());
        std::lock_guard lock(mutex);
        handled = true;
        wake.notify_all();
    }
};

// Wakes the target's thread: the reader raises the signal, the queued connection runs the
// delivery there. Deleting the courier drops every wake-up still queued for it.
class ReadThread::Courier : public QObject {
    Q_OBJECT
signals:
    void reportPosted();
};

ReadThread::ReadThread(std::shared_ptr<HidConnection> connection, std::size_t reportLength,
                       QObject* target, Deliver deliver)
    : shared_(std::make_shared<Shared>(std::move(deliver))), target_(target),
      courier_(std::make_unique<Courier>()) {
    courier_->moveToThread(target_->thread());
    QObject::connect(
        courier_.get(), &Courier::reportPosted, courier_.get(),
        [shared = shared_] { shared->deliverPosted(); }, Qt::QueuedConnection);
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
    thread_.join();
    courier_.reset();
}

bool ReadThread::isWaitingForHandler() const {
    std::lock_guard lock(shared_->mutex);
    return shared_->posted && !shared_->handled && !shared_->stop;
}

void ReadThread::run(std::shared_ptr<HidConnection> connection, std::size_t reportLength) {
    std::vector<std::uint8_t> buf(reportLength);
    const auto stopRequested = [this] {
        std::lock_guard lock(shared_->mutex);
        return shared_->stop;
    };
    while (!stopRequested()) {
        const int n = connection->read(buf.data(), buf.size(), kSliceMs);
        if (n < 0) {
            // The device failed or has gone: wait one slice (or for the stop) and try again.
            std::unique_lock lock(shared_->mutex);
            shared_->wake.wait_for(lock, std::chrono::milliseconds(kSliceMs),
                                   [this] { return shared_->stop; });
            continue;
        }
        if (n > 0) {
            // Never trust a count beyond the buffer.
            handOver(buf.data(), std::min(static_cast<std::size_t>(n), buf.size()));
        }
    }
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
    emit courier_->reportPosted();
    std::unique_lock lock(shared_->mutex);
    shared_->posted = true;
    shared_->wake.wait(lock, [this] { return shared_->handled || shared_->stop; });
    shared_->posted = false;
}

} // namespace hidlink

#include "read_thread.moc"
