/*
 * Implements the arithmetic behind the privilege grid: port numbering and cycling, record
 * addresses, read and write orders, check box indices, the read-other rule, the write rights and
 * the payloads. writePlan ties them together. It walks the relay grid, then the display grid. It
 * skips a processor whose own-port record was not reported. It also skips any port that was not
 * reported or that the own port's reported bits do not permit.
 */
#include "settings/privilegecodec.h"

namespace priv {

const std::array<QString, kBitCount> kRelayRowCaptions = {
    QStringLiteral("Write own privileges"), QStringLiteral("Read other privileges"),
    QStringLiteral("Write other privileges"), QStringLiteral("Live control"),
    QStringLiteral("Reset min/max"), QStringLiteral("Write macro memory"),
    QStringLiteral("Commit 1-Wire sensors"), QStringLiteral("Changeover settings")};

const std::array<QString, kBitCount> kDisplayRowCaptions = {
    QStringLiteral("Write own privileges"), QStringLiteral("Read other privileges"),
    QStringLiteral("Write other privileges"), QStringLiteral("-"),
    QStringLiteral("-"), QStringLiteral("Write names"),
    QStringLiteral("-"), QStringLiteral("Network configuration")};

bool isPort(int port)
{
    return port >= 1 && port <= kPortCount;
}

int nextPort(int port)
{
    // Cycles 1 to 2, 2 to 3, 3 (3 % 3 + 1) back to 1.
    return port % kPortCount + 1;
}

quint16 recordAddress(int port)
{
    // Records are kRecordSize bytes apart from the base: port 1 at 0x03E0, port 2 at 0x03E2, port
    // 3 at 0x03E4; callers pass 1..3.
    return static_cast<quint16>(kPrivilegeRecordBase + kRecordSize * (port - 1));
}

std::array<int, kPortCount> readOrder(int own)
{
    return {own, nextPort(own), nextPort(nextPort(own))};
}

std::array<int, kPortCount> writeOrder(int own)
{
    return {nextPort(own), nextPort(nextPort(own)), own};
}

int groupBase(Processor processor, int port)
{
    // Relay port 1 gives 100 x 1 + 10 = 110; display port 3 gives 100 x 2 + 30 = 230. Bits 0..7
    // stay within each group's tens.
    return 100 * (processorIndex(processor) + 1) + 10 * port;
}

int boxIndex(Processor processor, int port, int bit)
{
    return groupBase(processor, port) + bit;
}

quint8 withReadOther(quint8 bits, bool writeArmed)
{
    // Only ever adds read other and never clears a bit. Until a read arms writing, the bits pass
    // through unchanged.
    if (writeArmed && (bits & kWriteOther))
        bits |= kReadOther;
    return bits;
}

bool othersReadable(quint8 ownBits, bool writeArmed)
{
    return (withReadOther(ownBits, writeArmed) & kReadOther) != 0;
}

bool mayWrite(int own, int port, quint8 ownReported)
{
    // The own port's record needs write own (bit 0), any other port's needs write other (bit 2).
    // Own B reported as 0x04 may write A and C but not B.
    return (ownReported & (port == own ? kWriteOwn : kWriteOther)) != 0;
}

QString portLetter(int port)
{
    // Port 2 gives 'A' + 1, that is "B".
    return isPort(port) ? QString(QLatin1Char(static_cast<char>('A' + port - 1))) : QStringLiteral("none");
}

QString byteCaption(int value)
{
    return QLatin1Char(' ') + QString::number(value);
}

QByteArray readPayload(quint8 processorAddress, int port)
{
    return memory::readMemoryPayload(processorAddress, recordAddress(port), kRecordSize);
}

QByteArray writePayload(quint8 processorAddress, int port, quint8 bits)
{
    QByteArray record;
    // The privilege bits come first, then the fixed second byte, two bytes as kRecordSize
    // requires.
    record.append(static_cast<char>(bits)).append(static_cast<char>(kSecondByte));
    return memory::writeMemoryPayload(processorAddress, recordAddress(port), record);
}

QList<WriteStep> writePlan(int own, const Reported &reported, const Grid<quint8> &edited)
{
    QList<WriteStep> steps;
    // With no own port there are no rights to write by, so the plan is empty.
    if (!isPort(own))
        return steps;
    for (Processor processor : {Processor::Relay, Processor::Display}) {
        const auto &rights = reported[processorIndex(processor)];
        const std::optional<quint8> ownReported = rights[own - 1];
        // Without the own port's reported bits this processor's whole pass is skipped.
        if (!ownReported)
            continue;
        for (int port : writeOrder(own)) {
            if (!rights[port - 1] || !mayWrite(own, port, *ownReported))
                continue;
            steps.append({processor, port, edited[processorIndex(processor)][port - 1]});
        }
    }
    return steps;
}

} // namespace priv
