/*
 * Converts between block bytes and box text, parses typed numbers, and reads dotted addresses. The
 * byte helpers trim, cut and pad raw fields before the ANSI codec turns them into text.
 * leadingNumber and roundHalfEven turn typed text into capped whole numbers. DecodeQuad splits an
 * address at its dots and hands each part to octetValue, which refuses or rounds it digit by
 * digit.
 */
#include "ui/fields.h"

#include "link/ansicodec.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

namespace fields {
namespace {

// Numbers from boxes are capped here: every range a page knows is far below,
// and the cap keeps a pasted run of digits from overflowing anything.
constexpr double kNumberCap = 1e15;

// Value of a run of digits, saturating at the cap.
double digitValue(QStringView digits)
{
    // The cap is checked after each digit, so "1234" builds 1, 12, 123, 1234, while a run of
    // twenty nines stops at the cap as soon as it passes 1e15.
    double value = 0;
    for (QChar c : digits) {
        value = value * 10 + (c.unicode() - '0');
        if (value > kNumberCap)
            return kNumberCap;
    }
    return value;
}

qsizetype digitRun(QStringView text, qsizetype from)
{
    qsizetype i = from;
    while (i < text.size() && isAsciiDigit(text.at(i)))
        ++i;
    return i - from;
}

// Value of the digits after a decimal point.
double fractionValue(QStringView digits)
{
    return QString(QStringLiteral("0.") + digits.toString()).toDouble();
}

bool anyNonZero(QStringView digits)
{
    return std::any_of(digits.begin(), digits.end(), [](QChar c) { return c != QLatin1Char('0'); });
}

// One octet of a dotted address: digits, for the last octet optionally "."
// and more digits, rounded half to even. Read as whole numbers, so no count
// of digits can overflow or round its way into 0..255.
std::optional<quint8> octetValue(QStringView text, bool fractionAllowed)
{
    const qsizetype whole = digitRun(text, 0);
    if (whole == 0)
        return std::nullopt;
    QStringView fraction;
    if (whole < text.size()) {
        fraction = text.mid(whole + 1);
        // Anything after the whole digits must be "." followed by at least one digit, and only in
        // the fourth octet, so "1." and "1a" fail (allDigits refuses an empty rest).
        if (!fractionAllowed || text.at(whole) != QLatin1Char('.') || !allDigits(fraction))
            return std::nullopt;
    }
    QStringView digits = text.left(whole);
    // Leading zeros are dropped first, so "0000255" still counts three digits and passes, while
    // "1000" is refused before the loop.
    while (digits.size() > 1 && digits.front() == QLatin1Char('0'))
        digits = digits.mid(1);
    if (digits.size() > 3)
        return std::nullopt;
    int value = 0;
    for (QChar c : digits)
        value = value * 10 + (c.unicode() - '0');
    // 255 with any non-zero fraction is refused even where it would round down, as in "255.4",
    // while "255.000" passes.
    if (value > 255 || (value == 255 && anyNonZero(fraction)))
        return std::nullopt;
    if (!fraction.isEmpty()) {
        const int first = fraction.front().unicode() - '0';
        const bool beyondHalf = anyNonZero(fraction.mid(1));
        // Half to even is decided on the digits themselves: "2.5" stays 2, "3.5" becomes 4, "2.51"
        // becomes 3 and "2.6" becomes 3.
        if (first > 5 || (first == 5 && (beyondHalf || value % 2 == 1)))
            ++value;
    }
    return static_cast<quint8>(value);
}

} // namespace

bool allBytes(const QByteArray &data, char value)
{
    return !data.isEmpty() && std::all_of(data.begin(), data.end(), [value](char b) { return b == value; });
}

QByteArray cutAtNul(const QByteArray &bytes)
{
    const qsizetype nul = bytes.indexOf(kNul);
    return nul < 0 ? bytes : bytes.left(nul);
}

QByteArray trimBlanks(const QByteArray &bytes)
{
    qsizetype first = 0;
    qsizetype last = bytes.size();
    while (first < last && bytes.at(first) == kBlank)
        ++first;
    while (last > first && bytes.at(last - 1) == kBlank)
        --last;
    return bytes.mid(first, last - first);
}

QByteArray padded(const QByteArray &bytes, int width, char fill)
{
    // left caps the bytes at `width`, so longer input is cut and shorter input is filled; "ab" at
    // width 4 with '*' gives "ab**".
    QByteArray out = bytes.left(width);
    out.append(QByteArray(width - out.size(), fill));
    return out;
}

QString blockText(const QByteArray &bytes)
{
    // Blanks are trimmed before the cut, so blanks just in front of a NUL stay in the text: "ab
    // \0" gives "ab ".
    return ansi::toUnicode(cutAtNul(trimBlanks(bytes)));
}

double leadingNumber(const QString &text)
{
    // For example, "  -12.5kg" skips two blanks, takes the sign, then the whole part 12 and the
    // fraction 0.5, and gives -12.5. "-.5" gives -0.5, and "abc" gives 0.
    qsizetype i = 0;
    while (i < text.size() && text.at(i) == QLatin1Char(' '))
        ++i;
    double sign = 1;
    if (i < text.size() && (text.at(i) == QLatin1Char('-') || text.at(i) == QLatin1Char('+'))) {
        if (text.at(i) == QLatin1Char('-'))
            sign = -1;
        ++i;
    }
    const QStringView view(text);
    const qsizetype whole = digitRun(view, i);
    double value = digitValue(view.mid(i, whole));
    i += whole;
    if (i < text.size() && text.at(i) == QLatin1Char('.')) {
        const qsizetype fraction = digitRun(view, i + 1);
        if (fraction > 0)
            value += fractionValue(view.mid(i + 1, fraction));
    }
    return sign * value;
}

qint64 roundHalfEven(double value)
{
    // NaN and infinities give 0; any other value is clamped to the cap, so the cast to qint64
    // stays in range.
    if (!std::isfinite(value))
        return 0;
    value = std::clamp(value, -kNumberCap, kNumberCap);
    double r = std::floor(value);
    const double rest = value - r;
    // fmod of the floor tells odd from even for negatives too: 2.5 gives 2, 3.5 gives 4, and -2.5
    // has floor -3, which is odd, so it gives -2.
    if (rest > 0.5 || (rest == 0.5 && std::fmod(r, 2.0) != 0))
        r += 1;
    return static_cast<qint64>(r);
}

qint64 floorDiv(qint64 a, qint64 b)
{
    // C++ division truncates toward zero, so one is taken off when there is a remainder and the
    // signs differ: -7 and 2 give -4, not -3.
    qint64 q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

bool isAsciiDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

bool allDigits(QStringView text)
{
    return !text.isEmpty() && digitRun(text, 0) == text.size();
}

int hexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    return -1;
}

DecodedQuad DecodeQuad(const QString &text)
{
    DecodedQuad result;
    QStringView rest(text);
    for (int octet = 0; octet < 3; ++octet) {
        const qsizetype dot = rest.indexOf(QLatin1Char('.'));
        // Too few dots: "1.2.3" returns bytes 1 and 2, not valid, because the octet without a
        // following dot is never read.
        if (dot < 0)
            return result; // the octets so far, invalid
        const std::optional<quint8> value = octetValue(rest.left(dot), false);
        if (!value)
            return {};
        result.bytes.append(static_cast<char>(*value));
        rest = rest.mid(dot + 1);
        // A trailing dot, as in "1.2.", leaves nothing to read and gives no bytes at all.
        if (rest.isEmpty())
            return {};
    }
    const std::optional<quint8> fourth = octetValue(rest, true);
    if (!fourth)
        return {};
    result.bytes.append(static_cast<char>(*fourth));
    result.valid = true;
    return result;
}

bool QuadValid(const QString &text)
{
    return DecodeQuad(text).valid;
}

QString quadText(const QByteArray &fourBytes)
{
    QStringList parts;
    // Stops at four bytes or the end of the array, so a shorter array gives fewer parts and an
    // empty one gives an empty string.
    for (int i = 0; i < 4 && i < fourBytes.size(); ++i)
        parts.append(QString::number(byteAt(fourBytes, i)));
    return parts.join(QLatin1Char('.'));
}

} // namespace fields
