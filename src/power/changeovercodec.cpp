/*
 * Builds the relay payloads that read and write a changeover unit's startup block and live values,
 * cuts the data out of replies, and turns box texts and measurements into numbers and captions.
 * Startup values go through the memory read and write payloads at 0x000A and 0x000F. Live values
 * use a two-byte command of relay address and code, followed by parameter-number and value pairs.
 * No state is kept between calls.
 */
#include "power/changeovercodec.h"

#include "link/memory.h"
#include "ui/fields.h"

#include <algorithm>
#include <cmath>

namespace changeover {
namespace {

QByteArray command(quint8 relayAddress, quint8 code)
{
    QByteArray p;
    p.append(static_cast<char>(relayAddress)).append(static_cast<char>(code));
    return p;
}

int clampedLeading(const QString &text, int max)
{
    const double value = fields::leadingNumber(text);
    // The negated test also sends NaN to 0, besides zero and negatives. For example, "300.7x" with
    // max 255 floors to 300 and clamps to 255.
    if (!(value > 0))
        return 0;
    return static_cast<int>(std::min(std::floor(value), static_cast<double>(max)));
}

// A number after a word, with the blank where a sign would go.
QString number(quint8 value)
{
    // For example, offTimeCaption(true, 12) yields "Measured 12 samples".
    return QLatin1Char(' ') + QString::number(value);
}

} // namespace

bool inletCodeValid(int code)
{
    return code >= kFirstInlet && code <= kLastInlet;
}

std::optional<StartupChangeoverBlock> StartupChangeoverBlock::decode(const QByteArray &data)
{
    if (data.size() < kStartupBlockLength)
        return std::nullopt;
    StartupChangeoverBlock b;
    // Bytes 0 to 3 are the timing values, 4 the alarm and 5 the inlet code; bytes past the sixth
    // are ignored.
    for (int i = 0; i < kTimingCount; ++i)
        b.timing[i] = fields::byteAt(data, i);
    b.alarm = fields::byteAt(data, 4);
    b.inletCode = fields::byteAt(data, 5);
    return b;
}

QByteArray readStartupPayload(quint8 relayAddress)
{
    return memory::readMemoryPayload(relayAddress, kStartupBlockAddress, kStartupBlockLength);
}

QByteArray writeStartupTimingPayload(quint8 relayAddress, const Timing &timing)
{
    QByteArray data;
    // Only the four timing bytes are written, from 0x000A to 0x000D; the alarm byte at 0x000E is
    // left alone.
    for (quint8 v : timing)
        data.append(static_cast<char>(v));
    return memory::writeMemoryPayload(relayAddress, kStartupBlockAddress, data);
}

QByteArray writeStartupInletPayload(quint8 relayAddress, quint8 code)
{
    return memory::writeMemoryPayload(relayAddress, kStartupInletAddress, QByteArray(1, static_cast<char>(code)));
}

QByteArray readLivePayload(quint8 relayAddress)
{
    return command(relayAddress, kReadLiveChangeover);
}

QByteArray writeLiveTimingPayload(quint8 relayAddress, const Timing &timing)
{
    QByteArray p = command(relayAddress, kWriteLiveChangeover);
    // Each value follows its parameter number. For example, timing {10,20,30,40} gives relay,
    // 0x3A, 2,10, 3,20, 4,30, 5,40.
    for (int i = 0; i < kTimingCount; ++i)
        p.append(static_cast<char>(kFirstTimingParameter + i)).append(static_cast<char>(timing[i]));
    return p;
}

QByteArray writeLiveInletPayload(quint8 relayAddress, quint8 code)
{
    return command(relayAddress, kWriteLiveChangeover).append(static_cast<char>(kInletParameter)).append(static_cast<char>(code));
}

quint8 LiveChangeoverRecord::byteAt(int position) const
{
    // Position 1 maps to bytes[0]; positions outside 1 to the size read 0.
    if (position < 1 || position > bytes.size())
        return 0;
    return fields::byteAt(bytes, position - 1);
}

std::optional<LiveChangeoverRecord> LiveChangeoverRecord::decode(const QByteArray &data)
{
    if (data.size() != kLiveRecordLength)
        return std::nullopt;
    return LiveChangeoverRecord{data};
}

std::optional<QByteArray> replyBody(const QByteArray &collapsedReply, int payloadLength)
{
    // DLE STX, the echo, the data, the checksum, DLE ETX.
    const qsizetype start = 2 + payloadLength;
    // With a 4-byte payload and a 30-byte reply, the data starts at 6 and runs 21 bytes, leaving
    // out the checksum and DLE ETX. A reply shorter than payload plus 5 gives none.
    const qsizetype length = collapsedReply.size() - start - 3;
    if (payloadLength < 0 || length < 0)
        return std::nullopt;
    return collapsedReply.mid(start, length);
}

int boxValue(const QString &text)
{
    return clampedLeading(text, 255);
}

int sleepDelayMs(const QString &text)
{
    return clampedLeading(text, kMaxSleepDelayMs);
}

QString offTimeCaption(bool present, quint8 samples)
{
    if (!present)
        return QStringLiteral("No supply");
    return QStringLiteral("Measured") + number(samples) + QStringLiteral(" samples");
}

QString phaseCaption(bool bothPresent, quint8 phaseAB, quint8 phaseBA)
{
    if (!bothPresent)
        return QStringLiteral("Need two supplies to measure");
    return QStringLiteral("A/B") + number(phaseAB) + QStringLiteral(", B/A") + number(phaseBA) + QStringLiteral(" samples");
}

QString changeBackCaption(quint8 counter)
{
    return QStringLiteral("Current counter") + number(counter);
}

} // namespace changeover
