#pragma once
// Bounded waits of the tests, named for what the calling thread does meanwhile: sleeping
// leaves its queued events where they are, processing events runs them (device changes,
// delivered reports, queued calls).
#include <functional>

namespace testsupport {

inline constexpr int kWaitMs = 10000;

// Sleeps in short steps until pred holds, without running the event loop; false after
// timeoutMs.
bool waitSleeping(const std::function<bool()>& pred, int timeoutMs = kWaitMs);

// Runs the event loop until pred holds; false after timeoutMs.
bool waitProcessingEvents(const std::function<bool()>& pred, int timeoutMs = kWaitMs);

// Runs the event loop for ms (lets queued calls that should not arrive show up).
void processEventsFor(int ms);

} // namespace testsupport
