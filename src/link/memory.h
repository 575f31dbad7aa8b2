#pragma once

#include <QByteArray>
#include <QtGlobal>

// The two generic memory commands every page reads and writes its blocks
// with, and the unit's two processors.
namespace memory {

enum class Processor { Relay, Display };

constexpr quint8 kReadMemory = 0x11;
constexpr quint8 kWriteMemory = 0x12;
constexpr int kBlockSize = 16;

// Processor address, 0x11, address high, low, count.
QByteArray readMemoryPayload(quint8 processorAddress, quint16 address, quint8 count);
// Processor address, 0x12, address high, low, count, then the data.
QByteArray writeMemoryPayload(quint8 processorAddress, quint16 address, const QByteArray &data);

// Bytes of a payload, as the reply echoes them: the data of a reply to a
// payload of this length starts after the echo.
constexpr int kReadPayloadLength = 5;

} // namespace memory
