#pragma once
// The 60-byte work-mode configuration: payload of SaveSettings and body of the answer to
// ReadSettings (with 1 in byte 0). Two-byte fields are high byte first.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace protocol {

inline constexpr std::size_t kSettingsBlockSize = 60;
inline constexpr int kRegisterRows = 4;

namespace offset {
inline constexpr std::size_t Code = 0;
inline constexpr std::size_t Mode = 1;
inline constexpr std::size_t DeviceAddress = 2;
inline constexpr std::size_t Timeout = 3;       // 2 bytes
inline constexpr std::size_t Interval = 5;      // 2 bytes
inline constexpr std::size_t RowActive = 7;     // 4 x 1
inline constexpr std::size_t RegAddress = 11;   // 4 x 2
inline constexpr std::size_t RegType = 19;      // 4 x 1
inline constexpr std::size_t DecimalPoint = 23; // 4 x 1
inline constexpr std::size_t Blink = 27;        // 4 x 1
inline constexpr std::size_t Shown = 31;        // 4 x 1
inline constexpr std::size_t ChangeScreen = 35; // 2 bytes
inline constexpr std::size_t Reserved = 37;     // 23 bytes, always 0
inline constexpr std::size_t ReservedSize = 23;
} // namespace offset
static_assert(offset::Reserved + offset::ReservedSize == kSettingsBlockSize);
static_assert(offset::ChangeScreen + 2 == offset::Reserved);
static_assert(offset::Shown + kRegisterRows == offset::ChangeScreen);

enum class WorkMode : std::uint8_t { Slave = 0, Master = 1, MasterSlave = 2 };

// Items of the register type list, by index; the index is what a row's type byte holds.
inline constexpr std::array<std::string_view, 5> kRegisterTypes = {"WORD", "DWORD", "INT", "DINT",
                                                                   "REAL"};
// Items of the decimal-point list (digits after the point), by index; the index is what a
// row's decimal-point byte holds.
inline constexpr std::array<std::string_view, 6> kDecimalPoints = {"0", "1", "2", "3", "4", "5"};

// One register row as the display sees it. List fields hold the list's item index; -1 (no
// selection) is encoded as 0xFF, any index as its low byte.
struct RegisterRow {
    bool active = false;
    std::uint16_t address = 0;
    int type = 0;
    int point = 0;
    int blink = 0;
    int shown = 0;
};

struct WorkModeSettings {
    std::uint8_t code = 0;
    std::uint8_t mode = 0; // raw: 0 Slave, 1 Master, 2 Master-slave, anything else unknown
    std::uint8_t deviceAddress = 0;
    std::uint16_t timeout = 0;
    std::uint16_t interval = 0;
    std::array<RegisterRow, kRegisterRows> rows{};
    std::uint16_t changeScreen = 0;
};

using SettingsBytes = std::array<std::uint8_t, kSettingsBlockSize>;

// Writes every field at its offset; the reserved tail stays 0.
SettingsBytes encodeSettings(const WorkModeSettings& s);

// Reads every field of a block (offsets 0 to 36). Row flags: active when the byte is not 0.
WorkModeSettings decodeSettings(std::span<const std::uint8_t, kSettingsBlockSize> block);

} // namespace protocol
