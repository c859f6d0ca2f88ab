/*
 * Supplies the window's texts, list entries and fonts as three static tables keyed by control
 * name. Captions and entries carry a Polish and an English column, in the order of kLanguageNames,
 * while fonts are the same for both. Register types, decimal points and baud rates come from the
 * protocol's arrays, so those lists follow any change made there.
 */
#include "i18n/caption_tables.h"

#include "protocol/commands.h"
#include "protocol/settings_block.h"

#include <array>

namespace i18n {

namespace {

// The lists whose items are the same in every language take them from the protocol's tables.
template <std::size_t N>
std::vector<std::string_view> items(const std::array<std::string_view, N>& list) {
    // Copies the views, not the characters, so the text behind the protocol's array must outlive
    // the result.
    return {list.begin(), list.end()};
}

} // namespace

// Controls that show the same text share a row: Label12, Label16 and Label27 all get "Timeout
// [ms]". The array's size is written out, so it has to grow with each new row.
std::span<const CaptionRow> captionTable() {
    // "Konfiguracja trybu pracy " and "Odczytaj ustawienia " end with a blank; "Konfiuracja"
    // and "MOBDUS" are spelt so in the window: its own texts, kept exactly.
    static const std::array<CaptionRow, 21> rows = {{
        {{"GroupBox4"}, {"Konfiguracja trybu pracy ", "Work mode configuration"}},
        {{"GroupBox1"}, {"Konfiuracja urządzenia", "Device settings"}},
        {{"mode1_active"}, {"Tryb Slave", "Slave mode"}},
        {{"mode2_active"}, {"Tryb Master", "Master mode"}},
        {{"mode3_active"}, {"Tryb Master - Slave", "Master - slave mode"}},
        {{"Label13", "Label20"}, {"Aktywuj rejestr", "Active register"}},
        {{"Label6", "Label1"}, {"Adres rejestru MODBUS", "MODBUS address register"}},
        {{"Label7", "Label2"}, {"Typ zmiennej w rejestrze", "MOBDUS register type"}},
        {{"Label8", "Label3"}, {"Kropka dziesiętna", "Decimal point"}},
        {{"Label9", "Label4"}, {"Mruganie wartości", "Blink screen"}},
        {{"Label10"}, {"Pokaż na ekranie", "Show on screen"}},
        {{"Label11"}, {"Interwał [ms]", "Interval [ms]"}},
        {{"Label12", "Label16", "Label27"}, {"Timeout [ms]", "Timeout [ms]"}},
        {{"Label19", "Label24"}, {"Zmiana ekranu [ms]", "Change screen [ms]"}},
        {{"Label15", "Label22", "Label29"}, {"Adres urządzenia", "Device address"}},
        {{"BitBtn1"}, {"Zapisz ustawienia", "Save settings"}},
        {{"BitBtn2"}, {"Odczytaj ustawienia ", "Read settings"}},
        {{"Label23"}, {"Prędkość MODBUS:", "Baudrate:"}},
        {{"Label21"}, {"Kontrast wyświetlacza:", "Display contrast:"}},
        {{"BitBtn3", "BitBtn5"}, {"Zapisz", "Save"}},
        {{"BitBtn4", "BitBtn6"}, {"Odczytaj", "Read"}},
    }};
    return rows;
}

std::span<const ListRow> listTable() {
    // Entries are replaced in place; a list keeps its selected position through a switch.
    using Entries = std::vector<std::string_view>;
    // Both columns must keep the same order, because a list holds on to its position: one showing
    // "Tak" at position 1 shows "Yes" after a switch to English.
    static const Entries noYesPl = {"Nie", "Tak"};
    static const Entries noYesEn = {"No", "Yes"};
    static const Entries types = items(protocol::kRegisterTypes);
    static const Entries points = items(protocol::kDecimalPoints);
    static const Entries bauds = items(protocol::kBaudRates);
    // Control names are spelt out here, without the "%1" patterns of accessNameTable, so a further
    // register row needs its lists added to the first three rows. Passing types, points or bauds
    // twice fills both language columns with equal entries.
    static const std::array<ListRow, 4> rows = {{
        {{"m1_blink", "m2_blink", "m3_blink", "m4_blink", "m1_disp", "m2_disp", "m3_disp",
          "m4_disp", "ms1_blink", "ms2_blink", "ms3_blink", "ms4_blink"},
         {noYesPl, noYesEn}},
        {{"m1_type", "m2_type", "m3_type", "m4_type", "ms1_type", "ms2_type", "ms3_type",
          "ms4_type"},
         {types, types}},
        {{"m1_point", "m2_point", "m3_point", "m4_point", "ms1_point", "ms2_point", "ms3_point",
          "ms4_point"},
         {points, points}},
        {{"mod_br"}, {bauds, bauds}},
    }};
    return rows;
}

std::span<const FontRow> fontTable() {
    // Can be constexpr because FontRow holds only views; the rows of the other two tables contain
    // vectors, which are built at run time.
    static constexpr std::array<FontRow, 3> rows = {{
        {"TFMain", "Tahoma"},
        {"StatusBar", "Segoe UI"},
        {"DebugMemo", "Tahoma"},
    }};
    return rows;
}

} // namespace i18n
