/*
 * Lays out two rows in the group box, baud rate at y 21 and display contrast at y 61, each with a
 * caption, an input, a Save and a Read button. Nothing is connected here, so moving the slider
 * does not by itself change the percentage beside it.
 */
#include "editor/device_settings_controls.h"

#include "editor/control_factory.h"
#include "protocol/commands.h"

namespace editor {
namespace {

constexpr int kStartContrast = 10;

QStringList baudRateItems() {
    QStringList items;
    for (std::string_view rate : protocol::kBaudRates) {
        // A string_view need not end in a null character, so its length goes along.
        items << QString::fromLatin1(rate.data(), qsizetype(rate.size()));
    }
    return items;
}

} // namespace

QString contrastLabelText(int position) {
    // Only %1 is replaced and the last % stays: 10 gives "[10%]".
    return QStringLiteral("[%1%]").arg(position);
}

void buildDeviceSettingsControls(QWidget* groupBox1, DeviceSettingsControls& c,
                                 const QIcon& savePicture, const QIcon& readPicture) {
    c.Label23 = makeLabel(groupBox1, "Label23", "Baudrate:", 20, 21);
    c.mod_br = makeList(groupBox1, "mod_br", 180, 21, 125, baudRateItems(), 0);
    c.BitBtn3 = makeButton(groupBox1, "BitBtn3", "Save", savePicture, 311, 21, 75, 28);
    c.BitBtn4 = makeButton(groupBox1, "BitBtn4", "Read", readPicture, 392, 21, 75, 28);

    c.Label21 = makeLabel(groupBox1, "Label21", "Display contrast:", 22, 61);
    c.power_bar = new QSlider(Qt::Horizontal, groupBox1);
    c.power_bar->setObjectName("power_bar");
    c.power_bar->setGeometry(180, 61, 81, 21);
    c.power_bar->setRange(protocol::kContrastMin, protocol::kContrastMax);
    // After setRange, because a slider clamps its value to the range it has at that moment.
    c.power_bar->setValue(kStartContrast);
    c.power_label = makeLabel(groupBox1, "power_label", contrastLabelText(kStartContrast), 267, 61);
    // The label was sized for its start text; this leaves room for a longer one.
    c.power_label->setMinimumWidth(40);
    c.BitBtn5 = makeButton(groupBox1, "BitBtn5", "Save", savePicture, 311, 61, 75, 28);
    c.BitBtn6 = makeButton(groupBox1, "BitBtn6", "Read", readPicture, 392, 61, 75, 28);
    // The captions beside the list and the slider name them for assistive technology.
    c.Label23->setBuddy(c.mod_br);
    c.Label21->setBuddy(c.power_bar);
}

} // namespace editor
