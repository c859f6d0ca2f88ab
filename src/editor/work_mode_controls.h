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
    QRadioButton* mode1_active = nullptr;
    QRadioButton* mode2_active = nullptr;
    QRadioButton* mode3_active = nullptr;
    QGroupBox* mode1_panel = nullptr;
    QGroupBox* mode2_panel = nullptr;
    QGroupBox* mode3_panel = nullptr;

    // Slave panel
    QLabel* Label27 = nullptr;
    ClickEdit* s_timeout = nullptr;
    QLabel* Label29 = nullptr;
    ClickEdit* s_adres = nullptr;

    // Master panel, right-hand column
    QLabel* Label11 = nullptr;
    ClickEdit* m_freq = nullptr;
    QLabel* Label12 = nullptr;
    ClickEdit* m_timeout = nullptr;
    QLabel* Label19 = nullptr;
    ClickEdit* m_change = nullptr;
    QLabel* Label15 = nullptr;
    ClickEdit* m_adres = nullptr;

    // Master-slave panel, right-hand column
    QLabel* Label16 = nullptr;
    ClickEdit* ms_timeout = nullptr;
    QLabel* Label24 = nullptr;
    ClickEdit* ms_change = nullptr;
    QLabel* Label22 = nullptr;
    ClickEdit* ms_adres = nullptr;

    // Column headings: Master panel, then Master-slave panel
    QLabel* Label13 = nullptr;
    QLabel* Label6 = nullptr;
    QLabel* Label7 = nullptr;
    QLabel* Label8 = nullptr;
    QLabel* Label9 = nullptr;
    QLabel* Label10 = nullptr;
    QLabel* Label20 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;

    // Master register rows
    QCheckBox *m1_active = nullptr, *m2_active = nullptr, *m3_active = nullptr,
              *m4_active = nullptr;
    ClickEdit *m1_reg = nullptr, *m2_reg = nullptr, *m3_reg = nullptr, *m4_reg = nullptr;
    QComboBox *m1_type = nullptr, *m2_type = nullptr, *m3_type = nullptr, *m4_type = nullptr;
    QComboBox *m1_point = nullptr, *m2_point = nullptr, *m3_point = nullptr, *m4_point = nullptr;
    QComboBox *m1_blink = nullptr, *m2_blink = nullptr, *m3_blink = nullptr, *m4_blink = nullptr;
    QComboBox *m1_disp = nullptr, *m2_disp = nullptr, *m3_disp = nullptr, *m4_disp = nullptr;

    // Master-slave register rows (no disp column)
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
