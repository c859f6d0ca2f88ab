/*
 * Converts the diagnostics answer between its 43 wire bytes and DiagnosticsReport, and turns a
 * report into the text lines of the service box. Decoding and encoding share the same offsets, so
 * a layout change reaches both directions at once. The text side works only from the decoded
 * report, with labels and decimal separator supplied by the caller. Nothing here keeps state
 * between calls.
 */
#include "protocol/diagnostics.h"

#include "protocol/bytes.h"
#include "protocol/commands.h"
#include "protocol/string_ids.h"

#include <cstdlib>

namespace protocol {

namespace {

constexpr std::size_t kCountersAt = 1;
constexpr std::size_t kTemperaturesAt = kCountersAt + 4 * kDiagnosticsCounters; // 37
// The last temperature must end exactly at the report's end: 37 + 2 * 3 = 43.
static_assert(kTemperaturesAt + 2 * kDiagnosticsTemperatures == kDiagnosticsReportSize);

// Label ids of the fifteen lines; the headings (lines 1, 11 and 15) carry no value.
constexpr std::array<std::string_view, kDiagnosticsCounters> kCounterLabels = {
    ids::CounterBC,  ids::CounterFRA, ids::CounterFRC, ids::CounterTC, ids::CounterFE,
    ids::CounterORE, ids::CounterNE,  ids::CounterPE,  ids::CounterID};
// Labels pair with values by index alone, so both tables must keep the order of DiagnosticsReport;
// a missing entry would still compile and leave an empty id.
constexpr std::array<std::string_view, kDiagnosticsTemperatures> kTemperatureLabels = {
    ids::TemperatureT, ids::TemperatureTMI, ids::TemperatureTMX};

} // namespace

// Byte 0 is not read, so the caller must already know that this is a diagnostics answer.
DiagnosticsReport decodeDiagnostics(std::span<const std::uint8_t, kDiagnosticsReportSize> report) {
    DiagnosticsReport r;
    for (std::size_t i = 0; i < r.counters.size(); ++i) {
        r.counters[i] = getI32BE(&report[kCountersAt + 4 * i]);
    }
    for (std::size_t i = 0; i < r.temperatures.size(); ++i) {
        r.temperatures[i] = getI16BE(&report[kTemperaturesAt + 2 * i]);
    }
    return r;
}

std::array<std::uint8_t, kDiagnosticsReportSize> encodeDiagnostics(const DiagnosticsReport& r) {
    std::array<std::uint8_t, kDiagnosticsReportSize> b{};
    b[0] = static_cast<std::uint8_t>(Command::ReadDiagnostics);
    for (std::size_t i = 0; i < r.counters.size(); ++i) {
        putI32BE(&b[kCountersAt + 4 * i], r.counters[i]);
    }
    for (std::size_t i = 0; i < r.temperatures.size(); ++i) {
        // The cast keeps the two's complement bits: -5 becomes 0xFFFB, which getI16BE reads back
        // as -5.
        putU16BE(&b[kTemperaturesAt + 2 * i], static_cast<std::uint16_t>(r.temperatures[i]));
    }
    return b;
}

std::string formatTenths(std::int16_t tenths, std::string_view decimalSeparator) {
    // Work on the magnitude in int, which holds 32768; the sign is written separately so that
    // -0.5 keeps its minus although its whole part is 0.
    const int magnitude = std::abs(static_cast<int>(tenths));
    std::string text = tenths < 0 ? "-" : "";
    text += std::to_string(magnitude / 10);
    text += decimalSeparator;
    text += std::to_string(magnitude % 10);
    return text;
}

std::array<std::string, kDiagnosticsLines>
diagnosticsLines(const DiagnosticsReport& r,
                 const std::function<std::string(std::string_view id)>& labelFor,
                 std::string_view decimalSeparator) {
    std::array<std::string, kDiagnosticsLines> lines;
    // n runs through 1 + 9 + 1 + 3 + 1 = 15 lines; another line needs a larger kDiagnosticsLines,
    // or the writes pass the array's end.
    std::size_t n = 0;
    lines[n++] = labelFor(ids::ModbusStatHeading);
    for (std::size_t i = 0; i < kCounterLabels.size(); ++i) {
        lines[n++] = labelFor(kCounterLabels[i]) + std::to_string(r.counters[i]);
    }
    lines[n++] = labelFor(ids::TemperatureHeading);
    for (std::size_t i = 0; i < kTemperatureLabels.size(); ++i) {
        lines[n++] =
            labelFor(kTemperatureLabels[i]) + formatTenths(r.temperatures[i], decimalSeparator);
    }
    lines[n++] = labelFor(ids::DiagnosticsEnd);
    return lines;
}

} // namespace protocol
