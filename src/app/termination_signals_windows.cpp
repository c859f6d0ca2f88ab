#include "app/termination_signals.h"

// POSIX signals are a Unix matter: on Windows the object does nothing.
namespace app {

TerminationSignals::TerminationSignals(QWidget& window) : window_(window) {}
TerminationSignals::~TerminationSignals() = default;
void TerminationSignals::closeWindow() {}

} // namespace app
