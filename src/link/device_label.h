#pragma once
// How a HID device is named in the device list and how the display is recognised among them:
// the label is the product string, or "Device VID=%04X PID=%04X" when the device has none; the
// display is the device whose label is exactly "Orvalin" (case and length included).
#include "link/hid_device.h"

#include <QString>

namespace hidlink {

inline constexpr char16_t kDisplayProduct[] = u"Orvalin";

QString deviceLabel(const HidDevice& dev);

bool isDisplayLabel(const QString& label);

} // namespace hidlink
