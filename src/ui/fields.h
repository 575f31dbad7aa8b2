#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <optional>

// Field helpers every page shares: bytes of a block to the text a box shows
// and back, numbers typed into boxes, dotted addresses.
namespace fields {

constexpr char kBlank = ' ';
constexpr char kNul = '\0';
constexpr char kErased = '\xFF';

// The byte at `index`, which the caller has checked lies inside `data`.
inline quint8 byteAt(const QByteArray &data, qsizetype index)
{
    return static_cast<quint8>(data.at(index));
}
// True when `data` is not empty and every byte is `value`.
bool allBytes(const QByteArray &data, char value);

// Bytes up to the first NUL.
QByteArray cutAtNul(const QByteArray &bytes);
// Only code 32 is trimmed: tabs, non-breaking blanks and the like are data.
QByteArray trimBlanks(const QByteArray &bytes);
// The first `width` bytes, filled up with `fill`.
QByteArray padded(const QByteArray &bytes, int width, char fill);
// A text field of a block: trimmed of blanks, cut at the first NUL, as
// Windows-1252 characters.
QString blockText(const QByteArray &bytes);

// Numbers typed into boxes: leading blanks skipped, a sign, digits, an
// optional "." and digits; reading stops at the first character that cannot
// continue the number, and no digits gives 0. Capped far beyond any field.
double leadingNumber(const QString &text);
// Rounded to the nearest whole number, halves to even.
qint64 roundHalfEven(double value);
qint64 floorDiv(qint64 a, qint64 b);

// Digits "0" to "9" only.
bool isAsciiDigit(QChar c);
bool allDigits(QStringView text);
// A hex digit of either case, or -1.
int hexDigit(QChar c);

struct DecodedQuad
{
    QByteArray bytes; // 0 to 4 bytes
    bool valid = false;
};

// Dotted-decimal text to four bytes. The first three parts are whole
// numbers; the fourth may have a fraction and is rounded, halves to even.
// An invalid text gives no bytes, or the parts before a missing ".".
DecodedQuad DecodeQuad(const QString &text);
bool QuadValid(const QString &text);
// Four bytes as dotted decimal.
QString quadText(const QByteArray &fourBytes);

} // namespace fields
