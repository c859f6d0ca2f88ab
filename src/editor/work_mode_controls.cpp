/*
 * Builds the widgets of the three work-mode panels and stores each pointer in the WorkModeControls
 * it is given. The two register panels share one row builder: a RowMembers table says which
 * members of the struct, and which widget names, make up each column, so the same loop fills
 * either panel. Within a panel the headings and rows come first, then the headings are tied to the
 * finished rows, then the right-hand column is made. The Slave panel has no rows and gets its two
 * edits directly.
 */
#include "editor/work_mode_controls.h"

#include "editor/control_factory.h"

#include <array>

namespace editor {
namespace {

using W = WorkModeControls;

// The three panels share this rectangle and lie on top of each other, so only one may be visible
// at a time. Positions inside a panel count from the panel's own corner; the right-hand column
// ends at 521 + 104 = 625, within the width of 636.
constexpr int kPanelLeft = 10, kPanelTop = 111, kPanelWidth = 636, kPanelHeight = 234;
constexpr int kRightColumn = 521, kRightWidth = 104;
constexpr std::array<int, 4> kRowTops = {45, 77, 109, 141};
constexpr int kHeadingTop = 13;
constexpr int kAddressLimit = 3, kNumberLimit = 5;

// Row members of one register panel, by column.
struct RowMembers {
    // Pointers to members, not to widgets: the tables exist before any widget does and name a
    // place in whichever W is passed. In c.*m.reg[r] the index binds first, so m.reg[r] picks the
    // member and c.* then reaches it in c.
    std::array<QCheckBox * W::*, 4> active;
    std::array<ClickEdit * W::*, 4> reg;
    std::array<QComboBox * W::*, 4> type, point, blink;
    std::array<QComboBox * W::*, 4> disp; // null members for the Master-slave panel
    std::array<const char*, 4> activeName, regName, typeName, pointName, blinkName, dispName;
};

// The lists are matched to RowMembers by position alone. Type, point, blink and disp have the same
// C++ type, so two swapped lines would still compile and put the widgets into the wrong members;
// the name lists below must keep the same order too.
const RowMembers kMasterRows = {
    {&W::m1_active, &W::m2_active, &W::m3_active, &W::m4_active},
    {&W::m1_reg, &W::m2_reg, &W::m3_reg, &W::m4_reg},
    {&W::m1_type, &W::m2_type, &W::m3_type, &W::m4_type},
    {&W::m1_point, &W::m2_point, &W::m3_point, &W::m4_point},
    {&W::m1_blink, &W::m2_blink, &W::m3_blink, &W::m4_blink},
    {&W::m1_disp, &W::m2_disp, &W::m3_disp, &W::m4_disp},
    {"m1_active", "m2_active", "m3_active", "m4_active"},
    {"m1_reg", "m2_reg", "m3_reg", "m4_reg"},
    {"m1_type", "m2_type", "m3_type", "m4_type"},
    {"m1_point", "m2_point", "m3_point", "m4_point"},
    {"m1_blink", "m2_blink", "m3_blink", "m4_blink"},
    {"m1_disp", "m2_disp", "m3_disp", "m4_disp"},
};

const RowMembers kMasterSlaveRows = {
    {&W::ms1_active, &W::ms2_active, &W::ms3_active, &W::ms4_active},
    {&W::ms1_reg, &W::ms2_reg, &W::ms3_reg, &W::ms4_reg},
    {&W::ms1_type, &W::ms2_type, &W::ms3_type, &W::ms4_type},
    {&W::ms1_point, &W::ms2_point, &W::ms3_point, &W::ms4_point},
    {&W::ms1_blink, &W::ms2_blink, &W::ms3_blink, &W::ms4_blink},
    {nullptr, nullptr, nullptr, nullptr},
    {"ms1_active", "ms2_active", "ms3_active", "ms4_active"},
    {"ms1_reg", "ms2_reg", "ms3_reg", "ms4_reg"},
    {"ms1_type", "ms2_type", "ms3_type", "ms4_type"},
    {"ms1_point", "ms2_point", "ms3_point", "ms4_point"},
    {"ms1_blink", "ms2_blink", "ms3_blink", "ms4_blink"},
    {nullptr, nullptr, nullptr, nullptr},
};

// The order of the items matters, because a settings answer is shown by list index. For the
// decimal point the index equals the number shown; in the No/Yes lists 0 is No and 1 is Yes.
const QStringList kTypes = {"WORD", "DWORD", "INT", "DINT", "REAL"};
const QStringList kPoints = {"0", "1", "2", "3", "4", "5"};
const QStringList kNoYes = {"No", "Yes"};

// Creates the rows from top to bottom and each row from left to right, which is also the order
// Qt's Tab key follows by default. The left edges 69, 196, 284, 340 and 404 are those of the
// column headings, so a column moves only when both places change.
void buildRows(QWidget* panel, W& c, const RowMembers& m) {
    for (int r = 0; r < 4; ++r) {
        const int top = kRowTops[r];
        // Only row 1 starts enabled; its check box gets the same flag as the rest of the row.
        const bool enabled = r == 0;
        c.*m.active[r] = makeCheck(panel, m.activeName[r], 18, top, 22, enabled);
        c.*m.reg[r] = makeEdit(panel, m.regName[r], 69, top, 121, QString(), kNumberLimit);
        c.*m.type[r] = makeList(panel, m.typeName[r], 196, top, 82, kTypes, 0);
        c.*m.point[r] = makeList(panel, m.pointName[r], 284, top, 45, kPoints, 0);
        c.*m.blink[r] = makeList(panel, m.blinkName[r], 340, top, 58, kNoYes, 0);
        // The check box is left out on purpose: in a disabled row it must still take clicks, or
        // the row could never be switched on.
        QWidget* rowWidgets[] = {c.*m.reg[r], c.*m.type[r], c.*m.point[r], c.*m.blink[r]};
        for (QWidget* w : rowWidgets) {
            w->setEnabled(enabled);
        }
        // Reaching through a null member pointer is undefined behaviour, so the test must come
        // before any use of disp. The list starts at index 1, "Yes", unlike the blink list.
        if (m.disp[r] != nullptr) {
            c.*m.disp[r] = makeList(panel, m.dispName[r], 404, top, 63, kNoYes, 1);
            (c.*m.disp[r])->setEnabled(enabled);
        }
    }
}

// Column headings; the widths reach to the next column so the wrapped captions have room.
void buildHeadings(QWidget* panel, QLabel** active, QLabel** reg, QLabel** type, QLabel** point,
                   QLabel** blink, const char* const names[5]) {
    *active = makeColumnCaption(panel, names[0], "Active register", 10, kHeadingTop, 50, 30);
    *reg = makeColumnCaption(panel, names[1], "MODBUS address register", 69, kHeadingTop, 121, 30);
    *type = makeColumnCaption(panel, names[2], "MOBDUS register type", 196, kHeadingTop, 86, 30);
    *point = makeColumnCaption(panel, names[3], "Decimal point", 284, kHeadingTop, 54, 30);
    *blink = makeColumnCaption(panel, names[4], "Blink screen", 340, kHeadingTop, 62, 30);
}

// qobject_cast gives null both for a null caption and for a label that is not a ColumnCaption, so
// either is passed over silently, as is a null control.
void addToColumn(QLabel* caption, QWidget* control) {
    if (auto* c = qobject_cast<ColumnCaption*>(caption); c != nullptr && control != nullptr) {
        c->addToColumn(control);
    }
}

// Ties each heading to the controls of its column, rows 1 to 4; the disp heading is null for
// the Master-slave panel, which has no such column.
void tieHeadings(W& c, const RowMembers& m, QLabel* const headings[6]) {
    // The rows must already be built: a member that is still null would be skipped without a sign,
    // and its heading would lack that control.
    for (int r = 0; r < 4; ++r) {
        addToColumn(headings[0], c.*m.active[r]);
        addToColumn(headings[1], c.*m.reg[r]);
        addToColumn(headings[2], c.*m.type[r]);
        addToColumn(headings[3], c.*m.point[r]);
        addToColumn(headings[4], c.*m.blink[r]);
        if (m.disp[r] != nullptr) {
            addToColumn(headings[5], c.*m.disp[r]);
        }
    }
}

void buildSlavePanel(QWidget* panel, W& c) {
    c.Label27 = makeLabel(panel, "Label27", "Timeout [ms]", kRightColumn, 67);
    c.s_timeout = makeEdit(panel, "s_timeout", kRightColumn, 86, kRightWidth, "5000", kNumberLimit);
    c.Label29 = makeLabel(panel, "Label29", "Device address", kRightColumn, 177);
    c.s_adres = makeEdit(panel, "s_adres", kRightColumn, 196, kRightWidth, "1", kAddressLimit);
    // The buddy ties the caption to its edit, for keyboard mnemonics and assistive technology; the
    // edit has to exist by then.
    c.Label27->setBuddy(c.s_timeout);
    c.Label29->setBuddy(c.s_adres);
}

void buildMasterPanel(QWidget* panel, W& c) {
    static const char* const headings[5] = {"Label13", "Label6", "Label7", "Label8", "Label9"};
    buildHeadings(panel, &c.Label13, &c.Label6, &c.Label7, &c.Label8, &c.Label9, headings);
    // Made apart from the other headings because buildHeadings covers just the five columns both
    // register panels have.
    c.Label10 = makeColumnCaption(panel, "Label10", "Show on screen", 404, kHeadingTop, 100, 30);
    buildRows(panel, c, kMasterRows);
    QLabel* const captions[6] = {c.Label13, c.Label6, c.Label7, c.Label8, c.Label9, c.Label10};
    tieHeadings(c, kMasterRows, captions);
    c.Label11 = makeLabel(panel, "Label11", "Interval [ms]", kRightColumn, 13);
    c.m_freq = makeEdit(panel, "m_freq", kRightColumn, 32, kRightWidth, "1000", kNumberLimit);
    c.Label12 = makeLabel(panel, "Label12", "Timeout [ms]", kRightColumn, 67);
    c.m_timeout = makeEdit(panel, "m_timeout", kRightColumn, 86, kRightWidth, "5000", kNumberLimit);
    c.Label19 = makeLabel(panel, "Label19", "Change screen [ms]", kRightColumn, 123);
    c.m_change = makeEdit(panel, "m_change", kRightColumn, 142, kRightWidth, "1000", kNumberLimit);
    c.Label15 = makeLabel(panel, "Label15", "Device address", kRightColumn, 177);
    c.m_adres = makeEdit(panel, "m_adres", kRightColumn, 196, kRightWidth, "1", kAddressLimit);
    c.Label11->setBuddy(c.m_freq);
    c.Label12->setBuddy(c.m_timeout);
    c.Label19->setBuddy(c.m_change);
    c.Label15->setBuddy(c.m_adres);
}

void buildMasterSlavePanel(QWidget* panel, W& c) {
    static const char* const headings[5] = {"Label20", "Label1", "Label2", "Label3", "Label4"};
    buildHeadings(panel, &c.Label20, &c.Label1, &c.Label2, &c.Label3, &c.Label4, headings);
    buildRows(panel, c, kMasterSlaveRows);
    // The sixth place stays null to fill the array tieHeadings expects; with the disp members null
    // as well, it is never read.
    QLabel* const captions[6] = {c.Label20, c.Label1, c.Label2, c.Label3, c.Label4, nullptr};
    tieHeadings(c, kMasterSlaveRows, captions);
    c.Label16 = makeLabel(panel, "Label16", "Timeout [ms]", kRightColumn, 67);
    c.ms_timeout =
        makeEdit(panel, "ms_timeout", kRightColumn, 86, kRightWidth, "5000", kNumberLimit);
    c.Label24 = makeLabel(panel, "Label24", "Change screen [ms]", kRightColumn, 123);
    c.ms_change =
        makeEdit(panel, "ms_change", kRightColumn, 142, kRightWidth, "1000", kNumberLimit);
    c.Label22 = makeLabel(panel, "Label22", "Device address", kRightColumn, 177);
    c.ms_adres = makeEdit(panel, "ms_adres", kRightColumn, 196, kRightWidth, "1", kAddressLimit);
    c.Label16->setBuddy(c.ms_timeout);
    c.Label24->setBuddy(c.ms_change);
    c.Label22->setBuddy(c.ms_adres);
}

QGroupBox* makePanel(QWidget* groupBox4, const char* name, bool visible) {
    QGroupBox* p =
        makeGroup(groupBox4, name, QString(), kPanelLeft, kPanelTop, kPanelWidth, kPanelHeight);
    // Hiding a panel explicitly keeps it hidden when its parent is shown later; a visible one
    // appears together with the parent.
    p->setVisible(visible);
    return p;
}

} // namespace

void buildWorkModeControls(QWidget* groupBox4, WorkModeControls& c) {
    c.mode1_active = makeRadio(groupBox4, "mode1_active", "Slave mode", 22, 24, 113, false);
    // The start state is Master mode: this button and mode2_panel below both get true, the other
    // two pairs false. Change them together, or the checked mode and the panel on view disagree.
    c.mode2_active = makeRadio(groupBox4, "mode2_active", "Master mode", 22, 47, 113, true);
    c.mode3_active =
        makeRadio(groupBox4, "mode3_active", "Master - slave mode", 22, 70, 113, false);
    c.mode1_panel = makePanel(groupBox4, "mode1_panel", false);
    c.mode2_panel = makePanel(groupBox4, "mode2_panel", true);
    c.mode3_panel = makePanel(groupBox4, "mode3_panel", false);
    // The panels must exist before this point, as each builder takes its panel as the parent of
    // what it creates.
    buildSlavePanel(c.mode1_panel, c);
    buildMasterPanel(c.mode2_panel, c);
    buildMasterSlavePanel(c.mode3_panel, c);
}

} // namespace editor
