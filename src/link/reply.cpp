#include "link/reply.h"

std::optional<QByteArray> Reply::data(int payloadLength, int count) const
{
    const qsizetype start = 2 + payloadLength;
    // The data must still be followed by the checksum and DLE ETX.
    // A refused or denied reply carries no data, only its frame.
    if (!accepted() || payloadLength < 0 || count < 0 || collapsed.size() < start + count + 3)
        return std::nullopt;
    return collapsed.mid(start, count);
}
