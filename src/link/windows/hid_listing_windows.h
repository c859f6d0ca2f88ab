#pragma once
// The system calls behind the Windows listing: the present interfaces of the HID class, what
// one of them tells when opened with no access rights, and the open for reading and writing.
#include "link/windows/hid_interface_facts.h"

#include <string>
#include <vector>

namespace hidlink {

// The paths of every present interface of the HID class, in the system's order. Empty when the
// system's device set-up services cannot list them.
std::vector<std::u16string> listHidInterfacePaths();

class ProductAsker;

// Opens the interface with no access rights and reads its ids and report lengths, and has asker
// ask it for its product string. `identified` stays false when it cannot be opened or its ids
// cannot be read; `answered` is false when the product string did not come in time.
HidInterfaceFacts readInterfaceFacts(const std::u16string& path, ProductAsker& asker);

// Opens the interface for overlapped reading and writing, shared with other programs, and
// checks that it is still the device listed: the same ids and the display's product string.
// Null when that fails.
void* openDisplayInterface(const std::u16string& path, std::uint16_t vendorId,
                           std::uint16_t productId);

} // namespace hidlink
