// The Network Settings page driven as a user drives it: connect, read, type,
// click Write; then what the window shows and what the simulated unit holds.
#include "app/frmmainform.h"
#include "ui/busycursor.h"
#include "link/memory.h"
#include "link/unitlink.h"
#include "settings/networkcodec.h"
#include "settings/networkpage.h"
#include "sim/networkhandlers.h"
#include "sim/simulatedunit.h"
#include "support/controls.h"
#include "support/recordingprompts.h"
#include "support/replytimeout.h"
#include "support/windowfixture.h"
#include "ui/transaction.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <memory>

using Fault = SimulatedUnit::Fault;
using FaultKind = SimulatedUnit::FaultKind;
using Processor = SimulatedUnit::Processor;

namespace {

// Palette colours the page's colour checks compare against: the page paints a refused value, or
// the label of a refused box, in red and an accepted one in black.
const QColor kRed(255, 0, 0);
const QColor kBlack(0, 0, 0);

// Removes blanks before decoding, so spaced groups such as "10 02 81" give the same three bytes
// 0x10 0x02 0x81 as "100281"; every byte literal in these tests is written this way.
QByteArray hex(const char *text)
{
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

// The expected payload of a 16-byte memory read. It is built with the link's own memory helper, so
// the expected lists in readSequence use exactly the encoding the page sends.
QByteArray readPayload(quint8 processor, quint16 address)
{
    return memory::readMemoryPayload(processor, address, 16);
}

// Bytes 2 and 3 of a payload, high byte first: bytes 00 50 give 0x0050. The payload needs at least
// four bytes; isWrite and isRead check the size before calling this.
quint16 addressOf(const QByteArray &payload)
{
    return quint16((quint8(payload.at(2)) << 8) | quint8(payload.at(3)));
}

// A write carries 0x12 in byte 1 and needs five or more bytes: target, code, two address bytes and
// the length byte that roundTripLeavesMemoryAlone reads at index 4. The size test comes first, so
// a short payload never reaches addressOf.
bool isWrite(const QByteArray &payload, quint16 address)
{
    return payload.size() >= 5 && quint8(payload.at(1)) == 0x12 && addressOf(payload) == address;
}

// Only a payload of exactly five bytes with 0x11 in byte 1 counts as a read. A longer payload with
// the same code never matches, and the two-byte unit-type request never does either.
bool isRead(const QByteArray &payload, quint16 address)
{
    return payload.size() == 5 && quint8(payload.at(1)) == 0x11 && addressOf(payload) == address;
}

// Addresses of the display blocks, in the order the read fetches them after the unit-ID read.
// readSequence expects this order exactly. The status count is taken from the position in this
// list, so block 0x0040 is "block 6".
const QList<quint16> kDisplayReadOrder = {0x02C0, 0x02D0, 0x0020, 0x0030, 0x0010, 0x0040, 0x0050, 0x0280,
                                          0x0290, 0x02A0, 0x02E0, 0x0320, 0x01E0, 0x02F0, 0x0300, 0x0310};

// The eight group frames whose enabled state shows whether the page is open for editing or locked.
// Most tests loop over them instead of naming each control.
const QStringList kPageFrames = {"fraNetworkSettings", "fraTCPports", "fraARP",          "fraOledTimeout",
                                 "fraSnmpSettings",    "fraArmButtons", "fraUnitID",     "fraFixedIPSettings"};

// Starting memory that setUp gives the simulator: Erased leaves it as the simulator starts it,
// Demo loads the demo configuration, and the Id rows load the demo configuration and then put the
// given ID into it.
enum class Unit { Erased, Demo, Id3, Id61, Id20 };

// A failure that is no fault of the line: the unit answers too little.
constexpr int kShortReply = -1;

} // namespace

// Registers both enums with Qt's meta-type system so QTest data columns can carry them and QFETCH
// can read them back.
Q_DECLARE_METATYPE(Unit)
Q_DECLARE_METATYPE(SimUnitType)

class TestNetworkPage : public QObject, public WindowFixture
{
    Q_OBJECT
private slots:
    // Runs before every test function and before each of its data rows; cleanup runs after each
    // one.
    void init();
    void cleanup();

    // Each _data slot fills rows that QFETCH reads in the slot of the same name without the
    // suffix; QTest runs that slot once per row.
    void readSequence_data();
    void readSequence();
    void erasedUnit();
    void configuredUnit();
    void unitTypes_data();
    void unitTypes();
    void failedRead_data();
    void failedRead();
    void disconnectDuringTransaction_data();
    void disconnectDuringTransaction();

    // Write tests: a read always comes first, so the page holds the unit's values before Write is
    // clicked.
    void roundTripLeavesMemoryAlone();
    void editsLandInBytes_data();
    void editsLandInBytes();
    void denialMidWrite();
    void dleBytesBothWays();
    void invalidFieldStopsWrite();
    void redFrameStopsWrite();
    void redFrameNamesTheAddress_data();
    void redFrameNamesTheAddress();
    void notConnectedSendsNothing();
    void clickWhileBusyWaitsItsTurn_data();
    void clickWhileBusyWaitsItsTurn();
    void relayIdClickWaitsForTheRead();
    void relayIdEmptiesAndLocksPage();

    // Field-rule tests: key filters, focus-leave corrections, label colours, reminders, port
    // enabling, key boxes, and the emptying of the page on disconnect.
    void keyFilters_data();
    void keyFilters();
    void focusLeaveRules_data();
    void focusLeaveRules();
    void addressLabels_data();
    void addressLabels();
    void reminders_data();
    void reminders();
    void portEnableRule();
    void keyBoxes();
    void keyGen();
    void keyLeftOutIsNamed_data();
    void keyLeftOutIsNamed();
    void clearedOnDisconnect();

    void unitIdWrite_data();
    void unitIdWrite();
    void unitIdPrefixWithDle();

private:
    // Finds a child control of the main window by object name and type through the fixture's
    // control helper. The other one-line helpers are built on it.
    template <typename T> T *w(const QString &name) const { return control<T>(window.get(), name); }
    QLineEdit *box(const QString &name) const { return w<QLineEdit>(name); }
    QString text(const QString &name) const { return box(name)->text(); }
    bool enabled(const QString &name) const { return w<QWidget>(name)->isEnabled(); }
    // The Network Settings tab as a NetworkPage. qobject_cast gives null if that tab holds some
    // other widget type.
    NetworkPage *page() const { return qobject_cast<NetworkPage *>(window->page(Tab::NetworkSettings)); }
    // The status line is the lblMemoryBlock label; most tests judge a transaction by its text.
    QString status() const { return w<QLabel>("lblMemoryBlock")->text(); }
    void type(const QString &name, const QString &value);
    // Moving the focus to txtSysContact with a tab reason is how a test leaves a box: it fires the
    // focus-leave rules (rounding, upper case, reminders) of whichever box had the focus.
    void leave() { box("txtSysContact")->setFocus(Qt::TabFocusReason); }
    void click(const QString &button) { QTest::mouseClick(w<QPushButton>(button), Qt::LeftButton); }
    void setUp(Unit unit);
    void connectToSim();
    // Clicks Read and compares the status right away, with no QTRY, so the whole read must already
    // have run when the mouse click returns.
    void read();
    // The status line at each request the unit receives from now on.
    void recordStatus();
    // Tab index i on the main window's tab bar; failedRead and disconnectDuringTransaction check
    // indices 0 to 8.
    bool tabEnabled(int i) const { return window->tabs()->tabBar()->isTabEnabled(i); }

    // One entry per request the simulator receives after recordStatus, in arrival order. init
    // empties it before each test.
    QStringList statusAtRequest;
};

void TestNetworkPage::init()
{
    // The fixture opens the main window. The focus tests need it to be the active window, so init
    // waits for that before any test types.
    QVERIFY(openWindow());
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    // Clears what a previous test or data row recorded; the connection made by recordStatus is not
    // removed here.
    statusAtRequest.clear();
}

void TestNetworkPage::cleanup()
{
    // Closes the window and puts back the normal cursor, so a test that stops while a transaction
    // is busy does not leave the busy cursor set for the next one.
    closeWindow();
    BusyCursor::restore();
}

// Types as a user does: focus by mouse, select all, Delete, then one key click per character, so
// the page's key filter sees every character. An empty value just empties the box.
void TestNetworkPage::type(const QString &name, const QString &value)
{
    // The box is found afresh on each call; a name that matches no control stops the test in the
    // control helper rather than here.
    QLineEdit *e = box(name);
    e->setFocus(Qt::MouseFocusReason);
    e->selectAll();
    QTest::keyClick(e, Qt::Key_Delete);
    for (QChar c : value) {
        // ASCII characters go through keyClick with their char. Others, such as "ü", are sent as
        // an unknown key that carries the character as its text, as a national layout would send
        // it.
        if (c.unicode() < 128)
            QTest::keyClick(e, char(c.unicode()));
        else // a key of a national layout
            QTest::sendKeyEvent(QTest::Click, e, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

// Fills the simulator's memory for the given Unit value before connecting. The Id rows also move
// the simulated unit to the address that belongs to its ID.
void TestNetworkPage::setUp(Unit unit)
{
    // A reference, so writing relay[4] changes the simulator's relay memory directly.
    QByteArray &relay = sim->memory(Processor::Relay);
    switch (unit) {
    case Unit::Erased:
        break;
    case Unit::Demo:
        loadDemoNetworkConfig(*sim);
        break;
    case Unit::Id3:
    case Unit::Id61:
    case Unit::Id20: {
        loadDemoNetworkConfig(*sim);
        // Maps Id3, Id61 and Id20 to 3, 0x61 and 0x20.
        const quint8 id = unit == Unit::Id3 ? 3 : unit == Unit::Id61 ? 0x61 : 0x20;
        // Relay byte 4 holds the unit ID; unitIdWrite reads the same byte back after a write.
        relay[4] = char(id);
        // The simulator answers at the address simAddressForUnitId gives for this ID, so the read
        // has to find the unit there. readSequence checks the display address the read settles on.
        sim->setUnitId(simAddressForUnitId(id));
        break;
    }
    }
}

// Types the loopback address and the simulator's port into the connect boxes, then clicks Connect.
void TestNetworkPage::connectToSim()
{
    type(QStringLiteral("txtCurrentIPAddress"), QStringLiteral("127.0.0.1"));
    type(QStringLiteral("txtCurrentPort"), QString::number(sim->port()));
    click(QStringLiteral("cmdConnect"));
    // Waits for both sides: Read enabled shows the window has finished connecting, and hasClient
    // shows the simulator has accepted the socket. Either one alone could come true before the
    // other.
    QTRY_VERIFY(enabled("cmdReadNetworkSettings"));
    QTRY_VERIFY(sim->hasClient());
}

void TestNetworkPage::read()
{
    // The same click as the button; read() adds only the check that the read completed.
    click(QStringLiteral("cmdReadNetworkSettings"));
    QCOMPARE(status(), QStringLiteral("Reading memory complete."));
}

void TestNetworkPage::recordStatus()
{
    // The connection stays for the rest of the test. Each request the simulator receives appends
    // the status text shown at that moment, which pairs every request with the line the user saw
    // for it.
    connect(sim.get(), &SimulatedUnit::requestReceived, this, [this] { statusAtRequest.append(status()); });
}

// ---- Read -------------------------------------------------------------------

void TestNetworkPage::readSequence_data()
{
    // Per row: the starting unit, the display address the read must settle on, whether the
    // community tail is still erased, and the ID radio button that ends up checked.
    QTest::addColumn<Unit>("unit");
    QTest::addColumn<int>("display");
    QTest::addColumn<bool>("communityErased");
    QTest::addColumn<QString>("option");
    // Worked rows: ID 3 gives display 0x83 and 0x61 gives 0x81 like ID 1, while an erased unit and
    // ID 0x20 both leave the display at 0xFB with OptButID_250 checked.
    QTest::newRow("erased unit") << Unit::Erased << 0xFB << true << "OptButID_250";
    QTest::newRow("unit ID 1") << Unit::Demo << 0x81 << false << "OptButID_1";
    QTest::newRow("unit ID 3") << Unit::Id3 << 0x83 << false << "OptButID_3";
    QTest::newRow("unit ID 0x61 reads as unit 1") << Unit::Id61 << 0x81 << false << "OptButID_1";
    QTest::newRow("unit ID 0x20 keeps the addresses") << Unit::Id20 << 0xFB << false << "OptButID_250";
}

// Rebuilds, request by request, what the read must send and which status line must be showing as
// each request arrives, then compares both lists with what was recorded.
void TestNetworkPage::readSequence()
{
    QFETCH(Unit, unit);
    QFETCH(int, display);
    QFETCH(bool, communityErased);
    QFETCH(QString, option);
    setUp(unit);
    connectToSim();
    recordStatus();
    read();

    // The read always starts with a read at processor 0xFA, address 0, while the status line reads
    // "Read Unit ID".
    QList<QByteArray> expected = {readPayload(0xFA, 0x0000)};
    QStringList lines = {"Read Unit ID"};
    // n counts only the blocks actually requested, so skipping 0x0320 lowers every later block
    // number by one.
    int n = 1;
    for (quint16 address : kDisplayReadOrder) {
        // With the community erased the read skips block 0x0320 and sends 15 display reads instead
        // of 16.
        if (address == 0x0320 && communityErased)
            continue;
        expected.append(readPayload(quint8(display), address));
        lines.append(QStringLiteral("Reading block %1 of 14.").arg(n++));
    }
    // The unit-type request is only two bytes: the display address and 0x41.
    expected.append(QByteArray() + char(display) + char(0x41));
    lines.append("Reading Unit Type.");
    QCOMPARE(payloads(), expected);
    QCOMPARE(statusAtRequest, lines);
    // The line before "Reading Unit Type." is the last block count: 16 of the 16 addresses, or 15
    // when 0x0320 is skipped.
    QCOMPARE(lines.at(lines.size() - 2), communityErased ? "Reading block 15 of 14." : "Reading block 16 of 14.");
    QVERIFY(w<QRadioButton>(option)->isChecked());
    // After the read the link's DisplayAddress is the row's value, e.g. 0x83 for unit ID 3.
    QCOMPARE(int(window->link().DisplayAddress), display);
}

void TestNetworkPage::erasedUnit()
{
    connectToSim();
    read();
    // Sixteen U+00FF characters, one per byte of a 16-byte name block.
    const QString erasedName(16, QChar(0xFF));
    const QList<std::pair<const char *, QString>> shown = {
        {"txtUnitID", "FF"},           {"txtIPAddress", "255.255.255.255"},
        {"txtSubnetMask", "255.255.255.255"},
        {"txtTcpControlPort_0", "65535"}, {"txtTcpControlPort_2", "65535"},
        {"txtOledTimeout", "0"},       {"txtNetbiosName", erasedName},
        {"txtUnitName", erasedName},   {"txtUnitLocation", erasedName},
        {"txtSysContact", ""},         {"txtCommunity", "meadow"},
        {"txtForceDisconnect", "0"},   {"txtAttackLimit_1", "255"},
        {"txtKeyCounter_0", "255"},    {"txtChaskey_2", QString(32, QLatin1Char('F'))},
    };
    // Pairs a control name with its expected text; QCOMPARE names the mismatch, so the loop needs
    // no extra message.
    for (const auto &[name, value] : shown)
        QCOMPARE(text(name), value);
    // On erased memory every one of these boxes is ticked; QVERIFY2 names the box that is not.
    for (const char *check : {"chkDHCP", "chkTcpControlEnable_0", "chkTcpControlEnable_1", "chkTcpControlEnable_2",
                              "chkArmEnable", "chkIPonOLED", "chkARP_0", "chkARP_1", "chkARP_2", "chkARPReset"})
        QVERIFY2(w<QCheckBox>(check)->isChecked(), check);
    // The ARP repeat combo shows "60 minutes" for the erased value.
    QCOMPARE(w<QComboBox>("cmbARPtime")->currentText(), QStringLiteral("60 minutes"));
    // An all-0xFF key C is shown as 32 'F' characters in black, as an accepted key.
    QCOMPARE(box("txtChaskey_2")->palette().color(QPalette::Active, QPalette::Text), kBlack);
    // The unit's own address may not be 255.255.255.255: its label and the frame are red.
    QCOMPARE(w<QLabel>("lblIPAddress")->palette().color(QPalette::Active, QPalette::WindowText), kRed);
    QCOMPARE(w<QLabel>("lblSubnetMask")->palette().color(QPalette::Active, QPalette::WindowText), kBlack);
    QVERIFY(page()->fixedIpFrameRed());
    // DHCP is ticked: the name box has the focus.
    QCOMPARE(QApplication::focusWidget(), box("txtNetbiosName"));
}

// Reads the demo configuration and checks one value from each kind of field, then checks that the
// page is open, that no reminder is pending, and that the Unit ID button opens only on a second
// read.
void TestNetworkPage::configuredUnit()
{
    loadDemoNetworkConfig(*sim);
    connectToSim();
    read();
    // A completed read logs the window in.
    QVERIFY(window->LoggedIn());
    // The unit-ID prefix comes from the first four relay bytes; unitIdPrefixWithDle replaces those
    // bytes and sees the prefix follow.
    QCOMPARE(page()->UnitIDPrefix(), QByteArray("NVKD"));
    QCOMPARE(text("txtUnitID"), QStringLiteral("01"));
    QCOMPARE(text("txtIPAddress"), QStringLiteral("192.168.10.100"));
    QCOMPARE(text("txtSecondaryDNS"), QStringLiteral("192.168.10.2"));
    QCOMPARE(text("txtNetbiosName"), QStringLiteral("NORVANTA-VKD"));
    QCOMPARE(text("txtUnitLocation"), QStringLiteral("Rack 4, Room 12"));
    QCOMPARE(text("txtTcpControlPort_1"), QStringLiteral("1244"));
    QCOMPARE(text("txtOledTimeout"), QStringLiteral("300"));
    QCOMPARE(text("txtCommunity"), QStringLiteral("rack-monitor"));
    QCOMPARE(text("txtAttackLimit_2"), QStringLiteral("50"));
    QCOMPARE(text("txtKeyCounter_0"), QStringLiteral("7"));
    // The combo's text comes from the stored ARP value, here "2 minutes".
    QCOMPARE(w<QComboBox>("cmbARPtime")->currentText(), QStringLiteral("2 minutes"));
    QVERIFY(!w<QCheckBox>("chkDHCP")->isChecked());
    // Key A holds a key, but the box shows the fixed "is set" text in red instead of its bytes,
    // unlike key B, whose 32 hex digits are shown in black.
    QCOMPARE(text("txtChaskey_0"), netcfg::kChaskeyIsSetText);
    QCOMPARE(box("txtChaskey_0")->palette().color(QPalette::Active, QPalette::Text), kRed);
    QCOMPARE(text("txtChaskey_1"), QStringLiteral("0123456789ABCDEF101E2D3C4B5A6978"));
    QCOMPARE(box("txtChaskey_1")->palette().color(QPalette::Active, QPalette::Text), kBlack);
    // The demo addresses are all accepted, so the fixed-IP frame is not red.
    QVERIFY(!page()->fixedIpFrameRed());

    // The page is open for editing, the read left no reminder pending.
    for (const QString &frame : kPageFrames)
        QVERIFY2(enabled(frame), qPrintable(frame));
    for (const char *b : {"cmdWriteNetworkSettings", "cmdResetEthernet", "cmdHelp", "cmdReadNetworkSettings",
                          "cmdChaskeyGen_1", "lblUnitName", "lblTcpTimeout"})
        QVERIFY2(enabled(b), b);
    // Tabs 0 to 5 open after the read.
    for (int i = 0; i < 6; ++i)
        QVERIFY(tabEnabled(i));
    // Filling the boxes from the read does not count as an edit, so leaving them later raises no
    // reminder.
    QVERIFY(!page()->IPAddressChanged());
    QVERIFY(!page()->TcpPortChanged());
    // With DHCP unticked the read puts the focus on the IP box; erasedUnit, with DHCP ticked,
    // finds it on the NetBIOS name.
    QCOMPARE(QApplication::focusWidget(), box("txtIPAddress"));
    QVERIFY(!BusyCursor::isSet());
    // The first read of a connection fills the ID before the frame opens.
    QVERIFY(!enabled("cmdUnitID"));
    read();
    // The second read of the connection opens the Unit ID button.
    QVERIFY(enabled("cmdUnitID"));
    QVERIFY(prompts->shown.isEmpty());
}

// Per row: the simulated unit type, the type code the window reports, and whether tab 6 is shown.
void TestNetworkPage::unitTypes_data()
{
    QTest::addColumn<SimUnitType>("type");
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("changeoverShown");
    QTest::newRow("single inlet") << SimUnitType::SingleInlet << "" << false;
    QTest::newRow("two inlets") << SimUnitType::TwoInlet << "630" << false;
    QTest::newRow("changeover") << SimUnitType::Changeover << "JXV" << true;
}

void TestNetworkPage::unitTypes()
{
    QFETCH(SimUnitType, type);
    QFETCH(QString, code);
    QFETCH(bool, changeoverShown);
    setSimUnitType(*sim, type);
    loadDemoNetworkConfig(*sim);
    connectToSim();
    read();
    // The type code comes from the unit-type reply that ends the read: empty for a single inlet,
    // "630" or "JXV" for the others.
    QCOMPARE(window->UnitTypeCode(), code);
    // Tab 6 is visible and enabled only for the changeover unit.
    QCOMPARE(window->tabs()->tabBar()->isTabVisible(6), changeoverShown);
    QCOMPARE(tabEnabled(6), changeoverShown);
    // Every tab shown fits the bar: none is scrolled out of sight.
    QTabBar *bar = window->tabs()->tabBar();
    // QTRY because the tab bar's layout may settle after the tab is shown. A bar narrower than its
    // size hint would scroll a tab out of sight.
    QTRY_VERIFY2(bar->width() >= bar->sizeHint().width(),
                 qPrintable(QStringLiteral("bar %1 wide, tabs need %2").arg(bar->width()).arg(bar->sizeHint().width())));
}

// Per row: the block address to break (0xFFFF picks the unit-type request instead), the failure as
// an int FaultKind or kShortReply, whether the window ends logged in, the last status line, and
// the prompt expected, if any.
void TestNetworkPage::failedRead_data()
{
    QTest::addColumn<quint16>("failAt");
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("loggedIn");
    QTest::addColumn<QString>("lastLine");
    QTest::addColumn<QString>("message");
    // 0x0040 is the sixth entry of kDisplayReadOrder, hence "block 6 of 14"; the blocks read
    // before it leave the window logged in.
    QTest::newRow("time-out at block 6") << quint16(0x0040) << int(FaultKind::Silence) << true
                                         << "Reading block 6 of 14." << "";
    // A denial of the very first display block leaves the window logged out and shows the
    // privilege prompt.
    QTest::newRow("denial of the first display block")
        << quint16(0x02C0) << int(FaultKind::Deny) << false << "Reading block 1 of 14."
        << "Denied due to privilege settings";
    QTest::newRow("time-out of the unit type") << quint16(0xFFFF) << int(FaultKind::Silence) << true
                                               << "Reading Unit Type." << "";
    QTest::newRow("unit type reply too short") << quint16(0xFFFF) << kShortReply << true
                                               << "Reading Unit Type." << "";
}

// Fails the read at one point and checks that the window locks, keeps the connection, and keeps on
// show what was read before the failure.
void TestNetworkPage::failedRead()
{
    QFETCH(quint16, failAt);
    QFETCH(int, kind);
    QFETCH(bool, loggedIn);
    QFETCH(QString, lastLine);
    QFETCH(QString, message);
    loadDemoNetworkConfig(*sim);
    // The shared test reply time-out, so the silent rows fail after that time.
    type(QStringLiteral("txtTimeout"), kReplyTimeout);
    connectToSim();
    if (kind == kShortReply) {
        // The short-reply row replaces the handler for command 0x41 with one whose reply holds
        // only three data bytes.
        sim->setHandler(0x41, [](SimulatedUnit &, Processor, const QByteArray &) {
            SimulatedUnit::Reply r;
            r.data = hex("00 01 02");
            return r;
        });
    } else {
        // The other rows add a failure of the row's kind, matched either to the two-byte unit-type
        // request (failAt 0xFFFF) or to the five-byte read of failAt.
        sim->addFault({.kind = FaultKind(kind), .match = [failAt](const QByteArray &p) {
                           const bool unitType = p.size() == 2 && quint8(p.at(1)) == 0x41;
                           return (failAt == 0xFFFF && unitType) || isRead(p, failAt);
                       }});
    }
    // A plain click rather than read(), which would insist on the completion text.
    click(QStringLiteral("cmdReadNetworkSettings"));

    // A unit that stops answering is named on the status line.
    QCOMPARE(status(), failedLine(lastLine, FaultKind(kind)));
    QCOMPARE(window->LoggedIn(), loggedIn);
    QCOMPARE(prompts->texts(), message.isEmpty() ? QStringList() : QStringList{message});
    // Locked until the next connect.
    for (int i = 0; i < 9; ++i)
        QVERIFY(!tabEnabled(i));
    for (const char *b : {"cmdReadNetworkSettings", "cmdWriteNetworkSettings", "cmdResetEthernet", "cmdHelp"})
        QVERIFY2(!enabled(b), b);
    // Every frame but the fixed-IP frame is locked.
    for (const QString &frame : kPageFrames)
        if (frame != "fraFixedIPSettings")
            QVERIFY2(!enabled(frame), qPrintable(frame));
    QVERIFY(!BusyCursor::isSet());
    // A failed read keeps the connection open; only a new Connect lifts the lock.
    QVERIFY(!window->Disconnected());
    // What was read before the failure stays on show.
    if (loggedIn)
        QCOMPARE(text("txtIPAddress"), QStringLiteral("192.168.10.100"));
    // The location lives in block 0x0050, which is read after 0x02C0 and 0x0040. Only when the
    // unit-type request fails has it been read, so the other rows show an empty box.
    QCOMPARE(text("txtUnitLocation"), failAt == 0xFFFF ? QStringLiteral("Rack 4, Room 12") : QString());
}

void TestNetworkPage::disconnectDuringTransaction_data()
{
    // duringWrite picks a write instead of a read; farEnd makes the unit close the link instead of
    // the user clicking Disconnect.
    QTest::addColumn<bool>("duringWrite");
    QTest::addColumn<bool>("farEnd");
    QTest::newRow("read, Disconnect clicked") << false << false;
    QTest::newRow("read, unit closes") << false << true;
    QTest::newRow("write, Disconnect clicked") << true << false;
    QTest::newRow("write, unit closes") << true << true;
}

// Cuts a read or a write off at block 0x0050, either by the unit closing the connection or by
// Disconnect clicked while the unit stays silent, then checks that the window ends disconnected
// and locked.
void TestNetworkPage::disconnectDuringTransaction()
{
    QFETCH(bool, duringWrite);
    QFETCH(bool, farEnd);
    loadDemoNetworkConfig(*sim);
    connectToSim();
    if (duringWrite)
        read();
    // Drops the requests of the connect and the read, so payloads() holds only this transaction.
    sim->clearReceived();
    // Byte 1 of the block to cut off: 0x12 when writing, 0x11 when reading.
    const quint8 code = duringWrite ? 0x12 : 0x11;
    QString cutOff;
    // Acts only on the request for block 0x0050 of the chosen kind and records the status line
    // shown at that moment. cutOff is captured by reference, so its value is used after the
    // disconnect.
    connect(sim.get(), &SimulatedUnit::requestReceived, this, [this, code, farEnd, &cutOff](const QByteArray &p) {
        if (p.size() < 5 || quint8(p.at(1)) != code || addressOf(p) != 0x0050)
            return;
        cutOff = status();
        if (farEnd) {
            sim->addFault({FaultKind::Close});
        } else {
            // The unit stays silent; the user gives up waiting.
            sim->addFault({FaultKind::Silence});
            // Queued with a zero delay, so the click runs from the event loop while the page waits
            // for the reply, not inside the signal that delivered the request.
            QTimer::singleShot(0, window.get(), [this] { click(QStringLiteral("cmdDisconnect")); });
        }
    });
    click(duringWrite ? QStringLiteral("cmdWriteNetworkSettings") : QStringLiteral("cmdReadNetworkSettings"));
    // Polls until the window reports itself disconnected.
    QTRY_VERIFY(window->Disconnected());

    // Nothing after the block that was cut off, nothing opened again.
    QCOMPARE(payloads().last().mid(1, 3), QByteArray() + char(code) + char(0x00) + char(0x50));
    QVERIFY(!window->LoggedIn());
    for (int i = 0; i < 9; ++i)
        QVERIFY(!tabEnabled(i));
    for (const char *b : {"cmdReadNetworkSettings", "cmdWriteNetworkSettings", "cmdResetEthernet", "cmdUnitID",
                          "cmdChaskeyGen_0"})
        QVERIFY2(!enabled(b), b);
    // The disconnect unlocks Help, which the cut-off transaction had locked.
    QVERIFY(enabled("cmdHelp"));
    for (const QString &frame : kPageFrames)
        QVERIFY2(!enabled(frame), qPrintable(frame));
    // The disconnect empties the page.
    QCOMPARE(text("txtIPAddress"), QString());
    QVERIFY(!BusyCursor::isSet());
    // What the closing or the click cut off stays said until the next Connect.
    QVERIFY(cutOff.startsWith(duringWrite ? QStringLiteral("Writing block") : QStringLiteral("Reading block")));
    // The cut-off line gets the cause appended, e.g. "Reading block 7 of 14: stopped by
    // Disconnect".
    QCOMPARE(status(), cutOff + (farEnd ? QStringLiteral(": the unit closed the connection")
                                        : QStringLiteral(": stopped by Disconnect")));
    if (farEnd)
        QCOMPARE(w<QPushButton>("cmdDisconnect")->text(), QStringLiteral("Timeout Disconnected"));
    click(QStringLiteral("cmdConnect"));
    // A new Connect empties the status line.
    QCOMPARE(status(), QString());
}

// Picks unit ID 1 while a read is in progress and checks that the change waits in the link's queue
// until the read has finished at the old addresses.
void TestNetworkPage::relayIdClickWaitsForTheRead()
{
    connectToSim();
    // Unit ID 1 picked while the read is at its third block: the read ends
    // at the addresses it began with, then the new ID is taken.
    bool clicked = false;
    bool pendingShown = false;
    // Fires once, when the third request has arrived; the clicked flag keeps later requests from
    // clicking again.
    connect(sim.get(), &SimulatedUnit::requestReceived, this, [&](const QByteArray &) {
        if (clicked || sim->received().size() != 3)
            return;
        clicked = true;
        // Queued so the click happens from the event loop while the read waits for its reply.
        QTimer::singleShot(0, window.get(), [&] {
            QTest::mouseClick(w<QRadioButton>("OptButID_1"), Qt::LeftButton);
            // The selector keeps showing the ID in use until the new one is taken.
            pendingShown = BusyCursor::isSet() && !enabled("fraRelayID") && !enabled("cmdResetEthernet")
                           && window->link().RelayAddress == 250 && w<QRadioButton>("OptButID_250")->isChecked();
        });
    });
    click(QStringLiteral("cmdReadNetworkSettings"));
    QCOMPARE(status(), QStringLiteral("Reading memory complete."));
    QVERIFY(clicked);
    QVERIFY(pendingShown);
    // The read has ended and opened Reset Ethernet, but the Relay ID click has
    // not run yet: until it has, Reset Ethernet and Relay ID stay locked.
    QVERIFY(window->link().hasWaiting());
    QVERIFY(!enabled("cmdResetEthernet") && !enabled("fraRelayID"));
    // Every request of the read went to 0xFA or 0xFB, so none used the addresses of the newly
    // picked ID.
    for (const QByteArray &p : payloads())
        QVERIFY2(quint8(p.at(0)) == 0xFA || quint8(p.at(0)) == 0xFB, p.toHex(' ').constData());
    // Once the queued change has run, the link uses relay address 1.
    QTRY_COMPARE(window->link().RelayAddress, 1);
    QVERIFY(w<QRadioButton>("OptButID_1")->isChecked());
    QVERIFY(enabled("fraRelayID"));
    QVERIFY(!BusyCursor::isSet());
}

// From unit 3, picks ID 0: the page empties and locks, stays locked across a tab switch and a
// focus visit, and opens again only after a read at ID 3.
void TestNetworkPage::relayIdEmptiesAndLocksPage()
{
    setUp(Unit::Id3);
    connectToSim();
    read();
    QTest::mouseClick(w<QRadioButton>("OptButID_0"), Qt::LeftButton);
    QTRY_COMPARE(window->link().RelayAddress, 0);
    QCOMPARE(text("txtIPAddress"), QString());
    // Emptying the boxes is no edit: no reminder is left pending.
    QVERIFY(!page()->IPAddressChanged());
    QVERIFY(!page()->TcpPortChanged());
    // The emptied page locks as after Connect, where it is shown and after
    // the user has been away and back.
    const auto locked = [this] {
        for (const QString &frame : kPageFrames)
            QVERIFY2(!enabled(frame), qPrintable(frame));
        for (const char *b : {"cmdChaskeyGen_0", "cmdChaskeyGen_1", "cmdChaskeyGen_2", "cmdWriteNetworkSettings",
                              "cmdUnitID"})
            QVERIFY2(!enabled(b), b);
    };
    locked();
    // Switching away and back must not reopen the emptied page.
    window->tabs()->setCurrentIndex(int(Tab::ChannelNames));
    window->tabs()->setCurrentIndex(int(Tab::NetworkSettings));
    locked();
    if (QTest::currentTestFailed())
        return;
    // Clicking into a locked box and leaving it raises no prompt, since emptying is no edit.
    QTest::mouseClick(box("txtUnitName"), Qt::LeftButton);
    leave();
    QVERIFY(prompts->shown.isEmpty());

    // A read from the unit opens the page again.
    QVERIFY(enabled("cmdReadNetworkSettings"));
    // Picking ID 3 again and reading reopens every frame and button.
    QTest::mouseClick(w<QRadioButton>("OptButID_3"), Qt::LeftButton);
    QTRY_COMPARE(window->link().RelayAddress, 3);
    read();
    for (const QString &frame : kPageFrames)
        QVERIFY2(enabled(frame), qPrintable(frame));
    QVERIFY(enabled("cmdChaskeyGen_0") && enabled("cmdWriteNetworkSettings"));
    window->tabs()->setCurrentIndex(int(Tab::ChannelNames));
    // After a read, the tab switch leaves the page open.
    window->tabs()->setCurrentIndex(int(Tab::NetworkSettings));
    QVERIFY(enabled("fraNetworkSettings"));
    QVERIFY(prompts->shown.isEmpty());
}

// ---- Write ------------------------------------------------------------------

void TestNetworkPage::roundTripLeavesMemoryAlone()
{
    // Snapshots both memories, then writes the freshly read page unchanged. The simulator's memory
    // must come out byte for byte as it was.
    loadDemoNetworkConfig(*sim);
    const QByteArray relay = sim->memory(Processor::Relay);
    const QByteArray display = sim->memory(Processor::Display);
    connectToSim();
    read();
    sim->clearReceived();
    recordStatus();
    click(QStringLiteral("cmdWriteNetworkSettings"));

    QCOMPARE(sim->memory(Processor::Display), display);
    QCOMPARE(sim->memory(Processor::Relay), relay);
    // Key A is set and shown red: it is not written.
    const QList<std::pair<quint16, int>> blocks = {{0x0010, 15}, {0x0020, 16}, {0x0030, 16}, {0x0040, 16},
                                                   {0x0050, 16}, {0x0280, 16}, {0x0290, 16}, {0x02E0, 13},
                                                   {0x0300, 16}, {0x0310, 16}, {0x0320, 16}, {0x01E0, 16}};
    const QList<QByteArray> sent = writes();
    QCOMPARE(sent.size(), blocks.size());
    for (qsizetype i = 0; i < sent.size(); ++i) {
        // Every write goes to 0x81, the display address that readSequence finds for the demo unit
        // ID 1.
        QCOMPARE(quint8(sent[i].at(0)), quint8(0x81));
        QCOMPARE(addressOf(sent[i]), blocks[i].first);
        QCOMPARE(int(quint8(sent[i].at(4))), blocks[i].second);
        // A write line has no closing period, unlike the read lines, and its number follows the
        // write order.
        QCOMPARE(statusAtRequest[i], QStringLiteral("Writing block %1 of 14").arg(i + 1));
    }
    QCOMPARE(status(), QStringLiteral("Memory write complete."));
    for (const QString &frame : kPageFrames)
        QVERIFY2(enabled(frame), qPrintable(frame));
    for (const char *b : {"cmdWriteNetworkSettings", "cmdResetEthernet", "cmdHelp", "cmdReadNetworkSettings"})
        QVERIFY2(enabled(b), b);
    // After a single read of the connection the Unit ID button is still closed, as configuredUnit
    // finds.
    QVERIFY(!enabled("cmdUnitID"));
    QVERIFY(tabEnabled(0) && tabEnabled(5));
    QVERIFY(!BusyCursor::isSet());
}

// Per row: the control, what is typed (for a combo, the index to pick; for a check box, nothing),
// the display address, and the bytes expected there after Write.
void TestNetworkPage::editsLandInBytes_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("address");
    QTest::addColumn<QByteArray>("bytes");
    const QByteArray blanks(16, ' ');
    // Typed in lower case, the name is stored in upper case and padded with blanks; 16 bytes are
    // compared from 0x0010.
    QTest::newRow("NetBIOS name in upper case, 15 bytes")
        << "txtNetbiosName" << "unit-1" << 0x0010 << QByteArray("UNIT-1") + blanks.left(9) + ' ';
    QTest::newRow("unit IP") << "txtIPAddress" << "10.0.0.5" << 0x0020 << hex("0A000005");
    // Ports are stored high byte first: 80 gives 00 50 at 0x003C, and port C's 65535 gives FF FF
    // at 0x0038.
    QTest::newRow("port A 80") << "txtTcpControlPort_0" << "80" << 0x003C << hex("0050");
    QTest::newRow("port C 65535") << "txtTcpControlPort_2" << "65535" << 0x0038 << hex("FFFF");
    // The stored byte is the value divided by ten, with 0 stored as FF: 5 rounds up to 10 and
    // gives 01, 2540 gives FE (254).
    QTest::newRow("OLED 0 disables") << "txtOledTimeout" << "0" << 0x003E << hex("FF");
    QTest::newRow("OLED 5 becomes 10") << "txtOledTimeout" << "5" << 0x003E << hex("01");
    QTest::newRow("OLED 2540") << "txtOledTimeout" << "2540" << 0x003E << hex("FE");
    // Ticking DHCP changes the flag byte at 0x003F to 0x1F.
    QTest::newRow("DHCP ticked") << "chkDHCP" << "" << 0x003F << hex("1F");
    // "ü" is stored as the single Windows-1252 byte FC, and the name is padded with blanks.
    QTest::newRow("unit name in Windows-1252") << "txtUnitName" << QStringLiteral("Z\u00FCrich") << 0x0050
                                               << QByteArray("Z\xFCrich") + blanks.left(10);
    QTest::newRow("TCP time-out 0 disables") << "txtForceDisconnect" << "0" << 0x02E8 << hex("FF");
    // 999 rounds up to 1000 and is stored as 1000/10 = 0x64; 0 is stored as FF.
    QTest::newRow("TCP time-out 999 becomes 1000") << "txtForceDisconnect" << "999" << 0x02E8 << hex("64");
    QTest::newRow("attack limit 5 becomes 10") << "txtAttackLimit_1" << "5" << 0x02EA << hex("0A");
    // Combo index 0 stores 0x81 at 0x02EC.
    QTest::newRow("ARP repeat none") << "cmbARPtime" << "0" << 0x02EC << hex("81");
    // A 24-character community is split: the first 8 characters go to 0x02E0 and the other 16 to
    // 0x0320. A shorter one is padded with zero bytes, and with 8 or fewer the whole tail is
    // zeros.
    QTest::newRow("24-character community, head")
        << "txtCommunity" << "abcdefghijklmnopqrstuvwx" << 0x02E0 << QByteArray("abcdefgh");
    QTest::newRow("24-character community, tail")
        << "txtCommunity" << "abcdefghijklmnopqrstuvwx" << 0x0320 << QByteArray("ijklmnopqrstuvwx");
    QTest::newRow("community meadow") << "txtCommunity" << "meadow" << 0x02E0 << QByteArray("meadow\0\0", 8);
    QTest::newRow("community of 8, tail") << "txtCommunity" << "12345678" << 0x0320 << QByteArray(16, '\0');
    QTest::newRow("empty community") << "txtCommunity" << "" << 0x02E0 << QByteArray(8, '\0');
    // Lower-case hex digits are accepted: 32 'f' digits give sixteen FF bytes.
    QTest::newRow("key B typed in lower case") << "txtChaskey_1" << QString(32, QLatin1Char('f')) << 0x0300
                                               << QByteArray(16, char(0xFF));
    // An emptied contact is stored as sixteen blanks.
    QTest::newRow("empty sysContact") << "txtSysContact" << "" << 0x01E0 << blanks;
}

// Makes the row's edit the way a user would, writes, and reads the bytes straight out of the
// simulator's display memory.
void TestNetworkPage::editsLandInBytes()
{
    QFETCH(QString, control);
    QFETCH(QString, typed);
    QFETCH(int, address);
    QFETCH(QByteArray, bytes);
    loadDemoNetworkConfig(*sim);
    connectToSim();
    read();
    // Check boxes are clicked, combos get the index, and text boxes are typed and then left for
    // another box so their focus-leave rules run before Write.
    if (control.startsWith("chk")) {
        QTest::mouseClick(w<QCheckBox>(control), Qt::LeftButton);
    } else if (control.startsWith("cmb")) {
        w<QComboBox>(control)->setCurrentIndex(typed.toInt());
    } else {
        type(control, typed);
        box("txtUnitLocation")->setFocus(Qt::TabFocusReason);
    }
    // Drops any reminder the edit raised, such as the one for a changed IP.
    prompts->clear();
    click(QStringLiteral("cmdWriteNetworkSettings"));
    QCOMPARE(status(), QStringLiteral("Memory write complete."));
    QCOMPARE(sim->memory(Processor::Display).mid(address, bytes.size()), bytes);
}

// Edits two blocks and has the unit deny the second: the first stays written, nothing after the
// denial is sent, and Write and Reset Ethernet lock while Read stays open.
void TestNetworkPage::denialMidWrite()
{
    loadDemoNetworkConfig(*sim);
    connectToSim();
    read();
    type(QStringLiteral("txtNetbiosName"), QStringLiteral("NEWNAME"));
    type(QStringLiteral("txtIPAddress"), QStringLiteral("10.1.1.1"));
    leave();
    prompts->clear();
    QByteArray expected = sim->memory(Processor::Display);
    // The expected memory differs only in the 15-byte name block: "NEWNAME" and eight blanks.
    expected.replace(0x0010, 15, QByteArray("NEWNAME") + QByteArray(8, ' '));
    connect(sim.get(), &SimulatedUnit::requestReceived, this, [this](const QByteArray &p) {
        // The expected memory keeps the old IP, so the denial added here must answer this very
        // 0x0020 write.
        if (isWrite(p, 0x0020))
            sim->addFault({FaultKind::Deny});
    });
    click(QStringLiteral("cmdWriteNetworkSettings"));

    QCOMPARE(prompts->texts(), QStringList{"Denied due to privilege settings"});
    // The name block stays written; nothing after the refused block was sent.
    QCOMPARE(sim->memory(Processor::Display), expected);
    QVERIFY(isWrite(payloads().last(), 0x0020));
    // kDeniedText is appended to the line of the refused block, here the second block.
    QCOMPARE(status(), QStringLiteral("Writing block 2 of 14") + kDeniedText);
    for (const char *b : {"cmdWriteNetworkSettings", "cmdResetEthernet", "cmdUnitID"})
        QVERIFY2(!enabled(b), b);
    for (const char *b : {"cmdReadNetworkSettings", "cmdHelp"})
        QVERIFY2(enabled(b), b);
    for (const QString &frame : kPageFrames)
        if (frame != "fraFixedIPSettings")
            QVERIFY2(!enabled(frame), qPrintable(frame));
    // The tabs stay open after a denial, and the window stays logged in.
    for (int i = 0; i < 6; ++i)
        QVERIFY(tabEnabled(i));
    QVERIFY(!BusyCursor::isSet());
    QVERIFY(window->LoggedIn());
}

// Checks that a 0x10 byte read from the unit shows as data, and that 0x10 bytes in a written key
// and in the address of the name block both cross the line doubled.
void TestNetworkPage::dleBytesBothWays()
{
    loadDemoNetworkConfig(*sim);
    connectToSim();
    read();
    // Key B holds 0x10, which crosses the line doubled in the reply ...
    QCOMPARE(text("txtChaskey_1"), QStringLiteral("0123456789ABCDEF101E2D3C4B5A6978"));
    // ... and in the write; so does the address 0x0010.
    sim->clearReceived();
    // Sixteen 0x10 bytes typed as key B.
    type(QStringLiteral("txtChaskey_1"), QStringLiteral("10101010101010101010101010101010"));
    click(QStringLiteral("cmdWriteNetworkSettings"));
    QCOMPARE(sim->memory(Processor::Display).mid(0x0300, 16), QByteArray(16, '\x10'));
    bool keyFrameSeen = false;
    for (const auto &f : sim->received()) {
        if (isWrite(f.payload, 0x0300)) {
            keyFrameSeen = true;
            // The raw frame carries each 0x10 of the key twice: 32 bytes for 16.
            QVERIFY(f.raw.contains(QByteArray(32, '\x10')));
        }
        if (isWrite(f.payload, 0x0010))
            QVERIFY(f.raw.startsWith(hex("10 02 81 12 00 10 10 0F")));
    }
    QVERIFY(keyFrameSeen);
}

// A port of 70000 survives leaving the box, and Write then sends nothing: one validation prompt
// names the field, the status line is unchanged, and the page stays open.
void TestNetworkPage::invalidFieldStopsWrite()
{
    loadDemoNetworkConfig(*sim);
    connectToSim();
    read();
    type(QStringLiteral("txtTcpControlPort_0"), QStringLiteral("70000"));
    leave();
    prompts->clear();
    sim->clearReceived();
    const QString before = status();
    click(QStringLiteral("cmdWriteNetworkSettings"));

    QVERIFY(sim->received().isEmpty());
    QCOMPARE(prompts->shown.size(), 1);
    QCOMPARE(prompts->shown.first().title, netcfg::kValidationTitle);
    QVERIFY(prompts->shown.first().text.contains(QStringLiteral("TCP control port A")));
    QCOMPARE(status(), before);
    for (const char *b : {"cmdWriteNetworkSettings", "cmdReadNetworkSettings", "cmdHelp", "fraTCPports"})
        QVERIFY2(enabled(b), b);
    QVERIFY(tabEnabled(1));
    // The refused text is left in the box for the user to correct.
    QCOMPARE(text("txtTcpControlPort_0"), QStringLiteral("70000"));
}

// On an erased unit the refused IP makes Write send nothing, with no prompt. Once a valid IP is
// typed, the write goes through and the test checks which erased values come back unchanged.
void TestNetworkPage::redFrameStopsWrite()
{
    connectToSim();
    // Nothing is loaded into the simulator, so the read shows erased memory.
    read(); // an erased unit: its IP address 255.255.255.255 is refused
    sim->clearReceived();
    prompts->clear();
    click(QStringLiteral("cmdWriteNetworkSettings"));
    QVERIFY(sim->received().isEmpty());
    QVERIFY(prompts->shown.isEmpty());
    QVERIFY(enabled("cmdWriteNetworkSettings"));

    type(QStringLiteral("txtIPAddress"), QStringLiteral("192.168.1.20"));
    leave();
    prompts->clear();
    click(QStringLiteral("cmdWriteNetworkSettings"));
    QCOMPARE(status(), QStringLiteral("Memory write complete."));
    // The erased unit gets the default community and blank names where
    // the write fills them; the 0xFF names go back as they were.
    const QByteArray &d = sim->memory(Processor::Display);
    QCOMPARE(d.mid(0x0010, 16), QByteArray(16, char(0xFF)));
    QCOMPARE(d.mid(0x0020, 4), hex("C0A80114"));
    // The community gets the default "meadow" padded to 8 bytes; the rest of block 0x02E0 is as
    // written by the page.
    QCOMPARE(d.mid(0x02E0, 16), QByteArray("meadow\0\0", 8) + hex("FF FF FF FF F7 FF FF FF"));
    QCOMPARE(d.mid(0x0320, 16), QByteArray(16, '\0'));
    QCOMPARE(d.mid(0x0030, 16), hex("FFFFFFFF FFFFFFFF FFFF FFFF FFFF FF 3F"));
}

// Per row: the box, the text typed into it, and the full status line expected when Write is
// refused.
void TestNetworkPage::redFrameNamesTheAddress_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("line");
    const QString own = QStringLiteral("the unit's own address must start with 1 to 223; nothing written");
    const QString notQuad = QStringLiteral("not four numbers from 0 to 255 separated by dots; nothing written");
    QTest::newRow("unit IP 0.1.2.3") << "txtIPAddress" << "0.1.2.3" << "IP Address 0.1.2.3 refused: " + own;
    QTest::newRow("unit IP 224.0.0.1") << "txtIPAddress" << "224.0.0.1" << "IP Address 224.0.0.1 refused: " + own;
    QTest::newRow("unit IP of three parts") << "txtIPAddress" << "10.1.2" << "IP Address 10.1.2 refused: " + notQuad;
    // An emptied box puts no value in the line, so it reads "IP Address refused: ...".
    QTest::newRow("unit IP emptied") << "txtIPAddress" << "" << "IP Address refused: " + notQuad;
    QTest::newRow("gateway of three parts")
        << "txtDefaultGateway" << "1.2.3" << "Default Gateway 1.2.3 refused: " + notQuad;
    QTest::newRow("secondary DNS 256.1.1.1")
        << "txtSecondaryDNS" << "256.1.1.1" << "Secondary DNS 256.1.1.1 refused: " + notQuad;
}

// DHCP off, an address the unit cannot take: the click sends nothing and
// the status line names the box, what it holds and why.
void TestNetworkPage::redFrameNamesTheAddress()
{
    QFETCH(QString, control);
    QFETCH(QString, typed);
    QFETCH(QString, line);
    loadDemoNetworkConfig(*sim);
    connectToSim();
    read();
    QVERIFY(!w<QCheckBox>("chkDHCP")->isChecked());
    type(control, typed);
    leave();
    // Leaving the box turns the fixed-IP frame red before Write is clicked.
    QVERIFY(page()->fixedIpFrameRed());
    prompts->clear();
    sim->clearReceived();
    click(QStringLiteral("cmdWriteNetworkSettings"));

    QVERIFY(sim->received().isEmpty());
    QCOMPARE(status(), line);
    QVERIFY(prompts->shown.isEmpty());
    // The refused text stays in the box.
    QCOMPARE(text(control), typed);
    QVERIFY(enabled("cmdWriteNetworkSettings"));
    QVERIFY(!BusyCursor::isSet());
}

// Closes the link but stops the poll timer, so the window has not yet turned the closed link into
// a disconnect. Unit ID, Write and Reset Ethernet send nothing and change nothing, and a read then
// locks the page.
void TestNetworkPage::notConnectedSendsNothing()
{
    loadDemoNetworkConfig(*sim);
    connectToSim();
    read();
    type(QStringLiteral("txtUnitID"), QStringLiteral("05"));
    // The link is gone, but the poll has not yet turned that into a disconnect.
    window->pollTimer()->stop();
    sim->closeConnection();
    QTRY_VERIFY(!window->link().isConnected());
    sim->clearReceived();
    const QString before = status();
    click(QStringLiteral("cmdUnitID"));
    click(QStringLiteral("cmdWriteNetworkSettings"));
    QVERIFY(sim->received().isEmpty());
    QCOMPARE(status(), before);
    for (const char *b : {"cmdWriteNetworkSettings", "cmdReadNetworkSettings", "cmdUnitID", "fraNetworkSettings"})
        QVERIFY2(enabled(b), b);
    QVERIFY(tabEnabled(0));
    QVERIFY(!BusyCursor::isSet());
    click(QStringLiteral("cmdResetEthernet"));
    // Reset Ethernet did not start the disconnect timer.
    QVERIFY(!window->disconnectTimer()->isActive());

    // A read locks the window as it starts and, with the link gone, opens
    // nothing again: the earlier login does not count any more.
    click(QStringLiteral("cmdReadNetworkSettings"));
    QVERIFY(sim->received().isEmpty());
    for (const char *b : {"cmdWriteNetworkSettings", "cmdResetEthernet", "cmdReadNetworkSettings"})
        QVERIFY2(!enabled(b), b);
    QVERIFY(!tabEnabled(0));
    QVERIFY(!BusyCursor::isSet());
}

// Per row: the button clicked while the link is busy and the command byte (byte 1) of the first
// request it sends.
void TestNetworkPage::clickWhileBusyWaitsItsTurn_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("command"); // of the first frame the click sends
    QTest::newRow("Read") << "cmdReadNetworkSettings" << 0x11;
    QTest::newRow("Write") << "cmdWriteNetworkSettings" << 0x12;
    // The unit-ID write uses code 0x23, as unitIdWrite's payload shows.
    QTest::newRow("unit-ID Write") << "cmdUnitID" << 0x23;
    QTest::newRow("Reset Ethernet") << "cmdResetEthernet" << 0x1F;
}

// Sends a read straight through the link that the unit never answers, clicks a button while that
// read waits, and checks that the click waits its turn, then sends its own command once.
void TestNetworkPage::clickWhileBusyWaitsItsTurn()
{
    QFETCH(QString, button);
    QFETCH(int, command);
    loadDemoNetworkConfig(*sim);
    // The shared test reply time-out, so the silent read ends after that time.
    type(QStringLiteral("txtTimeout"), kReplyTimeout);
    connectToSim();
    read();
    // The unit-ID row needs a typed ID before the Unit ID button sends anything.
    type(QStringLiteral("txtUnitID"), QStringLiteral("02"));
    // A read that none of the clicks sends, so none of them waits out the
    // reply still owed to it.
    const QByteArray waiting = hex("FB 11 00 00 01");
    // Only requests starting with these bytes stay unanswered.
    sim->addFault({.kind = FaultKind::Silence, .match = SimulatedUnit::startingWith(waiting)});
    sim->clearReceived();
    // A click while another command waits sends nothing yet and shows that
    // it waits: busy cursor, pages locked. It comes once the unit has the
    // request, however long a loaded machine takes to get it there.
    bool clicked = false;
    bool pendingShown = false;
    // A local QObject as the connection's context: the connection is dropped when hook is
    // destroyed at the end of the test, so the lambda, which holds references to locals, cannot
    // fire later.
    const QObject hook;
    connect(sim.get(), &SimulatedUnit::requestReceived, &hook, [&](const QByteArray &p) {
        if (clicked || p != waiting)
            return;
        clicked = true;
        QTimer::singleShot(0, window.get(), [&] {
            click(button);
            // Sampled right after the click: still only the silent read received, busy cursor on,
            // tabs locked.
            pendingShown = sim->received().size() == 1 && BusyCursor::isSet() && !window->tabs()->isEnabled();
        });
    });
    QByteArray other = waiting;
    // The read is sent without a button, so no button's own transaction is in progress.
    window->link().SendCommand(other);
    // The queued click has already run when SendCommand returns, so SendCommand kept the event
    // loop running while it waited.
    QVERIFY(pendingShown);
    QCOMPARE(sim->received().size(), 1);
    // Then it runs, once.
    QTRY_VERIFY(sim->received().size() >= 2);
    QCOMPARE(quint8(sim->received().at(1).payload.at(1)), quint8(command));
    // Waits up to ten seconds for every queued request to finish.
    QTRY_VERIFY_WITH_TIMEOUT(!window->link().isBusy(), 10000);
    // After the Ethernet reset the pages stay locked until its disconnect.
    QCOMPARE(window->tabs()->isEnabled(), command != 0x1F);
}

// ---- Field rules ------------------------------------------------------------

void TestNetworkPage::keyFilters_data()
{
    // Per row: text typed with type(), an optional key and modifiers pressed after it, text typed
    // after that, the text expected in the box, and the number of beeps expected.
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("before");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("after");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("beeps");
    const int none = 0;
    const int ctrl = int(Qt::ControlModifier);
    // In "1a2.%&'(3", the five characters a % & ' ( are refused with one beep each, leaving
    // "12.3".
    QTest::newRow("address refuses letters and signs")
        << "txtIPAddress" << "1a2.%&'(3" << none << none << "" << "12.3" << 5;
    // "12", Left moves the cursor between 1 and 2, then "3" gives "132" with no beep.
    QTest::newRow("address keeps the arrows") << "txtIPAddress" << "12" << int(Qt::Key_Left) << none << "3" << "132" << 0;
    // Ctrl+V is refused with a beep and the box keeps "1".
    QTest::newRow("address refuses paste by key") << "txtSubnetMask" << "1" << int(Qt::Key_V) << ctrl << "" << "1" << 1;
    QTest::newRow("port digits only") << "txtTcpControlPort_1" << "8x0" << none << none << "" << "80" << 1;
    QTest::newRow("OLED digits only") << "txtOledTimeout" << "1.5" << none << none << "" << "15" << 1;
    // Once four digits are in, the fifth is refused with a beep.
    QTest::newRow("OLED at most 4 typed") << "txtOledTimeout" << "12345" << none << none << "" << "1234" << 1;
    // Letters, digits, '-', '_' and '.' are taken; '%' and "'" beep.
    QTest::newRow("NetBIOS name") << "txtNetbiosName" << "ab-_.%'" << none << none << "" << "ab-_." << 2;
    QTest::newRow("NetBIOS name at most 15 typed")
        << "txtNetbiosName" << "ABCDEFGHIJKLMNOP" << none << none << "" << "ABCDEFGHIJKLMNO" << 1;
    // "a" and "b" are folded to upper case; "g", "G" and the blank are refused (three beeps), and
    // "!" is taken.
    QTest::newRow("key folds a to f, refuses g, G and blank")
        << "txtChaskey_0" << "a1b2gG !" << none << none << "" << "A1B2!" << 3;
    QTest::newRow("key backspace works") << "txtChaskey_0" << "AB" << int(Qt::Key_Backspace) << none << "" << "A" << 0;
    // Printable characters including "~" and the blank are taken; Ctrl+A beeps and changes
    // nothing.
    QTest::newRow("community printable") << "txtCommunity" << "a~ b" << int(Qt::Key_A) << ctrl << "" << "a~ b" << 1;
    // The fourth digit of an attack limit and the seventeenth character of a unit name are
    // refused.
    QTest::newRow("attack limit at most 3 typed") << "txtAttackLimit_0" << "1234" << none << none << "" << "123" << 1;
    QTest::newRow("unit name at most 16 typed")
        << "txtUnitName" << "0123456789abcdefg" << none << none << "" << "0123456789abcdef" << 1;
}

// Clearing the prompts resets the beep count, so only beeps from this row's typing count.
void TestNetworkPage::keyFilters()
{
    QFETCH(QString, control);
    QFETCH(QString, before);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, after);
    QFETCH(QString, expected);
    QFETCH(int, beeps);
    loadDemoNetworkConfig(*sim);
    connectToSim();
    read();
    prompts->clear();
    type(control, before);
    if (key)
        QTest::keyClick(box(control), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QTest::keyClicks(box(control), after);
    QCOMPARE(text(control), expected);
    QCOMPARE(prompts->beeps, beeps);
}

// Per row: the box, what is typed, and the text it shows once left.
void TestNetworkPage::focusLeaveRules_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("left");
    // Attack limits are kept between 10 and 100: 5 becomes 10, 150 becomes 100, empty becomes 10,
    // and 55 stays.
    QTest::newRow("attack 5") << "txtAttackLimit_0" << "5" << "10";
    QTest::newRow("attack 150") << "txtAttackLimit_0" << "150" << "100";
    QTest::newRow("attack emptied") << "txtAttackLimit_2" << "" << "10";
    QTest::newRow("attack 55") << "txtAttackLimit_1" << "55" << "55";
    // Time-outs round up to the next multiple of ten (5 becomes 10, 11 becomes 20, 999 becomes
    // 1000), are capped at 2540, and an empty box becomes 0.
    QTest::newRow("TCP 5") << "txtForceDisconnect" << "5" << "10";
    QTest::newRow("TCP 11") << "txtForceDisconnect" << "11" << "20";
    QTest::newRow("TCP 2545") << "txtForceDisconnect" << "2545" << "2540";
    QTest::newRow("TCP emptied") << "txtForceDisconnect" << "" << "0";
    QTest::newRow("TCP 999") << "txtForceDisconnect" << "999" << "1000";
    QTest::newRow("OLED emptied") << "txtOledTimeout" << "" << "0";
    QTest::newRow("OLED 10") << "txtOledTimeout" << "10" << "10";
    QTest::newRow("OLED 11") << "txtOledTimeout" << "11" << "20";
    QTest::newRow("OLED 2531") << "txtOledTimeout" << "2531" << "2540";
    QTest::newRow("NetBIOS upper case") << "txtNetbiosName" << "unit-1" << "UNIT-1";
}

// Types a value, opens and closes a popup menu over the box, and checks that the text is untouched
// until the focus really moves to another box.
void TestNetworkPage::focusLeaveRules()
{
    QFETCH(QString, control);
    QFETCH(QString, typed);
    QFETCH(QString, left);
    loadDemoNetworkConfig(*sim);
    connectToSim();
    read();
    type(control, typed);
    // A popup menu taking the focus is not leaving the box.
    QMenu menu(box(control));
    menu.addAction(QStringLiteral("Copy"));
    menu.popup(box(control)->mapToGlobal(QPoint(2, 2)));
    QTRY_VERIFY(menu.isVisible());
    menu.close();
    // After the menu closes, the focus returns to the box without the box having been left.
    QTRY_COMPARE(QApplication::focusWidget(), box(control));
    QCOMPARE(text(control), typed);
    leave();
    QCOMPARE(text(control), left);
}

// Per row: the box, its label, the text typed, and whether label and frame turn red.
void TestNetworkPage::addressLabels_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("red");
    QTest::newRow("unit IP 0.1.2.3") << "txtIPAddress" << "lblIPAddress" << "0.1.2.3" << true;
    QTest::newRow("unit IP 224.0.0.1") << "txtIPAddress" << "lblIPAddress" << "224.0.0.1" << true;
    QTest::newRow("unit IP 223.1.1.1") << "txtIPAddress" << "lblIPAddress" << "223.1.1.1" << false;
    QTest::newRow("unit IP emptied") << "txtIPAddress" << "lblIPAddress" << "" << true;
    QTest::newRow("mask 0.1.2.3") << "txtSubnetMask" << "lblSubnetMask" << "0.1.2.3" << false;
    QTest::newRow("mask 255.255.255.255") << "txtSubnetMask" << "lblSubnetMask" << "255.255.255.255" << false;
    // A gateway or DNS address must be four numbers from 0 to 255: three parts, 256, or an empty
    // box make it red.
    QTest::newRow("gateway of three parts") << "txtDefaultGateway" << "lblDefaultGateway" << "1.2.3" << true;
    QTest::newRow("primary DNS 256.1.1.1") << "txtPrimaryDNS" << "lblPrimaryDNS" << "256.1.1.1" << true;
    QTest::newRow("secondary DNS emptied") << "txtSecondaryDNS" << "lblSecondaryDNS" << "" << true;
}

// The colours are checked right after typing, without leaving the box, so label and frame follow
// every edit.
void TestNetworkPage::addressLabels()
{
    QFETCH(QString, control);
    QFETCH(QString, label);
    QFETCH(QString, typed);
    QFETCH(bool, red);
    loadDemoNetworkConfig(*sim);
    connectToSim();
    read();
    type(control, typed);
    const QColor colour = red ? kRed : kBlack;
    QCOMPARE(w<QLabel>(label)->palette().color(QPalette::Active, QPalette::WindowText), colour);
    QCOMPARE(w<QGroupBox>("fraFixedIPSettings")->palette().color(QPalette::Active, QPalette::WindowText), colour);
    QCOMPARE(page()->fixedIpFrameRed(), red);
    // Typing the valid text back turns both black again.
    type(control, QStringLiteral("192.168.10.7"));
    QCOMPARE(w<QLabel>(label)->palette().color(QPalette::Active, QPalette::WindowText), kBlack);
    QVERIFY(!page()->fixedIpFrameRed());
}

// Per row: the box edited and the title of the reminder its edit raises.
void TestNetworkPage::reminders_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("title");
    QTest::newRow("unit IP") << "txtIPAddress" << "Unit IP Address Changed";
    QTest::newRow("control port") << "txtTcpControlPort_2" << "Control Port Changed";
}

// Checks that a reminder comes only when an edited box is left for another box, and only once per
// edit.
void TestNetworkPage::reminders()
{
    QFETCH(QString, control);
    QFETCH(QString, title);
    loadDemoNetworkConfig(*sim);
    connectToSim();
    read();
    // The read's own filling raises no reminder.
    box(control)->setFocus(Qt::TabFocusReason);
    leave();
    QVERIFY(prompts->shown.isEmpty());

    type(control, QStringLiteral("80"));
    // The focus going to another window is not leaving the box.
    QWidget other;
    other.show();
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    other.close();
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    // Back in the main window, the focus returns to the edited box and no reminder has been shown
    // yet.
    QTRY_COMPARE(QApplication::focusWidget(), box(control));
    QVERIFY(prompts->shown.isEmpty());

    leave();
    QCOMPARE(prompts->shown.size(), 1);
    QCOMPARE(prompts->shown.first().title, title);
    // Entering and leaving again without a new edit shows no second reminder.
    box(control)->setFocus(Qt::TabFocusReason);
    leave();
    QCOMPARE(prompts->shown.size(), 1);
}

// The time-out box and its label are enabled only while at least one port is enabled, both when
// the user ticks the boxes and when a read sets them.
void TestNetworkPage::portEnableRule()
{
    loadDemoNetworkConfig(*sim);
    connectToSim();
    read();
    // The three enable boxes end unticked after one click each, so the demo has all three ticked.
    for (int i = 0; i < 3; ++i)
        QTest::mouseClick(w<QCheckBox>(QStringLiteral("chkTcpControlEnable_%1").arg(i)), Qt::LeftButton);
    QVERIFY(!enabled("txtForceDisconnect"));
    QVERIFY(!enabled("lblTcpTimeout"));
    for (int i = 0; i < 3; ++i)
        QVERIFY(!enabled(QStringLiteral("txtTcpControlPort_%1").arg(i)));
    // Ticking port B alone enables the time-out, its label and port B's box, but not port A's.
    QTest::mouseClick(w<QCheckBox>("chkTcpControlEnable_1"), Qt::LeftButton);
    QVERIFY(enabled("txtForceDisconnect"));
    QVERIFY(enabled("lblTcpTimeout"));
    QVERIFY(enabled("txtTcpControlPort_1"));
    QVERIFY(!enabled("txtTcpControlPort_0"));

    // A read of a unit with port B alone enabled leaves the time-out label
    // with its box.
    sim->memory(Processor::Display)[0x003F] = char(0x04);
    read();
    QVERIFY(enabled("txtForceDisconnect") && enabled("lblTcpTimeout"));
    // With no port enabled, the read disables the time-out box and its label again.
    sim->memory(Processor::Display)[0x003F] = char(0x00);
    read();
    QVERIFY(!enabled("txtForceDisconnect"));
    QVERIFY(!enabled("lblTcpTimeout"));
}

// Checks key box A: the "is set" text refuses new characters but can be overwritten or shortened,
// and the colour turns black only at 32 hex digits. A pasted text is cut to 32 characters.
void TestNetworkPage::keyBoxes()
{
    loadDemoNetworkConfig(*sim);
    connectToSim();
    read();
    QLineEdit *key = box("txtChaskey_0");
    // Reads the key text colour afresh on each call.
    auto colour = [key] { return key->palette().color(QPalette::Active, QPalette::Text); };
    // The "is set" text is longer than a key: typing at its end adds nothing
    // and cuts nothing.
    key->setFocus(Qt::TabFocusReason);
    QTRY_COMPARE(key->selectedText(), netcfg::kChaskeyIsSetText);
    // Moves the cursor to the end without keeping the selection, so the next key would add rather
    // than replace.
    key->end(false);
    prompts->clear();
    QTest::keyClicks(key, QStringLiteral("A"));
    QCOMPARE(key->text(), netcfg::kChaskeyIsSetText);
    QCOMPARE(prompts->beeps, 1);
    // Selected whole on focus, so the first key replaces it.
    leave();
    key->setFocus(Qt::TabFocusReason);
    QTRY_COMPARE(key->selectedText(), netcfg::kChaskeyIsSetText);
    QTest::keyClicks(key, QStringLiteral("a"));
    // The one typed character replaces the whole selected text and is folded to "A".
    QCOMPARE(key->text(), QStringLiteral("A"));
    QCOMPARE(colour(), kRed);
    // "A" plus 30 digits is 31 characters and stays red; the 32nd digit turns it black.
    QTest::keyClicks(key, QString(30, QLatin1Char('1')));
    QCOMPARE(colour(), kRed);
    QTest::keyClicks(key, QStringLiteral("2"));
    QCOMPARE(colour(), kBlack);
    // 32 characters that are no key stay red and are not written.
    QTest::keyClick(key, Qt::Key_Backspace);
    QTest::keyClicks(key, QStringLiteral(":"));
    // ':' takes the place of the last digit: 32 characters but not all hex, so the box is red
    // again.
    QCOMPARE(key->text().size(), 32);
    QCOMPARE(colour(), kRed);

    // A pasted text is cut to 32 characters.
    QApplication::clipboard()->setText(QString(40, QLatin1Char('C')));
    key->selectAll();
    QTest::keyClick(key, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(key->text(), QString(32, QLatin1Char('C')));
    QCOMPARE(colour(), kBlack);

    // Pasted over the longer "is set" text, a key is cut to 32 characters too.
    QLineEdit *keyC = box("txtChaskey_2");
    // Key C gets the "is set" text directly, then 33 pasted characters replace it and are cut to
    // 32.
    keyC->setText(netcfg::kChaskeyIsSetText);
    QApplication::clipboard()->setText(QString(33, QLatin1Char('D')));
    keyC->setFocus(Qt::TabFocusReason);
    keyC->selectAll();
    QTest::keyClick(keyC, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(keyC->text(), QString(32, QLatin1Char('D')));
    // Deleting from the "is set" text only shortens it.
    keyC->setText(netcfg::kChaskeyIsSetText);
    keyC->end(false);
    QTest::keyClick(keyC, Qt::Key_Backspace);
    QCOMPARE(keyC->text(), netcfg::kChaskeyIsSetText.chopped(1));
}

// Generates a key twice into box C and checks it; then generates one for key A, writes, and finds
// both keys stored in memory.
void TestNetworkPage::keyGen()
{
    loadDemoNetworkConfig(*sim);
    connectToSim();
    read();
    const QString keyB = text("txtChaskey_1");
    // Each click fills only its own box; boxes A and B keep their texts.
    click(QStringLiteral("cmdChaskeyGen_2"));
    const QString first = text("txtChaskey_2");
    click(QStringLiteral("cmdChaskeyGen_2"));
    const QString keyC = text("txtChaskey_2");
    QVERIFY(first != keyC);
    QCOMPARE(text("txtChaskey_0"), netcfg::kChaskeyIsSetText);
    QCOMPARE(text("txtChaskey_1"), keyB);
    QVERIFY(netcfg::chaskeyKeyValid(keyC));
    QCOMPARE(box("txtChaskey_2")->palette().color(QPalette::Active, QPalette::Text), kBlack);
    // Each of the 16 two-digit pairs of the key is checked; no generated byte is FF.
    for (int i = 0; i < 32; i += 2)
        QVERIFY(keyC.mid(i, 2) != QStringLiteral("FF"));

    // Key A, red from the read, is written once a key has been made for it.
    click(QStringLiteral("cmdChaskeyGen_0"));
    const QString keyA = text("txtChaskey_0");
    sim->clearReceived();
    recordStatus();
    click(QStringLiteral("cmdWriteNetworkSettings"));
    // 13 writes: the twelve of an unchanged page plus key A's block.
    QCOMPARE(writes().size(), 13);
    QCOMPARE(statusAtRequest.last(), QStringLiteral("Writing block 13 of 14"));
    // Key A's block is sent ninth, at index 8, between 0x02E0 and 0x0300.
    QVERIFY(isWrite(writes().at(8), 0x02F0));
    const QByteArray &d = sim->memory(Processor::Display);
    // The stored bytes are the box's 32 hex digits decoded, for key A and for key C alike.
    QCOMPARE(d.mid(0x02F0, 16), QByteArray::fromHex(keyA.toLatin1()));
    QCOMPARE(d.mid(0x0310, 16), QByteArray::fromHex(keyC.toLatin1()));
}

namespace {
// How a row edits a key box, besides typing a text over what it shows.
const QString kUntouched = QStringLiteral("(untouched)");
// Markers that keyLeftOutIsNamed compares against; any other entry is typed over the key box.
const QString kBackspaceAtEnd = QStringLiteral("(backspace at end)");
} // namespace

void TestNetworkPage::keyLeftOutIsNamed_data()
{
    // The demo unit: key A set (shown as the "is set" text), B a key, C all FF.
    QTest::addColumn<QStringList>("edits"); // keys A, B, C
    // writtenKeys lists the letters of the keys whose blocks must be sent; line is the status
    // expected after Write.
    QTest::addColumn<QString>("writtenKeys");
    QTest::addColumn<QString>("line");
    const QString done = QStringLiteral("Memory write complete.");
    // One suffix per skipped key, added in A, B, C order after the completion text.
    const QString leftOut = QStringLiteral("; Master Key %1 not written: not 32 hex digits");
    const QString key(QStringLiteral("00112233445566778899AABBCCDDEEF0"));
    // The untouched "is set" text stands for the stored key A: it is not written and not named.
    QTest::newRow("secret key A untouched: kept, not named")
        << QStringList{kUntouched, kUntouched, kUntouched} << "BC" << done;
    QTest::newRow("secret key A shortened") << QStringList{kBackspaceAtEnd, kUntouched, kUntouched} << "BC"
                                            << done + leftOut.arg("A");
    QTest::newRow("short key typed over secret key A") << QStringList{"0123", kUntouched, kUntouched} << "BC"
                                                       << done + leftOut.arg("A");
    QTest::newRow("key B emptied") << QStringList{kUntouched, "", kUntouched} << "C" << done + leftOut.arg("B");
    QTest::newRow("key B of 31 digits") << QStringList{kUntouched, key.chopped(1), kUntouched} << "C"
                                        << done + leftOut.arg("B");
    QTest::newRow("key C of 32 digits written") << QStringList{kUntouched, kUntouched, key} << "BC" << done;
    // "1" and "ABC" are too short, so A and C are named in that order and only B is written.
    QTest::newRow("keys A and C left out, in order") << QStringList{"1", key, "ABC"} << "B"
                                                     << done + leftOut.arg("A") + leftOut.arg("C");
}

// A key box the write skips is named on the line beside the success: a
// re-read showing the old key is not the first the user hears of it.
void TestNetworkPage::keyLeftOutIsNamed()
{
    QFETCH(QStringList, edits);
    QFETCH(QString, writtenKeys);
    QFETCH(QString, line);
    loadDemoNetworkConfig(*sim);
    connectToSim();
    read();
    // The memory as it was, for the keys that must not be written.
    const QByteArray before = sim->memory(Processor::Display);
    for (int i = 0; i < 3; ++i) {
        const QString name = QStringLiteral("txtChaskey_%1").arg(i);
        // Shortens the "is set" text by one character: the focus selects all of it, End drops the
        // selection, and Backspace removes the last character.
        if (edits[i] == kBackspaceAtEnd) {
            QLineEdit *key = box(name);
            key->setFocus(Qt::TabFocusReason);
            QTRY_COMPARE(key->selectedText(), key->text());
            QTest::keyClick(key, Qt::Key_End);
            QTest::keyClick(key, Qt::Key_Backspace);
            QCOMPARE(key->text(), netcfg::kChaskeyIsSetText.chopped(1));
        } else if (edits[i] != kUntouched) {
            type(name, edits[i]);
        }
    }
    leave();
    sim->clearReceived();
    click(QStringLiteral("cmdWriteNetworkSettings"));

    QCOMPARE(status(), line);
    const QList<quint16> blocks = {0x02F0, 0x0300, 0x0310};
    const QList<QByteArray> sentWrites = writes();
    for (int i = 0; i < 3; ++i) {
        // writtenKeys names the keys to check, by letter; "ABC"[i] is the letter of box i.
        const bool written = writtenKeys.contains(QLatin1Char("ABC"[i]));
        const bool sent = std::any_of(sentWrites.begin(), sentWrites.end(),
                                      [&](const QByteArray &p) { return isWrite(p, blocks[i]); });
        QVERIFY2(sent == written, qPrintable(QStringLiteral("key %1").arg(QLatin1Char("ABC"[i]))));
        // A written key must hold the box's digits decoded; a skipped one must hold its old 16
        // bytes.
        const QByteArray expected = written ? QByteArray::fromHex(text(QStringLiteral("txtChaskey_%1").arg(i)).toLatin1())
                                            : before.mid(blocks[i], 16);
        // Compared as spaced hex so a failure shows readable bytes.
        QCOMPARE(sim->memory(Processor::Display).mid(blocks[i], 16).toHex(' '), expected.toHex(' '));
    }
}

// After Disconnect every box on the page is empty and every check box unticked, the combo has no
// current item, the frame is red for the empty IP, the prefix is empty, and key generation and the
// unit-name label are locked.
void TestNetworkPage::clearedOnDisconnect()
{
    loadDemoNetworkConfig(*sim);
    connectToSim();
    read();
    click(QStringLiteral("cmdDisconnect"));
    for (QLineEdit *e : page()->findChildren<QLineEdit *>())
        QVERIFY2(e->text().isEmpty(), qPrintable(e->objectName()));
    for (QCheckBox *c : page()->findChildren<QCheckBox *>())
        QVERIFY2(!c->isChecked(), qPrintable(c->objectName()));
    QCOMPARE(w<QComboBox>("cmbARPtime")->currentIndex(), -1);
    QVERIFY(page()->fixedIpFrameRed());
    QVERIFY(page()->UnitIDPrefix().isEmpty());
    QVERIFY(!enabled("cmdChaskeyGen_0"));
    QVERIFY(!enabled("lblUnitName"));
}

// ---- Unit ID ----------------------------------------------------------------

void TestNetworkPage::unitIdWrite_data()
{
    // Per row: the text typed into the Unit ID box and the ID byte written.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("id"); // -1: the Write button stays disabled
    // The text is read as hex, up to 0x61: "61" gives 0x61, and "1", "01" and "0" give 1, 1 and 0.
    // "62", "100", empty and non-hex texts leave Write disabled.
    QTest::newRow("61") << "61" << 0x61;
    QTest::newRow("62") << "62" << -1;
    QTest::newRow("100") << "100" << -1;
    QTest::newRow("1") << "1" << 0x01;
    QTest::newRow("01") << "01" << 0x01;
    QTest::newRow("0") << "0" << 0x00;
    QTest::newRow("emptied") << "" << -1;
    QTest::newRow("XY") << "XY" << -1;
    QTest::newRow("1Z") << "1Z" << -1;
    QTest::newRow("FFFF") << "FFFF" << -1;
}

// Types a unit ID and, where Write opens, checks the request sent, relay byte 4 in memory, and the
// status line.
void TestNetworkPage::unitIdWrite()
{
    QFETCH(QString, typed);
    QFETCH(int, id);
    loadDemoNetworkConfig(*sim);
    connectToSim();
    read();
    type(QStringLiteral("txtUnitID"), typed);
    QCOMPARE(enabled("cmdUnitID"), id >= 0);
    if (id < 0)
        return;
    sim->clearReceived();
    click(QStringLiteral("cmdUnitID"));
    // One request: first byte 0x01, the same value RelayAddress keeps below, then code 0x23, the
    // four prefix bytes "NVKD" read from the unit, then the ID byte.
    QCOMPARE(payloads(), QList<QByteArray>{QByteArray("\x01\x23NVKD", 6) + char(id)});
    // Relay byte 4 now holds the new ID.
    QCOMPARE(int(quint8(sim->memory(Processor::Relay).at(4))), id);
    QCOMPARE(status(), QStringLiteral("Writing unit ID"));
    QVERIFY(prompts->shown.isEmpty());
    // The addresses in use stay as they were.
    QCOMPARE(window->link().RelayAddress, 1);
}

// Puts 0x10 bytes into the four relay prefix bytes, then checks that the prefix is read intact and
// sent back with each 0x10 doubled.
void TestNetworkPage::unitIdPrefixWithDle()
{
    loadDemoNetworkConfig(*sim);
    sim->memory(Processor::Relay).replace(0, 4, hex("10 41 10 42"));
    connectToSim();
    read();
    // The page holds the four prefix bytes undoubled.
    QCOMPARE(page()->UnitIDPrefix(), hex("10 41 10 42"));
    type(QStringLiteral("txtUnitID"), QStringLiteral("2"));
    sim->clearReceived();
    click(QStringLiteral("cmdUnitID"));
    // The unit takes the ID only when the prefix arrived intact.
    QCOMPARE(int(sim->memory(Processor::Relay).at(4)), 2);
    // On the line each 0x10 of the prefix is doubled: 10 41 10 42 crosses as 10 10 41 10 10 42,
    // followed by the ID byte 02.
    QVERIFY(sim->received().first().raw.startsWith(hex("10 02 01 23 10 10 41 10 10 42 02")));
    QVERIFY(prompts->shown.isEmpty());
}

// Creates the QApplication, then runs every private slot in declaration order, with init before
// each test or data row and cleanup after it.
QTEST_MAIN(TestNetworkPage)
#include "tst_networkpage.moc"
