/*
 * Builds the unit's command frames and reads them back. `build` escapes a payload and adds its
 * checksum through `AddChecksumAndEscape`, then wraps it in DLE STX … DLE ETX. `head` gives the
 * escaped prefix an accepted reply begins with, and `collapse` undoes the DLE doubling.
 */
#include "link/framecodec.h"

namespace frame {

void AddChecksumAndEscape(QByteArray &payload)
{
    QByteArray out;
    out.reserve(payload.size() * 2 + 2);
    unsigned sum = 0;
    for (char b : payload) {
        if (b == DLE)
            out.append(DLE);
        out.append(b);
        // The sum covers only the unescaped bytes, so the doubled DLEs never count; payload 10 05
        // becomes 10 10 05 with checksum 15.
        sum = (sum + static_cast<unsigned char>(b)) & 0xFFu;
    }
    out.append(static_cast<char>(sum));
    // A 0x10 checksum is doubled like data, so it cannot pair with the closing DLE ETX.
    if (sum == 0x10u)
        out.append(DLE);
    payload = out;
}

QByteArray wrap(const QByteArray &escapedPayload)
{
    QByteArray f;
    f.reserve(escapedPayload.size() + 4);
    f.append(DLE).append(STX).append(escapedPayload).append(DLE).append(ETX);
    return f;
}

QByteArray build(const QByteArray &payload)
{
    QByteArray p = payload;
    AddChecksumAndEscape(p);
    return wrap(p);
}

QByteArray head(const QByteArray &payload)
{
    QByteArray h;
    h.reserve(payload.size() * 2 + 2);
    h.append(DLE).append(STX);
    for (char b : payload) {
        if (b == DLE)
            h.append(DLE);
        h.append(b);
    }
    return h;
}

QByteArray collapse(const QByteArray &raw)
{
    QByteArray out;
    out.reserve(raw.size());
    bool prevDle = false;
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const char b = raw.at(i);
        // The second DLE of a pair is dropped and the flag reset, so 10 10 10 10 collapses to 10
        // 10, not 10.
        if (i > 0 && prevDle && b == DLE) {
            prevDle = false;
            continue;
        }
        out.append(b);
        prevDle = (b == DLE);
    }
    return out;
}

QByteArray spacedHex(const QByteArray &bytes)
{
    return bytes.toHex(' ').toUpper();
}

} // namespace frame
