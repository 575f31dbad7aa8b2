#pragma once

#include <QByteArray>
#include <QString>

// Conversions between bytes and the two upper-case hex digits the user sees
// and types. None of them fails; odd input has a defined result instead.
namespace FunctionsAndSubs {

// Two digits for the first byte of `text` ("00" for an empty text).
QString CharToHex(const QByteArray &text);
QString StringToHex(const QByteArray &text);
QString ByteToHex(quint8 value);
// The text upper-cased when it is exactly two hex digits, else "00".
QString NormalizeHexPair(const QString &text);
// 16 x first digit + last digit; anything that is no upper-case hex digit counts 0.
quint8 HexPairToByte(const QString &text);

} // namespace FunctionsAndSubs
