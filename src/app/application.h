#pragma once
// The application object: a QApplication whose event delivery catches every exception that
// escapes a handler and shows it in the error box, so that the program goes on.
#include <QApplication>

namespace app {

class Application : public QApplication {
public:
    Application(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

// Makes the fonts the window is designed with available: the metric-compatible Tahoma from
// Debian's fonts-wine when it is installed; on Windows, Tahoma and Segoe UI are the system's
// own, and a missing one is drawn in an installed sans serif face.
void loadDesignFonts();

// Whether the application runs on Wayland: the compositor places the windows there, and the
// platform's teardown needs a bound (app::TeardownLimit).
bool onWayland();

} // namespace app
