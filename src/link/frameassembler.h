#pragma once

#include <QByteArray>
#include <QList>
#include <optional>

// Cuts the byte stream from the unit into whole frames. A frame starts at
// DLE STX and ends at the first DLE ETX whose DLE is not the second half of
// an escaped DLE DLE pair. Bytes that belong to no frame are handed back too,
// so that every byte received can be shown.
class FrameAssembler
{
public:
    static constexpr qsizetype kMaxBuffer = 64 * 1024;

    struct Piece {
        QByteArray bytes;
        bool whole; // a complete frame; otherwise bytes outside any frame
    };

    // Appends bytes and returns what they complete, in the order received.
    QList<Piece> feedPieces(const QByteArray &bytes);
    // The complete frames only.
    QList<QByteArray> feed(const QByteArray &bytes);

    // The length, after collapsing doubled DLEs, of the reply being waited
    // for, when the command tells it. A unit that does not double a 0x10
    // checksum ends its frame with DLE DLE ETX, which also reads as an
    // escaped data DLE and a plain ETX; the length tells the two apart.
    void setExpectedLength(std::optional<qsizetype> length) { m_expected = length; }

    // For replies of unknown length, an unfinished frame ending in
    // DLE DLE ETX is taken as whole after a quiet gap.
    QByteArray takeQuietFrame();
    bool quietFrameCandidate() const;

    // The bytes of an unfinished frame, which are then dropped.
    QByteArray takePartial();
    bool hasPartial() const { return !m_buf.isEmpty(); }
    void clear();
    // True once when the buffer overflowed and was dropped since the last call.
    bool takeOverflow();

private:
    void dropToStart(QList<Piece> &out);
    qsizetype scanForEnd(QList<Piece> &out);
    void restartScan();

    QByteArray m_buf;
    // Where the last scan of the unfinished frame stopped, and how many bytes
    // the frame holds up to there once doubled DLEs are collapsed.
    qsizetype m_scan = 2;
    qsizetype m_collapsedSoFar = 2;
    std::optional<qsizetype> m_expected;
    bool m_overflow = false;
};
