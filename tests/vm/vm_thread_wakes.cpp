/*
 * Counts how often the threads of this process slept of their own accord, by reading each thread's
 * status text under /proc/self/task and picking out one counter. A caller takes one snapshot
 * before and one after the period it watches, then has the growth summed, leaving out one thread
 * of its choice.
 */
#include "vm_thread_wakes.h"

#include <charconv>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>

namespace testsupport {
namespace {

constexpr std::size_t kMaxStatusBytes = 8192;

std::string readBounded(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    // The text starts at full size and is cut to what was read; a file shorter than the bound sets
    // the stream's fail state, which is harmless here.
    std::string text(kMaxStatusBytes, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<std::size_t>(in.gcount()));
    return text;
}

// The "voluntary_ctxt_switches:" value of one status text; nothing when it is absent.
std::optional<long long> parseVoluntarySwitches(std::string_view status) {
    // The leading newline keeps the key from matching inside "nonvoluntary_ctxt_switches:".
    constexpr std::string_view key = "\nvoluntary_ctxt_switches:";
    const std::size_t at = status.find(key);
    if (at == std::string_view::npos) {
        return std::nullopt;
    }
    std::string_view rest = status.substr(at + key.size());
    while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t')) {
        rest.remove_prefix(1);
    }
    long long value = 0;
    const auto [end, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), value);
    if (ec != std::errc{} || end == rest.data()) {
        return std::nullopt;
    }
    return value;
}

} // namespace

ThreadSwitches voluntarySwitches() {
    namespace fs = std::filesystem;
    ThreadSwitches out;
    std::error_code ec;
    for (fs::directory_iterator it("/proc/self/task", ec), end; !ec && it != end;
         it.increment(ec)) {
        pid_t tid = 0;
        const std::string name = it->path().filename().string();
        if (std::from_chars(name.data(), name.data() + name.size(), tid).ec != std::errc{}) {
            continue;
        }
        // A thread that ends before its status is read yields no count and gets no entry.
        if (const auto n = parseVoluntarySwitches(readBounded(it->path() / "status"))) {
            out[tid] = *n;
        }
    }
    return out;
}

long long switchesSince(const ThreadSwitches& before, const ThreadSwitches& after, pid_t except) {
    long long sum = 0;
    for (const auto& [tid, count] : after) {
        if (tid == except) {
            continue;
        }
        const auto old = before.find(tid);
        // With before {7: 5} and after {7: 8, 9: 2} the sum is 3 + 2 = 5; threads found only in
        // before add nothing.
        sum += count - (old == before.end() ? 0 : old->second);
    }
    return sum;
}

} // namespace testsupport
