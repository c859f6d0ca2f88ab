#pragma once
// What the check programs inside the test virtual machine share: bounded waits on the event
// loop and the "CHECK <name>: PASS|FAIL <details>" lines the VM's steps print.
#include <functional>
#include <string>

namespace vmcheck {

// Generous: the machine is emulated.
inline constexpr int kWaitMs = 15000;

// Runs the event loop until done() holds or ms have passed; whether done() held.
bool waitUntil(const std::function<bool()>& done, int ms = kWaitMs);

class Checks {
public:
    void report(const std::string& name, bool ok, const std::string& details);
    int failed() const { return failed_; }

private:
    int failed_ = 0;
};

} // namespace vmcheck
