#pragma once
// A stop descriptor that becomes signalled once a time has passed: handed to a connection's
// read or write, it bounds a wait of a test. On Linux it is a timer descriptor, on Windows a
// waitable timer's handle carried as the link carries handles. When the system gives no timer,
// valid() is false and the caller must not wait at all: a wait on nothing would have no end.
namespace testsupport {

class DeadlineFd {
public:
    explicit DeadlineFd(int timeoutMs);
    ~DeadlineFd();
    DeadlineFd(const DeadlineFd&) = delete;
    DeadlineFd& operator=(const DeadlineFd&) = delete;

    bool valid() const { return fd_ != -1; }
    int fd() const { return fd_; }

private:
    int fd_ = -1;
};

} // namespace testsupport
