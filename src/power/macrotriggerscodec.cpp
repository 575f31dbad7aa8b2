/*
 * Converts macro-trigger records between their 16 bytes in unit memory and the text of the page's
 * boxes, and judges trigger addresses. decodeRecord splits the bytes into name, page byte and
 * address. shownTrigger turns a record into box text for a read, while recordFromFields and
 * encodeRecord build the bytes a write sends. judgeAddress serves both the page's address check
 * and its refusal of a write.
 */
#include "power/macrotriggerscodec.h"

#include "link/ansicodec.h"
#include "link/hexhelpers.h"
#include "ui/fields.h"

#include <algorithm>

namespace macrotriggers {

using FunctionsAndSubs::ByteToHex;
using FunctionsAndSubs::HexPairToByte;
using FunctionsAndSubs::NormalizeHexPair;

std::optional<MacroTriggerRecord> decodeRecord(const QByteArray &data)
{
    // Data shorter than a record gives nothing; bytes past the record are ignored.
    if (data.size() < kRecordSize)
        return std::nullopt;
    // Bytes 0 to 13 are the name, byte 14 the page byte and byte 15 the address.
    return MacroTriggerRecord{data.left(kNameLength), fields::byteAt(data, kNameLength),
                              fields::byteAt(data, kNameLength + 1)};
}

QByteArray encodeRecord(const MacroTriggerRecord &record)
{
    QByteArray out = fields::padded(record.name, kNameLength, fields::kBlank);
    out.append(static_cast<char>(record.page));
    out.append(static_cast<char>(record.address));
    return out;
}

ShownTrigger shownTrigger(const MacroTriggerRecord &record)
{
    ShownTrigger shown;
    MacroTriggerFields &f = shown.fields;
    f.name = ansi::toUnicode(fields::trimBlanks(record.name));
    // A page byte of 0x83 shows as page 3, disabled.
    f.enabled = (record.page & kDisabledBit) == 0;
    f.page = QString::number(record.page & kPageMask);
    // Only a nonzero address shows in hex and lets the enable box be used.
    if (record.address != 0) {
        f.address = ByteToHex(record.address);
        shown.enableBoxEnabled = true;
    } else {
        // No address: the trigger cannot be enabled, whatever its page byte says.
        f.enabled = false;
    }
    return shown;
}

quint8 pageNumber(const QString &pageText)
{
    const qint64 n = fields::roundHalfEven(fields::leadingNumber(pageText));
    // Negative numbers become 0 before masking, and larger ones wrap: 200 & 0x7F gives 72.
    return static_cast<quint8>(std::max<qint64>(n, 0) & kPageMask);
}

MacroTriggerRecord recordFromFields(const MacroTriggerFields &f)
{
    MacroTriggerRecord r;
    r.name = fields::padded(fields::trimBlanks(ansi::fromUnicode(f.name)), kNameLength, fields::kBlank);
    // Bit 7 is set when the enable box is unticked.
    r.page = static_cast<quint8>(pageNumber(f.page) | (f.enabled ? 0 : kDisabledBit));
    // An empty address box sends 0, meaning no address.
    r.address = f.address.isEmpty() ? 0 : HexPairToByte(NormalizeHexPair(f.address));
    return r;
}

AddressVerdict judgeAddress(quint8 address)
{
    if (address == 0)
        return AddressVerdict::NoAddress;
    // The range is inclusive, so 0x10 and 0x7E pass while 0x0F and 0xFF are out of range.
    if (address < kLowestAddress || address > kHighestAddress)
        return AddressVerdict::OutOfRange;
    return AddressVerdict::Valid;
}

QString readProgressText(int k)
{
    return QStringLiteral("Reading Macro Data %1 of 8").arg(k + 1);
}

QString refusedAddressText(int k, const QString &address)
{
    return QStringLiteral("Hex address %1 of Macro %2 is not valid. Must be between hex 10 and 7E.\r\n"
                          "The Macro Triggers have not been written.")
        .arg(address)
        .arg(k + 1);
}

QString writeProgressText(int k)
{
    return QStringLiteral("Writing Macro Data %1 of 8").arg(k + 1);
}

} // namespace macrotriggers
