#include "sim/simulated_display.h"

#include "protocol/commands.h"

#include <algorithm>

namespace sim {

namespace {

using protocol::Command;
namespace offset = protocol::offset;

constexpr std::uint8_t kReportId = 1;
constexpr std::size_t kAnswerData = kInputReportLength - 1; // bytes after the report ID

// The block the window sends with its start values once row 1 has register address 0: Master
// mode, device address 1, timeout 5000 ms, interval 1000 ms, screen change 1000 ms, row 1
// active, every row's lists at entry 0 and shown on screen.
protocol::SettingsBytes startSettings() {
    protocol::WorkModeSettings s;
    s.mode = static_cast<std::uint8_t>(protocol::WorkMode::Master);
    s.deviceAddress = 1;
    s.timeout = 5000;
    s.interval = 1000;
    s.changeScreen = 1000;
    for (auto& row : s.rows) {
        row.shown = 1;
    }
    s.rows[0].active = true;
    return protocol::encodeSettings(s);
}

// Counters of a line that has been running a while, and a room temperature.
protocol::DiagnosticsReport startDiagnostics() {
    protocol::DiagnosticsReport r;
    r.counters = {1200, 1187, 4, 1183, 2, 1, 3, 1, 1};
    r.temperatures = {231, 198, 312}; // 23.1, 19.8 and 31.2 degrees
    return r;
}

// The command's bytes after the report ID; bytes past the end of a short report count as 0.
class Payload {
public:
    Payload(const std::uint8_t* report, std::size_t length) : report_(report), length_(length) {}
    std::uint8_t operator[](std::size_t i) const {
        return i + 1 < length_ ? report_[i + 1] : std::uint8_t{0};
    }

private:
    const std::uint8_t* report_;
    std::size_t length_;
};

std::vector<std::uint8_t> answer(Command c) {
    std::vector<std::uint8_t> report(kInputReportLength, 0);
    report[0] = kReportId;
    report[1] = static_cast<std::uint8_t>(c);
    return report;
}

// Counters by their place in the report: BC, FRA and TC move; the error counters stand still.
constexpr std::size_t kBusMessages = 0;
constexpr std::size_t kAddressedFrames = 1;
constexpr std::size_t kTransmitted = 3;

void countUp(std::int32_t& counter) {
    counter = static_cast<std::int32_t>(static_cast<std::uint32_t>(counter) + 1u); // wraps
}

// Every command heard counts as a bus message and a frame addressed to the display. The
// temperature drifts a tenth of a degree up and down in a four-step cycle that follows the bus
// message count; the lowest and highest temperatures follow it.
void hear(protocol::DiagnosticsReport& d) {
    const int step = (static_cast<std::uint32_t>(d.counters[kBusMessages]) % 4) < 2 ? 1 : -1;
    countUp(d.counters[kBusMessages]);
    countUp(d.counters[kAddressedFrames]);
    auto& t = d.temperatures;
    t[0] = static_cast<std::int16_t>(std::clamp(t[0] + step, -32768, 32767));
    t[1] = std::min(t[1], t[0]);
    t[2] = std::max(t[2], t[0]);
}

} // namespace

SimulatedDisplay::SimulatedDisplay()
    : settings_(startSettings()), diagnostics_(startDiagnostics()) {}

std::vector<std::uint8_t> SimulatedDisplay::handleOutputReport(const std::uint8_t* report,
                                                               std::size_t length) {
    // The display has one output report, number 1; a report without a command byte says nothing.
    if (report == nullptr || length < 2 || report[0] != kReportId) {
        return {};
    }
    const Payload p(report, length);
    const std::uint8_t code = p[0];
    hear(diagnostics_);
    if (code >= protocol::kCommandCount) {
        return {}; // unknown commands go unanswered
    }
    countUp(diagnostics_.counters[kTransmitted]); // the answer, counted before it is built
    const auto command = static_cast<Command>(code);
    std::vector<std::uint8_t> out = answer(command);
    std::uint8_t* data = out.data() + 1; // data[0] is the response code
    switch (command) {
    case Command::SaveSettings:
        for (std::size_t i = 0; i < settings_.size(); ++i) {
            settings_[i] = p[i];
        }
        break;
    case Command::ReadSettings:
        std::copy(settings_.begin(), settings_.end(), data);
        data[offset::Code] = static_cast<std::uint8_t>(Command::ReadSettings);
        break;
    case Command::SaveBaudRate:
        baudIndex_ = p[1];
        break;
    case Command::ReadBaudRate:
        data[1] = static_cast<std::uint8_t>(baudIndex_);
        break;
    case Command::ReadDiagnostics: {
        const auto body = protocol::encodeDiagnostics(diagnostics_);
        std::copy(body.begin(), body.end(), data);
        break;
    }
    case Command::SaveContrast:
        contrast_ = p[1];
        break;
    case Command::ReadContrast:
        data[1] = static_cast<std::uint8_t>(contrast_);
        break;
    }
    static_assert(protocol::kSettingsBlockSize <= kAnswerData);
    static_assert(protocol::kDiagnosticsReportSize <= kAnswerData);
    return out;
}

} // namespace sim
