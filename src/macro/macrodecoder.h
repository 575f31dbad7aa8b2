#pragma once

#include <QString>
#include <QtGlobal>

#include <span>

// The macro instruction set as the editor knows it: the text of every
// instruction, the kind of its operand, the one-byte delay code and the
// outlet-list text. Pure functions; the unit type is passed in, never read
// from the main window.
namespace macro {

// The unit types the decoder and the palette tell apart.
enum class UnitType { SingleInlet, TwoInlet, Changeover };

// From the main window's unit type code: "JXV" changeover, "630" two-inlet,
// anything else (normally empty) single-inlet.
UnitType unitTypeFromCode(const QString &code);

// How an instruction reads its second byte.
enum class OperandKind {
    None,            // ignored in the text
    Time,            // a delay code, see DecodeTimeByte
    LineAddress,     // a macro line, two hex digits
    Number,          // a count in decimal
    OutletMask,      // one bit per outlet of maskGroup(opcode)
    AlarmMode,       // 0 to 3
    InletPreference, // 1 to 5
};

OperandKind operandKind(quint8 opcode);

// 1 or 2 for the mask instructions (which outlet boxes the mask belongs to:
// group 1 is outlets 1 to 8, group 2 outlets 9 to 16), 0 for all others.
// 0xE8 and 0xEC count as group 1 although their text shows no list.
int maskGroup(quint8 opcode);

// The text of one instruction, texts exactly as the unit's documentation
// words them (two blanks before a number and after "outlet" included).
// Unknown opcodes give "ILLEGAL OPERATION".
QString CmdDecode(quint8 opcode, quint8 operand, UnitType unitType);

// The seconds of a delay code: "0.0", "0.5", "6.3", "120.0", "6300.0".
QString DecodeTimeByte(quint8 timeByte);

// The delay code for a typed number of seconds. The leading number of the
// text is read with "." as the decimal point whatever the locale (the rest is
// ignored; no number, or a negative one, gives 0), rounded half up to tenths
// and then to the unit the rounded value needs, one step after the other, so
// 6.4 s codes 6 s and 63.5 s codes 60 s; 6300 s and above give 0xFF.
quint8 EncodeTimeByte(const QString &text);

// The outlet numbers of the set bits, each after a blank and separated by
// " -": mask 0x05 in group 1 gives " 1 - 3", mask 0 the empty text. Group 2
// numbers bit 0 as outlet 9; any group other than 2 counts as group 1.
QString FormatOutletList(quint8 mask, int group);

// Where a palette button takes its second byte from.
enum class OperandSource {
    Zero,     // always 0x00
    HexBox,   // the second-byte hex box
    Group1,   // the hex box loaded first from the outlets 1 - 8 mask box
    Group2,   // the hex box loaded first from the outlets 9 - 14 mask box
};

// One button of the instruction palette; its index is the opcode it writes.
struct PaletteEntry
{
    quint8 opcode;
    const char *caption; // as on the changeover unit; 0xC0 and 0xC1 read
                         // "SUPPLY LOSS INT" and "SUPPLY BACK INT" on the others
    OperandSource source;
};

// The 62 palette buttons in opcode order. No button writes 0x05, 0xE8, 0xEC
// or the outlet instructions 0x10 to 0x4F (those come from the ON/OFF buttons).
std::span<const PaletteEntry> paletteEntries();

// The opcode an outlet ON/OFF button writes for outlet index n (0 to 13):
// with "Always wait" the fixed-delay form, else the skip-if-already form.
quint8 outletOpcode(bool on, bool alwaysWait, int outletIndex);

} // namespace macro
