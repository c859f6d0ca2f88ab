#include "link/windows/hid_connection_windows.h"

#include "link/windows/handle_windows.h"
#include "link/windows/hid_listing_windows.h"

#include <limits>
#include <utility>

namespace hidlink {

int linkResultOfError(unsigned long error) {
    switch (error) {
    case ERROR_DEVICE_NOT_CONNECTED:
    case ERROR_DEV_NOT_EXIST:
    case ERROR_GEN_FAILURE:
    case ERROR_BAD_COMMAND:
    case ERROR_OPERATION_ABORTED: // what a removal does to a transfer in progress
        return kLinkGone;
    default:
        return kLinkFailed;
    }
}

WindowsHidConnection::WindowsHidConnection(void* device)
    : device_(device), readDone_(::CreateEventW(nullptr, TRUE, FALSE, nullptr)),
      writeDone_(::CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}

WindowsHidConnection::WindowsHidConnection(std::u16string path, std::uint16_t vendorId,
                                           std::uint16_t productId)
    : WindowsHidConnection(nullptr) {
    opensLater_ = true;
    path_ = std::move(path);
    vendorId_ = vendorId;
    productId_ = productId;
}

bool WindowsHidConnection::open() {
    if (!device_) {
        device_ = openDisplayInterface(path_, vendorId_, productId_);
    }
    return device_ != nullptr;
}

WindowsHidConnection::~WindowsHidConnection() {
    for (void* handle : {readDone_, writeDone_}) {
        if (handle) {
            ::CloseHandle(handle);
        }
    }
    if (device_) {
        ::CloseHandle(device_);
    }
}

bool WindowsHidConnection::valid() const {
    return readDone_ && writeDone_;
}

int WindowsHidConnection::read(std::uint8_t* buf, std::size_t capacity, int stopFd) {
    return transfer(true, buf, capacity, readDone_, stopFd);
}

int WindowsHidConnection::write(const std::uint8_t* data, std::size_t length, int stopFd) {
    // WriteFile does not change the buffer; the cast only meets its signature.
    return transfer(false, const_cast<std::uint8_t*>(data), length, writeDone_, stopFd);
}

// Starts one overlapped transfer and waits for it or the stop, the stop first. After a stop the
// transfer is cancelled and waited for: the system writes into buf no more once this returns.
int WindowsHidConnection::transfer(bool reading, void* buf, std::size_t length, void* event,
                                   int stopFd) {
    if (!valid() || !device_ || length == 0 ||
        length > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
        return kLinkFailed;
    }
    OVERLAPPED ov{};
    ov.hEvent = event;
    const auto size = static_cast<DWORD>(length);
    const BOOL started = reading ? ::ReadFile(device_, buf, size, nullptr, &ov)
                                 : ::WriteFile(device_, buf, size, nullptr, &ov);
    if (!started && ::GetLastError() != ERROR_IO_PENDING) {
        return linkResultOfError(::GetLastError());
    }
    const HANDLE handles[2] = {fdToHandle(stopFd), event};
    const DWORD woke = ::WaitForMultipleObjects(2, handles, FALSE, INFINITE);
    if (woke != WAIT_OBJECT_0 + 1) {
        ::CancelIoEx(device_, &ov);
    }
    DWORD done = 0;
    const BOOL ok = ::GetOverlappedResult(device_, &ov, &done, TRUE);
    if (woke == WAIT_OBJECT_0) {
        // Stopped. A write that completed all the same is counted; a read is dropped, as any
        // report that arrives after the stop.
        return ok && !reading ? static_cast<int>(done) : 0;
    }
    if (woke != WAIT_OBJECT_0 + 1) {
        return kLinkFailed;
    }
    if (!ok) {
        return linkResultOfError(::GetLastError());
    }
    if (done == 0 || done > length) {
        // A completed read holds at least the report ID byte: nothing is never a report, and
        // a count beyond the buffer is never trusted.
        return kLinkFailed;
    }
    return static_cast<int>(done);
}

} // namespace hidlink
