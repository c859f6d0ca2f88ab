/*
 * Works out a device's label afresh on each call and recognises the display by comparing labels.
 */
#include "link/devices/device_label.h"

namespace hidlink {

QString deviceLabel(const HidDevice& dev) {
    const QString product = dev.productName();
    if (!product.isEmpty()) {
        return product;
    }
    // Pads to four uppercase hex digits: 0x12 and 0xab give "VID=0012 PID=00AB".
    return QString::asprintf("Device VID=%04X PID=%04X", unsigned(dev.vendorId()),
                             unsigned(dev.productId()));
}

bool isDisplayLabel(const QString& label) {
    return label == QStringView(kDisplayProduct);
}

} // namespace hidlink
