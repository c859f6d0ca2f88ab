#include "link/devices/device_controller.h"

#include "link/contract/link_log.h"
#include "link/devices/device_label.h"
#include "link/devices/device_lister.h"

#include <algorithm>
#include <exception>
#include <map>
#include <set>

namespace hidlink {

DeviceController::DeviceController(HidBackend& backend, QObject* parent)
    : QObject(parent), backend_(backend),
      lister_(std::make_unique<DeviceLister>(
          backend, thread(),
          [this](std::vector<HidDeviceInfo> present) { onListed(std::move(present)); })) {
    // A notice only asks for a listing, on whatever thread it is raised (the request is safe
    // from any thread and outlives the lister); the list comes back to this thread from the
    // event loop, never inside another handler of the window.
    connect(&backend_, &HidBackend::devicesMayHaveChanged, this, lister_->requester(),
            Qt::DirectConnection);
    lister_->request(); // the first listing, whose deviceChange comes even with no device
}

DeviceController::~DeviceController() {
    lister_.reset(); // no list arrives after this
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

int DeviceController::listingsStarted() const {
    return lister_->listingsStarted();
}

bool DeviceController::isListing() const {
    return lister_->busy();
}

void DeviceController::onListed(std::vector<HidDeviceInfo> present) {
    if (inDeviceChange_) {
        caughtUp_ = std::move(present); // caught up once the handler has returned
        changeWhileInHandler_ = true;
        return;
    }
    const bool initial = !listedOnce_;
    listedOnce_ = true;
    const bool changed = updateList(std::move(present));
    if (initial || changed) {
        raiseDeviceChange();
    }
}

// The list that arrived while the handler ran, looked at from the event loop.
void DeviceController::catchUp() {
    if (caughtUp_ && !inDeviceChange_) {
        std::vector<HidDeviceInfo> present = std::move(*caughtUp_);
        caughtUp_.reset();
        changeWhileInHandler_ = false;
        if (updateList(std::move(present))) {
            raiseDeviceChange();
        }
    }
}

void DeviceController::raiseDeviceChange() {
    for (;;) {
        changeWhileInHandler_ = false;
        emitGuarded();
        if (!changeWhileInHandler_ || !caughtUp_) {
            return;
        }
        std::vector<HidDeviceInfo> present = std::move(*caughtUp_);
        caughtUp_.reset();
        if (!updateList(std::move(present))) {
            return;
        }
    }
}

// Whatever escapes the handler, the controller is ready for the next change afterwards, and a
// change noticed while the handler ran is looked at from the event loop.
void DeviceController::emitGuarded() {
    struct Restore {
        DeviceController& c;
        ~Restore() {
            c.inDeviceChange_ = false;
            if (std::uncaught_exceptions() > 0 && c.changeWhileInHandler_) {
                c.changeWhileInHandler_ = false;
                QMetaObject::invokeMethod(
                    &c, [&c = c] { c.catchUp(); }, Qt::QueuedConnection);
            }
        }
    } restore{*this};
    inDeviceChange_ = true;
    emit deviceChange();
}

namespace {

// One line per device new to the list: what it is and whether it may be opened.
void logListed(const HidDevice& dev) {
    const HidDeviceInfo& info = dev.info();
    qCInfo(linkLog).noquote() << "device listed:" << QString::fromStdString(info.path)
                              << QStringLiteral("\"%1\"").arg(deviceLabel(dev))
                              << QStringLiteral("VID=%1 PID=%2")
                                     .arg(info.vendorId, 4, 16, QLatin1Char('0'))
                                     .arg(info.productId, 4, 16, QLatin1Char('0'))
                              << "in" << info.inputReportLength << "out" << info.outputReportLength
                              << (info.readWrite ? "read/write" : "no read/write access");
}

// The same device as listed: same path, same identity, same access. A device that went and
// came back on the same path, or whose access rights changed, is a different one.
bool sameDevice(const HidDeviceInfo& listed, const HidDeviceInfo& present) {
    return listed.path == present.path && listed.identity == present.identity &&
           listed.readWrite == present.readWrite;
}

} // namespace

bool DeviceController::updateList(std::vector<HidDeviceInfo> present) {
    std::set<std::string> presentPaths;
    // Devices the backend cannot name, or names it reports twice, never reach the list.
    std::erase_if(present, [&presentPaths](const HidDeviceInfo& info) {
        const bool usable = !info.path.empty() && presentPaths.insert(info.path).second;
        if (!usable) {
            qCDebug(linkLog) << "device skipped: no path or listed twice";
        }
        return !usable;
    });
    std::map<std::string, const HidDeviceInfo*> byPath;
    for (const HidDeviceInfo& info : present) {
        byPath.emplace(info.path, &info);
    }

    bool changed = false;
    std::set<std::string> listed;
    for (auto it = devices_.begin(); it != devices_.end();) {
        HidDevice& dev = **it;
        const auto now = byPath.find(dev.path());
        if (!dev.isPluggedIn() || (now != byPath.end() && sameDevice(dev.info(), *now->second))) {
            if (dev.isPluggedIn()) {
                listed.insert(dev.path());
            }
            ++it;
            continue;
        }
        qCInfo(linkLog).noquote() << "device gone:" << QString::fromStdString(dev.path())
                                  << (now == byPath.end() ? "" : "(replaced or access changed)");
        changed = true;
        dev.markUnplugged();
        // A checked-out object belongs to the program until it is checked in.
        it = dev.isCheckedOut() ? it + 1 : devices_.erase(it);
    }
    for (const HidDeviceInfo& info : present) {
        if (!listed.contains(info.path)) {
            devices_.push_back(makeDevice(info));
            changed = true;
            logListed(*devices_.back());
        }
    }
    closeIdle();
    updateRechecking();
    return changed;
}

// A device listed now whose link failed: it may have gone without the system saying so yet.
bool DeviceController::failedDeviceListed() const {
    return std::any_of(devices_.begin(), devices_.end(),
                       [](const auto& d) { return d->isPluggedIn() && d->refreshAsked_; });
}

void DeviceController::onLinkFailed() {
    if (!lister_ || !failedDeviceListed()) {
        return; // already gone from the list: the listing it asked for is enough
    }
    // The failure's own request for a listing has been counted as a notice already.
    noticesAtFailure_ = lister_->noticesSeen();
    if (!rechecking_) {
        rechecking_ = true;
        qCInfo(linkLog) << "a listed device failed: the list is checked again until it settles";
        lister_->setRechecking(true);
    }
}

void DeviceController::updateRechecking() {
    if (!rechecking_) {
        return;
    }
    if (!failedDeviceListed() && lister_->noticesSeen() > noticesAtFailure_) {
        rechecking_ = false;
        lister_->setRechecking(false);
    }
}

void DeviceController::closeIdle() {
    for (const auto& dev : devices_) {
        if (!dev->isCheckedOut()) {
            dev->close();
        }
    }
}

std::unique_ptr<HidDevice> DeviceController::makeDevice(const HidDeviceInfo& info) {
    auto dev = std::make_unique<HidDevice>(backend_, info);
    connect(dev.get(), &HidDevice::linkFailed, this, &DeviceController::onLinkFailed);
    return dev;
}

} // namespace hidlink
