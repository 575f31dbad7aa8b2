#pragma once

#include <QByteArray>
#include <QList>

// Cuts the byte stream from the unit into whole frames. A frame starts at
// DLE STX and ends at the first DLE ETX whose DLE is not the second half of
// an escaped DLE DLE pair. Bytes before a DLE STX are dropped.
class FrameAssembler
{
public:
    static constexpr qsizetype kMaxBuffer = 64 * 1024;

    // Appends bytes and returns the frames they complete, oldest first.
    QList<QByteArray> feed(const QByteArray &bytes);

    // A unit that does not double a 0x10 checksum ends its frame with
    // DLE DLE ETX, which reads as an escaped DLE and a plain ETX. After a quiet
    // gap such an unfinished frame is taken as whole.
    QByteArray takeQuietFrame();
    bool quietFrameCandidate() const;

    bool hasPartial() const { return !m_buf.isEmpty(); }
    void clear() { m_buf.clear(); }
    // True once when the buffer overflowed and was dropped since the last call.
    bool takeOverflow();

private:
    QByteArray m_buf;
    bool m_overflow = false;
};
