#pragma once
// The writer of one device: takes output reports from the window's thread without ever making
// it wait for the device, and writes them in order. A report the connection can take at once
// (an in-process device) is written on the spot; otherwise it joins a short queue that the
// writer's own thread works off, waiting in poll() on the device and a stop descriptor.
//
// A connection that opens later (a system device) is opened by the writer's thread as soon as
// the writer is made, and that thread also drops the writer's reference to it when it ends, so
// that neither the open nor the close of the node ever runs on the window's thread: both wait on
// the kernel's lock for as long as a write to any HID node is in progress. The outcome of the
// open comes back on the owner's thread as `opened`.
//
// stop() drops what is queued and returns at once: a write the system has not completed (a
// display that stopped taking data) finishes, or fails, on the writer's thread afterwards,
// which then ends by itself. Results are counted and reported, never retried.
#include "link/contract/hid_backend.h"

#include <QObject>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

namespace hidlink {

class DeviceWriter {
public:
    // Called on the owner's thread after each report written (true) or failed (false; result
    // is kLinkGone or kLinkFailed). Reports dropped by stop() are not reported.
    using Finished = std::function<void(bool ok, int result)>;
    // Called on the owner's thread once the writer's thread has opened a connection that
    // opensLater(): whether the device could be opened for reading and writing.
    using Opened = std::function<void(bool ok)>;

    // Reports waiting beyond this are refused: a display that takes nothing must not make the
    // program hold every click in memory.
    static constexpr std::size_t kMaxQueued = 64;

    // owner must outlive this object; finished and opened run only while it is alive, on its
    // thread.
    DeviceWriter(std::shared_ptr<HidConnection> connection, QObject* owner, Finished finished,
                 Opened opened = {});
    ~DeviceWriter(); // stop()
    DeviceWriter(const DeviceWriter&) = delete;
    DeviceWriter& operator=(const DeviceWriter&) = delete;

    // Call on the owner's thread. True when the report was written at once or queued; false
    // when it failed at once, the queue is full, the writer has stopped or its thread could not
    // be started.
    bool submit(const std::uint8_t* data, std::size_t length);

    // Reports handed over and neither written nor failed yet.
    int pending() const;

    // Call on the owner's thread before stop(): the connection, for the device's reading
    // thread. It is ready once `opened` said so (at once for one that does not open later).
    std::shared_ptr<HidConnection> connection() const;

    // Call on the owner's thread. Drops the queue and tells the thread to end; never waits for
    // a write in progress.
    void stop();

private:
    struct Shared;
    static void run(std::shared_ptr<Shared> shared);
    bool startThread();

    std::shared_ptr<Shared> shared_;
    bool threadStarted_ = false;
};

} // namespace hidlink
