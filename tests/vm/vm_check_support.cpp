/*
 * Prints each check's result at once and counts the failures for the caller's exit status.
 */
#include "vm_check_support.h"

#include <cstdio>

namespace testsupport {

void Checks::report(const std::string& name, bool ok, const std::string& details) {
    std::printf("CHECK %s: %s %s\n", name.c_str(), ok ? "PASS" : "FAIL", details.c_str());
    std::fflush(stdout);
    failed_ += ok ? 0 : 1;
}

} // namespace testsupport
