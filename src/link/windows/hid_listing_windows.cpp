#include "link/windows/hid_listing_windows.h"

#include "link/contract/device_limits.h"
#include "link/windows/hid_api_windows.h"

#include <winioctl.h>

#include <hidclass.h>
#include <setupapi.h>

#include <cstddef>
#include <memory>

namespace hidlink {
namespace {

static_assert(sizeof(wchar_t) == sizeof(char16_t), "the system's text is UTF-16");

// How long the listing waits for one device to answer the request for its product string: a
// stuck USB device or a sleeping Bluetooth one may take seconds, and the others are listed on
// time without it.
constexpr DWORD kProductAnswerMs = 1000;
// The longest interface path taken from the listing, in bytes of its detail record.
constexpr DWORD kMaxDetailBytes = 32 * 1024;

const wchar_t* wide(const std::u16string& text) {
    return reinterpret_cast<const wchar_t*>(text.c_str());
}

// Closes a handle when it goes out of scope.
struct HandleCloser {
    void operator()(void* handle) const { ::CloseHandle(handle); }
};
using OwnedHandle = std::unique_ptr<void, HandleCloser>;

OwnedHandle openInterface(const std::u16string& path, DWORD access, DWORD flags) {
    HANDLE handle = ::CreateFileW(wide(path), access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  OPEN_EXISTING, flags, nullptr);
    return OwnedHandle(handle == INVALID_HANDLE_VALUE ? nullptr : handle);
}

// The path of one listed interface, read within the size the system reported.
std::u16string detailPath(HDEVINFO set, SP_DEVICE_INTERFACE_DATA& data) {
    DWORD required = 0;
    ::SetupDiGetDeviceInterfaceDetailW(set, &data, nullptr, 0, &required, nullptr);
    constexpr DWORD pathOffset = offsetof(SP_DEVICE_INTERFACE_DETAIL_DATA_W, DevicePath);
    if (required <= pathOffset || required > kMaxDetailBytes) {
        return {};
    }
    // Room in whole records, so that the detail record is aligned as the system expects.
    const std::size_t records = required / sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W) + 1;
    auto detail = std::make_unique<SP_DEVICE_INTERFACE_DETAIL_DATA_W[]>(records);
    detail[0].cbSize = sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W);
    if (!::SetupDiGetDeviceInterfaceDetailW(set, &data, detail.get(), required, nullptr, nullptr)) {
        return {};
    }
    const std::size_t units = (required - pathOffset) / sizeof(wchar_t);
    return textWithin(reinterpret_cast<const char16_t*>(detail[0].DevicePath), units, units);
}

std::u16string productOf(HANDLE device) {
    wchar_t buffer[kMaxProductUnits + 1] = {};
    if (!::HidD_GetProductString(device, buffer, sizeof buffer)) {
        return {};
    }
    return textWithin(reinterpret_cast<const char16_t*>(buffer), kMaxProductUnits + 1,
                      kMaxProductUnits);
}

// Asks the device for its product string with an overlapped request, cancelled when no answer
// came within kProductAnswerMs; `answered` stays false then. The request goes through a handle
// of its own, opened for overlapped I/O with no access rights, so that the other requests of
// the listing keep their plain handle.
void askProductWithin(const std::u16string& path, HidInterfaceFacts& facts) {
    const OwnedHandle device = openInterface(path, 0, FILE_FLAG_OVERLAPPED);
    const OwnedHandle done(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
    if (!device || !done) {
        return; // no product string, as when the device has none
    }
    wchar_t buffer[kMaxProductUnits + 1] = {};
    OVERLAPPED request{};
    request.hEvent = done.get();
    DWORD bytes = 0;
    BOOL ok = ::DeviceIoControl(device.get(), IOCTL_HID_GET_PRODUCT_STRING, nullptr, 0, buffer,
                                sizeof buffer, nullptr, &request);
    if (!ok && ::GetLastError() == ERROR_IO_PENDING) {
        if (::WaitForSingleObject(done.get(), kProductAnswerMs) != WAIT_OBJECT_0) {
            ::CancelIoEx(device.get(), &request);
            // The buffer stays in use until the cancelled request has ended.
            ::GetOverlappedResult(device.get(), &request, &bytes, TRUE);
            facts.answered = false;
            return;
        }
        ok = ::GetOverlappedResult(device.get(), &request, &bytes, FALSE);
    }
    if (ok) {
        // Read up to the first NUL, as for the plain request: not every driver reports the
        // bytes it filled in, and the buffer was cleared before.
        facts.product = textWithin(reinterpret_cast<const char16_t*>(buffer), kMaxProductUnits + 1,
                                   kMaxProductUnits);
    }
}

void readReportLengths(HANDLE device, HidInterfaceFacts& facts) {
    PHIDP_PREPARSED_DATA preparsed = nullptr;
    if (!::HidD_GetPreparsedData(device, &preparsed)) {
        return;
    }
    HIDP_CAPS caps{};
    if (::HidP_GetCaps(preparsed, &caps) == HIDP_STATUS_SUCCESS) {
        facts.inputReportLength = caps.InputReportByteLength;
        facts.outputReportLength = caps.OutputReportByteLength;
    }
    ::HidD_FreePreparsedData(preparsed);
}

} // namespace

std::vector<std::u16string> listHidInterfacePaths() {
    std::vector<std::u16string> paths;
    GUID hidClass{};
    ::HidD_GetHidGuid(&hidClass);
    HDEVINFO set =
        ::SetupDiGetClassDevsW(&hidClass, nullptr, nullptr, DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
    if (set == INVALID_HANDLE_VALUE) {
        return paths;
    }
    SP_DEVICE_INTERFACE_DATA data{};
    data.cbSize = sizeof data;
    for (DWORD i = 0; ::SetupDiEnumDeviceInterfaces(set, nullptr, &hidClass, i, &data); ++i) {
        std::u16string path = detailPath(set, data);
        if (!path.empty()) {
            paths.push_back(std::move(path));
        }
    }
    ::SetupDiDestroyDeviceInfoList(set);
    return paths;
}

HidInterfaceFacts readInterfaceFacts(const std::u16string& path) {
    HidInterfaceFacts facts;
    facts.path = path;
    // No access rights: enough for the strings and the lengths, and allowed for every HID
    // device, those the system keeps to itself included.
    const OwnedHandle device = openInterface(path, 0, 0);
    HIDD_ATTRIBUTES attributes{};
    attributes.Size = sizeof attributes;
    if (!device || !::HidD_GetAttributes(device.get(), &attributes)) {
        return facts;
    }
    facts.identified = true;
    facts.vendorId = attributes.VendorID;
    facts.productId = attributes.ProductID;
    readReportLengths(device.get(), facts);
    askProductWithin(path, facts);
    return facts;
}

void* openDisplayInterface(const std::u16string& path, std::uint16_t vendorId,
                           std::uint16_t productId) {
    OwnedHandle device = openInterface(path, GENERIC_READ | GENERIC_WRITE, FILE_FLAG_OVERLAPPED);
    HIDD_ATTRIBUTES attributes{};
    attributes.Size = sizeof attributes;
    if (!device || !::HidD_GetAttributes(device.get(), &attributes) ||
        attributes.VendorID != vendorId || attributes.ProductID != productId ||
        !opensForReadWrite(productOf(device.get()))) {
        return nullptr;
    }
    return device.release();
}

} // namespace hidlink
