// The network page's codec: the unit's blocks to the page's values and back,
// the read and write plans, the field rules, and the simulated unit's answers
// to the unit-type and unit-ID commands.
#include "link/ansicodec.h"
#include "link/framecodec.h"
#include "settings/networkcodec.h"
#include "sim/handlers.h"
#include "sim/networkhandlers.h"
#include "sim/simulatedunit.h"
#include "support/bytes.h"

#include <QTcpSocket>
#include <QTest>

#include <memory>
#include <optional>
#include <set>

using namespace netcfg;
using SimProcessor = SimulatedUnit::Processor;

namespace {


// Translates the codec's processor into the simulated unit's own enum. Relay maps to Relay and
// every other value to Display, so a read step can pick the matching memory image.
SimProcessor simProcessor(Processor p)
{
    return p == Processor::Relay ? SimProcessor::Relay : SimProcessor::Display;
}

// Walks the read as the page does, taking each block from the unit's memory.
NetworkBlocks readAll(SimulatedUnit &unit, QList<ReadStep> *walked = nullptr)
{
    // The blocks start empty, so the first step asked for is the one that needs no earlier block:
    // the relay's unit ID record.
    NetworkBlocks blocks;
    // nextReadStep looks only at the blocks stored so far, so each store must happen before the
    // next call. The walk ends when it returns no step. This is how the choice to read 0x0320
    // follows from the bytes already stored for 0x02E0.
    while (const std::optional<ReadStep> step = nextReadStep(blocks)) {
        if (walked)
            walked->append(*step);
        // mid() takes `count` bytes at the step's address from the whole memory image, so no
        // network traffic is involved. A step of 16 at 0x02C0 hands over bytes 0x02C0 to 0x02CF.
        blocks.store(*step, unit.memory(simProcessor(step->processor)).mid(step->address, step->count));
    }
    return blocks;
}

void applyWrites(SimulatedUnit &unit, const QList<WriteStep> &plan)
{
    // Every step is written into the display image whatever its processor, so relay memory is
    // never changed by this helper.
    QByteArray &display = unit.memory(SimProcessor::Display);
    // Each step replaces exactly data.size() bytes at its address. A 15-byte step at 0x0010
    // therefore leaves byte 0x001F as it was.
    for (const WriteStep &step : plan)
        display.replace(step.address, step.data.size(), step.data);
}

QList<quint16> addresses(const QList<WriteStep> &plan)
{
    // Collects only the step addresses, in plan order, so writePlanShape can compare the block
    // order against one list.
    QList<quint16> out;
    for (const WriteStep &s : plan)
        out.append(s.address);
    return out;
}

NetworkSettings demoSettings()
{
    // A fresh unit on each call means tests can edit the returned settings without affecting one
    // another. The unit is freed on return, leaving only the decoded values.
    const std::unique_ptr<SimulatedUnit> unit = makeSimulatedUnit();
    loadDemoNetworkConfig(*unit);
    return decodeNetworkSettings(readAll(*unit));
}

QByteArray displayBlock(SimulatedUnit &unit, quint16 address)
{
    // kBlockSize bytes starting at `address`, as the display memory holds them at the moment of
    // the call; used after applyWrites to see what a block became.
    return unit.memory(SimProcessor::Display).mid(address, kBlockSize);
}

// Reads the unit, writes the page back unchanged, and gives the block at
// `address` as the unit then holds it.
QByteArray afterReadAndWrite(SimulatedUnit &unit, quint16 address)
{
    const NetworkSettings s = decodeNetworkSettings(readAll(unit));
    const QList<WriteStep> plan = networkWritePlan(s);
    // A marker text instead of an empty array makes a failing comparison show plainly that the
    // plan was empty. That happens when validation rejects the decoded settings.
    if (plan.isEmpty())
        return QByteArrayLiteral("<nothing written>");
    applyWrites(unit, plan);
    return displayBlock(unit, address);
}

// A small client that sends one payload and collects one reply frame.
struct Client
{
    // Owned by value, so the connection closes when the Client goes out of scope at the end of a
    // test.
    QTcpSocket socket;
    // Accumulates raw bytes as they arrive; exchange clears it first so a reply cannot mix with an
    // earlier one.
    QByteArray bytes;

    explicit Client(quint16 port)
    {
        // readyRead fires only while the event loop runs, which is why exchange waits with
        // QTest::qWait instead of sleeping.
        QObject::connect(&socket, &QTcpSocket::readyRead, &socket, [this] { bytes += socket.readAll(); });
        socket.connectToHost(QHostAddress::LocalHost, port);
        // Waits at most one second. A failed connection is not checked here; it shows up later as
        // empty replies from exchange.
        socket.waitForConnected(1000);
    }
    // The collapsed reply, or empty when none came within `waitMs`.
    QByteArray exchange(const QByteArray &payload, int waitMs = 2000)
    {
        // Stale bytes from a late earlier reply are dropped before the new request goes out.
        bytes.clear();
        // frame::build wraps the payload with the frame start and end; the reply comes back framed
        // the same way.
        socket.write(frame::build(payload));
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < waitMs) {
            QTest::qWait(5);
            // The whole buffer is collapsed on every poll, so a doubled DLE inside the data counts
            // once. A reply is taken as complete only when it is longer than four bytes and ends
            // with 10 03, which a bare start and end pair would not pass.
            const QByteArray collapsed = frame::collapse(bytes);
            if (collapsed.size() > 4 && collapsed.endsWith(QByteArrayView("\x10\x03", 2)))
                return collapsed;
        }
        // An empty array means no complete frame arrived within waitMs. simUnitType relies on this
        // with 300 ms to show that the relay processor stays silent.
        return {};
    }
};

} // namespace

// QFETCH of these types needs them registered with the meta-type system. The optional types let a
// row hold "no value" as its expected result.
Q_DECLARE_METATYPE(netcfg::KeyFilter)
Q_DECLARE_METATYPE(SimUnitType)
Q_DECLARE_METATYPE(std::optional<SimUnitType>)
Q_DECLARE_METATYPE(std::optional<QString>)
Q_DECLARE_METATYPE(std::optional<int>)
Q_DECLARE_METATYPE(std::optional<quint8>)
using Bools3 = std::array<bool, 3>;
// Bools3 is used so that the macro receives a name without the comma inside std::array<bool, 3>,
// which the preprocessor would split into two arguments.
Q_DECLARE_METATYPE(Bools3)

class TestNetworkCodec : public QObject
{
    Q_OBJECT

private slots:
    // Slots run in declaration order, and each *_data slot fills the rows for the slot of the same
    // name that follows it.
    void readPlan_data();
    void readPlan();
    void readWalkFollowsTheCommunity();

    void demoUnitRoundTrip();
    void demoControlPorts_data();
    void demoControlPorts();
    void erasedUnit();
    void singleByteFields_data();
    void singleByteFields();
    void everyPortAndCountByteSurvives();
    void texts_data();
    void texts();
    void netbiosName_data();
    void netbiosName();
    void community_data();
    void community();
    void chaskeyKeys_data();
    void chaskeyKeys();
    void flagsAndArp_data();
    void flagsAndArp();

    void writePlanShape_data();
    void writePlanShape();
    void writeNormalises_data();
    void writeNormalises();
    void validation_data();
    void validation();

    void decodeQuad_data();
    void decodeQuad();
    void unitAddress_data();
    void unitAddress();
    void leadingNumber_data();
    void leadingNumber();
    void focusRules_data();
    void focusRules();
    void netbiosUpper_data();
    void netbiosUpper();
    void keyFilters_data();
    void keyFilters();

    void unitTypeCode_data();
    void unitTypeCode();
    void relayOption_data();
    void relayOption();
    void unitIdText_data();
    void unitIdText();
    void unitIdPayload();

    void keyGeneratorSkips255();
    void keyGeneratorFromSystem();

    void payloads();

    void simUnitType_data();
    void simUnitType();
    void simWriteUnitId();
};

// ---- Read plan ----------------------------------------------------------------

void TestNetworkCodec::readPlan_data()
{
    QTest::addColumn<bool>("erased");
    QTest::addColumn<QList<quint16>>("display");
    QTest::addColumn<QString>("lastLine");

    // The display blocks in the order the plan reads them, which is not address order. 0x02C0 and
    // 0x02D0 come first, and the key blocks 0x02F0 to 0x0310 come last.
    const QList<quint16> all = {0x02C0, 0x02D0, 0x0020, 0x0030, 0x0010, 0x0040, 0x0050, 0x0280,
                                0x0290, 0x02A0, 0x02E0, 0x0320, 0x01E0, 0x02F0, 0x0300, 0x0310};
    QList<quint16> without = all;
    // With the community head erased, the continuation block 0x0320 drops out, leaving 15 display
    // blocks instead of 16.
    without.removeOne(0x0320);
    // The progress text counts against 14 in both rows, so the last line reads 16 or 15 of 14.
    // These rows pin that text exactly as it is produced.
    QTest::newRow("community set") << false << all << "Reading block 16 of 14.";
    QTest::newRow("community erased") << true << without << "Reading block 15 of 14.";
}

void TestNetworkCodec::readPlan()
{
    QFETCH(bool, erased);
    QFETCH(QList<quint16>, display);
    QFETCH(QString, lastLine);

    const QList<ReadStep> plan = networkReadPlan(erased);
    // There is one more step than display blocks, because the plan starts with the relay read of
    // the unit ID record.
    QCOMPARE(plan.size(), display.size() + 1);
    // The relay step reads 16 bytes at 0x0000 and has number 0, so display blocks are numbered
    // from 1 and match the "block n" text.
    QCOMPARE(plan.first(), (ReadStep{Processor::Relay, 0x0000, 16, 0}));
    QCOMPARE(readProgressText(plan.first()), QStringLiteral("Read Unit ID"));
    for (int i = 0; i < display.size(); ++i) {
        const ReadStep &step = plan.at(i + 1);
        QCOMPARE(step.processor, Processor::Display);
        QCOMPARE(step.address, display.at(i));
        QCOMPARE(step.count, quint8(16));
        QCOMPARE(step.number, i + 1);
    }
    // plan.at(3) is the third display block, 0x0020 in both rows, so its text is "Reading block 3
    // of 14."
    QCOMPARE(readProgressText(plan.at(3)), QStringLiteral("Reading block 3 of 14."));
    QCOMPARE(readProgressText(plan.last()), lastLine);
}

void TestNetworkCodec::readWalkFollowsTheCommunity()
{
    // The page learns whether to read 0x0320 only from 0x02E0: the walk must
    // make the same choice as the plan.
    const std::unique_ptr<SimulatedUnit> erased = makeSimulatedUnit();
    QList<ReadStep> walked;
    readAll(*erased, &walked);
    // A unit straight from makeSimulatedUnit counts as erased here: the walk must skip 0x0320
    // exactly as networkReadPlan(true) does.
    QCOMPARE(walked, networkReadPlan(true));

    const std::unique_ptr<SimulatedUnit> demo = makeSimulatedUnit();
    loadDemoNetworkConfig(*demo);
    walked.clear();
    readAll(*demo, &walked);
    QCOMPARE(walked, networkReadPlan(false));

    // A community of NULs only is not erased: the continuation is read.
    const std::unique_ptr<SimulatedUnit> empty = makeSimulatedUnit();
    // Eight NULs make an empty but written community, unlike the 0xFF bytes of a fresh unit, so
    // the walk still reads the continuation.
    empty->memory(SimProcessor::Display).replace(0x02E0, 8, QByteArray(8, '\0'));
    walked.clear();
    readAll(*empty, &walked);
    QCOMPARE(walked, networkReadPlan(false));
}

// ---- Decode and round trips -------------------------------------------------

void TestNetworkCodec::demoUnitRoundTrip()
{
    const std::unique_ptr<SimulatedUnit> unit = makeSimulatedUnit();
    loadDemoNetworkConfig(*unit);
    // Full copies of both memories are taken before any read, so a write-back of unchanged
    // settings can be compared byte for byte.
    const QByteArray relayBefore = unit->memory(SimProcessor::Relay);
    const QByteArray displayBefore = unit->memory(SimProcessor::Display);

    const NetworkSettings s = decodeNetworkSettings(readAll(*unit));
    QCOMPARE(s.UnitIDPrefix, QByteArrayLiteral("NVKD"));
    QCOMPARE(s.unitId, QStringLiteral("01"));
    QCOMPARE(s.ipAddress, QStringLiteral("192.168.10.100"));
    QCOMPARE(s.subnetMask, QStringLiteral("255.255.255.0"));
    QCOMPARE(s.secondaryDns, QStringLiteral("192.168.10.2"));
    QCOMPARE(s.timeServerIp, QStringLiteral("192.168.10.1"));
    QCOMPARE(s.tcpControlPort, (std::array<QString, 3>{"1243", "1244", "1245"}));
    QCOMPARE(s.tcpControlEnable, (std::array<bool, 3>{true, true, true}));
    QVERIFY(!s.dhcp && s.armEnable && !s.ipOnOled);
    QCOMPARE(s.oledTimeout, QStringLiteral("300"));
    QCOMPARE(s.netbiosName, QStringLiteral("NORVANTA-VKD"));
    QCOMPARE(s.unitName, QStringLiteral("Server Rack PDU"));
    QCOMPARE(s.unitLocation, QStringLiteral("Rack 4, Room 12"));
    QCOMPARE(s.sysContact, QStringLiteral("ops@example.net"));
    QCOMPARE(s.community, QStringLiteral("rack-monitor"));
    QCOMPARE(s.tcpTimeout, QStringLiteral("300"));
    QCOMPARE(s.attackLimit, (std::array<QString, 3>{"20", "20", "50"}));
    QCOMPARE(s.arpTime, 3);
    QCOMPARE(s.arp, (std::array<bool, 3>{true, false, false}));
    QVERIFY(s.arpReset);
    QCOMPARE(s.keyCounter, (std::array<QString, 3>{"7", "3", "0"}));
    // Key A shows the set text rather than its digits. That text fails chaskeyKeyValid, so the
    // write plan leaves block 0x02F0 alone.
    QCOMPARE(s.chaskey[0], kChaskeyIsSetText);
    QCOMPARE(s.chaskey[1], QStringLiteral("0123456789ABCDEF101E2D3C4B5A6978"));
    QCOMPARE(s.chaskey[2], QString(32, QLatin1Char('F')));

    const QList<WriteStep> plan = networkWritePlan(s);
    // 12 is the eight fixed blocks, 0x0320, 0x01E0, and the key blocks for B and C. The all-F key
    // C is a valid 32-digit key and is therefore written.
    QCOMPARE(plan.size(), 12); // key A is set and stays the unit's
    applyWrites(*unit, plan);
    // An unchanged read and write cycle must reproduce the display image exactly, including bytes
    // the page does not show.
    QCOMPARE(unit->memory(SimProcessor::Display), displayBefore);
    QCOMPARE(unit->memory(SimProcessor::Relay), relayBefore);
}

void TestNetworkCodec::demoControlPorts_data()
{
    QTest::addColumn<int>("portA");
    // Six bytes, high byte first, with port C stored first. For 1243 the bytes 04 DD, 04 DC, 04 DB
    // are 1245, 1244, 1243.
    QTest::addColumn<QByteArray>("stored"); // ports C, B, A at display 0x0038
    QTest::addColumn<QStringList>("shown"); // A, B, C

    QTest::newRow("1243 as ever") << 1243 << hex("04 DD 04 DC 04 DB") << QStringList{"1243", "1244", "1245"};
    QTest::newRow("1250") << 1250 << hex("04 E4 04 E3 04 E2") << QStringList{"1250", "1251", "1252"};
    QTest::newRow("1") << 1 << hex("00 03 00 02 00 01") << QStringList{"1", "2", "3"};
    // 65533 is the last start whose two following ports still fit in 16 bits: 65533, 65534, 65535.
    QTest::newRow("65533, the last counting up")
        << 65533 << hex("FF FF FF FE FF FD") << QStringList{"65533", "65534", "65535"};
    // From 65534 on, the demo ports count downward instead. A = 65534 is stored last as FF FE, B =
    // 65533 as FF FD, and C = 65532 first as FF FC.
    QTest::newRow("65534 counts down") << 65534 << hex("FF FC FF FD FF FE") << QStringList{"65534", "65533", "65532"};
    QTest::newRow("65535 counts down") << 65535 << hex("FF FD FF FE FF FF") << QStringList{"65535", "65534", "65533"};
    // Port A 0 yields the demo's standard 1243 series, the same as loading with no port argument.
    QTest::newRow("0 is no port") << 0 << hex("04 DD 04 DC 04 DB") << QStringList{"1243", "1244", "1245"};
}

void TestNetworkCodec::demoControlPorts()
{
    QFETCH(int, portA);
    QFETCH(QByteArray, stored);
    QFETCH(QStringList, shown);

    const std::unique_ptr<SimulatedUnit> standard = makeSimulatedUnit();
    loadDemoNetworkConfig(*standard);
    const std::unique_ptr<SimulatedUnit> unit = makeSimulatedUnit();
    // The second unit gets the port under test. The first, loaded with the default, is the
    // reference image the stored bytes are spliced into.
    loadDemoNetworkConfig(*unit, quint16(portA));

    // Compared as spaced hex text so that a failure prints readable bytes.
    QCOMPARE(unit->memory(SimProcessor::Display).mid(0x0038, 6).toHex(' '), stored.toHex(' '));
    QByteArray expected = standard->memory(SimProcessor::Display);
    expected.replace(0x0038, 6, stored);
    // Only the six port bytes may differ from the default demo image. QVERIFY with == avoids
    // printing two full memory images on failure.
    QVERIFY(unit->memory(SimProcessor::Display) == expected); // nothing else moves
    const NetworkSettings s = decodeNetworkSettings(readAll(*unit));
    // The decoded ports come out as A, B, C, the reverse of their storage order.
    QCOMPARE(s.tcpControlPort, (std::array<QString, 3>{shown.at(0), shown.at(1), shown.at(2)}));
}

void TestNetworkCodec::erasedUnit()
{
    const std::unique_ptr<SimulatedUnit> unit = makeSimulatedUnit();
    // The expectations below show how each field reads from a unit that was never loaded. Texts
    // become sixteen U+00FF characters and numbers become 255 or 65535. The OLED and TCP timeouts
    // show 0, sysContact is empty, and the community is the default "meadow".
    const NetworkSettings s = decodeNetworkSettings(readAll(*unit));
    const QString y16(16, QChar(0xFF));
    const QString quad = QStringLiteral("255.255.255.255");
    QCOMPARE(s.unitId, QStringLiteral("FF"));
    QCOMPARE(s.UnitIDPrefix, hex("FF FF FF FF"));
    for (const QString *a : {&s.ipAddress, &s.subnetMask, &s.defaultGateway, &s.primaryDns,
                             &s.secondaryDns, &s.timeServerIp})
        QCOMPARE(*a, quad);
    QCOMPARE(s.tcpControlPort, (std::array<QString, 3>{"65535", "65535", "65535"}));
    // OLED byte 255 means disabled and shows as 0, the same rule singleByteFields pins.
    QCOMPARE(s.oledTimeout, QStringLiteral("0"));
    QVERIFY(s.dhcp && s.armEnable && s.ipOnOled);
    QCOMPARE(s.tcpControlEnable, (std::array<bool, 3>{true, true, true}));
    QCOMPARE(s.netbiosName, y16);
    QCOMPARE(s.unitName, y16);
    QCOMPARE(s.unitLocation, y16);
    QCOMPARE(s.sysContact, QString());
    QCOMPARE(s.community, QStringLiteral("meadow"));
    QCOMPARE(s.tcpTimeout, QStringLiteral("0"));
    QCOMPARE(s.attackLimit, (std::array<QString, 3>{"255", "255", "255"}));
    // arpTime 7 comes from bits 4 to 6 of an all-ones ARP byte. It indexes the entry list, where
    // it is shown as "60 minutes".
    QCOMPARE(s.arpTime, 7);
    QCOMPARE(kArpTimeEntries.at(s.arpTime), QStringLiteral("60 minutes"));
    QCOMPARE(s.arp, (std::array<bool, 3>{true, true, true}));
    QVERIFY(s.arpReset);
    QCOMPARE(s.keyCounter, (std::array<QString, 3>{"255", "255", "255"}));
    // Each all-0xFF key reads as 32 F digits, not as the set text; chaskeyKeys shows the set text
    // comes from an all-zero key.
    for (const QString &key : s.chaskey)
        QCOMPARE(key, QString(32, QLatin1Char('F')));

    // 255.255.255.255 is no address for the unit itself: nothing is written.
    QCOMPARE(validateNetworkSettings(s)->control, QStringLiteral("txtIPAddress"));
    // The rejected IP address alone is enough to keep the whole plan empty, so the erased unit is
    // left as it was.
    QVERIFY(networkWritePlan(s).isEmpty());

    // With that one field given, the unit keeps every other byte except
    // where the write puts its own: the flags' unused bits and the ARP bit 3
    // as 0, the default community, the blank blocks and the blank sysContact.
    NetworkSettings edited = s;
    edited.ipAddress = QStringLiteral("10.0.0.2");
    const QByteArray erasedBefore = unit->memory(SimProcessor::Display);
    const QList<WriteStep> plan = networkWritePlan(edited);
    // 13 is the eight fixed blocks, the three key blocks (all F is a valid key), 0x0320 and
    // 0x01E0.
    QCOMPARE(plan.size(), 13);
    applyWrites(*unit, plan);
    QByteArray expected = erasedBefore;
    expected.replace(0x0020, 4, hex("0A 00 00 02"));
    // The flags byte sits at 0x003F. Its 0xFF comes back as 0x3F because bits 6 and 7 are written
    // as 0.
    expected[0x0030 + 15] = char(0x3F);
    // Blocks 0x0280 and 0x0290 are written as 32 blanks.
    expected.replace(0x0280, 32, QByteArray(32, ' '));
    // The 13 bytes at 0x02E0 are the default community padded with NULs to 8, then the TCP timeout
    // FF, the three attack limits FF, and the ARP byte F7 with bit 3 cleared. The key counters
    // after them are not touched.
    expected.replace(0x02E0, 13, QByteArrayLiteral("meadow") + hex("00 00 FF FF FF FF F7"));
    // The erased continuation is written as 16 NULs because the default community fits in the
    // head.
    expected.replace(0x0320, 16, QByteArray(16, '\0'));
    // sysContact read from erased bytes shows as empty and goes back as 16 blanks.
    expected.replace(0x01E0, 16, QByteArray(16, ' '));
    QCOMPARE(unit->memory(SimProcessor::Display), expected);
}

void TestNetworkCodec::singleByteFields_data()
{
    // 0x003E is the OLED timeout, 0x02E8 the TCP timeout, and 0x02E9 to 0x02EB the three attack
    // limits.
    QTest::addColumn<int>("offset"); // in the display memory
    QTest::addColumn<int>("byte");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("written");

    // The OLED byte is shown multiplied by 10. Byte 0 shows 120 and is written back as 12, so a 0
    // does not survive a round trip.
    QTest::newRow("OLED 0 shows 120") << 0x003E << 0 << "120" << 12;
    QTest::newRow("OLED 255 disabled") << 0x003E << 255 << "0" << 255;
    QTest::newRow("OLED 1") << 0x003E << 1 << "10" << 1;
    QTest::newRow("OLED 254") << 0x003E << 254 << "2540" << 254;
    // TCP bytes 0 and 255 both show 0, and both are written as 255. Other values show multiplied
    // by 10, as for the OLED byte.
    QTest::newRow("TCP 0 shows 0") << 0x02E8 << 0 << "0" << 255;
    QTest::newRow("TCP 255") << 0x02E8 << 255 << "0" << 255;
    QTest::newRow("TCP 32 is a number") << 0x02E8 << 32 << "320" << 32;
    // Attack limits are shown as stored. Only 0 is rewritten, as 255, and neither decode nor write
    // clamps them to a range.
    QTest::newRow("attack 0") << 0x02E9 << 0 << "0" << 255;
    QTest::newRow("attack 5 not clamped") << 0x02E9 << 5 << "5" << 5;
    QTest::newRow("attack 150 not clamped") << 0x02EA << 150 << "150" << 150;
    QTest::newRow("attack 255") << 0x02EB << 255 << "255" << 255;
}

void TestNetworkCodec::singleByteFields()
{
    QFETCH(int, offset);
    QFETCH(int, byte);
    QFETCH(QString, shown);
    QFETCH(int, written);

    const std::unique_ptr<SimulatedUnit> unit = makeSimulatedUnit();
    loadDemoNetworkConfig(*unit);
    unit->memory(SimProcessor::Display)[offset] = char(byte);
    const NetworkSettings s = decodeNetworkSettings(readAll(*unit));
    // Picks the decoded field that belongs to the row's offset. For attack limits, offset minus
    // 0x02E9 is the index, so 0x02EA gives attackLimit[1].
    const QString text = offset == 0x003E   ? s.oledTimeout
                         : offset == 0x02E8 ? s.tcpTimeout
                                            : s.attackLimit[static_cast<size_t>(offset - 0x02E9)];
    QCOMPARE(text, shown);
    applyWrites(*unit, networkWritePlan(s));
    // Reads back the one byte after a full write of the decoded settings.
    QCOMPARE(quint8(unit->memory(SimProcessor::Display).at(offset)), quint8(written));
}

void TestNetworkCodec::everyPortAndCountByteSurvives()
{
    // Every value of the numeric bytes other than the documented special
    // cases comes back as it was.
    for (int v = 0; v < 256; ++v) {
        // A new demo unit for each value, so one value cannot leak into the next pass.
        const std::unique_ptr<SimulatedUnit> unit = makeSimulatedUnit();
        loadDemoNetworkConfig(*unit);
        QByteArray &d = unit->memory(SimProcessor::Display);
        // Both bytes of each port equal v, so every port becomes v*257; for example v = 4 gives
        // 0x0404, which is 1028.
        d.replace(0x0038, 6, QByteArray(6, char(v)));  // the three ports
        d.replace(0x02E9, 3, QByteArray(3, char(v)));  // attack limits
        // The key counters at 0x02ED to 0x02EF lie beyond the 13 bytes written at 0x02E0, so the
        // write leaves them as set.
        d.replace(0x02ED, 3, QByteArray(3, char(v)));  // key counters
        // The OLED and TCP bytes are set only for 1 to 254, because 0 and 255 follow their own
        // rules, which singleByteFields covers.
        if (v != 0 && v != 255) {
            d[0x003E] = char(v);
            d[0x02E8] = char(v);
        }
        const QByteArray before = d;
        const NetworkSettings s = decodeNetworkSettings(readAll(*unit));
        applyWrites(*unit, networkWritePlan(s));
        QByteArray expected = before;
        // Attack limit 0 is the one change expected: it is written back as 255.
        if (v == 0)
            expected.replace(0x02E9, 3, hex("FF FF FF"));
        // The failure message gives the byte value that did not survive.
        QVERIFY2(unit->memory(SimProcessor::Display) == expected, qPrintable(QString::number(v)));
    }
}

void TestNetworkCodec::texts_data()
{
    QTest::addColumn<int>("address");
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QByteArray>("written");

    // blank16 is what the write pads texts with, and ff16 stands for erased bytes.
    const QByteArray blank16(16, ' ');
    const QByteArray ff16(16, char(0xFF));
    QTest::newRow("name padded") << 0x0050 << QByteArray("PDU 7           ") << "PDU 7"
                                 << QByteArray("PDU 7           ");
    QTest::newRow("name blanks trimmed") << 0x0050 << QByteArray("   PDU 7        ") << "PDU 7"
                                         << QByteArray("PDU 7           ");
    QTest::newRow("name inner blanks kept") << 0x0050 << QByteArray("A   B           ") << "A   B"
                                            << QByteArray("A   B           ");
    // Only the blank character is trimmed. A tab and the 0xA0 byte (U+00A0 when read) stay, and
    // the trailing blanks come back as padding.
    QTest::newRow("only blanks are trimmed") << 0x0050 << QByteArray("\tTab\xA0           ")
                                             << QStringLiteral("\tTab\u00A0")
                                             << QByteArray("\tTab\xA0           ");
    // A text ends at its first NUL. The bytes after it are lost, and the write pads with blanks.
    QTest::newRow("name cut at NUL") << 0x0050 << QByteArray("AB\0CD           ", 16) << "AB"
                                     << QByteArray("AB              ");
    // An erased unit name reads as 16 U+00FF characters and goes back unchanged as 0xFF bytes.
    QTest::newRow("name erased") << 0x0050 << ff16 << QString(16, QChar(0xFF)) << ff16;
    // Bytes are read as Windows-1252, so 0x80 becomes the euro sign and 0x9F becomes U+0178. The
    // write maps them back to the same bytes.
    QTest::newRow("location 1252 text") << 0x0040 << QByteArray("\x80 5 \x9F           ")
                                        << QStringLiteral("\u20AC 5 \u0178")
                                        << QByteArray("\x80 5 \x9F           ");
    QTest::newRow("location 16 full") << 0x0040 << QByteArray("0123456789ABCDEF") << "0123456789ABCDEF"
                                      << QByteArray("0123456789ABCDEF");
    // sysContact differs from the other texts: all 0xFF reads as empty and is written as blanks. A
    // partly erased sysContact keeps its 0xFF bytes as U+00FF.
    QTest::newRow("sysContact erased is empty") << 0x01E0 << ff16 << "" << blank16;
    QTest::newRow("sysContact partly erased") << 0x01E0 << QByteArray("ab\xFF\xFF            ")
                                              << QStringLiteral("ab\u00FF\u00FF")
                                              << QByteArray("ab\xFF\xFF            ");
    QTest::newRow("sysContact cut at NUL") << 0x01E0 << QByteArray("x@y\0\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF", 16)
                                           << "x@y" << QByteArray("x@y             ");
}

void TestNetworkCodec::texts()
{
    QFETCH(int, address);
    QFETCH(QByteArray, stored);
    QFETCH(QString, shown);
    QFETCH(QByteArray, written);

    const std::unique_ptr<SimulatedUnit> unit = makeSimulatedUnit();
    loadDemoNetworkConfig(*unit);
    // All 16 bytes are replaced, so the row's content fully defines the block.
    unit->memory(SimProcessor::Display).replace(address, 16, stored);
    const NetworkSettings s = decodeNetworkSettings(readAll(*unit));
    // 0x0050 is the unit name and 0x0040 the location; any other address, here 0x01E0, is the
    // sysContact.
    const QString text = address == 0x0050 ? s.unitName : address == 0x0040 ? s.unitLocation : s.sysContact;
    QCOMPARE(text, shown);
    // afterReadAndWrite decodes the edited memory again, so the written bytes come from a fresh
    // read of the same unit.
    QCOMPARE(afterReadAndWrite(*unit, static_cast<quint16>(address)), written);
}

void TestNetworkCodec::netbiosName_data()
{
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QByteArray>("written"); // all 16 bytes after the write

    // A control byte in the 16th position survives decoding, because only blanks are trimmed.
    QTest::newRow("control byte last") << QByteArray("UNIT           \x07") << QStringLiteral("UNIT           \x07")
                           << QByteArray("UNIT           \x07");
    QTest::newRow("padded") << QByteArray("UNIT            ") << "UNIT" << QByteArray("UNIT            ");
    QTest::newRow("15 characters") << QByteArray("ABCDEFGHIJKLMNO ") << "ABCDEFGHIJKLMNO"
                                   << QByteArray("ABCDEFGHIJKLMNO ");
    // The write covers 15 bytes, so the 16th byte stays what the unit held, even when it is a
    // letter.
    QTest::newRow("16th byte never written") << QByteArray("ABCDEFGHIJKLMNOP") << "ABCDEFGHIJKLMNOP"
                                             << QByteArray("ABCDEFGHIJKLMNOP");
    QTest::newRow("erased") << QByteArray(16, char(0xFF)) << QString(16, QChar(0xFF))
                            << QByteArray(16, char(0xFF));
}

void TestNetworkCodec::netbiosName()
{
    QFETCH(QByteArray, stored);
    QFETCH(QString, shown);
    QFETCH(QByteArray, written);

    const std::unique_ptr<SimulatedUnit> unit = makeSimulatedUnit();
    loadDemoNetworkConfig(*unit);
    // 0x0010 is the NetBIOS name block.
    unit->memory(SimProcessor::Display).replace(0x0010, 16, stored);
    NetworkSettings s = decodeNetworkSettings(readAll(*unit));
    QCOMPARE(s.netbiosName, shown);
    const QList<WriteStep> plan = networkWritePlan(s);
    // The NetBIOS block is the plan's first step and carries 15 bytes.
    QCOMPARE(plan.first().address, quint16(0x0010));
    QCOMPARE(plan.first().data.size(), 15);
    QCOMPARE(afterReadAndWrite(*unit, 0x0010), written);

    // An edited short name is blank-filled to 15 bytes.
    s.netbiosName = QStringLiteral("NV-1");
    // The padding is added by the write; the text itself holds no blanks.
    QCOMPARE(networkWritePlan(s).first().data, QByteArray("NV-1           "));
}

void TestNetworkCodec::community_data()
{
    QTest::addColumn<QByteArray>("head");
    QTest::addColumn<QByteArray>("continuation");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QByteArray>("writtenHead");
    QTest::addColumn<QByteArray>("writtenContinuation");

    const QByteArray nul16(16, '\0');
    const QByteArray ff16(16, char(0xFF));
    // Erased head bytes read as the default community "meadow", which is then written out. The
    // head is padded with NULs and the continuation is written as all NULs.
    QTest::newRow("erased shows the default") << QByteArray(8, char(0xFF)) << ff16 << "meadow"
                                              << QByteArray("meadow\0\0", 8) << nul16;
    QTest::newRow("short") << QByteArray("public\0\0", 8) << nul16 << "public"
                           << QByteArray("public\0\0", 8) << nul16;
    QTest::newRow("empty") << QByteArray(8, '\0') << nul16 << "" << QByteArray(8, '\0') << nul16;
    QTest::newRow("exactly 8") << QByteArray("abcdefgh") << nul16 << "abcdefgh" << QByteArray("abcdefgh")
                               << nul16;
    // 24 characters is the most that fits: 8 in the head at 0x02E0 and 16 in the continuation at
    // 0x0320.
    QTest::newRow("24 fill both") << QByteArray("abcdefgh") << QByteArray("ijklmnopqrstuvwx")
                                  << "abcdefghijklmnopqrstuvwx" << QByteArray("abcdefgh")
                                  << QByteArray("ijklmnopqrstuvwx");
    // An erased continuation adds nothing to the text and is written back as NULs.
    QTest::newRow("continuation erased") << QByteArray("abcdefgh") << ff16 << "abcdefgh"
                                         << QByteArray("abcdefgh") << nul16;
    // Blanks in the community are kept, unlike in the 16-byte texts; padding uses NULs rather than
    // blanks.
    QTest::newRow("trailing blanks in head") << QByteArray("ab  \0\0\0\0", 8) << nul16 << "ab  "
                                             << QByteArray("ab  \0\0\0\0", 8) << nul16;
    // When the head holds no NUL, the continuation is appended, so blanks at the end of the head
    // become inner blanks: "rack    mon".
    QTest::newRow("blanks at the join") << QByteArray("rack    ") << QByteArray("mon\0\0\0\0\0\0\0\0\0\0\0\0\0", 16)
                                        << "rack    mon" << QByteArray("rack    ")
                                        << QByteArray("mon\0\0\0\0\0\0\0\0\0\0\0\0\0", 16);
    QTest::newRow("leading blank") << QByteArray(" pub\0\0\0\0", 8) << nul16 << " pub"
                                   << QByteArray(" pub\0\0\0\0", 8) << nul16;
    // A NUL in the head ends the community and the continuation is ignored even though it holds
    // text. The write then clears everything after "ab".
    QTest::newRow("NUL in head ends it") << QByteArray("ab\0cdefg", 8) << QByteArray("ijklmnopqrstuvwx")
                                         << "ab" << QByteArray("ab\0\0\0\0\0\0", 8) << nul16;
}

void TestNetworkCodec::community()
{
    QFETCH(QByteArray, head);
    QFETCH(QByteArray, continuation);
    QFETCH(QString, shown);
    QFETCH(QByteArray, writtenHead);
    QFETCH(QByteArray, writtenContinuation);

    const std::unique_ptr<SimulatedUnit> unit = makeSimulatedUnit();
    loadDemoNetworkConfig(*unit);
    // Only the first eight bytes of the 0x02E0 block are replaced, so the timeouts and ARP byte
    // after them keep their demo values.
    unit->memory(SimProcessor::Display).replace(0x02E0, 8, head);
    unit->memory(SimProcessor::Display).replace(0x0320, 16, continuation);
    const NetworkSettings s = decodeNetworkSettings(readAll(*unit));
    QCOMPARE(s.community, shown);
    applyWrites(*unit, networkWritePlan(s));
    // Only the first 8 bytes of 0x02E0 belong to the community; the rest of that block holds
    // timeouts and the ARP byte.
    QCOMPARE(displayBlock(*unit, 0x02E0).left(8), writtenHead);
    QCOMPARE(displayBlock(*unit, 0x0320), writtenContinuation);
}

void TestNetworkCodec::chaskeyKeys_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("written");
    QTest::addColumn<QByteArray>("bytes");

    // A key is 32 hex digits. Lower case is accepted and gives the same bytes as upper case.
    QTest::newRow("32 digits") << "00112233445566778899AABBCCDDEEFF" << true
                               << hex("00112233445566778899AABBCCDDEEFF");
    QTest::newRow("lower case") << "00112233445566778899aabbccddeeff" << true
                                << hex("00112233445566778899AABBCCDDEEFF");
    // All F is still a valid key and is written as 16 0xFF bytes.
    QTest::newRow("all F disables") << QString(32, QLatin1Char('F')) << true << QByteArray(16, char(0xFF));
    QTest::newRow("31 digits") << QString(31, QLatin1Char('1')) << false << QByteArray();
    QTest::newRow("33 digits") << QString(33, QLatin1Char('1')) << false << QByteArray();
    // The set text is not a valid key, so keeping it leaves the unit's key as it was.
    QTest::newRow("is set text") << kChaskeyIsSetText << false << QByteArray();
    QTest::newRow("colon in 32") << "0011223344556677:899AABBCCDDEEFF" << false << QByteArray();
    QTest::newRow("bang in 32") << "!0112233445566778899AABBCCDDEEFF" << false << QByteArray();
    QTest::newRow("empty") << "" << false << QByteArray();
}

void TestNetworkCodec::chaskeyKeys()
{
    QFETCH(QString, text);
    QFETCH(bool, written);
    QFETCH(QByteArray, bytes);

    // chaskeyKeyValid alone decides whether key B's block at 0x0300 appears in the plan.
    QCOMPARE(chaskeyKeyValid(text), written);
    NetworkSettings s = demoSettings();
    // Keys A and C keep the set text, so only key B can produce a key step.
    s.chaskey = {kChaskeyIsSetText, text, kChaskeyIsSetText};
    const QList<WriteStep> plan = networkWritePlan(s);
    const auto it = std::find_if(plan.begin(), plan.end(), [](const WriteStep &w) { return w.address == 0x0300; });
    QCOMPARE(it != plan.end(), written);
    if (written)
        QCOMPARE(it->data, bytes);

    // And back: a key reads as its digits, all zeros as the set text.
    if (written)
        QCOMPARE(chaskeyKeyText(bytes), text.toUpper());
    // An all-zero key reads as the set text rather than as 32 zeros.
    QCOMPARE(chaskeyKeyText(QByteArray(16, '\0')), kChaskeyIsSetText);
    // Other bytes read as two upper-case hex digits each, high digit first, with leading zeros
    // kept, so 0x0A becomes "0A".
    QCOMPARE(chaskeyKeyText(hex("01 00 00 00 00 00 00 00 00 00 00 00 00 00 00 0A")),
             QStringLiteral("010000000000000000000000000000" "0A"));
}

void TestNetworkCodec::flagsAndArp_data()
{
    // The flags byte at 0x003F holds: bit 0 DHCP, bits 1 to 3 the TCP control enables A to C, bit
    // 4 arm, and bit 5 IP on OLED. The ARP byte at 0x02EC holds: bits 0 to 2 the three ARP boxes,
    // bits 4 to 6 arpTime, and bit 7 reset.
    QTest::addColumn<int>("flags");
    QTest::addColumn<int>("arp");
    QTest::addColumn<int>("arpTime");
    QTest::addColumn<int>("flagsWritten");
    QTest::addColumn<int>("arpWritten");

    QTest::newRow("nothing") << 0x00 << 0x00 << 0 << 0x00 << 0x00;
    // 0x20 sets only bit 5, so arpTime is (0x20 >> 4) & 7 = 2 and no ARP box is ticked.
    QTest::newRow("ARP 1 minute no box") << 0x01 << 0x20 << 2 << 0x01 << 0x20;
    // 0x5F has bit 3 set. arpTime is (0x5F >> 4) & 7 = 5, and the write clears bit 3, giving 0x57.
    QTest::newRow("ARP bit 3 ignored") << 0x02 << 0x5F << 5 << 0x02 << 0x57;
    // Flags 0xE4 lose bits 6 and 7, leaving 0x24: control port B and IP on OLED.
    QTest::newRow("flags bits 6 7 dropped") << 0xE4 << 0x81 << 0 << 0x24 << 0x81;
    // 0xFF comes back as 0x3F for the flags and 0xF7 for the ARP byte.
    QTest::newRow("all") << 0xFF << 0xFF << 7 << 0x3F << 0xF7;
}

void TestNetworkCodec::flagsAndArp()
{
    QFETCH(int, flags);
    QFETCH(int, arp);
    QFETCH(int, arpTime);
    QFETCH(int, flagsWritten);
    QFETCH(int, arpWritten);

    const std::unique_ptr<SimulatedUnit> unit = makeSimulatedUnit();
    loadDemoNetworkConfig(*unit);
    unit->memory(SimProcessor::Display)[0x003F] = char(flags);
    unit->memory(SimProcessor::Display)[0x02EC] = char(arp);
    const NetworkSettings s = decodeNetworkSettings(readAll(*unit));
    QCOMPARE(s.dhcp, bool(flags & 1));
    QCOMPARE(s.tcpControlEnable, (std::array<bool, 3>{bool(flags & 2), bool(flags & 4), bool(flags & 8)}));
    QCOMPARE(s.armEnable, bool(flags & 0x10));
    QCOMPARE(s.ipOnOled, bool(flags & 0x20));
    QCOMPARE(s.arpTime, arpTime);
    QCOMPARE(s.arp, (std::array<bool, 3>{bool(arp & 1), bool(arp & 2), bool(arp & 4)}));
    QCOMPARE(s.arpReset, bool(arp & 0x80));
    applyWrites(*unit, networkWritePlan(s));
    QCOMPARE(quint8(unit->memory(SimProcessor::Display).at(0x003F)), quint8(flagsWritten));
    QCOMPARE(quint8(unit->memory(SimProcessor::Display).at(0x02EC)), quint8(arpWritten));
}

// ---- Write plan -----------------------------------------------------------------

void TestNetworkCodec::writePlanShape_data()
{
    // `keys` says which of the three key texts hold a valid key; the others keep the set text.
    QTest::addColumn<Bools3>("keys");
    QTest::addColumn<QList<quint16>>("order");

    // The eight blocks that lead every plan in these rows, in order. The key blocks follow them,
    // then 0x0320, with 0x01E0 last.
    const QList<quint16> head = {0x0010, 0x0020, 0x0030, 0x0040, 0x0050, 0x0280, 0x0290, 0x02E0};
    QTest::newRow("no key") << Bools3{false, false, false} << head + QList<quint16>{0x0320, 0x01E0};
    QTest::newRow("key B") << Bools3{false, true, false}
                           << head + QList<quint16>{0x0300, 0x0320, 0x01E0};
    QTest::newRow("keys A C") << Bools3{true, false, true}
                              << head + QList<quint16>{0x02F0, 0x0310, 0x0320, 0x01E0};
    QTest::newRow("all keys") << Bools3{true, true, true}
                              << head + QList<quint16>{0x02F0, 0x0300, 0x0310, 0x0320, 0x01E0};
}

void TestNetworkCodec::writePlanShape()
{
    QFETCH(Bools3, keys);
    QFETCH(QList<quint16>, order);

    NetworkSettings s = demoSettings();
    for (size_t i = 0; i < 3; ++i)
        s.chaskey[i] = keys[i] ? QString(32, QLatin1Char('A')) : kChaskeyIsSetText;
    const QList<WriteStep> plan = networkWritePlan(s);
    QCOMPARE(addresses(plan), order);
    for (int i = 0; i < plan.size(); ++i) {
        const WriteStep &step = plan.at(i);
        QCOMPARE(step.number, i + 1);
        // Step sizes are 15 for the NetBIOS name and 13 for the community head block (community,
        // TCP timeout, attack limits, ARP byte). Every other block is 16.
        const int count = step.address == 0x0010 ? 15 : step.address == 0x02E0 ? 13 : 16;
        QCOMPARE(step.data.size(), count);
    }
    // Write text has no full stop and also counts against 14. Shorter plans end below it; the "no
    // key" row's 10 steps end on "Writing block 10 of 14".
    QCOMPARE(writeProgressText(plan.first()), QStringLiteral("Writing block 1 of 14"));
    QCOMPARE(writeProgressText(plan.last()), QStringLiteral("Writing block %1 of 14").arg(plan.size()));
}

void TestNetworkCodec::writeNormalises_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");

    // The OLED text is normalised, then divided by 10. "4" becomes 10, byte 01, and "11" rounds up
    // to 20, byte 02. 0 or empty gives FF (disabled), and anything above 2540 stops at FE.
    QTest::newRow("OLED 4 never 0") << "oled" << "4" << hex("01");
    QTest::newRow("OLED 5") << "oled" << "5" << hex("01");
    QTest::newRow("OLED 11") << "oled" << "11" << hex("02");
    QTest::newRow("OLED 0") << "oled" << "0" << hex("FF");
    QTest::newRow("OLED empty") << "oled" << "" << hex("FF");
    QTest::newRow("OLED 2540") << "oled" << "2540" << hex("FE");
    QTest::newRow("OLED 9999") << "oled" << "9999" << hex("FE");
    // TCP follows the same rounding: "999" rounds to 1000, which is byte 0x64, and 0 becomes FF.
    QTest::newRow("TCP 5") << "tcp" << "5" << hex("01");
    QTest::newRow("TCP 999") << "tcp" << "999" << hex("64");
    QTest::newRow("TCP 10") << "tcp" << "10" << hex("01");
    QTest::newRow("TCP 0") << "tcp" << "0" << hex("FF");
    QTest::newRow("TCP 2545") << "tcp" << "2545" << hex("FE");
    // Attack limits are written as typed, so 101 stays 0x65 although the focus rule would clamp it
    // to 100. 0 becomes FF.
    QTest::newRow("attack 0") << "attack" << "0" << hex("FF");
    QTest::newRow("attack 101 kept") << "attack" << "101" << hex("65");
    QTest::newRow("attack 255") << "attack" << "255" << hex("FF");
    // Ports are two bytes, high byte first; 1243 is 0x04DB.
    QTest::newRow("port 80") << "port" << "80" << hex("00 50");
    QTest::newRow("port 1243") << "port" << "1243" << hex("04 DB");
    QTest::newRow("port 65535") << "port" << "65535" << hex("FF FF");
    QTest::newRow("port 0") << "port" << "0" << hex("00 00");
}

void TestNetworkCodec::writeNormalises()
{
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);

    NetworkSettings s = demoSettings();
    quint16 address = 0;
    int offset = 0;
    if (field == QLatin1String("oled")) {
        s.oledTimeout = text;
        address = 0x0030;
        // Offset 14 of the 0x0030 block is display address 0x003E, the OLED byte edited by
        // singleByteFields.
        offset = 14;
    } else if (field == QLatin1String("tcp")) {
        s.tcpTimeout = text;
        address = 0x02E0;
        // Offset 8 of 0x02E0 is 0x02E8, the TCP timeout. The attack branch's offset 10 is 0x02EA,
        // attack limit B.
        offset = 8;
    } else if (field == QLatin1String("attack")) {
        s.attackLimit[1] = text;
        address = 0x02E0;
        offset = 10;
    } else {
        s.tcpControlPort[1] = text; // port B sits at bytes 10 and 11
        address = 0x0030;
        offset = 10;
    }
    // Each row must pass validation; otherwise the plan would be empty and the search below would
    // find nothing.
    QVERIFY(!validateNetworkSettings(s));
    const QList<WriteStep> plan = networkWritePlan(s);
    const auto it = std::find_if(plan.begin(), plan.end(), [address](const WriteStep &w) { return w.address == address; });
    QVERIFY(it != plan.end());
    // Only the row's bytes inside the block are compared; the rest of the block comes from the
    // demo settings.
    QCOMPARE(it->data.mid(offset, bytes.size()), bytes);
}

void TestNetworkCodec::validation_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("expectedControl"); // empty: valid

    // Each row sets one control to a value. An empty expected control means the value must pass
    // and still produce a plan.
    QTest::newRow("port A 65536") << "txtTcpControlPort_0" << "65536" << "txtTcpControlPort_0";
    QTest::newRow("port C many digits") << "txtTcpControlPort_2" << "99999999999999999999999" << "txtTcpControlPort_2";
    QTest::newRow("port B negative") << "txtTcpControlPort_1" << "-1" << "txtTcpControlPort_1";
    // An empty port reads as 0 and is accepted; writeNormalises shows port 0 written as 00 00.
    QTest::newRow("port empty is 0") << "txtTcpControlPort_1" << "" << "";
    QTest::newRow("OLED negative") << "txtOledTimeout" << "-15" << "txtOledTimeout";
    QTest::newRow("OLED 4 fine") << "txtOledTimeout" << "4" << "";
    // A negative TCP timeout passes because its rule turns it into 0, while a negative OLED
    // timeout is rejected.
    QTest::newRow("TCP negative becomes 0") << "txtForceDisconnect" << "-15" << "";
    QTest::newRow("attack 256") << "txtAttackLimit_2" << "256" << "txtAttackLimit_2";
    QTest::newRow("attack negative") << "txtAttackLimit_0" << "-3" << "txtAttackLimit_0";
    QTest::newRow("no ARP entry") << "cmbARPtime" << "-1" << "cmbARPtime";
    QTest::newRow("ARP entry 8") << "cmbARPtime" << "8" << "cmbARPtime";
    QTest::newRow("IP three parts") << "txtIPAddress" << "192.168.10" << "txtIPAddress";
    QTest::newRow("IP starts 0") << "txtIPAddress" << "0.1.2.3" << "txtIPAddress";
    QTest::newRow("IP 224") << "txtIPAddress" << "224.0.0.1" << "txtIPAddress";
    QTest::newRow("mask empty") << "txtSubnetMask" << "" << "txtSubnetMask";
    QTest::newRow("mask 255s fine") << "txtSubnetMask" << "255.255.255.255" << "";
    QTest::newRow("gateway bad") << "txtDefaultGateway" << "1.2.3.256" << "txtDefaultGateway";
    QTest::newRow("DNS bad") << "txtPrimaryDNS" << "1..2.3" << "txtPrimaryDNS";
    QTest::newRow("DNS2 bad") << "txtSecondaryDNS" << "x" << "txtSecondaryDNS";
    QTest::newRow("time server bad") << "txtTimeServerIP" << "" << "txtTimeServerIP";
    // 16 characters pass validation here; the NetBIOS write step itself carries 15 bytes.
    QTest::newRow("NetBIOS 16 fine") << "txtNetbiosName" << "ABCDEFGHIJKLMNOP" << "";
    QTest::newRow("NetBIOS 17") << "txtNetbiosName" << "ABCDEFGHIJKLMNOPQ" << "txtNetbiosName";
    QTest::newRow("name 17") << "txtUnitName" << QString(17, QLatin1Char('n')) << "txtUnitName";
    // Length is counted in characters, so 16 euro signs pass, as do 16 characters that have no
    // Windows-1252 code.
    QTest::newRow("name 16 euro fine") << "txtUnitName" << QString(16, QChar(0x20AC)) << "";
    QTest::newRow("name 16 no code fine") << "txtUnitName" << QString(16, QChar(0x4E2D)) << "";
    QTest::newRow("location 17") << "txtUnitLocation" << QString(17, QLatin1Char('l')) << "txtUnitLocation";
    QTest::newRow("sysContact 17") << "txtSysContact" << QString(17, QLatin1Char('s')) << "txtSysContact";
    QTest::newRow("community 24 fine") << "txtCommunity" << QString(24, QLatin1Char('c')) << "";
    QTest::newRow("community 25") << "txtCommunity" << QString(25, QLatin1Char('c')) << "txtCommunity";
}

void TestNetworkCodec::validation()
{
    QFETCH(QString, control);
    QFETCH(QString, value);
    QFETCH(QString, expectedControl);

    NetworkSettings s = demoSettings();
    QVERIFY(!validateNetworkSettings(s));
    // Maps the page's control names to fields so one table drives every row. The ARP combo holds
    // an index, not text, so it is set separately.
    const std::map<QString, QString *> boxes = {
        {"txtTcpControlPort_0", &s.tcpControlPort[0]}, {"txtTcpControlPort_1", &s.tcpControlPort[1]},
        {"txtTcpControlPort_2", &s.tcpControlPort[2]}, {"txtOledTimeout", &s.oledTimeout},
        {"txtForceDisconnect", &s.tcpTimeout},         {"txtAttackLimit_0", &s.attackLimit[0]},
        {"txtAttackLimit_2", &s.attackLimit[2]},       {"txtIPAddress", &s.ipAddress},
        {"txtSubnetMask", &s.subnetMask},              {"txtDefaultGateway", &s.defaultGateway},
        {"txtPrimaryDNS", &s.primaryDns},              {"txtSecondaryDNS", &s.secondaryDns},
        {"txtTimeServerIP", &s.timeServerIp},          {"txtNetbiosName", &s.netbiosName},
        {"txtUnitName", &s.unitName},                  {"txtUnitLocation", &s.unitLocation},
        {"txtSysContact", &s.sysContact},              {"txtCommunity", &s.community},
    };
    if (control == QLatin1String("cmbARPtime"))
        s.arpTime = value.toInt();
    else
        *boxes.at(control) = value;

    const std::optional<FieldError> error = validateNetworkSettings(s);
    if (expectedControl.isEmpty()) {
        // On failure this prints the validator's message for the unexpected error.
        QVERIFY2(!error, error ? qPrintable(error->message) : "");
        QVERIFY(!networkWritePlan(s).isEmpty());
        return;
    }
    QVERIFY(error);
    QCOMPARE(error->control, expectedControl);
    QVERIFY(!error->field.isEmpty());
    // The error must name a field, and its message must contain that name.
    QVERIFY2(error->message.contains(error->field), qPrintable(error->message));
    // An invalid value leaves the write plan empty.
    QVERIFY(networkWritePlan(s).isEmpty()); // nothing can be sent
}

// ---- Field rules ------------------------------------------------------------

void TestNetworkCodec::decodeQuad_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("valid");

    // DecodeQuad accepts leading zeros and parts from 0 to 255.
    QTest::newRow("plain") << "192.168.10.100" << hex("C0 A8 0A 64") << true;
    QTest::newRow("zeros") << "0.0.0.0" << hex("00 00 00 00") << true;
    QTest::newRow("leading zeros") << "001.2.3.004" << hex("01 02 03 04") << true;
    // Three parts is invalid, yet the bytes parsed before the failure are kept: C0 A8 for the
    // first two parts.
    QTest::newRow("three parts") << "192.168.10" << hex("C0 A8") << false;
    QTest::newRow("no stop") << "192" << QByteArray() << false;
    QTest::newRow("empty") << "" << QByteArray() << false;
    QTest::newRow("ends in stop") << "1.2.3." << QByteArray() << false;
    QTest::newRow("empty second") << "1..2.3" << QByteArray() << false;
    QTest::newRow("empty first") << ".1.2.3" << QByteArray() << false;
    QTest::newRow("first 256") << "256.1.1.1" << QByteArray() << false;
    QTest::newRow("fourth 256") << "1.2.3.256" << QByteArray() << false;
    QTest::newRow("fourth stop") << "1.2.3.." << QByteArray() << false;
    // A fifth part is read as the fraction of the fourth and rounded half to even. 4.5 rounds to
    // 4, 253.5 to 254 and 254.5 to 254; 255.5 would round to 256, so it fails.
    QTest::newRow("fraction half even down") << "1.2.3.4.5" << hex("01 02 03 04") << true;
    QTest::newRow("fraction half even up") << "1.2.3.253.5" << hex("01 02 03 FE") << true;
    // Only one fraction part is allowed, so a sixth part is refused.
    QTest::newRow("six parts") << "1.2.3.4.5.6" << QByteArray() << false;
    QTest::newRow("254.5") << "1.2.3.254.5" << hex("01 02 03 FE") << true;
    QTest::newRow("255.5 too big") << "1.2.3.255.5" << QByteArray() << false;
    QTest::newRow("fourth trailing stop") << "1.2.3.4." << QByteArray() << false;
    // No blank, sign or letter is tolerated anywhere in the text, even where a number parser would
    // skip it.
    QTest::newRow("blank") << " 1.2.3.4" << QByteArray() << false;
    QTest::newRow("sign") << "1.+2.3.4" << QByteArray() << false;
    QTest::newRow("fourth letter") << "1.2.3.4a" << QByteArray() << false;
    QTest::newRow("huge part") << "99999999999999999999.1.1.1" << QByteArray() << false;
    QTest::newRow("octets of 128 and more") << "255.255.128.200" << hex("FF FF 80 C8") << true;
    // The fraction is compared exactly, so 255.0000000000000001 is above 255 and rejected, while
    // digits just past a half push 4.5000000000000000001 up to 5.
    QTest::newRow("a hair above 255") << "1.2.3.255.0000000000000001" << QByteArray() << false;
    QTest::newRow("255 with a zero fraction") << "1.2.3.255.000" << hex("01 02 03 FF") << true;
    // Leading zeros do not hide the value: 256 is still over 255.
    QTest::newRow("256 behind many zeros") << "1.2.3.0000000000000000000256" << QByteArray() << false;
    QTest::newRow("just above a half") << "1.2.3.4.5000000000000000001" << hex("01 02 03 05") << true;
}

void TestNetworkCodec::decodeQuad()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    QFETCH(bool, valid);

    const DecodedQuad q = DecodeQuad(text);
    QCOMPARE(q.bytes, bytes);
    QCOMPARE(q.valid, valid);
    // QuadValid must agree with DecodeQuad's valid flag for every row.
    QCOMPARE(QuadValid(text), valid);
}

void TestNetworkCodec::unitAddress_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");

    // A unit address must be a valid quad with a first part from 1 to 223. A first part of 0, or
    // of 224 and up, fails, and so does broadcast.
    QTest::newRow("normal") << "192.168.10.100" << true;
    QTest::newRow("1 first") << "1.0.0.0" << true;
    QTest::newRow("223 first") << "223.255.255.255" << true;
    QTest::newRow("0 first") << "0.1.2.3" << false;
    QTest::newRow("224 first") << "224.0.0.1" << false;
    QTest::newRow("broadcast") << "255.255.255.255" << false;
    QTest::newRow("bad quad") << "10.1.1" << false;
}

void TestNetworkCodec::unitAddress()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QCOMPARE(unitAddressValid(text), valid);
}

void TestNetworkCodec::leadingNumber_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("value");

    // leadingNumber skips leading blanks, then reads an optional sign, digits and a fraction. It
    // stops at the first other character and gives 0 when nothing is read.
    QTest::newRow("digits") << "1243" << 1243.0;
    QTest::newRow("blanks then digits") << "   80" << 80.0;
    QTest::newRow("stops at letter") << "12abc" << 12.0;
    QTest::newRow("no digits") << "abc" << 0.0;
    QTest::newRow("empty") << "" << 0.0;
    QTest::newRow("fraction") << "3.5x" << 3.5;
    QTest::newRow("negative") << "-7" << -7.0;
    QTest::newRow("inner blank stops") << "1 2" << 1.0;
    // Forty nines are capped at 1e15.
    QTest::newRow("huge is capped") << QString(40, QLatin1Char('9')) << 1e15;
}

void TestNetworkCodec::leadingNumber()
{
    QFETCH(QString, text);
    QFETCH(double, value);
    QCOMPARE(netcfg::leadingNumber(text), value);
}

void TestNetworkCodec::focusRules_data()
{
    QTest::addColumn<QString>("rule");
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("result");

    // For OLED, empty gives 0. Other values are rounded to a whole number half to even, then up to
    // the next multiple of 10: 5 gives 10, 11 gives 20, 2531 gives 2540, and -15 gives -10.
    QTest::newRow("OLED empty") << "oled" << "" << qint64(0);
    QTest::newRow("OLED 5") << "oled" << "5" << qint64(10);
    QTest::newRow("OLED 10") << "oled" << "10" << qint64(10);
    QTest::newRow("OLED 11") << "oled" << "11" << qint64(20);
    QTest::newRow("OLED 2531") << "oled" << "2531" << qint64(2540);
    // 4.5 first rounds to 4 (half to even), and 4 then rounds up to 10; 10.5 rounds to 10 and
    // stays there.
    QTest::newRow("OLED 4.5 rounds to 4") << "oled" << "4.5" << qint64(10);
    QTest::newRow("OLED 10.5 rounds to 10") << "oled" << "10.5" << qint64(10);
    QTest::newRow("OLED -15") << "oled" << "-15" << qint64(-10);
    // TCP uses the same rounding, but negative values become 0 and 2545 stops at 2540.
    QTest::newRow("TCP 5") << "tcp" << "5" << qint64(10);
    QTest::newRow("TCP 11") << "tcp" << "11" << qint64(20);
    QTest::newRow("TCP 2545") << "tcp" << "2545" << qint64(2540);
    QTest::newRow("TCP 0") << "tcp" << "0" << qint64(0);
    QTest::newRow("TCP empty") << "tcp" << "" << qint64(0);
    QTest::newRow("TCP 999") << "tcp" << "999" << qint64(1000);
    QTest::newRow("TCP negative") << "tcp" << "-5" << qint64(0);
    // The attack limit is clamped to 10..100, and empty gives 10.
    QTest::newRow("attack 5") << "attack" << "5" << qint64(10);
    QTest::newRow("attack 150") << "attack" << "150" << qint64(100);
    QTest::newRow("attack empty") << "attack" << "" << qint64(10);
    QTest::newRow("attack 55") << "attack" << "55" << qint64(55);
}

void TestNetworkCodec::focusRules()
{
    QFETCH(QString, rule);
    QFETCH(QString, text);
    QFETCH(qint64, result);

    // Only "oled" and "tcp" are named; any other rule text falls through to the attack clamp.
    const qint64 got = rule == QLatin1String("oled")  ? normalisedOledTimeout(text)
                       : rule == QLatin1String("tcp") ? normalisedTcpTimeout(text)
                                                      : clampedAttackLimit(text);
    QCOMPARE(got, result);
}

void TestNetworkCodec::netbiosUpper_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("upper");

    // Only ASCII letters are upper-cased. 0xFF characters and ß are left as they are, so each
    // character still fits one byte.
    QTest::newRow("ascii") << "unit-1_a.b" << "UNIT-1_A.B";
    QTest::newRow("erased bytes stay") << QString(3, QChar(0xFF)) << QString(3, QChar(0xFF));
    QTest::newRow("sharp s stays one byte") << QStringLiteral("a\u00DF") << QStringLiteral("A\u00DF");
}

void TestNetworkCodec::netbiosUpper()
{
    QFETCH(QString, text);
    QFETCH(QString, upper);
    QCOMPARE(netbiosNameUpper(text), upper);
}

void TestNetworkCodec::keyFilters_data()
{
    QTest::addColumn<KeyFilter>("filter");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("accepted");

    // Each row lists characters a filter passes unchanged and characters it drops; test row names
    // carry the character's hex code.
    struct Row { KeyFilter f; const char *name; const char *pass; const char *drop; };
    const Row rows[] = {
        {KeyFilter::Address, "address", "0123456789.\b\t", "%&'(a -\x16\x7F"},
        {KeyFilter::Digit, "digit", "0123456789\b\t", ".a -\x03\x16\x18"},
        {KeyFilter::Name, "name", "09AZaz-_.\b\t", "%' !/:@[`{~\x16"},
        {KeyFilter::Community, "community", " ~!aZ09\b", "\t\x7F\x03\x16\x1B"},
    };
    // Produces one test row per character, with an empty expected string for dropped ones.
    for (const Row &r : rows) {
        for (const char *c = r.pass; *c; ++c)
            QTest::addRow("%s pass %02X", r.name, *c) << r.f << QString(QLatin1Char(*c)) << QString(QLatin1Char(*c));
        for (const char *c = r.drop; *c; ++c)
            QTest::addRow("%s drop %02X", r.name, *c) << r.f << QString(QLatin1Char(*c)) << QString();
    }
    // Characters outside ASCII are dropped by the name and community filters.
    QTest::newRow("name drops non-ascii") << KeyFilter::Name << QStringLiteral("\u00E9") << QString();
    QTest::newRow("community drops non-ascii") << KeyFilter::Community << QStringLiteral("\u00E9") << QString();

    // The key filter upper-cases hex letters and passes digits plus the punctuation and control
    // characters listed here. It drops blanks, letters past F, and the other listed symbols.
    const struct { const char *typed; const char *accepted; } key[] = {
        {"a", "A"}, {"f", "F"}, {"1", "1"}, {"B", "B"}, {"!", "!"}, {"/", "/"}, {":", ":"},
        {"@", "@"}, {"\b", "\b"}, {"\x16", "\x16"}, {" ", ""}, {"g", ""}, {"G", ""}, {"z", ""},
        {"~", ""}, {"[", ""}};
    for (const auto &k : key)
        QTest::addRow("key %02X", k.typed[0]) << KeyFilter::ChaskeyKey << QString::fromLatin1(k.typed)
                                             << QString::fromLatin1(k.accepted);
    QTest::newRow("key drops non-ascii") << KeyFilter::ChaskeyKey << QStringLiteral("\u00E9") << QString();
}

void TestNetworkCodec::keyFilters()
{
    QFETCH(KeyFilter, filter);
    QFETCH(QString, typed);
    QFETCH(QString, accepted);

    // Only the first character of the row is filtered; no value from filterKey is compared as an
    // empty string.
    const std::optional<QChar> got = filterKey(filter, typed.at(0));
    QCOMPARE(got ? QString(*got) : QString(), accepted);
}

// ---- Unit type and unit ID ----------------------------------------------------

void TestNetworkCodec::unitTypeCode_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<std::optional<QString>>("code");

    // Data bytes 2 and 3 decide the type. FF FF is a single unit with an empty code, while one FF
    // and one 00 gives "JXV".
    QTest::newRow("single") << hex("01 00 FF FF 00") << std::optional<QString>(QString());
    QTest::newRow("changeover FF 00") << hex("01 00 FF 00 00") << std::optional<QString>("JXV");
    QTest::newRow("changeover 00 FF") << hex("01 00 00 FF 00") << std::optional<QString>("JXV");
    QByteArray two(58, '\0');
    two[2] = char(0xFF);
    two[3] = char(0xFF);
    // FF FF with exactly 58 data bytes gives "630"; one byte fewer falls back to the single unit's
    // empty code.
    QTest::newRow("two-inlet 58 data bytes") << two << std::optional<QString>("630");
    QTest::newRow("57 data bytes") << two.left(57) << std::optional<QString>(QString());
    QByteArray twoWithDle = two;
    // A DLE in the data is doubled in the frame. decodeUnitTypeCode works on the collapsed reply,
    // so the byte counts once and the length stays 58.
    twoWithDle[10] = 0x10; // doubled on the line, one byte once collapsed
    QTest::newRow("two-inlet with a DLE") << twoWithDle << std::optional<QString>("630");
    // Too few data bytes give no code at all, unlike the empty code of a single unit.
    QTest::newRow("data too short") << hex("01 00 FF") << std::optional<QString>();
}

void TestNetworkCodec::unitTypeCode()
{
    QFETCH(QByteArray, data);
    QFETCH(std::optional<QString>, code);

    // replyFrame builds the framed answer to a 0x81 unit-type request around the row's data, and
    // collapsing it gives what the page would decode.
    const QByteArray reply = frame::collapse(SimulatedUnit::replyFrame(readUnitTypePayload(0x81), data));
    QCOMPARE(decodeUnitTypeCode(reply), code);
}

void TestNetworkCodec::relayOption_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<std::optional<int>>("option");

    // IDs 0 to 4 map to the same relay option and 0x61 maps to option 1. The other rows, erased
    // 0xFF included, have none.
    QTest::newRow("0") << 0 << std::optional<int>(0);
    QTest::newRow("3") << 3 << std::optional<int>(3);
    QTest::newRow("4") << 4 << std::optional<int>(4);
    QTest::newRow("5") << 5 << std::optional<int>();
    QTest::newRow("0x20") << 0x20 << std::optional<int>();
    QTest::newRow("0x61") << 0x61 << std::optional<int>(1);
    QTest::newRow("erased") << 0xFF << std::optional<int>();
}

void TestNetworkCodec::relayOption()
{
    QFETCH(int, id);
    QFETCH(std::optional<int>, option);
    QCOMPARE(relayOptionForUnitId(id), option);
}

void TestNetworkCodec::unitIdText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<std::optional<quint8>>("id");

    // Unit ID text is one or two hex digits, case-insensitive, for a value no higher than 0x61.
    // Blanks, signs and other characters are refused.
    QTest::newRow("61") << "61" << std::optional<quint8>(0x61);
    QTest::newRow("1") << "1" << std::optional<quint8>(1);
    QTest::newRow("01") << "01" << std::optional<quint8>(1);
    QTest::newRow("00") << "00" << std::optional<quint8>(0);
    QTest::newRow("0a lower") << "0a" << std::optional<quint8>(0x0A);
    QTest::newRow("62") << "62" << std::optional<quint8>();
    QTest::newRow("100") << "100" << std::optional<quint8>();
    QTest::newRow("FF read from an erased unit") << "FF" << std::optional<quint8>();
    QTest::newRow("FFFF") << "FFFF" << std::optional<quint8>();
    QTest::newRow("empty") << "" << std::optional<quint8>();
    QTest::newRow("XY") << "XY" << std::optional<quint8>();
    QTest::newRow("1Z") << "1Z" << std::optional<quint8>();
    QTest::newRow("blank 5") << " 5" << std::optional<quint8>();
    QTest::newRow("sign") << "+5" << std::optional<quint8>();
}

void TestNetworkCodec::unitIdText()
{
    QFETCH(QString, text);
    QFETCH(std::optional<quint8>, id);
    QCOMPARE(unitIdFromText(text), id);
    // Formatting a valid ID and parsing it again must give back the same ID.
    if (id)
        QCOMPARE(unitIdFromText(netcfg::unitIdText(*id)), id);
}

void TestNetworkCodec::unitIdPayload()
{
    // unitIdText gives two upper-case hex digits, with a leading zero below 0x10.
    QCOMPARE(netcfg::unitIdText(5), QStringLiteral("05"));
    QCOMPARE(netcfg::unitIdText(0x61), QStringLiteral("61"));
    QCOMPARE(netcfg::unitIdText(0xFF), QStringLiteral("FF"));

    const QByteArray prefix = hex("4E 10 4B 44");
    // The payload is the unit's address, 0x23, the four prefix bytes, and the new ID.
    const std::optional<QByteArray> payload = unitIdWritePayload(0x01, prefix, 0x61);
    QVERIFY(payload);
    QCOMPARE(*payload, hex("01 23 4E 10 4B 44 61"));
    // On the line the prefix DLE is doubled, which moves the new ID one
    // byte further into the frame; collapsing gives the payload back.
    const QByteArray framed = frame::build(*payload);
    // The frame starts with 10 02 and ends with 10 03. The byte before the end is produced by
    // frame::build from the payload.
    QCOMPARE(framed, hex("10 02 01 23 4E 10 10 4B 44 61 72 10 03"));
    // Collapsing undoes the doubling, and the payload then sits right after the two start bytes.
    QCOMPARE(frame::collapse(framed).mid(2, 7), *payload);

    // Without a four-byte prefix there is no payload: both empty and three bytes are refused.
    QVERIFY(!unitIdWritePayload(0x01, QByteArray(), 1));
    QVERIFY(!unitIdWritePayload(0x01, hex("01 02 03"), 1));
}

// ---- Key generation ---------------------------------------------------------

void TestNetworkCodec::keyGeneratorSkips255()
{
    // A source that counts through every byte value: 255 is thrown away,
    // never folded onto another value, and each draw gives one byte.
    quint32 next = 0xF8;
    // Draws F8 to FE give seven bytes, FF is skipped, then 00 to 08 give nine more, making 16
    // bytes in all.
    const QString key = generateChaskeyKey([&next] { return next++; });
    QCOMPARE(key, QStringLiteral("F8F9FAFBFCFDFE000102030405060708"));

    int draws = 0;
    // Only the low byte counts: a draw ending in FF is thrown away whole.
    const QString high = generateChaskeyKey([&draws] { return ++draws % 2 ? 0x123456FFu : 0xFFFFFF34u; });
    QCOMPARE(high, QStringLiteral("34").repeated(16));
    QCOMPARE(draws, 32);
}

void TestNetworkCodec::keyGeneratorFromSystem()
{
    std::set<QString> keys;
    std::set<int> seen;
    for (int i = 0; i < 200; ++i) {
        // Without an argument the generator uses its own source, so the loop checks only
        // properties: 32 upper-case digits and no 0xFF byte.
        const QString key = generateChaskeyKey();
        QVERIFY(chaskeyKeyValid(key));
        QCOMPARE(key, key.toUpper());
        const QByteArray bytes = QByteArray::fromHex(key.toLatin1());
        QCOMPARE(bytes.size(), 16);
        for (char b : bytes) {
            QVERIFY(quint8(b) != 0xFF);
            seen.insert(quint8(b));
        }
        keys.insert(key);
    }
    // All 200 generated keys must be distinct.
    QCOMPARE(keys.size(), size_t(200));
    // 3200 draws over 255 values leave none out by any reasonable chance.
    QCOMPARE(seen.size(), size_t(255));
}

// ---- Payloads -------------------------------------------------------------------

void TestNetworkCodec::payloads()
{
    // A read payload is the address, 0x11, the address high and low bytes, then the count.
    QCOMPARE(readMemoryPayload(0xFB, 0x0020, 16), hex("FB 11 00 20 10"));
    QCOMPARE(readMemoryPayload(0xFA, 0x0000, 16), hex("FA 11 00 00 10"));
    // A write payload is the address, 0x12, the address high and low bytes, the data length, then
    // the data.
    QCOMPARE(writeMemoryPayload(0x81, 0x02E0, hex("61 62 63")), hex("81 12 02 E0 03 61 62 63"));
    // The unit-type request is just the address and 0x41.
    QCOMPARE(readUnitTypePayload(0xFB), hex("FB 41"));
}

// ---- The simulated unit's network commands ------------------------------------

void TestNetworkCodec::simUnitType_data()
{
    QTest::addColumn<std::optional<SimUnitType>>("type");
    QTest::addColumn<QString>("code");

    // A unit with no type set answers like a single-inlet unit, with an empty code.
    QTest::newRow("default") << std::optional<SimUnitType>() << QString();
    QTest::newRow("single") << std::optional<SimUnitType>(SimUnitType::SingleInlet) << QString();
    QTest::newRow("two-inlet") << std::optional<SimUnitType>(SimUnitType::TwoInlet) << "630";
    QTest::newRow("changeover") << std::optional<SimUnitType>(SimUnitType::Changeover) << "JXV";
}

void TestNetworkCodec::simUnitType()
{
    QFETCH(std::optional<SimUnitType>, type);
    QFETCH(QString, code);

    const std::unique_ptr<SimulatedUnit> unit = makeSimulatedUnit();
    if (type)
        setSimUnitType(*unit, *type);
    // listen must succeed before the client can connect to port().
    QVERIFY(unit->listen());
    Client client(unit->port());
    const QByteArray reply = client.exchange(readUnitTypePayload(0xFB));
    // The collapsed reply carries 0xFB and 0x41 right after the frame start.
    QVERIFY(reply.startsWith(hex("10 02 FB 41")));
    QCOMPARE(decodeUnitTypeCode(reply), std::optional<QString>(code));
    // The relay processor does not answer it.
    QCOMPARE(client.exchange(readUnitTypePayload(0xFA), 300), QByteArray());
}

void TestNetworkCodec::simWriteUnitId()
{
    const std::unique_ptr<SimulatedUnit> unit = makeSimulatedUnit();
    loadDemoNetworkConfig(*unit);
    QVERIFY(unit->listen());
    Client client(unit->port());

    // The record read gives the prefix; the new ID goes in with it and the
    // unit answers from the new ID.
    const QByteArray record = client.exchange(readMemoryPayload(0xFA, 0x0000, 16)).mid(7, 16);
    NetworkBlocks blocks;
    // The relay record is stored as the read plan's first step, which is enough for
    // decodeNetworkSettings to give the unit ID and its prefix.
    blocks.store(networkReadPlan(false).first(), record);
    const NetworkSettings s = decodeNetworkSettings(blocks);
    QCOMPARE(s.unitId, QStringLiteral("01"));
    // Unit ID 1 maps to relay option 1.
    QCOMPARE(relayOptionForUnitId(s.unitIdByte), std::optional<int>(1));

    // The write goes to address 0x01, the current relay address. The reply already carries the new
    // ID 3 at offset 2.
    QByteArray reply = client.exchange(*unitIdWritePayload(0x01, s.UnitIDPrefix, 0x03));
    QCOMPARE(quint8(reply.at(2)), quint8(0x03));
    // Relay memory byte 4 holds the stored ID.
    QCOMPARE(quint8(unit->memory(SimProcessor::Relay).at(4)), quint8(0x03));
    QCOMPARE(unit->unitId(), 3);
    // Now it answers unit 3's display address.
    QVERIFY(!client.exchange(readMemoryPayload(0x83, 0x0020, 4)).isEmpty());

    // The multi-master ID answers as unit 1.
    reply = client.exchange(*unitIdWritePayload(0x03, s.UnitIDPrefix, 0x61));
    QCOMPARE(quint8(reply.at(2)), quint8(0x61));
    QCOMPARE(quint8(unit->memory(SimProcessor::Relay).at(4)), quint8(0x61));
    QCOMPARE(unit->unitId(), 1);

    // A wrong prefix changes nothing, and the answer comes from the old address.
    reply = client.exchange(*unitIdWritePayload(0x01, hex("00 00 00 00"), 0x02));
    QCOMPARE(quint8(reply.at(2)), quint8(0x01));
    QCOMPARE(quint8(unit->memory(SimProcessor::Relay).at(4)), quint8(0x61));
    QCOMPARE(unit->unitId(), 1);
}

// Runs the tests without a GUI; the socket tests still rely on the event loop that QTest::qWait
// drives.
QTEST_GUILESS_MAIN(TestNetworkCodec)
#include "tst_networkcodec.moc"
