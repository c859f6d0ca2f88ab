// The device-change window on Windows, given notices as the system sends them: an arrival or
// removal of a device interface names its path, read only within the size the notice states;
// other notices and malformed ones are passed over; the backend then looks at the list again.
// (The system itself sends none under test: nothing is plugged in.)
#include "link/windows/device_notifier_windows.h"
#include "link/windows/handle_windows.h"
#include "link/windows/hid_backend_windows.h"

#include <QSignalSpy>
#include <QString>
#include <QtTest>

#include <dbt.h>

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

using hidlink::WindowsDeviceNotifier;

namespace {

// This program's device-change window; the test makes one at a time. Message-only windows of
// other programs (the other tests that run at once in the same prefix make theirs) are found
// by the same class name, so the window's process is checked.
HWND noticeWindow() {
    HWND window = nullptr;
    while ((window = ::FindWindowExW(HWND_MESSAGE, window, L"TarvikHidDeviceChanges", nullptr))) {
        DWORD process = 0;
        ::GetWindowThreadProcessId(window, &process);
        if (process == ::GetCurrentProcessId()) {
            return window;
        }
    }
    return nullptr;
}

// A device-interface notice whose stated size is `size` bytes (at most the record's room).
struct Notice {
    std::vector<std::uint64_t> room; // aligned as the system's record
    explicit Notice(const std::u16string& name, std::size_t extraUnits = 1) {
        constexpr std::size_t nameOffset = offsetof(DEV_BROADCAST_DEVICEINTERFACE_W, dbcc_name);
        const std::size_t bytes = nameOffset + (name.size() + extraUnits) * sizeof(wchar_t);
        room.assign(bytes / sizeof(std::uint64_t) + 2, 0);
        auto* n = record();
        n->dbcc_size = static_cast<DWORD>(bytes);
        n->dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE;
        std::memcpy(n->dbcc_name, name.data(), name.size() * sizeof(wchar_t));
    }
    // Fills what lies behind the stated size with text that has no NUL.
    void fillBehind() {
        auto* bytes = reinterpret_cast<unsigned char*>(room.data());
        const std::size_t stated = record()->dbcc_size;
        std::memset(bytes + stated, 'A', room.size() * sizeof(std::uint64_t) - stated);
    }
    DEV_BROADCAST_DEVICEINTERFACE_W* record() {
        return reinterpret_cast<DEV_BROADCAST_DEVICEINTERFACE_W*>(room.data());
    }
};

const std::u16string kPath = u"\\\\?\\HID#VID_1234&PID_5678#7&1A2B&0&0000#"
                             u"{4D1E55B2-F16F-11CF-88CB-001111000030}";

} // namespace

class TestDeviceNotifierWindows : public QObject {
    Q_OBJECT
private slots:
    void noticesNameTheInterface();
    void otherAndMalformedNoticesArePassedOver();
    void backendLooksAgainAndRenewsTheIdentity();
};

void TestDeviceNotifierWindows::noticesNameTheInterface() {
    WindowsDeviceNotifier notifier;
    QVERIFY(notifier.isActive());
    QSignalSpy changed(&notifier, &WindowsDeviceNotifier::interfaceChanged);
    const HWND window = noticeWindow();
    QVERIFY(window);

    for (const WPARAM event : {WPARAM(DBT_DEVICEARRIVAL), WPARAM(DBT_DEVICEREMOVECOMPLETE)}) {
        Notice notice(kPath);
        ::SendMessageW(window, WM_DEVICECHANGE, event, reinterpret_cast<LPARAM>(notice.record()));
    }
    QCOMPARE(changed.count(), 2);
    for (const QList<QVariant>& args : changed) {
        QCOMPARE(args.at(0).toString(), QString::fromStdU16String(kPath));
    }

    // A name that fills the stated size without a NUL is cut there, never read beyond it.
    Notice unterminated(kPath, 0);
    unterminated.fillBehind();
    changed.clear();
    ::SendMessageW(window, WM_DEVICECHANGE, DBT_DEVICEARRIVAL,
                   reinterpret_cast<LPARAM>(unterminated.record()));
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.at(0).at(0).toString(), QString::fromStdU16String(kPath));
}

void TestDeviceNotifierWindows::otherAndMalformedNoticesArePassedOver() {
    WindowsDeviceNotifier notifier;
    QSignalSpy changed(&notifier, &WindowsDeviceNotifier::interfaceChanged);
    const HWND window = noticeWindow();
    QVERIFY(window);

    Notice otherEvent(kPath);
    ::SendMessageW(window, WM_DEVICECHANGE, DBT_DEVICEQUERYREMOVE,
                   reinterpret_cast<LPARAM>(otherEvent.record()));
    Notice volume(kPath);
    volume.record()->dbcc_devicetype = DBT_DEVTYP_VOLUME;
    ::SendMessageW(window, WM_DEVICECHANGE, DBT_DEVICEARRIVAL,
                   reinterpret_cast<LPARAM>(volume.record()));
    Notice tooShort(kPath);
    tooShort.record()->dbcc_size = sizeof(DEV_BROADCAST_HDR) - 1;
    ::SendMessageW(window, WM_DEVICECHANGE, DBT_DEVICEARRIVAL,
                   reinterpret_cast<LPARAM>(tooShort.record()));
    ::SendMessageW(window, WM_DEVICECHANGE, DBT_DEVICEARRIVAL, 0);
    ::SendMessageW(window, WM_DEVICECHANGE, DBT_DEVNODES_CHANGED, 0);
    QCOMPARE(changed.count(), 0);
}

// A device removed and plugged in again between two looks at the list is a new device: each
// notice about its path (in the notice's own spelling) gives the path a new identity, and the
// list is looked at again. Wine's own HID mouse stands for the device.
void TestDeviceNotifierWindows::backendLooksAgainAndRenewsTheIdentity() {
    hidlink::WindowsHidBackend backend;
    QVERIFY(backend.watchesChanges());
    const std::vector<hidlink::HidDeviceInfo> before = backend.enumerate();
    if (before.empty()) {
        QSKIP("no HID device listed here to stand for the display");
    }
    const hidlink::HidDeviceInfo& device = before.front();
    QSignalSpy looks(&backend, &hidlink::HidBackend::devicesMayHaveChanged);
    const HWND window = noticeWindow();
    QVERIFY(window);
    Notice notice(QString::fromStdString(device.path).toUpper().toStdU16String());
    ::SendMessageW(window, WM_DEVICECHANGE, DBT_DEVICEREMOVECOMPLETE,
                   reinterpret_cast<LPARAM>(notice.record()));
    ::SendMessageW(window, WM_DEVICECHANGE, DBT_DEVICEARRIVAL,
                   reinterpret_cast<LPARAM>(notice.record()));
    QCOMPARE(looks.count(), 2);

    bool found = false;
    for (const hidlink::HidDeviceInfo& now : backend.enumerate()) {
        if (now.path == device.path) {
            found = true;
            QVERIFY(now.identity != device.identity);
        } else {
            // Another interface's identity is left alone.
            for (const hidlink::HidDeviceInfo& old : before) {
                if (old.path == now.path) {
                    QCOMPARE(now.identity, old.identity);
                }
            }
        }
    }
    QVERIFY(found);
}

QTEST_GUILESS_MAIN(TestDeviceNotifierWindows)
#include "test_device_notifier_windows.moc"
