/*
 * Converts between WorkModeSettings and the fixed 60-byte block, in both directions. The four rows
 * are not stored as records: each row field has its own run of four entries, and the row helpers
 * pick entry i from every run. A round trip is not exact, because an unselected list index of -1
 * comes back as 255.
 */
#include "protocol/settings_block.h"

#include "protocol/bytes.h"

namespace protocol {

namespace {

// List indices go out as their low byte, so -1 (no selection) becomes 0xFF.
std::uint8_t lowByte(int value) {
    return static_cast<std::uint8_t>(static_cast<unsigned>(value) & 0xFFu);
}

// One-byte fields step by n and the two-byte address by 2 * n: row 2 has its active flag at 7 + 2
// = 9 and its address at 11 + 4 = 15 and 16.
void encodeRow(SettingsBytes& b, int i, const RegisterRow& row) {
    const auto n = static_cast<std::size_t>(i);
    b[offset::RowActive + n] = row.active ? 1 : 0;
    putU16BE(&b[offset::RegAddress + 2 * n], row.address);
    b[offset::RegType + n] = lowByte(row.type);
    b[offset::DecimalPoint + n] = lowByte(row.point);
    b[offset::Blink + n] = lowByte(row.blink);
    b[offset::Shown + n] = lowByte(row.shown);
}

RegisterRow decodeRow(std::span<const std::uint8_t, kSettingsBlockSize> b, int i) {
    const auto n = static_cast<std::size_t>(i);
    RegisterRow row;
    row.active = b[offset::RowActive + n] != 0;
    row.address = getU16BE(&b[offset::RegAddress + 2 * n]);
    row.type = b[offset::RegType + n];
    row.point = b[offset::DecimalPoint + n];
    row.blink = b[offset::Blink + n];
    row.shown = b[offset::Shown + n];
    return row;
}

} // namespace

SettingsBytes encodeSettings(const WorkModeSettings& s) {
    // Zeroed first, because nothing below writes the reserved tail.
    SettingsBytes b{};
    b[offset::Code] = s.code;
    b[offset::Mode] = s.mode;
    b[offset::DeviceAddress] = s.deviceAddress;
    putU16BE(&b[offset::Timeout], s.timeout);
    putU16BE(&b[offset::Interval], s.interval);
    for (int i = 0; i < kRegisterRows; ++i) {
        encodeRow(b, i, s.rows[static_cast<std::size_t>(i)]);
    }
    putU16BE(&b[offset::ChangeScreen], s.changeScreen);
    return b;
}

WorkModeSettings decodeSettings(std::span<const std::uint8_t, kSettingsBlockSize> block) {
    WorkModeSettings s;
    s.code = block[offset::Code];
    // Copied without a range check, so a mode byte such as 7 reaches the caller unchanged.
    s.mode = block[offset::Mode];
    s.deviceAddress = block[offset::DeviceAddress];
    s.timeout = getU16BE(&block[offset::Timeout]);
    s.interval = getU16BE(&block[offset::Interval]);
    for (int i = 0; i < kRegisterRows; ++i) {
        s.rows[static_cast<std::size_t>(i)] = decodeRow(block, i);
    }
    s.changeScreen = getU16BE(&block[offset::ChangeScreen]);
    return s;
}

} // namespace protocol
