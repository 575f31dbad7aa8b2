// The Changeover Options page: its codec, and the page driven as a user
// drives it against a simulated changeover unit (startup read and saves,
// live polling, live saves, the end of the polling).
#include "app/frmmainform.h"
#include "link/memory.h"
#include "link/unitlink.h"
#include "power/changeovercodec.h"
#include "power/changeoverpage.h"
#include "sim/changeoverhandlers.h"
#include "sim/networkhandlers.h"
#include "sim/simulatedunit.h"
#include "sim/statushandlers.h"
#include "support/controls.h"
#include "support/recordingprompts.h"
#include "support/replytimeout.h"
#include "support/watchdog.h"
#include "support/windowfixture.h"
#include "ui/busycursor.h"
#include "ui/transaction.h"

#include <QElapsedTimer>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

using Fault = SimulatedUnit::Fault;
using FaultKind = SimulatedUnit::FaultKind;
using Processor = SimulatedUnit::Processor;

namespace {

// The colours the page's boxes and inlet labels are compared with: red for a live box that differs
// from the unit's value, blue for the label of the inlet the unit reports live, black otherwise.
const QColor kRed(255, 0, 0);
const QColor kBlack(0, 0, 0);
const QColor kBlue(0, 0, 255);
// Index of the Changeover Options tab in the window's tab widget; openPage checks that the tab is
// visible once the unit is set up as a changeover unit, then switches to it.
constexpr int kChangeoverTab = 6;
// Bits of the simulated unit's status word C; supplyPresence shows that the main bit alone gives a
// measured main off time and "No supply" for the backup, and that the phase caption needs both
// bits.
constexpr quint16 kMainPresent = 0x4000;
constexpr quint16 kBackupPresent = 0x8000;

// Removes the blanks before reading the hex, so "01 11 00 0A 06" gives the five bytes 01 11 00 0A
// 06; being in the anonymous namespace, it serves this file only.
QByteArray hex(const char *text)
{
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

// The second byte of a payload is the command code; the first is the unit address ("01 11 …" for
// unit 1, "02 11 …" for unit 2). A payload of fewer than two bytes gives 0, which matches none of
// the codes the tests look for.
quint8 code(const QByteArray &payload)
{
    return payload.size() >= 2 ? quint8(payload.at(1)) : 0;
}

} // namespace

// The fixture supplies the window, the simulated unit and the recording prompts; each test
// function starts from a fresh window that init opens and cleanup tears down.
class TestChangeover : public QObject, public WindowFixture
{
    Q_OBJECT
private slots:
    // Codec.
    void boxValues_data();
    void boxValues();
    void sleepDelays_data();
    void sleepDelays();
    void commandPayloads_data();
    void commandPayloads();
    void measurementCaptions_data();
    void measurementCaptions();
    void replyBodies_data();
    void replyBodies();

    // Page.
    void init();
    void cleanup();
    void startupRead();
    void startupSave_data();
    void startupSave();
    void saveWithoutInlet_data();
    void saveWithoutInlet();
    void spinnersFollowBoxes();
    void livePolling();
    void supplyPresence_data();
    void supplyPresence();
    void liveInletOutOfRange();
    void liveSave_data();
    void liveSave();
    void liveSaveWithoutReply();
    void denialStopsPolling();
    void timeOutShowsNothingStale();
    void leavingEndsPolling_data();
    void leavingEndsPolling();
    void clickDuringTickWaitsForIt();
    void clicksDuringTickRunInOrder();
    void resetEthernetDuringTickPause();
    void liveSavesWaitForLiveValues_data();
    void liveSavesWaitForLiveValues();
    void leavingUnticksLiveInlet();
    void failedReadCanBeRepeated();
    void notConnected_data();
    void notConnected();
    void disconnectDuringTransaction_data();
    void disconnectDuringTransaction();
    void waitingSaveEndsWithConnection_data();
    void waitingSaveEndsWithConnection();
    void oneResetPerClickDuringTick();
    void liveSaveDenied();
    void relayIdPickedDuringLiveSave();
    void ticksShowNoProgress();

private:
    // Each lookup goes through control(), so a test that names a control the page lacks stops with
    // that name instead of dereferencing null.
    template <typename T> T *w(const QString &name) const { return control<T>(window.get(), name); }
    QString text(const QString &name) const { return w<QLabel>(name)->text(); }
    QString box(const QString &name) const { return w<QLineEdit>(name)->text(); }
    bool enabled(const QString &name) const { return w<QWidget>(name)->isEnabled(); }
    bool ticked(const QString &name) const { return w<QRadioButton>(name)->isChecked(); }
    // The colour is read from the Active group of the palette: Text for a box, WindowText for a
    // label.
    QColor boxColour(const QString &name) const
    {
        return w<QLineEdit>(name)->palette().color(QPalette::Active, QPalette::Text);
    }
    QColor labelColour(const QString &name) const
    {
        return w<QLabel>(name)->palette().color(QPalette::Active, QPalette::WindowText);
    }
    QString status() const { return text("lblMemoryBlock"); }
    // The page object behind the Changeover Options tab, used for its state (poll timer, live
    // values shown, options read) and for calling its click slots directly.
    ChangeoverPage *page() const { return qobject_cast<ChangeoverPage *>(window->page(Tab::ChangeoverOptions)); }
    // live() and relay() return references into the simulated unit, so assigning through them
    // changes what the unit answers to the next request, not what the page shows.
    ChangeoverArea &live() const { return sim->area<ChangeoverArea>(); }
    QByteArray &relay() const { return sim->memory(Processor::Relay); }
    void click(const QString &button) { QTest::mouseClick(w<QPushButton>(button), Qt::LeftButton); }
    void type(const QString &name, const QString &value);
    void openPage(quint8 unitId = 1);
    void read();
    void waitForLiveValues();
    QList<quint8> codes() const;

    // Created in init and reset in cleanup, so each test function has its own time limit.
    std::unique_ptr<Watchdog> watchdog;
};

// ---- Codec ----------------------------------------------------------------------------

void TestChangeover::boxValues_data()
{
    // The rows for changeover::boxValue: numbers above 255 clamp to 255 ("300" and a 23-digit
    // number alike), text with no number or a negative number gives 0, leading blanks are skipped,
    // and reading stops at the first non-digit ("42x" gives 42, "12.7" gives 12).
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("value");
    QTest::newRow("number") << "42" << 42;
    QTest::newRow("above 255") << "300" << 255;
    QTest::newRow("letters") << "abc" << 0;
    QTest::newRow("empty") << "" << 0;
    QTest::newRow("negative") << "-5" << 0;
    QTest::newRow("leading blanks, trailing letters") << "  42x" << 42;
    QTest::newRow("fraction cut") << "12.7" << 12;
    QTest::newRow("design value") << "000" << 0;
    QTest::newRow("huge") << "99999999999999999999999" << 255;
}

void TestChangeover::boxValues()
{
    QFETCH(QString, text);
    QFETCH(int, value);
    QCOMPARE(changeover::boxValue(text), value);
}

void TestChangeover::sleepDelays_data()
{
    // The rows for sleepDelayMs: the digits before a unit are read ("250ms" gives 250), no number
    // or a negative number gives 0, and anything above 5000 is capped at 5000 ms.
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("ms");
    QTest::newRow("start-up value") << "10" << 10;
    QTest::newRow("unit after the number") << "250ms" << 250;
    QTest::newRow("no number") << "abc" << 0;
    QTest::newRow("negative") << "-3" << 0;
    QTest::newRow("beyond the cap") << "700000" << 5000;
}

void TestChangeover::sleepDelays()
{
    QFETCH(QString, text);
    QFETCH(int, ms);
    QCOMPARE(changeover::sleepDelayMs(text), ms);
}

void TestChangeover::commandPayloads_data()
{
    using namespace changeover;
    // Each payload starts with the given unit address and the command code. The startup read asks
    // for 06 bytes from 00 0A, and the startup writes carry an address, a count and then the
    // bytes.
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<QByteArray>("bytes");
    // The Timing values 20, 16, 3 and 255 appear in the startup write as 14 10 03 FF after 00 0A
    // 04. In the live write each value follows a byte of its own, 02 to 05, and the live inlet
    // write puts 06 before the inlet.
    const Timing timing{20, 16, 3, 255};
    QTest::newRow("startup read") << readStartupPayload(0xFA) << hex("FA 11 00 0A 06");
    QTest::newRow("startup timing") << writeStartupTimingPayload(0xFA, timing) << hex("FA 12 00 0A 04 14 10 03 FF");
    QTest::newRow("startup inlet") << writeStartupInletPayload(0x01, 4) << hex("01 12 00 0F 01 04");
    QTest::newRow("live read") << readLivePayload(0x02) << hex("02 39");
    QTest::newRow("live timing") << writeLiveTimingPayload(0xFA, timing) << hex("FA 3A 02 14 03 10 04 03 05 FF");
    QTest::newRow("live inlet") << writeLiveInletPayload(0xFA, 5) << hex("FA 3A 06 05");
}

void TestChangeover::commandPayloads()
{
    QFETCH(QByteArray, payload);
    QFETCH(QByteArray, bytes);
    QCOMPARE(payload, bytes);
}

void TestChangeover::measurementCaptions_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("expected");
    using namespace changeover;
    QTest::newRow("off time") << offTimeCaption(true, 12) << "Measured 12 samples";
    QTest::newRow("no supply") << offTimeCaption(false, 12) << "No supply";
    QTest::newRow("phase") << phaseCaption(true, 3, 250) << "A/B 3, B/A 250 samples";
    QTest::newRow("phase with one supply") << phaseCaption(false, 3, 4) << "Need two supplies to measure";
    QTest::newRow("change back") << changeBackCaption(0) << "Current counter 0";
}

void TestChangeover::measurementCaptions()
{
    QFETCH(QString, caption);
    QFETCH(QString, expected);
    QCOMPARE(caption, expected);
}

void TestChangeover::replyBodies_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QByteArray>("body");
    // replyBody is given a whole frame, from DLE STX to DLE ETX. With payload FA 39 01 02 03 the
    // body is 01 02 03. A frame holding only FA 39 has a valid empty body. A frame cut short
    // before DLE ETX, or no bytes at all, has no body.
    QTest::newRow("three data bytes") << hex("10 02 FA 39 01 02 03 37 10 03") << true << hex("01 02 03");
    QTest::newRow("echo only") << hex("10 02 FA 39 33 10 03") << true << QByteArray();
    QTest::newRow("cut short") << hex("10 02 FA 39 10") << false << QByteArray();
    QTest::newRow("nothing") << QByteArray() << false << QByteArray();
}

void TestChangeover::replyBodies()
{
    QFETCH(QByteArray, reply);
    QFETCH(bool, valid);
    QFETCH(QByteArray, body);
    const auto got = changeover::replyBody(reply, 2);
    QCOMPARE(got.has_value(), valid);
    if (got)
        QCOMPARE(*got, body);
}

// ---- Page ----------------------------------------------------------------------------------

void TestChangeover::init()
{
    // The message names the test function, so a hang ends the run with that name instead of
    // running into the driver's overall limit.
    watchdog = std::make_unique<Watchdog>(40000, QByteArray("the changeover page hung in ")
                                                     + QTest::currentTestFunction());
    QVERIFY(openWindow());
    // Typing relies on keyboard focus, which Qt gives only inside the active window, so the window
    // is activated before any test types.
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
}

void TestChangeover::cleanup()
{
    closeWindow();
    watchdog.reset();
    // Restored after the window is gone, so that a busy cursor left behind by a failed test cannot
    // break the next test's !BusyCursor::isSet() checks.
    BusyCursor::restore();
}

void TestChangeover::type(const QString &name, const QString &value)
{
    // Replaces the box's whole text with key presses, so the page reacts as it would to a user's
    // edit: "300" typed into a startup box reads back as "255" at once (startupSave).
    QLineEdit *e = w<QLineEdit>(name);
    e->setFocus(Qt::MouseFocusReason);
    e->selectAll();
    QTest::keyClick(e, Qt::Key_Delete);
    QTest::keyClicks(e, value);
}

void TestChangeover::openPage(quint8 unitId)
{
    // Sets the unit up before connecting. The unit ID goes into byte 4 of the relay memory, and
    // the unit answers at the address for that ID, which is the first byte of every payload
    // checked later: 01 by default, 02 in relayIdPickedDuringLiveSave.
    setSimUnitType(*sim, SimUnitType::Changeover);
    loadDemoNetworkConfig(*sim);
    relay()[4] = char(unitId);
    sim->setUnitId(simAddressForUnitId(unitId));
    // The six startup bytes at 0x000A that cmdReadJXVOptions reads. startupRead expects boxes 20,
    // 10, 3, 6 and 2 (0x14, 0x0A, 03, 06, 02), and the sixth byte, 4, ticks optInE2P_4.
    relay().replace(0x000A, 6, hex("14 0A 03 06 02 04"));
    // The live parameters a tick reads: the first four fill txtCurrent_3 to txtCurrent_6, and the
    // fifth, 3, is the live inlet, ticked in optInLive_3 with its label blue.
    live().parameters = {20, 30, 4, 6, 3};
    // These feed the captions: off times 12 and 9 as "Measured 12 samples" and "Measured 9
    // samples", phases 2 and 5 as "A/B 2, B/A 5 samples", and counter 7 as "Current counter 7".
    live().offTimeMain = 12;
    live().offTimeBackup = 9;
    live().phaseAB = 2;
    live().phaseBA = 5;
    live().changeBackCounter = 7;
    // Both supplies are present, so the off-time and phase captions show measurements unless a
    // test changes this word.
    sim->area<StatusArea>().status.wordC = kMainPresent | kBackupPresent;
    type(QStringLiteral("txtCurrentIPAddress"), QStringLiteral("127.0.0.1"));
    type(QStringLiteral("txtCurrentPort"), QString::number(sim->port()));
    click(QStringLiteral("cmdConnect"));
    QTRY_VERIFY(enabled("cmdReadNetworkSettings"));
    QTRY_VERIFY(sim->hasClient());
    click(QStringLiteral("cmdReadNetworkSettings"));
    // The network read must complete before the changeover tab is used; checking its status line
    // makes a failed read stop here rather than in a later step.
    QCOMPARE(status(), QStringLiteral("Reading memory complete."));
    QVERIFY(window->tabs()->tabBar()->isTabVisible(kChangeoverTab));
    window->tabs()->setCurrentIndex(kChangeoverTab);
    QCOMPARE(window->tabs()->currentIndex(), kChangeoverTab);
    // Cleared so that codes() and payloads() in each test hold only that test's own requests, none
    // from connecting.
    sim->clearReceived();
}

void TestChangeover::read()
{
    // The click returns only after the read transaction has ended, so the status line can be
    // checked at once; the sleep delay is part of that transaction (startupRead).
    click(QStringLiteral("cmdReadJXVOptions"));
    QCOMPARE(status(), changeover::kReadCompleteText);
}

void TestChangeover::waitForLiveValues()
{
    // The first poll tick after a read loads the live values. Ticks come every 500 ms, so five
    // seconds leave room for a slow machine.
    QTRY_VERIFY_WITH_TIMEOUT(page()->LiveValuesShown(), 5000);
}

QList<quint8> TestChangeover::codes() const
{
    QList<quint8> out;
    // The command codes in the order the unit received them: 0x11 startup read, 0x12 memory write,
    // 0x31 a tick's status read, 0x39 live read, 0x3A live write, 0x1F Reset Ethernet.
    for (const QByteArray &p : payloads())
        out.append(code(p));
    return out;
}

void TestChangeover::startupRead()
{
    openPage();
    // The 300 ms sleep delay runs inside the read, so the click takes at least that long.
    type(QStringLiteral("txtSleepDelay"), QStringLiteral("300"));
    QElapsedTimer clock;
    clock.start();
    read();
    // The sleep delay comes after the reply, before the page opens.
    QVERIFY(clock.elapsed() >= 300);
    // Exactly one request: unit 1 asks for six bytes from 0x000A.
    QCOMPARE(payloads(), QList<QByteArray>{hex("01 11 00 0A 06")});
    const QStringList values = {"20", "10", "3", "6", "2"};
    for (int i = 0; i < 5; ++i)
        QCOMPARE(box(QStringLiteral("txtStartup_%1").arg(i)), values.at(i));
    for (int k = 1; k <= 5; ++k)
        QCOMPARE(ticked(QStringLiteral("optInE2P_%1").arg(k)), k == 4);
    QVERIFY(page()->ChangeoverOptionsRead());
    // Every frame and button the read opens is checked by name, so a failure names the control.
    for (const char *c : {"fraChangeoverOptions", "fraDefaultInlet", "fraDefaultInletStart", "grpOffTimeMain",
                          "grpAlarm", "cmdSaveStartup_0", "cmdSaveStartup_1", "cmdReadJXVOptions", "cmdResetEthernet",
                          "cmdHelp", "lblDefaultIn_6", "lblAlarmHelp"})
        QVERIFY2(enabled(c), c);
    // Save as Live waits for the live values this read loads: until then the
    // live boxes hold nothing of the unit's.
    QVERIFY(!enabled("cmdSaveCurrent_0") && !enabled("cmdSaveCurrent_1"));
    waitForLiveValues();
    QVERIFY(enabled("cmdSaveCurrent_0") && enabled("cmdSaveCurrent_1"));
    QVERIFY(page()->pollTimer()->isActive());
    // The read starts the page's polling at 500 ms.
    QCOMPARE(page()->pollTimer()->interval(), 500);
    QVERIFY(!BusyCursor::isSet());
    // The alarm value is shown but cannot be edited: it is never written.
    QVERIFY(w<QLineEdit>("txtStartup_4")->isReadOnly());
    QVERIFY(!enabled("scrStartup_4"));

    // Back on the tab later: the frames open again, the polling does not.
    window->tabs()->setCurrentIndex(0);
    window->tabs()->setCurrentIndex(kChangeoverTab);
    QVERIFY(enabled("fraChangeoverOptions") && enabled("fraDefaultInlet"));
    QVERIFY(!page()->pollTimer()->isActive());
    QVERIFY(!enabled("cmdSaveStartup_0"));
}

void TestChangeover::startupSave_data()
{
    // Row 0 writes the four timing bytes at 0x000A: 255 (from "300"), 0 (from "abc"), 33 (0x21)
    // and the 6 the read showed, leaving the alarm 02 and the inlet 04 in memory. Row 1 writes
    // only the inlet, 2, at 0x000F and leaves the timing bytes as read.
    QTest::addColumn<int>("index");
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<QByteArray>("block");
    QTest::newRow("timing values") << 0 << hex("01 12 00 0A 04 FF 00 21 06") << hex("FF 00 21 06 02 04");
    QTest::newRow("default inlet") << 1 << hex("01 12 00 0F 01 02") << hex("14 0A 03 06 02 02");
}

void TestChangeover::startupSave()
{
    QFETCH(int, index);
    QFETCH(QByteArray, payload);
    QFETCH(QByteArray, block);
    openPage();
    read();
    type(QStringLiteral("txtStartup_0"), QStringLiteral("300"));
    type(QStringLiteral("txtStartup_1"), QStringLiteral("abc"));
    type(QStringLiteral("txtStartup_2"), QStringLiteral("33"));
    // The box normalises as it is typed: 300 clamps to 255 and abc becomes 0, before any save.
    QCOMPARE(box("txtStartup_0"), QStringLiteral("255"));
    QCOMPARE(box("txtStartup_1"), QStringLiteral("0"));
    w<QRadioButton>("optInE2P_2")->click();
    type(QStringLiteral("txtSleepDelay"), QStringLiteral("200"));
    // Cleared after the read, so the single 0x12 counted below is the save's own write.
    sim->clearReceived();
    QElapsedTimer clock;
    clock.start();
    click(QStringLiteral("cmdSaveStartup_%1").arg(index));
    QCOMPARE(status(), changeover::kStartupCompleteText);
    // A second pause, and the sleep delay after the timing values.
    QVERIFY(clock.elapsed() >= (index == 0 ? 1200 : 1000));
    QVERIFY(payloads().contains(payload));
    // One write per click: each save button writes only its own part of the block.
    QCOMPARE(codes().count(0x12), 1);
    QCOMPARE(relay().mid(0x000A, 6), block);
    // The alarm box keeps what the read showed.
    QCOMPARE(box("txtStartup_4"), QStringLiteral("2"));
    QCOMPARE(box("txtStartup_0"), QStringLiteral("255"));
    QVERIFY(page()->pollTimer()->isActive());
    QVERIFY(enabled("cmdSaveStartup_0") && enabled("fraChangeoverOptions") && enabled("cmdReadJXVOptions"));
    QVERIFY(window->tabs()->tabBar()->isTabEnabled(0));
    QVERIFY(!BusyCursor::isSet());
    // The poll's routine line never replaces what the save said.
    sim->clearReceived();
    // Two live reads after clearing prove that at least one whole tick ran after the save; 8 s
    // leave room for a slow machine.
    QTRY_VERIFY_WITH_TIMEOUT(codes().count(0x39) >= 2, 8000);
    QCOMPARE(status(), changeover::kStartupCompleteText);
}

void TestChangeover::saveWithoutInlet_data()
{
    QTest::addColumn<QString>("button");
    QTest::newRow("startup") << "cmdSaveStartup_1";
    QTest::newRow("live") << "cmdSaveCurrent_1";
}

void TestChangeover::saveWithoutInlet()
{
    QFETCH(QString, button);
    openPage();
    relay()[0x000F] = char(0xFF); // erased: no inlet
    // A live inlet of 0 matches none of the optInLive radios, which run from 1 to 5, so no inlet
    // is ticked in either column.
    live().parameters[4] = 0;
    read();
    waitForLiveValues();
    for (int k = 1; k <= 5; ++k) {
        QVERIFY(!ticked(QStringLiteral("optInE2P_%1").arg(k)));
        QVERIFY(!ticked(QStringLiteral("optInLive_%1").arg(k)));
    }
    sim->clearReceived();
    // A save with no inlet ticked stops before sending: the page says kNoInletText, nothing with
    // code 0x12 or 0x3A reaches the unit, and polling goes on.
    click(button);
    QCOMPARE(status(), changeover::kNoInletText);
    QVERIFY(!codes().contains(0x12) && !codes().contains(0x3A));
    QVERIFY(page()->pollTimer()->isActive());
    QVERIFY(enabled("cmdSaveStartup_1"));
    QTRY_VERIFY_WITH_TIMEOUT(codes().count(0x39) >= 2, 8000);
    QCOMPARE(status(), changeover::kNoInletText);
}

void TestChangeover::spinnersFollowBoxes()
{
    openPage();
    read();
    // A spinner moves on from the value its box shows.
    QScrollBar *bar = w<QScrollBar>("scrStartup_0");
    // Each spinner runs opposite to its box: the bar's value is 255 minus the box value, so 20
    // shows as 235. Stepping the bar down raises the box to 21, the bar's minimum gives 255 and
    // its maximum gives 0.
    QCOMPARE(bar->value(), 255 - 20);
    bar->triggerAction(QAbstractSlider::SliderSingleStepSub);
    QCOMPARE(box("txtStartup_0"), QStringLiteral("21"));
    bar->triggerAction(QAbstractSlider::SliderToMinimum);
    QCOMPARE(box("txtStartup_0"), QStringLiteral("255"));
    bar->triggerAction(QAbstractSlider::SliderToMaximum);
    QCOMPARE(box("txtStartup_0"), QStringLiteral("0"));
    waitForLiveValues();
    QScrollBar *liveBar = w<QScrollBar>("scrCurrent_5");
    // For the live spinner, 255 - 4 = 251. Stepping up to 252 shows 3, which is red because it no
    // longer matches the unit's 4.
    QCOMPARE(liveBar->value(), 255 - 4);
    liveBar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    QCOMPARE(box("txtCurrent_5"), QStringLiteral("3"));
    QCOMPARE(boxColour("txtCurrent_5"), kRed);
    liveBar->triggerAction(QAbstractSlider::SliderToMinimum);
    QCOMPARE(box("txtCurrent_5"), QStringLiteral("255"));
}

void TestChangeover::livePolling()
{
    openPage();
    read();
    waitForLiveValues();
    // These are the live parameters set in openPage; the fifth parameter, 3, is the inlet.
    QCOMPARE(box("txtCurrent_3"), QStringLiteral("20"));
    QCOMPARE(box("txtCurrent_4"), QStringLiteral("30"));
    QCOMPARE(box("txtCurrent_5"), QStringLiteral("4"));
    QCOMPARE(box("txtCurrent_6"), QStringLiteral("6"));
    for (int k = 1; k <= 5; ++k) {
        QCOMPARE(ticked(QStringLiteral("optInLive_%1").arg(k)), k == 3);
        QCOMPARE(labelColour(QStringLiteral("lblDefaultIn_%1").arg(k)), k == 3 ? kBlue : kBlack);
    }
    QCOMPARE(boxColour("txtCurrent_3"), kBlack);
    QCOMPARE(text("lblOffTimeMain"), QStringLiteral("Measured 12 samples"));
    QCOMPARE(text("lblPhase"), QStringLiteral("A/B 2, B/A 5 samples"));
    QCOMPARE(text("lblChangeBack"), QStringLiteral("Current counter 7"));
    // The page's stored live data has 19 bytes; timeOutShowsNothingStale reads the main off time
    // at index 7.
    QCOMPARE(page()->LiveChangeoverData().size(), 19);
    QList<quint8> seen = codes();
    // The read comes first, then the first tick: its status request 0x31 before its live request
    // 0x39.
    QCOMPARE(seen.mid(0, 3), (QList<quint8>{0x11, 0x31, 0x39}));

    // The user edits a live box: normalised, red while it differs.
    type(QStringLiteral("txtCurrent_3"), QStringLiteral("300"));
    QCOMPARE(box("txtCurrent_3"), QStringLiteral("255"));
    QCOMPARE(boxColour("txtCurrent_3"), kRed);
    type(QStringLiteral("txtCurrent_4"), QStringLiteral("abc"));
    QCOMPARE(box("txtCurrent_4"), QStringLiteral("0"));
    // Typing the unit's own value back turns the box black again.
    type(QStringLiteral("txtCurrent_4"), QStringLiteral("30"));
    QCOMPARE(boxColour("txtCurrent_4"), kBlack);

    // Later ticks show new measurements but leave the user's boxes alone.
    live().offTimeMain = 40;
    live().changeBackCounter = 8;
    // From now on the unit reports 21, 31, 5 and 7, and live inlet 2.
    live().parameters = {21, 31, 5, 7, 2};
    QTRY_COMPARE_WITH_TIMEOUT(text("lblOffTimeMain"), QStringLiteral("Measured 40 samples"), 5000);
    // The user's 255 and the untouched 4 stay: a tick refreshes the captions and the inlet label
    // colours but leaves the boxes and the ticked radio as they were.
    QCOMPARE(box("txtCurrent_3"), QStringLiteral("255"));
    QCOMPARE(box("txtCurrent_5"), QStringLiteral("4"));
    QVERIFY(ticked("optInLive_3"));
    // The blue label follows the unit's live inlet, now 2, while the ticked radio stays at 3.
    QTRY_COMPARE(labelColour("lblDefaultIn_2"), kBlue);
    QCOMPARE(labelColour("lblDefaultIn_3"), kBlack);
    // The unit's value moved away from the box.
    type(QStringLiteral("txtCurrent_5"), QStringLiteral("4"));
    // A typed "4" now differs from the unit's 5, so the box turns red even though it matches what
    // the first tick showed.
    QCOMPARE(boxColour("txtCurrent_5"), kRed);
    // While ticks run, the status line shows the live-data text, and no prompt was shown for any
    // of this.
    QCOMPARE(status(), changeover::kLiveDataText);
    QVERIFY(prompts->shown.isEmpty());
}

void TestChangeover::supplyPresence_data()
{
    QTest::addColumn<int>("wordC");
    QTest::addColumn<QString>("main");
    QTest::addColumn<QString>("backup");
    QTest::addColumn<QString>("phase");
    QTest::newRow("both") << int(kMainPresent | kBackupPresent) << "Measured 12 samples" << "Measured 9 samples"
                          << "A/B 2, B/A 5 samples";
    QTest::newRow("main only") << int(kMainPresent) << "Measured 12 samples" << "No supply"
                               << "Need two supplies to measure";
    QTest::newRow("backup only") << int(kBackupPresent) << "No supply" << "Measured 9 samples"
                                 << "Need two supplies to measure";
    QTest::newRow("none") << 0 << "No supply" << "No supply" << "Need two supplies to measure";
}

void TestChangeover::supplyPresence()
{
    QFETCH(int, wordC);
    QFETCH(QString, main);
    QFETCH(QString, backup);
    QFETCH(QString, phase);
    openPage();
    // 0x0003 sets two other bits of word C beside the presence bits; the captions must depend on
    // 0x4000 and 0x8000 alone.
    sim->area<StatusArea>().status.wordC = quint16(wordC | 0x0003); // other bits mean nothing here
    read();
    waitForLiveValues();
    QCOMPARE(text("lblOffTimeMain"), main);
    QCOMPARE(text("lblOffTimeBackup"), backup);
    QCOMPARE(text("lblPhase"), phase);
}

void TestChangeover::liveInletOutOfRange()
{
    openPage();
    // A live inlet of 9 lies outside 1 to 5, so no radio is ticked and no label turns blue, yet
    // the other live values are still shown.
    live().parameters[4] = 9;
    read();
    waitForLiveValues();
    for (int k = 1; k <= 5; ++k) {
        QVERIFY(!ticked(QStringLiteral("optInLive_%1").arg(k)));
        QCOMPARE(labelColour(QStringLiteral("lblDefaultIn_%1").arg(k)), kBlack);
    }
    QCOMPARE(box("txtCurrent_3"), QStringLiteral("20"));
}

void TestChangeover::liveSave_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QByteArray>("payload");
    // Row 0 sends the four live timing values, each after its byte 02 to 05: 255 (from "999"), 30
    // (0x1E) as read, 7 as typed and 6 as read. Row 1 sends only the inlet, 5, after 06.
    QTest::newRow("timing values") << 0 << hex("01 3A 02 FF 03 1E 04 07 05 06");
    QTest::newRow("inlet") << 1 << hex("01 3A 06 05");
}

void TestChangeover::liveSave()
{
    QFETCH(int, index);
    QFETCH(QByteArray, payload);
    openPage();
    read();
    waitForLiveValues();
    type(QStringLiteral("txtCurrent_3"), QStringLiteral("999"));
    type(QStringLiteral("txtCurrent_5"), QStringLiteral("7"));
    w<QRadioButton>("optInLive_5")->click();
    // The two columns are separate choices.
    QVERIFY(ticked("optInE2P_4") && !ticked("optInLive_3"));
    sim->clearReceived();
    QElapsedTimer clock;
    clock.start();
    click(QStringLiteral("cmdSaveCurrent_%1").arg(index));
    // The click returns only after the live write and the re-read that follows it; together they
    // take at least 600 ms.
    QVERIFY(clock.elapsed() >= 600);
    // The save, then the read that reloads the page.
    QVERIFY2(payloads().contains(payload), payloads().value(0).toHex().constData());
    const qsizetype at = payloads().indexOf(payload);
    // After the write, only the startup re-read of unit 1 follows in the list.
    QCOMPARE(payloads().mid(at + 1), QList<QByteArray>{hex("01 11 00 0A 06")});
    QCOMPARE(status(), changeover::kReadCompleteText);
    // liveWrites counts the live writes the simulated unit applied; one click gives one.
    QCOMPARE(live().liveWrites, 1);
    // The re-read clears the live values, so Save as Live stays closed until the next tick shows
    // them again.
    QVERIFY(!page()->LiveValuesShown());
    QVERIFY(page()->pollTimer()->isActive());
    QVERIFY(!enabled("cmdSaveCurrent_0") && enabled("fraChangeoverOptions"));
    // The next tick shows what the unit now works with, and Save as Live
    // opens with it.
    waitForLiveValues();
    QVERIFY(enabled("cmdSaveCurrent_0"));
    // Row 0 wrote the timing values: the boxes show 255 and 7 as the unit now reports them, and
    // the unit's inlet is still 3. Row 1 wrote only the inlet: the timing box is back to the
    // unit's 20, and inlet 5 is ticked and blue.
    if (index == 0) {
        QCOMPARE(box("txtCurrent_3"), QStringLiteral("255"));
        QCOMPARE(box("txtCurrent_5"), QStringLiteral("7"));
        QCOMPARE(live().parameters[4], quint8(3));
    } else {
        QCOMPARE(box("txtCurrent_3"), QStringLiteral("20"));
        QVERIFY(ticked("optInLive_5"));
        QCOMPARE(labelColour("lblDefaultIn_5"), kBlue);
    }
}

void TestChangeover::liveSaveWithoutReply()
{
    // Typed before connecting, so the unanswered write waits out the field's time-out of
    // kReplyTimeout seconds.
    type(QStringLiteral("txtTimeout"), kReplyTimeout);
    openPage();
    read();
    waitForLiveValues();
    // This handler answers every live write with silence, so the save gets no reply.
    sim->setHandler(0x3A, [](SimulatedUnit &, Processor, const QByteArray &) {
        return SimulatedUnit::Reply::silence();
    });
    sim->clearReceived();
    click(QStringLiteral("cmdSaveCurrent_0"));
    // The save fails at the write: its progress text plus kNoReplyText. The only request is the
    // 0x3A, with no re-read after it.
    QCOMPARE(status(), changeover::kWritingLiveText + kNoReplyText);
    QCOMPARE(codes(), QList<quint8>{0x3A});
    // A failed live save stops the polling and closes both Save as Live buttons, while Read, Help
    // and the other tabs stay usable and the busy cursor is gone.
    QVERIFY(!page()->pollTimer()->isActive());
    QVERIFY(!enabled("cmdSaveCurrent_0") && !enabled("cmdSaveCurrent_1"));
    QVERIFY(enabled("cmdReadJXVOptions") && enabled("cmdHelp"));
    QVERIFY(window->tabs()->tabBar()->isTabEnabled(0));
    QVERIFY(!BusyCursor::isSet());
}

void TestChangeover::denialStopsPolling()
{
    openPage();
    read();
    waitForLiveValues();
    const QString measured = text("lblOffTimeMain");
    // The port loses its privilege: every command is denied from now on.
    sim->addFault({FaultKind::Deny, 1000});
    // The denial shows one message box. The page then stops polling, so no further request reaches
    // the unit within 1.5 s and no second box appears.
    QTRY_COMPARE_WITH_TIMEOUT(prompts->texts().size(), 1, 5000);
    QCOMPARE(prompts->texts().first(), QStringLiteral("Denied due to privilege settings"));
    QVERIFY(!page()->pollTimer()->isActive());
    const qsizetype sent = sim->received().size();
    QTest::qWait(1500);
    QCOMPARE(sim->received().size(), sent);
    QCOMPARE(prompts->texts().size(), 1);
    // The last live values stay on the page after the denial.
    QCOMPARE(text("lblOffTimeMain"), measured);
    QCOMPARE(box("txtCurrent_3"), QStringLiteral("20"));
}

void TestChangeover::timeOutShowsNothingStale()
{
    type(QStringLiteral("txtTimeout"), kReplyTimeout);
    openPage();
    read();
    waitForLiveValues();
    QCOMPARE(text("lblOffTimeMain"), QStringLiteral("Measured 12 samples"));
    // The next live request goes unanswered; its tick must show nothing.
    live().offTimeMain = 40;
    // Only the next 0x39 request, a tick's live read, goes unanswered.
    sim->addFault({.kind = FaultKind::Silence, .match = SimulatedUnit::withCode(0x39)});
    int lost = 0;
    // The watcher marks the first live request (lost becomes 1). At the next status request, the
    // start of the following tick, it checks that the caption and byte 7 of the stored live data
    // still hold 12, so the tick whose reply never came showed nothing.
    const auto watch = connect(sim.get(), &SimulatedUnit::requestReceived, this, [this, &lost](const QByteArray &p) {
        if (code(p) == 0x39 && lost == 0) {
            ++lost;
        } else if (code(p) == 0x31 && lost == 1) {
            ++lost; // the failed tick is over: a new one begins
            QCOMPARE(text("lblOffTimeMain"), QStringLiteral("Measured 12 samples"));
            QCOMPARE(page()->LiveChangeoverData().at(7), char(12));
        }
    });
    // Ten seconds leave room for the silenced request's time-out plus the next tick.
    QTRY_COMPARE_WITH_TIMEOUT(lost, 2, 10000);
    // The tick after that shows the unit's new 40, and the page keeps polling with no prompt:
    // unlike a denial, a time-out does not stop the ticks.
    QTRY_COMPARE_WITH_TIMEOUT(text("lblOffTimeMain"), QStringLiteral("Measured 40 samples"), 5000);
    QObject::disconnect(watch);
    QVERIFY(page()->pollTimer()->isActive());
    QVERIFY(prompts->shown.isEmpty());
}

void TestChangeover::leavingEndsPolling_data()
{
    QTest::addColumn<bool>("disconnect");
    QTest::addColumn<int>("when"); // 0 between ticks, 1 while the status read waits, 2 in the tick's pause
    QTest::newRow("tab change between ticks") << false << 0;
    QTest::newRow("tab change during a tick") << false << 1;
    QTest::newRow("tab change in the tick's pause") << false << 2;
    QTest::newRow("disconnect between ticks") << true << 0;
    QTest::newRow("disconnect during a tick") << true << 1;
    QTest::newRow("disconnect in the tick's pause") << true << 2;
}

void TestChangeover::leavingEndsPolling()
{
    QFETCH(bool, disconnect);
    QFETCH(int, when);
    openPage();
    read();
    waitForLiveValues();
    // Leaving means either clicking Disconnect or switching to the first tab.
    const auto leave = [this, disconnect] {
        if (disconnect)
            click(QStringLiteral("cmdDisconnect"));
        else
            window->tabs()->setCurrentIndex(0);
    };
    bool left = false;
    QMetaObject::Connection watch;
    // For when 1 and 2, the leave is timed from the tick's status request (0x31).
    if (when > 0) {
        // The user leaves while the tick waits for a late status reply, or
        // in the pause after it.
        watch = connect(sim.get(), &SimulatedUnit::requestReceived, this, [this, leave, when, &left](const QByteArray &p) {
            if (code(p) != 0x31 || left)
                return;
            left = true;
            sim->clearReceived();
            // For when 1, the status reply is held back 300 ms and the user leaves after 50 ms,
            // while the reply is outstanding. For when 2, the reply comes at once and the user
            // leaves at 200 ms, in the tick's pause.
            if (when == 1) {
                Fault late{FaultKind::Late};
                late.pauseMs = 300;
                sim->addFault(late);
            }
            QTimer::singleShot(when == 1 ? 50 : 200, window.get(), leave);
        });
        QTRY_VERIFY_WITH_TIMEOUT(left, 5000);
    } else {
        // For when 0, the test waits until no transaction holds the link, so the user leaves
        // between ticks.
        QTRY_VERIFY(!window->link().isBusy());
        sim->clearReceived();
        leave();
    }
    QTRY_VERIFY(!page()->pollTimer()->isActive());
    // Once the polling has ended, 1.5 s with no request prove that no later tick or waiting
    // request went out.
    QTest::qWait(1500);
    QObject::disconnect(watch);
    // Nothing after the request that was waiting when the user left.
    QVERIFY2(codes().isEmpty(), "a request went out after the polling ended");
    // Either way the page empties: captions blank, boxes at 0, saves closed. Only a disconnect
    // also clears ChangeoverOptionsRead; a tab change keeps it.
    QCOMPARE(window->Disconnected(), disconnect);
    QCOMPARE(text("lblOffTimeMain"), QString());
    QCOMPARE(box("txtStartup_0"), QStringLiteral("0"));
    QCOMPARE(box("txtCurrent_3"), QStringLiteral("0"));
    QVERIFY(!enabled("cmdSaveCurrent_0") && !enabled("cmdSaveStartup_1"));
    QCOMPARE(page()->ChangeoverOptionsRead(), !disconnect);
    QVERIFY(prompts->shown.isEmpty());
}

void TestChangeover::clickDuringTickWaitsForIt()
{
    openPage();
    read();
    waitForLiveValues();
    // When the tick's status request arrives, its reply is delayed 300 ms, and the inlet Save as
    // Live is clicked 50 ms in, while the tick still holds the link.
    bool clicked = false;
    const auto watch = connect(sim.get(), &SimulatedUnit::requestReceived, this, [this, &clicked](const QByteArray &p) {
        if (code(p) != 0x31 || clicked)
            return;
        clicked = true;
        sim->clearReceived();
        Fault late{FaultKind::Late};
        late.pauseMs = 300;
        sim->addFault(late);
        QTimer::singleShot(50, window.get(), [this] { click(QStringLiteral("cmdSaveCurrent_1")); });
    });
    QTRY_VERIFY_WITH_TIMEOUT(clicked, 5000);
    // The save and its re-read end with the read-complete status, and polling carries on after a
    // save that waited.
    QTRY_COMPARE_WITH_TIMEOUT(status(), changeover::kReadCompleteText, 5000);
    QObject::disconnect(watch);
    // After the waiting status command: the save (the tick sent nothing
    // more), then the read that follows it.
    QCOMPARE(codes().mid(0, 2), (QList<quint8>{0x3A, 0x11}));
    QCOMPARE(live().liveWrites, 1);
    QVERIFY(page()->pollTimer()->isActive());
}

void TestChangeover::clicksDuringTickRunInOrder()
{
    openPage();
    read();
    waitForLiveValues();
    // Two saves land while a tick waits for its status reply: both wait,
    // visibly, and run in the order clicked.
    bool clicked = false;
    bool pendingShown = false;
    const auto watch = connect(sim.get(), &SimulatedUnit::requestReceived, this, [&](const QByteArray &p) {
        if (code(p) != 0x31 || clicked)
            return;
        clicked = true;
        sim->clearReceived();
        // A late status reply holds the tick while both saves are called 50 ms later.
        sim->addFault({FaultKind::Late, 1, 2, 300});
        QTimer::singleShot(50, window.get(), [&] {
            page()->cmdSaveStartup_Click(0);
            page()->cmdSaveCurrent_Click(0);
            // Recorded right after the two calls: nothing has been sent yet, the busy cursor is
            // set and the tabs are disabled, so the waiting saves are visible to the user.
            pendingShown = codes().isEmpty() && BusyCursor::isSet() && !window->tabs()->isEnabled();
        });
    });
    QTRY_VERIFY_WITH_TIMEOUT(clicked, 5000);
    QTRY_COMPARE_WITH_TIMEOUT(status(), changeover::kReadCompleteText, 8000);
    QObject::disconnect(watch);
    QVERIFY(pendingShown);
    // The startup write, the live write, the read that follows it; the tick
    // sent nothing more.
    QCOMPARE(codes().mid(0, 3), (QList<quint8>{0x12, 0x3A, 0x11}));
    QCOMPARE(live().liveWrites, 1);
    // The tabs are enabled again once both saves and the read have finished.
    QVERIFY(window->tabs()->isEnabled());
}

void TestChangeover::resetEthernetDuringTickPause()
{
    openPage();
    read();
    waitForLiveValues();
    bool clicked = false;
    const auto watch = connect(sim.get(), &SimulatedUnit::requestReceived, this, [&](const QByteArray &p) {
        if (code(p) != 0x31 || clicked)
            return;
        clicked = true;
        sim->clearReceived();
        // Reset Ethernet is clicked 200 ms after the status request, in the tick's pause.
        QTimer::singleShot(200, window.get(), [this] { click(QStringLiteral("cmdResetEthernet")); });
    });
    QTRY_VERIFY_WITH_TIMEOUT(clicked, 5000);
    QTRY_VERIFY_WITH_TIMEOUT(codes().contains(0x1F), 3000);
    QObject::disconnect(watch);
    // It went first, in place of the rest of the tick.
    QCOMPARE(codes().first(), quint8(0x1F));
    // After the reset, the window's disconnect timer is running.
    QVERIFY(window->disconnectTimer()->isActive());
}

void TestChangeover::liveSavesWaitForLiveValues_data()
{
    QTest::addColumn<int>("trouble"); // 0 denied, 1 no reply, 2 reply of the wrong length
    QTest::newRow("live read denied") << 0;
    QTest::newRow("live read unanswered") << 1;
    QTest::newRow("live reply of the wrong length") << 2;
}

void TestChangeover::liveSavesWaitForLiveValues()
{
    QFETCH(int, trouble);
    type(QStringLiteral("txtTimeout"), kReplyTimeout);
    openPage();
    // Row 2 makes the live read's reply misfit by marking the live area unsupported. Rows 0 and 1
    // deny or silence every 0x39 request.
    if (trouble == 2)
        live().supported = false;
    else
        sim->addFault({.kind = trouble == 0 ? FaultKind::Deny : FaultKind::Silence,
                       .count = 1000,
                       .match = SimulatedUnit::withCode(0x39)});
    read();
    // Ticks come and go; the live boxes never get the unit's values, so
    // Save as Live never opens.
    QTRY_VERIFY_WITH_TIMEOUT(codes().count(0x39) >= (trouble == 0 ? 1 : 2), 10000);
    // A short wait for the page to handle the last outcome before its state is checked.
    QTest::qWait(200);
    QVERIFY(!page()->LiveValuesShown());
    QVERIFY(!enabled("cmdSaveCurrent_0") && !enabled("cmdSaveCurrent_1"));
    QVERIFY(enabled("cmdSaveStartup_0"));
    // Each trouble is said on the status line.
    const QString why[] = {kDeniedText, kNoReplyText, kUnexpectedReplyText};
    // The status line names the live-data step with the trouble, the row number indexing
    // kDeniedText, kNoReplyText or kUnexpectedReplyText.
    QCOMPARE(status(), changeover::kLiveDataText + why[trouble]);
}

void TestChangeover::leavingUnticksLiveInlet()
{
    openPage();
    read();
    waitForLiveValues();
    QVERIFY(ticked("optInLive_3"));
    // Leaving empties the live values, and coming back does not restart the polling, so no live
    // inlet radio stays ticked.
    window->tabs()->setCurrentIndex(0);
    window->tabs()->setCurrentIndex(kChangeoverTab);
    for (int k = 1; k <= 5; ++k)
        QVERIFY(!ticked(QStringLiteral("optInLive_%1").arg(k)));
}

void TestChangeover::failedReadCanBeRepeated()
{
    type(QStringLiteral("txtTimeout"), kReplyTimeout);
    openPage();
    // Only the startup read goes unanswered; the second read below gets its reply.
    sim->addFault({.kind = FaultKind::Silence, .match = SimulatedUnit::withCode(0x11)});
    const QString before = box("txtStartup_0");
    click(QStringLiteral("cmdReadJXVOptions"));
    // The failed read leaves the page as it was: options not read, no polling, the frames and the
    // save closed, but Read and Help open so the user can try again.
    QCOMPARE(status(), changeover::kReadingText + kNoReplyText);
    QVERIFY(!page()->ChangeoverOptionsRead());
    QVERIFY(!page()->pollTimer()->isActive());
    QVERIFY(!enabled("fraChangeoverOptions") && !enabled("cmdSaveStartup_0"));
    QVERIFY(enabled("cmdReadJXVOptions") && enabled("cmdHelp"));
    QVERIFY(window->tabs()->tabBar()->isTabEnabled(0));
    QCOMPARE(box("txtStartup_0"), before);
    read();
    QCOMPARE(box("txtStartup_0"), QStringLiteral("20"));
}

void TestChangeover::notConnected_data()
{
    QTest::addColumn<QString>("button");
    QTest::newRow("read") << "cmdReadJXVOptions";
    QTest::newRow("startup save") << "cmdSaveStartup_0";
    QTest::newRow("live save") << "cmdSaveCurrent_0";
}

void TestChangeover::notConnected()
{
    QFETCH(QString, button);
    openPage();
    read();
    waitForLiveValues();
    // Both poll timers are stopped and the link is closed, so nothing else runs while the page's
    // slots are called directly. The check below then shows that no click restarted the page's
    // polling.
    window->pollTimer()->stop();
    window->link().close();
    page()->pollTimer()->stop();
    sim->clearReceived();
    if (button == "cmdReadJXVOptions")
        page()->cmdReadJXVOptions_Click();
    else if (button == "cmdSaveStartup_0")
        page()->cmdSaveStartup_Click(0);
    else
        page()->cmdSaveCurrent_Click(0);
    // With no connection, each action says kNotConnectedText and sends nothing; the values shown
    // and the open controls stay as they were.
    QCOMPARE(status(), kNotConnectedText);
    QVERIFY(!page()->pollTimer()->isActive());
    QCOMPARE(box("txtStartup_0"), QStringLiteral("20"));
    QVERIFY(enabled("cmdSaveStartup_0") && enabled("fraChangeoverOptions"));
    QVERIFY(sim->received().isEmpty());
}

void TestChangeover::disconnectDuringTransaction_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("command");
    QTest::newRow("read") << "cmdReadJXVOptions" << 0x11;
    QTest::newRow("startup save") << "cmdSaveStartup_0" << 0x12;
    QTest::newRow("live save") << "cmdSaveCurrent_1" << 0x3A;
}

void TestChangeover::disconnectDuringTransaction()
{
    QFETCH(QString, button);
    QFETCH(int, command);
    openPage();
    if (command != 0x11) {
        read();
        waitForLiveValues();
    }
    sim->clearReceived();
    // When the chosen command arrives, a Silence fault leaves it unanswered, and Disconnect is
    // clicked from the event loop the waiting transaction serves, so the connection ends while
    // that command waits.
    const auto watch = connect(sim.get(), &SimulatedUnit::requestReceived, this, [this, command](const QByteArray &p) {
        if (code(p) != command)
            return;
        sim->addFault({FaultKind::Silence});
        QTimer::singleShot(0, window.get(), [this] { click(QStringLiteral("cmdDisconnect")); });
    });
    // The click returns once the disconnect has ended the transaction.
    click(button);
    QVERIFY(window->Disconnected());
    QTest::qWait(700);
    QObject::disconnect(watch);
    // Nothing after the command that was cut off: no read after a live save.
    QCOMPARE(codes(), QList<quint8>{quint8(command)});
    QVERIFY(!page()->pollTimer()->isActive());
    QVERIFY(!page()->ChangeoverOptionsRead());
    // After a disconnect every tab is disabled, the changeover tab is hidden and the busy cursor
    // is gone.
    for (int i = 0; i < window->tabs()->count(); ++i)
        QVERIFY(!window->tabs()->tabBar()->isTabEnabled(i));
    QVERIFY(!enabled("cmdResetEthernet"));
    QVERIFY(!enabled("cmdSaveCurrent_0") && !enabled("fraChangeoverOptions"));
    QVERIFY(!window->tabs()->tabBar()->isTabVisible(kChangeoverTab));
    QVERIFY(!BusyCursor::isSet());
}

void TestChangeover::waitingSaveEndsWithConnection_data()
{
    QTest::addColumn<bool>("unitCloses");
    QTest::newRow("Disconnect clicked") << false;
    QTest::newRow("the unit closes the connection") << true;
}

void TestChangeover::waitingSaveEndsWithConnection()
{
    QFETCH(bool, unitCloses);
    openPage();
    read();
    waitForLiveValues();
    // Save as Startup clicked in a tick's pause waits for the link; the
    // connection ends before its turn comes.
    bool clicked = false;
    bool waited = false;
    bool connectLocked = false;
    const auto watch = connect(sim.get(), &SimulatedUnit::requestReceived, this, [&](const QByteArray &p) {
        if (code(p) != 0x31 || clicked)
            return;
        clicked = true;
        // The save is clicked 150 ms after the status request, in the tick's pause, and waits for
        // the link (hasWaiting). Then either the unit closes the connection or Disconnect is
        // clicked.
        QTimer::singleShot(150, window.get(), [&] {
            click(QStringLiteral("cmdSaveStartup_0"));
            waited = window->link().hasWaiting();
            if (unitCloses) {
                sim->closeConnection();
                return;
            }
            click(QStringLiteral("cmdDisconnect"));
            // The tick still unwinds from its pause: no new connection yet.
            connectLocked = !enabled("cmdConnect");
        });
    });
    QTRY_VERIFY_WITH_TIMEOUT(clicked, 5000);
    QTRY_VERIFY_WITH_TIMEOUT(window->Disconnected(), 5000);
    QObject::disconnect(watch);
    QVERIFY(waited);
    // Connect opens again only once the tick has unwound; connectLocked is recorded only on the
    // Disconnect row.
    QTRY_VERIFY_WITH_TIMEOUT(enabled("cmdConnect"), 5000);
    QVERIFY(connectLocked || unitCloses);
    // Closed in the tick's pause: no command was cut off, so none is named,
    // not even the read that finished before the pause.
    const QString notSent = QStringLiteral("Save as Startup") + kNotSentText;
    // The status names only the waiting save with kNotSentText, after the unit-closed text when
    // the unit ended the connection.
    QCOMPARE(status(), unitCloses ? QStringLiteral("The unit closed the connection; ") + notSent : notSent);

    // Connected again: nothing clicked on the last connection runs on this one.
    sim->clearReceived();
    // After reconnecting, 700 ms without a memory write show that the save waiting on the old
    // connection was dropped; the tab stays disabled and the status line empty.
    click(QStringLiteral("cmdConnect"));
    QTRY_VERIFY(window->link().isConnected() && sim->hasClient());
    QTest::qWait(700);
    QVERIFY(writes().isEmpty());
    QVERIFY(!window->tabs()->tabBar()->isTabEnabled(kChangeoverTab));
    QCOMPARE(status(), QString());
}

void TestChangeover::oneResetPerClickDuringTick()
{
    openPage();
    read();
    waitForLiveValues();
    // Two clicks on Reset Ethernet while a tick holds the link: the first
    // waits, and locks the button against the second.
    bool clicked = false;
    bool locked = false;
    const auto watch = connect(sim.get(), &SimulatedUnit::requestReceived, this, [&](const QByteArray &p) {
        if (code(p) != 0x31 || clicked)
            return;
        clicked = true;
        sim->clearReceived();
        // 100 ms after the status request, the first click waits for the link and disables both
        // the button and the relay ID frame, so the second click finds the button disabled.
        QTimer::singleShot(100, window.get(), [&] {
            click(QStringLiteral("cmdResetEthernet"));
            locked = !enabled("cmdResetEthernet") && !enabled("fraRelayID");
            click(QStringLiteral("cmdResetEthernet"));
        });
    });
    QTRY_VERIFY_WITH_TIMEOUT(clicked, 5000);
    QTRY_VERIFY_WITH_TIMEOUT(codes().contains(0x1F), 5000);
    QObject::disconnect(watch);
    // Another 300 ms give a second reset, if there were one, time to arrive.
    QTest::qWait(300);
    QVERIFY(locked);
    QCOMPARE(codes().count(0x1F), 1);
}

void TestChangeover::liveSaveDenied()
{
    openPage();
    read();
    waitForLiveValues();
    // A denial is added as the live write arrives, so the reply to that write is the denial.
    connect(sim.get(), &SimulatedUnit::requestReceived, this, [this](const QByteArray &p) {
        if (code(p) == 0x3A)
            sim->addFault({FaultKind::Deny});
    });
    prompts->clear();
    sim->clearReceived();
    click(QStringLiteral("cmdSaveCurrent_0"));
    // Denied like any write: the box, the reason, no completion, no re-read.
    QCOMPARE(prompts->texts(), QStringList{QStringLiteral("Denied due to privilege settings")});
    QCOMPARE(status(), changeover::kWritingLiveText + kDeniedText);
    QVERIFY(codes().contains(0x3A));
    QVERIFY(!codes().contains(0x11));
    QVERIFY(!page()->pollTimer()->isActive());
}

void TestChangeover::relayIdPickedDuringLiveSave()
{
    // Unit ID 2, so the page's requests start with 02.
    openPage(2);
    read();
    waitForLiveValues();
    // Relay ID 0 is picked while the live write waits for its late reply.
    sim->addFault({.kind = FaultKind::Late, .pauseMs = 500, .match = SimulatedUnit::withCode(0x3A)});
    bool picked = false;
    bool waited = false;
    const auto watch = connect(sim.get(), &SimulatedUnit::requestReceived, this, [&](const QByteArray &p) {
        if (code(p) != 0x3A || picked)
            return;
        picked = true;
        // Relay ID 0 is clicked from the event loop the waiting write serves, and the change
        // itself waits for the link (hasWaiting).
        QTimer::singleShot(0, window.get(), [&] {
            QTest::mouseClick(w<QRadioButton>("OptButID_0"), Qt::LeftButton);
            waited = window->link().hasWaiting();
        });
    });
    sim->clearReceived();
    click(QStringLiteral("cmdSaveCurrent_0"));
    QObject::disconnect(watch);
    QVERIFY(picked && waited);
    // The relay address becomes 0 only once the save has released the link.
    QTRY_COMPARE(window->link().RelayAddress, 0);
    // Long enough for a poll tick or a late re-read to go out.
    QTest::qWait(1000);
    // The save ended at unit 2 with its own re-read; nothing went to unit 0.
    QCOMPARE(payloads().size(), 2);
    // The write and the re-read are both addressed to unit 02.
    QCOMPARE(code(payloads().first()), quint8(0x3A));
    QCOMPARE(payloads().last(), hex("02 11 00 0A 06"));
    QCOMPARE(live().liveWrites, 1);
    // After the change the page is emptied: polling stopped, saves closed, boxes at 0, and no
    // prompt shown.
    QCOMPARE(status(), QStringLiteral("Relay ID 0 selected: the pages are empty until read from this unit"));
    QVERIFY(!page()->pollTimer()->isActive());
    QVERIFY(!enabled("cmdSaveCurrent_0") && !enabled("cmdSaveStartup_0"));
    QCOMPARE(box("txtStartup_0"), QStringLiteral("0"));
    QVERIFY(prompts->shown.isEmpty());
}

void TestChangeover::ticksShowNoProgress()
{
    openPage();
    read();
    waitForLiveValues();
    // What the window shows while each poll command waits for its reply.
    int seen = 0;
    bool busy = false;
    QStringList lines;
    // Each tick's status and live requests are sampled while they wait for a reply: whether the
    // busy cursor is set and what the status line says at that moment.
    const auto watch = connect(sim.get(), &SimulatedUnit::requestReceived, this, [&](const QByteArray &p) {
        if (code(p) != 0x31 && code(p) != 0x39)
            return;
        ++seen;
        busy = busy || BusyCursor::isSet();
        lines << status();
    });
    // Four requests cover at least two ticks.
    QTRY_VERIFY_WITH_TIMEOUT(seen >= 4, 8000);
    QObject::disconnect(watch);
    QVERIFY(!busy);
    // No poll put its progress text on the status line; on failure the lines seen are printed,
    // joined by |.
    QVERIFY2(!lines.contains(changeover::kStatusText), qPrintable(lines.join(QLatin1Char('|'))));
}

// QTEST_MAIN creates the application and runs each private slot as a test, with init before and
// cleanup after each one; the .moc include is needed because the Q_OBJECT class is declared in
// this .cpp.
QTEST_MAIN(TestChangeover)
#include "tst_changeover.moc"
