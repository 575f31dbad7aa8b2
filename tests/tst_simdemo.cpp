// The demo unit's channel names, macro triggers, macro program and 1-Wire
// sensors as the tool's own codecs read them from its memory: what the pages
// and the macro editor show after `norvanta-unit-sim --demo`.
#include "macro/macrodecoder.h"
#include "power/changeovercodec.h"
#include "power/channelnamescodec.h"
#include "power/macrotriggerscodec.h"
#include "power/onewirecodec.h"
#include "sim/handlers.h"
#include "sim/networkhandlers.h"
#include "sim/onewirehandlers.h"
#include "sim/powerdemo.h"
#include "sim/simulatedunit.h"

#include <QMap>
#include <QTest>

#include <memory>

using Processor = SimulatedUnit::Processor;

// Registering SimUnitType lets channelNames_data use it as a column type and channelNames read it
// back with QFETCH.
Q_DECLARE_METATYPE(SimUnitType)

namespace {

// The type is set before the demo configuration is loaded, and the expected main and backup names
// in channelNames_data differ by type, so the names the unit holds depend on this order.
std::unique_ptr<SimulatedUnit> demoUnit(SimUnitType type = SimUnitType::SingleInlet)
{
    std::unique_ptr<SimulatedUnit> unit = makeSimulatedUnit();
    setSimUnitType(*unit, type);
    loadDemoPowerConfig(*unit);
    return unit;
}

// Each codec in this file reads one 16-byte block; QByteArray::mid gives fewer bytes if the
// address is within 16 of the end of memory.
QByteArray block(SimulatedUnit &unit, Processor proc, int address)
{
    return unit.memory(proc).mid(address, 16);
}

} // namespace

class TestSimDemo : public QObject
{
    Q_OBJECT

private slots:
    void channelNames_data();
    void channelNames();
    void macroTriggers_data();
    void macroTriggers();
    void macroProgram();
    void oneWire();
    void changeoverStartup();
};

// Only the single-inlet unit leaves the backup block with two blank lines; the two-inlet and
// changeover units share the same names.
void TestSimDemo::channelNames_data()
{
    QTest::addColumn<SimUnitType>("type");
    QTest::addColumn<QStringList>("main");
    QTest::addColumn<QStringList>("backup");

    QTest::newRow("single inlet") << SimUnitType::SingleInlet << QStringList{"Mains", "Feed"} << QStringList{"", ""};
    QTest::newRow("two inlets") << SimUnitType::TwoInlet << QStringList{"Feed A", "Mains"}
                                << QStringList{"Feed B", "UPS"};
    QTest::newRow("changeover") << SimUnitType::Changeover << QStringList{"Feed A", "Mains"}
                                << QStringList{"Feed B", "UPS"};
}

void TestSimDemo::channelNames()
{
    QFETCH(SimUnitType, type);
    QFETCH(QStringList, main);
    QFETCH(QStringList, backup);

    // Seven outlets have demo names, taken in order from kFirstOutletBlock; for example, block
    // kFirstOutletBlock + 2 is expected to read "Server" over "Web 1". Later blocks up to
    // kBlockCount keep the blank default.
    const QList<QStringList> outlets = {{"Router", "Core"}, {"Switch", "Rack 4"}, {"Server", "Web 1"},
                                        {"Server", "Web 2"}, {"Storage", "NAS"},  {"Firewall", ""},
                                        {"KVM", ""}};
    const std::unique_ptr<SimulatedUnit> unit = demoUnit(type);
    for (int b = 0; b < channelnames::kBlockCount; ++b) {
        const channelnames::NameLines name =
            channelnames::decodeBlock(block(*unit, Processor::Display, channelnames::blockAddress(b)));
        QStringList expected{"", ""}; // blank, never erased
        if (b == channelnames::kMainBlock)
            expected = main;
        else if (b == channelnames::kBackupBlock)
            expected = backup;
        else if (b - channelnames::kFirstOutletBlock < outlets.size())
            expected = outlets.at(b - channelnames::kFirstOutletBlock);
        // Upper and lower lines are compared as one list, so a swapped pair fails as well as a
        // wrong name.
        QCOMPARE((QStringList{name.upper, name.lower}), expected);
    }
}

void TestSimDemo::macroTriggers_data()
{
    QTest::addColumn<int>("k");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("enabled");

    QTest::newRow("1") << 0 << "All on" << "18" << true;
    QTest::newRow("2") << 1 << "All off" << "1C" << true;
    QTest::newRow("3") << 2 << "Reboot web 1" << "20" << true;
    QTest::newRow("4") << 3 << "Staged start" << "28" << true;
    for (int k = 4; k < macrotriggers::kTriggerCount; ++k)
        QTest::addRow("%d empty", k + 1) << k << "" << "" << false;
}

void TestSimDemo::macroTriggers()
{
    QFETCH(int, k);
    QFETCH(QString, name);
    QFETCH(QString, address);
    QFETCH(bool, enabled);

    const std::unique_ptr<SimulatedUnit> unit = demoUnit();
    const QByteArray stored = block(*unit, Processor::Display, macrotriggers::recordAddress(k));
    const std::optional<macrotriggers::MacroTriggerRecord> record = macrotriggers::decodeRecord(stored);
    QVERIFY(record);
    const macrotriggers::ShownTrigger shown = macrotriggers::shownTrigger(*record);
    // The second field is "0" in every row, for demo triggers and empty ones alike.
    QCOMPARE(shown.fields, (macrotriggers::MacroTriggerFields{name, "0", address, enabled}));
    // The enable box can be used only when the trigger has an address, so it is off for every
    // empty row.
    QCOMPARE(shown.enableBoxEnabled, !address.isEmpty());
    // What the page would write back for these boxes is what the unit holds:
    // an empty trigger is stored as the tool itself stores one.
    QCOMPARE(macrotriggers::encodeRecord(macrotriggers::recordFromFields(shown.fields)).toHex(' '), stored.toHex(' '));
}

void TestSimDemo::macroProgram()
{
    // Keys are macro line numbers; every line from 0x10 to 0x7F that is not a key must decode as
    // "Stop".
    const QMap<int, QString> program = {
        {0x10, "Alarm status Flash and Beep"},
        {0x11, "Set on/off switch on interrupt address 28"},
        {0x12, "Set on/off switch off interrupt address 1C"},
        {0x18, "All outlets on after fixed delay of 0.5 seconds"},
        {0x1C, "All outlets off after fixed delay of 0.0 seconds"},
        {0x20, "Turn off outlet  3 after 0.0 seconds, skip if already off"},
        {0x21, "Wait for 10.0 seconds"},
        {0x22, "Turn on outlet  3 after 0.0 seconds, skip if already on"},
        {0x28, "Turn on outlet  1 after 0.0 seconds, skip if already on"},
        {0x29, "Turn on outlet  2 after 5.0 seconds, skip if already on"},
        {0x2A, "Turn on outlet  5 after 5.0 seconds, skip if already on"},
        {0x2B, "Turn on outlet  3 after 10.0 seconds, skip if already on"},
        {0x2C, "Turn on outlet  4 after 5.0 seconds, skip if already on"},
    };
    const std::unique_ptr<SimulatedUnit> unit = demoUnit();
    const QByteArray relay = unit->memory(Processor::Relay);
    // Relay address 2L holds line L's opcode, 2L + 1 its second byte.
    for (int line = 0x10; line <= 0x7F; ++line) {
        const QString text = macro::CmdDecode(quint8(relay.at(2 * line)), quint8(relay.at(2 * line + 1)),
                                              macro::UnitType::SingleInlet);
        // On failure, the message gives the line in two hex digits and the text that was actually
        // decoded.
        QVERIFY2(text == program.value(line, "Stop"), qPrintable(QString("line %1: %2").arg(line, 2, 16).arg(text)));
    }
    // Every enabled trigger starts a line that does something.
    for (int k = 0; k < macrotriggers::kTriggerCount; ++k) {
        const auto record = macrotriggers::decodeRecord(block(*unit, Processor::Display, macrotriggers::recordAddress(k)));
        QVERIFY(record);
        // A trigger counts as enabled when kDisabledBit is clear in its page byte. Trigger 1's
        // address, 0x18, for example, must be a program line.
        if (!(record->page & macrotriggers::kDisabledBit))
            QVERIFY2(program.contains(record->address), qPrintable(QString::number(k + 1)));
    }
}

void TestSimDemo::oneWire()
{
    const std::unique_ptr<SimulatedUnit> unit = demoUnit();
    QStringList names;
    for (int b = 0; b < onewire::kNameBlocks; ++b) {
        const auto pair = onewire::namesOfBlock(block(*unit, Processor::Display, onewire::nameBlockAddress(b)));
        names << pair.first << pair.second;
    }
    QStringList expectedNames(onewire::kSensorCount, QString());
    expectedNames[0] = "Intake";
    expectedNames[1] = "Exhaust";
    // The comparison also checks that kNameBlocks blocks of two names each make exactly
    // kSensorCount names, with only the first two named.
    QCOMPARE(names, expectedNames);

    // Two sensors on the bus, both committed: no live address shows red.
    const QList<SimOneWireSensor> &bus = unit->area<OneWireArea>().sensors;
    QCOMPARE(bus.size(), 2);
    // The caption is chosen from byte 7 of the sensor's ROM together with its type.
    QCOMPARE(onewire::typeCaption(quint8(bus.at(0).rom.at(7)), bus.at(0).type), QString("QM-TH"));
    QCOMPARE(onewire::typeCaption(quint8(bus.at(1).rom.at(7)), bus.at(1).type), QString("T"));
    // One reader is kept across all committed blocks, so what add returns for a block depends on
    // the blocks it was given before.
    onewire::CommittedTableReader reader;
    QStringList committed;
    for (int b = 0; b < onewire::kCommittedBlocks; ++b)
        for (const QByteArray &record : reader.add(block(*unit, Processor::Relay, onewire::committedBlockAddress(b))))
            committed << onewire::committedCaption(record);
    // Unused slots must show kNoSensorCommitted. The two live sensors must be committed in bus
    // order, which is why no live address shows as uncommitted.
    QStringList expectedCommitted(onewire::kSensorCount, onewire::kNoSensorCommitted);
    expectedCommitted[0] = onewire::romText(bus.at(0).rom);
    expectedCommitted[1] = onewire::romText(bus.at(1).rom);
    QCOMPARE(committed, expectedCommitted);
}

void TestSimDemo::changeoverStartup()
{
    const std::unique_ptr<SimulatedUnit> unit = demoUnit(SimUnitType::Changeover);
    const auto startup = changeover::StartupChangeoverBlock::decode(
        unit->memory(Processor::Relay).mid(0x000A, changeover::kStartupBlockLength));
    QVERIFY(startup);
    QCOMPARE(startup->timing, (changeover::Timing{10, 10, 5, 30}));
    QCOMPARE(startup->alarm, quint8(0));
    QCOMPARE(startup->inletCode, quint8(1));
}

// A guiless main is enough here, since the tests only read codecs and simulated memory.
QTEST_GUILESS_MAIN(TestSimDemo)
#include "tst_simdemo.moc"
