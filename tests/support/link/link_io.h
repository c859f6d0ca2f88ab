#pragma once
// A connection of the link driven the way the tests drive it: opened by path, read and written
// with a bound on every wait.
#include "link/contract/hid_backend.h"
#include "support/waits.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace testsupport {

// Opens the device the backend lists at path (or, when it lists none, one with that path).
std::unique_ptr<hidlink::HidConnection> openPath(hidlink::HidBackend& backend,
                                                 const std::string& path);

// A read or write that gives up after timeoutMs: 0 then, as when stopped; kLinkFailed at once
// when the system gives no timer to bound it.
int readWithin(hidlink::HidConnection& c, std::uint8_t* buf, std::size_t capacity,
               int timeoutMs = kWaitMs);
int writeWithin(hidlink::HidConnection& c, const std::uint8_t* data, std::size_t length,
                int timeoutMs = kWaitMs);

} // namespace testsupport
