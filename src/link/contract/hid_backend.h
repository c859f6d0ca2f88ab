#pragma once
// Where HID devices come from, behind one interface that is all the device controller sees:
// the system's devices (on Linux hidraw nodes found through hidapi's enumeration with hot-plug
// from udev; on Windows the HID class listed through SetupAPI and hid.dll, with device changes
// from WM_DEVICECHANGE), the in-process virtual bus used by tests and the demo mode, or an
// emulator on a local socket (a named pipe on Windows). Each backend keeps the same contract.
#include <QObject>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace hidlink {

// What enumeration tells about one present HID device, without opening it.
struct HidDeviceInfo {
    std::string path; // where the device is opened; may be reused by a later device
    // Tells this device apart from an earlier one that had the same path (a device removed and
    // created again between two looks at the list). Empty when the backend cannot tell.
    std::string identity;
    std::u16string product; // HID product string, empty when it has none or is unreadable
    // The USB serial number string, empty when the device has none or it could not be read.
    // Outside input: see readableIdentity for what of it is shown.
    std::u16string serialNumber;
    // Where the device is plugged in: the USB port path on Linux ("1-2.3"), the device's
    // location on Windows, the emulator's own id for an emulated device; empty when unknown.
    std::string location;
    std::uint16_t vendorId = 0;
    std::uint16_t productId = 0;
    std::uint16_t inputReportLength = 0;  // largest input report + 1 for the report ID byte
    std::uint16_t outputReportLength = 0; // largest output report + 1 for the report ID byte
    // Whether the program may open the device for reading and writing, judged without opening
    // it (the node's access rights on Linux; on Windows whether it is the display, the only
    // device opened so).
    bool readWrite = false;
};

// Results of HidConnection calls below zero.
inline constexpr int kLinkGone = -1;      // the device has gone or hung up
inline constexpr int kLinkFailed = -2;    // any other failure
inline constexpr int kLinkWouldWait = -3; // writeNow only: the report could not go out at once

// An open channel to one device. read is called only from the device's reading thread and
// write only from its writer thread; both wait on the device and a stop descriptor together
// (see WakeFd: poll() on Linux, WaitForMultipleObjects on the overlapped I/O on Windows, the
// virtual connections' own marks) and never in a loop of their own.
class HidConnection {
public:
    virtual ~HidConnection() = default;

    // Waits until one input report arrives, the device fails, or stopFd becomes readable.
    // Returns the report's length in bytes (report ID byte first, at most capacity; at least 1),
    // 0 when stopFd woke it, kLinkGone or kLinkFailed.
    virtual int read(std::uint8_t* buf, std::size_t capacity, int stopFd) = 0;

    // Writes one output report (report ID in byte 0), waiting while the device takes no data
    // until stopFd becomes readable. Returns the bytes written, 0 when stopFd woke it first,
    // kLinkGone or kLinkFailed.
    virtual int write(const std::uint8_t* data, std::size_t length, int stopFd) = 0;

    // Whether open() must run before the first read or write. A connection to a system device
    // says so: opening and closing its node wait on the kernel's lock that a write in progress
    // holds, so both happen on the device's writer thread, never on the window's thread. The
    // writer thread calls open() first and drops the last reference to the connection.
    virtual bool opensLater() const { return false; }

    // Called once, on the device's writer thread, when opensLater() says so. False when the
    // device cannot be opened for reading and writing (no access, gone, another device took
    // its place); read and write then give kLinkFailed.
    virtual bool open() { return true; }

    // Writes one output report on the calling thread when that never waits (an in-process
    // device that takes reports into memory); kLinkWouldWait when the device's writer must do
    // it. Same results as write otherwise.
    virtual int writeNow(const std::uint8_t*, std::size_t) { return kLinkWouldWait; }
};

class HidBackend : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~HidBackend() override = default;

    // Every HID device present now, in a stable order (devices that stay keep their order,
    // new ones come last where the backend can tell).
    virtual std::vector<HidDeviceInfo> enumerate() = 0;

    // The connection to the device that enumeration described by info, or null when it may not
    // be opened for reading and writing or has gone (or another device took its path). A
    // connection that opensLater() is opened by the device's writer thread, not here.
    virtual std::unique_ptr<HidConnection> openReadWrite(const HidDeviceInfo& info) = 0;

    // False when the devices this backend stands for cannot be reached at all (it then lists
    // none, ever), as opposed to none being plugged in.
    virtual bool isAvailable() const { return true; }

    // Whether the latest enumerate() left out a device it could not look at in time (one slow
    // to answer): the list is then worth another look soon. Asked on the thread that ran it.
    virtual bool leftDevicesOut() const { return false; }

    // Asks a listing in progress on another thread to end soon, leaving out the devices it has
    // not looked at yet; listings started before resumeListing() do the same. Safe from any
    // thread. A backend whose listing never waits on a device need not do anything.
    virtual void interruptListing() {}
    virtual void resumeListing() {}

    // Something a connection saw (a hang-up, a vanished device) says the list may be stale:
    // raises devicesMayHaveChanged.
    void requestRefresh() { emit devicesMayHaveChanged(); }

signals:
    // Raised on the thread the backend lives on whenever the set of devices may have changed.
    void devicesMayHaveChanged();
};

} // namespace hidlink
