#pragma once

#include "link/memory.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <optional>

// The channel-name blocks of the display processor: one 16-byte block per
// inlet and outlet, a top line in bytes 0 to 7 and a bottom line in bytes 8
// to 15, each an 8-character text in Windows-1252. No widgets, no sockets.
namespace channelnames {

constexpr int kLineLength = 8;
constexpr int kOutletCount = 14;
// Blocks in the order they are read and written: Main, Backup, outlets 1 to 14.
constexpr int kMainBlock = 0;
constexpr int kBackupBlock = 1;
constexpr int kFirstOutletBlock = 2;
constexpr int kBlockCount = kFirstOutletBlock + kOutletCount;

constexpr quint16 kMainAddress = 0x0060;

// Main 0x0060, Backup 0x0070, outlet n at 0x0080 + 16 (n - 1).
constexpr quint16 blockAddress(int block)
{
    return static_cast<quint16>(kMainAddress + memory::kBlockSize * block);
}
constexpr bool isOutletBlock(int block)
{
    return block >= kFirstOutletBlock && block < kBlockCount;
}

// The two lines of one name as its boxes show them.
struct NameLines
{
    QString upper;
    QString lower;

    friend bool operator==(const NameLines &, const NameLines &) = default;
};

// Every name of the unit, as the Channel Names page shows them.
struct ChannelNames
{
    NameLines main;
    NameLines backup;
    std::array<NameLines, kOutletCount> outlet; // index 0 is outlet 1

    // The name of a block, kMainBlock to kBlockCount - 1.
    NameLines &block(int index);
    const NameLines &block(int index) const;

    friend bool operator==(const ChannelNames &, const ChannelNames &) = default;
};

// Each line is the text cut to 8 characters and filled up with blanks.
QByteArray encodeBlock(const NameLines &name);
// Each line loses its leading and trailing blanks (0x20 only); every other
// byte is kept, so an erased line shows eight 0xFF characters.
NameLines decodeBlock(const QByteArray &data);

// The 16 data bytes of a ReadMemory reply (DLE doubling collapsed) to a
// read of block `block`, or nothing when the reply is too short for them.
// An outlet reply that is longer than a well-formed one carries stray DLE
// bytes ahead of its data: those are skipped, as far as the surplus goes.
std::optional<QByteArray> blockData(int block, const QByteArray &collapsedReply);

// Progress and completion lines.
QString readProgressText(int block); // empty where the line stays as it is
QString writeProgressText(int block);
inline const QString kReadCompleteText = QStringLiteral("Reading channel names complete");
inline const QString kWriteCompleteText = QStringLiteral("Writing names complete");
inline const QString kWriteRefusedUnreadText = QStringLiteral("Nothing written: read the channel names first");

} // namespace channelnames
