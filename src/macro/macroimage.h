#pragma once

#include <QtGlobal>

#include <array>

namespace macro {

// The program image: 512 bytes, macro line a (0 to 255) at bytes 2a (opcode)
// and 2a + 1 (operand). The unit's program area is lines 0x10 to 0x7F; lines
// 0x00 to 0x0F come only from old macro files and are never uploaded. Bytes
// 256 to 511 are never written by anything but stay addressable because the
// trace can show lines past 0x7F.
class MacroMemory
{
public:
    static constexpr int kSize = 512;
    static constexpr quint8 kFirstProgramLine = 0x10;
    static constexpr quint8 kLastProgramLine = 0x7F;

    quint8 opcode(quint8 line) const { return m_bytes[2u * line]; }
    quint8 operand(quint8 line) const { return m_bytes[2u * line + 1]; }
    void setLine(quint8 line, quint8 opcode, quint8 operand)
    {
        m_bytes[2u * line] = opcode;
        m_bytes[2u * line + 1] = operand;
    }

    // Byte access by index; an index outside 0 to 511 reads 0 and writes nothing.
    quint8 byte(int index) const;
    void setByte(int index, quint8 value);

    const std::array<quint8, kSize> &bytes() const { return m_bytes; }

    // CLEAR MEMORY: lines 0x00 to 0x7F (bytes 0 to 255) become 00 00, "Stop".
    void clear();

    // STANDARD SETTINGS: alarm flash and beep, the on/off switch interrupts
    // at 0x1A (all outlets on, 1 to 14) and 0x2A (all off, 14 down to 1), each
    // outlet 0.5 s after the last; every other line of 0x00 to 0x7F is "Stop".
    static MacroMemory standardProgram();

    friend bool operator==(const MacroMemory &, const MacroMemory &) = default;

private:
    std::array<quint8, kSize> m_bytes{};
};

} // namespace macro
