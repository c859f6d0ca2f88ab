#pragma once
// One HID device as the window sees it: strings and ids, report lengths, read/write access,
// writes handed to the device's own writer, and a data handler that runs a reading thread while
// it is set.
#include "link/contract/hid_backend.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

namespace hidlink {

class DeviceWriter;
class ReadThread;

class HidDevice : public QObject {
    Q_OBJECT
public:
    // Data handler: called on the window's thread, one report at a time, in arrival order.
    // reportId is the report's first byte, data the bytes after it, size their number.
    using DataHandler = std::function<void(HidDevice& dev, std::uint8_t reportId,
                                           const std::uint8_t* data, std::uint16_t size)>;

    // Does not open the device: that happens when it is checked out.
    HidDevice(HidBackend& backend, HidDeviceInfo info, QObject* parent = nullptr);
    ~HidDevice() override; // stops the reading thread and the writer first

    QString productName() const;
    std::uint16_t vendorId() const { return info_.vendorId; }
    std::uint16_t productId() const { return info_.productId; }
    std::uint16_t inputReportLength() const { return info_.inputReportLength; }
    std::uint16_t outputReportLength() const { return info_.outputReportLength; }
    const std::string& path() const { return info_.path; }
    const HidDeviceInfo& info() const { return info_; }
    // Whether the device may be opened for reading and writing: judged at check-out (for a
    // system device from its access rights, without opening it), false once an open failed.
    bool hasReadWriteAccess() const { return readWrite_; }
    bool isPluggedIn() const { return pluggedIn_; }
    bool isCheckedOut() const { return checkedOut_; }

    // Hands exactly `length` bytes to the device's writer as one output report and returns at
    // once. True when the report was written or queued; false when the device is not open,
    // has gone, or takes no data (its queue is full). The outcome of a queued write comes as
    // writeFinished.
    bool writeReport(const std::uint8_t* data, std::size_t length);
    // Frames at most n payload bytes as one output report (see output_frame.h: report ID 1,
    // zero fill, the device's output report length) and hands it to writeReport, as the
    // window and tarvik-cli send a command. False as writeReport, and when the device takes
    // no output reports (length 0).
    bool writeOutput(const std::uint8_t* payload, std::size_t n);
    // Reports handed to the writer and neither written nor failed yet.
    int pendingWrites() const;

    // Setting none stops the reading thread and waits for its end (which comes at once); no
    // report is delivered to the old handler afterwards. Setting a handler on a checked-out,
    // plugged-in device with read/write access starts the reading thread if none runs.
    void setDataHandler(DataHandler handler);
    bool hasDataHandler() const { return static_cast<bool>(handler_); }

signals:
    // On the window's thread after each report handed to writeReport: the bytes written, or
    // kLinkGone or kLinkFailed.
    void writeFinished(int result);
    // On the window's thread, once, when a read, write or open first failed; after the new
    // look at the list it asked for has been requested.
    void linkFailed();

private:
    friend class DeviceController;
    void markUnplugged(); // the device has gone: stop reading and writing, close
    void close();         // stop reading and writing, drop the connection
    void reopen();        // take a connection again if closed; renews the read/write access
    void startWriter();   // the writer, whose thread opens the device first when it must
    void onOpened(bool ok);
    void deliver(const std::uint8_t* report, std::size_t length);
    void onLinkFailure(int result);
    void onWriteFinished(bool ok, int result);
    void startReadingIfAllowed();
    void stopReading();

    HidBackend& backend_;
    HidDeviceInfo info_;
    std::shared_ptr<HidConnection> connection_; // until the writer takes it
    std::unique_ptr<DeviceWriter> writer_;
    DataHandler handler_;
    std::unique_ptr<ReadThread> reader_;
    bool readWrite_ = false;
    bool linkOpen_ = false; // the connection is open and may be read
    bool pluggedIn_ = true;
    bool checkedOut_ = false;
    bool refreshAsked_ = false; // a failure asked for a new look at the list once (linkFailed)
};

} // namespace hidlink
