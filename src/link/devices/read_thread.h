#pragma once
// The reading thread of one device: reads whole input reports and hands each one over to the
// thread of a target object (the window's thread), one at a time, waiting until it has been
// handled before the next read.
//
// The thread sleeps in the connection's read, which waits in poll() on the device and on a
// stop descriptor together: it wakes only for a report or for the stop, and a stop returns at
// once. Shared between the two threads is only the hand-over: a mutex, a condition variable,
// the "handled" and "stop" flags and the report being handed over. The reader puts the report
// there and wakes the target's thread through a mailbox (link/thread_mailbox.h); the call holds the
// hand-over as its token. stop() cancels the token on the target's thread before it joins, so a
// report read just before the stop never reaches the handler, and the reader never blocks on the
// target's thread, so the stop cannot deadlock with a hand-over in progress.
//
// When a read fails the thread tells the target once (the device may have gone, so the list is
// worth a look) and then waits for the stop without reading again.
#include "link/contract/hid_backend.h"

#include <QObject>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>

namespace hidlink {

class ThreadMailbox;

class ReadThread {
public:
    // Called on the target's thread with one whole report (report ID byte first).
    using Deliver = std::function<void(const std::uint8_t* report, std::size_t length)>;
    // Called on the target's thread once when a read failed (result kLinkGone or kLinkFailed).
    using Failed = std::function<void(int result)>;

    // Starts reading reports of reportLength bytes (at least 1) from connection. target must
    // outlive this object; deliver and failed are only ever called while it is alive.
    ReadThread(std::shared_ptr<HidConnection> connection, std::size_t reportLength, QObject* target,
               Deliver deliver, Failed failed = {});
    ~ReadThread(); // stop()

    ReadThread(const ReadThread&) = delete;
    ReadThread& operator=(const ReadThread&) = delete;

    // Call on the target's thread. Cancels every report not yet handed to deliver, tells the
    // thread to stop and waits for its end, which comes at once.
    void stop();

    // Whether a report has been sent to the target's thread and waits to be handled there.
    bool isWaitingForHandler() const;
    // Whether the thread has stopped reading after a failed read.
    bool hasFailed() const;
    // How many reads the thread has started (a read that waits counts once).
    int readsStarted() const;

private:
    struct Shared;
    void run(std::shared_ptr<HidConnection> connection, std::size_t reportLength);
    void handOver(const std::uint8_t* report, std::size_t length);
    void reportFailure(int result);

    std::shared_ptr<Shared> shared_;
    QObject* target_;
    std::unique_ptr<ThreadMailbox> mailbox_; // lives on the target's thread
    std::thread thread_;
};

} // namespace hidlink
