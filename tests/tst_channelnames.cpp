// The channel-name blocks and the Channel Names page: the codec on its own,
// then the page driven as a user drives it against the simulated unit.
#include "app/frmmainform.h"
#include "link/memory.h"
#include "link/unitlink.h"
#include "power/channelnamescodec.h"
#include "power/channelnamespage.h"
#include "sim/networkhandlers.h"
#include "sim/simulatedunit.h"
#include "support/controls.h"
#include "support/recordingprompts.h"
#include "support/watchdog.h"
#include "support/windowfixture.h"
#include "ui/busycursor.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <memory>

using namespace channelnames;
using Fault = SimulatedUnit::Fault;
using FaultKind = SimulatedUnit::FaultKind;
using Processor = SimulatedUnit::Processor;

namespace {

// Turns spaced hex text into bytes: the blanks are removed first, so "10 02" gives the two bytes
// 0x10 and 0x02.
QByteArray hex(const char *text)
{
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

// A collapsed ReadMemory reply of the unit: DLE STX, the echo, the data, a
// checksum and DLE ETX.
QByteArray reply(quint16 address, const QByteArray &data)
{
    // The whole reply of a good read is 26 bytes for 16 data bytes: two framing bytes, a five-byte
    // echo, the data and three closing bytes. The "one byte short" row cuts it to 25 with
    // left(25). The checksum byte is always 00 here.
    return hex("10 02") + memory::readMemoryPayload(0xFB, address, 16) + data + hex("00 10 03");
}

// Reads the big-endian address from bytes 2 and 3 of a request payload. For example, FB 11 00 C0
// 10 gives 0x00C0. The payload must hold at least four bytes.
quint16 addressOf(const QByteArray &payload)
{
    return quint16((quint8(payload.at(2)) << 8) | quint8(payload.at(3)));
}

bool isCommand(const QByteArray &payload, quint8 code, quint16 address)
{
    // The size test comes first, and && stops there on a short payload, so the at() calls below
    // never run out of range. Byte 1 holds the command code.
    return payload.size() >= 5 && quint8(payload.at(1)) == code && addressOf(payload) == address;
}

// Outlet n (1 to 14) as a block index.
constexpr int outlet(int n)
{
    // Outlet blocks follow each other from kFirstOutletBlock, so outlet(1) is kFirstOutletBlock
    // itself and outlet(14) is thirteen blocks further on.
    return kFirstOutletBlock + n - 1;
}

// The two group boxes whose enabled state follows whether the names have been read while the
// Channel Names tab is shown.
const QStringList kFrames = {"fraInletNames", "fraOutletNames"};

// A failure the unit causes by answering too little.
constexpr int kShortReply = -1;

} // namespace

// Registers SimUnitType with the meta-type system so that backupRowByUnitType_data can use it as a
// data column.
Q_DECLARE_METATYPE(SimUnitType)

class TestChannelNames : public QObject, public WindowFixture
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    // The codec.
    void blockAddresses_data();
    void blockAddresses();
    void lines_data();
    void lines();
    void everyByteSurvives();
    void replyData_data();
    void replyData();

    // The page.
    void readFillsEveryBox();
    void editsLandInBytes();
    void erasedAndDleNamesRoundTrip();
    void strayDleBeforeOutletData();
    void failedRead_data();
    void failedRead();
    void denialMidWrite();
    void backupRowByUnitType_data();
    void backupRowByUnitType();
    void notConnectedSendsNothing();
    void disconnectDuringTransaction_data();
    void disconnectDuringTransaction();
    void readWithoutWritePermission();
    void tabGatingAndDisconnect();
    void blankedPageIsNotWritten_data();
    void blankedPageIsNotWritten();
    void typingLimitAndNamesApi();

private:
    // Looks up a child control of the main window by object name and type; every helper below goes
    // through it.
    template <typename T> T *w(const QString &name) const { return control<T>(window.get(), name); }
    QLineEdit *box(const QString &name) const { return w<QLineEdit>(name); }
    QString text(const QString &name) const { return box(name)->text(); }
    bool enabled(const QString &name) const { return w<QWidget>(name)->isEnabled(); }
    bool tabEnabled(int i) const { return window->tabs()->tabBar()->isTabEnabled(i); }
    // qobject_cast yields null if the Channel Names tab does not hold a ChannelNamesPage, and any
    // test using page() would then fail on the spot.
    ChannelNamesPage *page() const { return qobject_cast<ChannelNamesPage *>(window->page(Tab::ChannelNames)); }
    QString status() const { return w<QLabel>("lblMemoryBlock")->text(); }
    // A real mouse click, so a disabled button ignores it. blankedPageIsNotWritten relies on this
    // and calls the handler directly to test the page's own guard.
    void click(const QString &button) { QTest::mouseClick(w<QPushButton>(button), Qt::LeftButton); }
    void type(const QString &name, const QString &value);
    // Connects, reads the network settings (which grants write permission)
    // and shows the Channel Names tab.
    void connectAndOpen();
    void readNames() { click(QStringLiteral("cmdReadChannelNames")); }
    void putBlock(int block, const QByteArray &sixteen);
    // Reads the block's 16 bytes straight from the simulated Display memory, without going through
    // the link, so it shows what the unit really holds.
    QByteArray blockInUnit(int block) { return sim->memory(Processor::Display).mid(blockAddress(block), 16); }
    // Records the status line at the moment each request reaches the simulator, which shows what
    // the page displayed while that block was in flight.
    void recordStatus();

    std::unique_ptr<Watchdog> watchdog;
    // Filled by recordStatus, one entry per request received; it is cleared in init, which runs
    // before every data row.
    QStringList statusAtRequest;
};

void TestChannelNames::init()
{
    // Each test function, and each of its data rows, gets its own watchdog, which names the
    // function in its message if it hangs.
    watchdog = std::make_unique<Watchdog>(30000, QByteArray("hung in ") + QTest::currentTestFunction());
    statusAtRequest.clear();
    QVERIFY(openWindow());
    window->activateWindow();
    // The window must be active for the checks on focusWidget to see the focus the page sets.
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
}

void TestChannelNames::cleanup()
{
    closeWindow();
    // Clears any busy cursor a failed test left set, so it does not leak into the next test's
    // checks of BusyCursor::isSet.
    BusyCursor::restore();
    // Reset last, so closing the window is still covered by the watchdog.
    watchdog.reset();
}

void TestChannelNames::type(const QString &name, const QString &value)
{
    typeInto(box(name), value);
}

void TestChannelNames::connectAndOpen()
{
    // On failure QVERIFY returns only from this helper; the failure is still recorded, but the
    // calling test carries on.
    QVERIFY(WindowFixture::connectAndOpen(Tab::ChannelNames));
}

void TestChannelNames::putBlock(int block, const QByteArray &sixteen)
{
    // Guards the size, because replace with exactly 16 bytes keeps the length and layout of the
    // unit's memory.
    QCOMPARE(sixteen.size(), 16);
    sim->memory(Processor::Display).replace(blockAddress(block), 16, sixteen);
}

void TestChannelNames::recordStatus()
{
    // Each call adds one more connection, so calling it twice in a test would log every status
    // line twice.
    connect(sim.get(), &SimulatedUnit::requestReceived, this, [this] { statusAtRequest.append(status()); });
}

// ---- The codec ------------------------------------------------------------------

void TestChannelNames::blockAddresses_data()
{
    // Blocks sit 16 bytes apart, starting at 0x0060 for Main. Outlet 9 lands at 0x00F0 + 0x10 =
    // 0x0100.
    QTest::addColumn<int>("block");
    QTest::addColumn<int>("address");
    QTest::newRow("Main") << kMainBlock << 0x0060;
    QTest::newRow("Backup") << kBackupBlock << 0x0070;
    QTest::newRow("outlet 1") << outlet(1) << 0x0080;
    QTest::newRow("outlet 8") << outlet(8) << 0x00F0;
    QTest::newRow("outlet 9 crosses into the next page") << outlet(9) << 0x0100;
    QTest::newRow("outlet 10") << outlet(10) << 0x0110;
    QTest::newRow("outlet 14") << outlet(14) << 0x0150;
}

void TestChannelNames::blockAddresses()
{
    QFETCH(int, block);
    QFETCH(int, address);
    // blockAddress returns a quint16, so it is widened to int to compare with the column.
    QCOMPARE(int(blockAddress(block)), address);
}

void TestChannelNames::lines_data()
{
    QTest::addColumn<QString>("upper");
    QTest::addColumn<QString>("lower");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("readUpper");
    QTest::addColumn<QString>("readLower");
    // Encoding pads each line to eight bytes with blanks and cuts anything longer. Decoding trims
    // only blanks at the ends, as the rows below show.
    QTest::newRow("short lines filled with blanks") << "ABC" << "" << QByteArray("ABC             ") << "ABC" << "";
    QTest::newRow("eight characters unchanged") << "12345678" << "ABCDEFGH" << QByteArray("12345678ABCDEFGH")
                                                << "12345678" << "ABCDEFGH";
    QTest::newRow("longer lines cut at eight") << "123456789" << "ABCDEFGHIJ" << QByteArray("12345678ABCDEFGH")
                                               << "12345678" << "ABCDEFGH";
    QTest::newRow("blanks inside kept, outer blanks read away")
        << " AB" << "C D" << QByteArray(" AB     C D     ") << "AB" << "C D";
    // Erased bytes 0xFF read as the character U+00FF and encode back to 0xFF, so an unset name
    // survives a read and a write unchanged.
    QTest::newRow("erased lines") << QString(8, QChar(0xFF)) << QString(8, QChar(0xFF)) << QByteArray(16, char(0xFF))
                                  << QString(8, QChar(0xFF)) << QString(8, QChar(0xFF));
    QTest::newRow("only blanks are trimmed: tab and NUL are data")
        << QStringLiteral("\tA") << QString(QChar(0)) + "B" << hex("09 41 20 20 20 20 20 20 00 42 20 20 20 20 20 20")
        << QStringLiteral("\tA") << QString(QChar(0)) + "B";
    // € and ü map to 0x80 and 0xFC. Ω has no byte in the code page, so it is sent as '?' and reads
    // back as "?", not as Ω.
    QTest::newRow("Windows-1252 both ways") << QString::fromUtf8("€ü") << QString::fromUtf8("Ω")
                                            << hex("80 FC 20 20 20 20 20 20 3F 20 20 20 20 20 20 20")
                                            << QString::fromUtf8("€ü") << "?";
}

void TestChannelNames::lines()
{
    QFETCH(QString, upper);
    QFETCH(QString, lower);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, readUpper);
    QFETCH(QString, readLower);
    // The two directions are checked apart, because a row's read-back may differ from what was
    // written (cut, trimmed or replaced characters).
    QCOMPARE(encodeBlock({upper, lower}), bytes);
    QCOMPARE(decodeBlock(bytes), (NameLines{readUpper, readLower}));
}

void TestChannelNames::everyByteSurvives()
{
    // Every byte value that is not an outer blank comes back from a
    // read-then-write unchanged.
    for (int first = 0; first < 256; first += 16) {
        QByteArray block;
        for (int i = 0; i < 16; ++i)
            block.append(char(first + i == 0x20 ? 0x21 : first + i));
        QCOMPARE(encodeBlock(decodeBlock(block)), block);
    }
}

void TestChannelNames::replyData_data()
{
    QTest::addColumn<int>("block");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QByteArray>("data");
    // Exactly 16 bytes: an eight-byte upper line and an eight-byte lower line.
    const QByteArray name("OUTLET 1TOP LINE");
    // Also 16 bytes, but starting with DLE, so it looks like a stray DLE that is in fact data.
    const QByteArray dleName = hex("10") + QByteArray("UTLET 1TOP LINE");
    QTest::newRow("well-formed outlet reply")
        << outlet(1) << reply(0x0080, name) << name;
    QTest::newRow("well-formed outlet reply starting with DLE is read from its data")
        << outlet(1) << reply(0x0080, dleName) << dleName;
    // For outlets, leading DLE bytes are dropped only up to the number of surplus bytes beyond 16.
    // With one extra byte, one DLE goes and the 16 that follow are the data.
    QTest::newRow("one stray DLE before outlet data is skipped")
        << outlet(2) << reply(0x0090, hex("10") + name) << name;
    QTest::newRow("only as many DLEs as the surplus")
        << outlet(2) << reply(0x0090, hex("10") + dleName) << dleName;
    QTest::newRow("two stray DLEs")
        << outlet(14) << reply(0x0150, hex("10 10") + name) << name;
    // For Main, no DLE is skipped: the data is the 16 bytes right after the echo, the DLE plus the
    // first 15 name bytes.
    QTest::newRow("inlet replies keep their data position")
        << kMainBlock << reply(0x0060, hex("10") + name) << hex("10") + name.left(15);
    // Surplus that does not begin with DLE is left after the data and ignored.
    QTest::newRow("surplus after data that does not start with DLE")
        << outlet(3) << reply(0x00A0, name + "XY") << name;
    QTest::newRow("a reply one byte short") << outlet(1) << reply(0x0080, name).left(25) << QByteArray();
    QTest::newRow("an echo without data") << kBackupBlock << reply(0x0070, {}) << QByteArray();
}

void TestChannelNames::replyData()
{
    QFETCH(int, block);
    QFETCH(QByteArray, reply);
    QFETCH(QByteArray, data);
    // An empty expected data column stands for "no data", so the optional must be empty then, and
    // hold exactly the data otherwise.
    const std::optional<QByteArray> got = blockData(block, reply);
    QCOMPARE(got.has_value(), !data.isEmpty());
    if (got)
        QCOMPARE(*got, data);
}

// ---- The page -------------------------------------------------------------------

void TestChannelNames::readFillsEveryBox()
{
    // Leading and trailing blanks on both lines show the read trimming them away in the boxes.
    putBlock(kMainBlock, QByteArray(" MAINS A FEED 1 "));
    putBlock(kBackupBlock, QByteArray("UPS     FEED 2  "));
    for (int n = 1; n <= 14; ++n)
        putBlock(outlet(n), QStringLiteral("Srv %1").arg(n, -4).toLatin1() + QByteArray("Rack 4  "));
    connectAndOpen();
    recordStatus();
    readNames();

    // Main and Backup are each read under the same status line, hence two identical inlet entries
    // before the fourteen outlet entries.
    QStringList lines = {"Reading inlet name(s)", "Reading inlet name(s)"};
    QList<QByteArray> expected;
    // One 16-byte ReadMemory per block, in block order, addressed by blockAddress.
    for (int b = 0; b < kBlockCount; ++b)
        expected.append(memory::readMemoryPayload(0xFB, blockAddress(b), 16));
    for (int n = 1; n <= 14; ++n)
        lines.append(QStringLiteral("Reading outlet name %1 of 14").arg(n));
    QCOMPARE(payloads(), expected);
    QCOMPARE(statusAtRequest, lines);
    QCOMPARE(status(), QStringLiteral("Reading channel names complete"));

    QCOMPARE(text("txtMainUpper"), QStringLiteral("MAINS A"));
    QCOMPARE(text("txtMainLower"), QStringLiteral("FEED 1"));
    QCOMPARE(text("txtBackupUpper"), QStringLiteral("UPS"));
    QCOMPARE(text("txtBackupLower"), QStringLiteral("FEED 2"));
    QCOMPARE(text("txtOutUpper_0"), QStringLiteral("Srv 1"));
    QCOMPARE(text("txtOutUpper_13"), QStringLiteral("Srv 14"));
    QCOMPARE(text("txtOutLower_13"), QStringLiteral("Rack 4"));

    // A completed read is what allows the page to be edited and written, so the frames and Write
    // button are enabled below.
    QVERIFY(page()->ChannelNamesRead());
    for (const char *c : {"fraInletNames", "fraOutletNames", "cmdWriteChannelNames", "cmdReadChannelNames",
                          "cmdResetEthernet", "cmdHelp", "lblMain", "lblOut_13"})
        QVERIFY2(enabled(c), c);
    for (int i = 0; i < 6; ++i)
        QVERIFY(tabEnabled(i));
    // After a read, the focus goes to the first inlet box.
    QCOMPARE(QApplication::focusWidget(), box("txtMainUpper"));
    QVERIFY(!BusyCursor::isSet());
    QVERIFY(prompts->shown.isEmpty());
}

void TestChannelNames::editsLandInBytes()
{
    connectAndOpen();
    readNames();
    type(QStringLiteral("txtMainUpper"), QStringLiteral("ABC"));
    type(QStringLiteral("txtMainLower"), QStringLiteral("12345678"));
    // clear() changes the text without typing, yet the write still sends the emptied line as eight
    // blanks.
    box("txtBackupLower")->clear();
    type(QStringLiteral("txtOutUpper_9"), QStringLiteral("Outlet10"));
    type(QStringLiteral("txtOutLower_13"), QStringLiteral("last one"));
    // Drops the read traffic so that writes() holds only the write transaction.
    sim->clearReceived();
    recordStatus();
    click(QStringLiteral("cmdWriteChannelNames"));

    QCOMPARE(status(), QStringLiteral("Writing names complete"));
    QStringList lines = {"Writing inlet name", "Writing inlet name"};
    for (int n = 1; n <= 14; ++n)
        lines.append(QStringLiteral("Writing outlet name %1 of 14").arg(n));
    QCOMPARE(statusAtRequest, lines);
    const QList<QByteArray> sent = writes();
    QCOMPARE(sent.size(), kBlockCount);
    for (int b = 0; b < kBlockCount; ++b) {
        // Each write starts FB 12, then the block address high and low, then the length 16. The 16
        // data bytes follow, making 21 bytes.
        QCOMPARE(sent[b].left(5), hex("FB 12") + char(blockAddress(b) >> 8) + char(blockAddress(b) & 0xFF) + char(16));
        QCOMPARE(sent[b].size(), 21);
    }
    QCOMPARE(blockInUnit(kMainBlock), QByteArray("ABC     12345678"));
    // The erased bottom line was emptied: eight blanks.
    QCOMPARE(blockInUnit(kBackupBlock), QByteArray(8, char(0xFF)) + QByteArray(8, ' '));
    QCOMPARE(blockInUnit(outlet(10)), QByteArray("Outlet10") + QByteArray(8, char(0xFF)));
    // The same bytes checked at the raw address of outlet 10, matching the blockAddresses table.
    QCOMPARE(sim->memory(Processor::Display).mid(0x0110, 8), QByteArray("Outlet10"));
    QCOMPARE(blockInUnit(outlet(14)), QByteArray(8, char(0xFF)) + QByteArray("last one"));
    for (const char *c : {"fraInletNames", "fraOutletNames", "cmdWriteChannelNames", "cmdReadChannelNames",
                          "cmdResetEthernet", "cmdHelp"})
        QVERIFY2(enabled(c), c);
}

void TestChannelNames::erasedAndDleNamesRoundTrip()
{
    // Erased blocks, names holding DLE bytes at the data start and inside,
    // and a block that is all DLEs: a read then a write changes no byte.
    putBlock(kMainBlock, hex("10 41 42 10 10 43 44 45 10 10 10 10 10 10 10 10"));
    putBlock(outlet(1), hex("10") + QByteArray("NAME   ") + hex("10") + QByteArray("LINE 2 "));
    putBlock(outlet(10), QByteArray(16, char(0x10)));
    // The whole Display memory is compared after the write, so any byte changed anywhere would
    // show.
    const QByteArray before = sim->memory(Processor::Display);
    connectAndOpen();
    readNames();
    QCOMPARE(status(), QStringLiteral("Reading channel names complete"));
    QCOMPARE(text("txtOutUpper_0"), QString(QChar(0x10)) + "NAME");
    // Outlet 2 was never set, so its erased bytes read as eight U+00FF characters.
    QCOMPARE(text("txtOutUpper_1"), QString(8, QChar(0xFF)));
    sim->clearReceived();
    click(QStringLiteral("cmdWriteChannelNames"));
    QCOMPARE(status(), QStringLiteral("Writing names complete"));
    QCOMPARE(writes().size(), kBlockCount);
    QCOMPARE(sim->memory(Processor::Display), before);
}

void TestChannelNames::strayDleBeforeOutletData()
{
    // A unit that puts a stray DLE ahead of an outlet's data: the name is
    // taken after it, and nothing past the data is read.
    connectAndOpen();
    // Replaces the unit's ReadMemory handling. The reply is read from memory at request time, so
    // the putBlock below still takes effect.
    sim->setHandler(memory::kReadMemory, [](SimulatedUnit &unit, Processor proc, const QByteArray &p) {
        SimulatedUnit::Reply r;
        r.data = unit.memory(proc).mid(addressOf(p), 16);
        // Only outlet 4 at 0x00B0 gets one extra leading DLE, giving 17 data bytes.
        if (addressOf(p) == 0x00B0)
            r.data.prepend(char(0x10));
        return r;
    });
    putBlock(outlet(4), QByteArray("FOURTH  OUTLET  "));
    readNames();
    QCOMPARE(status(), QStringLiteral("Reading channel names complete"));
    QCOMPARE(text("txtOutUpper_3"), QStringLiteral("FOURTH"));
    QCOMPARE(text("txtOutLower_3"), QStringLiteral("OUTLET"));
}

void TestChannelNames::failedRead_data()
{
    // The kind is an int because kShortReply is not a FaultKind value.
    QTest::addColumn<int>("kind");
    QTest::addColumn<QStringList>("messages");
    QTest::newRow("denial of outlet 5") << int(FaultKind::Deny) << QStringList{"Denied due to privilege settings"};
    QTest::newRow("reply of outlet 5 too short") << kShortReply << QStringList();
}

void TestChannelNames::failedRead()
{
    QFETCH(int, kind);
    QFETCH(QStringList, messages);
    for (int b = 0; b < kBlockCount; ++b)
        putBlock(b, QByteArray("NAME    LINE TWO"));
    connectAndOpen();
    prompts->clear();
    if (kind == kShortReply) {
        sim->setHandler(memory::kReadMemory, [](SimulatedUnit &unit, Processor proc, const QByteArray &p) {
            SimulatedUnit::Reply r;
            // Outlet 5 at 0x00C0 answers with 15 bytes, one short of the 16 that blockData needs.
            r.data = unit.memory(proc).mid(addressOf(p), addressOf(p) == 0x00C0 ? 15 : 16);
            return r;
        });
    } else {
        // The fault is added from the request signal for 0x00C0, so the blocks before outlet 5 are
        // read normally.
        connect(sim.get(), &SimulatedUnit::requestReceived, this, [this, kind](const QByteArray &p) {
            if (isCommand(p, memory::kReadMemory, 0x00C0))
                sim->addFault({FaultKind(kind)});
        });
    }
    readNames();

    // Only a denial raises a prompt; a short reply fails silently apart from the status line.
    QCOMPARE(prompts->texts(), messages);
    QCOMPARE(status(), failedLine(QStringLiteral("Reading outlet name 5 of 14"), FaultKind(kind)));
    // The read stops at the failed block: nothing after outlet 5 is requested.
    QCOMPARE(addressOf(payloads().last()), quint16(0x00C0));
    QCOMPARE(text("txtMainUpper"), QStringLiteral("NAME"));
    QCOMPARE(text("txtBackupLower"), QStringLiteral("LINE TWO"));
    QCOMPARE(text("txtOutUpper_3"), QStringLiteral("NAME"));
    // Outlets 5 to 14 (indexes 4 to 13) stay empty, while the blocks read before the failure keep
    // their names.
    for (int i = 4; i < 14; ++i) {
        QCOMPARE(text(QStringLiteral("txtOutUpper_%1").arg(i)), QString());
        QCOMPARE(text(QStringLiteral("txtOutLower_%1").arg(i)), QString());
    }
    // A read that fails part way does not count as read, so writing and editing stay off. Read and
    // Help remain available to try again.
    QVERIFY(!page()->ChannelNamesRead());
    for (const char *c : {"cmdWriteChannelNames", "fraInletNames", "fraOutletNames", "cmdResetEthernet"})
        QVERIFY2(!enabled(c), c);
    for (const char *c : {"cmdReadChannelNames", "cmdHelp"})
        QVERIFY2(enabled(c), c);
    // The labels are on, ready for the frames.
    for (const char *c : {"lblMain", "lblOut_0"})
        QVERIFY2(!w<QLabel>(c)->testAttribute(Qt::WA_ForceDisabled), c);
    for (int i = 0; i < 6; ++i)
        QVERIFY(tabEnabled(i));
    QVERIFY(!BusyCursor::isSet());
}

void TestChannelNames::denialMidWrite()
{
    connectAndOpen();
    readNames();
    for (int i = 0; i < 14; ++i)
        type(QStringLiteral("txtOutUpper_%1").arg(i), QStringLiteral("OUT%1").arg(i + 1));
    prompts->clear();
    sim->clearReceived();
    bool denied = false;
    // The flag limits the denial to the first write of outlet 3 at 0x00A0, so the repeated write
    // at the end goes through.
    connect(sim.get(), &SimulatedUnit::requestReceived, this, [this, &denied](const QByteArray &p) {
        if (!denied && isCommand(p, memory::kWriteMemory, 0x00A0)) {
            denied = true;
            sim->addFault({FaultKind::Deny});
        }
    });
    click(QStringLiteral("cmdWriteChannelNames"));

    QCOMPARE(prompts->texts(), QStringList{"Denied due to privilege settings"});
    QCOMPARE(status(), QStringLiteral("Writing outlet name 3 of 14") + kDeniedText);
    // Main, Backup, outlets 1 and 2, and the refused outlet 3 make five writes.
    QCOMPARE(writes().size(), 5);
    // Blocks before the refused one stay written; none after it was sent.
    QCOMPARE(blockInUnit(outlet(2)).left(8), QByteArray("OUT2    "));
    // Still erased: the refused write changed nothing in the unit.
    QCOMPARE(blockInUnit(outlet(3)), QByteArray(16, char(0xFF)));
    QCOMPARE(blockInUnit(outlet(4)), QByteArray(16, char(0xFF)));
    // Editable again, so the write can be repeated.
    for (const char *c : {"fraInletNames", "fraOutletNames", "cmdWriteChannelNames", "cmdReadChannelNames",
                          "cmdResetEthernet", "cmdHelp"})
        QVERIFY2(enabled(c), c);
    for (int i = 0; i < 6; ++i)
        QVERIFY(tabEnabled(i));
    // Repeating the write after the denial sends every block and completes.
    click(QStringLiteral("cmdWriteChannelNames"));
    QCOMPARE(status(), QStringLiteral("Writing names complete"));
    QCOMPARE(blockInUnit(outlet(14)).left(8), QByteArray("OUT14   "));
}

void TestChannelNames::backupRowByUnitType_data()
{
    QTest::addColumn<SimUnitType>("type");
    QTest::addColumn<bool>("shown");
    QTest::newRow("single inlet") << SimUnitType::SingleInlet << false;
    QTest::newRow("two inlets") << SimUnitType::TwoInlet << true;
    QTest::newRow("changeover") << SimUnitType::Changeover << true;
}

void TestChannelNames::backupRowByUnitType()
{
    QFETCH(SimUnitType, type);
    QFETCH(bool, shown);
    // Before any connection, the Backup row is hidden for every unit type.
    for (const char *c : {"lblBackup", "txtBackupUpper", "txtBackupLower"})
        QVERIFY2(w<QWidget>(c)->isHidden(), c);
    // The unit type is set before connecting, so the page sees it when it opens.
    setSimUnitType(*sim, type);
    putBlock(kBackupBlock, QByteArray("SPARE   FEED    "));
    connectAndOpen();
    for (const char *c : {"lblBackup", "txtBackupUpper", "txtBackupLower"})
        QCOMPARE(w<QWidget>(c)->isVisible(), shown);
    QVERIFY(w<QWidget>("txtMainUpper")->isVisible());

    // Shown or not, the Backup block is read and written like the others.
    readNames();
    QCOMPARE(text("txtBackupUpper"), QStringLiteral("SPARE"));
    // Set from code, which works even when the row is hidden.
    page()->setName(kBackupBlock, {QStringLiteral("B"), QStringLiteral("C")});
    sim->clearReceived();
    click(QStringLiteral("cmdWriteChannelNames"));
    // Backup is the second block written, right after Main, at 0x0070.
    QVERIFY(isCommand(writes().at(1), memory::kWriteMemory, 0x0070));
    QCOMPARE(blockInUnit(kBackupBlock), QByteArray("B       C       "));

    // A single-inlet unit read after a two-inlet one hides the row again.
    click(QStringLiteral("cmdDisconnect"));
    setSimUnitType(*sim, SimUnitType::SingleInlet);
    click(QStringLiteral("cmdConnect"));
    QTRY_VERIFY(enabled("cmdReadNetworkSettings"));
    click(QStringLiteral("cmdReadNetworkSettings"));
    QCOMPARE(status(), QStringLiteral("Reading memory complete."));
    window->tabs()->setCurrentIndex(int(Tab::ChannelNames));
    QVERIFY(w<QWidget>("lblBackup")->isHidden());
    // The settings read offers the names' read again, not their write.
    QVERIFY(enabled("cmdReadChannelNames"));
    QVERIFY(!enabled("cmdWriteChannelNames"));
}

void TestChannelNames::notConnectedSendsNothing()
{
    connectAndOpen();
    readNames();
    // The link is gone, but the poll has not yet turned that into a disconnect.
    window->pollTimer()->stop();
    sim->closeConnection();
    QTRY_VERIFY(!window->link().isConnected());
    sim->clearReceived();
    type(QStringLiteral("txtMainUpper"), QStringLiteral("KEPT"));
    for (const char *button : {"cmdWriteChannelNames", "cmdReadChannelNames"}) {
        // The status is cleared before each click, so each button must write "Not connected"
        // itself.
        window->setMemoryStatus(QString());
        click(QString::fromLatin1(button));
        QCOMPARE(status(), QStringLiteral("Not connected"));
    }
    QVERIFY(sim->received().isEmpty());
    // The refused write leaves both the typed text and the read state in place.
    QCOMPARE(text("txtMainUpper"), QStringLiteral("KEPT"));
    QVERIFY(page()->ChannelNamesRead());
    for (const char *c : {"cmdWriteChannelNames", "cmdReadChannelNames", "fraInletNames"})
        QVERIFY2(enabled(c), c);
}

void TestChannelNames::disconnectDuringTransaction_data()
{
    QTest::addColumn<bool>("duringWrite");
    QTest::addColumn<bool>("farEnd");
    QTest::newRow("read, Disconnect clicked") << false << false;
    QTest::newRow("read, unit closes") << false << true;
    QTest::newRow("write, Disconnect clicked") << true << false;
    QTest::newRow("write, unit closes") << true << true;
}

void TestChannelNames::disconnectDuringTransaction()
{
    QFETCH(bool, duringWrite);
    QFETCH(bool, farEnd);
    connectAndOpen();
    // A write needs the names read first; a read test starts from the unread page.
    if (duringWrite)
        readNames();
    const quint8 code = duringWrite ? memory::kWriteMemory : memory::kReadMemory;
    connect(sim.get(), &SimulatedUnit::requestReceived, this, [this, code, farEnd](const QByteArray &p) {
        // Acts only on the request for outlet 6 at 0x00D0, so the transaction is cut off part way.
        if (!isCommand(p, code, 0x00D0))
            return;
        if (farEnd) {
            sim->addFault({FaultKind::Close});
        } else {
            // With the unit silent, the transaction waits for a reply. The Disconnect click is
            // queued with a zero timer so it runs from the event loop after this signal handler
            // returns.
            sim->addFault({FaultKind::Silence});
            QTimer::singleShot(0, window.get(), [this] { click(QStringLiteral("cmdDisconnect")); });
        }
    });
    click(duringWrite ? QStringLiteral("cmdWriteChannelNames") : QStringLiteral("cmdReadChannelNames"));
    // Polls until the window has handled the disconnect, whichever side caused it.
    QTRY_VERIFY(window->Disconnected());

    QVERIFY(isCommand(payloads().last(), code, 0x00D0));
    QVERIFY(!page()->ChannelNamesRead());
    // After a disconnect, all nine tab indexes are disabled.
    for (int i = 0; i < 9; ++i)
        QVERIFY(!tabEnabled(i));
    for (const char *c : {"cmdReadChannelNames", "cmdWriteChannelNames", "cmdResetEthernet",
                          "fraInletNames", "fraOutletNames"})
        QVERIFY2(!enabled(c), c);
    // The disconnect unlocks Help, which the cut-off transaction had locked.
    QVERIFY(enabled("cmdHelp"));
    // The disconnect blanks the name boxes.
    QCOMPARE(text("txtMainUpper"), QString());
    QVERIFY(!BusyCursor::isSet());
}

void TestChannelNames::readWithoutWritePermission()
{
    // Connected, but the settings read that grants write permission has not run.
    type(QStringLiteral("txtCurrentIPAddress"), QStringLiteral("127.0.0.1"));
    type(QStringLiteral("txtCurrentPort"), QString::number(sim->port()));
    click(QStringLiteral("cmdConnect"));
    QTRY_VERIFY(window->link().isConnected());
    putBlock(kMainBlock, QByteArray("MAIN    INLET   "));
    // The slot is called directly, so the read runs whatever state the Read button is in.
    page()->cmdReadChannelNames_Click();
    QCOMPARE(status(), QStringLiteral("Reading channel names complete"));
    QCOMPARE(text("txtMainLower"), QStringLiteral("INLET"));
    QVERIFY(!page()->ChannelNamesRead());
    for (const char *c : {"cmdWriteChannelNames", "fraInletNames", "cmdResetEthernet"})
        QVERIFY2(!enabled(c), c);
    // With no write permission, a completed read leaves no frames queued for enabling.
    QVERIFY(page()->framesToEnable().isEmpty());
}

void TestChannelNames::tabGatingAndDisconnect()
{
    connectAndOpen();
    // Write permission alone opens nothing before the names are read.
    window->tabs()->setCurrentIndex(0);
    window->tabs()->setCurrentIndex(int(Tab::ChannelNames));
    for (const QString &f : kFrames)
        QVERIFY(!enabled(f));
    readNames();
    // Frames are off while another tab is current, and are enabled again on return once the names
    // are read.
    window->tabs()->setCurrentIndex(0);
    for (const QString &f : kFrames)
        QVERIFY(!enabled(f));
    window->tabs()->setCurrentIndex(int(Tab::ChannelNames));
    for (const QString &f : kFrames)
        QVERIFY(enabled(f));
    QCOMPARE(QApplication::focusWidget(), box("txtMainUpper"));

    type(QStringLiteral("txtOutLower_4"), QStringLiteral("X"));
    // A disconnect after an edit clears every block's name and the read state.
    click(QStringLiteral("cmdDisconnect"));
    QVERIFY(!page()->ChannelNamesRead());
    for (int b = 0; b < kBlockCount; ++b)
        QCOMPARE(page()->name(b), NameLines());
    for (const char *c : {"cmdReadChannelNames", "cmdWriteChannelNames", "fraInletNames", "fraOutletNames",
                          "lblMain", "lblOut_4"})
        QVERIFY2(!enabled(c), c);
}

void TestChannelNames::blankedPageIsNotWritten_data()
{
    QTest::addColumn<QString>("blankedBy");
    QTest::newRow("a second network read") << "network read";
    QTest::newRow("a read of the names that fails") << "failed read";
}

void TestChannelNames::blankedPageIsNotWritten()
{
    // Names read and offered for writing, then blanked: the blank boxes are
    // not written until the names have been read again.
    QFETCH(QString, blankedBy);
    for (int b = 0; b < kBlockCount; ++b)
        putBlock(b, QByteArray("NAME    LINE TWO"));
    connectAndOpen();
    readNames();
    QVERIFY(enabled("cmdWriteChannelNames"));
    // A second settings read blanks the name boxes and the read state.
    if (blankedBy == QLatin1String("network read")) {
        window->tabs()->setCurrentIndex(int(Tab::NetworkSettings));
        click(QStringLiteral("cmdReadNetworkSettings"));
        QCOMPARE(status(), QStringLiteral("Reading memory complete."));
        QCOMPARE(text("txtMainUpper"), QString());
    } else {
        prompts->clear();
        const QMetaObject::Connection deny =
            connect(sim.get(), &SimulatedUnit::requestReceived, this, [this](const QByteArray &p) {
                // Denies the Backup read at 0x0070, the second block, so only Main has been filled
                // when the read stops.
                if (isCommand(p, memory::kReadMemory, 0x0070))
                    sim->addFault({FaultKind::Deny});
            });
        readNames();
        // Removed so the later read of the names is not denied again.
        disconnect(deny);
        QCOMPARE(prompts->texts(), QStringList{"Denied due to privilege settings"});
        QCOMPARE(status(), QStringLiteral("Reading inlet name(s)") + kDeniedText);
        QCOMPARE(text("txtMainUpper"), QStringLiteral("NAME"));
        QCOMPARE(text("txtOutUpper_0"), QString());
    }

    // Back on the page, its write sends nothing.
    window->tabs()->setCurrentIndex(int(Tab::NetworkSettings));
    window->tabs()->setCurrentIndex(int(Tab::ChannelNames));
    const QByteArray before = sim->memory(Processor::Display);
    sim->clearReceived();
    // Cleared so the status check below sees the refusal text produced by the handler call.
    window->setMemoryStatus(QString());
    // The Write button is disabled here, so this click does nothing.
    click(QStringLiteral("cmdWriteChannelNames"));
    QVERIFY(writes().isEmpty());
    // Nor does a write click that waited in line and runs its handler itself.
    page()->cmdWriteChannelNames_Click();
    QVERIFY(writes().isEmpty());
    QCOMPARE(sim->memory(Processor::Display), before);
    // It says so, where the user looks.
    QCOMPARE(status(), channelnames::kWriteRefusedUnreadText);
    QVERIFY(!enabled("cmdWriteChannelNames"));
    QVERIFY(enabled("cmdReadChannelNames"));
    for (const QString &f : kFrames)
        QVERIFY2(!enabled(f), qPrintable(f));
    QVERIFY(!page()->ChannelNamesRead());

    // Read again, the names may be written again.
    readNames();
    QCOMPARE(text("txtOutUpper_13"), QStringLiteral("NAME"));
    QVERIFY(page()->ChannelNamesRead());
    for (const char *c : {"cmdWriteChannelNames", "fraInletNames", "fraOutletNames"})
        QVERIFY2(enabled(c), c);
    type(QStringLiteral("txtOutUpper_13"), QStringLiteral("LAST"));
    click(QStringLiteral("cmdWriteChannelNames"));
    QCOMPARE(status(), QStringLiteral("Writing names complete"));
    QCOMPARE(blockInUnit(outlet(14)), QByteArray("LAST    LINE TWO"));
    // Main still holds what was read, so the write sent back every block unchanged except outlet
    // 14.
    QCOMPARE(blockInUnit(kMainBlock), QByteArray("NAME    LINE TWO"));
}

void TestChannelNames::typingLimitAndNamesApi()
{
    connectAndOpen();
    readNames();
    // Typing stops at eight characters; text set from code is not cut.
    type(QStringLiteral("txtOutUpper_2"), QStringLiteral("ABCDEFGHIJ"));
    QCOMPARE(text("txtOutUpper_2"), QStringLiteral("ABCDEFGH"));
    QVERIFY(prompts->beeps > 0);

    ChannelNames names;
    names.main = {QStringLiteral("M1"), QStringLiteral("M2")};
    names.backup = {QStringLiteral("B1"), QStringLiteral("B2")};
    for (int i = 0; i < kOutletCount; ++i)
        names.outlet[size_t(i)] = {QStringLiteral("U%1").arg(i), QStringLiteral("L%1").arg(i)};
    // Text set from code may exceed eight characters; the box keeps it and only the write cuts it.
    names.outlet[13].lower = QStringLiteral("LONGER THAN 8");
    page()->setNames(names);
    QCOMPARE(page()->names(), names);
    QCOMPARE(text("txtBackupLower"), QStringLiteral("B2"));
    QCOMPARE(text("txtOutLower_13"), QStringLiteral("LONGER THAN 8"));
    QCOMPARE(page()->name(outlet(1)), (NameLines{QStringLiteral("U0"), QStringLiteral("L0")}));
    click(QStringLiteral("cmdWriteChannelNames"));
    // The lower line is cut to eight bytes when written: "LONGER THAN 8" becomes "LONGER T".
    QCOMPARE(blockInUnit(outlet(14)), QByteArray("U13     LONGER T"));
}

QTEST_MAIN(TestChannelNames)
#include "tst_channelnames.moc"
