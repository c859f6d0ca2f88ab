#pragma once
// The controls of the "Work mode configuration" group: the three mode radio buttons, the three
// mode panels, their right-hand columns and the register rows of the Master and Master-slave
// panels. The window holds them as named members (it derives from this struct).
#include "editor/click_edit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>

namespace editor {

struct WorkModeControls {
    QRadioButton* mode1_active = nullptr; // "Slave mode"
    QRadioButton* mode2_active = nullptr; // "Master mode"
    QRadioButton* mode3_active = nullptr; // "Master - slave mode"
    QGroupBox* mode1_panel = nullptr;     // Slave panel
    QGroupBox* mode2_panel = nullptr;     // Master panel
    QGroupBox* mode3_panel = nullptr;     // Master-slave panel

    // Slave panel
    QLabel* Label27 = nullptr; // "Timeout [ms]"
    ClickEdit* s_timeout = nullptr;
    QLabel* Label29 = nullptr; // "Device address"
    ClickEdit* s_adres = nullptr;

    // Master panel, right-hand column
    QLabel* Label11 = nullptr;   // "Interval [ms]"
    ClickEdit* m_freq = nullptr; // the polling interval
    QLabel* Label12 = nullptr;   // "Timeout [ms]"
    ClickEdit* m_timeout = nullptr;
    QLabel* Label19 = nullptr;     // "Change screen [ms]"
    ClickEdit* m_change = nullptr; // the screen change time
    QLabel* Label15 = nullptr;     // "Device address"
    ClickEdit* m_adres = nullptr;

    // Master-slave panel, right-hand column
    QLabel* Label16 = nullptr; // "Timeout [ms]"
    ClickEdit* ms_timeout = nullptr;
    QLabel* Label24 = nullptr;      // "Change screen [ms]"
    ClickEdit* ms_change = nullptr; // the screen change time
    QLabel* Label22 = nullptr;      // "Device address"
    ClickEdit* ms_adres = nullptr;

    // Column headings: Master panel, then Master-slave panel
    QLabel* Label13 = nullptr; // "Active register"
    QLabel* Label6 = nullptr;  // "MODBUS address register"
    QLabel* Label7 = nullptr;  // "MOBDUS register type" (the window's own spelling)
    QLabel* Label8 = nullptr;  // "Decimal point"
    QLabel* Label9 = nullptr;  // "Blink screen"
    QLabel* Label10 = nullptr; // "Show on screen"
    QLabel* Label20 = nullptr; // "Active register"
    QLabel* Label1 = nullptr;  // "MODBUS address register"
    QLabel* Label2 = nullptr;  // "MOBDUS register type"
    QLabel* Label3 = nullptr;  // "Decimal point"
    QLabel* Label4 = nullptr;  // "Blink screen"

    // Master register rows, 1 to 4: active, MODBUS address, type, decimal point, blinking, shown
    // on screen
    QCheckBox *m1_active = nullptr, *m2_active = nullptr, *m3_active = nullptr,
              *m4_active = nullptr;
    ClickEdit *m1_reg = nullptr, *m2_reg = nullptr, *m3_reg = nullptr, *m4_reg = nullptr;
    QComboBox *m1_type = nullptr, *m2_type = nullptr, *m3_type = nullptr, *m4_type = nullptr;
    QComboBox *m1_point = nullptr, *m2_point = nullptr, *m3_point = nullptr, *m4_point = nullptr;
    QComboBox *m1_blink = nullptr, *m2_blink = nullptr, *m3_blink = nullptr, *m4_blink = nullptr;
    QComboBox *m1_disp = nullptr, *m2_disp = nullptr, *m3_disp = nullptr, *m4_disp = nullptr;

    // Master-slave register rows, 1 to 4: as the Master rows without the "shown on screen" column
    QCheckBox *ms1_active = nullptr, *ms2_active = nullptr, *ms3_active = nullptr,
              *ms4_active = nullptr;
    ClickEdit *ms1_reg = nullptr, *ms2_reg = nullptr, *ms3_reg = nullptr, *ms4_reg = nullptr;
    QComboBox *ms1_type = nullptr, *ms2_type = nullptr, *ms3_type = nullptr, *ms4_type = nullptr;
    QComboBox *ms1_point = nullptr, *ms2_point = nullptr, *ms3_point = nullptr,
              *ms4_point = nullptr;
    QComboBox *ms1_blink = nullptr, *ms2_blink = nullptr, *ms3_blink = nullptr,
              *ms4_blink = nullptr;
};

// Creates every control of the group inside groupBox4 with its place, start value and typing
// limit, and names each widget after its member (the translation tables find them by name).
void buildWorkModeControls(QWidget* groupBox4, WorkModeControls& c);

} // namespace editor
