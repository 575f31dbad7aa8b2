/*
 * Implements the program image's bounds-checked byte access, CLEAR MEMORY and the STANDARD
 * SETTINGS program over one 512-byte array.
 */
#include "macro/macroimage.h"

namespace macro {

quint8 MacroMemory::byte(int index) const
{
    if (index < 0 || index >= kSize)
        return 0;
    return m_bytes[static_cast<size_t>(index)];
}

void MacroMemory::setByte(int index, quint8 value)
{
    if (index < 0 || index >= kSize)
        return;
    m_bytes[static_cast<size_t>(index)] = value;
}

void MacroMemory::clear()
{
    // Only bytes 0 to 255 are zeroed; bytes 256 to 511 keep their values.
    for (size_t i = 0; i < 256; ++i)
        m_bytes[i] = 0;
}

MacroMemory MacroMemory::standardProgram()
{
    MacroMemory image;
    image.setLine(0x10, 0xC6, 0x03); // alarm: flash and beep
    image.setLine(0x11, 0x03, 0x00); // GPI disable
    image.setLine(0x12, 0xD2, 0x1A); // on/off switch on -> 0x1A
    image.setLine(0x13, 0xD3, 0x2A); // on/off switch off -> 0x2A
    image.setLine(0x14, 0x04, 0x00); // GPI enable
    constexpr quint8 halfSecond = 0x05;
    for (quint8 k = 0; k < 14; ++k) {
        image.setLine(static_cast<quint8>(0x1A + k), static_cast<quint8>(0x40 + k), halfSecond);
        image.setLine(static_cast<quint8>(0x2A + k), static_cast<quint8>(0x3D - k), halfSecond);
    }
    return image;
}

} // namespace macro
