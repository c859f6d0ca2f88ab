#include "link/linux/hidapi_backend.h"

#include "link/contract/listed_devices.h"

#include "link/linux/hidraw_support.h"
#include "link/linux/report_descriptor.h"
#include "link/linux/udev_monitor.h"

#include "link/contract/link_log.h"
#include "link/linux/hidraw_connection.h"

#include <hidapi/hidapi.h>

#include <fcntl.h>
#include <map>
#include <mutex>
#include <set>
#include <unistd.h>

namespace hidlink {
namespace {

bool initHidapiOnce() {
    static const bool ok = hid_init() == 0;
    return ok;
}

ReportLengths lengthsOf(const std::string& devicePath) {
    const auto file = reportDescriptorFile(devicePath);
    if (!file) {
        return {};
    }
    return parseReportLengths(readFileBounded(*file, kMaxDescriptorBytes));
}

// What tells this node's device apart from one that had the node before: the number the system
// gave the HID device when it created it, and the node's device number and inode.
std::string identityOf(const std::string& path, const HidrawNode& node) {
    const auto dir = hidrawDeviceDir(path);
    return (dir ? linkTargetName(*dir) : std::string()) + "/" + std::to_string(node.device) + "/" +
           std::to_string(node.inode);
}

HidDeviceInfo infoOf(const hid_device_info& d, const ReportLengths& lengths) {
    HidDeviceInfo info;
    info.path = d.path;
    info.product = wideToUtf16(d.product_string);
    info.serialNumber = wideToUtf16(d.serial_number);
    info.location = usbPortOfNode(info.path);
    info.vendorId = d.vendor_id;
    info.productId = d.product_id;
    info.inputReportLength = lengths.input;
    info.outputReportLength = lengths.output;
    return info;
}

// Devices whose node could not be opened although its rights allow it, by identity: the writer
// thread adds to it, enumeration reads it. Such a device is listed without read/write access
// until it goes, so the list change tells the window at once and no later pass tries again.
class FailedOpens {
public:
    void add(const std::string& identity) {
        std::lock_guard lock(mutex_);
        identities_.insert(identity);
    }
    bool contains(const std::string& identity) const {
        std::lock_guard lock(mutex_);
        return identities_.contains(identity);
    }
    // Forgets devices that are no longer listed.
    void keepOnly(const std::set<std::string>& present) {
        std::lock_guard lock(mutex_);
        std::erase_if(identities_,
                      [&present](const std::string& id) { return !present.contains(id); });
    }

private:
    mutable std::mutex mutex_;
    std::set<std::string> identities_;
};

} // namespace

struct HidapiBackend::Impl {
    struct Listed {
        std::string identity;
        HidrawNode node;
        bool numberedReports = false;
        bool readWrite = false;
    };
    bool available = false;
    // The nodes the latest enumeration returned: only these are ever opened.
    ListedDevices<Listed> listed;
    std::shared_ptr<FailedOpens> failedOpens = std::make_shared<FailedOpens>();
    UdevMonitor* monitor = nullptr;
};

HidapiBackend::HidapiBackend(QObject* parent) : HidBackend(parent), d(std::make_unique<Impl>()) {
    d->available = initHidapiOnce();
    if (!d->available) {
        return;
    }
    d->monitor = new UdevMonitor(this);
    connect(d->monitor, &UdevMonitor::hidrawChanged, this, &HidBackend::devicesMayHaveChanged);
}

HidapiBackend::~HidapiBackend() = default;

bool HidapiBackend::isAvailable() const {
    return d->available;
}

std::vector<HidDeviceInfo> HidapiBackend::enumerate() {
    std::vector<HidDeviceInfo> result;
    std::map<std::string, Impl::Listed> listed;
    if (!d->available) {
        d->listed.replace(std::move(listed));
        return result;
    }
    // hidapi's enumeration reads sysfs and udev only; it opens no device. Always (0, 0):
    // hidapi 0.13.1 overruns a buffer when given a vendor or product filter.
    hid_device_info* list = hid_enumerate(0, 0);
    std::set<std::string> identities;
    for (const hid_device_info* cur = list; cur; cur = cur->next) {
        // hidapi lists a device once per top-level usage; the path names the device.
        if (!cur->path || *cur->path == '\0' || listed.contains(cur->path)) {
            continue;
        }
        const auto node = statHidrawNode(cur->path);
        if (!node) {
            qCDebug(linkLog) << "device skipped: no hidraw node at" << cur->path;
            continue;
        }
        const ReportLengths lengths = lengthsOf(cur->path);
        HidDeviceInfo info = infoOf(*cur, lengths);
        info.identity = identityOf(info.path, *node);
        // Judged from the node's rights, without opening it: only the display is ever opened,
        // by its own writer thread.
        info.readWrite = ::faccessat(AT_FDCWD, cur->path, R_OK | W_OK, AT_EACCESS) == 0 &&
                         !d->failedOpens->contains(info.identity);
        identities.insert(info.identity);
        listed.emplace(info.path,
                       Impl::Listed{info.identity, *node, lengths.numberedReports, info.readWrite});
        result.push_back(std::move(info));
    }
    hid_free_enumeration(list);
    d->listed.replace(std::move(listed));
    d->failedOpens->keepOnly(identities);
    return result;
}

std::unique_ptr<HidConnection> HidapiBackend::openReadWrite(const HidDeviceInfo& info) {
    const auto known = d->listed.find(info.path, info.identity);
    if (!d->available || !known || !known->readWrite) {
        return nullptr; // not listed now, another device has the node since, or no access
    }
    // Nothing is opened here: the connection opens the node on the device's writer thread.
    return std::make_unique<HidrawConnection>(
        info.path, known->node, known->numberedReports,
        [failed = d->failedOpens, identity = info.identity] { failed->add(identity); });
}

} // namespace hidlink
