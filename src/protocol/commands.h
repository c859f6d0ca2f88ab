#pragma once
// The display's command set. Response n answers command n.
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace protocol {

enum class Command : std::uint8_t {
    SaveSettings = 0,
    ReadSettings = 1,
    SaveBaudRate = 2,
    ReadBaudRate = 3,
    ReadDiagnostics = 4,
    SaveContrast = 5,
    ReadContrast = 6,
};

inline constexpr int kCommandCount = 7;

// Items of the baud-rate list, by index; the index is what goes on the wire.
inline constexpr std::array<std::string_view, 6> kBaudRates = {"9600",  "19200", "38400",
                                                               "56000", "57600", "115200"};

// Contrast (back-light power) in percent.
inline constexpr int kContrastMin = 2;
inline constexpr int kContrastMax = 100;

// One-byte payloads for the read commands; two-byte payloads for the small saves.
// A list index of -1 (no selection) goes out as 0xFF, its low byte.
std::array<std::uint8_t, 1> readCommand(Command c);
std::array<std::uint8_t, 2> saveBaudRatePayload(int baudIndex);
std::array<std::uint8_t, 2> saveContrastPayload(int contrast);

// The status-bar string id that an answer shows, or nothing (code 4 and codes 7 to 255).
std::optional<std::string_view> statusTextId(std::uint8_t responseCode);

} // namespace protocol
