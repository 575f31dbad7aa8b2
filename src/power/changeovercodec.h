#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <array>
#include <optional>

// How a changeover unit switches its load between Main (A) and Backup (B):
// the startup values in relay memory 0x000A to 0x000F and the live values
// the unit works with now. Bytes <-> values and texts; no widgets, no sockets.
namespace changeover {

// Off time Main, off time Backup, phase window, change-back delay.
constexpr int kTimingCount = 4;
using Timing = std::array<quint8, kTimingCount>;

// Inlet codes 1 to 5: "A sync", "B sync", "No preference", "A non sync",
// "B non sync".
constexpr int kFirstInlet = 1;
constexpr int kLastInlet = 5;
bool inletCodeValid(int code);

// StartupChangeoverBlock: relay memory 0x000A to 0x000F.
constexpr quint16 kStartupBlockAddress = 0x000A;
constexpr quint16 kStartupInletAddress = 0x000F;
constexpr int kStartupBlockLength = 6;
struct StartupChangeoverBlock
{
    Timing timing{};
    quint8 alarm = 0;      // 0 to 3; never written
    quint8 inletCode = 0;  // 1 to 5

    // From the 6 bytes of the block; none when fewer came.
    static std::optional<StartupChangeoverBlock> decode(const QByteArray &data);
};
QByteArray readStartupPayload(quint8 relayAddress);
QByteArray writeStartupTimingPayload(quint8 relayAddress, const Timing &timing);
QByteArray writeStartupInletPayload(quint8 relayAddress, quint8 code);

// ReadLiveChangeover (0x39) and WriteLiveChangeover (0x3A).
constexpr quint8 kReadLiveChangeover = 0x39;
constexpr quint8 kWriteLiveChangeover = 0x3A;
// Parameter numbers of the live write: 2 to 5 the timing values, 6 the inlet.
constexpr quint8 kFirstTimingParameter = 2;
constexpr quint8 kInletParameter = 6;
QByteArray readLivePayload(quint8 relayAddress);
QByteArray writeLiveTimingPayload(quint8 relayAddress, const Timing &timing);
QByteArray writeLiveInletPayload(quint8 relayAddress, quint8 code);

// LiveChangeoverRecord: the 19 data bytes of a ReadLiveChangeover reply.
constexpr int kLiveRecordLength = 19;
struct LiveChangeoverRecord
{
    QByteArray bytes; // all 19

    // Byte `position` counted from 1, as the live boxes are indexed:
    // 3 to 6 the timing values, 7 the inlet code.
    quint8 byteAt(int position) const;
    quint8 inletCode() const { return byteAt(7); }
    quint8 offTimeMain() const { return byteAt(8); }
    quint8 offTimeBackup() const { return byteAt(9); }
    quint8 phaseAB() const { return byteAt(10); }
    quint8 phaseBA() const { return byteAt(11); }
    quint8 changeBackCounter() const { return byteAt(12); }

    // Exactly 19 bytes, or none.
    static std::optional<LiveChangeoverRecord> decode(const QByteArray &data);
};

// The data between the echo of a payload of `payloadLength` bytes and the
// checksum and DLE ETX of a collapsed reply; none when the reply is shorter
// than its frame.
std::optional<QByteArray> replyBody(const QByteArray &collapsedReply, int payloadLength);

// A value box's number: the whole number its text starts with, 0 to 255;
// no digits, an empty text or a negative number is 0.
int boxValue(const QString &text);
// txtSleepDelay: the leading number in milliseconds, 0 to 5000.
constexpr int kMaxSleepDelayMs = 5000;
int sleepDelayMs(const QString &text);

// The measurement captions.
QString offTimeCaption(bool present, quint8 samples);
QString phaseCaption(bool bothPresent, quint8 phaseAB, quint8 phaseBA);
QString changeBackCaption(quint8 counter);

inline const QString kReadingText = QStringLiteral("Reading Changeover Data");
inline const QString kReadCompleteText = QStringLiteral("Reading Changeover Data Complete");
inline const QString kLiveDataText = QStringLiteral("Reading Live Changeover Data");
inline const QString kStatusText = QStringLiteral("Reading unit status");
inline const QString kWritingStartupText = QStringLiteral("Writing Startup Data");
inline const QString kStartupCompleteText = QStringLiteral("Writing Startup Data Complete");
inline const QString kWritingLiveText = QStringLiteral("Writing live data");
inline const QString kLiveCompleteText = QStringLiteral("Writing live data complete");
inline const QString kNoInletText = QStringLiteral("No inlet selected: nothing saved");

} // namespace changeover
