#pragma once
// The identity by which people tell displays apart: the USB serial number when the device has
// one, else where it is plugged in. Both come from the device or the system and are outside
// input: the identity keeps only printable characters (no control, format or line separator
// characters; any kind of blank becomes one space), has no blanks at either end and is at most
// kMaxIdentityChars characters long, so that it fits one field of a tab-separated line and a
// menu entry. Empty when the device has neither.
#include "link/contract/hid_backend.h"

#include <cstddef>
#include <string>

namespace hidlink {

inline constexpr std::size_t kMaxIdentityChars = 64;

// UTF-8.
std::string readableIdentity(const HidDeviceInfo& info);

// The same rule for one text (UTF-16 or UTF-8), for callers that compare what a user typed.
std::string readableText(const std::u16string& text);
std::string readableText(const std::string& utf8);

} // namespace hidlink
