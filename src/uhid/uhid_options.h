#pragma once
// Command-line options of tarvik-uhid-display. Pure: strings in, options or an error out.
#include "uhid/uhid_events.h"

#include <optional>
#include <string>
#include <vector>

namespace uhid {

struct Options {
    DeviceIdentity identity; // uniq is left empty: the program picks it
    // The serial number the device shows (its unique id); empty: the program picks one of its
    // own per plug. Printable ASCII without blanks, at most kMaxUniqBytes bytes.
    std::string serial;
    bool noAccess = false; // make the hidraw node unusable once it appears
    // The mode the node of a re-plugged device gets once it appears; without it a re-plugged
    // node is treated as the first one (mode 000 with noAccess, left alone otherwise).
    std::optional<int> replugNodeMode;
    // Unplug once the device has been open and heard no output report for this long (once
    // only): a program that talks to it back to back is not cut off in the middle.
    std::optional<int> unplugAfterMs;
    // Plug in again this long after an unplug (the one of unplugAfterMs or one asked for by
    // SIGUSR1); 0 when not given.
    std::optional<int> replugAfterMs;
    bool help = false;
    bool printDescriptor = false; // write the report descriptor to standard output and end
};

inline constexpr int kMaxDelayMs = 3'600'000;
inline constexpr int kMaxNodeMode = 0777;

// args without the program name. On failure returns nothing and sets *error.
std::optional<Options> parseOptions(const std::vector<std::string>& args, std::string* error);

const char* usageText();

} // namespace uhid
