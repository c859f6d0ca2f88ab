#pragma once
// The system's HID devices on Windows. The listing walks the present interfaces of the HID
// class (SetupAPI) and opens each one with no access rights, as the system allows for any HID
// device, to read its ids (HidD_GetAttributes), product string (HidD_GetProductString) and
// report lengths (HidP_GetCaps). Only the display is ever opened for reading and writing, and
// only when it is checked out; it is then read and written with overlapped I/O
// (WindowsHidConnection). Arrivals and removals come from the device-change notices of the HID
// interface class, watched on the window's thread (WindowsDeviceNotifier).
#include "link/contract/hid_backend.h"

#include <memory>

namespace hidlink {

class WindowsHidBackend : public HidBackend {
    Q_OBJECT
public:
    explicit WindowsHidBackend(QObject* parent = nullptr);
    ~WindowsHidBackend() override;

    // Whether the system tells this program when devices come or go.
    bool watchesChanges() const;

    std::vector<HidDeviceInfo> enumerate() override;
    std::unique_ptr<HidConnection> openReadWrite(const HidDeviceInfo& info) override;
    // True after a listing that left out an interface slow to answer its product string, or
    // that was interrupted.
    bool leftDevicesOut() const override;
    void interruptListing() override;
    void resumeListing() override;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace hidlink
