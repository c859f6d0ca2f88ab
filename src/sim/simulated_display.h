#pragma once
// A model of the display that answers every command as the real one does: it keeps a
// SettingsBlock, a baud-rate index, a contrast and diagnostics counters, and answers command n
// with response n in a 64-byte input report after report ID 1. Pure: bytes in, bytes out.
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
    // or an empty report.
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
