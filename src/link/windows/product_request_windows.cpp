#include "link/windows/product_request_windows.h"

#include "link/contract/device_limits.h"
#include "link/windows/hid_interface_facts.h"

#include <winioctl.h>

#include <hidclass.h>

#include <algorithm>

namespace hidlink {

static_assert(sizeof(wchar_t) == sizeof(char16_t), "the system's text is UTF-16");

// Owned on the heap: the system writes into `buffer` and `overlapped` until the request ends,
// which may be after ask() has returned.
struct ProductAsker::Request {
    std::string key; // interfaceKey of its path
    HANDLE device = nullptr;
    HANDLE done = nullptr; // manual-reset event of the request
    OVERLAPPED overlapped{};
    wchar_t buffer[kMaxProductUnits + 1] = {};

    ~Request() {
        closeDevice();
        if (done) {
            ::CloseHandle(done);
        }
    }
    void closeDevice() {
        if (device) {
            ::CloseHandle(device);
            device = nullptr;
        }
    }
    bool ended() const { return ::WaitForSingleObject(done, 0) == WAIT_OBJECT_0; }
};

ProductRequestCalls systemProductRequestCalls() {
    ProductRequestCalls calls;
    calls.createFile = ::CreateFileW;
    calls.deviceIoControl = ::DeviceIoControl;
    calls.cancelIoEx = ::CancelIoEx;
    calls.getOverlappedResult = ::GetOverlappedResult;
    return calls;
}

ProductAsker::ProductAsker(ProductRequestCalls calls, ProductTimes times)
    : calls_(calls), times_(times), stop_(::CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}

ProductAsker::~ProductAsker() {
    sweep();
    // The system may still write into these: they are left to it for the rest of the process.
    for (auto& request : unfinished_) {
        static_cast<void>(request.release());
    }
    if (stop_) {
        ::CloseHandle(stop_);
    }
}

void ProductAsker::interrupt() {
    if (stop_) {
        ::SetEvent(stop_);
    }
}

void ProductAsker::resume() {
    if (stop_) {
        ::ResetEvent(stop_);
    }
}

bool ProductAsker::interrupted() const {
    return stop_ && ::WaitForSingleObject(stop_, 0) == WAIT_OBJECT_0;
}

std::size_t ProductAsker::unfinished() {
    sweep();
    return unfinished_.size();
}

void ProductAsker::sweep() {
    std::erase_if(unfinished_, [](const auto& request) { return request->ended(); });
}

bool ProductAsker::hasUnfinished(const std::string& key) const {
    return std::any_of(unfinished_.begin(), unfinished_.end(),
                       [&key](const auto& request) { return request->key == key; });
}

// True when the request ended within answerMs; false when it did not or the wait was
// interrupted.
bool ProductAsker::waitForAnswer(const Request& request) const {
    if (!stop_) {
        return ::WaitForSingleObject(request.done, times_.answerMs) == WAIT_OBJECT_0;
    }
    const HANDLE handles[2] = {request.done, stop_};
    return ::WaitForMultipleObjects(2, handles, FALSE, times_.answerMs) == WAIT_OBJECT_0;
}

// Cancels a request that got no answer. One that ends within cancelMs is freed here; one that
// does not is handed back to the system: its device handle is closed and its memory kept until
// the system signals its end.
void ProductAsker::giveUp(std::unique_ptr<Request> request) {
    calls_.cancelIoEx(request->device, &request->overlapped);
    if (::WaitForSingleObject(request->done, times_.cancelMs) == WAIT_OBJECT_0) {
        DWORD bytes = 0;
        calls_.getOverlappedResult(request->device, &request->overlapped, &bytes, FALSE);
        return;
    }
    request->closeDevice();
    unfinished_.push_back(std::move(request));
}

ProductAnswer ProductAsker::ask(const std::u16string& path, bool serialNumber) {
    sweep();
    auto request = std::make_unique<Request>();
    request->key = interfaceKey(path);
    if (interrupted() || hasUnfinished(request->key)) {
        return {}; // left out, asked again by a later listing
    }
    // A handle of its own, opened for overlapped I/O with no access rights, so that the other
    // requests of the listing keep their plain handle.
    const HANDLE device = calls_.createFile(reinterpret_cast<const wchar_t*>(path.c_str()), 0,
                                            FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                            OPEN_EXISTING, FILE_FLAG_OVERLAPPED, nullptr);
    request->device = device == INVALID_HANDLE_VALUE ? nullptr : device;
    request->done = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (!request->device || !request->done) {
        return {true, {}}; // no product string, as when the device has none
    }
    request->overlapped.hEvent = request->done;
    DWORD bytes = 0;
    const DWORD code =
        serialNumber ? IOCTL_HID_GET_SERIALNUMBER_STRING : IOCTL_HID_GET_PRODUCT_STRING;
    BOOL ok = calls_.deviceIoControl(request->device, code, nullptr, 0, request->buffer,
                                     sizeof request->buffer, nullptr, &request->overlapped);
    if (!ok && ::GetLastError() == ERROR_IO_PENDING) {
        if (!waitForAnswer(*request)) {
            giveUp(std::move(request));
            return {};
        }
        ok = calls_.getOverlappedResult(request->device, &request->overlapped, &bytes, FALSE);
    }
    ProductAnswer answer{true, {}};
    if (ok) {
        // Read up to the first NUL: not every driver reports the bytes it filled in, and the
        // buffer was cleared before.
        answer.product = textWithin(reinterpret_cast<const char16_t*>(request->buffer),
                                    kMaxProductUnits + 1, kMaxProductUnits);
    }
    return answer;
}

} // namespace hidlink
