#pragma once
// A model of the display that answers every command as the real one does: it keeps a
// SettingsBlock, a baud-rate index, a contrast and diagnostics counters, and answers command n
// with response n in a 64-byte input report after report ID 1. Pure: bytes in, bytes out.
//
// It starts as the window would leave it after saving its start values with register address 0
// in row 1: Master mode, device address 1, timeout 5000, interval 1000, screen change 1000,
// row 1 active, all lists at entry 0 and every row shown; baud rate 9600 (index 0), contrast
// 10 %. Every command heard adds one to the counters BC and FRA, every answer one to TC, and
// moves the temperature T by a tenth up or down (TMI and TMX follow it).
#include "protocol/diagnostics.h"
#include "protocol/settings_block.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace sim {

inline constexpr std::size_t kInputReportLength = 65; // report ID + 64 bytes

class SimulatedDisplay {
public:
    SimulatedDisplay();

    // Handles one output report as written by the tool (report ID byte first). Returns the
    // whole input report of the answer (report ID 1 first), or nothing for an unknown command
    // (7 to 255), a report ID other than 1 or a report without a command byte. Bytes that a
    // short report lacks count as 0.
    std::vector<std::uint8_t> handleOutputReport(const std::uint8_t* report, std::size_t length);

    const protocol::SettingsBytes& settings() const { return settings_; }
    int baudIndex() const { return baudIndex_; }
    int contrast() const { return contrast_; }
    protocol::DiagnosticsReport& diagnostics() { return diagnostics_; }
    const protocol::DiagnosticsReport& diagnostics() const { return diagnostics_; }

private:
    protocol::SettingsBytes settings_{};
    int baudIndex_ = 0;
    int contrast_ = 10;
    protocol::DiagnosticsReport diagnostics_{};
};

} // namespace sim
