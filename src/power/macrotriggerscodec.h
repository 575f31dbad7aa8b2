#pragma once

#include "link/memory.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <optional>

// The eight macro trigger records of the display processor and the way the
// Macro Triggers page shows them. No widgets, no sockets.
namespace macrotriggers {

constexpr int kTriggerCount = 8;
constexpr int kNameLength = 14;
constexpr int kRecordSize = memory::kBlockSize;
constexpr quint16 kFirstRecordAddress = 0x0200;

constexpr quint8 kDisabledBit = 0x80;
constexpr quint8 kPageMask = 0x7F;
constexpr quint8 kLowestAddress = 0x10;
constexpr quint8 kHighestAddress = 0x7E;

// Trigger k at 0x0200 + 16 k.
constexpr quint16 recordAddress(int k)
{
    return static_cast<quint16>(kFirstRecordAddress + kRecordSize * k);
}

// `MacroTriggerRecord`: the 16 bytes of one trigger in unit memory.
struct MacroTriggerRecord
{
    QByteArray name; // 14 bytes
    quint8 page = 0; // bits 0 to 6 the page number; bit 7 set = disabled
    quint8 address = 0; // macro line it starts; 0 = none

    friend bool operator==(const MacroTriggerRecord &, const MacroTriggerRecord &) = default;
};

// Nothing when `data` is shorter than a record.
std::optional<MacroTriggerRecord> decodeRecord(const QByteArray &data);
QByteArray encodeRecord(const MacroTriggerRecord &record);

// One trigger as the page's boxes hold it: the name box, the hidden page
// box (decimal), the address box (two hex digits, or empty for none) and
// the enable box.
struct MacroTriggerFields
{
    QString name;
    QString page;
    QString address;
    bool enabled = false;

    friend bool operator==(const MacroTriggerFields &, const MacroTriggerFields &) = default;
};
using MacroTriggerList = std::array<MacroTriggerFields, kTriggerCount>;

// How a read shows a record: the fields, and whether the enable box may be
// used (it may not while there is no address).
struct ShownTrigger
{
    MacroTriggerFields fields;
    bool enableBoxEnabled = false;
};
ShownTrigger shownTrigger(const MacroTriggerRecord &record);

// The record the write sends for the boxes. The address box is taken as
// NormalizeHexPair gives it, whether or not its check has run; the page
// number is masked to 7 bits and the enable box sets bit 7.
MacroTriggerRecord recordFromFields(const MacroTriggerFields &fields);

// The leading whole number of the page box, 0 to 127.
quint8 pageNumber(const QString &pageText);

// What the address check makes of a normalised address byte.
enum class AddressVerdict { NoAddress, OutOfRange, Valid };
AddressVerdict judgeAddress(quint8 address);

// Progress, completion and message texts.
QString readProgressText(int k);
QString writeProgressText(int k);
inline const QString kReadCompleteText = QStringLiteral("Reading Macro Data Complete");
inline const QString kWriteCompleteText = QStringLiteral("Writing Macro Data complete");
inline const QString kWriteRefusedUnreadText = QStringLiteral("Nothing written: read the macro triggers first");
inline const QString kInvalidAddressText =
    QStringLiteral("Hex address for macro is not valid. Must be between hex 10 and 7E");
inline const QString kInvalidAddressTitle = QStringLiteral("Invalid Address.");
// A write refused for the address typed into trigger k's box.
QString refusedAddressText(int k, const QString &address);
inline const QString kImportedText = QStringLiteral("The Macro Triggers have been changed by the SMS import.\r\n"
                                                    "Please click the Write Macro Triggers button to upload them "
                                                    "if required.");
inline const QString kImportedTitle = QStringLiteral("Upload Macro Triggers?");

} // namespace macrotriggers
