#pragma once

#include "link/memory.h"
#include "ui/fields.h"

#include <QByteArray>
#include <QChar>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>

// The Network Settings page's blocks of the unit's memories, as bytes and as
// the plain values the page shows. Nothing here touches widgets or sockets:
// the page binds its controls to NetworkSettings and walks the read and write
// plans through the link.
namespace netcfg {

using memory::Processor;
using memory::kBlockSize;
using memory::kReadMemory;
using memory::kWriteMemory;
using memory::readMemoryPayload;
using memory::writeMemoryPayload;
using fields::DecodedQuad;
using fields::DecodeQuad;
using fields::QuadValid;
using fields::leadingNumber;
using fields::roundHalfEven;
using fields::quadText;
using fields::blockText;

constexpr quint8 kWriteUnitID = 0x23;
constexpr quint8 kReadUnitType = 0x41;

// Block addresses. The unit-ID record lives in the relay processor, all
// others in the display processor.
constexpr quint16 kUnitIDRecord = 0x0000;
constexpr quint16 kNetbiosNameBlock = 0x0010;
constexpr quint16 kAddressBlock = 0x0020;
constexpr quint16 kNetworkOptionsBlock = 0x0030;
constexpr quint16 kUnitLocationBlock = 0x0040;
constexpr quint16 kUnitNameBlock = 0x0050;
constexpr quint16 kSysContactBlock = 0x01E0;
constexpr quint16 kBlankBlock1 = 0x0280;
constexpr quint16 kBlankBlock2 = 0x0290;
constexpr quint16 kWebSaltBlock = 0x02A0;
constexpr quint16 kWebPasswordBlock1 = 0x02C0;
constexpr quint16 kWebPasswordBlock2 = 0x02D0;
constexpr quint16 kPortOptionsBlock = 0x02E0;
constexpr std::array<quint16, 3> kChaskeyKeyBlock = {0x02F0, 0x0300, 0x0310}; // ports A, B, C
constexpr quint16 kCommunityContinuationBlock = 0x0320;

// Write counts that differ from a whole block: byte 15 of the NetBIOS block
// and the key counters (bytes 13 to 15 of the port options) are the unit's.
constexpr int kNetbiosWriteCount = 15;
constexpr int kPortOptionsWriteCount = 13;

// Field widths in bytes.
constexpr int kNetbiosNameMax = 16; // what a read can put in the box; 15 are written
constexpr int kUnitTextMax = 16;    // unit name, location, sysContact
constexpr int kCommunityHead = 8;
constexpr int kCommunityMax = 24;
constexpr int kChaskeyDigits = 32;

// The total both progress lines count against, whatever the real number.
constexpr int kProgressTotal = 14;

// The unit's factory read community, shown when the unit's is erased.
inline const QString kDefaultCommunity = QStringLiteral("meadow");

inline const QString kChaskeyIsSetText = QStringLiteral("Chaskey is set - type to change key");

// The gratuitous ARP repeat list, indexed by bits 4 to 6 of the ARP options.
inline const QList<QString> kArpTimeEntries = {
    QStringLiteral("No repeat"), QStringLiteral("30 seconds"), QStringLiteral("1 minute"),
    QStringLiteral("2 minutes"), QStringLiteral("5 minutes"), QStringLiteral("10 minutes"),
    QStringLiteral("30 minutes"), QStringLiteral("60 minutes")};

// The control ports' letters, index 0 to 2.
inline constexpr const char *kPortLetters[3] = {"A", "B", "C"};

// Unit type codes.
inline const QString kUnitTypeSingleInlet;
inline const QString kUnitTypeChangeover = QStringLiteral("JXV");
inline const QString kUnitTypeTwoInlet = QStringLiteral("630");
constexpr int kTwoInletReplyLength = 65;

// Progress and status lines of the page.
inline const QString kReadUnitIDText = QStringLiteral("Read Unit ID");
inline const QString kReadingUnitTypeText = QStringLiteral("Reading Unit Type.");
inline const QString kReadCompleteText = QStringLiteral("Reading memory complete.");
inline const QString kWriteCompleteText = QStringLiteral("Memory write complete.");
inline const QString kWritingUnitIDText = QStringLiteral("Writing unit ID");

// Everything the page shows of the network blocks, as the page shows it.
// Index 0, 1, 2 of the arrays is port A, B, C.
struct NetworkSettings
{
    // Unit-ID record (relay 0x0000).
    QByteArray UnitIDPrefix; // bytes 0 to 3, sent back by the unit-ID write
    int unitIdByte = -1;     // byte 4 as read; -1 before a read
    QString unitId;          // txtUnitID: two upper-case hex digits after a read

    QString netbiosName;
    QString ipAddress;
    QString subnetMask;
    QString defaultGateway;
    QString primaryDns;
    QString secondaryDns;
    QString timeServerIp; // never shown; travels from the read to the write

    bool dhcp = false;
    std::array<bool, 3> tcpControlEnable{};
    bool armEnable = false;
    bool ipOnOled = false; // "Hide IP settings on OLED"
    std::array<QString, 3> tcpControlPort;
    QString oledTimeout; // seconds

    QString unitLocation;
    QString unitName;
    QString sysContact;

    QString community;
    QString tcpTimeout; // txtForceDisconnect, seconds
    std::array<QString, 3> attackLimit;
    int arpTime = -1; // cmbARPtime index 0..7; -1 when nothing is selected
    std::array<bool, 3> arp{};
    bool arpReset = false;
    std::array<QString, 3> keyCounter; // shown only, never written
    std::array<QString, 3> chaskey;

    bool operator==(const NetworkSettings &) const = default;
};

// ---- Read -------------------------------------------------------------------

struct ReadStep
{
    Processor processor;
    quint16 address;
    quint8 count;
    int number; // progress number of a display block; 0 for the unit-ID record

    bool operator==(const ReadStep &) const = default;
};

// The data of every block read so far, by processor and address.
struct NetworkBlocks
{
    QByteArray unitIdRecord;
    std::map<quint16, QByteArray> display;

    void store(const ReadStep &step, const QByteArray &data);
    bool has(Processor processor, quint16 address) const;
    QByteArray block(Processor processor, quint16 address) const;
};

// The whole read in order: the unit-ID record, then the display blocks,
// numbered from 1. The community continuation is read only when the
// community's first part is not erased, and the later blocks move up a number.
QList<ReadStep> networkReadPlan(bool communityErased);

// The next block to read after those already in `blocks`, or none when the
// memory reads are done (the unit type follows).
std::optional<ReadStep> nextReadStep(const NetworkBlocks &blocks);

// "Read Unit ID" or "Reading block n of 14.".
QString readProgressText(const ReadStep &step);

// True when the first eight bytes of the port options block are erased.
bool communityErased(const QByteArray &portOptionsBlock);

// Fills the fields of one stored block. The continuation of the community
// needs the port options block stored too. A block shorter than its read
// count changes nothing.
void applyBlock(NetworkSettings &settings, const NetworkBlocks &blocks, Processor processor,
                quint16 address);

// Every stored block applied in read order onto a blank page.
NetworkSettings decodeNetworkSettings(const NetworkBlocks &blocks);

// Field conversions of the read, one per kind of field (addresses and
// texts with the shared field helpers).
QString oledTimeoutText(quint8 byte);            // 255 -> "0", 0 -> "120", n -> n * 10
QString tcpTimeoutText(quint8 byte);             // 255 -> "0", n -> n * 10
QString chaskeyKeyText(const QByteArray &key16); // 32 hex digits or the "is set" text
QString unitIdText(quint8 id);                   // two upper-case hex digits

// The Relay ID option that a unit ID read from the unit selects: 0x61 selects
// 1, 0 to 4 select themselves, anything else selects none.
std::optional<int> relayOptionForUnitId(int unitId);

// From the whole collapsed ReadUnitType reply, DLE STX to DLE ETX: none
// when its data is too short to hold data bytes 3 and 4.
std::optional<QString> decodeUnitTypeCode(const QByteArray &collapsedReply);

// ---- Field rules ------------------------------------------------------------

// The unit's own address must also not start with 0 or 224 to 255.
bool unitAddressValid(const QString &text);

// Why an address box of the Fixed IP Settings turns red, or none while it
// holds an address the unit can take; `unitOwn` for the unit's own address.
std::optional<QString> fixedAddressProblem(const QString &text, bool unitOwn);

// The status line of a write refused for such a box: its caption, what it
// holds, why, and that nothing was written.
QString fixedAddressRefusedText(const QString &caption, const QString &text, const QString &problem);

// Focus-leave rules. The write applies the two time-out rules as well.
qint64 normalisedOledTimeout(const QString &text); // multiple of 10, at most 2540
qint64 normalisedTcpTimeout(const QString &text);  // 0 to 2540, multiple of 10
qint64 clampedAttackLimit(const QString &text);    // 10 to 100

// NetBIOS names are ASCII: only a to z are folded, so bytes from the unit
// that are not letters survive the focus rule.
QString netbiosNameUpper(const QString &text);

enum class KeyFilter {
    Address,   // digits and "."
    Digit,     // digits
    Name,      // NetBIOS name
    ChaskeyKey,
    Community,
};

// What a typed character becomes in a box with this filter: none drops it
// (with a beep); the key filter folds a to z to upper case.
std::optional<QChar> filterKey(KeyFilter filter, QChar typed);

// A key box is written only when it holds exactly 32 hex digits.
bool chaskeyKeyValid(const QString &text);

// What the write does with a key box: writes its key; keeps the unit's own
// while the box still shows that the key is set (the unit keeps it secret);
// or leaves out a box changed to anything else, which the user is told.
enum class KeyWrite { Written, KeptSecret, LeftOut };
KeyWrite chaskeyKeyWrite(const QString &text);

// 32 upper-case hex digits of 16 bytes, each uniform in 0..254. `draw` gives
// raw random bits; a draw whose low byte is 255 is thrown away.
QString generateChaskeyKey(const std::function<quint32()> &draw);
QString generateChaskeyKey(); // from the operating system's secure source

// ---- Unit ID ----------------------------------------------------------------

// One or two hex digits with a value from 0 to 0x61; anything else leaves
// the Write button disabled.
std::optional<quint8> unitIdFromText(const QString &text);

// R, 0x23, the four prefix bytes, the new ID; none without a four-byte prefix.
std::optional<QByteArray> unitIdWritePayload(quint8 relayAddress, const QByteArray &prefix,
                                             quint8 newId);

// ---- Write ------------------------------------------------------------------

struct FieldError
{
    QString field;   // the field's caption on the page
    QString control; // objectName of the box to focus
    QString message; // the one line to show
};

inline const QString kValidationTitle = QStringLiteral("Write Network Settings");

// The first field that cannot be written as it stands, or none.
std::optional<FieldError> validateNetworkSettings(const NetworkSettings &settings);

struct WriteStep
{
    quint16 address; // display processor
    QByteArray data; // the count is data.size()
    int number;      // progress number

    bool operator==(const WriteStep &) const = default;
};

// The display blocks in the order they are written. Empty when the settings
// do not validate, so nothing can be sent from them.
QList<WriteStep> networkWritePlan(const NetworkSettings &settings);

// What a completed write adds to its line, one entry per key box it left
// out: "Master Key A not written: not 32 hex digits".
QStringList keysLeftOut(const NetworkSettings &settings);

// "Writing block k of 14".
QString writeProgressText(const WriteStep &step);

// ---- Payloads -----------------------------------------------------------------

QByteArray readUnitTypePayload(quint8 displayAddress);

} // namespace netcfg
