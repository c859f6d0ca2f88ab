#include "link/linux/udev_monitor.h"

#include "link/contract/link_log.h"

#include <QSocketNotifier>

#include <cerrno>

#include <libudev.h>
#include <unistd.h>

namespace hidlink {
namespace {

// Events handled per wake-up; the rest wake the notifier again.
constexpr int kMaxEventsPerWake = 64;
// Room for a burst of events (a hub with many devices going at once) before the kernel drops
// some; a drop is noticed (ENOBUFS) and answered with a new look at the list.
constexpr int kReceiveBufferBytes = 4 * 1024 * 1024;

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
        qCWarning(linkLog) << "no udev monitor: devices plugged in later are not seen";
        return;
    }
    if (udev_monitor_set_receive_buffer_size(monitor_, kReceiveBufferBytes) < 0) {
        qCDebug(linkLog) << "udev monitor keeps the system's receive buffer size";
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

// Every event on a hidraw node may matter: "add" and "remove", and "change", which comes when
// the node's access rights were set again (after installing a udev rule and "udevadm trigger"):
// the list is compared again, and a device whose access changed counts as a new one.
void UdevMonitor::drain() {
    bool any = false;
    for (int i = 0; i < kMaxEventsPerWake; ++i) {
        errno = 0;
        udev_device* dev = udev_monitor_receive_device(monitor_);
        if (!dev) {
            if (errno == ENOBUFS) {
                // The socket overflowed and events were lost: only a full look is safe.
                qCInfo(linkLog) << "udev events were lost; the device list is looked at again";
                any = true;
                continue;
            }
            break;
        }
        qCDebug(linkLog) << "uevent" << udev_device_get_action(dev) << udev_device_get_devnode(dev);
        udev_device_unref(dev);
        any = true;
    }
    if (any) {
        emit hidrawChanged();
    }
}

} // namespace hidlink
