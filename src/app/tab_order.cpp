/*
 * Chains the window's controls for the Tab key from one fixed list of object names, then narrows
 * the work-mode radio buttons to a single stop. The chain is built once from neighbouring pairs of
 * the list. The stop among the mode buttons depends on which one is checked at the time of the
 * call, so that step can also be run alone.
 */
#include "app/tab_order.h"

#include "widgets/named_widgets.h"

#include <QRadioButton>

#include <array>

namespace app {
namespace {

constexpr std::array<std::string_view, 3> kModeButtons = {"mode1_active", "mode2_active",
                                                          "mode3_active"};

// The length is passed along because a string_view need not end in a null character. Gives null
// when the window has no widget of that name.
QWidget* control(QWidget* window, std::string_view name) {
    return window->findChild<QWidget*>(QString::fromLatin1(name.data(), qsizetype(name.size())));
}

} // namespace

// The array is static because the returned span only points at it; a local array would be gone
// when the caller reads it.
std::span<const std::string_view> tabOrder() {
    // One line per row of the screen.
    // clang-format off
    static constexpr auto order = std::to_array<std::string_view>({
        "mode1_active", "mode2_active", "mode3_active",
        // Slave panel
        "s_timeout", "s_adres",
        // Master panel
        "m1_active", "m1_reg", "m1_type", "m1_point", "m1_blink", "m1_disp",
        "m2_active", "m2_reg", "m2_type", "m2_point", "m2_blink", "m2_disp",
        "m3_active", "m3_reg", "m3_type", "m3_point", "m3_blink", "m3_disp",
        "m4_active", "m4_reg", "m4_type", "m4_point", "m4_blink", "m4_disp",
        "m_freq", "m_timeout", "m_change", "m_adres",
        // Master-slave panel
        "ms1_active", "ms1_reg", "ms1_type", "ms1_point", "ms1_blink",
        "ms2_active", "ms2_reg", "ms2_type", "ms2_point", "ms2_blink",
        "ms3_active", "ms3_reg", "ms3_type", "ms3_point", "ms3_blink",
        "ms4_active", "ms4_reg", "ms4_type", "ms4_point", "ms4_blink",
        "ms_timeout", "ms_change", "ms_adres",
        "BitBtn1", "BitBtn2",
        // Device settings, then the service box below it
        "mod_br", "BitBtn3", "BitBtn4", "power_bar", "BitBtn5", "BitBtn6",
        "DebugMemo",
        // Status bar
        "DisplayChooser", "siLangCombo1",
    });
    // clang-format on
    return order;
}

void applyTabOrder(QWidget* window) {
    const widgets::NamedWidgets controls(window);
    const auto order = tabOrder();
    // setTabOrder puts the second widget right after the first, so the pairs must be linked from
    // the front: a to b, then b to c. A name that is not found drops both pairs it belongs to.
    for (std::size_t i = 1; i < order.size(); ++i) {
        QWidget* first = controls.find(order[i - 1]);
        QWidget* second = controls.find(order[i]);
        if (first != nullptr && second != nullptr) {
            QWidget::setTabOrder(first, second);
        }
    }
    if (QWidget* list = controls.find(QStringLiteral("ListBox1"))) {
        list->setFocusPolicy(Qt::NoFocus);
    }
    tabStopOnCheckedMode(window);
}

// Nothing here follows later changes: after another mode is checked this must run again, or Tab
// keeps stopping at the old button.
void tabStopOnCheckedMode(QWidget* window) {
    for (std::string_view name : kModeButtons) {
        if (auto* b = qobject_cast<QRadioButton*>(control(window, name))) {
            const Qt::FocusPolicy p = b->focusPolicy();
            // Only the Tab bit changes, so a button keeps its other ways of taking focus:
            // StrongFocus (11) becomes 10 when unchecked and 11 again when checked.
            b->setFocusPolicy(b->isChecked() ? Qt::FocusPolicy(p | Qt::TabFocus)
                                             : Qt::FocusPolicy(p & ~Qt::TabFocus));
        }
    }
}

} // namespace app
