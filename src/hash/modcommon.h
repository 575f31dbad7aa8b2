#pragma once

#include <array>
#include <bit>
#include <cstdint>

// Logical shifts, a rotation and a modular addition on 32-bit words held as
// signed integers. Every result is the unsigned 32-bit operation on the same
// bit pattern; the work is done in uint32_t, so nothing overflows or shifts a
// negative value.
namespace modCommon {

// BitMasks[i]: the i + 1 lowest bits set (index 31 is all ones, -1).
inline constexpr std::array<std::int32_t, 32> BitMasks = [] {
    std::array<std::int32_t, 32> masks{};
    for (unsigned i = 0; i < 32; ++i)
        masks[i] = static_cast<std::int32_t>(0xFFFFFFFFu >> (31 - i));
    return masks;
}();

// PowersOfTwo[i]: 2 to the power i (index 31 is the sign bit alone).
inline constexpr std::array<std::int32_t, 32> PowersOfTwo = [] {
    std::array<std::int32_t, 32> powers{};
    for (unsigned i = 0; i < 32; ++i)
        powers[i] = static_cast<std::int32_t>(1u << i);
    return powers;
}();

// The tables are built at compile time, so they are ready before any use;
// this stays for callers that prepare them explicitly.
inline void InitBitTables() {}

// Unsigned forms for the digest's inner loop.
constexpr std::uint32_t rotr32(std::uint32_t x, std::int32_t n) noexcept
{
    return std::rotr(x, static_cast<int>(static_cast<std::uint32_t>(n) & 31u));
}

constexpr std::uint32_t shr32(std::uint32_t x, std::int32_t n) noexcept
{
    return x >> (static_cast<std::uint32_t>(n) & 31u);
}

constexpr std::uint32_t add32(std::uint32_t a, std::uint32_t b) noexcept
{
    return a + b;
}

// Count outside 0..32: throws std::out_of_range.
std::int32_t ShiftLeft(std::int32_t x, int n);
std::int32_t ShiftRight(std::int32_t x, int n);

// The count is taken modulo 32, so these cannot fail.
constexpr std::int32_t RotateRight(std::int32_t x, std::int32_t n) noexcept
{
    return static_cast<std::int32_t>(rotr32(static_cast<std::uint32_t>(x), n));
}

constexpr std::int32_t ShiftRightMasked(std::int32_t x, std::int32_t n) noexcept
{
    return static_cast<std::int32_t>(shr32(static_cast<std::uint32_t>(x), n));
}

constexpr std::int32_t AddModulo32(std::int32_t a, std::int32_t b) noexcept
{
    return static_cast<std::int32_t>(add32(static_cast<std::uint32_t>(a), static_cast<std::uint32_t>(b)));
}

} // namespace modCommon
