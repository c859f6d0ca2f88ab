#pragma once
// Runs calls handed over from any thread on the thread of the object it lives on (the
// window's), one event per call, in the order they were posted.
//
// A call crosses threads only through the mailbox's own queue, guarded by a standard mutex; the
// wake-up event it posts carries nothing. The receiving thread takes that mutex before it looks
// at the event or the call, so everything the posting thread wrote before posting (the call's
// captures, the event itself) is ordered before its use by a lock this program owns, not only
// by Qt's event queue, whose locking happens out of sight inside Qt: a thread checker sees the
// order too, and the reading and writing threads stay free of reports that are not races.
//
// Deleting the mailbox drops the calls still queued, unrun; nothing may post to it during or
// after its deletion (its owners post under their own lock, or before joining the thread).
#include <QObject>

#include <deque>
#include <functional>
#include <mutex>

class QThread;

namespace hidlink {

class ThreadMailbox : public QObject {
public:
    // The calls run on thread.
    explicit ThreadMailbox(QThread* thread);
    ~ThreadMailbox() override;

    ThreadMailbox(const ThreadMailbox&) = delete;
    ThreadMailbox& operator=(const ThreadMailbox&) = delete;

    // Safe from any thread. Whatever a call throws goes on to the event loop; the calls after
    // it still run, each from its own event.
    void post(std::function<void()> call);

protected:
    bool event(QEvent* e) override;

private:
    std::mutex mutex_;
    std::deque<std::function<void()>> calls_;
};

} // namespace hidlink
