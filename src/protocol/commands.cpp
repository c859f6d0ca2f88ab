#include "protocol/commands.h"

#include "protocol/string_ids.h"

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
        return ids::ParametersSaved;
    case 1:
        return ids::ParametersRead;
    case 2:
        return ids::BaudRateSaved;
    case 3:
        return ids::BaudRateRead;
    case 5:
        return ids::ContrastSaved;
    case 6:
        return ids::ContrastRead;
    default: // 4 (diagnostics) shows no message; 7 to 255 are ignored
        return std::nullopt;
    }
}

} // namespace protocol
