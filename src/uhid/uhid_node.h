#pragma once
// Finds the hidraw node that the kernel made for the front end's device: the one whose HID
// device carries the device's uniq text in its uevent (HID_UNIQ=...).
#include <optional>
#include <string>
#include <string_view>

namespace uhid {

// Whether a HID device's uevent text has exactly this uniq. Pure.
bool ueventHasUniq(std::string_view uevent, std::string_view uniq);

// "/dev/hidrawN" of the device with this uniq, when the node exists; nothing otherwise.
// sysClassDir and devDir are parameters for tests.
std::optional<std::string> findHidrawNode(std::string_view uniq,
                                          const std::string& sysClassDir = "/sys/class/hidraw",
                                          const std::string& devDir = "/dev");

} // namespace uhid
