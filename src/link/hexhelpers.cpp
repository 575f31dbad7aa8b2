/*
 * Converts between bytes and the two-digit upper-case hex text the user sees and types. Every
 * function gives a defined result for odd input instead of failing.
 */
#include "link/hexhelpers.h"

namespace FunctionsAndSubs {
namespace {

// Only upper-case digits map, so lower-case a-f give -1 unless upper-cased first.
int digitValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

} // namespace

QString ByteToHex(quint8 value)
{
    static const char digits[] = "0123456789ABCDEF";
    QString s(2, QChar('0'));
    // The high nibble picks the first digit and the low nibble the second; 0xA7 gives "A7".
    s[0] = QChar(digits[value >> 4]);
    s[1] = QChar(digits[value & 0x0F]);
    return s;
}

QString CharToHex(const QByteArray &text)
{
    // Only the first byte is converted, and empty text gives "00".
    return ByteToHex(text.isEmpty() ? 0 : static_cast<quint8>(text.at(0)));
}

QString StringToHex(const QByteArray &text)
{
    QString out;
    out.reserve(text.size() * 2);
    for (char c : text)
        out += ByteToHex(static_cast<quint8>(c));
    return out;
}

QString NormalizeHexPair(const QString &text)
{
    // Judged as typed: upper-casing first would turn some single characters
    // (ligatures such as U+FB00) into two letters.
    if (text.size() != 2)
        return QStringLiteral("00");
    QString up;
    for (QChar c : text) {
        const char16_t u = c.unicode();
        // Only ASCII a-f are upper-cased here, so "3f" becomes "3F". Any other non-digit passes
        // unchanged and is then rejected by `digitValue`.
        const QChar digit = (u >= 'a' && u <= 'f') ? QChar(u - 'a' + 'A') : c;
        if (digitValue(digit) < 0)
            return QStringLiteral("00");
        up += digit;
    }
    return up;
}

quint8 HexPairToByte(const QString &text)
{
    if (text.isEmpty())
        return 0;
    const int hi = digitValue(text.front());
    const int lo = digitValue(text.back());
    // Only the first and last characters are read, and invalid ones count 0. So "1Z" gives 0x10,
    // "ABC" gives 0xAC, and a lone "7" gives 0x77.
    return static_cast<quint8>(16 * (hi < 0 ? 0 : hi) + (lo < 0 ? 0 : lo));
}

} // namespace FunctionsAndSubs
