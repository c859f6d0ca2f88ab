#include "link/udev_monitor.h"

#include <QSocketNotifier>

#include <libudev.h>
#include <unistd.h>

namespace hidlink {
namespace {

// Events handled per wake-up; the rest wake the notifier again.
constexpr int kMaxEventsPerWake = 64;

const char* eventSource() {
    // The udev daemon re-sends the kernel's events once it has set the device up; without it
    // the kernel's own events are all there is.
    return ::access("/run/udev/control", F_OK) == 0 ? "udev" : "kernel";
}

} // namespace

UdevMonitor::UdevMonitor(QObject* parent) : QObject(parent) {
    udev_ = udev_new();
    if (!udev_) {
        return;
    }
    monitor_ = udev_monitor_new_from_netlink(udev_, eventSource());
    if (!monitor_ ||
        udev_monitor_filter_add_match_subsystem_devtype(monitor_, "hidraw", nullptr) < 0 ||
        udev_monitor_enable_receiving(monitor_) < 0) {
        return;
    }
    const int fd = udev_monitor_get_fd(monitor_);
    if (fd < 0) {
        return;
    }
    notifier_ = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &UdevMonitor::drain);
}

UdevMonitor::~UdevMonitor() {
    delete notifier_;
    if (monitor_) {
        udev_monitor_unref(monitor_);
    }
    if (udev_) {
        udev_unref(udev_);
    }
}

void UdevMonitor::drain() {
    bool any = false;
    for (int i = 0; i < kMaxEventsPerWake; ++i) {
        udev_device* dev = udev_monitor_receive_device(monitor_);
        if (!dev) {
            break;
        }
        udev_device_unref(dev);
        any = true;
    }
    if (any) {
        emit hidrawChanged();
    }
}

} // namespace hidlink
