#include "link/device_writer.h"

#include "link/link_log.h"
#include "link/wake_fd.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace hidlink {

// Carries a finished write to the owner's thread. Deleting it drops what is still queued.
class DeviceWriter::Courier : public QObject {
    Q_OBJECT
signals:
    void finished(bool ok, int result);
};

struct DeviceWriter::Shared {
    std::shared_ptr<HidConnection> connection;
    WakeFd stopFd;

    std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::vector<std::uint8_t>> queue;
    bool stop = false;
    bool writing = false; // the thread is inside a write
    // Guarded by mutex: null once the owner has stopped the writer.
    std::unique_ptr<Courier> courier;

    void notify(bool ok, int result) {
        std::lock_guard lock(mutex);
        if (courier) {
            emit courier->finished(ok, result);
        }
    }
};

DeviceWriter::DeviceWriter(std::shared_ptr<HidConnection> connection, QObject* owner,
                           Finished finished)
    : shared_(std::make_shared<Shared>()) {
    shared_->connection = std::move(connection);
    shared_->courier = std::make_unique<Courier>();
    shared_->courier->moveToThread(owner->thread());
    QObject::connect(
        shared_->courier.get(), &Courier::finished, shared_->courier.get(),
        [finished = std::move(finished)](bool ok, int result) {
            if (finished) {
                finished(ok, result);
            }
        },
        Qt::QueuedConnection);
}

DeviceWriter::~DeviceWriter() {
    stop();
}

bool DeviceWriter::submit(const std::uint8_t* data, std::size_t length) {
    bool atOnce = false;
    {
        std::lock_guard lock(shared_->mutex);
        if (shared_->stop) {
            return false;
        }
        atOnce = shared_->queue.empty() && !shared_->writing;
    }
    if (atOnce) {
        // The thread is idle and only this thread hands reports over, so nothing overtakes.
        const int result = shared_->connection->writeNow(data, length);
        if (result != kLinkWouldWait) {
            shared_->notify(result > 0, result);
            return result > 0;
        }
    }
    {
        std::lock_guard lock(shared_->mutex);
        if (shared_->queue.size() >= kMaxQueued || !shared_->stopFd.valid()) {
            qCInfo(linkLog) << "write refused: the display takes no data";
            return false;
        }
        shared_->queue.emplace_back(data, data + length);
        shared_->wake.notify_all();
    }
    if (!threadStarted_) {
        threadStarted_ = true;
        std::thread(&DeviceWriter::run, shared_).detach();
    }
    return true;
}

int DeviceWriter::pending() const {
    std::lock_guard lock(shared_->mutex);
    return static_cast<int>(shared_->queue.size()) + (shared_->writing ? 1 : 0);
}

void DeviceWriter::stop() {
    std::unique_ptr<Courier> courier;
    {
        std::lock_guard lock(shared_->mutex);
        if (shared_->stop) {
            return;
        }
        shared_->stop = true;
        shared_->queue.clear();
        courier = std::move(shared_->courier);
        shared_->wake.notify_all();
    }
    shared_->stopFd.raise();
    // courier is deleted here, on the owner's thread, after the thread can no longer reach it.
}

// The thread owns a share of the state, so it may end after the writer object has gone.
void DeviceWriter::run(std::shared_ptr<Shared> s) {
    for (;;) {
        std::vector<std::uint8_t> report;
        {
            std::unique_lock lock(s->mutex);
            s->wake.wait(lock, [&s] { return s->stop || !s->queue.empty(); });
            if (s->stop) {
                return;
            }
            report = std::move(s->queue.front());
            s->queue.pop_front();
            s->writing = true;
        }
        const int result = s->connection->write(report.data(), report.size(), s->stopFd.fd());
        {
            std::lock_guard lock(s->mutex);
            s->writing = false;
        }
        if (result != 0) { // 0: stopped, nothing to tell
            s->notify(result > 0, result);
        }
    }
}

} // namespace hidlink

#include "device_writer.moc"
