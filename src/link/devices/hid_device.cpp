#include "link/devices/hid_device.h"

#include "link/contract/link_log.h"
#include "link/devices/device_writer.h"
#include "link/devices/output_frame.h"
#include "link/devices/read_thread.h"

#include <limits>

namespace hidlink {

HidDevice::HidDevice(HidBackend& backend, HidDeviceInfo info, QObject* parent)
    : QObject(parent), backend_(backend), info_(std::move(info)), readWrite_(info_.readWrite) {}

HidDevice::~HidDevice() {
    close();
}

QString HidDevice::productName() const {
    return QString::fromStdU16String(info_.product);
}

bool HidDevice::writeReport(const std::uint8_t* data, std::size_t length) {
    startWriter();
    if (!pluggedIn_ || !writer_ || !data || length == 0 ||
        length > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
        return false;
    }
    qCDebug(linkLog).noquote() << "out" << QString::fromStdString(info_.path)
                               << hexForLog(data, length);
    return writer_->submit(data, length);
}

bool HidDevice::writeOutput(const std::uint8_t* payload, std::size_t n) {
    const OutputFrame frame = buildOutputFrame(payload, n, info_.outputReportLength);
    return writeReport(frame.bytes.data(), frame.length);
}

int HidDevice::pendingWrites() const {
    return writer_ ? writer_->pending() : 0;
}

void HidDevice::setDataHandler(DataHandler handler) {
    if (!handler) {
        stopReading();
        handler_ = nullptr;
        return;
    }
    handler_ = std::move(handler);
    startReadingIfAllowed();
}

// Input reports of length 0 mean the device sends none: no thread is started. A length of 1
// means reports that hold only their report ID; they are read and delivered with size 0.
// The reading thread starts once the writer's thread has opened the device.
void HidDevice::startReadingIfAllowed() {
    if (reader_ || !handler_ || !checkedOut_ || !pluggedIn_ || !readWrite_ ||
        info_.inputReportLength == 0) {
        return;
    }
    startWriter();
    if (!writer_ || !linkOpen_) {
        return;
    }
    reader_ = std::make_unique<ReadThread>(
        writer_->connection(), info_.inputReportLength, this,
        [this](const std::uint8_t* report, std::size_t length) { deliver(report, length); },
        [this](int result) { onLinkFailure(result); });
}

void HidDevice::stopReading() {
    if (reader_) {
        reader_->stop();
        reader_.reset();
    }
}

void HidDevice::markUnplugged() {
    pluggedIn_ = false;
    close();
}

// The reader goes first: it holds a reference to the connection, and the last one, which
// closes a system device, must be dropped by the writer's thread.
void HidDevice::close() {
    stopReading();
    if (writer_) {
        writer_->stop(); // what is still queued is dropped
        writer_.reset();
    }
    connection_.reset();
    linkOpen_ = false;
}

// Asks the backend for the connection; a system device is not opened yet (see startWriter).
void HidDevice::reopen() {
    if (connection_ || writer_ || !pluggedIn_) {
        return;
    }
    connection_ = backend_.openReadWrite(info_);
    readWrite_ = connection_ != nullptr;
    qCDebug(linkLog).noquote() << "check-out" << QString::fromStdString(info_.path)
                               << (readWrite_ ? "for reading and writing" : "failed: no access");
}

// The device is opened only when the program reads or writes it, by the writer's thread.
void HidDevice::startWriter() {
    if (writer_ || !connection_ || !checkedOut_ || !pluggedIn_) {
        return;
    }
    linkOpen_ = !connection_->opensLater();
    writer_ = std::make_unique<DeviceWriter>(
        std::move(connection_), this, [this](bool ok, int result) { onWriteFinished(ok, result); },
        [this](bool ok) { onOpened(ok); });
}

// A device that enumeration judged accessible but that could not be opened loses its access;
// the backend is asked to look at the list again, which tells the window.
void HidDevice::onOpened(bool ok) {
    qCDebug(linkLog).noquote() << "open" << QString::fromStdString(info_.path)
                               << (ok ? "for reading and writing" : "failed");
    if (!ok) {
        readWrite_ = false;
        onLinkFailure(kLinkFailed);
        return;
    }
    linkOpen_ = true;
    startReadingIfAllowed();
}

void HidDevice::deliver(const std::uint8_t* report, std::size_t length) {
    if (length == 0 || !handler_) {
        return;
    }
    qCDebug(linkLog).noquote() << "in" << QString::fromStdString(info_.path)
                               << hexForLog(report, length);
    // The handler may replace or remove itself, or free this device: call a copy, and touch
    // nothing of this object after it returns.
    const DataHandler handler = handler_;
    const auto size = static_cast<std::uint16_t>(
        std::min<std::size_t>(length - 1, std::numeric_limits<std::uint16_t>::max()));
    handler(*this, report[0], report + 1, size);
}

// A failed read or write may mean the device has gone (or went and came back on the same
// node): the list is looked at again at once instead of waiting for the system to say so.
void HidDevice::onLinkFailure(int result) {
    qCInfo(linkLog).noquote() << "link failure on" << QString::fromStdString(info_.path)
                              << (result == kLinkGone ? "(device gone)" : "(error)");
    if (!refreshAsked_) {
        refreshAsked_ = true;
        backend_.requestRefresh();
        emit linkFailed();
    }
}

void HidDevice::onWriteFinished(bool ok, int result) {
    if (!ok) {
        onLinkFailure(result);
    }
    emit writeFinished(result);
}

} // namespace hidlink
