#pragma once
// The system's HID devices on Linux. hidapi still lists them (hid_enumerate(0, 0) reads sysfs
// and udev for the product string and ids, and opens nothing); everything else is our own:
// each node's identity and access are judged without opening it, report lengths come from the
// report descriptor in sysfs, and a device is opened, read and written as a hidraw node
// (HidrawConnection), never through hidapi's open path, which can write into freed memory when
// a device vanishes while it opens. Only nodes the latest enumeration returned are opened, and
// only by the device's own writer thread (see HidConnection::opensLater).
// Hot-plug comes from a udev monitor watched on the window's thread; when no udev daemon runs,
// the monitor falls back to the kernel's own uevents.
#include "link/contract/hid_backend.h"

#include <memory>

namespace hidlink {

class HidapiBackend : public HidBackend {
    Q_OBJECT
public:
    explicit HidapiBackend(QObject* parent = nullptr);
    ~HidapiBackend() override;

    // False when hidapi could not be initialised: then no device is ever reported.
    bool isAvailable() const override;

    std::vector<HidDeviceInfo> enumerate() override;
    std::unique_ptr<HidConnection> openReadWrite(const HidDeviceInfo& info) override;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace hidlink
