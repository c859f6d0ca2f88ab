#pragma once
// A file descriptor that one thread makes readable to wake another that waits in poll(): the
// stop request of a reading or writing thread, and the "input is waiting" mark of a virtual
// connection. An eventfd on Linux. On Windows it is a manual-reset event and fd() its handle,
// which an int holds whole (Windows keeps 32 significant bits in every kernel handle); it is
// "readable" while signalled.
namespace hidlink {

class WakeFd {
public:
    WakeFd();  // valid() is false when the system has no descriptor left
    ~WakeFd(); // closes the descriptor
    WakeFd(const WakeFd&) = delete;
    WakeFd& operator=(const WakeFd&) = delete;

    bool valid() const { return fd_ >= 0; }
    int fd() const { return fd_; }

    // Makes the descriptor readable until clear(); safe from any thread.
    void raise();
    // Makes it unreadable again.
    void clear();
    // Whether it is readable now (never waits).
    bool isRaised() const;

private:
    int fd_ = -1;
};

// Waits until mark is raised or stop becomes readable. Returns 1 when mark is raised, 0 when
// stop woke it first, or -1 when the wait itself failed.
int waitRaisedOrStop(const WakeFd& mark, int stopFd);

// Linux only. Waits until fd is ready for `events` (POLLIN or POLLOUT) or stop becomes readable.
// Returns the ready events of fd (POLLHUP, POLLERR and POLLNVAL included), 0 when stop woke it
// first, or -1 when poll() itself failed. Restarts after a signal.
int waitReadyOrStop(int fd, short events, int stopFd);

} // namespace hidlink
