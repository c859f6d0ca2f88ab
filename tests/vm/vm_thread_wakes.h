#pragma once
// How often the threads of this process went to sleep: the kernel's count of voluntary context
// switches per thread (/proc/self/task/*/status). A thread that sleeps until something happens
// adds one per wake-up; a loop that waits with a time-out adds one per period.
#include <map>
#include <sys/types.h>

namespace testsupport {

// Thread id -> voluntary context switches, for every thread of this process.
using ThreadSwitches = std::map<pid_t, long long>;

ThreadSwitches voluntarySwitches();

// Switches added between two snapshots by the threads other than `except` (threads that
// appeared in between count from 0).
long long switchesSince(const ThreadSwitches& before, const ThreadSwitches& after, pid_t except);

} // namespace testsupport
