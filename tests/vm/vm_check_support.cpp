/*
 * Polls a condition while Qt events keep flowing, and prints check results while counting the
 * failures.
 */
#include "vm_check_support.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTimer>

#include <cstdio>

namespace vmcheck {

bool waitUntil(const std::function<bool()>& done, int ms) {
    const QDeadlineTimer deadline(ms);
    QTimer tick; // wakes the loop so that the condition is looked at again
    tick.start(20);
    // The condition is tested before the deadline, so one that already holds succeeds even with ms
    // at 0.
    while (!done()) {
        if (deadline.hasExpired()) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return true;
}

void Checks::report(const std::string& name, bool ok, const std::string& details) {
    std::printf("CHECK %s: %s %s\n", name.c_str(), ok ? "PASS" : "FAIL", details.c_str());
    // Flushed so each line appears at once.
    std::fflush(stdout);
    failed_ += ok ? 0 : 1;
}

} // namespace vmcheck
