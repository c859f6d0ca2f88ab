#include "cli/display_session.h"

#include "link/contract/readable_identity.h"
#include "link/devices/device_label.h"

#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <optional>

namespace cli {
namespace {

// With an emulator, devices announced together arrive within this time of each other.
constexpr int kAnnouncementQuietMs = 100;

Answer::Status outcome(bool answered, const std::optional<int>& written,
                       const hidlink::HidDevice& dev) {
    if (answered) {
        return Answer::Status::Answered;
    }
    if (!dev.isPluggedIn() || (written && *written == hidlink::kLinkGone)) {
        return Answer::Status::Gone;
    }
    if (written && *written < 0) {
        return Answer::Status::WriteFailed;
    }
    return dev.pendingWrites() > 0 ? Answer::Status::WriteTimedOut : Answer::Status::NoAnswer;
}

} // namespace

DisplaySession::DisplaySession(hidlink::HidBackend& backend, QObject* parent)
    : QObject(parent), controller_(backend) {
    connect(&controller_, &hidlink::DeviceController::deviceChange, this,
            &DisplaySession::onDeviceChange);
}

DisplaySession::~DisplaySession() {
    freeList();
}

void DisplaySession::onDeviceChange() {
    ++deviceChanges_;
    if (!settled_) {
        rebuildList();
    }
    emit wake();
}

// The window's device-change pass: free the previous objects, list and check out every
// plugged-in device in the controller's order.
void DisplaySession::rebuildList() {
    freeList();
    controller_.enumerate([this](hidlink::HidDevice& dev, int idx) {
        ListedDevice item;
        item.label = hidlink::deviceLabel(dev);
        item.path = dev.path();
        item.identity = hidlink::readableIdentity(dev.info());
        item.display = hidlink::isDisplayLabel(item.label);
        item.device = controller_.checkOutByIndex(idx);
        item.readWrite = item.device != nullptr && item.device->hasReadWriteAccess();
        devices_.push_back(std::move(item));
        return true;
    });
}

void DisplaySession::freeList() {
    for (const ListedDevice& item : devices_) {
        if (item.device != nullptr) {
            controller_.checkIn(item.device);
        }
    }
    devices_.clear();
}

bool DisplaySession::hasDisplay() const {
    return std::any_of(devices_.begin(), devices_.end(),
                       [](const ListedDevice& d) { return d.display; });
}

void DisplaySession::waitForDevices(int timeoutMs, bool lateAnnouncements) {
    const QDeadlineTimer deadline(timeoutMs);
    runUntil(
        [this, lateAnnouncements] {
            return deviceChanges_ > 0 && (!lateAnnouncements || hasDisplay());
        },
        deadline);
    if (lateAnnouncements && hasDisplay()) {
        // Let devices announced right after the first one join the list: wait until no change
        // has come for a while, within the overall deadline.
        int seen = -1;
        while (seen != deviceChanges_ && !deadline.hasExpired()) {
            seen = deviceChanges_;
            const qint64 quiet = std::min<qint64>(kAnnouncementQuietMs, deadline.remainingTime());
            runUntil([this, seen] { return deviceChanges_ != seen; }, QDeadlineTimer(quiet));
        }
    }
    settled_ = true;
}

// Runs the event loop until done() holds or the deadline passes.
void DisplaySession::runUntil(const std::function<bool()>& done, QDeadlineTimer deadline) {
    while (!done() && !deadline.hasExpired()) {
        QEventLoop loop;
        QTimer timer;
        timer.setSingleShot(true);
        connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
        connect(this, &DisplaySession::wake, &loop, &QEventLoop::quit);
        timer.start(std::chrono::milliseconds(std::max<qint64>(deadline.remainingTime(), 0)));
        loop.exec();
    }
}

Answer DisplaySession::exchange(hidlink::HidDevice& dev, std::span<const std::uint8_t> payload,
                                int timeoutMs) {
    Answer result;
    if (payload.empty() || payload.size() + 1 > dev.outputReportLength()) {
        result.status = Answer::Status::TooLong;
        return result;
    }
    const std::uint8_t code = payload[0];
    std::optional<std::vector<std::uint8_t>> answer;
    // The answer is copied at once, bounded by the size the reading thread delivered.
    dev.setDataHandler([this, code, &answer](hidlink::HidDevice&, std::uint8_t,
                                             const std::uint8_t* data, std::uint16_t size) {
        if (answer || data == nullptr || size == 0 || data[0] != code) {
            return;
        }
        answer.emplace(data, data + size);
        emit wake();
    });
    // The write goes to the device's writer; its outcome comes back as writeFinished. The
    // time-out bounds the write and the answer together.
    std::optional<int> written;
    const QMetaObject::Connection onWritten =
        connect(&dev, &hidlink::HidDevice::writeFinished, this, [this, &written](int r) {
            written = r;
            emit wake();
        });
    if (dev.writeOutput(payload.data(), payload.size())) {
        runUntil(
            [&] { return answer.has_value() || (written && *written < 0) || !dev.isPluggedIn(); },
            QDeadlineTimer(timeoutMs));
    } else {
        written = dev.isPluggedIn() ? hidlink::kLinkFailed : hidlink::kLinkGone;
    }
    disconnect(onWritten);
    dev.setDataHandler(nullptr); // stops the reading thread; nothing reaches `answer` after it
    result.status = outcome(answer.has_value(), written, dev);
    if (answer) {
        result.data = std::move(*answer);
    }
    return result;
}

} // namespace cli
