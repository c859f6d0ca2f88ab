#pragma once
// What the check programs inside the test virtual machine share: the time their bounded waits
// on the event loop allow (testsupport::waitProcessingEvents) and the "CHECK <name>:
// PASS|FAIL <details>" lines the VM's steps print.
#include "support/waits.h"

#include <string>

namespace testsupport {

// Generous: the machine is emulated.
inline constexpr int kVmWaitMs = 15000;

class Checks {
public:
    void report(const std::string& name, bool ok, const std::string& details);
    int failed() const { return failed_; }

private:
    int failed_ = 0;
};

} // namespace testsupport
