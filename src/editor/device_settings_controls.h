#pragma once
// The controls of the "Device settings" group: the baud-rate line and the contrast line.
#include <QComboBox>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QSlider>

namespace editor {

struct DeviceSettingsControls {
    QLabel* Label23 = nullptr;
    QComboBox* mod_br = nullptr;
    QPushButton* BitBtn3 = nullptr;
    QPushButton* BitBtn4 = nullptr;
    QLabel* Label21 = nullptr;
    QSlider* power_bar = nullptr;
    QLabel* power_label = nullptr;
    QPushButton* BitBtn5 = nullptr;
    QPushButton* BitBtn6 = nullptr;
};

void buildDeviceSettingsControls(QWidget* groupBox1, DeviceSettingsControls& c,
                                 const QIcon& savePicture, const QIcon& readPicture);

// "[" + position + "%]"
QString contrastLabelText(int position);

} // namespace editor
