/*
 * Turns the system's device-change messages into interfaceChanged signals. The constructor
 * registers a window class, creates a message-only window, stores the object's address in it and
 * then asks for notices of the HID class; a step that fails logs a warning and ends the setup,
 * leaving registration_ null. The window procedure reads that address back, takes the path from
 * the notice and emits the signal. The destructor undoes the steps in reverse order.
 */
#include "link/windows/device_notifier_windows.h"

#include "link/contract/link_log.h"
#include "link/windows/hid_api_windows.h"
#include "link/windows/hid_interface_facts.h"

#include <dbt.h>

#include <cstddef>

namespace hidlink {
namespace {

constexpr wchar_t kWindowClass[] = L"TarvikHidDeviceChanges";
// The longest interface path taken from a notice, in UTF-16 units.
constexpr std::size_t kMaxPathUnits = 4096;

// The interface path of a device-change notice, read only within the size the notice states;
// nothing when the notice is not about a device interface.
bool interfacePathOf(LPARAM lParam, QString& path) {
    const auto* header = reinterpret_cast<const DEV_BROADCAST_HDR*>(lParam);
    // The size is tested before the device type is read, and the type before the notice is treated
    // as the longer interface structure.
    if (!header || header->dbch_size < sizeof(DEV_BROADCAST_HDR) ||
        header->dbch_devicetype != DBT_DEVTYP_DEVICEINTERFACE) {
        return false;
    }
    constexpr std::size_t nameOffset = offsetof(DEV_BROADCAST_DEVICEINTERFACE_W, dbcc_name);
    const auto* notice = reinterpret_cast<const DEV_BROADCAST_DEVICEINTERFACE_W*>(lParam);
    // The name fills what remains after the fixed fields, which take 28 bytes: a stated size of
    // 128 leaves (128 - 28) / 2 = 50 units. A size that ends at or before the name gives 0 instead
    // of wrapping round to a huge unsigned count.
    const std::size_t units =
        header->dbch_size > nameOffset ? (header->dbch_size - nameOffset) / sizeof(wchar_t) : 0;
    path = QString::fromStdU16String(
        textWithin(reinterpret_cast<const char16_t*>(notice->dbcc_name), units, kMaxPathUnits));
    return true;
}

LRESULT CALLBACK noticeWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != WM_DEVICECHANGE) {
        return ::DefWindowProcW(window, message, wParam, lParam);
    }
    auto* notifier =
        reinterpret_cast<WindowsDeviceNotifier*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
    QString path;
    // The address is null for messages that come before the constructor stores it. The event code
    // is tested before lParam is used, since other device-change events may carry no structure
    // there.
    if (notifier && (wParam == DBT_DEVICEARRIVAL || wParam == DBT_DEVICEREMOVECOMPLETE) &&
        interfacePathOf(lParam, path)) {
        qCDebug(linkLog).noquote() << (wParam == DBT_DEVICEARRIVAL ? "arrival" : "removal") << path;
        emit notifier->interfaceChanged(path);
    }
    return TRUE;
}

bool registerWindowClass() {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = noticeWindowProc;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.lpszClassName = kWindowClass;
    // The class stays registered for the life of the process, so a second notifier finds it
    // already there, which counts as success.
    return ::RegisterClassExW(&wc) != 0 || ::GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

} // namespace

WindowsDeviceNotifier::WindowsDeviceNotifier(QObject* parent) : QObject(parent) {
    if (!registerWindowClass()) {
        qCWarning(linkLog) << "no device-change window: devices plugged in later are not seen";
        return;
    }
    HWND window = ::CreateWindowExW(0, kWindowClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                    ::GetModuleHandleW(nullptr), nullptr);
    if (!window) {
        qCWarning(linkLog) << "no device-change window: devices plugged in later are not seen";
        return;
    }
    // Kept before the registration is tried, so that the destructor destroys the window even if
    // that fails. The address is stored before it too, so the first notice already finds its
    // object.
    window_ = window;
    ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));

    DEV_BROADCAST_DEVICEINTERFACE_W filter{};
    filter.dbcc_size = sizeof filter;
    filter.dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE;
    ::HidD_GetHidGuid(&filter.dbcc_classguid);
    // Message-only windows do not get broadcast messages; this registration is what makes the
    // system send the notices to this window.
    registration_ = ::RegisterDeviceNotificationW(window, &filter, DEVICE_NOTIFY_WINDOW_HANDLE);
    if (!registration_) {
        qCWarning(linkLog) << "no device-change notices: devices plugged in later are not seen";
    }
}

WindowsDeviceNotifier::~WindowsDeviceNotifier() {
    if (registration_) {
        ::UnregisterDeviceNotification(registration_);
    }
    if (window_) {
        // No notice may reach this object while it is being destroyed.
        ::SetWindowLongPtrW(static_cast<HWND>(window_), GWLP_USERDATA, 0);
        ::DestroyWindow(static_cast<HWND>(window_));
    }
}

} // namespace hidlink
