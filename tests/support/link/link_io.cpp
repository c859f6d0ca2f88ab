/*
 * Opens a connection by path and bounds its reads and writes, each call making a DeadlineFd of its
 * own to serve as the connection's stop descriptor.
 */
#include "support/link/link_io.h"

#include "support/link/deadline_fd.h"

namespace testsupport {

std::unique_ptr<hidlink::HidConnection> openPath(hidlink::HidBackend& backend,
                                                 const std::string& path) {
    for (const hidlink::HidDeviceInfo& info : backend.enumerate()) {
        if (info.path == path) {
            return backend.openReadWrite(info);
        }
    }
    // With no match only path is filled in, and the backend decides what opening it gives.
    hidlink::HidDeviceInfo unknown;
    unknown.path = path;
    return backend.openReadWrite(unknown);
}

int readWithin(hidlink::HidConnection& c, std::uint8_t* buf, std::size_t capacity, int timeoutMs) {
    // The time counts from here, and the descriptor stays open until the read has returned.
    const DeadlineFd deadline(timeoutMs);
    return deadline.valid() ? c.read(buf, capacity, deadline.fd()) : hidlink::kLinkFailed;
}

int writeWithin(hidlink::HidConnection& c, const std::uint8_t* data, std::size_t length,
                int timeoutMs) {
    const DeadlineFd deadline(timeoutMs);
    return deadline.valid() ? c.write(data, length, deadline.fd()) : hidlink::kLinkFailed;
}

} // namespace testsupport
