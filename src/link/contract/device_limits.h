#pragma once
// What every backend agrees on about a device's texts: how long a product string may be and
// the product string by which the display is known. Defined here once; the backends cut what
// they read to these bounds and the devices front recognises the display by this name.
#include <cstddef>

namespace hidlink {

// The longest product string kept, in UTF-16 code units (a USB string descriptor holds 126).
inline constexpr std::size_t kMaxProductUnits = 126;

// The display's product string, exactly (case and length included).
inline constexpr char16_t kDisplayProduct[] = u"Orvalin";

} // namespace hidlink
