#pragma once
// Our own connection to a Windows HID interface opened for overlapped reading and writing. A
// read or write is started on the device and waited for together with the stop event
// (WaitForMultipleObjects), the twin of the poll on a hidraw node and its stop descriptor: the
// thread sleeps until the report, the failure or the stop, and a stop cancels the transfer and
// waits until the system has let go of the buffer before it returns.
#include "link/contract/hid_backend.h"

#include <cstdint>
#include <string>

namespace hidlink {

class WindowsHidConnection : public HidConnection {
public:
    // Takes the device handle (opened with FILE_FLAG_OVERLAPPED); closes it when destroyed.
    explicit WindowsHidConnection(void* device);
    // Opens later: the interface at path, checked to be the display with these ids, is opened
    // by open() on the device's writer thread, so the window's thread never waits in the
    // system's open of a device.
    WindowsHidConnection(std::u16string path, std::uint16_t vendorId, std::uint16_t productId);
    ~WindowsHidConnection() override;
    WindowsHidConnection(const WindowsHidConnection&) = delete;
    WindowsHidConnection& operator=(const WindowsHidConnection&) = delete;

    // False when the events the transfers wait on could not be made.
    bool valid() const;

    // Input reports come whole, report ID byte first (0 for a device without report IDs), as
    // the system delivers them. A device that has gone gives kLinkGone.
    int read(std::uint8_t* buf, std::size_t capacity, int stopFd) override;
    // The system takes exactly the device's output report length.
    int write(const std::uint8_t* data, std::size_t length, int stopFd) override;

    bool opensLater() const override { return opensLater_; }
    bool open() override;

private:
    int transfer(bool reading, void* buf, std::size_t length, void* event, int stopFd);

    void* device_ = nullptr;
    bool opensLater_ = false;
    std::u16string path_;
    std::uint16_t vendorId_ = 0;
    std::uint16_t productId_ = 0;
    void* readDone_;  // signalled when a read completes; used only by the reading thread
    void* writeDone_; // signalled when a write completes; used only by the writer's thread
};

// What a failed transfer's system error means for the link: kLinkGone when it says the device
// is no longer there, kLinkFailed otherwise.
int linkResultOfError(unsigned long error);

} // namespace hidlink
