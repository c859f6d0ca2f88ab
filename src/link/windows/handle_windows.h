#pragma once
// The stop of a reading or writing thread travels through the link as an int (a descriptor on
// Linux). On Windows it is a kernel object's handle: such handles carry their meaning in the
// low 32 bits (the system keeps them so for 32-bit and 64-bit programs alike), so the value is
// kept as an int and sign-extended back, as the system's own HandleToLong and LongToHandle do.
// Only files that Windows alone builds include this header.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <cstdint>

namespace hidlink {

inline int handleToFd(HANDLE handle) {
    return static_cast<int>(reinterpret_cast<std::intptr_t>(handle));
}

inline HANDLE fdToHandle(int fd) {
    return reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(fd));
}

} // namespace hidlink
