#include "link/frameassembler.h"

#include "link/framecodec.h"

QList<QByteArray> FrameAssembler::feed(const QByteArray &bytes)
{
    QList<QByteArray> frames;
    for (const Piece &p : feedPieces(bytes))
        if (p.whole)
            frames.append(p.bytes);
    return frames;
}

QList<FrameAssembler::Piece> FrameAssembler::feedPieces(const QByteArray &bytes)
{
    QList<Piece> out;
    m_buf.append(bytes);
    for (;;) {
        dropToStart(out);
        if (m_buf.size() < 2)
            break;
        const qsizetype end = scanForEnd(out);
        if (end < 0)
            break;
        out.append({m_buf.left(end), true});
        m_buf.remove(0, end);
        restartScan();
    }
    if (m_buf.size() > kMaxBuffer) {
        out.append({m_buf, false});
        clear();
        m_overflow = true;
    }
    return out;
}

void FrameAssembler::restartScan()
{
    m_scan = 2;
    m_collapsedSoFar = 2;
}

// Hands back everything before the first DLE STX (keeps a trailing lone DLE,
// which may begin one).
void FrameAssembler::dropToStart(QList<Piece> &out)
{
    if (m_buf.startsWith(QByteArrayView("\x10\x02", 2)))
        return;
    qsizetype start = m_buf.indexOf(QByteArrayView("\x10\x02", 2));
    if (start < 0)
        start = m_buf.endsWith(frame::DLE) ? m_buf.size() - 1 : m_buf.size();
    if (start == 0)
        return;
    out.append({m_buf.left(start), false});
    m_buf.remove(0, start);
    restartScan();
}

// Resumes where the last scan stopped, so assembly stays linear in the bytes
// received. Returns the end of a complete frame, or -1.
qsizetype FrameAssembler::scanForEnd(QList<Piece> &out)
{
    qsizetype i = m_scan;
    qsizetype collapsed = m_collapsedSoFar;
    while (i + 1 < m_buf.size()) {
        if (m_buf.at(i) != frame::DLE) {
            ++i;
            ++collapsed;
            continue;
        }
        const char next = m_buf.at(i + 1);
        if (next == frame::ETX)
            return i + 2;
        if (next == frame::STX) {
            // A new frame starts inside an unfinished one: the first was broken.
            out.append({m_buf.left(i), false});
            m_buf.remove(0, i);
            i = 2;
            collapsed = 2;
            continue;
        }
        if (next == frame::DLE) {
            // Whether an ETX follows decides between an escaped data DLE and
            // an undoubled checksum: wait for that byte.
            if (i + 2 >= m_buf.size())
                break;
            if (m_buf.at(i + 2) == frame::ETX && m_expected && collapsed + 3 == *m_expected)
                return i + 3;
            i += 2;
            ++collapsed;
            continue;
        }
        // A lone DLE before anything else is taken as data.
        ++i;
        ++collapsed;
    }
    m_scan = i;
    m_collapsedSoFar = collapsed;
    return -1;
}

bool FrameAssembler::quietFrameCandidate() const
{
    if (m_buf.size() < 5 || !m_buf.startsWith(QByteArrayView("\x10\x02", 2))
        || !m_buf.endsWith(QByteArrayView("\x10\x03", 2)))
        return false;
    // A frame of the expected length was taken at once; a shorter one is
    // the front of a reply whose data holds DLE ETX, still arriving.
    return !m_expected || frame::collapse(m_buf.chopped(2)).size() + 2 > *m_expected;
}

QByteArray FrameAssembler::takeQuietFrame()
{
    if (!quietFrameCandidate())
        return {};
    return takePartial();
}

QByteArray FrameAssembler::takePartial()
{
    QByteArray f;
    f.swap(m_buf);
    restartScan();
    return f;
}

void FrameAssembler::clear()
{
    m_buf.clear();
    restartScan();
}

bool FrameAssembler::takeOverflow()
{
    const bool o = m_overflow;
    m_overflow = false;
    return o;
}
