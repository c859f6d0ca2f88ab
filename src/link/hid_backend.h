#pragma once
// Where HID devices come from: the real system (hidapi + udev), the in-process virtual bus used
// by tests and the demo mode, or an emulator on a local socket. The device controller sees only
// this interface.
#include <QObject>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace hidlink {

// What enumeration tells about one present HID device, without opening it for I/O.
struct HidDeviceInfo {
    std::string path;       // stable key while the device stays plugged in
    std::u16string product; // HID product string, empty when it has none or is unreadable
    std::uint16_t vendorId = 0;
    std::uint16_t productId = 0;
    std::uint16_t inputReportLength = 0;  // largest input report + 1 for the report ID byte
    std::uint16_t outputReportLength = 0; // largest output report + 1 for the report ID byte
};

// An open read/write channel to one device. Both calls may be made from different threads
// (write from the window's thread, read from the device's reading thread).
class HidConnection {
public:
    virtual ~HidConnection() = default;
    // Writes one output report (report ID in byte 0). Returns the bytes written, or -1 on error.
    virtual int write(const std::uint8_t* data, std::size_t length) = 0;
    // Reads one input report into buf. Returns the bytes read, 0 when nothing came within
    // timeoutMs, or -1 when the device has gone or failed.
    virtual int read(std::uint8_t* buf, std::size_t capacity, int timeoutMs) = 0;
};

class HidBackend : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~HidBackend() override = default;

    // Every HID device present now, in a stable order (devices that stay keep their order,
    // new ones come last where the backend can tell).
    virtual std::vector<HidDeviceInfo> enumerate() = 0;

    // Opens the device for reading and writing, or returns null when that is not allowed or
    // the device has gone.
    virtual std::unique_ptr<HidConnection> openReadWrite(const std::string& path) = 0;

signals:
    // Raised on the thread the backend lives on whenever the set of devices may have changed.
    void devicesMayHaveChanged();
};

} // namespace hidlink
