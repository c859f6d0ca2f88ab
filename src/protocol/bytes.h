/*
 * Packs and unpacks 16-bit and 32-bit values with shifts, so the result does not depend on the
 * host's byte order. The caller guarantees two or four bytes at the pointer, which needs no
 * alignment.
 */
#pragma once
// Byte order of the display's wire format: every multi-byte value is high byte first.
#include <cstddef>
#include <cstdint>

namespace protocol {

inline void putU16BE(std::uint8_t* at, std::uint16_t v) {
    at[0] = static_cast<std::uint8_t>(v >> 8);
    at[1] = static_cast<std::uint8_t>(v & 0xFF);
}

inline void putI32BE(std::uint8_t* at, std::int32_t v) {
    const auto u = static_cast<std::uint32_t>(v);
    at[0] = static_cast<std::uint8_t>(u >> 24);
    at[1] = static_cast<std::uint8_t>((u >> 16) & 0xFF);
    at[2] = static_cast<std::uint8_t>((u >> 8) & 0xFF);
    at[3] = static_cast<std::uint8_t>(u & 0xFF);
}

inline std::uint16_t getU16BE(const std::uint8_t* at) {
    return static_cast<std::uint16_t>((at[0] << 8) | at[1]);
}

inline std::int16_t getI16BE(const std::uint8_t* at) {
    // The cast reads the 16 bits as two's complement: FF FB gives -5.
    return static_cast<std::int16_t>(getU16BE(at));
}

inline std::int32_t getI32BE(const std::uint8_t* at) {
    // Each byte is widened to unsigned first, because 0x80 shifted left by 24 does not fit a
    // signed int.
    const std::uint32_t v = (std::uint32_t{at[0]} << 24) | (std::uint32_t{at[1]} << 16) |
                            (std::uint32_t{at[2]} << 8) | std::uint32_t{at[3]};
    return static_cast<std::int32_t>(v);
}

} // namespace protocol
