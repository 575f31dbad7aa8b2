/*
 * Turns macro instructions (an opcode byte and an operand byte) into the editor's text, classifies
 * each opcode's operand, and converts delay codes to and from seconds. CmdDecode tries the outlet
 * range 0x10-0x4F first, then the GPI opcodes through gpiNumber, then the mask table kMaskNames,
 * and only then a switch over the remaining single opcodes; operandKind checks in the same order.
 * Delay operands go through DecodeTimeByte and mask operands through FormatOutletList, while
 * EncodeTimeByte reverses the delay code with the help of leadingTenths. The two static tables are
 * read-only, and pointers and spans into them stay valid for the program's life.
 */
#include "macro/macrodecoder.h"

#include "link/hexhelpers.h"

#include <algorithm>
#include <array>
#include <iterator>

namespace macro {
namespace {

using FunctionsAndSubs::ByteToHex;

// A number after a literal ending in a blank: one more blank in front.
QString num(int value)
{
    // Example: "Turn off outlet " + num(3) gives "Turn off outlet  3", with the two blanks the
    // texts require.
    return QLatin1Char(' ') + QString::number(value);
}

// The GPI instructions 0x60-0x64, 0x70-0x74, 0x80-0x84, 0x90-0x94: the GPI
// number (1 to 4) for a GPI opcode, else 0.
int gpiNumber(quint8 opcode)
{
    // The high nibble picks GPI 1 to 4 (6 to 9) and the low nibble picks the instruction. For
    // example, 0x72 gives high 7 and low 2, so GPI 2, while 0x65 fails the low-nibble test and
    // gives 0.
    const int high = opcode >> 4;
    if (high < 6 || high > 9 || (opcode & 0x0F) > 4)
        return 0;
    return high - 5;
}

// One mask instruction: its opcode, the outlet group its operand bits number (group 1 starts at
// outlet 1, group 2 at outlet 9, see FormatOutletList), and its text.
struct MaskName
{
    quint8 opcode;
    int group;
    const char *name;
    bool list; // the two "web misc" instructions show no list
};

// Searched linearly by maskName. An opcode listed here counts as a mask instruction in
// operandKind, maskGroup and CmdDecode, ahead of their final opcode switches.
constexpr std::array<MaskName, 16> kMaskNames = {{
    {0x55, 2, "Main (A) lock off 9 - 14", true},
    {0x56, 1, "Main (A) lock off 1 - 8", true},
    {0x57, 2, "Main (A) latch on 9 - 14", true},
    {0x58, 1, "Main (A) latch on 1 - 8", true},
    {0x59, 2, "Backup (B) lock off 9 - 14", true},
    {0x5A, 1, "Backup (B) lock off 1 - 8", true},
    {0x5B, 2, "Backup (B) latch on 9 - 14", true},
    {0x5C, 1, "Backup (B) latch on 1 - 8", true},
    {0xE5, 2, "Main (A) control inhibit 9 - 14", true},
    {0xE6, 1, "Main (A) control inhibit 1 - 8", true},
    {0xE7, 1, "Main (A) macro inhibit", true},
    {0xE8, 1, "Main (A) web misc not used", false},
    {0xE9, 2, "Back (B) control inhibit 9 - 14", true},
    {0xEA, 1, "Back (B) control inhibit 1 - 8", true},
    {0xEB, 1, "Back (B) macro inhibit", true},
    {0xEC, 1, "Back (B) web misc not used", false},
}};

// Returns a pointer into the static table, so it never dangles; nullptr tells callers the opcode
// is not a mask instruction.
const MaskName *maskName(quint8 opcode)
{
    for (const MaskName &m : kMaskNames)
        if (m.opcode == opcode)
            return &m;
    return nullptr;
}

// Entries are listed in ascending opcode order and each carries its own opcode. The size 62 must
// equal the number listed: with fewer initializers the remaining entries would be
// value-initialized with a null caption, and with more the array would not compile.
constexpr std::array<PaletteEntry, 62> kPalette = {{
    {0x00, "STOP", OperandSource::Zero},
    {0x01, "GOTO", OperandSource::HexBox},
    {0x02, "WAIT", OperandSource::HexBox},
    {0x03, "GPI DISABLE", OperandSource::Zero},
    {0x04, "GPI ENABLE", OperandSource::Zero},
    {0x51, "ALL OFF", OperandSource::HexBox},
    {0x52, "ALL ON", OperandSource::HexBox},
    {0x53, "REJECT CYCLE", OperandSource::HexBox},
    {0x54, "ACCEPT CYCLE", OperandSource::HexBox},
    {0x55, "MAIN (A) LOCK OFF 9-14", OperandSource::Group2},
    {0x56, "MAIN (A) LOCK OFF 1-8", OperandSource::Group1},
    {0x57, "MAIN (A) LATCH ON 9-14", OperandSource::Group2},
    {0x58, "MAIN (A) LATCH ON 1-8", OperandSource::Group1},
    {0x59, "BACK (B) LOCK OFF 9-14", OperandSource::Group2},
    {0x5A, "BACK (B) LOCK OFF 1-8", OperandSource::Group1},
    {0x5B, "BACK (B) LATCH ON 9-14", OperandSource::Group2},
    {0x5C, "BACK (B) LATCH ON 1-8", OperandSource::Group1},
    {0x5D, "REJECT LOCK CMD", OperandSource::HexBox},
    {0x5E, "ACCEPT LOCK CMD", OperandSource::HexBox},
    {0x60, "GPI1 LOW", OperandSource::Zero},
    {0x61, "GPI1 HIGH", OperandSource::Zero},
    {0x62, "GPI1 LOW INT", OperandSource::HexBox},
    {0x63, "GPI1 HIGH INT", OperandSource::HexBox},
    {0x64, "GPI1 INHIBIT", OperandSource::HexBox},
    {0x70, "GPI2 LOW", OperandSource::Zero},
    {0x71, "GPI12 HIGH", OperandSource::Zero},
    {0x72, "GPI2 LOW INT", OperandSource::HexBox},
    {0x73, "GPI2 HIGH INT", OperandSource::HexBox},
    {0x74, "GPI2 INHIBIT", OperandSource::HexBox},
    {0x80, "GPI3 LOW", OperandSource::Zero},
    {0x81, "GPI13 HIGH", OperandSource::Zero},
    {0x82, "GPI3 LOW INT", OperandSource::HexBox},
    {0x83, "GPI3 HIGH INT", OperandSource::HexBox},
    {0x84, "GPI3 INHIBIT", OperandSource::HexBox},
    {0x90, "GPI4 LOW", OperandSource::Zero},
    {0x91, "GPI14 HIGH", OperandSource::Zero},
    {0x92, "GPI4 LOW INT", OperandSource::HexBox},
    {0x93, "GPI4 HIGH INT", OperandSource::HexBox},
    {0x94, "GPI4 INHIBIT", OperandSource::HexBox},
    {0xA0, "COUNT1 LOAD", OperandSource::HexBox},
    {0xA1, "COUNT1 DEC", OperandSource::HexBox},
    {0xA2, "COUNT1 INC", OperandSource::HexBox},
    {0xB0, "COUNT2 LOAD", OperandSource::HexBox},
    {0xB1, "COUNT2 DEC", OperandSource::HexBox},
    {0xB2, "COUNT2 INC", OperandSource::HexBox},
    {0xC0, "CHANGE OVER INT", OperandSource::HexBox},
    {0xC1, "CHANGE BACK INT", OperandSource::HexBox},
    {0xC2, "OFF LIMIT MAIN", OperandSource::HexBox},
    {0xC3, "OFF LIMIT RESERVE", OperandSource::HexBox},
    {0xC4, "PHASE LIMIT", OperandSource::HexBox},
    {0xC5, "CH. BACK DELAY", OperandSource::HexBox},
    {0xC6, "ALARM STATUS", OperandSource::HexBox},
    {0xC7, "PREF SUPPLY", OperandSource::HexBox},
    {0xD2, "ON/OFF ON INT", OperandSource::HexBox},
    {0xD3, "ON/OFF OFF INT", OperandSource::HexBox},
    {0xD4, "ON/OFF INHIBIT", OperandSource::HexBox},
    {0xE5, "MAIN (A) OUTLETS 9-14", OperandSource::Group2},
    {0xE6, "MAIN (A) OUTLETS 1-8", OperandSource::Group1},
    {0xE7, "MAIN (A)  MACROS", OperandSource::Group1},
    {0xE9, "BACK (B) OUTLETS 9-14", OperandSource::Group2},
    {0xEA, "BACK (B) OUTLETS 1-8", OperandSource::Group1},
    {0xEB, "BACK (B)  MACROS", OperandSource::Group1},
}};

// Parses the leading decimal number of a typed time into whole tenths of a
// second, rounded half up on the decimal digits themselves (no binary
// fraction can tip 6.35 or 0.05 the wrong way). Saturates far above 6300 s.
qint64 leadingTenths(const QString &text)
{
    // The cap keeps whole * 10 far inside qint64 however many digits are typed; any capped value
    // is later clamped to 63000 tenths by EncodeTimeByte.
    constexpr qint64 kCap = 1'000'000'000;
    qsizetype i = 0;
    while (i < text.size() && text.at(i) == QLatin1Char(' '))
        ++i;
    bool negative = false;
    if (i < text.size() && (text.at(i) == QLatin1Char('+') || text.at(i) == QLatin1Char('-'))) {
        negative = text.at(i) == QLatin1Char('-');
        ++i;
    }
    // Returns the digit at a position, or -1 past the end or on a non-digit, so the reads below
    // need no separate bounds checks.
    auto digitAt = [&](qsizetype at) -> int {
        if (at >= text.size())
            return -1;
        const char16_t c = text.at(at).unicode();
        return c >= '0' && c <= '9' ? c - '0' : -1;
    };
    qint64 whole = 0;
    // Digits are read until the first non-digit: "12abc" gives 120 tenths, and text with no digits
    // gives 0.
    for (; digitAt(i) >= 0; ++i)
        whole = std::min(kCap, whole * 10 + digitAt(i));
    int tenths = 0;
    int hundredths = 0;
    // Only the first two decimals count, so a third is ignored and 0.049 gives 0 tenths. Both ".5"
    // and "5." parse, as 5 and 50 tenths.
    if (i < text.size() && text.at(i) == QLatin1Char('.')) {
        if (digitAt(i + 1) >= 0) {
            tenths = digitAt(i + 1);
            if (digitAt(i + 2) >= 0)
                hundredths = digitAt(i + 2);
        }
    }
    // The hundredth only rounds the tenth up, so "6.35" gives 60 + 3 + 1 = 64 tenths. The sign is
    // applied after rounding, so "-0.05" gives -1.
    const qint64 value = whole * 10 + tenths + (hundredths >= 5 ? 1 : 0);
    return negative ? -value : value;
}

} // namespace

// Exact, case-sensitive comparison with no trimming.
UnitType unitTypeFromCode(const QString &code)
{
    if (code == QLatin1String("JXV"))
        return UnitType::Changeover;
    if (code == QLatin1String("630"))
        return UnitType::TwoInlet;
    return UnitType::SingleInlet;
}

OperandKind operandKind(quint8 opcode)
{
    // Outlet instructions carry a delay code; this range does not overlap the mask table or the
    // GPI opcodes checked next.
    if (opcode >= 0x10 && opcode <= 0x4F)
        return OperandKind::Time;
    if (maskName(opcode))
        return OperandKind::OutletMask;
    // A GPI low nibble of 0 or 1 (set as output) takes no operand, 2 or 3 takes an interrupt
    // address, and 4 takes an inhibit delay.
    if (gpiNumber(opcode)) {
        switch (opcode & 0x0F) {
        case 2:
        case 3:
            return OperandKind::LineAddress;
        case 4:
            return OperandKind::Time;
        default:
            return OperandKind::None;
        }
    }
    // Opcodes not listed, among them 0x05, 0x53, 0x54, 0x5D and 0x5E, give None.
    switch (opcode) {
    case 0x01:
    case 0xA1:
    case 0xA2:
    case 0xB1:
    case 0xB2:
    case 0xC0:
    case 0xC1:
    case 0xD2:
    case 0xD3:
        return OperandKind::LineAddress;
    case 0x02:
    case 0x51:
    case 0x52:
    case 0xD4:
        return OperandKind::Time;
    case 0xA0:
    case 0xB0:
    case 0xC2:
    case 0xC3:
    case 0xC4:
    case 0xC5:
        return OperandKind::Number;
    case 0xC6:
        return OperandKind::AlarmMode;
    case 0xC7:
        return OperandKind::InletPreference;
    default:
        return OperandKind::None;
    }
}

// Only the opcodes in kMaskNames give 1 or 2.
int maskGroup(quint8 opcode)
{
    const MaskName *m = maskName(opcode);
    return m ? m->group : 0;
}

QString CmdDecode(quint8 opcode, quint8 operand, UnitType unitType)
{
    // Both renderings are built up front whatever the opcode, and each branch below uses the one
    // its operand needs.
    const QString addr = ByteToHex(operand);
    const QString time = DecodeTimeByte(operand);

    // The low nibble picks outlet 1 to 16. The high nibble, 1 to 4, picks off or on and the
    // fixed-delay or skip form, the same layout outletOpcode writes.
    if (opcode >= 0x10 && opcode <= 0x4F) {
        const QString out = num((opcode & 0x0F) + 1);
        switch (opcode >> 4) {
        case 1:
            return QLatin1String("Turn off outlet ") + out + QLatin1String(" after fixed delay of ") + time
                   + QLatin1String(" seconds");
        case 2:
            return QLatin1String("Turn on outlet ") + out + QLatin1String(" after fixed delay of ") + time
                   + QLatin1String(" seconds");
        case 3:
            return QLatin1String("Turn off outlet ") + out + QLatin1String(" after ") + time
                   + QLatin1String(" seconds, skip if already off");
        default:
            return QLatin1String("Turn on outlet ") + out + QLatin1String(" after ") + time
                   + QLatin1String(" seconds, skip if already on");
        }
    }

    // Reached only for 0x60-0x64, 0x70-0x74, 0x80-0x84 and 0x90-0x94; the name is "GPI" followed
    // by 1 to 4 with no blank.
    if (const int gpi = gpiNumber(opcode)) {
        const QString name = QLatin1String("GPI") + QString::number(gpi);
        switch (opcode & 0x0F) {
        case 0:
            return QLatin1String("Set ") + name + QLatin1String(" as low output");
        case 1:
            return QLatin1String("Set ") + name + QLatin1String(" as high output");
        case 2:
            return QLatin1String("Set ") + name + QLatin1String(" as input, low interrupt address ") + addr;
        case 3:
            return QLatin1String("Set ") + name + QLatin1String(" as input, high interrupt address ") + addr;
        default:
            return QLatin1String("Inhibit ") + name + QLatin1String(" interrupt for ") + time
                   + QLatin1String(" seconds");
        }
    }

    // 0xE8 and 0xEC have list false, so their operand is not shown.
    if (const MaskName *m = maskName(opcode)) {
        const QString name = QString::fromLatin1(m->name);
        if (!m->list)
            return name;
        return name + QLatin1String(" (") + FormatOutletList(operand, m->group) + QLatin1String(" )");
    }

    // Only the texts of 0xC0 and 0xC1 depend on the unit type; every other opcode reads the same
    // on all three types.
    const bool changeover = unitType == UnitType::Changeover;
    switch (opcode) {
    case 0x00:
        return QStringLiteral("Stop");
    case 0x01:
        return QLatin1String("Goto address ") + addr;
    case 0x02:
        return QLatin1String("Wait for ") + time + QLatin1String(" seconds");
    case 0x03:
        return QStringLiteral("GPI Disable");
    case 0x04:
        return QStringLiteral("GPI Enable");
    case 0x05:
        return QStringLiteral("GPI 1-4 interrupt address and inhibit reset");
    case 0x51:
        return QLatin1String("All outlets off after fixed delay of ") + time + QLatin1String(" seconds");
    case 0x52:
        return QLatin1String("All outlets on after fixed delay of ") + time + QLatin1String(" seconds");
    case 0x53:
        return QStringLiteral("Reject serial/TCP requests for cycle timers");
    case 0x54:
        return QStringLiteral("Accept serial/TCP requests for cycle timers");
    case 0x5D:
        return QStringLiteral("Reject serial/TCP changes to lock/latch");
    case 0x5E:
        return QStringLiteral("Accept serial/TCP changes to lock/latch");
    case 0xA0:
        return QLatin1String("Load counter 1 with ") + num(operand);
    case 0xA1:
        return QLatin1String("Decrement counter 1, if zero goto address ") + addr;
    case 0xA2:
        return QLatin1String("Increment counter 1, if 255 goto address ") + addr;
    case 0xB0:
        return QLatin1String("Load counter 2 with ") + num(operand);
    case 0xB1:
        return QLatin1String("Decrement counter 2, if zero goto address ") + addr;
    case 0xB2:
        return QLatin1String("Increment counter 2, if 255 goto address ") + addr;
    case 0xC0:
        return (changeover ? QLatin1String("Set change over interrupt address to ")
                           : QLatin1String("Set supply loss interrupt address to "))
               + addr;
    case 0xC1:
        return (changeover ? QLatin1String("Set change back interrupt address to ")
                           : QLatin1String("Set supply resume interrupt address to "))
               + addr;
    case 0xC2:
        return QLatin1String("Main supply sense allowable off time ") + num(operand) + QLatin1String(" samples");
    case 0xC3:
        return QLatin1String("Reserve supply sense allowable off time ") + num(operand)
               + QLatin1String(" samples");
    case 0xC4:
        return QLatin1String("Change back phase window ") + num(operand) + QLatin1String(" samples");
    case 0xC5:
        return QLatin1String("Change back delay ") + num(operand) + QLatin1String(" x10 seconds");
    case 0xC6: {
        static const std::array<const char *, 4> modes = {"Silent", "Beep only", "Flash only", "Flash and Beep"};
        QString text = QStringLiteral("Alarm status ");
        // Operands 0 to 3 name a mode; any other value leaves just "Alarm status " with its
        // trailing blank.
        if (operand < std::ssize(modes))
            text += QLatin1String(modes[operand]);
        return text;
    }
    case 0xC7: {
        static const std::array<const char *, 5> inlets = {"A sync", "B sync", "No preference", "A non sync",
                                                           "B non sync"};
        QString text = QStringLiteral("Preferred Supply: ");
        // The preference is 1-based, so operand 1 reads "A sync"; 0 or anything above 5 leaves
        // only the label.
        if (operand >= 1 && operand <= std::ssize(inlets))
            text += QLatin1String(inlets[operand - 1u]);
        return text;
    }
    case 0xD2:
        return QLatin1String("Set on/off switch on interrupt address ") + addr;
    case 0xD3:
        return QLatin1String("Set on/off switch off interrupt address ") + addr;
    case 0xD4:
        return QLatin1String("Inhibit on/off switch for ") + time + QLatin1String(" seconds");
    default:
        return QStringLiteral("ILLEGAL OPERATION");
    }
}

QString DecodeTimeByte(quint8 timeByte)
{
    // The low six bits are a count from 0 to 63. Bit 6 multiplies it by 10 and bit 7 by 100, so
    // both together multiply by 1000. For example, 0x46 is 6 × 10 = 60 tenths ("6.0"), and 0xFF is
    // 63000 tenths ("6300.0").
    int tenths = timeByte & 0x3F;
    if (timeByte & 0x40)
        tenths *= 10;
    if (timeByte & 0x80)
        tenths *= 100;
    // Whole seconds, a point and the tenth: "0.5", "1.0", "0.0" alike.
    return QString::number(tenths / 10) + QLatin1Char('.') + QString::number(tenths % 10);
}

quint8 EncodeTimeByte(const QString &text)
{
    // Tenths of a second, then whole seconds, tens and hundreds; each step
    // rounds the value the step before had already rounded.
    const qint64 tenths = std::clamp<qint64>(leadingTenths(text), 0, 63000);
    // Up to 6.3 s the tenths fit the count directly, with no scale bits.
    if (tenths <= 63)
        return static_cast<quint8>(tenths);
    // Example: 6.4 s is 64 tenths, which rounds to 6 seconds and gives code 64 + 6 = 70 (0x46).
    // The smallest value reaching this step is 6 seconds.
    qint64 seconds = (tenths + 5) / 10;
    if (seconds <= 63)
        return static_cast<quint8>(64 + seconds);
    // Rounds to whole tens of seconds, coded with bit 7. For example, 63.5 s is 635 tenths, which
    // rounds to 64 s and then to 60 s, giving code 128 + 6 = 134.
    seconds = (seconds + 5) / 10 * 10;
    if (seconds <= 630)
        return static_cast<quint8>(128 + seconds / 10);
    // Above 630 s the value is coded in hundreds of seconds with both scale bits set. The clamp to
    // 63000 tenths keeps the count at 63 at most, so 6300 s gives 192 + 63 = 255.
    seconds = (seconds + 50) / 100 * 100;
    return static_cast<quint8>(192 + seconds / 100);
}

QString FormatOutletList(quint8 mask, int group)
{
    // Any group other than 2 starts at outlet 1.
    const int first = group == 2 ? 9 : 1;
    QString text;
    for (int bit = 0; bit < 8; ++bit) {
        if (!(mask & (1u << bit)))
            continue;
        // The separator goes in front of every number but the first, so a single set bit gives
        // just " n".
        if (!text.isEmpty())
            text += QLatin1String(" -");
        text += QLatin1Char(' ') + QString::number(first + bit);
    }
    return text;
}

// A span over the static table, valid for the program's life.
std::span<const PaletteEntry> paletteEntries()
{
    return kPalette;
}

quint8 outletOpcode(bool on, bool alwaysWait, int outletIndex)
{
    // The base is 0x10 for off with a fixed delay, 0x20 for on with a fixed delay, 0x30 for off
    // skip and 0x40 for on skip. The clamped index keeps the opcode within its row, so the highest
    // opcode is 0x4D.
    const int base = (on ? 0x20 : 0x10) + (alwaysWait ? 0 : 0x20);
    return static_cast<quint8>(base + std::clamp(outletIndex, 0, 13));
}

} // namespace macro
