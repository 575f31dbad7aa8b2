#include "link/frameassembler.h"

#include "link/framecodec.h"

namespace {

// Drops everything before the first DLE STX (keeps a trailing lone DLE).
void dropToStart(QByteArray &buf)
{
    const qsizetype start = buf.indexOf(QByteArrayView("\x10\x02", 2));
    if (start > 0)
        buf.remove(0, start);
    else if (start < 0)
        buf = buf.endsWith(frame::DLE) ? QByteArray(1, frame::DLE) : QByteArray();
}

} // namespace

QList<QByteArray> FrameAssembler::feed(const QByteArray &bytes)
{
    QList<QByteArray> frames;
    m_buf.append(bytes);
    for (;;) {
        dropToStart(m_buf);
        if (m_buf.size() < 2)
            break;
        qsizetype end = -1;
        qsizetype i = 2;
        while (i + 1 < m_buf.size()) {
            if (m_buf.at(i) != frame::DLE) {
                ++i;
                continue;
            }
            const char next = m_buf.at(i + 1);
            if (next == frame::ETX) {
                end = i + 2;
                break;
            }
            if (next == frame::STX) {
                // A new frame starts inside an unfinished one: the first was broken.
                m_buf.remove(0, i);
                i = 2;
                continue;
            }
            // DLE DLE is one escaped DLE; a lone DLE before anything else is
            // taken as data.
            i += (next == frame::DLE) ? 2 : 1;
        }
        if (end < 0)
            break;
        frames.append(m_buf.left(end));
        m_buf.remove(0, end);
    }
    if (m_buf.size() > kMaxBuffer) {
        m_buf.clear();
        m_overflow = true;
    }
    return frames;
}

bool FrameAssembler::quietFrameCandidate() const
{
    return m_buf.size() >= 5 && m_buf.startsWith(QByteArrayView("\x10\x02", 2))
           && m_buf.endsWith(QByteArrayView("\x10\x03", 2));
}

QByteArray FrameAssembler::takeQuietFrame()
{
    if (!quietFrameCandidate())
        return {};
    QByteArray f;
    f.swap(m_buf);
    return f;
}

bool FrameAssembler::takeOverflow()
{
    const bool o = m_overflow;
    m_overflow = false;
    return o;
}
