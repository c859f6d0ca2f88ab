#pragma once
// Real HID devices through hidapi (hidraw) with hot-plug from a udev monitor watched on the
// window's thread. Enumerates with hid_enumerate(0, 0), filters in our code and opens only
// paths that enumeration returned (hidapi 0.13.1 misbehaves otherwise). Report lengths come
// from the report descriptor in sysfs. When no udev daemon runs, the monitor falls back to the
// kernel's own uevents.
#include "link/hid_backend.h"

#include <memory>

namespace hidlink {

class HidapiBackend : public HidBackend {
    Q_OBJECT
public:
    explicit HidapiBackend(QObject* parent = nullptr);
    ~HidapiBackend() override;

    // False when hidapi could not be initialised: then no device is ever reported.
    bool isAvailable() const;

    std::vector<HidDeviceInfo> enumerate() override;
    std::unique_ptr<HidConnection> openReadWrite(const std::string& path) override;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace hidlink
