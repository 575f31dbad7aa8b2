// The macro editor's pure core: instruction texts and operand kinds, the
// delay code, the program image, and the macro file reader and writer.
#include "link/hexhelpers.h"
#include "macro/macrodecoder.h"
#include "macro/macrofile.h"
#include "macro/macroimage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QTemporaryDir>
#include <QTest>

#include <set>

using namespace macro;

// Checks the macro core through Qt Test slots, many of them paired with a _data slot whose rows
// QFETCH reads back one row at a time. The decoder slots compare CmdDecode texts, operand kinds,
// mask groups and the palette against fixed tables and against all 256 by 256 opcode and operand
// pairs. The time slots pin EncodeTimeByte and DecodeTimeByte and their round trip. The file slots
// build one reference file with writeMacroFile from sampleProgram and sampleTriggers. They then
// change or extend copies of it line by line through linesOf, withLine and withInserted, and
// expect readMacroFile to accept them or to refuse them with an exact line, title and text. The
// metatype declarations let UnitType, OperandKind and MacroTrigger be used as test data columns.
Q_DECLARE_METATYPE(macro::UnitType)
Q_DECLARE_METATYPE(macro::OperandKind)
Q_DECLARE_METATYPE(macro::MacroTrigger)

namespace {

QByteArray fixture(const char *name)
{
    // NORVANTA_FIXTURES is a string literal joined to "/" and the name, so fixtures are looked up
    // in that one folder. qFatal stops the whole test run rather than failing one slot, because no
    // row that needs the fixture could run without it.
    QFile f(QStringLiteral(NORVANTA_FIXTURES "/") + QLatin1String(name));
    if (!f.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", name);
    return f.readAll();
}

// Lines of a file without their CR LF.
QList<QByteArray> linesOf(const QByteArray &file)
{
    // Splitting on LF alone leaves a CR on each line of a CR LF file, and an empty last element
    // after the final line end. Both are removed, so "a\r\nb\r\n" gives ["a", "b"]. A file without
    // a final line end keeps its last line whole.
    QList<QByteArray> lines = file.split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    for (QByteArray &l : lines)
        if (l.endsWith('\r'))
            l.chop(1);
    return lines;
}

QByteArray joinLines(const QList<QByteArray> &lines)
{
    // Every line, the last one included, gets CR LF, as in the writer's output. So
    // joinLines(linesOf(f)) gives back f for any file the writer made.
    return lines.join("\r\n") + "\r\n";
}

// Line n (1 = first) replaced, or a line inserted before line n.
QByteArray withLine(const QByteArray &file, int n, const QByteArray &line)
{
    // n counts from 1, as the reader's error lines do. So withLine(file, 12, x) replaces
    // lines[11], the first code line of the sample file. n must name an existing line.
    QList<QByteArray> lines = linesOf(file);
    lines[n - 1] = line;
    return joinLines(lines);
}

QByteArray withInserted(const QByteArray &file, int n, const QByteArray &line)
{
    // Line n and every line after it move down one. n equal to the line count plus one appends at
    // the end. The result always ends in CR LF.
    QList<QByteArray> lines = linesOf(file);
    lines.insert(n - 1, line);
    return joinLines(lines);
}

int byteSum(const QByteArray &b)
{
    // Each byte is added as unsigned, so bytes from 0x80 up, such as the Windows-1252 euro sign,
    // count 128 to 255 rather than a negative value.
    int s = 0;
    for (char c : b)
        s += static_cast<unsigned char>(c);
    return s;
}

QByteArray hex4(int v)
{
    // Gives upper-case hex, zero-padded on the left to four digits: hex4(1803) gives "70B" and
    // then "070B". rightJustified does not cut, so a sum above 0xFFFF would give five digits.
    return QByteArray::number(v, 16).toUpper().rightJustified(4, '0');
}

// A trigger line with a correct checksum, to test the checks behind it.
QByteArray triggerLine(const QByteArray &data)
{
    // Pads the data to 75 columns so the checksum fills columns 76 to 79. The sum is over the data
    // with its outer blanks trimmed. Data longer than 75 columns is not cut, so its checksum lands
    // further right.
    return data.leftJustified(75, ' ') + hex4(byteSum(data.trimmed()));
}

QByteArray codeLine(const QByteArray &data)
{
    // The sum covers only the first nine columns: the line address, opcode and operand fields and
    // the blank after them. The text after column 9 can therefore change without touching the
    // checksum.
    return data.leftJustified(75, ' ') + hex4(byteSum(data.left(9)));
}

MacroMemory sampleProgram()
{
    MacroMemory p = MacroMemory::standardProgram();
    p.setLine(0x40, 0xE5, 0xFF); // the longest texts, cut to fit
    p.setLine(0x41, 0xE9, 0x7F);
    p.setLine(0x42, 0x59, 0xFF);
    p.setLine(0x43, 0x5B, 0xFF);
    p.setLine(0x44, 0xC0, 0x1A);
    p.setLine(0x45, 0xA0, 0x05); // two blanks before the number
    p.setLine(0x46, 0xC6, 0x04); // "Alarm status " with its trailing blank
    // Opcode 0xFF lies outside the instruction table, so this line is written with the text
    // "ILLEGAL OPERATION".
    p.setLine(0x47, 0xFF, 0xFF);
    // 0x7F is the last line the writer puts in a file. Opcode 0x52 with operand 0x8C decodes as
    // all outlets on after 12 * 100 tenths, 120.0 seconds.
    p.setLine(0x7F, 0x52, 0x8C);
    for (quint8 l = 0; l < 0x10; ++l)
        p.setLine(l, 0x01, l); // never written to a file
    return p;
}

MacroTriggers sampleTriggers()
{
    // Eight triggers, one for each trigger line of the file. Each is name, page, address and
    // enabled flag. The names cover trailing blanks, the euro sign, a leading apostrophe, an
    // all-empty trigger, a tab, a full 14-character name, a leading blank, and a 14-character name
    // that starts with an apostrophe.
    return {{
        {QStringLiteral("Lights        "), QStringLiteral("3"), QStringLiteral("20"), true},
        {QStringLiteral("\u20ACuro"), QStringLiteral("127"), QStringLiteral("FF"), false},
        {QStringLiteral("'Quote"), QStringLiteral("0"), QStringLiteral("3A"), true},
        {QString(), QString(), QString(), false},
        {QStringLiteral("Tab\there"), QStringLiteral("5"), QStringLiteral("7E"), true},
        {QStringLiteral("ABCDEFGHIJKLMN"), QStringLiteral("12"), QStringLiteral("10"), false},
        {QStringLiteral(" lead"), QStringLiteral("1"), QStringLiteral("11"), true},
        {QStringLiteral("'Apostrophe 14"), QStringLiteral("9"), QStringLiteral("12"), true},
    }};
}

QByteArray sampleFile()
{
    // Only the bytes are kept and the writer's notes are dropped; fileRoundTrip checks that this
    // input yields none. Changeover decides the text of the 0xC0 line, as fileLayout expects.
    return writeMacroFile(sampleProgram(), sampleTriggers(), QStringLiteral("sample.sms"), UnitType::Changeover)
        .bytes;
}

// The smallest delay code that holds `tenths` tenths of a second.
quint8 smallestCode(int tenths)
{
    // Tries the four ranges of a delay code from finest up: 0 to 63 counts tenths, 64 + n counts n
    // seconds, 128 + n counts 10n seconds, and 192 + n counts 100n seconds. For example, 120
    // tenths gives 64 + 12 = 76, and 1000 tenths gives 128 + 10 = 138 rather than 193. The last
    // return is reached only for multiples of 1000 from 7000 up, which holds for every value
    // tenthsOf returns.
    if (tenths <= 63)
        return static_cast<quint8>(tenths);
    if (tenths % 10 == 0 && tenths / 10 <= 63)
        return static_cast<quint8>(64 + tenths / 10);
    if (tenths % 100 == 0 && tenths / 100 <= 63)
        return static_cast<quint8>(128 + tenths / 100);
    return static_cast<quint8>(192 + tenths / 1000);
}

int tenthsOf(quint8 code)
{
    // The low six bits are the count. Bit 0x40 multiplies it by 10 and bit 0x80 by 100, so with
    // both set the factor is 1000. 0xFF gives 63 * 1000 = 63000 tenths, shown as "6300.0", and
    // 0x8C gives 12 * 100 = 1200 tenths, 120.0 seconds.
    int c = code & 0x3F;
    if (code & 0x40)
        c *= 10;
    if (code & 0x80)
        c *= 100;
    return c;
}

} // namespace

// Qt Test runs each private slot in the order declared. A slot named X_data fills a table, and X
// then runs once per row, reading the columns with QFETCH.
class TestMacroCore : public QObject
{
    Q_OBJECT
private slots:
    void decode_data();
    void decode();
    void illegalOpcodes();
    void everyInstructionDecodes();
    void operandKind_data();
    void operandKind();
    void palette();
    void outletButtons();
    void decodeTime_data();
    void decodeTime();
    void encodeTime_data();
    void encodeTime();
    void encodeTimeIgnoresLocale();
    void timeRoundTrip();
    void outletList_data();
    void outletList();

    // The image slots check MacroMemory on its own, with no file involved.
    void imageLines();
    void standardProgram();

    // The file slots all build on sampleFile, so a change to the writer's layout shows up in
    // fileLayout and in the rows that copy or change sample lines.
    void fileLayout();
    void fileRoundTrip();
    void triggerValuesSaved_data();
    void triggerValuesSaved();
    void originalTriggerLines_data();
    void originalTriggerLines();
    void version1Fixture();
    void version2Fixture();
    void olderVersionsRead_data();
    void olderVersionsRead();
    void accepted_data();
    void accepted();
    void refused_data();
    void refused();
    void triggersDiffer_data();
    void triggersDiffer();
    void saveAndLoad();
    void saveFailureReported();
    void loadFailureReported();
};

void TestMacroCore::decode_data()
{
    QTest::addColumn<int>("opcode");
    QTest::addColumn<int>("operand");
    QTest::addColumn<UnitType>("unit");
    QTest::addColumn<QString>("text");
    const UnitType S = UnitType::SingleInlet;
    const UnitType T = UnitType::TwoInlet;
    const UnitType J = UnitType::Changeover;
    // Row names carry opcode, operand and unit number, so the three 0xC0 rows for different units
    // get distinct names. Expected texts are read as UTF-8.
    auto row = [](int op, int arg, UnitType u, const char *text) {
        QTest::addRow("%02X %02X unit%d", op, arg, static_cast<int>(u)) << op << arg << u << QString::fromUtf8(text);
    };
    // Opcode 0x00 ignores its operand: 0x7F still gives "Stop".
    row(0x00, 0x7F, S, "Stop");
    row(0x01, 0x1A, S, "Goto address 1A");
    row(0x01, 0x00, S, "Goto address 00");
    // Delay operands read as in tenthsOf: 0x05 is 0.5 seconds, and 0xFF is 63 * 1000 tenths,
    // 6300.0 seconds.
    row(0x02, 0x05, S, "Wait for 0.5 seconds");
    row(0x02, 0xFF, S, "Wait for 6300.0 seconds");
    row(0x03, 0x12, S, "GPI Disable");
    row(0x04, 0x00, S, "GPI Enable");
    row(0x05, 0x00, S, "GPI 1-4 interrupt address and inhibit reset");
    // In 0x10 to 0x4F the low nibble plus one is the outlet, so 0x10 is outlet 1 and 0x1F is
    // outlet 16. The high nibble picks the action: 0x1_ is off after a fixed delay, 0x2_ is on
    // after a fixed delay, 0x3_ is off skipping if already off, and 0x4_ is on skipping if already
    // on. The double blank before the outlet number is part of the expected text.
    row(0x10, 0x00, S, "Turn off outlet  1 after fixed delay of 0.0 seconds");
    row(0x1F, 0x8C, S, "Turn off outlet  16 after fixed delay of 120.0 seconds");
    row(0x23, 0x05, S, "Turn on outlet  4 after fixed delay of 0.5 seconds");
    row(0x2D, 0x7F, S, "Turn on outlet  14 after fixed delay of 63.0 seconds");
    // Operand 0x41 is 1 * 10 tenths, 1.0 seconds. Operand 0xC1 in the 0x40 row is 1 * 1000 tenths,
    // 100.0 seconds.
    row(0x30, 0x41, S, "Turn off outlet  1 after 1.0 seconds, skip if already off");
    row(0x3D, 0x05, S, "Turn off outlet  14 after 0.5 seconds, skip if already off");
    row(0x4D, 0x41, S, "Turn on outlet  14 after 1.0 seconds, skip if already on");
    row(0x40, 0xC1, S, "Turn on outlet  1 after 100.0 seconds, skip if already on");
    row(0x51, 0x0A, S, "All outlets off after fixed delay of 1.0 seconds");
    row(0x52, 0x3F, S, "All outlets on after fixed delay of 6.3 seconds");
    row(0x53, 0x00, S, "Reject serial/TCP requests for cycle timers");
    row(0x54, 0x00, S, "Accept serial/TCP requests for cycle timers");
    // Masks list one outlet per set bit from bit 0 up, counting from 9 for the "9 - 14"
    // instructions and from 1 for the "1 - 8" ones. So 0x05 gives 1 and 3, 0xFF counted from 9
    // gives 9 to 16, and an empty mask leaves just "( )".
    row(0x55, 0xFF, S, "Main (A) lock off 9 - 14 ( 9 - 10 - 11 - 12 - 13 - 14 - 15 - 16 )");
    row(0x56, 0x05, S, "Main (A) lock off 1 - 8 ( 1 - 3 )");
    row(0x56, 0x00, S, "Main (A) lock off 1 - 8 ( )");
    row(0x57, 0x01, S, "Main (A) latch on 9 - 14 ( 9 )");
    row(0x58, 0x80, S, "Main (A) latch on 1 - 8 ( 8 )");
    row(0x59, 0x3F, S, "Backup (B) lock off 9 - 14 ( 9 - 10 - 11 - 12 - 13 - 14 )");
    row(0x5A, 0x81, S, "Backup (B) lock off 1 - 8 ( 1 - 8 )");
    row(0x5B, 0x20, S, "Backup (B) latch on 9 - 14 ( 14 )");
    row(0x5C, 0xFF, S, "Backup (B) latch on 1 - 8 ( 1 - 2 - 3 - 4 - 5 - 6 - 7 - 8 )");
    row(0x5D, 0x00, S, "Reject serial/TCP changes to lock/latch");
    row(0x5E, 0x00, S, "Accept serial/TCP changes to lock/latch");
    row(0x60, 0x33, S, "Set GPI1 as low output");
    row(0x61, 0x00, S, "Set GPI1 as high output");
    row(0x62, 0x20, S, "Set GPI1 as input, low interrupt address 20");
    row(0x63, 0x7F, S, "Set GPI1 as input, high interrupt address 7F");
    row(0x64, 0x05, S, "Inhibit GPI1 interrupt for 0.5 seconds");
    row(0x70, 0x00, S, "Set GPI2 as low output");
    row(0x71, 0x00, S, "Set GPI2 as high output");
    row(0x72, 0x10, S, "Set GPI2 as input, low interrupt address 10");
    row(0x83, 0x2B, S, "Set GPI3 as input, high interrupt address 2B");
    row(0x84, 0x8C, S, "Inhibit GPI3 interrupt for 120.0 seconds");
    row(0x90, 0x00, S, "Set GPI4 as low output");
    row(0x94, 0xFF, S, "Inhibit GPI4 interrupt for 6300.0 seconds");
    row(0xA0, 0x05, S, "Load counter 1 with  5");
    row(0xA0, 0xFF, S, "Load counter 1 with  255");
    row(0xA1, 0x30, S, "Decrement counter 1, if zero goto address 30");
    row(0xA2, 0xFF, S, "Increment counter 1, if 255 goto address FF");
    row(0xB0, 0x00, S, "Load counter 2 with  0");
    row(0xB1, 0x7E, S, "Decrement counter 2, if zero goto address 7E");
    row(0xB2, 0x11, S, "Increment counter 2, if 255 goto address 11");
    // These are the only rows whose text depends on the unit. Changeover names change over and
    // change back; the other two unit types name supply loss and supply resume.
    row(0xC0, 0x1A, J, "Set change over interrupt address to 1A");
    row(0xC0, 0x1A, S, "Set supply loss interrupt address to 1A");
    row(0xC0, 0x1A, T, "Set supply loss interrupt address to 1A");
    row(0xC1, 0x2B, J, "Set change back interrupt address to 2B");
    row(0xC1, 0x2B, S, "Set supply resume interrupt address to 2B");
    row(0xC1, 0x2B, T, "Set supply resume interrupt address to 2B");
    row(0xC2, 0x10, S, "Main supply sense allowable off time  16 samples");
    row(0xC3, 0x00, S, "Reserve supply sense allowable off time  0 samples");
    row(0xC4, 0x64, S, "Change back phase window  100 samples");
    row(0xC5, 0x03, S, "Change back delay  3 x10 seconds");
    // 0xC6 names a mode for operands 0 to 3. Operands 4 and up leave only "Alarm status " with its
    // trailing blank.
    row(0xC6, 0x00, S, "Alarm status Silent");
    row(0xC6, 0x01, S, "Alarm status Beep only");
    row(0xC6, 0x02, S, "Alarm status Flash only");
    row(0xC6, 0x03, S, "Alarm status Flash and Beep");
    row(0xC6, 0x04, S, "Alarm status ");
    row(0xC6, 0xFF, S, "Alarm status ");
    // 0xC7 names a preference for operands 1 to 5. Operands 0 and 6 leave the text ending after
    // the colon and its blank.
    row(0xC7, 0x00, S, "Preferred Supply: ");
    row(0xC7, 0x01, S, "Preferred Supply: A sync");
    row(0xC7, 0x02, S, "Preferred Supply: B sync");
    row(0xC7, 0x03, S, "Preferred Supply: No preference");
    row(0xC7, 0x04, S, "Preferred Supply: A non sync");
    row(0xC7, 0x05, S, "Preferred Supply: B non sync");
    row(0xC7, 0x06, S, "Preferred Supply: ");
    row(0xD2, 0x1A, S, "Set on/off switch on interrupt address 1A");
    row(0xD3, 0x2A, S, "Set on/off switch off interrupt address 2A");
    row(0xD4, 0x41, S, "Inhibit on/off switch for 1.0 seconds");
    row(0xE5, 0x7F, S, "Main (A) control inhibit 9 - 14 ( 9 - 10 - 11 - 12 - 13 - 14 - 15 )");
    row(0xE6, 0x03, S, "Main (A) control inhibit 1 - 8 ( 1 - 2 )");
    row(0xE7, 0x80, S, "Main (A) macro inhibit ( 8 )");
    row(0xE8, 0xFF, S, "Main (A) web misc not used");
    row(0xE9, 0x40, S, "Back (B) control inhibit 9 - 14 ( 15 )");
    row(0xEA, 0x10, S, "Back (B) control inhibit 1 - 8 ( 5 )");
    row(0xEB, 0x01, S, "Back (B) macro inhibit ( 1 )");
    row(0xEC, 0x55, S, "Back (B) web misc not used");
    // Every opcode outside the table gives this one text, whatever the operand or unit.
    row(0x06, 0x00, S, "ILLEGAL OPERATION");
    row(0x50, 0x00, S, "ILLEGAL OPERATION");
    row(0x5F, 0x00, S, "ILLEGAL OPERATION");
    row(0x65, 0x05, S, "ILLEGAL OPERATION");
    row(0xFF, 0xFF, J, "ILLEGAL OPERATION");
}

void TestMacroCore::decode()
{
    QFETCH(int, opcode);
    QFETCH(int, operand);
    QFETCH(UnitType, unit);
    QFETCH(QString, text);
    // The columns are int, so both are cast back to the quint8 that CmdDecode takes.
    QCOMPARE(CmdDecode(static_cast<quint8>(opcode), static_cast<quint8>(operand), unit), text);
}

void TestMacroCore::illegalOpcodes()
{
    // Every opcode outside the instruction table, whatever its operand.
    const std::pair<int, int> ranges[] = {{0x06, 0x0F}, {0x50, 0x50}, {0x5F, 0x5F}, {0x65, 0x6F},
                                          {0x75, 0x7F}, {0x85, 0x8F}, {0x95, 0x9F}, {0xA3, 0xAF},
                                          {0xB3, 0xBF}, {0xC8, 0xD1}, {0xD5, 0xE4}, {0xED, 0xFF}};
    // The ranges are inclusive, so {0x50, 0x50} adds one opcode and {0x06, 0x0F} adds ten.
    std::set<int> illegal;
    for (auto [first, last] : ranges)
        for (int op = first; op <= last; ++op)
            illegal.insert(op);
    // All 65536 pairs are decoded with Changeover. An illegal opcode must give the illegal text
    // for every operand, and a legal opcode for none.
    for (int op = 0; op < 256; ++op) {
        const auto o = static_cast<quint8>(op);
        for (int arg = 0; arg < 256; ++arg) {
            const bool isIllegal =
                CmdDecode(o, static_cast<quint8>(arg), UnitType::Changeover) == QLatin1String("ILLEGAL OPERATION");
            // std::set::count is 0 or 1 here, compared with the bool. QFAIL names the pair in hex
            // so the first mismatch shows which one it was.
            if (isIllegal != illegal.count(op))
                QFAIL(qPrintable(QStringLiteral("opcode %1 operand %2").arg(op, 2, 16).arg(arg, 2, 16)));
        }
        // Illegal opcodes must also report no operand kind and no mask group.
        if (illegal.count(op)) {
            QCOMPARE(macro::operandKind(o), OperandKind::None);
            QCOMPARE(maskGroup(o), 0);
        }
    }
}

void TestMacroCore::everyInstructionDecodes()
{
    // All 65536 instructions for each unit type: a text, single-line, and the
    // unit type changes only the two interrupt instructions 0xC0 and 0xC1.
    for (int op = 0; op < 256; ++op) {
        for (int arg = 0; arg < 256; ++arg) {
            const auto o = static_cast<quint8>(op);
            const auto a = static_cast<quint8>(arg);
            const QString single = CmdDecode(o, a, UnitType::SingleInlet);
            const QString twoInlet = CmdDecode(o, a, UnitType::TwoInlet);
            const QString changeover = CmdDecode(o, a, UnitType::Changeover);
            QVERIFY(!single.isEmpty());
            QVERIFY(!single.contains(QLatin1Char('\n')));
            // The two inlet types must give identical texts for every one of the 65536 pairs.
            QCOMPARE(twoInlet, single);
            // The test is a bool inequality. It fails both when some other opcode's text depends
            // on the unit and when 0xC0 or 0xC1 does not depend on it.
            if ((single != changeover) != (op == 0xC0 || op == 0xC1))
                QFAIL(qPrintable(QStringLiteral("unit type changes opcode %1").arg(op, 2, 16)));
        }
    }
}

void TestMacroCore::operandKind_data()
{
    QTest::addColumn<int>("opcode");
    QTest::addColumn<OperandKind>("kind");
    QTest::addColumn<int>("group");
    // The group is 0 for opcodes without an outlet mask, 1 for masks counted from outlet 1, and 2
    // for masks counted from outlet 9.
    auto row = [](int op, OperandKind k, int g) { QTest::addRow("%02X", op) << op << k << g; };
    row(0x00, OperandKind::None, 0);
    row(0x01, OperandKind::LineAddress, 0);
    row(0x02, OperandKind::Time, 0);
    row(0x05, OperandKind::None, 0);
    row(0x10, OperandKind::Time, 0);
    // 0x10 and 0x4F are the two ends of the outlet block, and both take a delay.
    row(0x4F, OperandKind::Time, 0);
    row(0x51, OperandKind::Time, 0);
    row(0x53, OperandKind::None, 0);
    row(0x55, OperandKind::OutletMask, 2);
    row(0x5C, OperandKind::OutletMask, 1);
    row(0x61, OperandKind::None, 0);
    row(0x72, OperandKind::LineAddress, 0);
    row(0x93, OperandKind::LineAddress, 0);
    row(0x84, OperandKind::Time, 0);
    row(0xA0, OperandKind::Number, 0);
    row(0xB2, OperandKind::LineAddress, 0);
    row(0xC1, OperandKind::LineAddress, 0);
    row(0xC5, OperandKind::Number, 0);
    row(0xC6, OperandKind::AlarmMode, 0);
    row(0xC7, OperandKind::InletPreference, 0);
    row(0xD4, OperandKind::Time, 0);
    row(0xE5, OperandKind::OutletMask, 2);
    row(0xE7, OperandKind::OutletMask, 1);
    row(0xE8, OperandKind::OutletMask, 1);
    row(0xE9, OperandKind::OutletMask, 2);
    row(0xEC, OperandKind::OutletMask, 1);
}

void TestMacroCore::operandKind()
{
    QFETCH(int, opcode);
    QFETCH(OperandKind, kind);
    QFETCH(int, group);
    const auto o = static_cast<quint8>(opcode);
    QCOMPARE(macro::operandKind(o), kind);
    QCOMPARE(maskGroup(o), group);

    // The kind says how the text shows the operand.
    for (int arg = 0; arg < 256; ++arg) {
        const auto a = static_cast<quint8>(arg);
        const QString text = CmdDecode(o, a, UnitType::Changeover);
        switch (kind) {
        case OperandKind::None:
            // With no operand, every operand must give the same text as operand 0.
            QCOMPARE(text, CmdDecode(o, 0, UnitType::Changeover));
            break;
        case OperandKind::Time:
            // For example, opcode 0xD4 with operand 0x41 must contain " 1.0 seconds".
            QVERIFY(text.contains(QLatin1Char(' ') + DecodeTimeByte(a) + QLatin1String(" seconds")));
            break;
        case OperandKind::LineAddress:
            // ByteToHex gives two hex digits, so the text ends like "Goto address 1A".
            QVERIFY(text.endsWith(QLatin1Char(' ') + FunctionsAndSubs::ByteToHex(a)));
            break;
        case OperandKind::Number:
            // A number follows two blanks, as in "Load counter 1 with  5". contains is used rather
            // than endsWith because 0xC5 goes on with " x10 seconds".
            QVERIFY(text.contains(QLatin1String("  ") + QString::number(arg)));
            break;
        case OperandKind::OutletMask:
            // 0xE8 and 0xEC end in "web misc not used" with no list, so only the other mask
            // opcodes are checked. FormatOutletList already starts with a blank, so mask 0x03 in
            // group 1 ends with " ( 1 - 2 )".
            if (opcode != 0xE8 && opcode != 0xEC)
                QVERIFY(text.endsWith(QLatin1String(" (") + FormatOutletList(a, group) + QLatin1String(" )")));
            break;
        case OperandKind::AlarmMode:
        // These two kinds get no check on the shape of their text.
        case OperandKind::InletPreference:
            break;
        }
    }
}

void TestMacroCore::palette()
{
    // paletteEntries gives a container whose size is a size_t, hence the cast in the compare.
    const auto entries = paletteEntries();
    QCOMPARE(entries.size(), size_t(62));
    const std::set<int> zero = {0x00, 0x03, 0x04, 0x60, 0x61, 0x70, 0x71, 0x80, 0x81, 0x90, 0x91};
    int last = -1;
    for (const PaletteEntry &e : entries) {
        // last starts at -1 and must rise strictly, so the entries are sorted and no opcode
        // appears twice.
        QVERIFY2(e.opcode > last, "in opcode order, each once");
        last = e.opcode;
        // The palette offers only legal opcodes. Decoding with operand 0 is enough, since
        // illegalOpcodes shows legality does not depend on the operand.
        QVERIFY(CmdDecode(e.opcode, 0, UnitType::Changeover) != QLatin1String("ILLEGAL OPERATION"));
        // Neither 0x05 nor the two "web misc" masks are offered, and neither is the outlet block
        // 0x10 to 0x4F, whose opcodes outletOpcode builds instead.
        QVERIFY(e.opcode != 0x05 && e.opcode != 0xE8 && e.opcode != 0xEC);
        QVERIFY(e.opcode < 0x10 || e.opcode > 0x4F);
        // Exactly the opcodes in the zero set may use OperandSource::Zero.
        QCOMPARE(e.source == OperandSource::Zero, zero.count(e.opcode) == 1);
        // Group1 and Group2 sources map to mask groups 1 and 2, and every other source maps to 0.
        // The result must agree with maskGroup.
        const int group = e.source == OperandSource::Group1 ? 1 : e.source == OperandSource::Group2 ? 2 : 0;
        QCOMPARE(group, maskGroup(e.opcode));
    }
    // The caption is read as Latin-1. An opcode missing from the palette gives an empty string, so
    // its compare fails instead of reading past the list.
    auto caption = [&](int op) {
        for (const PaletteEntry &e : entries)
            if (e.opcode == op)
                return QString::fromLatin1(e.caption);
        return QString();
    };
    QCOMPARE(caption(0x71), QStringLiteral("GPI12 HIGH"));
    QCOMPARE(caption(0x91), QStringLiteral("GPI14 HIGH"));
    QCOMPARE(caption(0xE7), QStringLiteral("MAIN (A)  MACROS"));
    QCOMPARE(caption(0xC5), QStringLiteral("CH. BACK DELAY"));
    QCOMPARE(caption(0xC0), QStringLiteral("CHANGE OVER INT"));
}

void TestMacroCore::outletButtons()
{
    // The expected codes follow the decode table. A true first argument picks a turn-on block, a
    // true second argument picks the fixed-delay block, and the third is the outlet counted from
    // 0. So (true, false, 13) is 0x40 + 13 = 0x4D, outlet 14 on, skipping if already on.
    QCOMPARE(outletOpcode(true, true, 0), quint8(0x20));
    QCOMPARE(outletOpcode(true, false, 13), quint8(0x4D));
    QCOMPARE(outletOpcode(false, true, 3), quint8(0x13));
    QCOMPARE(outletOpcode(false, false, 13), quint8(0x3D));
}

void TestMacroCore::decodeTime_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("text");
    // A zero count gives 0.0 whatever the scale bits. 0xBF is 63 * 100 = 6300 tenths, "630.0", and
    // there is always one decimal.
    const std::pair<int, const char *> rows[] = {
        {0x00, "0.0"},  {0x40, "0.0"},   {0x80, "0.0"},   {0xC0, "0.0"},    {0x01, "0.1"},   {0x05, "0.5"},
        {0x0A, "1.0"},  {0x0B, "1.1"},   {0x3F, "6.3"},   {0x41, "1.0"},    {0x7F, "63.0"},  {0x81, "10.0"},
        {0x8C, "120.0"}, {0xBF, "630.0"}, {0xC1, "100.0"}, {0xFF, "6300.0"},
    };
    for (auto [code, text] : rows)
        QTest::addRow("%02X", code) << code << QString::fromLatin1(text);
}

void TestMacroCore::decodeTime()
{
    QFETCH(int, code);
    QFETCH(QString, text);
    QCOMPARE(DecodeTimeByte(static_cast<quint8>(code)), text);
}

void TestMacroCore::encodeTime_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("code");
    // Traces of the expected codes. "6.35" is 63.5 tenths, rounded to 64 and too large for tenths;
    // 6.4 seconds then rounds to 6, giving 64 + 6 = 70, which is 6.0 seconds. "63.5" is 635
    // tenths, 63.5 seconds rounds to 64, and 6.4 tens rounds to 6, so 128 + 6 = 134, which is 60.0
    // seconds. "635" rounds through 64 hundreds to 6 thousands, giving 192 + 6 = 198.
    const std::pair<const char *, int> rows[] = {
        // each step rounds what the step before rounded
        {"6.3", 63},    {"6.35", 70},   {"6.4", 70},     {"6.5", 71},     {"63.4", 127},  {"63.5", 134},
        {"64.4", 134},  {"64.5", 135},  {"64.9", 135},   {"65", 135},     {"634", 191},   {"635", 198},
        {"6300", 255},  {"99999999999999999999", 255},   {"0.04", 0},     {"0.05", 1},    {"0.25", 3},
        {"0.049", 0},   {"1.0", 0x0A},  {"60.0", 0x7C},  {"500.0", 0xB2}, {"120.0", 0x8C},
        // the leading number only, read leniently
        {"", 0},        {"abc", 0},     {"  12.5s", 77}, {".5", 5},       {"1,5", 10},    {"1e2", 10},
        {"+2", 20},     {"3.", 30},     {"7.2.9", 71},
        // a negative time is no delay
        {"-5", 0},      {"-0.1", 0},
    };
    // "0.049" gives 0 rather than 1, because 0.49 tenths is rounded once. "  12.5s" skips the
    // leading blanks and stops at the letter: 125 tenths, then 12.5 seconds rounds to 13, giving
    // 64 + 13 = 77. "1,5" and "1e2" stop at the comma or the e, giving 1 second, code 10. "7.2.9"
    // stops at the second point: 72 tenths, 7 seconds, code 71.
    for (auto [text, code] : rows)
        QTest::addRow("[%s]", text) << QString::fromLatin1(text) << code;
}

void TestMacroCore::encodeTime()
{
    QFETCH(QString, text);
    QFETCH(int, code);
    // EncodeTimeByte returns a quint8; the cast lets QCOMPARE compare two ints.
    QCOMPARE(int(EncodeTimeByte(text)), code);
}

void TestMacroCore::encodeTimeIgnoresLocale()
{
    const QLocale before;
    // The German default writes decimals with a comma, yet "1.5" must still encode as 15 tenths
    // and 0x05 must still show "0.5".
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const quint8 code = EncodeTimeByte(QStringLiteral("1.5"));
    const QString shown = DecodeTimeByte(0x05);
    // The locale is restored before the compares. A failing QCOMPARE returns from the slot, and a
    // German default would otherwise carry over into later slots.
    QLocale::setDefault(before);
    QCOMPARE(int(code), 15);
    QCOMPARE(shown, QStringLiteral("0.5"));
}

void TestMacroCore::timeRoundTrip()
{
    // The shown time of every code encodes to the smallest code of that time.
    for (int b = 0; b < 256; ++b) {
        const auto code = static_cast<quint8>(b);
        // The re-encoded code must hold the same tenths and be the smallest code for them. 0x86 is
        // 6 * 100 = 600 tenths, "60.0", which re-encodes as 60 seconds: 64 + 60 = 0x7C.
        const quint8 again = EncodeTimeByte(DecodeTimeByte(code));
        QCOMPARE(tenthsOf(again), tenthsOf(code));
        QCOMPARE(again, smallestCode(tenthsOf(code)));
    }
    // 0x41 shows "1.0", 10 tenths, which fits the tenths range as 0x0A. 0xC5 is 5 * 1000 = 5000
    // tenths, "500.0", which is 50 tens of seconds: 128 + 50 = 0xB2.
    QCOMPARE(EncodeTimeByte(DecodeTimeByte(0x41)), quint8(0x0A));
    QCOMPARE(EncodeTimeByte(DecodeTimeByte(0x86)), quint8(0x7C));
    QCOMPARE(EncodeTimeByte(DecodeTimeByte(0xC5)), quint8(0xB2));
}

void TestMacroCore::outletList_data()
{
    QTest::addColumn<int>("mask");
    QTest::addColumn<int>("group");
    QTest::addColumn<QString>("text");
    // Each list starts with a blank and joins the numbers with " - ". An empty mask gives an empty
    // string, not a lone blank.
    QTest::newRow("group 1, 1 and 3") << 0x05 << 1 << QStringLiteral(" 1 - 3");
    QTest::newRow("group 2, 9") << 0x01 << 2 << QStringLiteral(" 9");
    QTest::newRow("group 2, all") << 0xFF << 2 << QStringLiteral(" 9 - 10 - 11 - 12 - 13 - 14 - 15 - 16");
    QTest::newRow("none") << 0x00 << 2 << QString();
    QTest::newRow("group 1, 8") << 0x80 << 1 << QStringLiteral(" 8");
    // Group 0 numbers outlets like group 1, so bit 1 is outlet 2.
    QTest::newRow("other group counts 1") << 0x02 << 0 << QStringLiteral(" 2");
}

void TestMacroCore::outletList()
{
    QFETCH(int, mask);
    QFETCH(int, group);
    QFETCH(QString, text);
    QCOMPARE(FormatOutletList(static_cast<quint8>(mask), group), text);
}

void TestMacroCore::imageLines()
{
    MacroMemory m;
    m.setLine(0x10, 0xC6, 0x03);
    m.setLine(0xFF, 0x12, 0x34);
    QCOMPARE(m.byte(0x20), quint8(0xC6));
    QCOMPARE(m.byte(0x21), quint8(0x03));
    QCOMPARE(m.byte(510), quint8(0x12));
    QCOMPARE(m.byte(511), quint8(0x34));
    QCOMPARE(m.opcode(0xFF), quint8(0x12));
    QCOMPARE(m.operand(0x10), quint8(0x03));

    // Outside the image: reads 0, writes nothing.
    const MacroMemory before = m;
    // Indexes below 0 or past the image are ignored on write. The whole-image compare relies on
    // MacroMemory's equality operator.
    m.setByte(-1, 1);
    m.setByte(512, 1);
    QCOMPARE(m, before);
    QCOMPARE(m.byte(-1), quint8(0));
    QCOMPARE(m.byte(512), quint8(0));

    // CLEAR MEMORY empties lines 0x00 to 0x7F.
    for (int i = 0; i < MacroMemory::kSize; ++i)
        m.setByte(i, 0xAA);
    m.clear();
    for (int i = 0; i < MacroMemory::kSize; ++i)
        QCOMPARE(m.byte(i), quint8(i < 256 ? 0 : 0xAA));
}

void TestMacroCore::standardProgram()
{
    const MacroMemory p = MacroMemory::standardProgram();
    // Lines are decoded as SingleInlet, so any 0xC0 or 0xC1 line would read as supply loss or
    // supply resume.
    auto text = [&](int line) {
        return CmdDecode(p.opcode(static_cast<quint8>(line)), p.operand(static_cast<quint8>(line)),
                         UnitType::SingleInlet);
    };
    QCOMPARE(text(0x10), QStringLiteral("Alarm status Flash and Beep"));
    QCOMPARE(text(0x11), QStringLiteral("GPI Disable"));
    // The two switch interrupt addresses, 1A and 2A, point at the starts of the on and off blocks
    // checked below.
    QCOMPARE(text(0x12), QStringLiteral("Set on/off switch on interrupt address 1A"));
    QCOMPARE(text(0x13), QStringLiteral("Set on/off switch off interrupt address 2A"));
    QCOMPARE(text(0x14), QStringLiteral("GPI Enable"));
    for (int k = 0; k < 14; ++k) {
        QCOMPARE(text(0x1A + k),
                 QStringLiteral("Turn on outlet  %1 after 0.5 seconds, skip if already on").arg(k + 1));
        QCOMPARE(text(0x2A + k),
                 QStringLiteral("Turn off outlet  %1 after 0.5 seconds, skip if already off").arg(14 - k));
    }
    // The program covers 0x10 to 0x14, 0x1A to 0x27 and 0x2A to 0x37. Every other of the 256 lines
    // must be opcode 0 with operand 0.
    const std::set<int> used = {0x10, 0x11, 0x12, 0x13, 0x14};
    for (int line = 0; line < 256; ++line) {
        const bool program = used.count(line) || (line >= 0x1A && line <= 0x27) || (line >= 0x2A && line <= 0x37);
        if (!program) {
            QCOMPARE(p.opcode(static_cast<quint8>(line)), quint8(0));
            QCOMPARE(p.operand(static_cast<quint8>(line)), quint8(0));
        }
    }
}

void TestMacroCore::fileLayout()
{
    // 123 lines: the header, "'Macro Triggers", eight trigger lines, "'Macro Code", and 112 code
    // lines for 0x10 to 0x7F. That gives 1 + 1 + 8 + 1 + 112.
    const QList<QByteArray> lines = linesOf(sampleFile());
    QVERIFY(sampleFile().endsWith("\r\n"));
    QCOMPARE(sampleFile().count("\r\n"), 123);
    QCOMPARE(lines.size(), 123);
    QCOMPARE(lines[0], QByteArray("'Norvanta Version 3 macro file - sample.sms"));
    QCOMPARE(lines[1], QByteArray("'Macro Triggers"));
    QCOMPARE(lines[10], QByteArray("'Macro Code"));
    // Checksums over the Windows-1252 bytes, the euro sign counting 0x80.
    QCOMPARE(lines[2], QByteArray("Lights         3 20 Enabled").leftJustified(75, ' ') + "070B");
    QCOMPARE(lines[3], QByteArray("\x80uro           127 FF Disabled").leftJustified(75, ' ') + "07B4");
    // A name starting with an apostrophe is written from column 2 after a blank, so the line does
    // not begin like a comment.
    QCOMPARE(lines[4].left(27), QByteArray(" 'Quote        0 3A Enabled"));
    // The empty trigger is written as a blank name, page 0, address 00, Disabled.
    QCOMPARE(lines[5].left(28), QByteArray("               0 00 Disabled"));
    // A name filling all 14 columns keeps its apostrophe in column 1.
    QCOMPARE(lines[9], QByteArray("'Apostrophe 14 9 12 Enabled").leftJustified(75, ' ')
                           + hex4(byteSum("'Apostrophe 14 9 12 Enabled")));
    // A code line holds the line address, opcode and operand in hex, then the decoded text after
    // an apostrophe. 019D is the sum of "10 C6 03 " only.
    QCOMPARE(lines[11], QByteArray("10 C6 03 'Alarm status Flash and Beep").leftJustified(75, ' ') + "019D");
    // The decoded text "Load counter 1 with  5" has two blanks, but the file holds one. The check
    // at the end of the loop allows no double blank anywhere inside a code line's data.
    QCOMPARE(lines[11 + 0x45 - 0x10].left(32), QByteArray("45 A0 05 'Load counter 1 with 5 "));
    // The sample is written for Changeover, so 0xC0 uses the change over text.
    QCOMPARE(lines[11 + 0x44 - 0x10].left(49), QByteArray("44 C0 1A 'Set change over interrupt address to 1A"));
    // The longest text, cut so the checksum stays in columns 76-79.
    QCOMPARE(lines[11 + 0x40 - 0x10],
             QByteArray("40 E5 FF 'Main (A) control inhibit 9 - 14 ( 9 - 10 - 11 - 12 - 13 - 14 - 15")
                 + hex4(byteSum("40 E5 FF ")));
    // Every line from index 2 on, apart from the "'Macro Code" heading, is 79 columns. Code lines
    // begin with their own address, 0x10 at index 11 and counting up.
    for (int i = 2; i < lines.size(); ++i) {
        if (i == 10)
            continue;
        QCOMPARE(lines[i].size(), 79);
        if (i >= 11) {
            QCOMPARE(lines[i].left(2), FunctionsAndSubs::ByteToHex(static_cast<quint8>(0x10 + i - 11)).toLatin1());
            QVERIFY2(!lines[i].left(75).trimmed().contains("  "), lines[i].constData());
        }
    }
}

void TestMacroCore::fileRoundTrip()
{
    // The writer is given a path with folders, yet the bytes must equal sampleFile, written with
    // the bare name. So the header holds the file name only.
    const MacroFileWriteResult first =
        writeMacroFile(sampleProgram(), sampleTriggers(), QStringLiteral("/some/folder/sample.sms"),
                       UnitType::Changeover);
    QVERIFY(first.notes.isEmpty());
    QCOMPARE(first.bytes, sampleFile());

    MacroMemory base;
    base.setLine(0x05, 0x77, 0x88);
    const MacroFileReadResult read = readMacroFile(first.bytes, base);
    QVERIFY2(read.ok(), qPrintable(read.error.text));
    const MacroFileContents &c = *read.contents;
    QCOMPARE(c.version, 3);
    QVERIFY(c.hasTriggers);

    // Lines 0x10 to 0x7F from the file, the lines below from the base.
    MacroMemory expected = sampleProgram();
    for (quint8 l = 0; l < 0x10; ++l)
        expected.setLine(l, base.opcode(l), base.operand(l));
    QCOMPARE(c.program, expected);

    // Reading trims the padded name to "Lights", drops the leading blank of " lead", and fills the
    // empty trigger's page and address as "0" and "00". "'Quote" keeps its apostrophe, although it
    // is written from column 2.
    const MacroTriggers want = {{
        {QStringLiteral("Lights"), QStringLiteral("3"), QStringLiteral("20"), true},
        {QStringLiteral("\u20ACuro"), QStringLiteral("127"), QStringLiteral("FF"), false},
        {QStringLiteral("'Quote"), QStringLiteral("0"), QStringLiteral("3A"), true},
        {QString(), QStringLiteral("0"), QStringLiteral("00"), false},
        {QStringLiteral("Tab\there"), QStringLiteral("5"), QStringLiteral("7E"), true},
        {QStringLiteral("ABCDEFGHIJKLMN"), QStringLiteral("12"), QStringLiteral("10"), false},
        {QStringLiteral("lead"), QStringLiteral("1"), QStringLiteral("11"), true},
        {QStringLiteral("'Apostrophe 14"), QStringLiteral("9"), QStringLiteral("12"), true},
    }};
    // The triggers are compared field by field, so a failure names the field that differs.
    for (size_t k = 0; k < want.size(); ++k) {
        QCOMPARE(c.triggers[k].name, want[k].name);
        QCOMPARE(c.triggers[k].page, want[k].page);
        QCOMPARE(c.triggers[k].address, want[k].address);
        QCOMPARE(c.triggers[k].enabled, want[k].enabled);
    }

    // Written again from what was read: the same bytes.
    const MacroFileWriteResult second =
        writeMacroFile(c.program, c.triggers, QStringLiteral("sample.sms"), UnitType::Changeover);
    QCOMPARE(second.bytes, first.bytes);
}

void TestMacroCore::triggerValuesSaved_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("nameBack");
    QTest::addColumn<QString>("pageBack");
    QTest::addColumn<QString>("addressBack");
    QTest::addColumn<QString>("note");
    // s reads each literal as UTF-8, so multibyte sequences become single characters before the
    // writer encodes them.
    auto s = [](const char *t) { return QString::fromUtf8(t); };
    // The columns hold what is given to the writer, what the reader gives back, and the start of
    // the one expected note, or empty for none. Notes count triggers from 1, so triggers[0] is
    // "Macro 1".
    QTest::newRow("apostrophe in front") << s("'Quote") << s("1") << s("20") << s("'Quote") << s("1") << s("20")
                                         << QString();
    QTest::newRow("apostrophe, 14 characters") << s("'ABCDEFGHIJKLM") << s("1") << s("20") << s("'ABCDEFGHIJKLM")
                                               << s("1") << s("20") << QString();
    // Names longer than 14 characters are cut to 14 with a note, and a leading apostrophe counts
    // among the 14.
    QTest::newRow("apostrophe, cut to 14 characters") << s("'ABCDEFGHIJKLMNO") << s("1") << s("20")
                                                      << s("'ABCDEFGHIJKLM") << s("1") << s("20")
                                                      << s("Macro 1: the name was cut");
    QTest::newRow("14 characters") << s("ABCDEFGHIJKLMN") << s("1") << s("20") << s("ABCDEFGHIJKLMN") << s("1")
                                   << s("20") << QString();
    QTest::newRow("apostrophe alone") << s("'") << s("1") << s("20") << s("'") << s("1") << s("20") << QString();
    // LF or CR would split the line, so each is saved as a blank, with a note.
    QTest::newRow("line feed") << s("A\nB") << s("1") << s("20") << s("A B") << s("1") << s("20")
                               << s("Macro 1: a line break");
    QTest::newRow("carriage return") << s("A\rB") << s("1") << s("20") << s("A B") << s("1") << s("20")
                                     << s("Macro 1: a line break");
    // Other control characters are saved as they are and read back unchanged, without a note.
    QTest::newRow("other controls kept") << s("\t\x01\x1a\x7f|\xc2\x81\t") << s("1") << s("20")
                                         << s("\t\x01\x1a\x7f|\xc2\x81\t") << s("1") << s("20") << QString();
    // A character with no Windows-1252 code is saved as '?', with a note.
    QTest::newRow("no code") << s("\xce\xa9hm") << s("1") << s("20") << s("?hm") << s("1") << s("20")
                             << s("Macro 1: a character");
    QTest::newRow("too long") << s("ABCDEFGHIJKLMNOP") << s("1") << s("20") << s("ABCDEFGHIJKLMN") << s("1")
                              << s("20") << s("Macro 1: the name was cut");
    // An empty page and address are saved as 0 and 00, without a note.
    QTest::newRow("empty page and address") << s("n") << QString() << QString() << s("n") << s("0") << s("00")
                                            << QString();
    // The page is read for its leading number, so " 7x" gives 7. The address is saved in upper
    // case.
    QTest::newRow("page text read leniently") << s("n") << s(" 7x") << s("7e") << s("n") << s("7") << s("7E")
                                              << QString();
    // A page above 127 is saved as 127, with a note.
    QTest::newRow("page out of range") << s("n") << s("200") << s("10") << s("n") << s("127") << s("10")
                                       << s("Macro 1: the page");
    // A one-digit address is saved as 00, without a note.
    QTest::newRow("address not hex") << s("n") << s("0") << s("5") << s("n") << s("0") << s("00") << QString();
}

void TestMacroCore::triggerValuesSaved()
{
    QFETCH(QString, name);
    QFETCH(QString, page);
    QFETCH(QString, address);
    QFETCH(QString, nameBack);
    QFETCH(QString, pageBack);
    QFETCH(QString, addressBack);
    QFETCH(QString, note);
    MacroTriggers triggers;
    // Only trigger 0 is set, and the other seven keep MacroTriggers' defaults.
    triggers[0] = {name, page, address, true};
    const MacroFileWriteResult w =
        writeMacroFile(MacroMemory(), triggers, QStringLiteral("t.sms"), UnitType::SingleInlet);
    // An empty note column means no note at all. Otherwise there must be exactly one note,
    // beginning with the expected text.
    if (note.isEmpty()) {
        QVERIFY2(w.notes.isEmpty(), qPrintable(w.notes.join(QLatin1Char('\n'))));
    } else {
        QCOMPARE(w.notes.size(), 1);
        QVERIFY2(w.notes.first().startsWith(note), qPrintable(w.notes.first()));
    }
    const MacroFileReadResult r = readMacroFile(w.bytes, MacroMemory());
    QVERIFY2(r.ok(), qPrintable(r.error.text));
    QCOMPARE(r.contents->triggers[0].name, nameBack);
    QCOMPARE(r.contents->triggers[0].page, pageBack);
    QCOMPARE(r.contents->triggers[0].address, addressBack);
    QVERIFY(r.contents->triggers[0].enabled);
    // No name, however it is changed, adds or removes a line.
    QCOMPARE(linesOf(w.bytes).size(), 123);
    // Saved again from what was read: the same bytes, nothing more to note.
    const MacroFileWriteResult again =
        writeMacroFile(MacroMemory(), r.contents->triggers, QStringLiteral("t.sms"), UnitType::SingleInlet);
    QCOMPARE(again.bytes, w.bytes);
    QVERIFY(again.notes.isEmpty());
}

void TestMacroCore::originalTriggerLines_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<MacroTrigger>("trigger");
    auto t = [](const QString &name, const char *page, const char *address, bool on) {
        return MacroTrigger{name, QString::fromLatin1(page), QString::fromLatin1(address), on};
    };
    QTest::newRow("one-digit page") << QByteArray("Lights         3 20 Enabled")
                                    << t(QStringLiteral("Lights"), "3", "20", true);
    // A missing page reads back as an empty page; only the writer turns an empty page into 0.
    QTest::newRow("empty page box") << QByteArray("Lights          20 Enabled")
                                    << t(QStringLiteral("Lights"), "", "20", true);
    QTest::newRow("empty trigger") << QByteArray("               0 00 Disabled") << t(QString(), "0", "00", false);
    // Fourteen 0xFF bytes read as fourteen U+00FF characters and are kept as the name.
    QTest::newRow("erased record") << QByteArray(14, '\xFF') + " 127 FF Disabled"
                                   << t(QString(14, QChar(0xFF)), "127", "FF", false);
    // A lower-case address is given back in upper case.
    QTest::newRow("lower-case address") << QByteArray("x              12 7e Enabled")
                                        << t(QStringLiteral("x"), "12", "7E", true);
    // Written without a blank in front of the apostrophe: its checksum makes
    // it a trigger line, not a comment.
    QTest::newRow("apostrophe in column 1") << QByteArray("'Quote         3 20 Enabled")
                                            << t(QStringLiteral("'Quote"), "3", "20", true);
    // The leading blank in front of a name is dropped.
    QTest::newRow("apostrophe saved as a blank") << QByteArray(" ABCDEFGHIJKLM 3 20 Enabled")
                                                 << t(QStringLiteral("ABCDEFGHIJKLM"), "3", "20", true);
}

void TestMacroCore::originalTriggerLines()
{
    QFETCH(QByteArray, data);
    QFETCH(MacroTrigger, trigger);
    const MacroFileReadResult r = readMacroFile(withLine(sampleFile(), 10, triggerLine(data)), MacroMemory());
    QVERIFY2(r.ok(), qPrintable(r.error.text));
    const MacroTrigger &got = r.contents->triggers[7];
    QCOMPARE(got.name, trigger.name);
    QCOMPARE(got.page, trigger.page);
    QCOMPARE(got.address, trigger.address);
    QCOMPARE(got.enabled, trigger.enabled);
}

void TestMacroCore::version1Fixture()
{
    MacroMemory base;
    // Every byte is set to 0xEE so that bytes kept from the base can be told from bytes read from
    // the file.
    for (int i = 0; i < MacroMemory::kSize; ++i)
        base.setByte(i, 0xEE);
    const MacroFileReadResult r = readMacroFile(fixture("macro_v1.sms"), base);
    QVERIFY2(r.ok(), qPrintable(r.error.text));
    // A version 1 file has no trigger section.
    QCOMPARE(r.contents->version, 1);
    QVERIFY(!r.contents->hasTriggers);
    // Bytes 0 to 255 from the file, lines 0x00 to 0x0F included; the rest kept.
    for (int i = 0; i < MacroMemory::kSize; ++i)
        QCOMPARE(r.contents->program.byte(i), quint8(i < 256 ? (7 * i + 3) & 0xFF : 0xEE));
}

void TestMacroCore::version2Fixture()
{
    MacroMemory base;
    base.setLine(0x03, 0x11, 0x22);
    const MacroFileReadResult r = readMacroFile(fixture("macro_v2.sms"), base);
    QVERIFY2(r.ok(), qPrintable(r.error.text));
    QCOMPARE(r.contents->version, 2);
    QVERIFY(!r.contents->hasTriggers);
    // Placed in the order they stand, whatever address they name.
    for (int l = 0x10; l <= 0x7F; ++l) {
        // The fixture's opcodes follow 3 * l and its operands l XOR 0x5A, as the expected values
        // show.
        QCOMPARE(r.contents->program.opcode(static_cast<quint8>(l)), quint8((3 * l) & 0xFF));
        QCOMPARE(r.contents->program.operand(static_cast<quint8>(l)), quint8(l ^ 0x5A));
    }
    QCOMPARE(r.contents->program.opcode(0x03), quint8(0x11));
    QCOMPARE(r.contents->program.operand(0x03), quint8(0x22));
}

void TestMacroCore::olderVersionsRead_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QByteArray>("same"); // the fixture it reads like
    const QByteArray v1File = fixture("macro_v1.sms");
    const QByteArray v2File = fixture("macro_v2.sms");
    const QList<QByteArray> v1 = linesOf(v1File);
    // Works like withLine, but on the fixture already split into lines.
    auto v1With = [&](int n, const QByteArray &line) {
        QList<QByteArray> l = v1;
        l[n - 1] = line;
        return joinLines(l);
    };
    // Version 1 reads 256 lines and version 2 its 112 code lines; whatever
    // follows is not looked at.
    QTest::newRow("v1 extra line") << v1File + "00\r\n" << v1File;
    QTest::newRow("v1 twice as long") << v1File + v1File << v1File;
    QTest::newRow("v1 text after") << v1File + "' a note\r\nxyz" << v1File;
    // A 0x1A byte after the last line, or in place of its CR LF, changes nothing.
    QTest::newRow("v1 end-of-file byte") << v1File + "\x1A" << v1File;
    QTest::newRow("v1 end-of-file byte ending the last line") << v1File.chopped(2) + "\x1A" << v1File;
    // The digits count, not the blanks around them.
    QTest::newRow("v1 blank in front") << v1With(7, " " + v1[6]) << v1File;
    QTest::newRow("v1 blanks around") << v1With(1, "  " + v1[0] + " ") << v1File;
    QTest::newRow("v1 blanks after the last") << v1With(256, v1[255] + "   ") << v1File;
    QTest::newRow("v2 code line after the last") << v2File + "10 00 00 'Stop\r\n" << v2File;
    QTest::newRow("v2 text after") << v2File + "anything\r\n" << v2File;
    QTest::newRow("v2 end-of-file byte") << v2File + "\x1A" << v2File;
}

void TestMacroCore::olderVersionsRead()
{
    QFETCH(QByteArray, file);
    QFETCH(QByteArray, same);
    // Both files are read over the same standard-program base, so the bytes kept from it match
    // too.
    const MacroFileReadResult expected = readMacroFile(same, MacroMemory::standardProgram());
    QVERIFY(expected.ok());
    const MacroFileReadResult r = readMacroFile(file, MacroMemory::standardProgram());
    QVERIFY2(r.ok(), qPrintable(r.error.text));
    QCOMPARE(r.contents->version, expected.contents->version);
    QCOMPARE(r.contents->program, expected.contents->program);
}

void TestMacroCore::accepted_data()
{
    QTest::addColumn<QByteArray>("file");
    const QByteArray file = sampleFile();
    const QList<QByteArray> lines = linesOf(file);

    // Column 20 is inside the text after column 9, outside what the code checksum covers.
    QByteArray comment = lines[11];
    comment[20] = 'X';
    QTest::newRow("comment text changed") << withLine(file, 12, comment);
    // A checksum in lower-case hex is accepted.
    QTest::newRow("checksum in lower case") << withLine(file, 12, lines[11].left(75) + "019d");
    QTest::newRow("LF line ends") << QByteArray(file).replace("\r\n", "\n");
    QTest::newRow("no line end at the end") << file.chopped(2);
    QTest::newRow("blank lines at the end") << file + "\r\n   \r\n";
    QTest::newRow("comments at the end") << file + "' the end\r\n";
    // Only the 112 code lines are read; nothing after them is looked at.
    QTest::newRow("code line after the last") << file + "10 00 00 'Stop\r\n";
    QTest::newRow("text after the code") << file + "anything\r\n\r\nat all";
    QTest::newRow("end-of-file byte") << file + "\x1A";
    QTest::newRow("end-of-file byte ending the last line") << file.chopped(2) + "\x1A";
    QByteArray commented = withInserted(file, 5, "' between triggers");
    commented = withInserted(commented, 40, "'");
    QTest::newRow("comments among the lines") << commented;
    // A comment line that starts like the apostrophe trigger line is passed over as a comment.
    QTest::newRow("comment before the apostrophe trigger line") << withInserted(file, 10, "'Apostrophe 14 comment");
    QTest::newRow("commented-out trigger lines")
        << withInserted(withInserted(file, 10, "'" + lines[9]), 3, "'" + lines[2]);
    // The checksum is columns 76-79; what follows it is not looked at.
    QTest::newRow("blanks after a code checksum") << withLine(file, 12, lines[11] + "   ");
    QTest::newRow("blanks after a trigger checksum") << withLine(file, 3, lines[2] + " ");
    QTest::newRow("note after a code checksum") << withLine(file, 12, lines[11] + " ' note");
    QTest::newRow("note after the apostrophe trigger's checksum") << withLine(file, 10, lines[9] + "  x");
    // A longer comment in an older file pushes the checksum past column 79.
    QTest::newRow("checksum after a long comment")
        << withLine(file, 12, QByteArray("10 C6 03 'Alarm status Flash and Beep").leftJustified(90, ' ') + "019D");
    QTest::newRow("blanks after a pushed checksum")
        << withLine(file, 12, QByteArray("10 C6 03 'Alarm status Flash and Beep").leftJustified(90, ' ') + "019D  ");
    // Ten blanks inserted at index 75 move the trigger checksum right by ten columns.
    QByteArray longTrigger = lines[2];
    longTrigger.insert(75, QByteArray(10, ' '));
    QTest::newRow("checksum after a long trigger line") << withLine(file, 3, longTrigger);
}

void TestMacroCore::accepted()
{
    QFETCH(QByteArray, file);
    // The expected contents come from reading the unchanged sample. The triggers are compared with
    // ==.
    const MacroFileReadResult expected = readMacroFile(sampleFile(), MacroMemory());
    const MacroFileReadResult r = readMacroFile(file, MacroMemory());
    QVERIFY2(r.ok(), qPrintable(r.error.text));
    QCOMPARE(r.contents->program, expected.contents->program);
    QVERIFY(r.contents->triggers == expected.contents->triggers);
}

void TestMacroCore::refused_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    const QByteArray file = sampleFile();
    const QList<QByteArray> lines = linesOf(file);
    const QString checksum = QStringLiteral("Checksum Error.");
    const QString import = QStringLiteral("Import Error.");
    // The expected texts put CR LF between the two sentences. Line numbers count every physical
    // line from 1, comments included.
    auto codeChecksum = [](int n) {
        return QStringLiteral("Checksum Error importing Macro Code at line %1.\r\n"
                              "Import aborted. Nothing was changed.")
            .arg(n);
    };
    auto triggerChecksum = [](int n) {
        return QStringLiteral("Checksum Error importing Macro Triggers at line %1.\r\n"
                              "Import aborted. Nothing was changed.")
            .arg(n);
    };
    auto format = [](const char *section, int n) {
        return QStringLiteral("Format Error importing %1 at line %2.\r\nImport aborted. Nothing was changed.")
            .arg(QLatin1String(section))
            .arg(n);
    };
    auto ends = [](const char *section, int n) {
        return QStringLiteral("File ends early importing %1 at line %2.\r\nImport aborted. Nothing was changed.")
            .arg(QLatin1String(section))
            .arg(n);
    };

    // lines[11] is "10 C6 03 ...". Index 4 is the second opcode digit, so the opcode becomes C7
    // and the stored 019D no longer matches.
    QByteArray digit = lines[11];
    digit[4] = '7';
    QTest::newRow("code digit changed") << withLine(file, 12, digit) << 12 << checksum << codeChecksum(12);
    QTest::newRow("counted past comments")
        << withInserted(withLine(file, 12, digit), 5, "' extra") << 13 << checksum << codeChecksum(13);
    QByteArray lastLine = lines[122];
    // Column 8, the operand's second hex digit on the last code line, is flipped between 0 and 1,
    // whatever it held.
    lastLine[7] = lastLine[7] == '0' ? '1' : '0';
    QTest::newRow("last code line") << withLine(file, 123, lastLine) << 123 << checksum << codeChecksum(123);
    QByteArray disabled = lines[2];
    // "Enabled " and "Disabled" have the same length, so the layout still parses and only the
    // checksum catches the change.
    disabled.replace("Enabled ", "Disabled");
    QTest::newRow("enable word changed") << withLine(file, 3, disabled) << 3 << checksum << triggerChecksum(3);
    // A non-hex digit or a blank inside the checksum is a checksum error, not a format error.
    QTest::newRow("checksum not hex") << withLine(file, 12, lines[11].left(75) + "019G") << 12 << checksum
                                      << codeChecksum(12);
    QTest::newRow("checksum with a blank") << withLine(file, 12, lines[11].left(75) + " 19D") << 12 << checksum
                                           << codeChecksum(12);
    QByteArray digitBlanks = digit + "  ";
    QTest::newRow("code digit changed, blanks after") << withLine(file, 12, digitBlanks) << 12 << checksum
                                                      << codeChecksum(12);
    QByteArray triggerBlanks = lines[3] + "   ";
    triggerBlanks[0] = 'X';
    QTest::newRow("trigger changed, blanks after") << withLine(file, 4, triggerBlanks) << 4 << checksum
                                                   << triggerChecksum(4);
    // A damaged line starting with an apostrophe cannot be told from a
    // comment; the trigger lines run short and the first code line fails.
    QByteArray apostrophe = lines[9];
    apostrophe[1] = 'a';
    QTest::newRow("apostrophe trigger line damaged") << withLine(file, 10, apostrophe) << 12 << checksum
                                                     << triggerChecksum(12);
    // A checksum taken over the whole trimmed line, text included, rather than the first nine
    // columns is refused.
    QTest::newRow("checksum of the comment too")
        << withLine(file, 12, lines[11].left(75) + hex4(byteSum(lines[11].left(75).trimmed()))) << 12 << checksum
        << codeChecksum(12);

    // An empty line is not a comment. In place of a code line, or among the triggers, it is a
    // format error at its own line.
    QTest::newRow("blank line for a code line") << withLine(file, 30, QByteArray()) << 30 << import
                                                << format("Macro Code", 30);
    QTest::newRow("blank line among triggers") << withInserted(file, 4, QByteArray()) << 4 << import
                                               << format("Macro Triggers", 4);
    QTest::newRow("code line cut short") << withLine(file, 123, lines[122].left(40)) << 123 << import
                                         << format("Macro Code", 123);
    // codeLine gives a correct checksum, so these rows reach the field checks: fields must be
    // separated by blanks and must be hex.
    QTest::newRow("code layout") << withLine(file, 12, codeLine("10-C6-03 'x")) << 12 << import
                                 << format("Macro Code", 12);
    QTest::newRow("code not hex") << withLine(file, 12, codeLine("10 CG 03 'x")) << 12 << import
                                  << format("Macro Code", 12);
    // 128 is one past the highest page.
    QTest::newRow("page above 127") << withLine(file, 3, triggerLine("Lights         128 20 Enabled")) << 3
                                    << import << format("Macro Triggers", 3);
    QTest::newRow("page not a number") << withLine(file, 3, triggerLine("Lights         x 20 Enabled")) << 3
                                       << import << format("Macro Triggers", 3);
    QTest::newRow("address not hex") << withLine(file, 3, triggerLine("Lights         3 2G Enabled")) << 3
                                     << import << format("Macro Triggers", 3);
    QTest::newRow("enable word unknown") << withLine(file, 3, triggerLine("Lights         3 20 enabled")) << 3
                                         << import << format("Macro Triggers", 3);
    QTest::newRow("extra word") << withLine(file, 3, triggerLine("Lights         3 20 Enabled x")) << 3 << import
                                << format("Macro Triggers", 3);
    // A name that runs into the page with no blank between them is a format error.
    QTest::newRow("name runs into the page") << withLine(file, 3, triggerLine("Lights12345678X3 20 Enabled")) << 3
                                             << import << format("Macro Triggers", 3);
    // A checksum that follows the text directly, rather than in column 76, is a format error.
    QTest::newRow("trigger line short") << withLine(file, 3, QByteArray("Lights         3 20 Enabled 070B")) << 3
                                        << import << format("Macro Triggers", 3);

    QTest::newRow("empty file") << QByteArray() << 1 << import << ends("Macro Code", 1);
    QTest::newRow("header only") << QByteArray("'Norvanta Version 3 macro file - x.sms\r\n") << 2 << import
                                 << ends("Macro Code", 2);
    QTest::newRow("cut among triggers") << joinLines(lines.mid(0, 5)) << 6 << import << ends("Macro Triggers", 6);
    QTest::newRow("cut among code lines") << joinLines(lines.mid(0, 50)) << 51 << import << ends("Macro Code", 51);

    const QList<QByteArray> v1 = linesOf(fixture("macro_v1.sms"));
    auto v1With = [&](int n, const QByteArray &line) {
        QList<QByteArray> l = v1;
        l[n - 1] = line;
        return joinLines(l);
    };
    // In a version 1 file, each line must be exactly two hex digits. One digit, three digits, a
    // blank between them or an empty line is a format error at that line.
    QTest::newRow("v1 not hex") << v1With(5, "3G") << 5 << import << format("Macro Code", 5);
    QTest::newRow("v1 one digit") << v1With(5, "3") << 5 << import << format("Macro Code", 5);
    QTest::newRow("v1 three digits") << v1With(256, "1A2") << 256 << import << format("Macro Code", 256);
    QTest::newRow("v1 blank between the digits") << v1With(7, "3 F") << 7 << import << format("Macro Code", 7);
    QTest::newRow("v1 blank line") << v1With(100, "") << 100 << import << format("Macro Code", 100);
    QTest::newRow("v1 short") << joinLines(v1.mid(0, 255)) << 256 << import << ends("Macro Code", 256);
    QTest::newRow("v1 comment") << joinLines(QList<QByteArray>{"' a note"} + v1) << 1 << import
                                << format("Macro Code", 1);

    const QList<QByteArray> v2 = linesOf(fixture("macro_v2.sms"));
    QList<QByteArray> badV2 = v2;
    badV2[20] = "1E ZZ 00 'x";
    QTest::newRow("v2 not hex") << joinLines(badV2) << 21 << import << format("Macro Code", 21);
    QTest::newRow("v2 short") << joinLines(v2.mid(0, 100)) << 101 << import << ends("Macro Code", 101);
}

void TestMacroCore::refused()
{
    QFETCH(QByteArray, file);
    QFETCH(int, line);
    QFETCH(QString, title);
    QFETCH(QString, text);
    // The base is compared after the call: a failed read must leave it unchanged and return no
    // contents.
    MacroMemory base = MacroMemory::standardProgram();
    const MacroMemory before = base;
    const MacroFileReadResult r = readMacroFile(file, base);
    QVERIFY(!r.ok());
    QVERIFY(!r.contents.has_value());
    QCOMPARE(r.error.line, line);
    QCOMPARE(r.error.title, title);
    QCOMPARE(r.error.text, text);
    QCOMPARE(base, before);
}

void TestMacroCore::triggersDiffer_data()
{
    QTest::addColumn<MacroTrigger>("shown");
    QTest::addColumn<MacroTrigger>("read");
    QTest::addColumn<bool>("differ");
    const MacroTrigger t{QStringLiteral("Lights"), QStringLiteral("3"), QStringLiteral("20"), true};
    MacroTrigger padded = t;
    padded.name = QStringLiteral("  Lights      ");
    MacroTrigger noAddress = t;
    noAddress.address.clear();
    MacroTrigger otherPage = t;
    otherPage.page = QStringLiteral("4");
    MacroTrigger off = t;
    off.enabled = false;
    MacroTrigger otherName = t;
    otherName.name = QStringLiteral("Light");
    QTest::newRow("same") << t << t << false;
    // Outer blanks in a shown name do not count as a difference.
    QTest::newRow("name with outer blanks") << padded << t << false;
    // An empty shown address differs from the "00" the reader returns, so addresses are compared
    // as text.
    QTest::newRow("empty address read as 00") << noAddress << MacroTrigger{t.name, t.page, QStringLiteral("00"), true}
                                              << true;
    QTest::newRow("page") << otherPage << t << true;
    QTest::newRow("enable") << off << t << true;
    QTest::newRow("name") << otherName << t << true;
}

void TestMacroCore::triggersDiffer()
{
    QFETCH(MacroTrigger, shown);
    QFETCH(MacroTrigger, read);
    QFETCH(bool, differ);
    MacroTriggers a;
    MacroTriggers b;
    // Only index 6 is set. The other triggers are default in both lists, so any difference comes
    // from this pair.
    a[6] = shown;
    b[6] = read;
    QCOMPARE(macro::triggersDiffer(a, b), differ);
}

void TestMacroCore::saveAndLoad()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("prog.sms"));
    // An older, longer file is replaced whole.
    {
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write(QByteArray(50000, 'x'));
    }
    // saveMacroFile returns an empty string on success and a message otherwise.
    QCOMPARE(saveMacroFile(path, sampleFile()), QString());
    QFile saved(path);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QCOMPARE(saved.readAll(), sampleFile());

    // Loading by path must give the same program as reading the sample bytes directly.
    const MacroFileReadResult r = loadMacroFile(path, MacroMemory());
    QVERIFY2(r.ok(), qPrintable(r.error.text));
    QCOMPARE(r.contents->program, readMacroFile(sampleFile(), MacroMemory()).contents->program);
}

void TestMacroCore::saveFailureReported()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // A path whose folder does not exist gives a message.
    QVERIFY(!saveMacroFile(dir.filePath(QStringLiteral("missing/prog.sms")), sampleFile()).isEmpty());
    // A folder in the way: reported, and the folder is left as it was.
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("taken.sms")));
    QVERIFY(!saveMacroFile(dir.filePath(QStringLiteral("taken.sms")), sampleFile()).isEmpty());
    QVERIFY(QFileInfo(dir.filePath(QStringLiteral("taken.sms"))).isDir());
}

void TestMacroCore::loadFailureReported()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // A missing file gives the "Import Error." title and a message that begins with the fixed
    // prefix.
    const MacroFileReadResult missing = loadMacroFile(dir.filePath(QStringLiteral("none.sms")), MacroMemory());
    QVERIFY(!missing.ok());
    QCOMPARE(missing.error.title, QStringLiteral("Import Error."));
    QVERIFY(missing.error.text.startsWith(QStringLiteral("The macro file could not be read: ")));

    const QString big = dir.filePath(QStringLiteral("big.sms"));
    {
        QFile f(big);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The sample followed by kMaxMacroFileSize blanks exceeds the limit by the sample's
        // length. It must be refused with a message containing "too large".
        f.write(sampleFile() + QByteArray(kMaxMacroFileSize, ' '));
    }
    const MacroFileReadResult large = loadMacroFile(big, MacroMemory());
    QVERIFY(!large.ok());
    QVERIFY(large.error.text.contains(QStringLiteral("too large")));
}

// QTEST_GUILESS_MAIN makes a main() that runs the slots under a QCoreApplication. The .moc include
// is needed because the Q_OBJECT class is declared in this .cpp.
QTEST_GUILESS_MAIN(TestMacroCore)
#include "tst_macrocore.moc"
