/*
 * Builds the unframed payloads of the read and write memory commands: processor address, command
 * code, 16-bit address high byte first, then a byte count.
 */
#include "link/memory.h"

namespace memory {

QByteArray readMemoryPayload(quint8 processorAddress, quint16 address, quint8 count)
{
    QByteArray p;
    p.append(static_cast<char>(processorAddress))
        .append(static_cast<char>(kReadMemory))
        .append(static_cast<char>(address >> 8))
        .append(static_cast<char>(address & 0xFF))
        .append(static_cast<char>(count));
    return p;
}

QByteArray writeMemoryPayload(quint8 processorAddress, quint16 address, const QByteArray &data)
{
    QByteArray p;
    p.append(static_cast<char>(processorAddress))
        .append(static_cast<char>(kWriteMemory))
        .append(static_cast<char>(address >> 8))
        .append(static_cast<char>(address & 0xFF))
        .append(static_cast<char>(data.size()))
        .append(data);
    return p;
}

} // namespace memory
