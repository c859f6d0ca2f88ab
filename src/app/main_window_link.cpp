// TFMain: finding the display among the HID devices, and moving reports to and from it.
#include "app/main_window.h"
#include "app/protocol_log.h"
#include "link/contract/link_log.h"
#include "link/devices/device_label.h"
#include "protocol/string_ids.h"

#include <QLabel>

#include <algorithm>
#include <cstring>

namespace app {
namespace {

hidlink::HidDevice* itemDevice(const QListWidgetItem* item) {
    return static_cast<hidlink::HidDevice*>(item->data(Qt::UserRole).value<QObject*>());
}

} // namespace

bool TFMain::JvHidDeviceController1Enumerate(hidlink::HidDevice& HidDev, int Idx) {
    auto* item = new QListWidgetItem(hidlink::deviceLabel(HidDev), ListBox1);
    hidlink::HidDevice* dev = JvHidDeviceController1->checkOutByIndex(Idx);
    item->setData(Qt::UserRole, QVariant::fromValue<QObject*>(dev));
    StatusBar->setPanelText(0, text(ids::DeviceListRefresh));
    StatusBar->setPanelText(1, text(ids::Disconnected));
    Connected = false;
    return true;
}

// A change of the connection panel is announced once the device list is rebuilt, so the
// "Disconnected" it passes through while a display stays plugged in is not.
void TFMain::JvHidDeviceController1DeviceChange() {
    const QString connectionBefore = StatusBar->panelText(1);
    forgetCurrentDevice();
    showAccessHint();
    freeListedDevices();
    ListBox1->clear();
    JvHidDeviceController1->enumerate([this](hidlink::HidDevice& dev, int idx) {
        return JvHidDeviceController1Enumerate(dev, idx);
    });
    std::vector<hidlink::HidDevice*> displays;
    for (int i = 0; i < ListBox1->count(); ++i) {
        const QListWidgetItem* item = ListBox1->item(i);
        hidlink::HidDevice* dev = itemDevice(item);
        if (dev != nullptr && hidlink::isDisplayLabel(item->text())) {
            displays.push_back(dev);
        } else {
            qCDebug(hidlink::linkLog).noquote()
                << "not taken:" << item->text()
                << (dev == nullptr ? "(check-out failed)" : "(not the display)");
        }
    }
    takeChosenDisplay(displays);
    displayTaken();
    if (StatusBar->panelText(1) != connectionBefore) {
        qCInfo(hidlink::linkLog).noquote() << "connection:" << StatusBar->panelText(1);
        StatusBar->announce(StatusBar->panelText(1));
    }
}

void TFMain::forgetCurrentDevice() {
    if (CurrentDevice == nullptr) {
        return;
    }
    CurrentDevice->setDataHandler(nullptr);
    CurrentDevice = nullptr;
    Connected = false;
    StatusBar->setPanelText(1, text(ids::Disconnected));
}

void TFMain::freeListedDevices() {
    offeredDisplays_.clear(); // they are freed here
    for (int i = 0; i < ListBox1->count(); ++i) {
        if (hidlink::HidDevice* dev = itemDevice(ListBox1->item(i))) {
            JvHidDeviceController1->checkIn(dev);
        }
    }
}

// The last matching item wins: an earlier match loses its data handler.
void TFMain::takeDisplay(hidlink::HidDevice* dev) {
    if (CurrentDevice != nullptr) {
        CurrentDevice->setDataHandler(nullptr);
    }
    CurrentDevice = dev;
    qCInfo(hidlink::linkLog).noquote()
        << "display at" << QString::fromStdString(dev->path())
        << (dev->hasReadWriteAccess() ? "taken" : "found without read/write access");
    if (dev->hasReadWriteAccess()) {
        dev->setDataHandler([this](hidlink::HidDevice& d, std::uint8_t id, const std::uint8_t* data,
                                   std::uint16_t size) { HidDataReceived(d, id, data, size); });
        StatusBar->setPanelText(1, text(ids::Connected));
        Connected = true;
    } else {
        dev->setDataHandler(nullptr);
        StatusBar->setPanelText(1, text(ids::Disconnected));
        Connected = false;
    }
    showAccessHint();
}

// A display that was found but cannot be opened for reading and writing keeps the
// "Disconnected" text; the connection panel's tooltip says which node lacks access and how to
// grant it.
void TFMain::showAccessHint() {
    const bool denied = CurrentDevice != nullptr && !CurrentDevice->hasReadWriteAccess();
    const QString hint =
        denied ? text(ids::NoAccess).arg(QString::fromStdString(CurrentDevice->path())) : QString();
    StatusBar->panel(1)->setToolTip(hint);
    StatusBar->panel(1)->setAccessibleDescription(hint);
}

// The write is handed to the device's writer: the window never waits for the display.
void TFMain::SendCommand(const std::uint8_t* payload, std::uint32_t length) {
    if (!Connected || CurrentDevice == nullptr) {
        return;
    }
    try {
        // A device without output reports takes no command.
        if (CurrentDevice->outputReportLength() > 0) {
            qCDebug(lcProtocol).noquote() << "command sent:" << hexOf(payload, length);
            CurrentDevice->writeOutput(payload, length);
        }
    } catch (...) {
        // A failed write is not reported: only a later device change changes the link's state.
    }
}

void TFMain::HidDataReceived(hidlink::HidDevice&, std::uint8_t, const std::uint8_t* Data,
                             std::uint16_t Size) {
    const std::size_t n = std::min<std::size_t>(Size, RxBuffer.size());
    qCDebug(lcProtocol).noquote() << "answer dispatched:" << hexOf(Data, n);
    if (n > 0 && Data != nullptr) {
        std::memcpy(RxBuffer.data(), Data, n);
    }
    dispatchResponse();
    emit responseHandled();
}

} // namespace app
