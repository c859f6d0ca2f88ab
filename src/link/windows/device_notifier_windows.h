#pragma once
// Tells when HID interfaces come or go on Windows: a message-only window, registered with the
// system for the device-change notices of the HID interface class, on the thread this object
// lives on. The notices arrive as WM_DEVICECHANGE while that thread's event loop runs; each
// arrival or removal of a HID interface raises interfaceChanged with the interface's path.
// The twin of the udev monitor on Linux.
#include <QObject>
#include <QString>

namespace hidlink {

class WindowsDeviceNotifier : public QObject {
    Q_OBJECT
public:
    explicit WindowsDeviceNotifier(QObject* parent = nullptr);
    ~WindowsDeviceNotifier() override;
    WindowsDeviceNotifier(const WindowsDeviceNotifier&) = delete;
    WindowsDeviceNotifier& operator=(const WindowsDeviceNotifier&) = delete;

    // False when the window or the registration could not be made: then no change is ever
    // reported.
    bool isActive() const { return registration_ != nullptr; }

signals:
    // path: the interface path the system named, empty when it named none.
    void interfaceChanged(const QString& path);

private:
    void* window_ = nullptr;       // the message-only window
    void* registration_ = nullptr; // the device-notification registration
};

} // namespace hidlink
