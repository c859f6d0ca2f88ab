#include "link/contract/thread_mailbox.h"

#include <QCoreApplication>
#include <QEvent>

#include <memory>
#include <utility>

namespace hidlink {

namespace {

QEvent::Type callEventType() {
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

// A thread's queue of posted events is guarded by Qt's own lock, which a thread checker does not
// see (Qt is not built for it): two threads posting to the window's thread at the same moment
// (a reading thread and the lister, say) look like a race inside Qt. Every mailbox posts under
// this lock as well, so the order of those posts is one the checker sees.
std::mutex& postingMutex() {
    static std::mutex mutex;
    return mutex;
}

} // namespace

ThreadMailbox::ThreadMailbox(QThread* thread) {
    moveToThread(thread);
}

ThreadMailbox::~ThreadMailbox() {
    std::deque<std::function<void()>> dropped;
    {
        std::lock_guard lock(mutex_); // orders the posts before their captures are destroyed
        dropped.swap(calls_);
    }
} // QObject's destructor then deletes the wake-up events still queued

void ThreadMailbox::post(std::function<void()> call) {
    // Made before the lock, so the receiver's lock orders it before Qt hands it over.
    auto wake = std::make_unique<QEvent>(callEventType());
    {
        std::lock_guard lock(mutex_);
        calls_.push_back(std::move(call));
    }
    const std::lock_guard posting(postingMutex());
    QCoreApplication::postEvent(this, wake.release());
}

bool ThreadMailbox::event(QEvent* e) {
    std::function<void()> call;
    bool ours = false;
    {
        std::lock_guard lock(mutex_); // before the event is looked at: see the header
        ours = e->type() == callEventType();
        if (ours && !calls_.empty()) {
            call = std::move(calls_.front());
            calls_.pop_front();
        }
    }
    if (!ours) {
        return QObject::event(e);
    }
    if (call) {
        call();
    }
    return true;
}

} // namespace hidlink
