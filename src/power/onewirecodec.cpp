/*
 * Builds the command payloads for the relay processor's 1-Wire bus and turns the unit's reply
 * bytes into the texts the page shows. Every command starts with the relay address, a command code
 * and a sub-command; the live read adds the sensor number. The committed table arrives in 16-byte
 * blocks, which CommittedTableReader cuts into 9-byte records, keeping leftover bytes between
 * calls. Sensor names travel two per block, each blank-padded to eight bytes.
 */
#include "power/onewirecodec.h"

#include "link/ansicodec.h"
#include "link/hexhelpers.h"
#include "ui/fields.h"

namespace onewire {
namespace {

// Three bytes in order: address, code, sub-command. For example, resetMinMaxPayload(5) gives 05 81
// 02.
QByteArray command(quint8 relayAddress, quint8 code, quint8 sub)
{
    QByteArray p;
    p.append(static_cast<char>(relayAddress)).append(static_cast<char>(code)).append(static_cast<char>(sub));
    return p;
}

// The name is converted to ANSI bytes, trimmed of blanks, then padded with blanks to the name
// width.
QByteArray nameBytes(const QString &name)
{
    return fields::padded(fields::trimBlanks(ansi::fromUnicode(name)), kNameWidth, fields::kBlank);
}

} // namespace

QByteArray resetMinMaxPayload(quint8 relayAddress)
{
    return command(relayAddress, kOneWireValueCommand, kResetMinMax);
}

QByteArray readLiveAddressPayload(quint8 relayAddress, int n)
{
    // Four bytes, matching kLivePayloadLength. For n = 3 this gives address, 82, 01, 03.
    return command(relayAddress, kOneWireAddressCommand, kReadLiveAddress).append(static_cast<char>(n));
}

bool isUnsupportedReply(const QByteArray &collapsedReply)
{
    constexpr char kNak = 0x15;
    // Replies shorter than five bytes never count. Only the command code at index 4 minus one and
    // NAK at index 4 mark the firmware as lacking the command.
    return collapsedReply.size() >= 5 && static_cast<quint8>(collapsedReply.at(3)) == kOneWireAddressCommand
           && collapsedReply.at(4) == kNak;
}

QByteArray clearAddressesPayload(quint8 relayAddress)
{
    return command(relayAddress, kOneWireAddressCommand, kClearAddresses);
}

QByteArray commitAddressesPayload(quint8 relayAddress)
{
    return command(relayAddress, kOneWireAddressCommand, kCommitAddresses);
}

std::optional<LiveSensor> decodeLive(const QByteArray &data)
{
    // Bytes past the tenth are ignored.
    if (data.size() < kLiveDataSize)
        return std::nullopt;
    LiveSensor s;
    s.rom = data.left(kRomSize);
    s.type = fields::byteAt(data, kRomSize);
    s.count = fields::byteAt(data, kRomSize + 1);
    return s;
}

QString romText(const QByteArray &rom)
{
    return FunctionsAndSubs::StringToHex(rom);
}

bool romAbsent(const QByteArray &rom)
{
    // A ROM counts as absent only when it is exactly 8 bytes long and its last (family) byte is
    // 0xFF; a ROM of any other length counts as present.
    return rom.size() == kRomSize && fields::byteAt(rom, kRomSize - 1) == kNoSensorFamily;
}

std::optional<QString> typeCaption(quint8 family, quint8 type)
{
    // Indexed by type - 1, so types 0x01 to 0x06 give "QS-1" to "QS-6".
    static const char *const kStrings[] = {"QS-1", "QS-2", "QS-3", "QS-4", "QS-5", "QS-6"};
    switch (family) {
    case 0x26:
        switch (type) {
        case 0x00: return QStringLiteral("QM-T");
        case 0x19: return QStringLiteral("QM-TH");
        case 0x1B: return QStringLiteral("QM-TL");
        default: return QStringLiteral("??");
        }
    case 0x28:
        if (type == 0x00)
            return QStringLiteral("T");
        if (type >= 0x01 && type <= 0x06)
            return QString::fromLatin1(kStrings[type - 1]);
        return QStringLiteral("??");
    // No caption for any other family, so the row's type box stays as the scan cleared it.
    default:
        return std::nullopt;
    }
}

quint16 committedBlockAddress(int block)
{
    // Blocks are 16 bytes apart. For example, block 2 starts at 0x0200 + 32 = 0x0220.
    return static_cast<quint16>(kCommittedTableAddress + 16 * block);
}

QList<QByteArray> CommittedTableReader::add(const QByteArray &block)
{
    m_pending.append(block);
    QList<QByteArray> done;
    // Nine blocks of 16 bytes are 144 bytes, exactly 16 records of 9. The first block yields one
    // record and leaves 7 bytes pending; the second makes 23 bytes, yielding two records and
    // leaving 5. Nothing is returned after the 16th record.
    while (m_pending.size() >= kRecordSize && m_records < kSensorCount) {
        done.append(m_pending.left(kRecordSize));
        m_pending.remove(0, kRecordSize);
        ++m_records;
    }
    return done;
}

QString committedCaption(const QByteArray &record)
{
    const QByteArray rom = record.left(kRomSize);
    return romAbsent(rom) ? kNoSensorCommitted : romText(rom);
}

quint16 nameBlockAddress(int block)
{
    return static_cast<quint16>(kNameBlockAddress + 16 * block);
}

std::pair<QString, QString> namesOfBlock(const QByteArray &block)
{
    // The first name comes from bytes 0 to 7 of the block, the second from bytes 8 to 15.
    return {ansi::toUnicode(fields::trimBlanks(block.left(kNameWidth))),
            ansi::toUnicode(fields::trimBlanks(block.mid(kNameWidth, kNameWidth)))};
}

QByteArray nameBlock(const QString &first, const QString &second)
{
    return nameBytes(first) + nameBytes(second);
}

RowVerdict compareRow(const QString &live, const QString &committed)
{
    // When either side shows its "no sensor" text, the type is cleared and the colour kept.
    // Otherwise the live caption turns red when it differs from the committed one and black when
    // they match.
    if (committed == kNoSensorCommitted || live == kNoSensorFitted)
        return {true, std::nullopt};
    return {false, live != committed};
}

QString progress(const QString &text, int n, int total)
{
    // For example, progress(kReadNameText, 3, 8) gives "Reading 1-Wire Name 3 of 8".
    return text + QLatin1Char(' ') + QString::number(n) + QStringLiteral(" of ") + QString::number(total);
}

} // namespace onewire
