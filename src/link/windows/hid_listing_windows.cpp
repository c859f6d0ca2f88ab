#include "link/windows/hid_listing_windows.h"

#include "link/contract/device_limits.h"
#include "link/windows/hid_api_windows.h"
#include "link/windows/product_request_windows.h"

#include <setupapi.h>

#include <cfgmgr32.h>

#include <cstddef>
#include <memory>

namespace hidlink {
namespace {

static_assert(sizeof(wchar_t) == sizeof(char16_t), "the system's text is UTF-16");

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

// How far up from the interface's device a location is looked for: a HID collection's own node
// has none, its USB interface or USB device above it has the port.
constexpr int kLocationLevels = 3;

// The location of the device node or the nearest node above it that has one.
std::string locationOf(DEVINST node) {
    for (int level = 0; level < kLocationLevels; ++level) {
        wchar_t buffer[kMaxLocationUnits + 1] = {};
        ULONG bytes = sizeof buffer - sizeof(wchar_t); // the last unit stays NUL
        const CONFIGRET got = ::CM_Get_DevNode_Registry_PropertyW(node, CM_DRP_LOCATION_INFORMATION,
                                                                  nullptr, buffer, &bytes, 0);
        if (got == CR_BUFFER_SMALL) {
            return {}; // longer than any location kept: this node's, not taken from above
        }
        if (got == CR_SUCCESS) {
            std::string location =
                boundedLocation(reinterpret_cast<const char16_t*>(buffer), kMaxLocationUnits + 1);
            if (!location.empty()) {
                return location;
            }
        }
        DEVINST parent = 0;
        if (::CM_Get_Parent(&parent, node, 0) != CR_SUCCESS) {
            break;
        }
        node = parent;
    }
    return {};
}

// The path of one listed interface, read within the size the system reported, and the device
// node it belongs to.
std::u16string detailPath(HDEVINFO set, SP_DEVICE_INTERFACE_DATA& data, SP_DEVINFO_DATA& node) {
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
    node.cbSize = sizeof node;
    if (!::SetupDiGetDeviceInterfaceDetailW(set, &data, detail.get(), required, nullptr, &node)) {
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

std::vector<ListedInterface> listHidInterfaces() {
    std::vector<ListedInterface> paths;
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
        SP_DEVINFO_DATA node{};
        std::u16string path = detailPath(set, data, node);
        if (!path.empty()) {
            paths.push_back(ListedInterface{std::move(path), locationOf(node.DevInst)});
        }
    }
    ::SetupDiDestroyDeviceInfoList(set);
    return paths;
}

HidInterfaceFacts readInterfaceFacts(const ListedInterface& listed, ProductAsker& asker) {
    HidInterfaceFacts facts;
    const std::u16string& path = listed.path;
    facts.path = path;
    facts.location = listed.location;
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
    ProductAnswer answer = asker.ask(path);
    facts.answered = answer.answered;
    facts.product = std::move(answer.product);
    if (facts.answered && opensForReadWrite(facts.product)) {
        // Only the display is asked: every other device costs the listing no further wait.
        facts.serialNumber = asker.ask(path, true).product;
    }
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
