#include "i18n/string_table.h"

#include "protocol/string_ids.h"

#include <array>

namespace i18n {

namespace {

// The diagnostics labels keep their trailing blanks: the value follows each label directly,
// so the blanks line the values up. "TMI:" is wider in Polish than in English.
constexpr std::array<StringEntry, 26> kStrings = {{
    {ids::ParametersSaved, {"Parametry zostały zapisane", "Parameters saved"}},
    {ids::ParametersRead, {"Parametry zostały odczytane", "Parameters read"}},
    {ids::BaudRateSaved, {"Prędkość MODBUS została zapisana", "Baudrate saved"}},
    {ids::BaudRateRead, {"Prędkość MODBUS została odczytana", "Baudrate read"}},
    {ids::ContrastSaved, {"Moc podświetlenia została zapisana", "Contrast saved"}},
    {ids::ContrastRead, {"Moc podświetlenia została odczytana", "Contrast read"}},
    {ids::ModbusStatHeading, {"=====MODBUS STAT=====", "=====MODBUS STAT====="}},
    {ids::CounterBC, {"BC:  ", "BC:  "}},
    {ids::CounterFRA, {"FRA: ", "FRA: "}},
    {ids::CounterFRC, {"FRC: ", "FRC: "}},
    {ids::CounterTC, {"TC:  ", "TC:  "}},
    {ids::CounterFE, {"FE:  ", "FE:  "}},
    {ids::CounterORE, {"ORE: ", "ORE: "}},
    {ids::CounterNE, {"NE:  ", "NE:  "}},
    {ids::CounterPE, {"PE:  ", "PE:  "}},
    {ids::CounterID, {"ID:  ", "ID:  "}},
    {ids::TemperatureHeading, {"======TEMPERATURA======", "======TEMPERATURE======"}},
    {ids::TemperatureT, {"T:   ", "T:   "}},
    {ids::TemperatureTMI, {"TMI:   ", "TMI:"}},
    {ids::TemperatureTMX, {"TMX:", "TMX:"}},
    {ids::DiagnosticsEnd, {"============OK=========", "============OK========="}},
    {ids::ServiceVersion, {"   WERSJA SERWISOWA !!!", "   SERVICE VERSION !!!"}},
    {ids::Connected, {"Połączony", "Connected"}},
    {ids::Disconnected, {"Rozłączony", "Disconnected"}},
    {ids::DeviceListRefresh, {"Odświeżam listę urządzeń", "Device list refresh"}},
    // Why a display that was found is not connected: shown on the connection panel; %1 is the
    // device node.
    {ids::NoAccess,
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
