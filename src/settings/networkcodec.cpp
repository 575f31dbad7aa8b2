/*
 * Turns the unit's network settings to and from fixed-size blocks, and holds the rules for each
 * field. For reading, networkReadPlan lists the relay's unit-ID record followed by the display
 * blocks. NetworkBlocks collects the replies, nextReadStep picks the first block still missing,
 * and decodeNetworkSettings applies the blocks it holds in plan order. For writing,
 * validateNetworkSettings stops at the first bad field, and networkWritePlan encodes a numbered
 * list of block writes only when no field is bad. Key filters, timeout normalisers and the unit-ID
 * and Chaskey-key helpers serve the settings page's fields.
 */
#include "settings/networkcodec.h"

#include "link/ansicodec.h"
#include "ui/fields.h"

#include <QRandomGenerator>

#include <algorithm>
#include <cmath>

namespace netcfg {

using namespace fields;

namespace {

// Refuses any text whose rounded leading number falls outside 0..65535. networkWritePlan relies on
// this check having passed before it dereferences the result.
std::optional<quint16> portValue(const QString &text)
{
    const qint64 v = roundHalfEven(leadingNumber(text));
    if (v < 0 || v > 0xFFFF)
        return std::nullopt;
    return static_cast<quint16>(v);
}

// A time-out in seconds to its byte: 0 disables (255), else tens of seconds.
std::optional<quint8> timeoutByte(qint64 seconds)
{
    // The largest value is 2540 because the byte counts tens of seconds up to 254, and 255 means
    // disabled. For example, 120 seconds gives byte 12.
    if (seconds < 0 || seconds > 2540)
        return std::nullopt;
    if (seconds == 0)
        return 0xFF;
    return static_cast<quint8>(roundHalfEven(static_cast<double>(seconds) / 10.0));
}

// Normalises first, so 1..9 seconds become 10 and encode as byte 1. A negative text stays negative
// after normalising and is refused.
std::optional<quint8> oledByte(const QString &text)
{
    return timeoutByte(normalisedOledTimeout(text));
}

// Any text normalises into 0..2540, so every TCP time-out has a byte.
quint8 tcpTimeoutByte(const QString &text)
{
    return *timeoutByte(normalisedTcpTimeout(text));
}

// A limit of 0 is stored as 0xFF, and 1..255 are stored as themselves.
std::optional<quint8> attackByte(const QString &text)
{
    const qint64 v = roundHalfEven(leadingNumber(text));
    if (v < 0 || v > 255)
        return std::nullopt;
    return v == 0 ? quint8{0xFF} : static_cast<quint8>(v);
}

// The display blocks in read order. A block's place here sets its progress number: 1 to 16, after
// the unit-ID record's 0.
const std::array<quint16, 16> kDisplayReadOrder = {
    kWebPasswordBlock1, kWebPasswordBlock2, kAddressBlock,   kNetworkOptionsBlock,
    kNetbiosNameBlock,  kUnitLocationBlock, kUnitNameBlock,  kBlankBlock1,
    kBlankBlock2,       kWebSaltBlock,      kPortOptionsBlock, kCommunityContinuationBlock,
    kSysContactBlock,   kChaskeyKeyBlock[0], kChaskeyKeyBlock[1], kChaskeyKeyBlock[2]};


} // namespace

// ---- Read -------------------------------------------------------------------

void NetworkBlocks::store(const ReadStep &step, const QByteArray &data)
{
    // Of the relay's replies, only the unit-ID record is kept, and other relay addresses are
    // dropped. Display replies are keyed by address, and a second reply replaces the first.
    if (step.processor == Processor::Relay) {
        if (step.address == kUnitIDRecord)
            unitIdRecord = data;
        return;
    }
    display[step.address] = data;
}

bool NetworkBlocks::has(Processor processor, quint16 address) const
{
    if (processor == Processor::Relay)
        return address == kUnitIDRecord && !unitIdRecord.isEmpty();
    // A display block counts as read even if its stored reply is empty. applyBlock then ignores it
    // for being short.
    return display.count(address) != 0;
}

QByteArray NetworkBlocks::block(Processor processor, quint16 address) const
{
    // A block that is missing comes back empty, and applyBlock rejects it by its size.
    if (processor == Processor::Relay)
        return address == kUnitIDRecord ? unitIdRecord : QByteArray();
    const auto it = display.find(address);
    return it == display.end() ? QByteArray() : it->second;
}

QList<ReadStep> networkReadPlan(bool communityErased)
{
    QList<ReadStep> plan;
    // The unit-ID record is step 0 and the display steps count from 1. When the community is
    // erased, the continuation is skipped and later steps move down by one, so sysContact becomes
    // 12 instead of 13.
    plan.append({Processor::Relay, kUnitIDRecord, kBlockSize, 0});
    int n = 1;
    for (quint16 address : kDisplayReadOrder) {
        if (address == kCommunityContinuationBlock && communityErased)
            continue;
        plan.append({Processor::Display, address, kBlockSize, n++});
    }
    return plan;
}

std::optional<ReadStep> nextReadStep(const NetworkBlocks &blocks)
{
    // Until the port options are in, the steps before the continuation are
    // numbered the same either way.
    const bool erased = blocks.has(Processor::Display, kPortOptionsBlock)
                        && communityErased(blocks.block(Processor::Display, kPortOptionsBlock));
    // Returns the first step whose block is not held yet, or nothing once every planned block is
    // in.
    for (const ReadStep &step : networkReadPlan(erased)) {
        if (!blocks.has(step.processor, step.address))
            return step;
    }
    return std::nullopt;
}

QString readProgressText(const ReadStep &step)
{
    // The unit-ID read has its own caption and is not counted in "block n of kProgressTotal".
    if (step.processor == Processor::Relay)
        return kReadUnitIDText;
    return QStringLiteral("Reading block %1 of %2.").arg(step.number).arg(kProgressTotal);
}

bool communityErased(const QByteArray &portOptionsBlock)
{
    // A block shorter than kCommunityHead never counts as erased.
    return portOptionsBlock.size() >= kCommunityHead
           && allBytes(portOptionsBlock.left(kCommunityHead), kErased);
}

QString oledTimeoutText(quint8 byte)
{
    // 0xFF shows as "0", meaning disabled, and 0 shows as "120". Any other byte counts tens, so 6
    // shows as "60". oledByte never writes a 0, because it normalises to whole tens first.
    if (byte == 0xFF)
        return QStringLiteral("0");
    if (byte == 0)
        return QStringLiteral("120");
    return QString::number(byte * 10);
}

QString tcpTimeoutText(quint8 byte)
{
    // 0xFF shows as "0", and any other byte counts tens, so 30 shows as "300".
    return byte == 0xFF ? QStringLiteral("0") : QString::number(byte * 10);
}

QString chaskeyKeyText(const QByteArray &key16)
{
    // Only the first kBlockSize bytes are used. A key that is all NUL shows the is-set caption
    // instead of hex digits.
    const QByteArray key = key16.left(kBlockSize);
    if (allBytes(key, kNul))
        return kChaskeyIsSetText;
    return QString::fromLatin1(key.toHex().toUpper());
}

QString unitIdText(quint8 id)
{
    // Always two upper-case hex digits: 4 gives "04" and 0x61 gives "61".
    return QStringLiteral("%1").arg(id, 2, 16, QLatin1Char('0')).toUpper();
}

// Unit ID 0x61 selects the same option as ID 1, IDs 0..4 select their own number, and any other ID
// selects none.
std::optional<int> relayOptionForUnitId(int unitId)
{
    if (unitId == 0x61)
        return 1;
    if (unitId >= 0 && unitId <= 4)
        return unitId;
    return std::nullopt;
}

std::optional<QString> decodeUnitTypeCode(const QByteArray &collapsedReply)
{
    // A reply of exactly kTwoInletReplyLength means two-inlet whatever its bytes are. Otherwise
    // the reply must carry at least four data bytes, and data bytes 3 and 4 both being 0xFF means
    // single-inlet.
    if (collapsedReply.size() == kTwoInletReplyLength)
        return kUnitTypeTwoInlet;
    // Data byte k sits at reply position 4 + k, counted from 1; the frame
    // wraps the data in DLE STX, the two echoed bytes, the checksum and DLE ETX.
    constexpr int kByte3 = 6;
    constexpr int kByte4 = 7;
    // The frame is DLE STX (2 bytes), the two echoed bytes (2), the checksum (1) and DLE ETX (2),
    // which makes 7.
    constexpr int kFrameBytes = 7;
    if (collapsedReply.size() - kFrameBytes < 4)
        return std::nullopt;
    if (byteAt(collapsedReply, kByte3) == 0xFF && byteAt(collapsedReply, kByte4) == 0xFF)
        return kUnitTypeSingleInlet;
    return kUnitTypeChangeover;
}

void applyBlock(NetworkSettings &s, const NetworkBlocks &blocks, Processor processor, quint16 address)
{
    const QByteArray d = blocks.block(processor, address);
    // A short or missing block changes nothing, and its fields keep their previous values.
    if (d.size() < kBlockSize)
        return;

    if (processor == Processor::Relay) {
        if (address == kUnitIDRecord) {
            // The four prefix bytes are kept because unitIdWritePayload must send them back with
            // the new ID.
            s.UnitIDPrefix = d.left(4);
            s.unitIdByte = byteAt(d, 4);
            s.unitId = unitIdText(byteAt(d, 4));
        }
        return;
    }

    switch (address) {
    case kAddressBlock:
        s.ipAddress = quadText(d.mid(0, 4));
        s.subnetMask = quadText(d.mid(4, 4));
        s.defaultGateway = quadText(d.mid(8, 4));
        s.primaryDns = quadText(d.mid(12, 4));
        break;
    case kNetworkOptionsBlock: {
        // Flag bits of byte 15: 0x01 is DHCP, 0x02, 0x04 and 0x08 enable TCP control on ports A, B
        // and C, 0x10 is arm and 0x20 shows the IP on the OLED.
        const quint8 flags = byteAt(d, 15);
        s.secondaryDns = quadText(d.mid(0, 4));
        s.timeServerIp = quadText(d.mid(4, 4));
        s.dhcp = flags & 0x01;
        for (int i = 0; i < 3; ++i)
            s.tcpControlEnable[static_cast<size_t>(i)] = flags & (0x02 << i);
        s.armEnable = flags & 0x10;
        s.ipOnOled = flags & 0x20;
        // Port C is stored first, port A last.
        for (int i = 0; i < 3; ++i) {
            // For i = 0, 1, 2 the offset is 12, 10 and 8, so port A is bytes 12–13 and port C is
            // bytes 8–9. Each port is big-endian: bytes 0x1F, 0x90 give 8080.
            const int at = 12 - 2 * i;
            s.tcpControlPort[static_cast<size_t>(i)] =
                QString::number(byteAt(d, at) * 256 + byteAt(d, at + 1));
        }
        s.oledTimeout = oledTimeoutText(byteAt(d, 14));
        break;
    }
    case kNetbiosNameBlock:
        s.netbiosName = blockText(d);
        break;
    case kUnitLocationBlock:
        s.unitLocation = blockText(d);
        break;
    case kUnitNameBlock:
        s.unitName = blockText(d);
        break;
    case kSysContactBlock: {
        const QByteArray trimmed = trimBlanks(d);
        // A block that is still wholly kErased after trimBlanks reads as an empty contact.
        s.sysContact = (trimmed.size() == kBlockSize && allBytes(trimmed, kErased))
                           ? QString()
                           : ansi::toUnicode(cutAtNul(trimmed));
        break;
    }
    case kPortOptionsBlock: {
        // Byte 8 is the TCP time-out and bytes 9–11 are the attack limits for A–C. Byte 12 holds
        // the per-port ARP bits 0–2, the repeat index in bits 4–6 and reset in bit 7. Bytes 13–15
        // hold the key counters in reverse, so counter 0 is byte 15.
        s.tcpTimeout = tcpTimeoutText(byteAt(d, 8));
        for (int i = 0; i < 3; ++i)
            s.attackLimit[static_cast<size_t>(i)] = QString::number(byteAt(d, 9 + i));
        const quint8 arp = byteAt(d, 12);
        s.arpTime = (arp >> 4) & 0x07;
        for (int i = 0; i < 3; ++i)
            s.arp[static_cast<size_t>(i)] = arp & (1 << i);
        s.arpReset = arp & 0x80;
        for (int i = 0; i < 3; ++i)
            s.keyCounter[static_cast<size_t>(i)] = QString::number(byteAt(d, 15 - i));
        // Until a continuation is applied the community is its first part
        // alone. Only a NUL ends it: blanks are part of a community.
        s.community = communityErased(d) ? kDefaultCommunity
                                         : ansi::toUnicode(cutAtNul(d.left(kCommunityHead)));
        break;
    }
    case kCommunityContinuationBlock: {
        const QByteArray head = blocks.block(Processor::Display, kPortOptionsBlock);
        // With no usable head, or an erased one, the continuation is ignored and the community
        // stays as the port options block set it.
        if (head.size() < kBlockSize || communityErased(head))
            break;
        // A continuation that is all erased adds nothing: the single NUL ends the community right
        // after its head.
        const QByteArray tail = allBytes(d, kErased) ? QByteArray(1, kNul) : d;
        s.community = ansi::toUnicode(cutAtNul(head.left(kCommunityHead) + tail));
        break;
    }
    default:
        // Only the Chaskey key blocks are left here. The blank, web-password and salt blocks set
        // no field.
        for (size_t i = 0; i < kChaskeyKeyBlock.size(); ++i) {
            if (address == kChaskeyKeyBlock[i])
                s.chaskey[i] = chaskeyKeyText(d);
        }
        break;
    }
}

NetworkSettings decodeNetworkSettings(const NetworkBlocks &blocks)
{
    NetworkSettings s;
    // Walking the same plan puts the port options block before the continuation, so the full
    // community replaces the head-only one.
    const bool erased = communityErased(blocks.block(Processor::Display, kPortOptionsBlock));
    for (const ReadStep &step : networkReadPlan(erased)) {
        if (blocks.has(step.processor, step.address))
            applyBlock(s, blocks, step.processor, step.address);
    }
    return s;
}

// ---- Field rules ------------------------------------------------------------

bool unitAddressValid(const QString &text)
{
    // Needs a valid quad whose first part is 1..223. Text with no dot has no first part to check.
    if (!QuadValid(text))
        return false;
    const qsizetype dot = text.indexOf(QLatin1Char('.'));
    if (dot < 0)
        return true;
    const double first = leadingNumber(text.left(dot));
    return first != 0 && first <= 223;
}

std::optional<QString> fixedAddressProblem(const QString &text, bool unitOwn)
{
    if (!QuadValid(text))
        return QStringLiteral("not four numbers from 0 to 255 separated by dots");
    if (unitOwn && !unitAddressValid(text))
        return QStringLiteral("the unit's own address must start with 1 to 223");
    return std::nullopt;
}

QString fixedAddressRefusedText(const QString &caption, const QString &text, const QString &problem)
{
    // When the text is empty, the refusal names only the field.
    const QString what = text.isEmpty() ? caption : caption + QLatin1Char(' ') + text;
    return QStringLiteral("%1 refused: %2; nothing written").arg(what, problem);
}

qint64 normalisedOledTimeout(const QString &text)
{
    // Rounds up to the next ten, then caps at 2540. For example, "125" gives (125 + 9) / 10 = 13,
    // so 130, and "2600" gives 2540.
    const qint64 n = floorDiv(roundHalfEven(leadingNumber(text)) + 9, 10) * 10;
    return std::min<qint64>(n, 2540);
}

qint64 normalisedTcpTimeout(const QString &text)
{
    // A negative value becomes 0, and a value that is not a multiple of ten rounds up: 15 gives
    // 20, and 2555 gives 2560, capped to 2540.
    double t = leadingNumber(text);
    if (t < 0)
        t = 0;
    if (t != 0 && std::fmod(t, 10.0) != 0)
        t = std::ceil(t / 10.0) * 10.0;
    return std::min<qint64>(roundHalfEven(t), 2540);
}

qint64 clampedAttackLimit(const QString &text)
{
    // Clamped to 10..100, so "0" becomes 10 and "500" becomes 100.
    return std::clamp<qint64>(roundHalfEven(leadingNumber(text)), 10, 100);
}

QString netbiosNameUpper(const QString &text)
{
    QString out = text;
    for (QChar &c : out) {
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - 'a' + 'A');
    }
    return out;
}

std::optional<QChar> filterKey(KeyFilter filter, QChar typed)
{
    const char16_t c = typed.unicode();
    const bool digit = c >= '0' && c <= '9';
    // Backspace and Tab pass the address, digit and name filters. The community filter lets
    // through Backspace and printable ASCII, but not Tab.
    const bool editing = c == 8 || c == 9; // Backspace, Tab
    switch (filter) {
    case KeyFilter::Address:
        if (digit || c == '.' || editing)
            return typed;
        return std::nullopt;
    case KeyFilter::Digit:
        if (digit || editing)
            return typed;
        return std::nullopt;
    case KeyFilter::Name:
        if (digit || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '-' || c == '_'
            || c == '.' || editing)
            return typed;
        return std::nullopt;
    // A space is refused. Anything below '0', and every digit, passes unchanged. Letters are
    // raised to capitals, and anything at 'G' or above is then refused, so 'c' becomes 'C' and 'g'
    // is dropped.
    case KeyFilter::ChaskeyKey: {
        if (c == ' ')
            return std::nullopt;
        if (c < '0' || digit)
            return typed;
        char16_t k = c;
        if (k >= 'a' && k <= 'z')
            k = static_cast<char16_t>(k - 'a' + 'A');
        if (k >= 'G')
            return std::nullopt;
        return QChar(k);
    }
    case KeyFilter::Community:
        if (c == 8 || (c >= 32 && c <= 126))
            return typed;
        return std::nullopt;
    }
    return std::nullopt;
}

bool chaskeyKeyValid(const QString &text)
{
    // Exactly kChaskeyDigits characters, every one a hex digit.
    return text.size() == kChaskeyDigits
           && std::all_of(text.begin(), text.end(), [](QChar c) { return hexDigit(c) >= 0; });
}

KeyWrite chaskeyKeyWrite(const QString &text)
{
    // A valid key is written, the is-set caption keeps the unit's key without writing it, and any
    // other text is left out and reported by keysLeftOut.
    if (chaskeyKeyValid(text))
        return KeyWrite::Written;
    return text == kChaskeyIsSetText ? KeyWrite::KeptSecret : KeyWrite::LeftOut;
}

QString generateChaskeyKey(const std::function<quint32()> &draw)
{
    // Throwing 255 away leaves 0..254 equally likely; folding it onto
    // another value would not.
    QByteArray key;
    // Draws until kBlockSize bytes are kept. Only the low byte of each draw is used, and a draw
    // whose low byte is 255 is thrown away.
    while (key.size() < kBlockSize) {
        const quint32 b = draw() & 0xFFu;
        if (b != 0xFFu)
            key.append(static_cast<char>(b));
    }
    return QString::fromLatin1(key.toHex().toUpper());
}

QString generateChaskeyKey()
{
    QRandomGenerator *source = QRandomGenerator::system();
    return generateChaskeyKey([source] { return source->generate(); });
}

// ---- Unit ID ----------------------------------------------------------------

std::optional<quint8> unitIdFromText(const QString &text)
{
    // Takes one or two hex digits up to 0x61: "6" gives 6, "61" gives 97, and "62" is refused.
    if (text.isEmpty() || text.size() > 2)
        return std::nullopt;
    uint v = 0;
    for (QChar c : text) {
        const int digit = hexDigit(c);
        if (digit < 0)
            return std::nullopt;
        v = v * 16 + static_cast<uint>(digit);
    }
    if (v > 0x61)
        return std::nullopt;
    return static_cast<quint8>(v);
}

std::optional<QByteArray> unitIdWritePayload(quint8 relayAddress, const QByteArray &prefix, quint8 newId)
{
    // The prefix must be the four bytes kept from the unit-ID record.
    if (prefix.size() != 4)
        return std::nullopt;
    // The payload is the relay address, kWriteUnitID, the four-byte prefix and the new ID.
    QByteArray p;
    p.append(static_cast<char>(relayAddress));
    p.append(static_cast<char>(kWriteUnitID));
    p.append(prefix);
    p.append(static_cast<char>(newId));
    return p;
}

// ---- Write ------------------------------------------------------------------

std::optional<FieldError> validateNetworkSettings(const NetworkSettings &s)
{
    // The width is counted in encoded bytes, not in QChars.
    auto tooLong = [](const QString &text, int width, const QString &field,
                      const QString &control) -> std::optional<FieldError> {
        if (ansi::fromUnicode(text).size() <= width)
            return std::nullopt;
        return FieldError{field, control,
                          QStringLiteral("%1 is longer than %2 characters.").arg(field).arg(width)};
    };
    auto badQuad = [](const QString &text, const QString &field,
                      const QString &control) -> std::optional<FieldError> {
        if (DecodeQuad(text).bytes.size() == 4)
            return std::nullopt;
        return FieldError{field, control,
                          QStringLiteral("%1 must be four numbers from 0 to 255 separated by \".\".")
                              .arg(field)};
    };

    // Fields are checked in this order, and only the first failure is returned, naming its field
    // and control.
    if (auto e = tooLong(s.netbiosName, kNetbiosNameMax, QStringLiteral("NetBIOS Name"),
                         QStringLiteral("txtNetbiosName")))
        return e;
    if (!unitAddressValid(s.ipAddress)) {
        return FieldError{QStringLiteral("IP Address"), QStringLiteral("txtIPAddress"),
                          QStringLiteral("IP Address must be four numbers from 0 to 255 separated by "
                                         "\".\", the first from 1 to 223.")};
    }
    struct Quad { const QString &text; const char *field; const char *control; };
    const Quad quads[] = {
        {s.subnetMask, "Subnet Mask", "txtSubnetMask"},
        {s.defaultGateway, "Default Gateway", "txtDefaultGateway"},
        {s.primaryDns, "Primary DNS", "txtPrimaryDNS"},
        {s.secondaryDns, "Secondary DNS", "txtSecondaryDNS"},
        {s.timeServerIp, "Time Server IP Address", "txtTimeServerIP"},
    };
    for (const Quad &q : quads) {
        if (auto e = badQuad(q.text, QString::fromLatin1(q.field), QString::fromLatin1(q.control)))
            return e;
    }
    for (int i = 0; i < 3; ++i) {
        if (!portValue(s.tcpControlPort[static_cast<size_t>(i)])) {
            const QString field = QStringLiteral("TCP control port %1").arg(QLatin1String(kPortLetters[i]));
            return FieldError{field, QStringLiteral("txtTcpControlPort_%1").arg(i),
                              QStringLiteral("%1 must be a number from 0 to 65535.").arg(field)};
        }
    }
    if (!oledByte(s.oledTimeout)) {
        return FieldError{QStringLiteral("OLED timeout"), QStringLiteral("txtOledTimeout"),
                          QStringLiteral("OLED timeout must be from 0 to 2540 seconds.")};
    }
    if (auto e = tooLong(s.unitLocation, kUnitTextMax, QStringLiteral("Unit Location"),
                         QStringLiteral("txtUnitLocation")))
        return e;
    if (auto e = tooLong(s.unitName, kUnitTextMax, QStringLiteral("Unit Name"),
                         QStringLiteral("txtUnitName")))
        return e;
    if (auto e = tooLong(s.community, kCommunityMax, QStringLiteral("Read Community String"),
                         QStringLiteral("txtCommunity")))
        return e;
    for (int i = 0; i < 3; ++i) {
        if (!attackByte(s.attackLimit[static_cast<size_t>(i)])) {
            const QString field = QStringLiteral("Attack Limit %1").arg(QLatin1String(kPortLetters[i]));
            return FieldError{field, QStringLiteral("txtAttackLimit_%1").arg(i),
                              QStringLiteral("%1 must be a number from 0 to 255.").arg(field)};
        }
    }
    // The index must select an entry of kArpTimeEntries.
    if (s.arpTime < 0 || s.arpTime >= kArpTimeEntries.size()) {
        return FieldError{QStringLiteral("Gratuitous ARP repeat"), QStringLiteral("cmbARPtime"),
                          QStringLiteral("Select a Gratuitous ARP repeat interval.")};
    }
    if (auto e = tooLong(s.sysContact, kUnitTextMax, QStringLiteral("sysContact"),
                         QStringLiteral("txtSysContact")))
        return e;
    return std::nullopt;
}

QList<WriteStep> networkWritePlan(const NetworkSettings &s)
{
    // An invalid set gives an empty plan. That is what makes the dereferences of portValue,
    // oledByte and attackByte below sound.
    if (validateNetworkSettings(s))
        return {};

    auto quad = [](const QString &text) { return DecodeQuad(text).bytes; };
    auto text = [](const QString &t, int width, char fill) {
        return padded(ansi::fromUnicode(t), width, fill);
    };
    auto port = [](const QString &t) {
        const quint16 v = *portValue(t);
        QByteArray b;
        b.append(static_cast<char>(v >> 8));
        b.append(static_cast<char>(v & 0xFF));
        return b;
    };

    QList<WriteStep> plan;
    auto add = [&plan](quint16 address, const QByteArray &data) {
        // Steps are numbered from 1 in the order they are added.
        plan.append({address, data, static_cast<int>(plan.size()) + 1});
    };

    add(kNetbiosNameBlock, text(s.netbiosName, kNetbiosWriteCount, kBlank));
    add(kAddressBlock, quad(s.ipAddress) + quad(s.subnetMask) + quad(s.defaultGateway) + quad(s.primaryDns));

    quint8 flags = 0;
    flags |= s.dhcp ? 0x01 : 0;
    for (int i = 0; i < 3; ++i)
        flags |= s.tcpControlEnable[static_cast<size_t>(i)] ? (0x02 << i) : 0;
    flags |= s.armEnable ? 0x10 : 0;
    flags |= s.ipOnOled ? 0x20 : 0;
    QByteArray options = quad(s.secondaryDns) + quad(s.timeServerIp);
    // The ports are written C, B, A, mirroring the read. The block is 4 + 4 + 6 bytes, then the
    // OLED byte at offset 14 and the flags at offset 15.
    options += port(s.tcpControlPort[2]) + port(s.tcpControlPort[1]) + port(s.tcpControlPort[0]);
    options.append(static_cast<char>(*oledByte(s.oledTimeout)));
    options.append(static_cast<char>(flags));
    add(kNetworkOptionsBlock, options);

    add(kUnitLocationBlock, text(s.unitLocation, kUnitTextMax, kBlank));
    add(kUnitNameBlock, text(s.unitName, kUnitTextMax, kBlank));
    add(kBlankBlock1, QByteArray(kBlockSize, kBlank));
    add(kBlankBlock2, QByteArray(kBlockSize, kBlank));

    const QByteArray community = ansi::fromUnicode(s.community);
    // The first kCommunityHead bytes of the community, padded with NUL, open the port options
    // block, and the rest goes into the continuation.
    QByteArray portOptions = padded(community.left(kCommunityHead), kCommunityHead, kNul);
    portOptions.append(static_cast<char>(tcpTimeoutByte(s.tcpTimeout)));
    for (const QString &limit : s.attackLimit)
        portOptions.append(static_cast<char>(*attackByte(limit)));
    // Multiplying by 16 puts the repeat index in bits 4–6, where applyBlock reads it back.
    quint8 arp = static_cast<quint8>(s.arpTime * 16);
    for (int i = 0; i < 3; ++i)
        arp |= s.arp[static_cast<size_t>(i)] ? (1 << i) : 0;
    arp |= s.arpReset ? 0x80 : 0;
    portOptions.append(static_cast<char>(arp));
    add(kPortOptionsBlock, portOptions);

    // Only valid keys are written, so the plan's length changes, but its step numbers stay
    // consecutive.
    for (size_t i = 0; i < kChaskeyKeyBlock.size(); ++i) {
        if (chaskeyKeyWrite(s.chaskey[i]) == KeyWrite::Written)
            add(kChaskeyKeyBlock[i], QByteArray::fromHex(s.chaskey[i].toLatin1()));
    }

    // An empty remainder is written as all NUL, which reads back as the head alone.
    add(kCommunityContinuationBlock, padded(community.mid(kCommunityHead), kBlockSize, kNul));
    add(kSysContactBlock, text(s.sysContact, kUnitTextMax, kBlank));
    return plan;
}

QStringList keysLeftOut(const NetworkSettings &s)
{
    // Named as the page captions them: the "Master Key" column, the port's row.
    QStringList out;
    for (size_t i = 0; i < s.chaskey.size(); ++i) {
        if (chaskeyKeyWrite(s.chaskey[i]) == KeyWrite::LeftOut)
            out.append(QStringLiteral("Master Key %1 not written: not %2 hex digits")
                           .arg(QLatin1String(kPortLetters[i]))
                           .arg(kChaskeyDigits));
    }
    return out;
}

QString writeProgressText(const WriteStep &step)
{
    // The total is kProgressTotal whatever the plan's length.
    return QStringLiteral("Writing block %1 of %2").arg(step.number).arg(kProgressTotal);
}

// ---- Payloads -----------------------------------------------------------------

QByteArray readUnitTypePayload(quint8 displayAddress)
{
    // Two bytes: the display address, then kReadUnitType.
    QByteArray p;
    p.append(static_cast<char>(displayAddress));
    p.append(static_cast<char>(kReadUnitType));
    return p;
}

} // namespace netcfg
