// The macro trigger records and the Macro Triggers page: the codec on its
// own, then the page driven as a user drives it against the simulated unit.
#include "app/frmmainform.h"
#include "link/memory.h"
#include "link/unitlink.h"
#include "power/macrotriggerscodec.h"
#include "power/macrotriggerspage.h"
#include "sim/simulatedunit.h"
#include "support/controls.h"
#include "support/recordingprompts.h"
#include "support/watchdog.h"
#include "support/windowfixture.h"
#include "ui/busycursor.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabBar>
#include <QTabWidget>
#include <QDialog>
#include <QTest>
#include <QTimer>

#include <memory>

using namespace macrotriggers;
using Fault = SimulatedUnit::Fault;
using FaultKind = SimulatedUnit::FaultKind;
using Processor = SimulatedUnit::Processor;

namespace {

// Reference text colours for the address boxes: the page is expected to paint an empty address box
// red and a filled one black (see addressCheck, which picks between them by whether the box ended
// empty).
const QColor kRed(255, 0, 0);
const QColor kBlack(0, 0, 0);

// Builds bytes from spaced hex text, so hex("FB 11 02") gives the three bytes 0xFB, 0x11, 0x02.
QByteArray hex(const char *text)
{
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

// A record: the name padded to 14 bytes with blanks, the page byte, the address.
QByteArray record(const QByteArray &name, quint8 page, quint8 address)
{
    // leftJustified with truncate set both pads and cuts, so "Pump" becomes 14 bytes and
    // "ABCDEFGHIJKLMNOP" loses its last two letters; the two trailing bytes make the 16 that
    // putRecord checks against kRecordSize.
    return name.leftJustified(kNameLength, ' ', true) + char(page) + char(address);
}

// Reads the big-endian memory address from payload bytes 2 and 3, after the leading byte and the
// command code; the third record's read, FB 11 02 20 10, gives 0x0220.
quint16 addressOf(const QByteArray &payload)
{
    return quint16((quint8(payload.at(2)) << 8) | quint8(payload.at(3)));
}

// Matches one request to one record; the size check keeps at() off bytes that are not there, and
// isCommand(p, kReadMemory, 0x0220) picks out the third record's read.
bool isCommand(const QByteArray &payload, quint8 code, quint16 address)
{
    return payload.size() >= 5 && quint8(payload.at(1)) == code && addressOf(payload) == address;
}

// A kind value that failedRead treats as "install a short-reply handler" instead of queuing a
// fault on the unit.
constexpr int kShortReply = -1;

} // namespace

// Each test gets a fresh main window and simulated unit through WindowFixture; the private helpers
// find the page's controls by object name, with rows numbered from 0 to 7.
class TestMacroTriggers : public QObject, public WindowFixture
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    // The codec.
    void shownForm_data();
    void shownForm();
    void builtRecord_data();
    void builtRecord();
    void everyPageAndAddressRoundTrips();

    // The page.
    void readShowsRecords();
    void readThenWrite();
    void typedEditsLandInBytes();
    void addressCheck_data();
    void addressCheck();
    void codeFocusMovesCheckNothing();
    void twoInvalidBoxesDoNotLoop();
    void unleftBoxesWrittenRight();
    void failedRead_data();
    void failedRead();
    void denialMidWrite();
    void notConnectedSendsNothing();
    void disconnectDuringTransaction_data();
    void disconnectDuringTransaction();
    void editMacroButton();
    void editorClosedAfterImport();
    void tabGatingAndClearing();
    void blankedPageIsNotWritten_data();
    void blankedPageIsNotWritten();
    void importWipedByDisconnect();
    void typedAddressOutOfRangeNotWritten_data();
    void typedAddressOutOfRangeNotWritten();

private:
    template <typename T> T *w(const QString &name) const { return control<T>(window.get(), name); }
    QLineEdit *box(const QString &name) const { return w<QLineEdit>(name); }
    // Row k's address box; k is zero-based, so row 2 is the one the prompts call "Macro 3".
    QLineEdit *address(int k) const { return box(QStringLiteral("txtMTAddress_%1").arg(k)); }
    QCheckBox *check(int k) const { return w<QCheckBox>(QStringLiteral("chkMacro_%1").arg(k)); }
    QString text(const QString &name) const { return box(name)->text(); }
    // The Active Text colour is the one compared with kRed and kBlack.
    QColor addressColour(int k) const { return address(k)->palette().color(QPalette::Active, QPalette::Text); }
    bool enabled(const QString &name) const { return w<QWidget>(name)->isEnabled(); }
    bool tabEnabled(int i) const { return window->tabs()->tabBar()->isTabEnabled(i); }
    // Casts the window's Macro Triggers tab page; the tests call its handlers and field accessors
    // directly to drive it without focus moves.
    MacroTriggersPage *page() const { return qobject_cast<MacroTriggersPage *>(window->page(Tab::MacroTriggers)); }
    // The shared status label that reads and writes fill with their progress lines and results.
    QString status() const { return w<QLabel>("lblMemoryBlock")->text(); }
    void click(const QString &button) { QTest::mouseClick(w<QPushButton>(button), Qt::LeftButton); }
    void type(QLineEdit *box, const QString &value);
    // The user moves the focus on with Tab.
    void leaveTo(QWidget *next) { next->setFocus(Qt::TabFocusReason); }
    void connectAndOpen();
    void readTriggers() { click(QStringLiteral("cmdReadMacroTriggers")); }
    void putRecord(int k, const QByteArray &sixteen);
    // Slices what the simulated unit holds now for record k, not what the page shows.
    QByteArray recordInUnit(int k) { return sim->memory(Processor::Display).mid(recordAddress(k), kRecordSize); }

    // Created per test in init and reset in cleanup, so it spans the whole test function.
    std::unique_ptr<Watchdog> watchdog;
};

void TestMacroTriggers::init()
{
    // Made before the window opens; its message carries the running test's name.
    watchdog = std::make_unique<Watchdog>(30000, QByteArray("hung in ") + QTest::currentTestFunction());
    QVERIFY(openWindow());
    // The focus assertions need an active window, or focusWidget and Tab focus moves would not
    // behave as a user's would.
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
}

void TestMacroTriggers::cleanup()
{
    closeWindow();
    // Restored after the window closes so that a test failing mid-transaction does not leave the
    // busy cursor set for the next one, which would break the !BusyCursor::isSet() checks.
    BusyCursor::restore();
    watchdog.reset();
}

void TestMacroTriggers::type(QLineEdit *e, const QString &value)
{
    typeInto(e, value);
}

void TestMacroTriggers::connectAndOpen()
{
    // QVERIFY here only returns from this helper, not from the calling test.
    QVERIFY(WindowFixture::connectAndOpen(Tab::MacroTriggers));
    // Prompts raised while connecting are dropped so the tests can demand prompts->shown be empty.
    prompts->clear();
}

void TestMacroTriggers::putRecord(int k, const QByteArray &sixteen)
{
    // A same-length replace keeps the unit's memory at its size; a wrong-length record would shift
    // every later byte.
    QCOMPARE(sixteen.size(), kRecordSize);
    // Written straight into the Display processor's memory, normally before connecting, so the
    // next read returns it.
    sim->memory(Processor::Display).replace(recordAddress(k), kRecordSize, sixteen);
}

// ---- The codec ------------------------------------------------------------------

void TestMacroTriggers::shownForm_data()
{
    // Each row gives 16 raw bytes and the fields, tick and enable-box state the page is expected
    // to show for them.
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("ticked");
    QTest::addColumn<bool>("boxUsable");
    // The page byte's top bit clears the tick and its low seven bits are the page: 0x83 shows page
    // 3, unticked.
    QTest::newRow("disabled trigger, page 3, address 20")
        << record("Restart", 0x83, 0x20) << "Restart" << "3" << "20" << false << true;
    // An address byte of 0 shows an empty box and an unusable enable box even though 0x05 has its
    // top bit clear.
    QTest::newRow("no address: unticked and unusable whatever the page byte")
        << record("Idle", 0x05, 0x00) << "Idle" << "5" << "" << false << false;
    // All 0xFF: the name is fourteen U+00FF characters, the page 0xFF & 0x7F = 127 unticked, and
    // the address FF is shown though outside the range the page checks.
    QTest::newRow("erased record, no range check")
        << QByteArray(16, char(0xFF)) << QString(14, QChar(0xFF)) << "127" << "FF" << false << true;
    // Only blanks at the ends of the name are dropped; "Lights on" keeps its inner blank.
    QTest::newRow("enabled, page 0, outer blanks read away")
        << record("  Lights on ", 0x00, 0x7E) << "Lights on" << "0" << "7E" << true << true;
    // Addresses are shown as two upper-case hex digits, so 0x0A keeps its leading zero.
    QTest::newRow("address below 0x10 shown with its zero")
        << record("x", 0x7F, 0x0A) << "x" << "127" << "0A" << true << true;
    // Name bytes are read as Windows-1252: 0x80 is the euro sign and 0xFC is ü.
    QTest::newRow("Windows-1252 name") << record("\x80 \xFC", 0x01, 0x10) << QString::fromUtf8("€ ü") << "1" << "10"
                                       << true << true;
}

void TestMacroTriggers::shownForm()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, name);
    QFETCH(QString, page);
    QFETCH(QString, address);
    QFETCH(bool, ticked);
    QFETCH(bool, boxUsable);
    const std::optional<MacroTriggerRecord> r = decodeRecord(bytes);
    QVERIFY(r);
    const ShownTrigger shown = shownTrigger(*r);
    QCOMPARE(shown.fields, (MacroTriggerFields{name, page, address, ticked}));
    QCOMPARE(shown.enableBoxEnabled, boxUsable);
    QVERIFY(!decodeRecord(bytes.left(15)));
}

void TestMacroTriggers::builtRecord_data()
{
    // Each row gives the fields as typed and the 16 bytes encodeRecord is expected to build from
    // them.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("four letters, ticked, page 2, 3A") << "Pump" << "2" << "3A" << true << record("Pump", 0x02, 0x3A);
    // Unticking sets the top bit: 0x02 | 0x80 = 0x82.
    QTest::newRow("the same unticked") << "Pump" << "2" << "3A" << false << record("Pump", 0x82, 0x3A);
    // The builder upper-cases without the range check the page applies on leaving a box.
    QTest::newRow("unchecked lower case") << "Pump" << "2" << "3a" << true << record("Pump", 0x02, 0x3A);
    // Fewer than two hex digits gives address 0.
    QTest::newRow("unchecked single digit is no address") << "Pump" << "2" << "5" << true << record("Pump", 0x02, 0);
    // An empty name is padded with 14 blanks, and page 0 unticked gives 0x80.
    QTest::newRow("empty address") << "" << "0" << "" << false << record("", 0x80, 0);
    QTest::newRow("erased values go back unchanged") << QString(14, QChar(0xFF)) << "127" << "FF" << false
                                                     << QByteArray(16, char(0xFF));
    // 200 is 0xC8; masked with 0x7F it gives 0x48 (72), and ticked leaves the top bit clear.
    QTest::newRow("page above 127 masked to 7 bits") << "P" << "200" << "10" << true << record("P", 200 & 0x7F, 0x10);
    // "x1" does not parse as a number, so the page byte falls back to 0.
    QTest::newRow("empty or non-numeric page counts 0") << "P" << "x1" << "10" << true << record("P", 0, 0x10);
    QTest::newRow("negative page counts 0") << "P" << "-3" << "10" << true << record("P", 0, 0x10);
    QTest::newRow("outer blanks trimmed, inner kept") << "  a  b  " << "1" << "10" << true << record("a  b", 1, 0x10);
    QTest::newRow("a longer name is cut at 14") << "ABCDEFGHIJKLMNOP" << "1" << "10" << true
                                                << record("ABCDEFGHIJKLMN", 1, 0x10);
}

void TestMacroTriggers::builtRecord()
{
    QFETCH(QString, name);
    QFETCH(QString, page);
    QFETCH(QString, address);
    QFETCH(bool, enabled);
    QFETCH(QByteArray, bytes);
    // The aggregate order is name, page, address, enabled, as in MacroTriggerFields elsewhere.
    QCOMPARE(encodeRecord(recordFromFields({name, page, address, enabled})), bytes);
}

void TestMacroTriggers::everyPageAndAddressRoundTrips()
{
    // 256 page bytes times 37 addresses (1, 8, ..., 253) gives 9472 round trips; address 0 is left
    // out because it shows unticked and would re-encode 0x05 as 0x85.
    for (int page = 0; page < 256; ++page)
        for (int address = 1; address < 256; address += 7) {
            const QByteArray bytes = record("Name", quint8(page), quint8(address));
            // Page bytes from 128 up show unticked and encode back with the top bit set, so they
            // round trip too.
            const MacroTriggerFields shown = shownTrigger(*decodeRecord(bytes)).fields;
            QCOMPARE(encodeRecord(recordFromFields(shown)), bytes);
        }
}

// ---- The page -------------------------------------------------------------------

void TestMacroTriggers::readShowsRecords()
{
    // Records 0, 1 and 3 are set; the rest keep the erased 0xFF bytes that trigger(2) is expected
    // to show.
    putRecord(0, record("Restart all", 0x83, 0x20));
    putRecord(1, record("Idle", 0x05, 0x00));
    putRecord(3, record("  Lights on", 0x7F, 0x7E));
    connectAndOpen();
    QStringList lines;
    // Records the status line at each request's arrival, so lines holds what the user saw while
    // each read was outstanding.
    connect(sim.get(), &SimulatedUnit::requestReceived, this, [this, &lines] { lines.append(status()); });
    readTriggers();

    QList<QByteArray> expected;
    QStringList expectedLines;
    // Record k sits at 0x0200 + 0x10*k, so the eight reads ask for 0x0200 through 0x0270 in order.
    for (int k = 0; k < 8; ++k) {
        expected.append(hex("FB 11 02") + char(0x10 * k) + char(0x10));
        expectedLines.append(QStringLiteral("Reading Macro Data %1 of 8").arg(k + 1));
    }
    QCOMPARE(payloads(), expected);
    QCOMPARE(lines, expectedLines);
    QCOMPARE(status(), QStringLiteral("Reading Macro Data Complete"));

    QCOMPARE(page()->trigger(0), (MacroTriggerFields{"Restart all", "3", "20", false}));
    QCOMPARE(page()->trigger(1), (MacroTriggerFields{"Idle", "5", "", false}));
    QCOMPARE(page()->trigger(2), (MacroTriggerFields{QString(14, QChar(0xFF)), "127", "FF", false}));
    QCOMPARE(page()->trigger(3), (MacroTriggerFields{"Lights on", "127", "7E", true}));
    // Only row 1's enable box is off, because its address byte is 0.
    QVERIFY(check(0)->isEnabled() && !check(1)->isEnabled() && check(2)->isEnabled() && check(3)->isEnabled());
    QCOMPARE(addressColour(0), kBlack);
    QCOMPARE(addressColour(2), kBlack);
    // The empty address box was blanked before the read and stays red.
    QCOMPARE(addressColour(1), kRed);
    // The page number is carried, not shown.
    QVERIFY(box("txtMTPage_3")->isHidden());
    QVERIFY(w<QLabel>("lblMacro_2")->isHidden());

    // A good read unlocks the frame, both buttons, Edit Macro and every tab, and puts the focus on
    // the first name box.
    QVERIFY(page()->MacroTriggersRead());
    for (const char *c : {"fraMacroTrigger", "cmdWriteMacroTriggers", "cmdReadMacroTriggers", "cmdResetEthernet",
                          "cmdHelp", "lblMacro_1", "lblMacroRow_7", "cmdEditMacro"})
        QVERIFY2(enabled(c), c);
    for (int i = 0; i < 6; ++i)
        QVERIFY(tabEnabled(i));
    QCOMPARE(QApplication::focusWidget(), box("txtMTName_0"));
    QVERIFY(!BusyCursor::isSet());
    QVERIFY(prompts->shown.isEmpty());
}

void TestMacroTriggers::readThenWrite()
{
    // Page 0 and 127 are the edges of the seven-bit range; odd rows get the top bit and so show
    // unticked.
    const QList<quint8> pages = {0, 1, 9, 10, 99, 100, 126, 127};
    for (int k = 0; k < 8; ++k)
        putRecord(k, record(QByteArray("Trigger ") + char('1' + k), quint8(pages[k] | (k % 2 ? 0x80 : 0)),
                            quint8(0x10 + 0x0F * k)));
    // Enabled in its page byte but without an address: shown, and so
    // written back, disabled.
    putRecord(5, record("No address", 0x05, 0x00));
    connectAndOpen();
    readTriggers();
    // Row 7 holds 127 | 0x80 = 0xFF, shown as page 127.
    QCOMPARE(text("txtMTPage_7"), QStringLiteral("127"));
    QByteArray expected = sim->memory(Processor::Display);
    // Byte 14, just after the name, is the page byte: row 5's 0x05 is expected back as 0x85
    // because it shows unticked.
    expected[recordAddress(5) + 14] = char(0x85);
    // Clears the reads so that writes() and lines start with the write.
    sim->clearReceived();
    QStringList lines;
    connect(sim.get(), &SimulatedUnit::requestReceived, this, [this, &lines] { lines.append(status()); });
    click(QStringLiteral("cmdWriteMacroTriggers"));

    QCOMPARE(status(), QStringLiteral("Writing Macro Data complete"));
    QCOMPARE(sim->memory(Processor::Display), expected);
    const QList<QByteArray> sent = writes();
    QCOMPARE(sent.size(), 8);
    for (int k = 0; k < 8; ++k) {
        // Writes use code 0x12 against the same eight addresses the reads used.
        QCOMPARE(sent[k].left(5), hex("FB 12 02") + char(0x10 * k) + char(0x10));
        QCOMPARE(lines[k], QStringLiteral("Writing Macro Data %1 of 8").arg(k + 1));
    }
    for (const char *c : {"fraMacroTrigger", "cmdWriteMacroTriggers", "cmdReadMacroTriggers", "cmdResetEthernet",
                          "cmdHelp"})
        QVERIFY2(enabled(c), c);
    QVERIFY(prompts->shown.isEmpty());
}

void TestMacroTriggers::typedEditsLandInBytes()
{
    putRecord(4, record("Old", 0x02, 0x10));
    connectAndOpen();
    readTriggers();
    QLineEdit *name = box("txtMTName_4");
    type(name, QStringLiteral("Pump on and off"));
    // Typing stops at 14 characters.
    QCOMPARE(name->text(), QStringLiteral("Pump on and of"));
    type(name, QStringLiteral("Pump"));
    type(address(4), QStringLiteral("3a"));
    // Typed text stays red until leaving the box accepts it.
    QCOMPARE(addressColour(4), kRed);
    leaveTo(check(4));
    // Leaving with Tab upper-cases the accepted address and turns it black.
    QCOMPARE(address(4)->text(), QStringLiteral("3A"));
    QCOMPARE(addressColour(4), kBlack);
    QVERIFY(check(4)->isChecked());
    // Row 4 read ticked from 0x02, so this click unticks it and the write is expected to send
    // 0x82.
    QTest::mouseClick(check(4), Qt::LeftButton);
    QVERIFY(!check(4)->isChecked());
    // An erased row given an address by hand.
    type(box("txtMTName_6"), QStringLiteral("New"));
    // Row 6 is erased: page 127, so ticking it writes 0x7F with the new address 0x11.
    type(address(6), QStringLiteral("11"));
    leaveTo(check(6));
    QTest::mouseClick(check(6), Qt::LeftButton);
    QVERIFY(check(6)->isChecked());
    click(QStringLiteral("cmdWriteMacroTriggers"));

    QCOMPARE(status(), QStringLiteral("Writing Macro Data complete"));
    QCOMPARE(recordInUnit(4), record("Pump", 0x82, 0x3A));
    QCOMPARE(recordInUnit(6), record("New", 0x7F, 0x11));
    QVERIFY(prompts->shown.isEmpty());
}

void TestMacroTriggers::addressCheck_data()
{
    // typed is the text entered, left is what the box must hold after leaving it, refused says
    // whether a prompt appears, and boxUsable says whether the enable box stays on.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("left");
    QTest::addColumn<bool>("refused");
    QTest::addColumn<bool>("boxUsable");
    // Accepted addresses run from 0x10 to 0x7E; 7F, 0F and FF fall outside and are refused with a
    // prompt.
    QTest::newRow("7e passes as 7E") << "7e" << "7E" << false << true;
    QTest::newRow("10, the first line") << "10" << "10" << false << true;
    QTest::newRow("7f refused") << "7f" << "" << true << true;
    QTest::newRow("0F refused") << "0F" << "" << true << true;
    QTest::newRow("FF refused") << "FF" << "" << true << true;
    // Text that is not two hex digits, or is 00, counts as no address: it is blanked without a
    // prompt and the enable box is turned off.
    QTest::newRow("a single digit is no address") << "5" << "" << false << false;
    QTest::newRow("a character that is no hex digit") << "G1" << "" << false << false;
    QTest::newRow("00 is no address") << "00" << "" << false << false;
    QTest::newRow("emptied") << "" << "" << false << false;
}

void TestMacroTriggers::addressCheck()
{
    QFETCH(QString, typed);
    QFETCH(QString, left);
    QFETCH(bool, refused);
    QFETCH(bool, boxUsable);
    // Row 2 reads ticked because 0x01 has its top bit clear.
    putRecord(2, record("Row 3", 0x01, 0x20));
    connectAndOpen();
    readTriggers();
    QVERIFY(check(2)->isChecked());
    type(address(2), typed);
    leaveTo(box("txtMTName_3"));

    QCOMPARE(address(2)->text(), left);
    QCOMPARE(addressColour(2), left.isEmpty() ? kRed : kBlack);
    // A refusal empties the box, beeps once, shows the prompt and pulls the focus back to the box.
    if (refused) {
        QCOMPARE(prompts->texts(), QStringList{kInvalidAddressText});
        QCOMPARE(prompts->shown.first().title, QStringLiteral("Invalid Address."));
        QCOMPARE(prompts->beeps, 1);
        QCOMPARE(QApplication::focusWidget(), address(2));
        // The enable box waits until the emptied box is left again.
        QVERIFY(check(2)->isChecked() && check(2)->isEnabled());
        // Leaving the now empty box raises no second prompt; only then is the enable box unticked
        // and disabled.
        leaveTo(box("txtMTName_3"));
        QCOMPARE(prompts->shown.size(), 1);
        QVERIFY(!check(2)->isChecked() && !check(2)->isEnabled());
    } else {
        QVERIFY(prompts->shown.isEmpty());
        QCOMPARE(QApplication::focusWidget(), box("txtMTName_3"));
        QCOMPARE(check(2)->isEnabled(), boxUsable);
        QCOMPARE(check(2)->isChecked(), boxUsable);
    }
}

void TestMacroTriggers::codeFocusMovesCheckNothing()
{
    // An erased unit: every address reads as FF, outside the range the
    // check allows. Focus moved by code (the read's last step, a tab change)
    // judges nothing, so the erased values go back unchanged.
    connectAndOpen();
    readTriggers();
    // OtherFocusReason stands for a move made by code, which the page is expected to leave
    // unchecked.
    address(1)->setFocus(Qt::OtherFocusReason);
    // Calling the handler directly re-reads all eight records; the read ends by focusing the first
    // name box, which must not judge box 1's FF either.
    page()->cmdReadMacroTriggers_Click();
    QCOMPARE(QApplication::focusWidget(), box("txtMTName_0"));
    address(5)->setFocus(Qt::OtherFocusReason);
    QVERIFY(prompts->shown.isEmpty());
    // Switching tabs away and back moves the focus by code too.
    window->tabs()->setCurrentIndex(0);
    QVERIFY(prompts->shown.isEmpty());
    window->tabs()->setCurrentIndex(int(Tab::MacroTriggers));
    QVERIFY(prompts->shown.isEmpty());
    for (int k = 0; k < 8; ++k)
        QCOMPARE(address(k)->text(), QStringLiteral("FF"));
    const QByteArray before = sim->memory(Processor::Display);
    click(QStringLiteral("cmdWriteMacroTriggers"));
    QCOMPARE(status(), QStringLiteral("Writing Macro Data complete"));
    // Eight writes go out, yet memory is unchanged because erased FF records encode back as the
    // same bytes.
    QCOMPARE(writes().size(), 8);
    QCOMPARE(sim->memory(Processor::Display), before);
}

void TestMacroTriggers::twoInvalidBoxesDoNotLoop()
{
    connectAndOpen();
    readTriggers();
    // Both boxes hold FF from the erased unit; the user leaves the first for
    // the second.
    address(0)->setFocus(Qt::MouseFocusReason);
    address(1)->setFocus(Qt::MouseFocusReason);
    QCOMPARE(prompts->shown.size(), 1);
    // The refusal pulls the focus back to box 0 before box 1 can be judged, so the two boxes do
    // not keep refusing each other in turn.
    QCOMPARE(QApplication::focusWidget(), address(0));
    QCOMPARE(address(0)->text(), QString());
    QCOMPARE(address(1)->text(), QStringLiteral("FF"));
    // Next time the emptied first box lets the focus go without a word.
    address(1)->setFocus(Qt::MouseFocusReason);
    QCOMPARE(prompts->shown.size(), 1);
    QCOMPARE(QApplication::focusWidget(), address(1));
    // Leaving box 1 judges its FF: a second prompt, and the focus comes back to box 1.
    leaveTo(address(2));
    QCOMPARE(prompts->shown.size(), 2);
    QCOMPARE(QApplication::focusWidget(), address(1));
}

void TestMacroTriggers::unleftBoxesWrittenRight()
{
    connectAndOpen();
    readTriggers();
    // setTrigger fills the boxes without moving the focus, so no leave check runs on these values.
    page()->setTrigger(0, {QStringLiteral("Lower"), QStringLiteral("4"), QStringLiteral("3a"), true});
    page()->setTrigger(1, {QStringLiteral("Digit"), QStringLiteral("4"), QStringLiteral("5"), true});
    page()->setTrigger(2, {QStringLiteral("None"), QStringLiteral("4"), QString(), false});
    QCOMPARE(addressColour(0), kRed);
    // No focus move: the write takes the boxes as they stand.
    page()->cmdWriteMacroTriggers_Click();
    QCOMPARE(status(), QStringLiteral("Writing Macro Data complete"));
    QCOMPARE(recordInUnit(0), record("Lower", 0x04, 0x3A));
    QCOMPARE(recordInUnit(1), record("Digit", 0x04, 0x00));
    QCOMPARE(recordInUnit(2), record("None", 0x84, 0x00));
    // The write encodes the box's text but leaves the text itself as it stands.
    QCOMPARE(address(0)->text(), QStringLiteral("3a"));
}

void TestMacroTriggers::failedRead_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QStringList>("messages");
    // Both rows fail the third read; only the denial raises a prompt.
    QTest::newRow("denial of the third record") << int(FaultKind::Deny)
                                                << QStringList{"Denied due to privilege settings"};
    QTest::newRow("third reply too short") << kShortReply << QStringList();
}

void TestMacroTriggers::failedRead()
{
    QFETCH(int, kind);
    QFETCH(QStringList, messages);
    for (int k = 0; k < 8; ++k)
        putRecord(k, record("Named", 0x01, 0x20));
    connectAndOpen();
    // Edit Macro is made available so the test can show that a failed read still keeps it off.
    page()->setEditMacroAvailable(true);
    if (kind == kShortReply) {
        // Replaces the unit's read handling: the reply is taken from memory at the requested
        // address, 15 bytes for 0x0220 and 16 for the rest, ignoring the length asked for.
        sim->setHandler(memory::kReadMemory, [](SimulatedUnit &unit, Processor proc, const QByteArray &p) {
            SimulatedUnit::Reply r;
            r.data = unit.memory(proc).mid(addressOf(p), addressOf(p) == 0x0220 ? 15 : 16);
            return r;
        });
    } else {
        // The fault is queued only when the third read arrives, so the first two complete
        // normally.
        connect(sim.get(), &SimulatedUnit::requestReceived, this, [this, kind](const QByteArray &p) {
            if (isCommand(p, memory::kReadMemory, 0x0220))
                sim->addFault({FaultKind(kind)});
        });
    }
    readTriggers();

    QCOMPARE(prompts->texts(), messages);
    // failedLine builds the expected status from the progress line and the kind of failure.
    QCOMPARE(status(), failedLine(QStringLiteral("Reading Macro Data 3 of 8"), FaultKind(kind)));
    // The read stops at the failed request and sends no fourth.
    QCOMPARE(payloads().size(), 3);
    // Rows already read keep their values; rows 2 to 7 are blanked.
    QCOMPARE(text("txtMTName_1"), QStringLiteral("Named"));
    for (int k = 2; k < 8; ++k)
        QCOMPARE(page()->trigger(k), (MacroTriggerFields{}));
    QVERIFY(!page()->MacroTriggersRead());
    // After a failed read the frame, Write and Edit Macro stay locked, while Read and Help stay
    // usable for a retry.
    for (const char *c : {"fraMacroTrigger", "cmdWriteMacroTriggers", "cmdEditMacro", "cmdResetEthernet"})
        QVERIFY2(!enabled(c), c);
    for (const char *c : {"cmdReadMacroTriggers", "cmdHelp"})
        QVERIFY2(enabled(c), c);
    // WA_ForceDisabled is set only on widgets disabled directly, so the label is expected to be
    // disabled only through its frame.
    QVERIFY(!w<QLabel>("lblMacro_1")->testAttribute(Qt::WA_ForceDisabled));
    for (int i = 0; i < 6; ++i)
        QVERIFY(tabEnabled(i));
    QVERIFY(!BusyCursor::isSet());
}

void TestMacroTriggers::denialMidWrite()
{
    connectAndOpen();
    // As in failedRead, this lets the test check Edit Macro after the failure, here expected to
    // stay on.
    page()->setEditMacroAvailable(true);
    readTriggers();
    for (int k = 0; k < 8; ++k)
        page()->setTrigger(k, {QStringLiteral("T%1").arg(k), QStringLiteral("0"), QStringLiteral("20"), true});
    sim->clearReceived();
    connect(sim.get(), &SimulatedUnit::requestReceived, this, [this](const QByteArray &p) {
        // 0x0230 is the fourth record, so rows 0 to 2 are written and the fourth write is denied.
        if (isCommand(p, memory::kWriteMemory, 0x0230))
            sim->addFault({FaultKind::Deny});
    });
    click(QStringLiteral("cmdWriteMacroTriggers"));

    QCOMPARE(prompts->texts(), QStringList{"Denied due to privilege settings"});
    QCOMPARE(status(), QStringLiteral("Writing Macro Data 4 of 8") + kDeniedText);
    // The denied request counts, so four writes went out.
    QCOMPARE(writes().size(), 4);
    QCOMPARE(recordInUnit(2), record("T2", 0x00, 0x20));
    // The unit starts erased, so rows 3 and 4 still hold 0xFF: nothing past the denial is written.
    QCOMPARE(recordInUnit(3), QByteArray(16, char(0xFF)));
    QCOMPARE(recordInUnit(4), QByteArray(16, char(0xFF)));
    // A denied write keeps the page read, so every control stays usable, unlike after a failed
    // read.
    for (const char *c : {"fraMacroTrigger", "cmdWriteMacroTriggers", "cmdReadMacroTriggers", "cmdEditMacro",
                          "cmdResetEthernet", "cmdHelp"})
        QVERIFY2(enabled(c), c);
    for (int i = 0; i < 6; ++i)
        QVERIFY(tabEnabled(i));
}

void TestMacroTriggers::notConnectedSendsNothing()
{
    connectAndOpen();
    readTriggers();
    // The unit closes the link with the poll timer stopped; the page is then expected to stay read
    // and enabled, so the clicks reach the handlers while the link is down.
    window->pollTimer()->stop();
    sim->closeConnection();
    QTRY_VERIFY(!window->link().isConnected());
    sim->clearReceived();
    page()->setTrigger(0, {QStringLiteral("Kept"), QStringLiteral("1"), QStringLiteral("20"), true});
    for (const char *button : {"cmdWriteMacroTriggers", "cmdReadMacroTriggers"}) {
        // Cleared on each pass so each button's own "Not connected" is what gets checked.
        window->setMemoryStatus(QString());
        click(QString::fromLatin1(button));
        QCOMPARE(status(), QStringLiteral("Not connected"));
    }
    QVERIFY(sim->received().isEmpty());
    // Nothing is blanked by the refused clicks.
    QCOMPARE(page()->trigger(0).name, QStringLiteral("Kept"));
    QVERIFY(page()->MacroTriggersRead());
    for (const char *c : {"cmdWriteMacroTriggers", "cmdReadMacroTriggers", "fraMacroTrigger"})
        QVERIFY2(enabled(c), c);
}

void TestMacroTriggers::disconnectDuringTransaction_data()
{
    QTest::addColumn<bool>("duringWrite");
    QTest::addColumn<bool>("farEnd");
    QTest::newRow("read, Disconnect clicked") << false << false;
    QTest::newRow("read, unit closes") << false << true;
    QTest::newRow("write, Disconnect clicked") << true << false;
    QTest::newRow("write, unit closes") << true << true;
}

void TestMacroTriggers::disconnectDuringTransaction()
{
    QFETCH(bool, duringWrite);
    QFETCH(bool, farEnd);
    connectAndOpen();
    page()->setEditMacroAvailable(true);
    // A write needs read triggers first, so only the write cases read before the cut.
    if (duringWrite)
        readTriggers();
    const quint8 code = duringWrite ? memory::kWriteMemory : memory::kReadMemory;
    connect(sim.get(), &SimulatedUnit::requestReceived, this, [this, code, farEnd](const QByteArray &p) {
        // 0x0250 is the sixth record, so the cut lands mid-transaction in either direction.
        if (!isCommand(p, code, 0x0250))
            return;
        if (farEnd) {
            sim->addFault({FaultKind::Close});
        } else {
            // Silence leaves the request unanswered, and the zero-delay Disconnect click runs from
            // the event loop while the transaction waits.
            sim->addFault({FaultKind::Silence});
            QTimer::singleShot(0, window.get(), [this] { click(QStringLiteral("cmdDisconnect")); });
        }
    });
    click(duringWrite ? QStringLiteral("cmdWriteMacroTriggers") : QStringLiteral("cmdReadMacroTriggers"));
    QTRY_VERIFY(window->Disconnected());

    QVERIFY(isCommand(payloads().last(), code, 0x0250));
    QVERIFY(!page()->MacroTriggersRead());
    // All nine tab indices are locked once disconnected.
    for (int i = 0; i < 9; ++i)
        QVERIFY(!tabEnabled(i));
    for (const char *c : {"cmdReadMacroTriggers", "cmdWriteMacroTriggers", "cmdEditMacro", "cmdResetEthernet",
                          "fraMacroTrigger"})
        QVERIFY2(!enabled(c), c);
    // The disconnect unlocks Help, which the cut-off transaction had locked.
    QVERIFY(enabled("cmdHelp"));
    // The disconnect blanks the boxes.
    QCOMPARE(page()->trigger(0), (MacroTriggerFields{}));
    QVERIFY(!BusyCursor::isSet());
}

void TestMacroTriggers::editMacroButton()
{
    connectAndOpen();
    page()->setEditMacroAvailable(true);
    // Edit Macro needs both availability and read triggers.
    QVERIFY(!enabled("cmdEditMacro"));
    readTriggers();
    QVERIFY(enabled("cmdEditMacro"));
    QSignalSpy requested(page(), &MacroTriggersPage::editMacroRequested);
    // The window opens the macro editor, modal; EXIT closes it again.
    bool editorShown = false;
    // Runs from the event loop once the editor's modal loop is spinning, because the click below
    // does not return until the editor is closed.
    QTimer::singleShot(0, window.get(), [&editorShown] {
        auto *editor = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        editorShown = editor && editor->objectName() == QStringLiteral("frmScriptEdit");
        if (editor)
            QTest::mouseClick(control<QPushButton>(editor, QStringLiteral("cmdExit")), Qt::LeftButton);
    });
    click(QStringLiteral("cmdEditMacro"));
    QCOMPARE(requested.size(), 1);
    QVERIFY(editorShown);
    // With availability withdrawn, even a completed write leaves Edit Macro off.
    page()->setEditMacroAvailable(false);
    QVERIFY(!enabled("cmdEditMacro"));
    click(QStringLiteral("cmdWriteMacroTriggers"));
    QVERIFY(!enabled("cmdEditMacro"));

    page()->setEditMacroAvailable(true);
    click(QStringLiteral("cmdWriteMacroTriggers"));
    QVERIFY(enabled("cmdEditMacro"));
    // A disconnect takes it away with the rest of the page; the next
    // settings read offers the triggers' read again, and only that.
    click(QStringLiteral("cmdDisconnect"));
    QVERIFY(!enabled("cmdEditMacro"));
    // After reconnecting, the network settings read unlocks only the triggers' Read, not Write or
    // Edit Macro.
    click(QStringLiteral("cmdConnect"));
    QTRY_VERIFY(enabled("cmdReadNetworkSettings"));
    click(QStringLiteral("cmdReadNetworkSettings"));
    QCOMPARE(status(), QStringLiteral("Reading memory complete."));
    QVERIFY(enabled("cmdReadMacroTriggers"));
    QVERIFY(!enabled("cmdWriteMacroTriggers"));
    QVERIFY(!enabled("cmdEditMacro"));
}

void TestMacroTriggers::editorClosedAfterImport()
{
    connectAndOpen();
    QVERIFY(!enabled("cmdWriteMacroTriggers"));
    // Nothing imported: closing the editor changes nothing.
    page()->editorClosed();
    QVERIFY(prompts->shown.isEmpty());
    QVERIFY(!enabled("cmdWriteMacroTriggers"));

    // A macro file's triggers as the import puts them into the boxes.
    MacroTriggerList imported;
    // "00" counts as no address, so row 0 is expected blank, unticked, and with its enable box
    // force-disabled.
    imported[0] = {QStringLiteral("No address"), QStringLiteral("1"), QStringLiteral("00"), true};
    imported[1] = {QStringLiteral("Lower case"), QStringLiteral("2"), QStringLiteral("3a"), false};
    // 7F is out of range and is blanked with the invalid-address prompt, which comes before the
    // upload prompt.
    imported[2] = {QStringLiteral("Out of range"), QStringLiteral("3"), QStringLiteral("7F"), true};
    imported[3] = {QStringLiteral("Fine"), QStringLiteral("4"), QStringLiteral("7E"), true};
    page()->setTriggers(imported);
    QCOMPARE(page()->triggers(), imported);
    page()->setMacroTriggersImported(true);
    // Closing after an import judges each row, offers the upload and unlocks Write.
    page()->editorClosed();

    QCOMPARE(prompts->texts(), (QStringList{kInvalidAddressText, kImportedText}));
    QCOMPARE(prompts->shown.last().title, QStringLiteral("Upload Macro Triggers?"));
    QCOMPARE(kImportedText, QStringLiteral("The Macro Triggers have been changed by the SMS import.\r\nPlease click the "
                                           "Write Macro Triggers button to upload them if required."));
    // The frame stays locked until a read; the boxes' own states change.
    QCOMPARE(page()->trigger(0), (MacroTriggerFields{"No address", "1", "", false}));
    QVERIFY(check(0)->testAttribute(Qt::WA_ForceDisabled));
    QCOMPARE(page()->trigger(1).address, QStringLiteral("3A"));
    QVERIFY(!check(1)->testAttribute(Qt::WA_ForceDisabled));
    QCOMPARE(addressColour(1), kBlack);
    QCOMPARE(page()->trigger(2).address, QString());
    QCOMPARE(page()->trigger(3).address, QStringLiteral("7E"));
    QVERIFY(enabled("cmdWriteMacroTriggers"));
    QVERIFY(!page()->MacroTriggersImported());

    prompts->clear();
    page()->editorClosed();
    QVERIFY(prompts->shown.isEmpty());
}

void TestMacroTriggers::tabGatingAndClearing()
{
    connectAndOpen();
    // A tab switch alone does not unlock the frame before the triggers have been read.
    window->tabs()->setCurrentIndex(0);
    window->tabs()->setCurrentIndex(int(Tab::MacroTriggers));
    QVERIFY(!enabled("fraMacroTrigger"));
    putRecord(0, record("First", 0x01, 0x20));
    readTriggers();
    // The frame is expected to be off while the tab is away and back on, focused on the first name
    // box, on return.
    window->tabs()->setCurrentIndex(0);
    QVERIFY(!enabled("fraMacroTrigger"));
    window->tabs()->setCurrentIndex(int(Tab::MacroTriggers));
    QVERIFY(enabled("fraMacroTrigger"));
    QCOMPARE(QApplication::focusWidget(), box("txtMTName_0"));

    // A disconnect blanks every row red, locks the page and leaves no frames queued to unlock.
    click(QStringLiteral("cmdDisconnect"));
    QVERIFY(!page()->MacroTriggersRead());
    for (int k = 0; k < 8; ++k) {
        QCOMPARE(page()->trigger(k), (MacroTriggerFields{}));
        QCOMPARE(addressColour(k), kRed);
    }
    for (const char *c : {"cmdReadMacroTriggers", "cmdWriteMacroTriggers", "fraMacroTrigger", "lblMacro_0"})
        QVERIFY2(!enabled(c), c);
    QVERIFY(page()->framesToEnable().isEmpty());
}

void TestMacroTriggers::blankedPageIsNotWritten_data()
{
    QTest::addColumn<QString>("blankedBy");
    QTest::newRow("a second network read") << "network read";
    QTest::newRow("a read of the triggers that fails") << "failed read";
}

void TestMacroTriggers::blankedPageIsNotWritten()
{
    // Triggers read and offered for writing, then blanked: the blank boxes
    // are not written until the triggers have been read again.
    QFETCH(QString, blankedBy);
    for (int k = 0; k < 8; ++k)
        putRecord(k, record("Named", 0x01, 0x20));
    connectAndOpen();
    page()->setEditMacroAvailable(true);
    readTriggers();
    QVERIFY(enabled("cmdWriteMacroTriggers"));
    // Either a second network settings read or a failed triggers read blanks the boxes.
    if (blankedBy == QLatin1String("network read")) {
        window->tabs()->setCurrentIndex(int(Tab::NetworkSettings));
        click(QStringLiteral("cmdReadNetworkSettings"));
        QCOMPARE(status(), QStringLiteral("Reading memory complete."));
        QCOMPARE(page()->trigger(0), (MacroTriggerFields{}));
    } else {
        const QMetaObject::Connection deny =
            connect(sim.get(), &SimulatedUnit::requestReceived, this, [this](const QByteArray &p) {
                if (isCommand(p, memory::kReadMemory, 0x0220))
                    sim->addFault({FaultKind::Deny});
            });
        readTriggers();
        // Removed so that the later read of the triggers goes through.
        disconnect(deny);
        QCOMPARE(prompts->texts(), QStringList{"Denied due to privilege settings"});
        QCOMPARE(status(), QStringLiteral("Reading Macro Data 3 of 8") + kDeniedText);
        QCOMPARE(page()->trigger(2), (MacroTriggerFields{}));
    }

    // Back on the page, its write sends nothing.
    window->tabs()->setCurrentIndex(int(Tab::NetworkSettings));
    window->tabs()->setCurrentIndex(int(Tab::MacroTriggers));
    const QByteArray before = sim->memory(Processor::Display);
    sim->clearReceived();
    window->setMemoryStatus(QString());
    click(QStringLiteral("cmdWriteMacroTriggers"));
    QVERIFY(writes().isEmpty());
    // Nor does a write click that waited in line and runs its handler itself.
    page()->cmdWriteMacroTriggers_Click();
    QVERIFY(writes().isEmpty());
    QCOMPARE(sim->memory(Processor::Display), before);
    // It says so, where the user looks.
    QCOMPARE(status(), macrotriggers::kWriteRefusedUnreadText);
    QVERIFY(!enabled("cmdWriteMacroTriggers"));
    QVERIFY(enabled("cmdReadMacroTriggers"));
    QVERIFY(!enabled("fraMacroTrigger"));
    QVERIFY(!page()->MacroTriggersRead());

    // Read again, the triggers may be written again.
    readTriggers();
    QCOMPARE(page()->trigger(7).name, QStringLiteral("Named"));
    QVERIFY(page()->MacroTriggersRead());
    for (const char *c : {"cmdWriteMacroTriggers", "fraMacroTrigger", "cmdEditMacro"})
        QVERIFY2(enabled(c), c);
    type(box("txtMTName_7"), QStringLiteral("Last"));
    click(QStringLiteral("cmdWriteMacroTriggers"));
    QCOMPARE(status(), QStringLiteral("Writing Macro Data complete"));
    QCOMPARE(recordInUnit(7), record("Last", 0x01, 0x20));
    // After the re-read only row 7's edit changes the unit; row 0 goes back as it was read.
    QCOMPARE(recordInUnit(0), record("Named", 0x01, 0x20));
}

void TestMacroTriggers::importWipedByDisconnect()
{
    // A macro file import changes the triggers while the editor is open, and
    // the connection drops before the editor closes: the disconnect blanked
    // the imported boxes, so closing the editor offers nothing to write.
    connectAndOpen();
    readTriggers();
    MacroTriggerList imported;
    imported[0] = {QStringLiteral("From file"), QStringLiteral("1"), QStringLiteral("20"), true};
    page()->setTriggers(imported);
    page()->setMacroTriggersImported(true);
    // Disconnecting while the editor is open wipes the imported rows and force-disables Write.
    click(QStringLiteral("cmdDisconnect"));
    page()->editorClosed();

    QVERIFY(prompts->shown.isEmpty());
    QVERIFY(!page()->MacroTriggersImported());
    QVERIFY(w<QPushButton>("cmdWriteMacroTriggers")->testAttribute(Qt::WA_ForceDisabled));
    QCOMPARE(page()->trigger(0), (MacroTriggerFields{}));
}

void TestMacroTriggers::typedAddressOutOfRangeNotWritten_data()
{
    QTest::addColumn<QString>("typed");
    QTest::newRow("7f") << "7f";
    QTest::newRow("FF") << "FF";
    QTest::newRow("0F") << "0F";
}

void TestMacroTriggers::typedAddressOutOfRangeNotWritten()
{
    // An erased unit: every address reads FF. The user types an address the
    // check would refuse, and the tab change takes the focus from the box
    // without the check: the write refuses it, and sends nothing.
    QFETCH(QString, typed);
    connectAndOpen();
    readTriggers();
    const QByteArray before = sim->memory(Processor::Display);
    type(address(2), typed);
    // The tab change takes the focus from the box by code, so no leave check judges the typed
    // address.
    window->tabs()->setCurrentIndex(int(Tab::NetworkSettings));
    window->tabs()->setCurrentIndex(int(Tab::MacroTriggers));
    QVERIFY(prompts->shown.isEmpty());
    sim->clearReceived();
    window->setMemoryStatus(QString());
    click(QStringLiteral("cmdWriteMacroTriggers"));

    QVERIFY(writes().isEmpty());
    QCOMPARE(sim->memory(Processor::Display), before);
    // This refusal comes as a prompt naming the row; the status line stays as cleared.
    QCOMPARE(status(), QString());
    QCOMPARE(prompts->texts(), QStringList{refusedAddressText(2, typed)});
    // The message numbers rows from 1, so row index 2 is "Macro 3".
    QVERIFY(prompts->texts().first().contains(QStringLiteral("Macro 3")));
    QCOMPARE(prompts->shown.first().title, QStringLiteral("Invalid Address."));
    QCOMPARE(prompts->beeps, 1);
    // Nothing the user typed is lost; the focus is where it must be put right.
    QCOMPARE(address(2)->text(), typed);
    QCOMPARE(QApplication::focusWidget(), address(2));
    // Write stays on so the user can send again once the address is put right.
    QVERIFY(enabled("cmdWriteMacroTriggers"));

    // Put right, the row goes out and the erased rows go back unchanged.
    prompts->clear();
    type(address(2), QStringLiteral("7E"));
    click(QStringLiteral("cmdWriteMacroTriggers"));
    QCOMPARE(status(), QStringLiteral("Writing Macro Data complete"));
    QCOMPARE(writes().size(), 8);
    QByteArray expected = before;
    // Only byte 15, the address, changes: the erased name and page byte 0xFF (page 127, unticked)
    // encode back as they were.
    expected[recordAddress(2) + 15] = char(0x7E);
    QCOMPARE(sim->memory(Processor::Display), expected);
    QVERIFY(prompts->shown.isEmpty());

    // A value typed over is the unit's again once a read shows it, even when
    // the read (the macro editor's does not blank first) leaves the text as
    // it was.
    type(address(2), QStringLiteral("FF"));
    window->tabs()->setCurrentIndex(int(Tab::NetworkSettings));
    QVERIFY(page()->showTriggerRecord(2, QByteArray(16, char(0xFF))));
    window->tabs()->setCurrentIndex(int(Tab::MacroTriggers));
    click(QStringLiteral("cmdWriteMacroTriggers"));
    QVERIFY(prompts->shown.isEmpty());
    // The write restores the erased bytes, so memory is back to what it was before the edit.
    QCOMPARE(sim->memory(Processor::Display), before);
}

// QTEST_MAIN creates the application and runs each slot; the moc include is needed because the
// Q_OBJECT class is declared in this file.
QTEST_MAIN(TestMacroTriggers)
#include "tst_macrotriggers.moc"
