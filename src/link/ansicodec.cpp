/*
 * Converts between Windows-1252 bytes and text, one character per byte: bytes below 0x80 and from
 * 0xA0 keep their value as code points, bytes 0x80 to 0x9F go through kHigh. The reverse searches
 * kHigh and writes '?' for any character it cannot place.
 */
#include "link/ansicodec.h"

#include <array>

namespace ansi {
namespace {

// 0x80..0x9F; the unassigned 81, 8D, 8F, 90 and 9D stay as C1 controls.
constexpr std::array<char16_t, 32> kHigh = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

int byteOf(char16_t c)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return c;
    // A linear search over the 32 entries gives the byte back for a kHigh character.
    for (int i = 0; i < 32; ++i)
        if (kHigh[static_cast<size_t>(i)] == c)
            return 0x80 + i;
    return -1;
}

} // namespace

char16_t charOf(unsigned char byte)
{
    if (byte >= 0x80 && byte < 0xA0)
        return kHigh[static_cast<size_t>(byte - 0x80)];
    return byte;
}

QString toUnicode(const QByteArray &bytes)
{
    QString out;
    out.reserve(bytes.size());
    for (char b : bytes)
        out.append(QChar(charOf(static_cast<unsigned char>(b))));
    return out;
}

QByteArray fromUnicode(const QString &text)
{
    QByteArray out;
    out.reserve(text.size());
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // A surrogate pair is one character that has no code.
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            ++i;
        const int b = byteOf(c.unicode());
        out.append(static_cast<char>(b < 0 ? '?' : b));
    }
    return out;
}

} // namespace ansi
