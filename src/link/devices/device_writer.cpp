#include "link/devices/device_writer.h"

#include "link/contract/link_log.h"
#include "link/contract/thread_mailbox.h"
#include "link/contract/wake_fd.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace hidlink {

struct DeviceWriter::Shared {
    // Set before the thread starts; the thread drops it when it ends.
    std::shared_ptr<HidConnection> connection;
    WakeFd stopFd;
    // Set before the thread starts and only ever called on the owner's thread.
    Finished finished;
    Opened opened;

    std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::vector<std::uint8_t>> queue;
    bool stop = false;
    bool opening = false;    // the thread has still to open the connection
    bool openFailed = false; // it could not: every write is refused
    bool writing = false;    // the thread is inside a write
    // Carries a finished write, or the outcome of the open, to the owner's thread. Guarded by
    // mutex: null once the owner has stopped the writer, which drops what is still queued.
    std::unique_ptr<ThreadMailbox> mailbox;

    // The calls run on the owner's thread only while the mailbox lives, that is before the
    // owner's stop(), while the owner still holds this state.
    void notify(bool ok, int result) {
        std::lock_guard lock(mutex);
        if (mailbox) {
            mailbox->post([this, ok, result] {
                if (finished) {
                    finished(ok, result);
                }
            });
        }
    }

    // Call with mutex held.
    void tellOpenedLocked(bool ok) {
        if (mailbox) {
            mailbox->post([this, ok] {
                if (opened) {
                    opened(ok);
                }
            });
        }
    }
};

DeviceWriter::DeviceWriter(std::shared_ptr<HidConnection> connection, QObject* owner,
                           Finished finished, Opened opened)
    : shared_(std::make_shared<Shared>()) {
    shared_->connection = std::move(connection);
    shared_->finished = std::move(finished);
    shared_->opened = std::move(opened);
    shared_->mailbox = std::make_unique<ThreadMailbox>(owner->thread());
    if (shared_->connection->opensLater()) {
        shared_->opening = true;
        if (!startThread()) {
            // Never opened: dropping the connection here closes nothing.
            shared_->opening = false;
            shared_->openFailed = true;
            std::lock_guard lock(shared_->mutex);
            shared_->tellOpenedLocked(false);
        }
    }
}

DeviceWriter::~DeviceWriter() {
    stop();
}

bool DeviceWriter::startThread() {
    try {
        std::thread(&DeviceWriter::run, shared_).detach();
    } catch (const std::system_error& e) {
        qCWarning(linkLog) << "the device's writer thread could not be started:" << e.what();
        return false;
    }
    threadStarted_ = true;
    return true;
}

bool DeviceWriter::submit(const std::uint8_t* data, std::size_t length) {
    bool atOnce = false;
    {
        std::lock_guard lock(shared_->mutex);
        if (shared_->stop || shared_->openFailed) {
            return false;
        }
        atOnce = shared_->queue.empty() && !shared_->writing && !shared_->opening;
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
    if (!threadStarted_ && !startThread()) {
        // No thread runs yet, so the report just queued is the last one: take it back.
        std::lock_guard lock(shared_->mutex);
        shared_->queue.pop_back();
        return false;
    }
    return true;
}

int DeviceWriter::pending() const {
    std::lock_guard lock(shared_->mutex);
    return static_cast<int>(shared_->queue.size()) + (shared_->writing ? 1 : 0);
}

std::shared_ptr<HidConnection> DeviceWriter::connection() const {
    return shared_->connection;
}

void DeviceWriter::stop() {
    std::unique_ptr<ThreadMailbox> mailbox;
    {
        std::lock_guard lock(shared_->mutex);
        if (shared_->stop) {
            return;
        }
        shared_->stop = true;
        shared_->queue.clear();
        mailbox = std::move(shared_->mailbox);
        shared_->wake.notify_all();
    }
    shared_->stopFd.raise();
    // The thread may outlive the writer: what the owner handed in goes here, on its thread.
    const Finished finished = std::move(shared_->finished);
    const Opened opened = std::move(shared_->opened);
    // mailbox is deleted here, on the owner's thread, after the thread can no longer reach it.
}

// The thread owns a share of the state, so it may end after the writer object has gone. It
// opens a connection that opens later, and drops the connection before it ends: whether the
// close of the node waits on the system or not, it does so here.
void DeviceWriter::run(std::shared_ptr<Shared> s) {
    struct DropConnection {
        Shared& s;
        ~DropConnection() {
            // The owner no longer touches the connection once it has stopped the writer.
            std::shared_ptr<HidConnection> last;
            std::lock_guard lock(s.mutex);
            if (s.stop) {
                last = std::move(s.connection);
            }
        } // last goes here, outside the lock
    } drop{*s};
    bool opening = false;
    {
        std::lock_guard lock(s->mutex);
        opening = s->opening && !s->stop; // a writer stopped before its open opens nothing
    }
    if (opening) {
        const bool ok = s->connection->open();
        std::size_t refused = 0;
        {
            std::lock_guard lock(s->mutex);
            s->opening = false;
            s->openFailed = !ok;
            if (!ok) {
                refused = s->queue.size();
                s->queue.clear();
            }
            s->tellOpenedLocked(ok);
        }
        // Reports handed over while the device was being opened fail with it.
        for (std::size_t i = 0; i < refused; ++i) {
            s->notify(false, kLinkFailed);
        }
    }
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
