#pragma once
// The controls of the "Device settings" group: the baud-rate line and the contrast line.
#include <QComboBox>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QSlider>

namespace editor {

struct DeviceSettingsControls {
    QLabel* Label23 = nullptr;      // "Baudrate:"
    QComboBox* mod_br = nullptr;    // the MODBUS baud rate
    QPushButton* BitBtn3 = nullptr; // Save baud rate
    QPushButton* BitBtn4 = nullptr; // Read baud rate
    QLabel* Label21 = nullptr;      // "Display contrast:"
    QSlider* power_bar = nullptr;   // Contrast
    QLabel* power_label = nullptr;  // the contrast as "[n%]"
    QPushButton* BitBtn5 = nullptr; // Save contrast
    QPushButton* BitBtn6 = nullptr; // Read contrast
};

void buildDeviceSettingsControls(QWidget* groupBox1, DeviceSettingsControls& c,
                                 const QIcon& savePicture, const QIcon& readPicture);

// "[" + position + "%]"
QString contrastLabelText(int position);

} // namespace editor
