#include "app/application.h"

#include "app/error_box.h"
#include "version.h"

namespace app {

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {
    // No display name is set: the platform would append it to every window title, and the
    // title bar must read exactly the window's caption.
    setApplicationName(QStringLiteral("tarvik"));
    setApplicationVersion(QString::fromStdString(version::shortText()));
    // The menu entry is tarvik.desktop: a Wayland compositor takes this name as the window's
    // app_id and finds the icon through it, whatever the executable is called.
    setDesktopFileName(QStringLiteral("tarvik"));
}

bool Application::notify(QObject* receiver, QEvent* event) {
    bool handled = false;
    runGuarded([&] { handled = QApplication::notify(receiver, event); });
    return handled;
}

bool onWayland() {
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

} // namespace app
