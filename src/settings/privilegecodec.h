#pragma once

#include "link/memory.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <array>
#include <optional>

// The privilege records of the unit's three TCP control ports, one per port
// in each processor's memory, and the order in which they are read and
// written as seen from the port the tool is connected through (the own
// port). No widgets, no sockets.
namespace priv {

using memory::Processor;

// Ports A, B and C are 1, 2 and 3.
constexpr int kPortCount = 3;
constexpr int kBitCount = 8;

// PrivilegeRecord: the port's privilege bits, then a byte that is always
// written as 0xFF and ignored when read.
constexpr quint16 kPrivilegeRecordBase = 0x03E0;
constexpr int kRecordSize = 2;
constexpr quint8 kSecondByte = 0xFF;

// The bits that govern the privileges themselves.
constexpr quint8 kWriteOwn = 0x01;
constexpr quint8 kReadOther = 0x02;
constexpr quint8 kWriteOther = 0x04;

bool isPort(int port);
// A, B, C, then A again.
int nextPort(int port);
// The record of port 1..3.
quint16 recordAddress(int port);
// The own port first, then the others in turn (own B: B, C, A).
std::array<int, kPortCount> readOrder(int own);
// The others in turn, the own port last (own B: C, A, B).
std::array<int, kPortCount> writeOrder(int own);

// The box index of one bit: 100 x processor (relay 1, display 2) + 10 x port
// + bit; a group's base is its bit 0 (110 .. 230).
int groupBase(Processor processor, int port);
int boxIndex(Processor processor, int port, int bit);
inline int processorIndex(Processor processor) { return processor == Processor::Relay ? 0 : 1; }

// Once a read has armed the write, "write other" takes "read other" with it.
quint8 withReadOther(quint8 bits, bool writeArmed);
// Whether the other ports are read, from the own port's bits as loaded.
bool othersReadable(quint8 ownBits, bool writeArmed);
// Whether the own port may change `port`'s record, by the own port's bits
// as the unit reported them.
bool mayWrite(int own, int port, quint8 ownReported);

// "A", "B" or "C"; "none" for a number that is no port.
QString portLetter(int port);

// A byte as the grid shows it: decimal after one blank.
QString byteCaption(int value);

QByteArray readPayload(quint8 processorAddress, int port);
QByteArray writePayload(quint8 processorAddress, int port, quint8 bits);

// One value per processor (relay, display) and port (A, B, C).
template <typename T> using Grid = std::array<std::array<T, kPortCount>, 2>;
// What the unit reported on this connection; none for a record not read.
using Reported = Grid<std::optional<quint8>>;

struct WriteStep
{
    Processor processor;
    int port;
    quint8 bits;
};

// The records the own port may write: the relay pass, then the display
// pass, each in write order. A record that was not read is never written,
// whatever the rights, so no port is overwritten with bits nobody saw.
QList<WriteStep> writePlan(int own, const Reported &reported, const Grid<quint8> &edited);

inline const QString kNotRead = QStringLiteral("-");
inline const QString kReadingRelayText = QStringLiteral("Reading relay privileges");
inline const QString kReadingDisplayText = QStringLiteral("Reading display privileges");
inline const QString kReadCompleteText = QStringLiteral("Privilege read complete");
inline const QString kWritingRelayText = QStringLiteral("Writing relay privileges");
inline const QString kWritingDisplayText = QStringLiteral("Writing display privileges");
inline const QString kWriteCompleteText = QStringLiteral("Privilege write complete");
inline const QString kWriteRefusedUnreadText = QStringLiteral("Privilege write refused: no complete read");
inline const QString kWriteRefusedPortText =
    QStringLiteral("Privilege write refused: the connection's port has changed");

// Row captions of the grid, bit 0 first.
extern const std::array<QString, kBitCount> kRelayRowCaptions;
extern const std::array<QString, kBitCount> kDisplayRowCaptions;

} // namespace priv
