#pragma once
// Keeps the list of present HID devices and raises deviceChange on the window's thread: once
// when the first listing has ended (even with no device present) and afterwards whenever a
// device was really added or removed (a device that went and came back on the same path, or
// whose access rights changed, counts as removed and added). The devices are listed on the
// link's listing thread (DeviceLister), never on the window's: the window's thread only takes
// the finished list and updates its own. Never re-entered: a list that arrives while the
// handler runs is caught up once it has returned. Whatever the handler throws goes on to the
// event loop; the controller stays ready for the next change.
//
// A device whose link failed while it is still listed may have gone without the system saying
// so yet, or the notice may be lost: the controller then has the lister recheck the list by
// itself (with a back-off) until the failed device has left the list and a device notice has
// come since the failure, so that neither a late removal nor a re-plug goes unseen.
#include "link/contract/hid_backend.h"
#include "link/devices/hid_device.h"

#include <QObject>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace hidlink {

class DeviceLister;

class DeviceController : public QObject {
    Q_OBJECT
public:
    // The backend must outlive the controller.
    explicit DeviceController(HidBackend& backend, QObject* parent = nullptr);
    ~DeviceController() override; // closes every device; stops every reading thread

    // Calls fn(device, idx) for every plugged-in device in list order; stops when fn returns
    // false. Devices not checked out during the call stay closed.
    using EnumerateFn = std::function<bool(HidDevice& dev, int idx)>;
    void enumerate(const EnumerateFn& fn);

    // Marks the device at idx checked out and returns it; null when idx is outside the list or
    // the device is checked out already. The program owns it until it calls checkIn.
    HidDevice* checkOutByIndex(int idx);

    // Frees a checked-out device: removes its data handler (stopping its reading thread),
    // closes it, and gives it back. A device still plugged in gets a fresh object in the same
    // list position; one that has gone is dropped from the list.
    void checkIn(HidDevice* dev);

    int count() const { return static_cast<int>(devices_.size()); }

    // How many listings the controller has started (for tests of the folding of notices).
    int listingsStarted() const;
    // Whether a listing is asked for or runs, or its list has not been taken yet: tests wait
    // for the list to settle before they look at it.
    bool isListing() const;

signals:
    void deviceChange();

private:
    void onListed(std::vector<HidDeviceInfo> present);
    void onLinkFailed();
    void updateRechecking();
    bool failedDeviceListed() const;
    void catchUp();
    // true when a device was added or removed
    bool updateList(std::vector<HidDeviceInfo> present);
    void raiseDeviceChange();
    void emitGuarded();
    void closeIdle();
    std::unique_ptr<HidDevice> makeDevice(const HidDeviceInfo& info);

    HidBackend& backend_;
    std::vector<std::unique_ptr<HidDevice>> devices_;
    std::unique_ptr<DeviceLister> lister_;
    bool listedOnce_ = false;
    // A failed link asked for rechecks; they end once no failed device is listed and a notice
    // has come since the failure (more than noticesAtFailure_).
    bool rechecking_ = false;
    int noticesAtFailure_ = 0;
    bool inDeviceChange_ = false;
    bool changeWhileInHandler_ = false;
    // The latest list that arrived while the handler ran, applied once it has returned.
    std::optional<std::vector<HidDeviceInfo>> caughtUp_;
};

} // namespace hidlink
