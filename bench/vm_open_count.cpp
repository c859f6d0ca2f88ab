// open() and its kin, counting opens of hidraw nodes before calling the C library's own
// (found with dlsym(RTLD_NEXT)). The C library's header is not included here: its declarations
// of these functions may be inline wrappers that cannot be defined again.
#include "vm_open_count.h"

#include <dlfcn.h>

#include <cstdarg>
#include <mutex>
#include <string_view>
#include <sys/types.h>
#include <utility>

namespace bench {
namespace {

// Flags of open() that take a mode (O_CREAT, O_TMPFILE without O_DIRECTORY), as Linux numbers them.
constexpr int kCreate = 0100;
constexpr int kTmpFile = 020000000;

struct Counts {
    std::mutex mutex;
    std::map<std::string, int> byNode;
};

Counts& counts() {
    static Counts c;
    return c;
}

void note(const char* path) {
    constexpr std::string_view kPrefix = "/dev/";
    const std::string_view p = path ? path : "";
    if (!p.starts_with(kPrefix) || !p.substr(kPrefix.size()).starts_with("hidraw")) {
        return;
    }
    Counts& c = counts();
    const std::lock_guard lock(c.mutex);
    ++c.byNode[std::string(p.substr(kPrefix.size()))];
}

mode_t modeArgument(int flags, va_list args) {
    return (flags & (kCreate | kTmpFile)) != 0 ? va_arg(args, mode_t) : 0;
}

template <typename Fn> Fn next(const char* name) {
    return reinterpret_cast<Fn>(::dlsym(RTLD_NEXT, name));
}

using OpenFn = int (*)(const char*, int, ...);
using OpenAtFn = int (*)(int, const char*, int, ...);

} // namespace

std::map<std::string, int> takeHidrawOpens() {
    Counts& c = counts();
    const std::lock_guard lock(c.mutex);
    return std::exchange(c.byNode, {});
}

} // namespace bench

extern "C" {

int open(const char* path, int flags, ...) {
    va_list args;
    va_start(args, flags);
    const mode_t mode = bench::modeArgument(flags, args);
    va_end(args);
    bench::note(path);
    static const auto real = bench::next<bench::OpenFn>("open");
    return real(path, flags, mode);
}

int open64(const char* path, int flags, ...) {
    va_list args;
    va_start(args, flags);
    const mode_t mode = bench::modeArgument(flags, args);
    va_end(args);
    bench::note(path);
    static const auto real = bench::next<bench::OpenFn>("open64");
    return real(path, flags, mode);
}

int openat(int dir, const char* path, int flags, ...) {
    va_list args;
    va_start(args, flags);
    const mode_t mode = bench::modeArgument(flags, args);
    va_end(args);
    bench::note(path);
    static const auto real = bench::next<bench::OpenAtFn>("openat");
    return real(dir, path, flags, mode);
}

int openat64(int dir, const char* path, int flags, ...) {
    va_list args;
    va_start(args, flags);
    const mode_t mode = bench::modeArgument(flags, args);
    va_end(args);
    bench::note(path);
    static const auto real = bench::next<bench::OpenAtFn>("openat64");
    return real(dir, path, flags, mode);
}

} // extern "C"
