#include "i18n/string_table.h"

#include <array>

namespace i18n {

namespace {

// The diagnostics labels keep their trailing blanks: the value follows each label directly,
// so the blanks line the values up. "TMI:" is wider in Polish than in English.
constexpr std::array<StringEntry, 26> kStrings = {{
    {"IDS_0", {"Parametry zostały zapisane", "Parameters saved"}},
    {"IDS_1", {"Parametry zostały odczytane", "Parameters read"}},
    {"IDS_2", {"Prędkość MODBUS została zapisana", "Baudrate saved"}},
    {"IDS_3", {"Prędkość MODBUS została odczytana", "Baudrate read"}},
    {"IDS_4", {"Moc podświetlenia została zapisana", "Contrast saved"}},
    {"IDS_5", {"Moc podświetlenia została odczytana", "Contrast read"}},
    {"IDS_6", {"=====MODBUS STAT=====", "=====MODBUS STAT====="}},
    {"IDS_7", {"BC:  ", "BC:  "}},
    {"IDS_8", {"FRA: ", "FRA: "}},
    {"IDS_9", {"FRC: ", "FRC: "}},
    {"IDS_10", {"TC:  ", "TC:  "}},
    {"IDS_11", {"FE:  ", "FE:  "}},
    {"IDS_12", {"ORE: ", "ORE: "}},
    {"IDS_13", {"NE:  ", "NE:  "}},
    {"IDS_14", {"PE:  ", "PE:  "}},
    {"IDS_15", {"ID:  ", "ID:  "}},
    {"IDS_16", {"======TEMPERATURA======", "======TEMPERATURE======"}},
    {"IDS_17", {"T:   ", "T:   "}},
    {"IDS_18", {"TMI:   ", "TMI:"}},
    {"IDS_19", {"TMX:", "TMX:"}},
    {"IDS_20", {"============OK=========", "============OK========="}},
    {"IDS_21", {"   WERSJA SERWISOWA !!!", "   SERVICE VERSION !!!"}},
    {"IDS_23", {"Połączony", "Connected"}},
    {"IDS_24", {"Rozłączony", "Disconnected"}},
    {"IDS_26", {"Odświeżam listę urządzeń", "Device list refresh"}},
    // Why a display that was found is not connected: shown on the connection panel; %1 is the
    // device node.
    {"IDS_27",
     {"Brak dostępu do odczytu i zapisu urządzenia %1. Zainstaluj regułę udev wyświetlacza "
      "(70-tarvik.rules) i uruchom \"udevadm trigger\".",
      "No read/write access to %1. Install the display's udev rule (70-tarvik.rules) and run "
      "\"udevadm trigger\"."}},
}};

} // namespace

std::span<const StringEntry> stringTable() {
    return kStrings;
}

} // namespace i18n
