#pragma once
// How a HID device is named in the device list and how the display is recognised among them:
// the label is the product string, or "Device VID=%04X PID=%04X" when the device has none; the
// display is the device whose label is exactly "Orvalin" (case and length included).
#include "link/contract/device_limits.h"
#include "link/devices/hid_device.h"

#include <QString>

namespace hidlink {

QString deviceLabel(const HidDevice& dev);

bool isDisplayLabel(const QString& label);

} // namespace hidlink
