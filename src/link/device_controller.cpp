#include "link/device_controller.h"

#include <algorithm>
#include <set>

namespace hidlink {

DeviceController::DeviceController(HidBackend& backend, QObject* parent)
    : QObject(parent), backend_(backend) {
    // Every pass runs from the event loop, never inside another handler of the window.
    connect(
        &backend_, &HidBackend::devicesMayHaveChanged, this, [this] { refresh(false); },
        Qt::QueuedConnection);
    QMetaObject::invokeMethod(
        this, [this] { refresh(true); }, Qt::QueuedConnection);
}

DeviceController::~DeviceController() {
    // No reading thread may outlive the device objects it delivers to.
    for (const auto& dev : devices_) {
        dev->stopReading();
    }
    for (const auto& dev : devices_) {
        dev->markUnplugged();
    }
    devices_.clear();
}

void DeviceController::enumerate(const EnumerateFn& fn) {
    // By index: the callback may check devices out (or in) while the loop runs.
    for (std::size_t i = 0; i < devices_.size(); ++i) {
        HidDevice& dev = *devices_[i];
        if (dev.isPluggedIn() && !fn(dev, static_cast<int>(i))) {
            break;
        }
    }
    closeIdle();
}

HidDevice* DeviceController::checkOutByIndex(int idx) {
    if (idx < 0 || idx >= count()) {
        return nullptr;
    }
    HidDevice& dev = *devices_[static_cast<std::size_t>(idx)];
    if (dev.checkedOut_) {
        return nullptr;
    }
    dev.checkedOut_ = true;
    dev.reopen();
    return &dev;
}

void DeviceController::checkIn(HidDevice* dev) {
    const auto it = std::find_if(devices_.begin(), devices_.end(),
                                 [dev](const auto& d) { return d.get() == dev; });
    if (it == devices_.end() || !dev->checkedOut_) {
        return;
    }
    dev->setDataHandler(nullptr);
    dev->close();
    if (dev->isPluggedIn()) {
        *it = makeDevice(dev->info_); // the old object is freed here
        (*it)->close();               // not checked out: stays closed
    } else {
        devices_.erase(it);
    }
}

void DeviceController::refresh(bool initial) {
    if (inDeviceChange_) {
        changeWhileInHandler_ = true; // caught up once the handler has returned
        return;
    }
    const bool changed = updateList();
    if (initial || changed) {
        raiseDeviceChange();
    }
}

void DeviceController::raiseDeviceChange() {
    do {
        changeWhileInHandler_ = false;
        inDeviceChange_ = true;
        emit deviceChange();
        inDeviceChange_ = false;
    } while (changeWhileInHandler_ && updateList());
}

bool DeviceController::updateList() {
    std::vector<HidDeviceInfo> present = backend_.enumerate();
    std::set<std::string> presentPaths;
    // Devices the backend cannot name, or names it reports twice, never reach the list.
    std::erase_if(present, [&presentPaths](const HidDeviceInfo& info) {
        return info.path.empty() || !presentPaths.insert(info.path).second;
    });

    bool changed = false;
    std::set<std::string> listed;
    for (auto it = devices_.begin(); it != devices_.end();) {
        HidDevice& dev = **it;
        if (!dev.isPluggedIn() || presentPaths.contains(dev.path())) {
            if (dev.isPluggedIn()) {
                listed.insert(dev.path());
            }
            ++it;
            continue;
        }
        changed = true;
        dev.markUnplugged();
        // A checked-out object belongs to the program until it is checked in.
        it = dev.isCheckedOut() ? it + 1 : devices_.erase(it);
    }
    for (const HidDeviceInfo& info : present) {
        if (!listed.contains(info.path)) {
            devices_.push_back(makeDevice(info));
            changed = true;
        }
    }
    closeIdle();
    return changed;
}

void DeviceController::closeIdle() {
    for (const auto& dev : devices_) {
        if (!dev->isCheckedOut()) {
            dev->close();
        }
    }
}

std::unique_ptr<HidDevice> DeviceController::makeDevice(const HidDeviceInfo& info) {
    return std::make_unique<HidDevice>(backend_, info);
}

} // namespace hidlink
