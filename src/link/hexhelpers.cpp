#include "link/hexhelpers.h"

namespace FunctionsAndSubs {
namespace {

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
    s[0] = QChar(digits[value >> 4]);
    s[1] = QChar(digits[value & 0x0F]);
    return s;
}

QString CharToHex(const QByteArray &text)
{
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
    const QString up = text.toUpper();
    if (up.size() != 2 || digitValue(up.at(0)) < 0 || digitValue(up.at(1)) < 0)
        return QStringLiteral("00");
    return up;
}

quint8 HexPairToByte(const QString &text)
{
    if (text.isEmpty())
        return 0;
    const int hi = digitValue(text.front());
    const int lo = digitValue(text.back());
    return static_cast<quint8>(16 * (hi < 0 ? 0 : hi) + (lo < 0 ? 0 : lo));
}

} // namespace FunctionsAndSubs
