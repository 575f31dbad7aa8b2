// The 1-Wire Settings page: its codec, and the page driven as a user drives
// it against the simulated unit (scan, commit, clear, names, min/max).
#include "app/frmmainform.h"
#include "link/ansicodec.h"
#include "link/memory.h"
#include "link/unitlink.h"
#include "power/onewirecodec.h"
#include "power/onewirepage.h"
#include "ui/pauses.h"
#include "sim/networkhandlers.h"
#include "sim/onewirehandlers.h"
#include "sim/simulatedunit.h"
#include "support/controls.h"
#include "support/recordingprompts.h"
#include "support/replytimeout.h"
#include "support/watchdog.h"
#include "support/windowfixture.h"
#include "ui/busycursor.h"
#include "ui/transaction.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

using Fault = SimulatedUnit::Fault;
using FaultKind = SimulatedUnit::FaultKind;
using Processor = SimulatedUnit::Processor;

namespace {

const QColor kRed(255, 0, 0);
const QColor kBlack(0, 0, 0);
constexpr int kOneWireTab = 5;

// Turns spaced hex such as "01 02 FF" into bytes; the spaces are removed first, so test data can
// be written byte by byte.
QByteArray hex(const char *text)
{
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

// Builds a bus of count sensors for the simulated unit, cycling through eight family and type
// pairs; for count 16 each pair is used twice. The last argument, 0x10 + i, is the one thing that
// differs between sensors with the same pair.
QList<SimOneWireSensor> sensors(int count)
{
    static const quint8 kFamilies[][2] = {{0x28, 0x03}, {0x26, 0x19}, {0x26, 0x05}, {0x10, 0x00},
                                          {0x28, 0x00}, {0x26, 0x1B}, {0x28, 0x06}, {0x26, 0x00}};
    QList<SimOneWireSensor> out;
    for (int i = 0; i < count; ++i)
        out.append(simOneWireSensor(kFamilies[i % 8][0], kFamilies[i % 8][1], quint8(0x10 + i)));
    return out;
}

// Uppercase hex of the whole ROM, the form the address and committed labels show.
QString romOf(const SimOneWireSensor &s)
{
    return QString::fromLatin1(s.rom.toHex().toUpper());
}

// What a committed entry looks like in relay memory, written by the test
// itself rather than by the unit's commit.
void putCommitted(SimulatedUnit &unit, int slot, const SimOneWireSensor &s)
{
    // Each committed slot is nine bytes, the ROM followed by the type byte, so slot n starts at
    // 0x0200 + 9 * n; slot 2, for example, starts at 0x0212.
    unit.memory(Processor::Relay).replace(0x0200 + 9 * slot, 9, s.rom + char(s.type));
}

struct Expected
{
    QString caption;
    bool none = false;
};

} // namespace

class TestOneWire : public QObject, public WindowFixture
{
    Q_OBJECT
private slots:
    // Codec.
    void typeCaptions_data();
    void typeCaptions();
    void liveRecord_data();
    void liveRecord();
    void committedRecordsRunAcrossBlocks();
    void nameBlocks_data();
    void nameBlocks();
    void rowComparison_data();
    void rowComparison();
    void pauseRepaintsAndServesNothing();

    // Page.
    void init();
    void cleanup();
    void settingsRead_data();
    void settingsRead();
    void liveColoursAndTypes();
    void unsupportedFirmware_data();
    void unsupportedFirmware();
    void shortLiveReplyEndsScan_data();
    void shortLiveReplyEndsScan();
    void commitThenClear();
    void failedCommittedReadCarriesOn();
    void namesRoundTrip();
    void failedNamesReadLocksWrite();
    void resetMinMax_data();
    void resetMinMax();
    void notConnected_data();
    void notConnected();
    void disconnectDuringTransaction_data();
    void disconnectDuringTransaction();
    void disconnectLocksPage();
    void clickWhileBusyWaitsItsTurn();

private:
    // Looks a child of the main window up by object name; every check below reads the page through
    // these helpers and never through member pointers.
    template <typename T> T *w(const QString &name) const { return control<T>(window.get(), name); }
    QString text(const QString &name) const { return w<QLabel>(name)->text(); }
    QString box(const QString &name) const { return w<QLineEdit>(name)->text(); }
    bool enabled(const QString &name) const { return w<QWidget>(name)->isEnabled(); }
    QColor colour(const QString &name) const
    {
        // The label's text colour in the active palette, which the page sets to red or black after
        // comparing live and committed addresses.
        return w<QLabel>(name)->palette().color(QPalette::Active, QPalette::WindowText);
    }
    QString status() const { return text("lblMemoryBlock"); }
    // The cast yields null if the tab's page is not a OneWirePage, so a test calling a handler
    // through it would crash rather than fail quietly.
    OneWirePage *page() const { return qobject_cast<OneWirePage *>(window->page(Tab::OneWireSettings)); }
    OneWireArea &area() const { return sim->area<OneWireArea>(); }
    void click(const QString &button) { QTest::mouseClick(w<QPushButton>(button), Qt::LeftButton); }
    void type(const QString &name, const QString &value);
    // Connected, logged in by the network read, on the 1-Wire tab.
    void openPage();
    void readSettings();
    void recordStatus();
    void checkSensorButtons(bool on);

    std::unique_ptr<Watchdog> watchdog;
    // The status line as it stood at each request the unit received, filled only after
    // recordStatus has been called.
    QStringList statusAtRequest;
};

// ---- Codec -------------------------------------------------------------------------

void TestOneWire::typeCaptions_data()
{
    QTest::addColumn<int>("family");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("none");
    QTest::newRow("module") << 0x26 << 0x00 << "QM-T" << false;
    QTest::newRow("module with humidity") << 0x26 << 0x19 << "QM-TH" << false;
    QTest::newRow("module with light") << 0x26 << 0x1B << "QM-TL" << false;
    QTest::newRow("module of unknown type") << 0x26 << 0x05 << "??" << false;
    QTest::newRow("single sensor") << 0x28 << 0x00 << "T" << false;
    QTest::newRow("string position 1") << 0x28 << 0x01 << "QS-1" << false;
    QTest::newRow("string position 3") << 0x28 << 0x03 << "QS-3" << false;
    QTest::newRow("string position 6") << 0x28 << 0x06 << "QS-6" << false;
    QTest::newRow("string beyond 6") << 0x28 << 0x07 << "??" << false;
    // No caption at all, which is different from an empty one: the optional is left empty, so the
    // page shows nothing for the type.
    QTest::newRow("other family") << 0x10 << 0x00 << "" << true;
    QTest::newRow("no sensor") << 0xFF << 0x03 << "" << true;
}

void TestOneWire::typeCaptions()
{
    QFETCH(int, family);
    QFETCH(int, type);
    QFETCH(QString, caption);
    QFETCH(bool, none);
    const std::optional<QString> got = onewire::typeCaption(quint8(family), quint8(type));
    QCOMPARE(!got.has_value(), none);
    if (got)
        QCOMPARE(*got, caption);
}

void TestOneWire::liveRecord_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("rom");
    QTest::addColumn<int>("count");
    // A live reply is the eight ROM bytes, a type byte and a count byte; here the tenth byte, 5,
    // becomes the count.
    QTest::newRow("string sensor") << hex("01 02 03 04 05 06 07 28 03 05") << true << "0102030405060728" << 5;
    QTest::newRow("no sensor") << hex("FF FF FF FF FF FF FF FF FF 00") << true << "FFFFFFFFFFFFFFFF" << 0;
    // Bytes past the tenth are ignored, so the result is the same as for the first row.
    QTest::newRow("longer reply") << hex("01 02 03 04 05 06 07 28 03 05 99") << true << "0102030405060728" << 5;
    // Fewer than ten bytes is no record at all, even with the full ROM present.
    QTest::newRow("nine bytes") << hex("01 02 03 04 05 06 07 28 03") << false << "" << 0;
    QTest::newRow("nothing") << QByteArray() << false << "" << 0;
}

void TestOneWire::liveRecord()
{
    QFETCH(QByteArray, data);
    QFETCH(bool, valid);
    QFETCH(QString, rom);
    QFETCH(int, count);
    const auto sensor = onewire::decodeLive(data);
    QCOMPARE(sensor.has_value(), valid);
    if (!sensor)
        return;
    QCOMPARE(onewire::romText(sensor->rom), rom);
    QCOMPARE(int(sensor->count), count);
    // An absent sensor is one whose ROM ends in FF, which only the all-FF row here does.
    QCOMPARE(onewire::romAbsent(sensor->rom), rom.endsWith(QLatin1String("FF")));
}

void TestOneWire::committedRecordsRunAcrossBlocks()
{
    QByteArray table;
    // 144 bytes are exactly sixteen nine-byte records and nine sixteen-byte blocks; each byte
    // holds its own offset, so a record can be checked by position.
    for (int i = 0; i < 144; ++i)
        table.append(char(i));
    onewire::CommittedTableReader reader;
    QList<QByteArray> records;
    QList<int> perBlock;
    // The reader keeps the bytes of an unfinished record between calls and returns each record in
    // the block that completes it: record k ends at byte 9k + 8, so block 4 (bytes 64 to 79)
    // completes only record 7 and blocks 0 and 4 yield one record each.
    for (int b = 0; b < onewire::kCommittedBlocks; ++b) {
        const QList<QByteArray> done = reader.add(table.mid(16 * b, 16));
        perBlock.append(int(done.size()));
        records += done;
    }
    QCOMPARE(records.size(), 16);
    QCOMPARE(perBlock, (QList<int>{1, 2, 2, 2, 1, 2, 2, 2, 2}));
    // The second record: bytes 10 to 16 of the first block, 1 and 2 of the second.
    QCOMPARE(records.at(1), table.mid(9, 9));
    QCOMPARE(records.at(15), table.mid(135, 9));
    // Block b is read at 0x0200 + 16 * b, so the ninth block, b = 8, is at 0x0280.
    QCOMPARE(onewire::committedBlockAddress(8), quint16(0x0280));
    // A committed record whose family byte, the eighth, is FF reads as nothing committed; any
    // other record shows its ROM as text.
    QCOMPARE(onewire::committedCaption(hex("01 02 03 04 05 06 07 FF 00")), onewire::kNoSensorCommitted);
    QCOMPARE(onewire::committedCaption(hex("01 02 03 04 05 06 07 28 00")), QStringLiteral("0102030405060728"));
}

void TestOneWire::nameBlocks_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<QByteArray>("block");
    QTest::addColumn<QString>("readFirst");
    QTest::addColumn<QString>("readSecond");
    // A block holds two names of eight bytes each, padded with spaces on the right.
    QTest::newRow("short names padded") << "Cold" << "Hot" << QByteArray("Cold    Hot     ") << "Cold" << "Hot";
    // Leading and trailing blanks are dropped before padding, and a name left empty becomes eight
    // spaces.
    QTest::newRow("blanks around trimmed") << "  Rack 4 " << "" << QByteArray("Rack 4          ") << "Rack 4" << "";
    QTest::newRow("eight characters") << "ABCDEFGH" << "12345678" << QByteArray("ABCDEFGH12345678") << "ABCDEFGH"
                                      << "12345678";
    // Longer text set by code never pushes the second name out of its place.
    QTest::newRow("too long cut") << "ABCDEFGHIJ" << "x" << QByteArray("ABCDEFGHx       ") << "ABCDEFGH" << "x";
    // The page's ANSI codec maps the euro sign to the single byte 0x80, so "Grün €" fills six
    // bytes plus two spaces; the omega has no byte and is written as "?", which reads back as "?".
    QTest::newRow("ANSI both ways") << QString::fromUtf8("Gr\u00fcn \u20ac") << QString::fromUtf8("\u03a9")
                                    << QByteArray("Gr\xfcn \x80  ?       ") << QString::fromUtf8("Gr\u00fcn \u20ac")
                                    << "?";
}

void TestOneWire::nameBlocks()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(QByteArray, block);
    QFETCH(QString, readFirst);
    QFETCH(QString, readSecond);
    QCOMPARE(onewire::nameBlock(first, second), block);
    const auto [a, b] = onewire::namesOfBlock(block);
    QCOMPARE(a, readFirst);
    QCOMPARE(b, readSecond);
    // Writing back what was read gives the same block, so names read and written unchanged never
    // alter the unit's memory.
    QCOMPARE(onewire::nameBlock(a, b), block);
}

void TestOneWire::rowComparison_data()
{
    QTest::addColumn<QString>("live");
    QTest::addColumn<QString>("committed");
    QTest::addColumn<bool>("clearType");
    QTest::addColumn<int>("colour"); // -1 kept, 0 black, 1 red
    // Equal addresses turn the live caption black, different ones red.
    QTest::newRow("equal") << "0102030405060728" << "0102030405060728" << false << 0;
    QTest::newRow("different") << "0102030405060728" << "0102030405060726" << false << 1;
    // When either side holds a no-sensor text, the type caption is cleared and the verdict leaves
    // the colour alone, as the -1 in the colour column shows.
    QTest::newRow("nothing committed") << "0102030405060728" << "No Sensor committed" << true << -1;
    QTest::newRow("nothing fitted") << "No Sensor fitted" << "0102030405060728" << true << -1;
    // An empty committed caption, left by a failed table read, compares as different, and so does
    // the old-firmware text in the live caption.
    QTest::newRow("committed not read") << "0102030405060728" << "" << false << 1;
    QTest::newRow("old firmware") << "Firmware >= 1.4.3" << "0102030405060728" << false << 1;
}

void TestOneWire::rowComparison()
{
    QFETCH(QString, live);
    QFETCH(QString, committed);
    QFETCH(bool, clearType);
    QFETCH(int, colour);
    // The verdict is computed from the two caption texts only, the same strings the page shows in
    // its address and committed labels.
    const onewire::RowVerdict v = onewire::compareRow(live, committed);
    QCOMPARE(v.clearType, clearType);
    QCOMPARE(v.red.has_value(), colour >= 0);
    // Only checked when the verdict chooses a colour; the has_value comparison above has already
    // covered the rows that keep it.
    if (v.red)
        QCOMPARE(*v.red, colour == 1);
}

void TestOneWire::pauseRepaintsAndServesNothing()
{
    // A real shown window is needed, since paint events come only to exposed widgets.
    QWidget top;
    QLabel label(QStringLiteral("before"), &top);
    top.resize(200, 60);
    top.show();
    QVERIFY(QTest::qWaitForWindowExposed(&top));
    QCoreApplication::processEvents();

    struct PaintCounter : QObject
    {
        int paints = 0;
        // Counts the label's paint events and never swallows an event.
        bool eventFilter(QObject *, QEvent *e) override
        {
            if (e->type() == QEvent::Paint)
                ++paints;
            return false;
        }
    } counter;
    label.installEventFilter(&counter);
    bool timerRan = false;
    // Queued before the pause; it must still be pending when the pause ends and must run later.
    QTimer::singleShot(0, &top, [&timerRan] { timerRan = true; });
    QTest::keyClick(&top, Qt::Key_A); // delivered at once: not what the pause guards
    QCoreApplication::postEvent(&label, new QEvent(QEvent::User));

    // The text change schedules a repaint, which the pause is expected to deliver.
    label.setText(QStringLiteral("after"));
    QElapsedTimer clock;
    clock.start();
    // Blocks for 150 ms while repainting; the checks below require that paints came through while
    // the queued timer did not fire.
    blockRepainting(150);
    QVERIFY(clock.elapsed() >= 150);
    QVERIFY2(counter.paints > 0, "the changed label was not repainted during the pause");
    QVERIFY2(!timerRan, "a timer was served during the pause");
    QTRY_VERIFY(timerRan);
    clock.restart();
    // A zero or negative pause returns at once, well within 50 ms for both calls together.
    blockRepainting(0);
    blockRepainting(-5);
    QVERIFY(clock.elapsed() < 50);
}

// ---- Page ----------------------------------------------------------------------------

void TestOneWire::init()
{
    // Thirty seconds for the whole test, with the test's name in the message, so a transfer that
    // never ends stops the run with a named failure instead of hanging it.
    watchdog = std::make_unique<Watchdog>(30000, QByteArray("a 1-Wire transfer never ended in ")
                                                     + QTest::currentTestFunction());
    QVERIFY(openWindow());
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    // Cleared here because recordStatus connections append to it, and each test must start from an
    // empty list.
    statusAtRequest.clear();
}

void TestOneWire::cleanup()
{
    closeWindow();
    watchdog.reset();
    // A test that fails while a command runs can leave the busy cursor set; restoring it keeps the
    // next test's BusyCursor::isSet checks honest.
    BusyCursor::restore();
}

void TestOneWire::type(const QString &name, const QString &value)
{
    // Edits go through real key events, so the box's own rules apply, such as the eight-character
    // limit shown in namesRoundTrip.
    QLineEdit *e = w<QLineEdit>(name);
    e->setFocus(Qt::MouseFocusReason);
    e->selectAll();
    QTest::keyClick(e, Qt::Key_Delete);
    QTest::keyClicks(e, value);
}

void TestOneWire::openPage()
{
    loadDemoNetworkConfig(*sim);
    type(QStringLiteral("txtCurrentIPAddress"), QStringLiteral("127.0.0.1"));
    type(QStringLiteral("txtCurrentPort"), QString::number(sim->port()));
    click(QStringLiteral("cmdConnect"));
    // Connecting is asynchronous, so the test waits for the read button and for the unit to see
    // the client before going on.
    QTRY_VERIFY(enabled("cmdReadNetworkSettings"));
    QTRY_VERIFY(sim->hasClient());
    click(QStringLiteral("cmdReadNetworkSettings"));
    // Compared straight after the click: the network read has finished by the time the click
    // returns.
    QCOMPARE(status(), QStringLiteral("Reading memory complete."));
    // Logging in comes from the network read; the 1-Wire commands below rely on it.
    QVERIFY(window->LoggedIn());
    window->tabs()->setCurrentIndex(kOneWireTab);
    QCOMPARE(window->tabs()->currentIndex(), kOneWireTab);
    // What the connection and network read sent is dropped, so payloads() and received() hold only
    // the page's own traffic.
    sim->clearReceived();
}

void TestOneWire::readSettings()
{
    // The Read button runs names, committed table and live scan in one go and returns when all
    // have ended.
    click(QStringLiteral("cmdRead1WNames"));
    QCOMPARE(status(), onewire::kSettingsCompleteText);
}

void TestOneWire::recordStatus()
{
    // Captures the status line each time the unit receives a request, which shows what the page
    // displays while that request is outstanding.
    connect(sim.get(), &SimulatedUnit::requestReceived, this, [this] { statusAtRequest.append(status()); });
}

// The buttons' own state, whatever the frame around them.
void TestOneWire::checkSensorButtons(bool on)
{
    QWidget *frame = w<QWidget>("fra1WireSettings");
    // isEnabledTo(frame) ignores whether the frame itself is enabled, so this tests each button's
    // own state.
    for (const char *b : {"cmdRead1WLive", "cmd1WireClear", "cmd1WireCommit", "cmdResetMinMax"})
        QVERIFY2(w<QWidget>(b)->isEnabledTo(frame) == on, b);
}

void TestOneWire::settingsRead_data()
{
    QTest::addColumn<int>("count");
    QTest::newRow("no sensor") << 0;
    QTest::newRow("one sensor") << 1;
    QTest::newRow("sixteen sensors") << 16;
}

void TestOneWire::settingsRead()
{
    QFETCH(int, count);
    const QList<SimOneWireSensor> bus = sensors(count);
    // The live bus and the committed table hold the same sensors in the same slots, so every
    // fitted row should compare equal.
    area().sensors = bus;
    for (int i = 0; i < count; ++i)
        putCommitted(*sim, i, bus.at(i));
    openPage();
    recordStatus();
    readSettings();

    // Names, then the committed table, then the live scan, in that order.
    const UnitLink &link = window->link();
    QList<QByteArray> expected;
    QStringList lines;
    // Eight name blocks of sixteen bytes from the display processor, at 0x0160 up to 0x01D0, two
    // names per block for sixteen names.
    for (int j = 0; j < 8; ++j) {
        expected.append(memory::readMemoryPayload(link.DisplayAddress, quint16(0x0160 + 16 * j), 16));
        lines.append(QStringLiteral("Reading 1-Wire Name %1 of 8").arg(j + 1));
    }
    // Nine blocks of the committed table from the relay, 0x0200 to 0x0280, the same layout the
    // reader test uses.
    for (int b = 0; b < 9; ++b) {
        expected.append(memory::readMemoryPayload(quint8(link.RelayAddress), quint16(0x0200 + 16 * b), 16));
        lines.append(QStringLiteral("Reading 1-Wire Memory %1 of 9").arg(b + 1));
    }
    // Positions are counted from 1; all sixteen are asked, whatever the number of sensors fitted.
    for (int n = 1; n <= 16; ++n) {
        expected.append(QByteArray() + char(link.RelayAddress) + char(0x82) + char(0x01) + char(n));
        lines.append(QStringLiteral("Reading 1-Wire Live Addresses %1 of 16").arg(n));
    }
    // 8 + 9 + 16 = 33 requests, each sent with the status line shown for it.
    QCOMPARE(payloads(), expected);
    QCOMPARE(statusAtRequest, lines);

    const QStringList types = {"QS-3", "QM-TH", "??", "", "T", "QM-TL", "QS-6", "QM-T"};
    for (int i = 0; i < 16; ++i) {
        const QString row = QString::number(i);
        // Rows past the last sensor show the no-sensor texts for both live and committed, and no
        // type.
        if (i < count) {
            QCOMPARE(text("lbl1WAddress_" + row), romOf(bus.at(i)));
            QCOMPARE(text("lbl1We2p_" + row), romOf(bus.at(i)));
            QCOMPARE(colour("lbl1WAddress_" + row), kBlack);
            QCOMPARE(text("lbl1WType_" + row), types.at(i % 8));
        } else {
            QCOMPARE(text("lbl1WAddress_" + row), onewire::kNoSensorFitted);
            QCOMPARE(text("lbl1We2p_" + row), onewire::kNoSensorCommitted);
            QCOMPARE(text("lbl1WType_" + row), QString());
        }
        // An erased name block shows its bytes.
        QCOMPARE(box("txt1WName_" + row), QString(8, QChar(0xFF)));
    }
    QCOMPARE(text("lbl1WTotal"), QString::number(count));

    QVERIFY(page()->OneWireNamesRead());
    QVERIFY(!page()->OneWireLiveFailed());
    // Everything on the page opens after a full read, including single type and sensor labels at
    // both ends of their ranges.
    for (const char *c : {"fra1WireSettings", "fraSensorTypes", "cmdWrite1WNames", "cmdRead1WNames", "cmdResetEthernet",
                          "cmdHelp", "lblSensorType_0", "lbl1WSensor_15"})
        QVERIFY2(enabled(c), c);
    checkSensorButtons(true);
    QVERIFY(window->tabs()->tabBar()->isTabEnabled(0));
    // The read ends with focus on the first name box.
    QCOMPARE(QApplication::focusWidget(), w<QWidget>("txt1WName_0"));
    QVERIFY(!BusyCursor::isSet());
    QVERIFY(prompts->shown.isEmpty());

    // The tab change now opens the page's frame.
    window->tabs()->setCurrentIndex(0);
    // Leaving the tab disables the frame and coming back enables it again, now that names have
    // been read.
    QVERIFY(!enabled("fra1WireSettings"));
    window->tabs()->setCurrentIndex(kOneWireTab);
    QVERIFY(enabled("fra1WireSettings"));
}

void TestOneWire::liveColoursAndTypes()
{
    // The first sensor has a family with no caption; the other two do have captions.
    const QList<SimOneWireSensor> bus = {simOneWireSensor(0x10, 0x00, 1), simOneWireSensor(0x28, 0x03, 2),
                                         simOneWireSensor(0x26, 0x19, 3)};
    area().sensors = bus;
    putCommitted(*sim, 0, bus.at(0));
    // Slot 2 holds a different sensor of the same family and type, so the live caption turns red
    // while the type caption still comes out.
    putCommitted(*sim, 1, simOneWireSensor(0x28, 0x03, 9)); // another sensor committed in slot 2
    putCommitted(*sim, 2, simOneWireSensor(0x26, 0x19, 8));
    openPage();
    readSettings();
    QCOMPARE(colour("lbl1WAddress_0"), kBlack);
    QCOMPARE(text("lbl1WType_0"), QString()); // no caption for this family
    QCOMPARE(colour("lbl1WAddress_1"), kRed);
    QCOMPARE(text("lbl1WAddress_1"), QStringLiteral("A1B2C3D4E5F60228"));
    QCOMPARE(text("lbl1WType_1"), QStringLiteral("QS-3"));
    QCOMPARE(colour("lbl1WAddress_2"), kRed);
    QCOMPARE(text("lbl1WType_2"), QStringLiteral("QM-TH"));

    // Nothing committed in slot 3: no type caption, and the live caption
    // keeps the colour it had.
    sim->memory(Processor::Relay).replace(0x0200 + 18, 9, QByteArray(9, char(0xFF)));
    readSettings();
    QCOMPARE(text("lbl1We2p_2"), onewire::kNoSensorCommitted);
    QCOMPARE(text("lbl1WAddress_2"), romOf(bus.at(2)));
    QCOMPARE(text("lbl1WType_2"), QString());
    // Still red from the previous read: with nothing committed the verdict chooses no colour and
    // the label keeps the one it had.
    QCOMPARE(colour("lbl1WAddress_2"), kRed);

    // A sensor that is gone shows "No Sensor fitted" in black.
    area().sensors = {bus.at(0), simOneWireSensor(0xFF, 0x03, 2)};
    // The live button scans only; the status line still ends on the settings-complete text.
    click(QStringLiteral("cmdRead1WLive"));
    QCOMPARE(status(), onewire::kSettingsCompleteText);
    QCOMPARE(text("lbl1WAddress_1"), onewire::kNoSensorFitted);
    QCOMPARE(colour("lbl1WAddress_1"), kBlack);
    QCOMPARE(text("lbl1WType_1"), QString());
    // The total reads 2 here even though one of the two bus entries shows as not fitted.
    QCOMPARE(text("lbl1WTotal"), QStringLiteral("2"));
}

void TestOneWire::unsupportedFirmware_data()
{
    QTest::addColumn<int>("fault"); // -1: the firmware refuses the command
    QTest::addColumn<QString>("line");
    const QString scan = QStringLiteral("Reading 1-Wire Live Addresses 1 of 16");
    // A refusal ends the scan without any failure text, so the status line still shows the
    // settings read as complete.
    QTest::newRow("address command refused") << -1 << onewire::kSettingsCompleteText;
    QTest::newRow("address command unanswered") << int(FaultKind::Silence) << scan + kNoReplyText;
    QTest::newRow("address command denied") << int(FaultKind::Deny) << scan + kDeniedText;
}

void TestOneWire::unsupportedFirmware()
{
    QFETCH(int, fault);
    QFETCH(QString, line);
    area().sensors = sensors(2);
    if (fault >= 0) {
        // A short reply timeout keeps the silence row from waiting for the normal timeout.
        type(QStringLiteral("txtTimeout"), kReplyTimeout);
        // Every request with code 0x82, the live scan, gets the row's fault; names and committed
        // reads are answered normally.
        sim->addFault({.kind = FaultKind(fault), .match = SimulatedUnit::withCode(0x82)});
    } else {
        area().addressCommandSupported = false;
    }
    openPage();
    click(QStringLiteral("cmdRead1WNames"));
    // After a refused scan, all sixteen address labels show the firmware text, not just the first.
    for (int i = 0; i < 16; ++i)
        QCOMPARE(text(QStringLiteral("lbl1WAddress_%1").arg(i)), onewire::kFirmwareTooOld);
    // The scan stopped at the first refusal, quietly; a unit that did not
    // answer or denied the scan is named on the status line.
    QCOMPARE(payloads().last(), QByteArray() + char(window->link().RelayAddress) + "\x82\x01\x01");
    // Only a denial raises a prompt; silence and a refusal leave the prompts empty.
    QCOMPARE(prompts->texts(), FaultKind(fault) == FaultKind::Deny ? QStringList{"Denied due to privilege settings"}
                                                                  : QStringList());
    QCOMPARE(status(), line);
    QVERIFY(page()->OneWireLiveFailed());
    // With the scan failed, only the four sensor buttons lock; names can still be written and the
    // frame stays open.
    checkSensorButtons(false);
    QVERIFY(enabled("cmdWrite1WNames"));
    QVERIFY(enabled("fra1WireSettings"));

    // Only a good live reply unlocks the sensor buttons again.
    area().addressCommandSupported = true;
    readSettings();
    QCOMPARE(text("lbl1WAddress_0"), romOf(area().sensors.at(0)));
    QVERIFY(!page()->OneWireLiveFailed());
    checkSensorButtons(true);
}

// All three sizes are below the ten bytes a live record needs.
void TestOneWire::shortLiveReplyEndsScan_data()
{
    QTest::addColumn<int>("dataBytes");
    QTest::newRow("echo only") << 0;
    QTest::newRow("five data bytes") << 5;
    QTest::newRow("nine data bytes") << 9;
}

void TestOneWire::shortLiveReplyEndsScan()
{
    QFETCH(int, dataBytes);
    area().sensors = sensors(3);
    openPage();
    const SimOneWireSensor first = area().sensors.at(0);
    // The unit answers the second position with too little.
    sim->setHandler(0x82, [dataBytes, first](SimulatedUnit &, Processor, const QByteArray &p) {
        SimulatedUnit::Reply r;
        if (p.size() == 4 && p.at(3) == 2)
            r.data = QByteArray(dataBytes, char(0x28));
        else if (p.size() == 4)
            r.data = first.rom + char(first.type) + char(3);
        return r;
    });
    readSettings();
    QCOMPARE(text("lbl1WAddress_0"), romOf(first));
    // Rows from the second on stay blank, neither a sensor nor the no-sensor text, because the
    // scan stopped at the short reply.
    for (int i = 1; i < 16; ++i) {
        QCOMPARE(text(QStringLiteral("lbl1WAddress_%1").arg(i)), QString());
        QCOMPARE(text(QStringLiteral("lbl1WType_%1").arg(i)), QString());
    }
    // The total comes from the count byte of the first reply, 3, not from the rows shown.
    QCOMPARE(text("lbl1WTotal"), QStringLiteral("3"));
    // Position 2 is the last request sent: a short reply ends the scan at once.
    QCOMPARE(payloads().last(), QByteArray() + char(window->link().RelayAddress) + "\x82\x01\x02");
    // A short reply ends the scan but does not mark it failed, so the sensor buttons stay on.
    QVERIFY(!page()->OneWireLiveFailed());
    checkSensorButtons(true);
}

void TestOneWire::commitThenClear()
{
    const QList<SimOneWireSensor> bus = sensors(2);
    area().sensors = bus;
    // Slot 0 holds a different sensor than the live one, so row 0 starts out red.
    putCommitted(*sim, 0, simOneWireSensor(0x28, 0x03, 0x77));
    openPage();
    readSettings();
    QCOMPARE(colour("lbl1WAddress_0"), kRed);
    QCOMPARE(text("lbl1We2p_1"), onewire::kNoSensorCommitted);
    QCOMPARE(text("lbl1WType_1"), QString());
    const quint8 relay = quint8(window->link().RelayAddress);

    sim->clearReceived();
    recordStatus();
    click(QStringLiteral("cmd1WireCommit"));
    QCOMPARE(status(), onewire::kReadMemoryCompleteText);
    QList<SimulatedUnit::ReceivedFrame> got = sim->received();
    // Committing sends one request and then reads back the nine table blocks, 1 + 9 = 10, with no
    // live scan.
    QCOMPARE(got.size(), 10); // the commit and the committed table, no live scan
    QCOMPARE(got.at(0).payload, QByteArray() + char(relay) + "\x82\x03");
    QCOMPARE(statusAtRequest.first(), onewire::kCommittingText);
    // The unit gets its pause before the table is read back.
    QVERIFY2(got.at(1).msecs - got.at(0).msecs >= 740, qPrintable(QString::number(got.at(1).msecs - got.at(0).msecs)));
    // The simulated commit has written the live sensor into slot 0, nine bytes of ROM and type.
    QCOMPARE(sim->memory(Processor::Relay).mid(0x0200, 9), bus.at(0).rom + char(bus.at(0).type));
    QCOMPARE(text("lbl1We2p_0"), romOf(bus.at(0)));
    QCOMPARE(text("lbl1We2p_1"), romOf(bus.at(1)));
    QCOMPARE(text("lbl1We2p_2"), onewire::kNoSensorCommitted);
    // The colours are worked out again against the new table without a live scan: both rows now
    // match and turn black.
    QCOMPARE(colour("lbl1WAddress_0"), kBlack);
    QCOMPARE(colour("lbl1WAddress_1"), kBlack);
    checkSensorButtons(true);
    QVERIFY(enabled("fra1WireSettings") && enabled("cmdWrite1WNames") && window->tabs()->tabBar()->isTabEnabled(0));
    QVERIFY(!BusyCursor::isSet());

    sim->clearReceived();
    statusAtRequest.clear();
    click(QStringLiteral("cmd1WireClear"));
    got = sim->received();
    // Clearing, unlike committing, also rescans: one clear request, nine table reads and sixteen
    // live positions.
    QCOMPARE(got.size(), 1 + 9 + 16); // the clear, the table, the live scan
    QCOMPARE(got.at(0).payload, QByteArray() + char(relay) + "\x82\x02");
    QVERIFY(got.at(1).msecs - got.at(0).msecs >= 740);
    QCOMPARE(statusAtRequest.first(), onewire::kClearingText);
    QCOMPARE(status(), onewire::kSettingsCompleteText);
    // The whole table, 16 slots of nine bytes, is erased to FF.
    QCOMPARE(sim->memory(Processor::Relay).mid(0x0200, 144), QByteArray(144, char(0xFF)));
    for (int i = 0; i < 16; ++i)
        QCOMPARE(text(QStringLiteral("lbl1We2p_%1").arg(i)), onewire::kNoSensorCommitted);
    // The live sensors stay, without type captions for slots with nothing committed.
    QCOMPARE(text("lbl1WAddress_0"), romOf(bus.at(0)));
    QCOMPARE(text("lbl1WType_0"), QString());
    checkSensorButtons(true);
}

void TestOneWire::failedCommittedReadCarriesOn()
{
    area().sensors = sensors(3);
    for (int i = 0; i < 3; ++i)
        putCommitted(*sim, i, area().sensors.at(i));
    // The timeout must be typed before openPage, so the silent request below fails quickly.
    type(QStringLiteral("txtTimeout"), kReplyTimeout);
    openPage();
    // The second committed block sits at 0x0210; the fault matches only requests that begin with
    // its read payload.
    const QByteArray secondBlock = memory::readMemoryPayload(quint8(window->link().RelayAddress), 0x0210, 16);
    sim->addFault({.kind = FaultKind::Silence, .match = SimulatedUnit::startingWith(secondBlock)});
    click(QStringLiteral("cmdRead1WNames"));
    // The first block's record stays; the read stopped at the second block
    // and compared nothing; the live scan ran all the same, against what
    // the committed captions held.
    QCOMPARE(text("lbl1We2p_0"), romOf(area().sensors.at(0)));
    // Record 1 needs bytes from the second block, so its caption is left empty rather than set to
    // the no-sensor text.
    QCOMPARE(text("lbl1We2p_1"), QString());
    // ... and the status line still says which read got no reply.
    QCOMPARE(status(), QStringLiteral("Reading 1-Wire Memory 2 of 9") + kNoReplyText);
    // The live scan ran after the failed read, so live captions are shown.
    QCOMPARE(text("lbl1WAddress_2"), romOf(area().sensors.at(2)));
    QCOMPARE(colour("lbl1WAddress_0"), kBlack);
    // Row 2's committed caption was never filled, and an empty committed caption compares as
    // different, so row 2 is red.
    QCOMPARE(colour("lbl1WAddress_2"), kRed);
    // The names were read before the failing block, so the names-read flag stays set.
    QVERIFY(page()->OneWireNamesRead());
}

void TestOneWire::clickWhileBusyWaitsItsTurn()
{
    sim->memory(Processor::Display).replace(0x0160, 16, QByteArray("Rack A  Inlet   "));
    openPage();
    readSettings();
    // A click while another command waits clears nothing and sends nothing
    // until that command has ended; then it runs.
    window->findChild<QLineEdit *>(QStringLiteral("txtTimeout"))->setText(kReplyTimeout);
    // A request the page does not send itself; its silence fault keeps the link waiting for a
    // reply until the short timeout ends.
    const QByteArray waiting = QByteArray::fromHex("FB41");
    sim->addFault({.kind = FaultKind::Silence, .match = SimulatedUnit::startingWith(waiting)});
    sim->clearReceived();
    // The click comes once the unit has the request, however long a loaded
    // machine takes to get it there.
    bool clicked = false;
    bool untouched = false;
    // The connection's context object: the connection ends with it at the end of this test and
    // cannot fire in later ones.
    const QObject hook;
    connect(sim.get(), &SimulatedUnit::requestReceived, &hook, [&](const QByteArray &p) {
        if (clicked || p != waiting)
            return;
        clicked = true;
        // The click is queued rather than made inside the signal, so it runs from the event loop
        // while SendCommand is still waiting.
        QTimer::singleShot(0, window.get(), [&] {
            click(QStringLiteral("cmdRead1WNames"));
            // Checked straight after the click: only the waiting request has been received and the
            // first name box still holds its old name.
            untouched = sim->received().size() == 1 && box("txt1WName_0") == QStringLiteral("Rack A");
        });
    });
    // A copy is passed, so whatever SendCommand does with its argument, waiting keeps the bytes
    // the hook compares against.
    QByteArray other = waiting;
    window->link().SendCommand(other);
    // SendCommand returns only after the queued click has run and set the flag.
    QVERIFY(untouched);
    QTRY_VERIFY(sim->received().size() > 1);
    // Once the waiting command has timed out, the click's read runs, starting with the first name
    // block at 0x0160.
    QCOMPARE(payloads().at(1), QByteArray::fromHex("8111016010"));
    // A longer timeout, since the whole settings read runs after the waiting command's timeout.
    QTRY_COMPARE_WITH_TIMEOUT(status(), onewire::kSettingsCompleteText, 10000);
    QCOMPARE(box("txt1WName_0"), QStringLiteral("Rack A"));
    QTRY_VERIFY(!BusyCursor::isSet());
}

void TestOneWire::namesRoundTrip()
{
    QByteArray &display = sim->memory(Processor::Display);
    display.replace(0x0160, 16, QByteArray("Rack A  Inlet   "));
    // 0x01D0 is the eighth name block, holding names 14 and 15; its leading blank is dropped when
    // read.
    display.replace(0x01D0, 16, QByteArray(" Door   Roof    "));
    openPage();
    readSettings();
    QCOMPARE(box("txt1WName_0"), QStringLiteral("Rack A"));
    QCOMPARE(box("txt1WName_1"), QStringLiteral("Inlet"));
    QCOMPARE(box("txt1WName_14"), QStringLiteral("Door"));
    QCOMPARE(box("txt1WName_15"), QStringLiteral("Roof"));

    // The box takes eight characters, so the typed text is cut to "Cold ais".
    type(QStringLiteral("txt1WName_0"), QStringLiteral("Cold aisle")); // 8 characters at most
    QCOMPARE(box("txt1WName_0"), QStringLiteral("Cold ais"));
    type(QStringLiteral("txt1WName_15"), QString());
    type(QStringLiteral("txt1WName_2"), QStringLiteral("Hot"));
    sim->clearReceived();
    recordStatus();
    click(QStringLiteral("cmdWrite1WNames"));
    QCOMPARE(status(), onewire::kNamesWrittenText);
    // Every one of the eight blocks is written, changed or not.
    QCOMPARE(sim->received().size(), 8);
    QCOMPARE(statusAtRequest.last(), QStringLiteral("Writing 1-Wire Name 8 of 8"));
    QCOMPARE(display.mid(0x0160, 16), QByteArray("Cold aisInlet   "));
    // Name 2 is the first half of the second block, at 0x0170.
    QCOMPARE(display.mid(0x0170, 8), QByteArray("Hot     "));
    QCOMPARE(display.mid(0x01D0, 16), QByteArray("Door            "));
    // Untouched erased names go back as they were read.
    QCOMPARE(display.mid(0x0180, 16), QByteArray(16, char(0xFF)));

    readSettings();
    QCOMPARE(box("txt1WName_0"), QStringLiteral("Cold ais"));
    // A name typed as empty reads back as empty, the eight spaces being trimmed.
    QCOMPARE(box("txt1WName_15"), QString());
    QVERIFY(enabled("cmdWrite1WNames"));
}

void TestOneWire::failedNamesReadLocksWrite()
{
    type(QStringLiteral("txtTimeout"), kReplyTimeout);
    openPage();
    readSettings();
    QVERIFY(enabled("cmdWrite1WNames"));
    // The third name block, at 0x0180; the first two are read and answered before it.
    const QByteArray thirdBlock = memory::readMemoryPayload(window->link().DisplayAddress, 0x0180, 16);
    sim->addFault({.kind = FaultKind::Silence, .match = SimulatedUnit::startingWith(thirdBlock)});
    sim->clearReceived();
    click(QStringLiteral("cmdRead1WNames"));
    // Stopped at the third block: no completion, nothing more read.
    QCOMPARE(status(), QStringLiteral("Reading 1-Wire Name 3 of 8") + kNoReplyText);
    QCOMPARE(sim->received().size(), 3);
    // Byte 3 of a read payload is the low address byte, 0x60 for the first block at 0x0160, so
    // 0x80 means the last request was the third block.
    QCOMPARE(quint8(payloads().last().at(3)), quint8(0x80));
    // The boxes hold only part of the names: they may not be written.
    QVERIFY(!enabled("cmdWrite1WNames"));
    QVERIFY(!enabled("fra1WireSettings"));
    checkSensorButtons(false);
    // Reading again and help stay available, so the page can recover without reconnecting.
    QVERIFY(enabled("cmdRead1WNames") && enabled("cmdHelp"));
    QVERIFY(window->tabs()->tabBar()->isTabEnabled(0));
    QVERIFY(!BusyCursor::isSet());
    const int before = int(sim->received().size());
    // Called directly, past the disabled button: the handler itself refuses to send anything.
    page()->cmdWrite1WNames_Click();
    QCOMPARE(int(sim->received().size()), before);
}

void TestOneWire::resetMinMax_data()
{
    QTest::addColumn<int>("fault"); // -1 none
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("resets");
    QTest::addColumn<QString>("message");
    // Only a successful reset reaches the simulated counter; a silent or denied request leaves it
    // at zero.
    QTest::newRow("done") << -1 << onewire::kResetCompleteText << 1 << "";
    QTest::newRow("no answer") << int(FaultKind::Silence) << QStringLiteral("Resetting 1-Wire min/max") + kNoReplyText
                               << 0 << "";
    QTest::newRow("denied") << int(FaultKind::Deny) << QStringLiteral("Resetting 1-Wire min/max") + kDeniedText << 0
                            << "Denied due to privilege settings";
}

void TestOneWire::resetMinMax()
{
    QFETCH(int, fault);
    QFETCH(QString, line);
    QFETCH(int, resets);
    QFETCH(QString, message);
    type(QStringLiteral("txtTimeout"), kReplyTimeout);
    openPage();
    readSettings();
    sim->clearReceived();
    if (fault >= 0)
        sim->addFault({.kind = FaultKind(fault), .match = SimulatedUnit::withCode(0x81)});
    click(QStringLiteral("cmdResetMinMax"));
    QCOMPARE(status(), line);
    // The reset is one relay request with code 0x81 and 0x02; it is the first frame received
    // whatever the outcome.
    QCOMPARE(sim->received().first().payload, QByteArray() + char(window->link().RelayAddress) + "\x81\x02");
    QCOMPARE(area().minMaxResets, resets);
    QCOMPARE(prompts->texts(), message.isEmpty() ? QStringList() : QStringList{message});
    // A failed reset locks nothing: the sensor buttons, the frame and the other tabs stay usable.
    checkSensorButtons(true);
    QVERIFY(enabled("fra1WireSettings") && window->tabs()->tabBar()->isTabEnabled(0));
}

void TestOneWire::notConnected_data()
{
    QTest::addColumn<QString>("handler");
    // One row for each of the six button handlers of the page.
    for (const char *h : {"read", "write", "live", "clear", "commit", "reset"})
        QTest::newRow(h) << h;
}

void TestOneWire::notConnected()
{
    QFETCH(QString, handler);
    openPage();
    readSettings();
    // The unit goes away; the window has not noticed yet.
    window->pollTimer()->stop();
    window->link().close();
    sim->clearReceived();
    // A known text in place, so the check below proves the handler itself wrote the not-connected
    // line.
    window->setMemoryStatus(QStringLiteral("before"));
    const QString name0 = box("txt1WName_0");
    OneWirePage *p = page();
    // Handlers are called directly, so the test reaches each one even when its button would be
    // disabled.
    if (handler == "read")
        p->cmdRead1WNames_Click();
    else if (handler == "write")
        p->cmdWrite1WNames_Click();
    else if (handler == "live")
        p->cmdRead1WLive_Click();
    else if (handler == "clear")
        p->cmd1WireClear_Click();
    else if (handler == "commit")
        p->cmd1WireCommit_Click();
    else
        p->cmdResetMinMax_Click();
    QCOMPARE(status(), kNotConnectedText);
    QCOMPARE(box("txt1WName_0"), name0);
    // No sensors were put in the committed table here, so row 0 already showed the no-sensor text
    // and still does.
    QCOMPARE(text("lbl1We2p_0"), onewire::kNoSensorCommitted);
    checkSensorButtons(true);
    QVERIFY(window->tabs()->tabBar()->isTabEnabled(0));
    QVERIFY(sim->received().isEmpty());
}

void TestOneWire::disconnectDuringTransaction_data()
{
    QTest::addColumn<QString>("button");
    // Each prefix is a request payload as the page builds it, e.g. 81 11 01 70 reads the second
    // name block at 0x0170 and 01 82 01 04 is live position 4.
    QTest::addColumn<QByteArray>("cutAt"); // payload prefix of the request left unanswered
    QTest::newRow("names read") << "cmdRead1WNames" << hex("81 11 01 70");
    QTest::newRow("committed read") << "cmdRead1WNames" << hex("01 11 02 30");
    QTest::newRow("live scan") << "cmdRead1WNames" << hex("01 82 01 04");
    QTest::newRow("names write") << "cmdWrite1WNames" << hex("81 12 01 90");
    QTest::newRow("commit") << "cmd1WireCommit" << hex("01 82 03");
    QTest::newRow("reset min/max") << "cmdResetMinMax" << hex("01 81 02");
}

void TestOneWire::disconnectDuringTransaction()
{
    QFETCH(QString, button);
    QFETCH(QByteArray, cutAt);
    // Five sensors, so the live scan is still running when it reaches position 4.
    area().sensors = sensors(5);
    openPage();
    readSettings();
    // The cut prefixes start with the relay address 01, so the test checks it holds.
    QCOMPARE(window->link().RelayAddress, 1);
    sim->clearReceived();
    connect(sim.get(), &SimulatedUnit::requestReceived, this, [this, cutAt](const QByteArray &p) {
        if (!p.startsWith(cutAt))
            return;
        // Added before the unit answers, so the matched request is left unanswered.
        sim->addFault({FaultKind::Silence});
        // Queued, so the disconnect comes from the event loop while the page is still waiting on
        // the unanswered request.
        QTimer::singleShot(0, window.get(), [this] { click(QStringLiteral("cmdDisconnect")); });
    });
    click(button);
    QVERIFY(window->Disconnected());
    QVERIFY(!window->link().isConnected());
    // Time for any step left in the transaction to send a request; the check below requires that
    // none did.
    QTest::qWait(100);
    QVERIFY(payloads().last().startsWith(cutAt));
    // After a disconnect every tab is disabled and the first tab is current.
    for (int i = 0; i < window->tabs()->count(); ++i)
        QVERIFY(!window->tabs()->tabBar()->isTabEnabled(i));
    QCOMPARE(window->tabs()->currentIndex(), 0);
    QVERIFY(!enabled("cmdResetEthernet"));
    QVERIFY(!enabled("fra1WireSettings"));
    QVERIFY(!enabled("cmdWrite1WNames"));
    checkSensorButtons(false);
    // The names-read flag is cleared, so writing names needs a fresh read after reconnecting.
    QVERIFY(!page()->OneWireNamesRead());
    QVERIFY(!BusyCursor::isSet());
}

void TestOneWire::disconnectLocksPage()
{
    area().sensors = sensors(2);
    openPage();
    readSettings();
    // A typed but unwritten name, which the disconnect discards.
    type(QStringLiteral("txt1WName_0"), QStringLiteral("Kept?"));
    click(QStringLiteral("cmdDisconnect"));
    QVERIFY(!page()->OneWireNamesRead());
    QVERIFY(!enabled("cmdWrite1WNames"));
    QVERIFY(!enabled("fra1WireSettings"));
    checkSensorButtons(false);
    // Boxes and labels are blanked, not set to the no-sensor texts.
    for (int i = 0; i < 16; ++i) {
        const QString row = QString::number(i);
        QCOMPARE(box("txt1WName_" + row), QString());
        QCOMPARE(text("lbl1WAddress_" + row), QString());
        QCOMPARE(text("lbl1WType_" + row), QString());
        QCOMPARE(text("lbl1We2p_" + row), QString());
    }
    // The total stays, as the colours do.
    QCOMPARE(text("lbl1WTotal"), QStringLiteral("2"));
}

QTEST_MAIN(TestOneWire)
#include "tst_onewire.moc"
