#pragma once
// Tells when hidraw devices come or go: a udev monitor on the "hidraw" subsystem, watched by a
// QSocketNotifier on the thread this object lives on. When no udev daemon runs (no
// /run/udev/control) it listens to the kernel's own uevents instead.
#include <QObject>

struct udev;
struct udev_monitor;
class QSocketNotifier;

namespace hidlink {

class UdevMonitor : public QObject {
    Q_OBJECT
public:
    explicit UdevMonitor(QObject* parent = nullptr);
    ~UdevMonitor() override;

    // False when no monitor could be set up: then no change is ever reported.
    bool isActive() const { return notifier_ != nullptr; }

signals:
    void hidrawChanged();

private:
    void drain();

    udev* udev_ = nullptr;
    udev_monitor* monitor_ = nullptr;
    QSocketNotifier* notifier_ = nullptr;
};

} // namespace hidlink
