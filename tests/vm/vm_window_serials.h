#pragma once
// The window's choice between two kernel-made displays told apart by their serial numbers.
#include "app/main_window.h"
#include "vm_check_support.h"

#include <string>

namespace testsupport {

// Two uhid displays with serials first and second are plugged in: the window offers both by
// serial and talks to the last listed; picking the other entry makes it talk to that display's
// node, which answers "Read settings".
void runTwoSerials(Checks& checks, app::TFMain& w, const std::string& first,
                   const std::string& second);

} // namespace testsupport
