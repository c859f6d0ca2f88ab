#pragma once
// Command-line options of tarvik-uhid-display. Pure: strings in, options or an error out.
#include "uhid/uhid_events.h"

#include <optional>
#include <string>
#include <vector>

namespace uhid {

struct Options {
    DeviceIdentity identity; // uniq is left empty: the program picks it
    bool noAccess = false;   // make the hidraw node unusable once it appears
    // Unplug once the device has been open and heard no output report for this long (once
    // only): a program that talks to it back to back is not cut off in the middle.
    std::optional<int> unplugAfterMs;
    std::optional<int> replugAfterMs; // plug in again this long after the unplug
    bool help = false;
};

inline constexpr int kMaxDelayMs = 3'600'000;

// args without the program name. On failure returns nothing and sets *error.
std::optional<Options> parseOptions(const std::vector<std::string>& args, std::string* error);

const char* usageText();

} // namespace uhid
