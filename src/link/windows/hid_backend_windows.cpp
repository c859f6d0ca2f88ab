#include "link/windows/hid_backend_windows.h"

#include "link/contract/listed_devices.h"

#include "link/contract/link_log.h"
#include "link/windows/device_notifier_windows.h"
#include "link/windows/hid_connection_windows.h"
#include "link/windows/hid_interface_facts.h"
#include "link/windows/hid_listing_windows.h"
#include "link/windows/product_request_windows.h"

#include <QString>

#include <map>

namespace hidlink {

struct WindowsHidBackend::Impl {
    struct Listed {
        std::u16string path; // as the listing spelled it
        std::string identity;
        std::uint16_t vendorId = 0;
        std::uint16_t productId = 0;
        bool display = false;
    };
    // The interfaces the latest enumeration returned, by interfaceKey: only these are opened.
    ListedDevices<Listed> listed;
    InterfaceChanges changes;
    WindowsDeviceNotifier* notifier = nullptr;
    // Used by the listing thread only, apart from interrupt and resume.
    ProductAsker asker;
    bool leftOut = false; // by the latest listing, read on the listing thread after it
};

WindowsHidBackend::WindowsHidBackend(QObject* parent)
    : HidBackend(parent), d(std::make_unique<Impl>()) {
    d->notifier = new WindowsDeviceNotifier(this);
    connect(d->notifier, &WindowsDeviceNotifier::interfaceChanged, this,
            [this](const QString& path) {
                // The change is noted before the signal goes out, so that a slot that enumerates
                // at once gets identities that are asked for after it.
                d->changes.noteChange(path.toStdU16String());
                emit devicesMayHaveChanged();
            });
    if (d->notifier->isActive()) {
        qCDebug(linkLog) << "watching the HID interface class for device changes";
    }
}

// Defined here, where Impl is complete, because the unique_ptr needs the full type to delete it.
WindowsHidBackend::~WindowsHidBackend() = default;

bool WindowsHidBackend::watchesChanges() const {
    return d->notifier->isActive();
}

std::vector<HidDeviceInfo> WindowsHidBackend::enumerate() {
    std::vector<HidDeviceInfo> result;
    std::map<std::string, Impl::Listed> listed;
    d->leftOut = false;
    for (const ListedInterface& listedInterface : listHidInterfaces()) {
        const std::u16string& path = listedInterface.path;
        if (d->asker.interrupted()) {
            d->leftOut = true; // the lister is closing: the rest is not looked at
            break;
        }
        const HidInterfaceFacts facts = readInterfaceFacts(listedInterface, d->asker);
        if (!facts.answered) {
            d->leftOut = true;
            qCInfo(linkLog).noquote()
                << "device left out of this listing: no answer to its product string in time"
                << QString::fromStdU16String(path);
            continue;
        }
        const std::optional<HidDeviceInfo> info =
            describeInterface(facts, d->changes.identityOf(path));
        const std::string key = interfaceKey(path);
        if (!info || listed.contains(key)) {
            qCDebug(linkLog).noquote()
                << (info ? "device skipped: listed twice" : "device skipped: cannot be identified")
                << QString::fromStdU16String(path);
            continue;
        }
        listed.emplace(key, Impl::Listed{path, info->identity, info->vendorId, info->productId,
                                         opensForReadWrite(info->product)});
        result.push_back(*info);
    }
    d->listed.replace(std::move(listed));
    return result;
}

bool WindowsHidBackend::leftDevicesOut() const {
    return d->leftOut;
}

void WindowsHidBackend::interruptListing() {
    d->asker.interrupt();
}

void WindowsHidBackend::resumeListing() {
    d->asker.resume();
}

std::unique_ptr<HidConnection> WindowsHidBackend::openReadWrite(const HidDeviceInfo& info) {
    const auto known = d->listed.find(interfaceKey(info.path), info.identity);
    if (!known || !known->display) {
        return nullptr; // not listed now, gone and back since, or not the display
    }
    // Opened by the device's writer thread (WindowsHidConnection::open), not here on the
    // window's thread.
    auto connection =
        std::make_unique<WindowsHidConnection>(known->path, known->vendorId, known->productId);
    // Tests only that the connection's two events were created. A device that cannot be opened
    // shows up later, when open() returns false.
    if (!connection->valid()) {
        return nullptr;
    }
    return connection;
}

} // namespace hidlink
