#pragma once
// The window's checks over a real USB HID display: the configfs gadget of the test virtual
// machine, answered by vm_gadget_display (whose process id the checks signal).
#include "app/main_window.h"
#include "vm_check_support.h"

#include <sys/types.h>

namespace testsupport {

// "Read settings" and "Save settings" answered over USB.
void runGadgetSettings(Checks& checks, app::TFMain& w);

// The gadget stops taking output reports while the window sends; meanwhile another HID device
// is plugged and unplugged. The window's thread never waits for the stuck write (its longest
// stall is reported beside the machine's floor), and the answers come once the gadget takes
// data again.
void runGadgetStall(Checks& checks, app::TFMain& w, pid_t gadget);

// The gadget is unplugged while a write to it is stuck: no hang, "Disconnected", and the
// display plugged in again is connected and answers.
void runGadgetUnplug(Checks& checks, app::TFMain& w, pid_t gadget);

} // namespace testsupport
