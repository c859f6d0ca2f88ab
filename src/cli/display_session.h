#pragma once
// The command-line tool's view of the HID devices: the device list as the window builds it
// (every device checked out, labelled by the same rule, the display recognised by "Orvalin"),
// taken once when the tool starts, and an exchange that sends one command and waits for the
// answer with the same response code.
#include "link/devices/device_controller.h"
#include "link/devices/hid_device.h"

#include <QDeadlineTimer>
#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace cli {

struct ListedDevice {
    QString label;
    std::string path;
    std::string identity;                 // readableIdentity: serial number, else location
    bool display = false;                 // the label is exactly "Orvalin"
    bool readWrite = false;               // could be opened for reading and writing
    hidlink::HidDevice* device = nullptr; // null when the check-out failed
};

struct Answer {
    enum class Status {
        Answered,      // data holds the answer
        NoAnswer,      // nothing with the command's code came in time
        Gone,          // the device went away before it answered
        WriteFailed,   // the output report could not be written
        WriteTimedOut, // the display took no data within the time-out
        TooLong,       // the payload does not fit the device's output report
    };
    Status status = Status::NoAnswer;
    std::vector<std::uint8_t> data; // the bytes after the report ID; data[0] is the response code
};

class DisplaySession : public QObject {
    Q_OBJECT
public:
    // The backend must outlive the session.
    explicit DisplaySession(hidlink::HidBackend& backend, QObject* parent = nullptr);
    ~DisplaySession() override; // checks every listed device back in

    // Runs the event loop until the device list is known. lateAnnouncements: the devices are
    // announced after the tool starts (an emulator); then waits up to timeoutMs for a display,
    // and a short while longer for further devices announced with it.
    void waitForDevices(int timeoutMs, bool lateAnnouncements);

    const std::vector<ListedDevice>& devices() const { return devices_; }

    // Writes the payload as output report 1 and waits up to timeoutMs, for the write and the
    // answer together, for an input report whose first data byte equals the payload's first
    // byte (the command code); every other report is ignored. The device must be listed.
    Answer exchange(hidlink::HidDevice& dev, std::span<const std::uint8_t> payload, int timeoutMs);

signals:
    void wake(); // a device change or an answer: waiting loops look again

private:
    void onDeviceChange();
    void rebuildList();
    void freeList();
    bool hasDisplay() const;
    void runUntil(const std::function<bool()>& done, QDeadlineTimer deadline);

    hidlink::DeviceController controller_;
    std::vector<ListedDevice> devices_;
    int deviceChanges_ = 0;
    bool settled_ = false; // after waitForDevices the list stays as it is
};

} // namespace cli
