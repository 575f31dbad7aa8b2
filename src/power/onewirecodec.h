#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QtGlobal>

#include <optional>
#include <utility>

// The unit's 1-Wire bus: the relay processor's live scan and committed
// sensor table, and the display processor's sensor names. Bytes <-> texts
// the page shows; no widgets, no sockets.
namespace onewire {

constexpr int kSensorCount = 16;

// Commands of the relay processor.
constexpr quint8 kOneWireValueCommand = 0x81;
constexpr quint8 kOneWireAddressCommand = 0x82;
constexpr quint8 kResetMinMax = 0x02;       // sub-command of 0x81
constexpr quint8 kReadLiveAddress = 0x01;   // sub-commands of 0x82
constexpr quint8 kClearAddresses = 0x02;
constexpr quint8 kCommitAddresses = 0x03;

QByteArray resetMinMaxPayload(quint8 relayAddress);
// n counts the sensors found from 1 to 16.
QByteArray readLiveAddressPayload(quint8 relayAddress, int n);
QByteArray clearAddressesPayload(quint8 relayAddress);
QByteArray commitAddressesPayload(quint8 relayAddress);
constexpr int kLivePayloadLength = 4;
// The unit's answer to the address command from firmware that lacks it: its
// address, the command code and NAK (a collapsed reply frame).
bool isUnsupportedReply(const QByteArray &collapsedReply);

// ROM code: 8 bytes as the unit sends them, the family code last.
constexpr int kRomSize = 8;
constexpr quint8 kNoSensorFamily = 0xFF;

// What a live-address reply tells about the n-th sensor found.
struct LiveSensor
{
    QByteArray rom;    // 8 bytes
    quint8 type = 0;   // sensor type byte
    quint8 count = 0;  // sensors found on the bus
};
constexpr int kLiveDataSize = kRomSize + 2;
// From the data of a live reply; none when it holds fewer than 10 bytes.
std::optional<LiveSensor> decodeLive(const QByteArray &data);

// 16 upper-case hex digits, first byte first.
QString romText(const QByteArray &rom);
bool romAbsent(const QByteArray &rom);
// The caption of a live sensor's type; none where no caption is set.
std::optional<QString> typeCaption(quint8 family, quint8 type);

// The committed table: 16 records of 9 bytes (ROM code, type byte) at
// 0x0200, read as 9 blocks of 16 bytes, records running across blocks.
constexpr quint16 kCommittedTableAddress = 0x0200;
constexpr int kCommittedBlocks = 9;
constexpr int kRecordSize = 9;
quint16 committedBlockAddress(int block); // block from 0

// Gathers the blocks of the committed table into records as they come.
class CommittedTableReader
{
public:
    // Appends one block; returns the records it completed.
    QList<QByteArray> add(const QByteArray &block);
    int recordsDone() const { return m_records; }

private:
    QByteArray m_pending;
    int m_records = 0;
};
// The committed caption of a record: its ROM code or "No Sensor committed".
QString committedCaption(const QByteArray &record);

// Sensor names: two 8-character names per block of the display processor.
constexpr quint16 kNameBlockAddress = 0x0160;
constexpr int kNameBlocks = 8;
constexpr int kNameWidth = 8;
quint16 nameBlockAddress(int block); // block from 0
// The two names of a block, trimmed of blanks.
std::pair<QString, QString> namesOfBlock(const QByteArray &block);
// Two names as one block: each trimmed of blanks, cut to and padded with
// blanks to 8 bytes.
QByteArray nameBlock(const QString &first, const QString &second);

// Row comparison of a live caption against the committed one.
struct RowVerdict
{
    bool clearType = false;      // the type caption is emptied
    std::optional<bool> red;     // the live caption's colour; none keeps it
};
RowVerdict compareRow(const QString &live, const QString &committed);

// Texts the page shows.
inline const QString kNoSensorFitted = QStringLiteral("No Sensor fitted");
inline const QString kNoSensorCommitted = QStringLiteral("No Sensor committed");
inline const QString kFirmwareTooOld = QStringLiteral("Firmware >= 1.4.3");
inline const QString kReadLiveText = QStringLiteral("Reading 1-Wire Live Addresses");
inline const QString kReadMemoryText = QStringLiteral("Reading 1-Wire Memory");
inline const QString kReadMemoryCompleteText = QStringLiteral("Reading 1-Wire Memory Complete");
inline const QString kReadNameText = QStringLiteral("Reading 1-Wire Name");
inline const QString kWriteNameText = QStringLiteral("Writing 1-Wire Name");
inline const QString kSettingsCompleteText = QStringLiteral("Reading 1-Wire Settings Complete");
inline const QString kNamesWrittenText = QStringLiteral("Writing 1-Wire Names complete");
inline const QString kClearingText = QStringLiteral("Clearing 1-Wire Memory");
inline const QString kCommittingText = QStringLiteral("Committing 1-Wire Memory");
inline const QString kResettingText = QStringLiteral("Resetting 1-Wire min/max");
inline const QString kResetCompleteText = QStringLiteral("Reset 1-Wire min/max complete");
inline const QString kResetFailedText = QStringLiteral("Reset 1-Wire min/max failed");

// "<text> n of total".
QString progress(const QString &text, int n, int total);

} // namespace onewire
