#include "protocol/commands.h"

namespace protocol {

namespace {

// A list index or a track-bar position goes out as its low byte; -1 (no selection) is 0xFF.
std::uint8_t lowByte(int value) {
    return static_cast<std::uint8_t>(static_cast<unsigned>(value) & 0xFFu);
}

std::uint8_t code(Command c) {
    return static_cast<std::uint8_t>(c);
}

} // namespace

std::array<std::uint8_t, 1> readCommand(Command c) {
    return {code(c)};
}

std::array<std::uint8_t, 2> saveBaudRatePayload(int baudIndex) {
    return {code(Command::SaveBaudRate), lowByte(baudIndex)};
}

std::array<std::uint8_t, 2> saveContrastPayload(int contrast) {
    return {code(Command::SaveContrast), lowByte(contrast)};
}

std::optional<std::string_view> statusTextId(std::uint8_t responseCode) {
    switch (responseCode) {
    case 0:
        return "IDS_0";
    case 1:
        return "IDS_1";
    case 2:
        return "IDS_2";
    case 3:
        return "IDS_3";
    case 5:
        return "IDS_4";
    case 6:
        return "IDS_5";
    default: // 4 (diagnostics) shows no message; 7 to 255 are ignored
        return std::nullopt;
    }
}

} // namespace protocol
