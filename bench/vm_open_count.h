#pragma once
// Counts this process's opens of /dev/hidraw* nodes, by node name. The program that links
// vm_open_count.cpp gets its own open(), open64(), openat() and openat64(), which count and then
// call the C library's: the link's opens (its own or hidapi's) pass through them whatever the
// link's design. A file watch (inotify IN_OPEN) cannot count them: the kernel merges identical
// events that are still queued, so two opens in a row show as one.
#include <map>
#include <string>

namespace bench {

// The opens since the last call.
std::map<std::string, int> takeHidrawOpens();

} // namespace bench
