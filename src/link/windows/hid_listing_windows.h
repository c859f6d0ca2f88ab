#pragma once
// The system calls behind the Windows listing: the present interfaces of the HID class, what
// one of them tells when opened with no access rights, and the open for reading and writing.
#include "link/windows/hid_interface_facts.h"

#include <string>
#include <vector>

namespace hidlink {

// One present interface of the HID class as the system's listing gives it.
struct ListedInterface {
    std::u16string path;
    std::string location; // see HidInterfaceFacts::location; empty when the system has none
};

// Every present interface of the HID class, in the system's order. Empty when the system's
// device set-up services cannot list them.
std::vector<ListedInterface> listHidInterfaces();

class ProductAsker;

// Opens the interface with no access rights and reads its ids and report lengths, and has asker
// ask it for its product string. `identified` stays false when it cannot be opened or its ids
// cannot be read; `answered` is false when the product string did not come in time.
// The display is also asked for its serial number string; the location is the listing's.
HidInterfaceFacts readInterfaceFacts(const ListedInterface& listed, ProductAsker& asker);

// Opens the interface for overlapped reading and writing, shared with other programs, and
// checks that it is still the device listed: the same ids and the display's product string.
// Null when that fails.
void* openDisplayInterface(const std::u16string& path, std::uint16_t vendorId,
                           std::uint16_t productId);

} // namespace hidlink
