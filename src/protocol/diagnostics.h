#pragma once
// Response 4: nine signed 32-bit MODBUS counters and three signed 16-bit temperatures in
// tenths of a degree, all high byte first, at offsets 1 to 42 after the response code.
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

namespace protocol {

inline constexpr std::size_t kDiagnosticsReportSize = 43; // response code included
inline constexpr int kDiagnosticsCounters = 9;
inline constexpr int kDiagnosticsTemperatures = 3;
inline constexpr int kDiagnosticsLines = 15;

struct DiagnosticsReport {
    // BC, FRA, FRC, TC, FE, ORE, NE, PE, ID
    std::array<std::int32_t, kDiagnosticsCounters> counters{};
    // T, TMI, TMX in tenths of a degree
    std::array<std::int16_t, kDiagnosticsTemperatures> temperatures{};
};

DiagnosticsReport decodeDiagnostics(std::span<const std::uint8_t, kDiagnosticsReportSize> report);

// The display's side: the report as it goes on the wire, response code 4 in byte 0.
std::array<std::uint8_t, kDiagnosticsReportSize> encodeDiagnostics(const DiagnosticsReport& r);

// Tenths as fixed-point text with one decimal: -5 -> "-0.5", 235 -> "23.5" (with '.' as sep).
std::string formatTenths(std::int16_t tenths, std::string_view decimalSeparator);

// The fifteen lines of the service box. labelFor gives the text of a string id
// (ids::ModbusStatHeading ...) in the active language; each value follows its label directly.
std::array<std::string, kDiagnosticsLines>
diagnosticsLines(const DiagnosticsReport& r,
                 const std::function<std::string(std::string_view id)>& labelFor,
                 std::string_view decimalSeparator);

} // namespace protocol
