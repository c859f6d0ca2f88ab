/*
 * Holds the accessible names of controls and the descriptions of an edit's mark as fixed tables,
 * Polish before English as in kLanguageNames. Each function builds its table on the first call and
 * hands out a view of that one static object, so callers may keep the result.
 */
#include "i18n/access_names.h"

#include <array>

namespace i18n {

std::span<const AccessNameRow> accessNameTable() {
    // With register 3, "m%1_type" names m3_type and the text becomes "Register 3 type". BitBtn3
    // and BitBtn5 share the caption "Save" in captionTable, so the names here are what tells them
    // apart.
    static const std::array<AccessNameRow, 15> rows = {{
        {{"m%1_active", "ms%1_active"}, {"Rejestr %1 aktywny", "Register %1 active"}},
        {{"m%1_reg", "ms%1_reg"}, {"Rejestr %1 adres", "Register %1 address"}},
        {{"m%1_type", "ms%1_type"}, {"Rejestr %1 typ", "Register %1 type"}},
        {{"m%1_point", "ms%1_point"},
         {"Rejestr %1 kropka dziesiętna", "Register %1 decimal point"}},
        {{"m%1_blink", "ms%1_blink"}, {"Rejestr %1 mruganie", "Register %1 blinking"}},
        {{"m%1_disp"}, {"Rejestr %1 pokazany na ekranie", "Register %1 shown on screen"}},
        {{"BitBtn3"}, {"Zapisz prędkość MODBUS", "Save baud rate"}},
        {{"BitBtn4"}, {"Odczytaj prędkość MODBUS", "Read baud rate"}},
        {{"power_bar"}, {"Kontrast", "Contrast"}},
        {{"BitBtn5"}, {"Zapisz kontrast", "Save contrast"}},
        {{"BitBtn6"}, {"Odczytaj kontrast", "Read contrast"}},
        {{"DebugMemo"}, {"Diagnostyka wyświetlacza", "Display diagnostics"}},
        {{"siLangCombo1"}, {"Język", "Language"}},
        {{"StatusBar"}, {"Pasek stanu", "Status bar"}},
        {{"DisplayChooser"},
         {"Wyświetlacz, z którym pracuje okno", "Display the window works with"}},
    }};
    return rows;
}

const MarkDescriptions& markDescriptions() {
    // Filled by position, refused first and then corrected; both have the same type, so swapped
    // lines would still compile.
    static const MarkDescriptions texts = {
        {"Tekst nie jest liczbą", "The text is not a number"},
        {"Ustawiono najbliższą dozwoloną wartość", "Set to the nearest allowed value"},
    };
    return texts;
}

} // namespace i18n
