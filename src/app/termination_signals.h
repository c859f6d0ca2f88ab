#pragma once
// A termination signal closes the window the way its close box does, so that config.ini is
// written: SIGTERM (a logout, a shutdown, kill), SIGINT (Ctrl+C in the terminal it was started
// from) and SIGHUP (that terminal closing). The signal handler only writes a byte to a socket
// pair; a socket notifier on the window's thread reads it and closes the window there. A second
// signal, before the close has ended the program, ends it at once. A signal that was ignored
// when the object was made stays ignored: `nohup tarvik &` keeps the window when the terminal
// closes.
//
// POSIX signals are a Unix matter: on other systems an object of this class does nothing.
#include <QObject>

class QSocketNotifier;
class QWidget;

namespace app {

class TerminationSignals : public QObject {
public:
    // One at a time: the handlers and the socket pair are the process's.
    explicit TerminationSignals(QWidget& window);
    ~TerminationSignals() override;

    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;

private:
    void closeWindow();

    QWidget& window_;
    QSocketNotifier* notifier_ = nullptr;
};

} // namespace app
