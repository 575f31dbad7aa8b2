// The macro editor against the simulated unit on loopback: the program
// download and upload with their exact frames, failures that leave the
// program as it was, the trigger and name reads, the status display by unit
// type and blink phase, the trace of a moving program counter and the go-to.
// The main window is a recording host with a real link, except where the
// reads must land in the real pages.
#include "app/frmmainform.h"
#include "app/macroeditorlink.h"
#include "link/hexhelpers.h"
#include "link/memory.h"
#include "link/statusrecord.h"
#include "link/unitlink.h"
#include "macro/frmscriptedit.h"
#include "macro/macrofile.h"
#include "macro/unitpicture.h"
#include "power/channelnamespage.h"
#include "power/macrotriggerspage.h"
#include "settings/networkpage.h"
#include "sim/statushandlers.h"
#include "support/bytes.h"
#include "support/controls.h"
#include "support/fakeeditorhost.h"
#include "support/replytimeout.h"
#include "support/watchdog.h"
#include "support/windowfixture.h"
#include "ui/busycursor.h"
#include "ui/statuswords.h"
#include "ui/transaction.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>
#include <utility>

using macro::MacroMemory;
using Fault = SimulatedUnit::Fault;
using FaultKind = SimulatedUnit::FaultKind;
using Processor = SimulatedUnit::Processor;
using SimReply = SimulatedUnit::Reply;

namespace {

constexpr quint8 kReadMemory = 0x11;
constexpr quint8 kWriteMemory = 0x12;
constexpr quint8 kGoto = 0x61;
constexpr int kNoFault = -1;
// Stands for a reply that passes the echo test but is short of data.
constexpr int kShortReply = -2;

const QColor kGreen(0, 255, 0);
const QColor kRedFace(255, 0, 0);
const QColor kLightGreen(192, 255, 192);
const QColor kLightRed(255, 128, 128);

const QString kDownloadCompleted = QStringLiteral("Download completed.");
const QString kUploadRefused = QStringLiteral("Nothing uploaded: the editor holds no whole program.");

quint16 addressOf(const QByteArray &payload)
{
    return quint16((quint8(payload.at(2)) << 8) | quint8(payload.at(3)));
}

// A ReadMemory that answers `shortAt` with eight bytes too few.
SimReply readMemoryShortAt(SimulatedUnit &unit, Processor proc, const QByteArray &payload, int shortAt)
{
    const int address = addressOf(payload);
    const int count = quint8(payload.at(4));
    SimReply r;
    r.data = unit.memory(proc).mid(address, address == shortAt ? count - 8 : count);
    return r;
}

QByteArray triggerRecord(const QByteArray &name, quint8 page, quint8 address)
{
    return name.leftJustified(14, ' ', true) + char(page) + char(address);
}

QByteArray nameBlock(const QByteArray &upper, const QByteArray &lower)
{
    return upper.leftJustified(8, ' ', true) + lower.leftJustified(8, ' ', true);
}

// The unit's program area (relay 0x20 to 0xFF): every byte value differs
// from its neighbours, DLE bytes among them; lines 0x00 to 0x0F hold 0xEE.
QByteArray unitProgram()
{
    QByteArray p(0x100, char(0xEE));
    for (int i = 0x20; i < 0x100; ++i)
        p[i] = char((i * 37 + 11) & 0xFF);
    p[0x24] = 0x10;
    p[0x25] = 0x10;
    p[0xF0] = 0x10;
    return p;
}

macro::MacroTriggers filledTriggers()
{
    macro::MacroTriggers t;
    for (int k = 0; k < 8; ++k)
        t[size_t(k)] = {QStringLiteral("Box %1").arg(k), QStringLiteral("0"), QStringLiteral("2%1").arg(k), true};
    return t;
}

} // namespace

class TestMacroTransfer : public QObject, public WindowFixture
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void downloadFrames();
    void downloadReadsTriggersAndNames();
    void downloadFails_data();
    void downloadFails();
    void openingStopsAtFirstFailure_data();
    void openingStopsAtFirstFailure();
    void uploadOnlyOfWholeProgram_data();
    void uploadOnlyOfWholeProgram();
    void uploadFrames();
    void uploadFails_data();
    void uploadFails();
    void notConnected_data();
    void notConnected();
    void pauseKeepsItsConnection_data();
    void pauseKeepsItsConnection();

    void statusDisplay_data();
    void statusDisplay();
    void outletButtonsWhileLocked();
    void statusTicks();
    void statusReadsInBackground_data();
    void statusReadsInBackground();
    void traceFollowsUnit();
    void clickDuringStatusRead_data();
    void clickDuringStatusRead();
    void transfersDuringStatusReadRunInOrder();
    void clickDuringOpening();

    void goTo_data();
    void goTo();
    void goToGuardedAsTransfer();

    void readsLandInMainWindow_data();
    void readsLandInMainWindow();
    void connectionEndsWithEditorOpen_data();
    void connectionEndsWithEditorOpen();
    void openingKeepsTypedEdits();
    void downloadKeepsLoadedTriggers_data();
    void downloadKeepsLoadedTriggers();
    void incompleteReadIsReadAgain_data();
    void incompleteReadIsReadAgain();
    void editorSaysHowTheConnectionEnded_data();
    void editorSaysHowTheConnectionEnded();
    void openedAsTheLinkGoes();
    void loadedTriggersSavedAfterTheEnd();

private:
    template <typename T> T *w(const QString &name) const { return control<T>(editor.get(), name); }
    QString status() const { return w<QLabel>("lblTopStatus")->text(); }
    void click(const QString &name) { QTest::mouseClick(w<QAbstractButton>(name), Qt::LeftButton); }
    QColor face(const QString &name) const { return w<QPushButton>(name)->palette().color(QPalette::Button); }
    QColor neutral(const QString &name) const
    {
        return QApplication::palette(w<QPushButton>(name)).color(QPalette::Button);
    }
    int led(int j) const { return w<macro::LedPicture>(QStringLiteral("pbLED_%1").arg(j))->picture(); }
    QList<QByteArray> sent(quint8 code) const;
    QList<QByteArray> sentRaw(quint8 code) const;
    void connectHost();
    void open(const QString &unitType = QString());
    // The unit does `kind` to the `nth` request (from 1) with `code`, and to
    // the `count` - 1 of that code after it.
    void faultOn(quint8 code, int nth, int kind, int count = 1);
    void typeGoTo(const QString &text);
    // The real window connected to a unit with seven named triggers, an
    // erased eighth (FF), sixteen names and a program; write permission read.
    void connectWindow();
    // The Macro Triggers page's read, as the user clicks it.
    void readTriggersOnPage();
    // SAVE FILE to `path` after the connection ended: STANDARD SETTINGS
    // first when the editor holds no program. The triggers the file holds.
    std::optional<macro::MacroTriggers> saveAfterTheEnd(const QString &path);
    QString windowStatus() const { return control<QLabel>(window.get(), QStringLiteral("lblMemoryBlock"))->text(); }
    // The editor opened over the real window's pages as Edit Macro opens
    // it, and closed as the window closes it.
    void openFromWindow();
    void closeToWindow();
    MacroTriggersPage *windowTriggers() const
    {
        return qobject_cast<MacroTriggersPage *>(window->page(Tab::MacroTriggers));
    }
    ChannelNamesPage *windowNames() const { return qobject_cast<ChannelNamesPage *>(window->page(Tab::ChannelNames)); }
    bool windowEnabled(const QString &name) const { return control<QWidget>(window.get(), name)->isEnabled(); }
    // The triggers as the unit holds them, shown as a read shows them.
    macrotriggers::MacroTriggerList unitTriggers();
    // The ReadMemory requests for trigger records and for name blocks.
    int triggerReads() const;
    int nameReads() const;

    Pages windowPages;
    std::unique_ptr<MacroEditorLink> windowLink;
    std::unique_ptr<FakeEditorHost> host;
    std::unique_ptr<frmScriptEdit> editor;
    std::unique_ptr<Watchdog> watchdog;
    QString replyTimeout; // what the host's time-out field holds
};

void TestMacroTransfer::init()
{
    watchdog = std::make_unique<Watchdog>(30000, QByteArray("hung in ") + QTest::currentTestFunction());
    sim = makeSimulatedUnit();
    QVERIFY(sim->listen());
    sim->memory(Processor::Relay).replace(0, 0x100, unitProgram());
    host = std::make_unique<FakeEditorHost>();
    host->triggers = filledTriggers();
    for (int b = 0; b < FakeEditorHost::kNameBlockCount; ++b)
        host->names[size_t(b)] = {QStringLiteral("Up %1").arg(b), QStringLiteral("Lo %1").arg(b)};
    replyTimeout = kReplyTimeout;
    timeOutSilencedRequestsQuickly(host->unitLink, *sim, [this] { return replyTimeout; });
}

void TestMacroTransfer::cleanup()
{
    editor.reset();
    windowLink.reset();
    host.reset();
    closeWindow();
    BusyCursor::restore();
    watchdog.reset();
}

QList<QByteArray> TestMacroTransfer::sent(quint8 code) const
{
    QList<QByteArray> out;
    for (const auto &f : sim->received())
        if (f.payload.size() >= 2 && quint8(f.payload.at(1)) == code)
            out.append(f.payload);
    return out;
}

QList<QByteArray> TestMacroTransfer::sentRaw(quint8 code) const
{
    QList<QByteArray> out;
    for (const auto &f : sim->received())
        if (f.payload.size() >= 2 && quint8(f.payload.at(1)) == code)
            out.append(f.raw);
    return out;
}

void TestMacroTransfer::connectHost()
{
    host->unitLink.connectToUnit(QStringLiteral("127.0.0.1"), QString::number(sim->port()));
    QTRY_VERIFY(host->unitLink.isConnected());
    QTRY_VERIFY(sim->hasClient());
}

void TestMacroTransfer::open(const QString &unitType)
{
    host->unitTypeCode = unitType;
    editor = std::make_unique<frmScriptEdit>(*host);
    editor->show();
    QVERIFY(QTest::qWaitForWindowExposed(editor.get()));
    // The opening sequence ends with the download and the status poll.
    QTRY_VERIFY_WITH_TIMEOUT(editor->timUpdate()->isActive() && !editor->isBusy(), 10000);
}

void TestMacroTransfer::faultOn(quint8 code, int nth, int kind, int count)
{
    if (kind == kNoFault)
        return;
    // The fault is in place before its request is sent, so a request it
    // leaves unanswered times out quickly (see timeOutSilencedRequestsQuickly).
    if (nth <= 1) {
        sim->addFault({.kind = FaultKind(kind), .count = count, .match = SimulatedUnit::withCode(code)});
        return;
    }
    auto seen = std::make_shared<int>(0);
    connect(sim.get(), &SimulatedUnit::requestReceived, sim.get(), [this, code, nth, kind, count, seen](const QByteArray &p) {
        if (p.size() < 2 || quint8(p.at(1)) != code || ++*seen != nth - 1)
            return;
        // Armed by the request before it, which it must not take itself.
        sim->addFault({.kind = FaultKind(kind), .count = count, .match = [code, previous = p](const QByteArray &q) {
                           return q.size() >= 2 && quint8(q.at(1)) == code && q != previous;
                       }});
    });
}

void TestMacroTransfer::typeGoTo(const QString &text)
{
    QLineEdit *box = w<QLineEdit>("txtGoTo");
    box->setFocus(Qt::TabFocusReason);
    box->selectAll();
    if (text.isEmpty())
        QTest::keyClick(box, Qt::Key_Delete);
    else
        QTest::keyClicks(box, text);
}

// ---- Download and upload ---------------------------------------------------------

void TestMacroTransfer::downloadFrames()
{
    connectHost();
    // The status texts as each block is asked for.
    QStringList texts;
    connect(sim.get(), &SimulatedUnit::requestReceived, this, [this, &texts](const QByteArray &p) {
        if (editor && quint8(p.at(1)) == kReadMemory)
            texts.append(status());
    });
    sim->area<StatusArea>().status.macroLine = 0x40;
    open();

    // Triggers and names held whole: none is read; the labels copy the boxes.
    QCOMPARE(status(), QStringLiteral("Download completed."));
    const QList<QByteArray> reads = sent(kReadMemory);
    QCOMPARE(reads.size(), 14);
    for (int k = 0; k < 14; ++k)
        QCOMPARE(reads[k], memory::readMemoryPayload(250, quint16(0x20 + 16 * k), 16));
    // The count 0x10 goes doubled; the checksum counts it once.
    QCOMPARE(sentRaw(kReadMemory).first(), hex("10 02 FA 11 00 20 10 10 3B 10 03"));
    QCOMPARE(texts.first(), QStringLiteral("Downloading unit macro program 12%"));
    QCOMPARE(texts.last(), QStringLiteral("Downloading unit macro program 96%"));
    QCOMPARE(texts, QStringList({"Downloading unit macro program 12%", "Downloading unit macro program 19%",
                                 "Downloading unit macro program 25%", "Downloading unit macro program 32%",
                                 "Downloading unit macro program 38%", "Downloading unit macro program 44%",
                                 "Downloading unit macro program 51%", "Downloading unit macro program 57%",
                                 "Downloading unit macro program 64%", "Downloading unit macro program 70%",
                                 "Downloading unit macro program 76%", "Downloading unit macro program 83%",
                                 "Downloading unit macro program 89%", "Downloading unit macro program 96%"}));
    const QByteArray program = unitProgram();
    for (int i = 0x20; i < 0x100; ++i)
        QCOMPARE(editor->memory().byte(i), quint8(program[i]));
    // Lines 0x00 to 0x0F are never read.
    for (int i = 0; i < 0x20; ++i)
        QCOMPARE(editor->memory().byte(i), quint8(0));
    QCOMPARE(w<QLabel>("lblDesi_101")->text(), QStringLiteral("Up 2"));
    QCOMPARE(w<QLabel>("lblDesi_214")->text(), QStringLiteral("Lo 15"));
    QCOMPARE(w<QLabel>("lblDesi_115")->text(), QStringLiteral("Up 0"));
    QCOMPARE(w<QLabel>("lblDesi_216")->text(), QStringLiteral("Lo 1"));
    // The opening's status read returns the list to line 0x10, whatever the unit runs.
    QCOMPARE(w<QScrollBar>("scrListScroll")->value(), 0x10);
    QCOMPARE(editor->TracePosition(), quint8(0x10));
    QCOMPARE(face("cmdDownload"), kGreen);

    // A second download, by the button, after edits: lines below 0x10 and
    // the image above the program stay; the edits are gone and so is the flag.
    click(QStringLiteral("cmdInsertCommand_1"));
    QVERIFY(editor->UnsavedChanges());
    editor->memory().setLine(0x05, 0x12, 0x34);
    editor->memory().setByte(0x1FF, 0x56);
    w<QCheckBox>("chkTrace")->setChecked(true);
    sim->clearReceived();
    texts.clear();
    bool checked = false;
    QTimer::singleShot(200, this, [&] {
        // Inside the pause before the first block: locked, polls stopped,
        // not closable.
        checked = true;
        QVERIFY(sent(kReadMemory).isEmpty());
        QVERIFY(!w<QPushButton>("cmdUpload")->isEnabled());
        QVERIFY(!w<QCheckBox>("chkTrace")->isEnabled());
        QVERIFY(!editor->timUpdate()->isActive());
        QVERIFY(!editor->timTrace()->isActive());
        editor->close();
        QVERIFY(editor->isVisible());
    });
    click(QStringLiteral("cmdDownload"));
    QVERIFY(checked);
    QCOMPARE(sent(kReadMemory).size(), 14);
    QCOMPARE(status(), QStringLiteral("Download completed."));
    QCOMPARE(editor->memory().opcode(0x10), quint8(program[0x20]));
    QCOMPARE(editor->memory().opcode(0x05), quint8(0x12));
    QCOMPARE(editor->memory().byte(0x1FF), quint8(0x56));
    QVERIFY(!editor->UnsavedChanges());
    QVERIFY(!w<QCheckBox>("chkTrace")->isChecked());
    QVERIFY(editor->timUpdate()->isActive());
    QVERIFY(!editor->timTrace()->isActive());
    QVERIFY(w<QPushButton>("cmdUpload")->isEnabled());
    // Green for a second, then neutral again.
    QCOMPARE(face("cmdDownload"), kGreen);
    QCOMPARE(face("cmdUpload"), neutral("cmdUpload"));
    QTRY_COMPARE_WITH_TIMEOUT(face("cmdDownload"), neutral("cmdDownload"), 2000);
}

void TestMacroTransfer::downloadReadsTriggersAndNames()
{
    // Another unit ID: the program from its relay, names and triggers from
    // its display processor. The main window holds neither the triggers nor
    // the names whole: all eight and all sixteen are read.
    sim->setUnitId(15);
    host->unitLink.selectUnitId(15);
    host->triggersHeld = false;
    host->namesHeld = false;
    host->names = {};
    QByteArray &display = sim->memory(Processor::Display);
    for (int k = 0; k < 8; ++k)
        display.replace(0x200 + 16 * k, 16, triggerRecord("Unit trig " + QByteArray::number(k), quint8(k), 0x30));
    display.replace(0x60, 16, nameBlock("Mains", "Feed A"));
    display.replace(0x70, 16, nameBlock("Backup", "Feed B"));
    for (int n = 1; n <= 14; ++n)
        display.replace(0x80 + 16 * (n - 1), 16, nameBlock("Out " + QByteArray::number(n), "Rack"));
    connectHost();
    QStringList texts;
    connect(sim.get(), &SimulatedUnit::requestReceived, this, [this, &texts](const QByteArray &p) {
        if (editor && quint8(p.at(1)) == kReadMemory)
            texts.append(status());
    });
    open(QStringLiteral("JXV"));
    QCOMPARE(status(), QStringLiteral("Download completed."));

    const QList<QByteArray> reads = sent(kReadMemory);
    QCOMPARE(reads.size(), 8 + 16 + 14);
    for (int k = 0; k < 8; ++k)
        QCOMPARE(reads[k], memory::readMemoryPayload(143, quint16(0x200 + 16 * k), 16));
    for (int b = 0; b < 16; ++b)
        QCOMPARE(reads[8 + b], memory::readMemoryPayload(143, quint16(0x60 + 16 * b), 16));
    // Outlet 7 at 0x00E0, 9 at 0x0100, 14 at 0x0150.
    QCOMPARE(addressOf(reads[8 + 8]), quint16(0x00E0));
    QCOMPARE(addressOf(reads[8 + 10]), quint16(0x0100));
    QCOMPARE(addressOf(reads[8 + 15]), quint16(0x0150));
    for (int k = 0; k < 14; ++k)
        QCOMPARE(reads[24 + k], memory::readMemoryPayload(15, quint16(0x20 + 16 * k), 16));
    // Block 0xE0 of relay 15 sums to 0x10: the checksum goes doubled.
    QCOMPARE(sentRaw(kReadMemory)[24 + 12], hex("10 02 0F 11 00 E0 10 10 10 10 10 03"));
    QCOMPARE(editor->memory().opcode(0x78), quint8(unitProgram()[0xF0]));

    QCOMPARE(texts[0], QStringLiteral("Reading Macro Trigger Name 1 of 8"));
    QCOMPARE(texts[7], QStringLiteral("Reading Macro Trigger Name 8 of 8"));
    QCOMPARE(texts[8], QStringLiteral("Reading inlet name(s)"));
    QCOMPARE(texts[9], QStringLiteral("Reading inlet name(s)"));
    QCOMPARE(texts[10], QStringLiteral("Reading outlet name 1 of 14"));
    QCOMPARE(texts[23], QStringLiteral("Reading outlet name 14 of 14"));

    for (int k = 0; k < 8; ++k)
        QCOMPARE(host->triggers[size_t(k)].name, QStringLiteral("Unit trig %1").arg(k));
    QCOMPARE(host->names[0].upper, QStringLiteral("Mains"));
    QCOMPARE(host->names[15].upper, QStringLiteral("Out 14"));
    QCOMPARE(w<QLabel>("lblDesi_115")->text(), QStringLiteral("Mains"));
    QCOMPARE(w<QLabel>("lblDesi_216")->text(), QStringLiteral("Feed B"));
    QCOMPARE(w<QLabel>("lblDesi_101")->text(), QStringLiteral("Out 1"));
    QCOMPARE(w<QLabel>("lblDesi_214")->text(), QStringLiteral("Rack"));
    QCOMPARE(host->triggersReadCalls, 1);
    QCOMPARE(host->namesReadCalls, 1);
}

void TestMacroTransfer::downloadFails_data()
{
    QTest::addColumn<int>("fault");
    QTest::addColumn<QStringList>("messages");
    QTest::newRow("denied") << int(FaultKind::Deny) << QStringList{QStringLiteral("Denied due to privilege settings")};
    QTest::newRow("no reply") << int(FaultKind::Silence) << QStringList{};
    QTest::newRow("reply short of data") << kShortReply << QStringList{};
    QTest::newRow("connection closed") << int(FaultKind::Close) << QStringList{};
}

void TestMacroTransfer::downloadFails()
{
    QFETCH(int, fault);
    QFETCH(QStringList, messages);
    connectHost();
    open();
    // The image as the user left it, edits and all.
    for (int i = 0; i < 0x100; ++i)
        editor->memory().setByte(i, quint8(i ^ 0x5A));
    click(QStringLiteral("cmdInsertCommand_1"));
    const MacroMemory before = editor->memory();
    sim->clearReceived();
    host->recorder.clear();
    if (fault == kShortReply)
        sim->setHandler(kReadMemory, [](SimulatedUnit &u, Processor p, const QByteArray &payload) {
            return readMemoryShortAt(u, p, payload, 0x60);
        });
    else
        faultOn(kReadMemory, 5, fault);
    // The opening download's colour reset falls due during this one.
    QVERIFY(editor->timUDColour()->isActive());
    QTest::qWait(700);

    click(QStringLiteral("cmdDownload"));
    // Block 5 failed: nothing after it was asked for, nothing of it kept.
    QCOMPARE(sent(kReadMemory).size(), 5);
    const QString progress = QStringLiteral("Downloading unit macro program 38%");
    // A lost link is no reply the runner words: the editor names the block
    // and why.
    QCOMPARE(status(), FaultKind(fault) == FaultKind::Close
                           ? QStringLiteral("Download failed at block 5 of 14: the unit closed the connection")
                           : failedLine(progress, FaultKind(fault)));
    QCOMPARE(editor->memory(), before);
    QVERIFY(editor->UnsavedChanges());
    // The program held before is still held and shown; it is offered for
    // upload while the connection lasts, and for saving in any case.
    const bool connected = FaultKind(fault) != FaultKind::Close;
    QVERIFY(editor->ProgramHeld());
    QCOMPARE(w<QLabel>("lblMem1_0")->text(), FunctionsAndSubs::ByteToHex(before.opcode(0x10)));
    QCOMPARE(w<QPushButton>("cmdUpload")->isEnabled(), connected);
    QVERIFY(w<QPushButton>("cmdSaveFile")->isEnabled());
    QCOMPARE(host->recorder.texts(), messages);
    QCOMPARE(face("cmdDownload"), kRedFace);
    // The window is usable again; what talks to the unit only while there
    // is a connection.
    QCOMPARE(w<QPushButton>("cmdDownload")->isEnabled(), connected);
    QVERIFY(w<QScrollBar>("scrListScroll")->isEnabled());
    QCOMPARE(editor->timUpdate()->isActive(), connected);
    QTRY_COMPARE_WITH_TIMEOUT(face("cmdDownload"), neutral("cmdDownload"), 2000);
}

void TestMacroTransfer::openingStopsAtFirstFailure_data()
{
    QTest::addColumn<int>("fault");
    QTest::addColumn<int>("nth");          // the opening's ReadMemory that fails, from 1
    QTest::addColumn<QString>("progress"); // its progress text
    const int silent = int(FaultKind::Silence);
    const int denied = int(FaultKind::Deny);
    auto row = [](const char *name, int fault, int nth, const char *progress) {
        QTest::newRow(name) << fault << nth << QString::fromLatin1(progress);
    };
    // Eight trigger records, two inlet and fourteen outlet name blocks, then
    // the program's fourteen blocks.
    row("trigger 3, no reply", silent, 3, "Reading Macro Trigger Name 3 of 8");
    row("trigger 8, denied", denied, 8, "Reading Macro Trigger Name 8 of 8");
    row("Main inlet name, no reply", silent, 9, "Reading inlet name(s)");
    row("Backup inlet name, no reply", silent, 10, "Reading inlet name(s)");
    row("outlet 5 name, no reply", silent, 15, "Reading outlet name 5 of 14");
    row("outlet 14 name, denied", denied, 24, "Reading outlet name 14 of 14");
    row("program block 5, no reply", silent, 29, "Downloading unit macro program 38%");
    row("program block 1, denied", denied, 25, "Downloading unit macro program 12%");
}

void TestMacroTransfer::openingStopsAtFirstFailure()
{
    QFETCH(int, fault);
    QFETCH(int, nth);
    QFETCH(QString, progress);
    // The main window holds no triggers or names: the opening reads them
    // before the program.
    host->triggersHeld = false;
    host->namesHeld = false;
    host->names = {};
    QByteArray &display = sim->memory(Processor::Display);
    for (int k = 0; k < 8; ++k)
        display.replace(0x200 + 16 * k, 16, triggerRecord("Unit trig " + QByteArray::number(k), 0, 0x30));
    display.replace(0x60, 16, nameBlock("Mains", "Feed A"));
    display.replace(0x70, 16, nameBlock("Backup", "Feed B"));
    for (int n = 1; n <= 14; ++n)
        display.replace(0x80 + 16 * (n - 1), 16, nameBlock("Out " + QByteArray::number(n), "Rack"));
    connectHost();
    faultOn(kReadMemory, nth, fault);
    open();

    // It stopped there: nothing after the failed read was asked for, and
    // the failure is what the status line says.
    QCOMPARE(sent(kReadMemory).size(), nth);
    QCOMPARE(status(), failedLine(progress, FaultKind(fault)));
    QVERIFY(sent(kWriteMemory).isEmpty());
    // Only what was read whole is offered for writing; names not reached
    // keep their design text.
    QCOMPARE(host->triggersReadCalls, nth > 8 ? 1 : 0);
    QCOMPARE(host->namesReadCalls, nth > 24 ? 1 : 0);
    QCOMPARE(w<QLabel>("lblDesi_114")->text(), nth > 24 ? QStringLiteral("Out 14") : QStringLiteral("X"));
    // No program came: none is shown and none can be uploaded; DOWNLOAD
    // tries again.
    QVERIFY(!editor->ProgramHeld());
    QCOMPARE(w<QLabel>("lblCommand_0")->text(), QStringLiteral("Not read"));
    QVERIFY(!w<QPushButton>("cmdUpload")->isEnabled());
    QVERIFY(w<QPushButton>("cmdDownload")->isEnabled());
    QVERIFY(editor->timUpdate()->isActive());

    click(QStringLiteral("cmdDownload"));
    QCOMPARE(status(), kDownloadCompleted);
    QVERIFY(editor->ProgramHeld());
    QCOMPARE(editor->memory().opcode(0x10), quint8(unitProgram()[0x20]));
    QVERIFY(w<QPushButton>("cmdUpload")->isEnabled());
}

void TestMacroTransfer::uploadOnlyOfWholeProgram_data()
{
    // What the editor is given after an opening whose program download got
    // no reply at block 5; empty when UPLOAD must not go.
    QTest::addColumn<QString>("given");
    QTest::addColumn<QByteArray>("program"); // relay 0x00 to 0xFF as uploaded
    const QByteArray none;
    QTest::newRow("nothing: UPLOAD reached by a call") << "none" << none;
    QTest::newRow("nothing: an UPLOAD click that waited in line") << "queued" << none;
    QTest::newRow("a DOWNLOAD that fails as well") << "failed download" << none;
    QTest::newRow("DOWNLOAD") << "download" << unitProgram();
    MacroMemory fromFile = MacroMemory::standardProgram();
    fromFile.setLine(0x7E, 0x01, 0x1A);
    QByteArray fileBytes;
    for (int i = 0; i < 0x100; ++i)
        fileBytes.append(char(fromFile.byte(i)));
    QTest::newRow("LOAD FILE") << "file" << fileBytes;
    QByteArray standard;
    for (int i = 0; i < 0x100; ++i)
        standard.append(char(MacroMemory::standardProgram().byte(i)));
    QTest::newRow("STANDARD SETTINGS") << "standard" << standard;
    QTest::newRow("CLEAR MEMORY") << "clear" << QByteArray(0x100, '\0');
}

void TestMacroTransfer::uploadOnlyOfWholeProgram()
{
    QFETCH(QString, given);
    QFETCH(QByteArray, program);
    connectHost();
    faultOn(kReadMemory, 5, int(FaultKind::Silence));
    open();
    QCOMPARE(status(), QStringLiteral("Downloading unit macro program 38%") + kNoReplyText);
    // The list shows no program rather than empty lines, and UPLOAD is not
    // offered.
    QVERIFY(!editor->ProgramHeld());
    QVERIFY(!editor->UnsavedChanges());
    for (int i = 0; i < 16; ++i) {
        QCOMPARE(w<QLabel>(QStringLiteral("lblMem1_%1").arg(i))->text(), QStringLiteral("--"));
        QCOMPARE(w<QLabel>(QStringLiteral("lblCommand_%1").arg(i))->text(), QStringLiteral("Not read"));
    }
    QVERIFY(!w<QPushButton>("cmdUpload")->isEnabled());

    sim->clearReceived();
    QTemporaryDir dir;
    if (given == QLatin1String("download")) {
        click(QStringLiteral("cmdDownload"));
        QCOMPARE(status(), kDownloadCompleted);
    } else if (given == QLatin1String("failed download")) {
        faultOn(kReadMemory, 3, int(FaultKind::Silence));
        click(QStringLiteral("cmdDownload"));
        QCOMPARE(status(), QStringLiteral("Downloading unit macro program 25%") + kNoReplyText);
    } else if (given == QLatin1String("file")) {
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("p.sms"));
        MacroMemory fromFile;
        for (int i = 0; i < 0x100; ++i)
            fromFile.setByte(i, quint8(program[i]));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(macro::writeMacroFile(fromFile, host->triggers, path, macro::UnitType::SingleInlet).bytes);
        file.close();
        host->recorder.files = {path};
        click(QStringLiteral("cmdLoadFile"));
    } else if (given == QLatin1String("standard")) {
        click(QStringLiteral("cmdBasicSettings"));
    } else if (given == QLatin1String("clear")) {
        click(QStringLiteral("cmdClearMem"));
    }
    const QByteArray unitBefore = sim->memory(Processor::Relay);

    bool waited = false;
    bool clicked = false;
    if (program.isEmpty()) {
        QVERIFY(!editor->ProgramHeld());
        QVERIFY(!w<QPushButton>("cmdUpload")->isEnabled());
        QCOMPARE(w<QLabel>("lblCommand_0")->text(), QStringLiteral("Not read"));
        if (given == QLatin1String("queued")) {
            // The click lands while a status read waits for its late reply.
            connect(sim.get(), &SimulatedUnit::requestReceived, this, [&](const QByteArray &p) {
                if (clicked || quint8(p.at(1)) != StatusRecord::kReadStatus)
                    return;
                clicked = true;
                sim->addFault({FaultKind::Late, 1, 2, 200});
                QTimer::singleShot(20, this, [&] {
                    editor->cmdupload_Click();
                    waited = host->unitLink.hasWaiting();
                });
            });
            QTRY_VERIFY(clicked);
            QTRY_COMPARE_WITH_TIMEOUT(status(), kUploadRefused, 5000);
            QVERIFY(waited);
        } else {
            editor->cmdupload_Click();
            QCOMPARE(status(), kUploadRefused);
        }
        QTest::qWait(100);
        QVERIFY(sent(kWriteMemory).isEmpty());
        QCOMPARE(sim->memory(Processor::Relay), unitBefore);
        QVERIFY(!editor->isBusy());
        return;
    }

    // A whole program: shown, offered and uploaded.
    QVERIFY(editor->ProgramHeld());
    QCOMPARE(w<QLabel>("lblMem1_0")->text(), FunctionsAndSubs::ByteToHex(quint8(program[0x20])));
    QVERIFY(w<QPushButton>("cmdUpload")->isEnabled());
    click(QStringLiteral("cmdUpload"));
    QCOMPARE(status(), QStringLiteral("Upload completed."));
    QCOMPARE(sent(kWriteMemory).size(), 14);
    QByteArray expected = unitBefore.left(0x100);
    expected.replace(0x20, 0xE0, program.mid(0x20));
    expected[0xFF] = 0; // the last line's operand never goes as set
    QCOMPARE(sim->memory(Processor::Relay).left(0x100), expected);
}

void TestMacroTransfer::uploadFrames()
{
    connectHost();
    open();
    // Block 0 holds a DLE data byte and sums to 0x10.
    editor->memory().clear();
    editor->memory().setLine(0x10, 0x10, 0xC4);
    for (int i = 0x30; i < 0xFE; ++i)
        editor->memory().setByte(i, quint8(i * 3));
    editor->memory().setLine(0x7F, 0x21, 0x33);
    editor->memory().setLine(0x05, 0x44, 0x55);
    click(QStringLiteral("cmdInsertCommand_1")); // line 0x10 again, and the flag
    editor->memory().setLine(0x10, 0x10, 0xC4);
    QVERIFY(editor->UnsavedChanges());
    sim->clearReceived();
    QStringList texts;
    connect(sim.get(), &SimulatedUnit::requestReceived, this, [this, &texts](const QByteArray &p) {
        if (quint8(p.at(1)) == kWriteMemory)
            texts.append(status());
    });

    bool checked = false;
    QTimer::singleShot(200, this, [&] {
        checked = true;
        QVERIFY(sent(kWriteMemory).isEmpty());
        QVERIFY(!w<QPushButton>("cmdDownload")->isEnabled());
        QVERIFY(!editor->timUpdate()->isActive());
        editor->close();
        QVERIFY(editor->isVisible());
    });
    click(QStringLiteral("cmdUpload"));
    QVERIFY(checked);
    QCOMPARE(status(), QStringLiteral("Upload completed."));
    const QList<QByteArray> writes = sent(kWriteMemory);
    QCOMPARE(writes.size(), 14);
    QCOMPARE(sentRaw(kWriteMemory).first(),
             hex("10 02 FA 12 00 20 10 10 10 10 C4 00 00 00 00 00 00 00 00 00 00 00 00 00 00 10 10 10 03"));
    for (int k = 0; k < 14; ++k)
        QCOMPARE(addressOf(writes[k]), quint16(0x20 + 16 * k));
    QCOMPARE(texts.first(), QStringLiteral("Uploading unit settings 12%"));
    QCOMPARE(texts.last(), QStringLiteral("Uploading unit settings 96%"));
    // The last line goes with its opcode and a zero operand; the image keeps the zero.
    const QByteArray unit = sim->memory(Processor::Relay);
    QCOMPARE(quint8(unit[0xFE]), quint8(0x21));
    QCOMPARE(quint8(unit[0xFF]), quint8(0));
    QCOMPARE(editor->memory().operand(0x7F), quint8(0));
    for (int i = 0x20; i < 0x100; ++i)
        QCOMPARE(quint8(unit[i]), editor->memory().byte(i));
    // Lines 0x00 to 0x0F of the unit are left alone.
    QCOMPARE(unit.left(0x20), unitProgram().left(0x20));
    QVERIFY(!editor->UnsavedChanges());
    QCOMPARE(face("cmdUpload"), kGreen);
    QVERIFY(editor->timUpdate()->isActive());
    QTRY_COMPARE_WITH_TIMEOUT(face("cmdUpload"), neutral("cmdUpload"), 2000);
}

void TestMacroTransfer::uploadFails_data()
{
    QTest::addColumn<int>("fault");
    QTest::newRow("denied") << int(FaultKind::Deny);
    QTest::newRow("no reply") << int(FaultKind::Silence);
    QTest::newRow("connection closed") << int(FaultKind::Close);
}

void TestMacroTransfer::uploadFails()
{
    QFETCH(int, fault);
    connectHost();
    open();
    editor->memory().clear();
    click(QStringLiteral("cmdInsertCommand_1"));
    faultOn(kWriteMemory, 3, fault);
    sim->clearReceived();

    click(QStringLiteral("cmdUpload"));
    QCOMPARE(sent(kWriteMemory).size(), 3);
    const QString progress = QStringLiteral("Uploading unit settings 25%");
    // A lost link is no reply the runner words: the editor names the block
    // and why.
    QCOMPARE(status(), FaultKind(fault) == FaultKind::Close
                           ? QStringLiteral("Upload failed at block 3 of 14: the unit closed the connection")
                           : failedLine(progress, FaultKind(fault)));
    QVERIFY(editor->UnsavedChanges());
    QCOMPARE(face("cmdUpload"), kRedFace);
    // Two blocks went; the rest of the unit's program is as it was.
    const QByteArray unit = sim->memory(Processor::Relay);
    QCOMPARE(unit.mid(0x20, 0x20), QByteArray(0x20, '\0').replace(0, 2, QByteArray("\x01\x00", 2)));
    QCOMPARE(unit.mid(0x40, 0xC0), unitProgram().mid(0x40));
    if (FaultKind(fault) == FaultKind::Close) {
        // The end of the cut-off upload opens nothing that talks to the unit.
        for (const char *name : {"cmdDownload", "cmdUpload", "cmdGoTo", "cmdGetStatus", "cmdLoadFile"})
            QVERIFY2(!w<QWidget>(QLatin1String(name))->isEnabled(), name);
        QVERIFY(w<QPushButton>("cmdSaveFile")->isEnabled());
        QVERIFY(!editor->timUpdate()->isActive());
        return;
    }
    // The failure stays: the status poll's own failure is said beside it,
    // and its recovery takes back only the poll's words.
    const QString failed = status();
    faultOn(StatusRecord::kReadStatus, 1, int(FaultKind::Silence));
    QTRY_COMPARE(status(), failed + StatusWords::kSeparator + QStringLiteral("Reading unit status") + kNoReplyText);
    QTRY_COMPARE(status(), failed);
}

void TestMacroTransfer::notConnected_data()
{
    QTest::addColumn<QString>("button");
    QTest::newRow("DOWNLOAD") << QStringLiteral("cmdDownload");
    QTest::newRow("UPLOAD") << QStringLiteral("cmdUpload");
    QTest::newRow("GOTO") << QStringLiteral("cmdGoTo");
}

void TestMacroTransfer::notConnected()
{
    QFETCH(QString, button);
    open();
    QCOMPARE(status(), QStringLiteral("Not connected"));
    // A whole program to edit and upload: an empty one.
    click(QStringLiteral("cmdClearMem"));
    click(QStringLiteral("cmdInsertCommand_1"));
    QVERIFY(status().isEmpty());
    const MacroMemory before = editor->memory();
    click(button);
    QCOMPARE(status(), QStringLiteral("Not connected"));
    QVERIFY(editor->UnsavedChanges());
    QCOMPARE(editor->memory().opcode(0x10), before.opcode(0x10));
    for (const char *b : {"cmdDownload", "cmdUpload"})
        QCOMPARE(face(QLatin1String(b)), neutral(QLatin1String(b)));
    QVERIFY(sim->received().isEmpty());
    QVERIFY(w<QPushButton>(button)->isEnabled());
    QVERIFY(editor->timUpdate()->isActive());
}

void TestMacroTransfer::pauseKeepsItsConnection_data()
{
    notConnected_data();
}

void TestMacroTransfer::pauseKeepsItsConnection()
{
    QFETCH(QString, button);
    connectHost();
    open();
    QCOMPARE(status(), kDownloadCompleted);
    if (button == QLatin1String("cmdGoTo"))
        typeGoTo(QStringLiteral("20"));
    // The connection is replaced by another in the pause before the first
    // send: nothing of the click goes on the new one.
    QTimer::singleShot(100, this, [this] {
        host->unitLink.close();
        host->unitLink.connectToUnit(QStringLiteral("127.0.0.1"), QString::number(sim->port()));
        sim->clearReceived();
    });
    click(button);
    QVERIFY(host->unitLink.isConnected());
    QCOMPARE(status(), w<QPushButton>(button)->text() + kNotSentText);
    for (const auto &f : sim->received())
        QCOMPARE(quint8(f.payload.at(1)), StatusRecord::kReadStatus);
}

// ---- Status ----------------------------------------------------------------------

void TestMacroTransfer::statusDisplay_data()
{
    QTest::addColumn<QString>("unitType");
    QTest::addColumn<QByteArray>("status");
    // "LED:pictures of four successive paints", 0 grey, 1 red, 2 green.
    QTest::addColumn<QStringList>("expected");
    auto record = [](quint16 a, quint16 b, quint16 c) {
        StatusRecord r;
        r.wordA = a;
        r.wordB = b;
        r.wordC = c;
        r.macroLine = 0x33;
        return r.encode();
    };
    QTest::newRow("outlet on") << QString() << record(0x0001, 0, 0) << QStringList{"0:1111", "1:1111"};
    QTest::newRow("outlet on, second state") << QString() << record(0x0002, 0x0002, 0) << QStringList{"1:2222"};
    QTest::newRow("outlet off, second state blinks") << QString() << record(0, 0x0004, 0) << QStringList{"2:2200"};
    QTest::newRow("outlet off, third state") << QString() << record(0, 0, 0x2000) << QStringList{"13:0000", "12:1111"};
    QTest::newRow("outlet 5 alone in a DLE byte") << QString() << record(0x0010, 0, 0)
                                                  << QStringList{"4:1111", "3:1111", "5:1111"};
    QTest::newRow("single inlet, Main present") << QString() << record(0, 0, 0xC000)
                                                << QStringList{"14:2222", "15:0000"};
    QTest::newRow("single inlet, Main absent") << QString() << record(0x8000, 0, 0x8000)
                                               << QStringList{"14:0000", "15:0000"};
    QTest::newRow("two inlets, both present") << "630" << record(0, 0, 0xC000) << QStringList{"14:2222", "15:2222"};
    QTest::newRow("two inlets, Backup present") << "630" << record(0, 0, 0x8000) << QStringList{"14:0000", "15:2222"};
    QTest::newRow("changeover on Backup") << "JXV" << record(0x8000, 0, 0xC000) << QStringList{"14:1111", "15:2222"};
    QTest::newRow("changeover on Main") << "JXV" << record(0, 0, 0xC000) << QStringList{"14:2222", "15:1111"};
    QTest::newRow("changeover, Main lost") << "JXV" << record(0x8000, 0, 0x8000) << QStringList{"14:0000", "15:2222"};
    QTest::newRow("not a whole status") << "JXV" << record(0x3FFF, 0x3FFF, 0xC000).left(12)
                                        << QStringList{"0:0000", "14:0000", "15:0000"};
}

void TestMacroTransfer::statusDisplay()
{
    QFETCH(QString, unitType);
    QFETCH(QByteArray, status);
    QFETCH(QStringList, expected);
    open(unitType); // offline: nothing paints but the calls below
    QCOMPARE(editor->BlinkPhase(), 0);
    QList<QList<int>> paints;
    for (int n = 0; n < 4; ++n) {
        editor->DisplayStatus(status);
        QList<int> leds;
        for (int j = 0; j < 16; ++j)
            leds.append(led(j));
        paints.append(leds);
    }
    QCOMPARE(editor->BlinkPhase(), 0);
    for (const QString &e : expected) {
        const int j = e.section(QLatin1Char(':'), 0, 0).toInt();
        const QString pictures = e.section(QLatin1Char(':'), 1);
        QString got;
        for (int n = 0; n < 4; ++n)
            got += QString::number(paints[n][j]);
        QVERIFY2(got == pictures, qPrintable(QStringLiteral("LED %1: %2").arg(j).arg(got)));
    }
}

void TestMacroTransfer::outletButtonsWhileLocked()
{
    open();
    // With a program in the editor the outlet buttons are for writing lines.
    click(QStringLiteral("cmdClearMem"));
    StatusRecord r;
    r.wordA = 0x0001;
    // Enabled buttons keep their own colours.
    editor->DisplayStatus(r.encode());
    QCOMPARE(face("cmdOn_0"), kGreen);
    QCOMPARE(face("cmdOff_0"), kLightRed);
    QCOMPARE(face("cmdOn_1"), kGreen);
    // Locked for a transfer they show the state: outlet 1 on, outlet 2 off.
    editor->DisableEditorControls();
    editor->DisplayStatus(r.encode());
    QCOMPARE(face("cmdOn_0"), kLightGreen);
    QCOMPARE(face("cmdOff_0"), neutral("cmdOff_0"));
    QCOMPARE(face("cmdOn_1"), neutral("cmdOn_1"));
    QCOMPARE(face("cmdOff_1"), kLightRed);
}

void TestMacroTransfer::statusTicks()
{
    connectHost();
    StatusRecord &unitStatus = sim->area<StatusArea>().status;
    unitStatus.wordA = 0x0001;
    unitStatus.wordC = 0x4000;
    open();
    // The idle poll paints what the unit reports, and follows it.
    QCOMPARE(led(0), 1);
    QCOMPARE(led(14), 2);
    unitStatus.wordA = 0;
    unitStatus.wordC = 0x0001;
    QTRY_COMPARE(led(0), 0);
    QCOMPARE(led(14), 0);
    QCOMPARE(sent(StatusRecord::kReadStatus).first(), hex("FA 31"));

    // A reply too short for a status changes nothing, not even on Get Status.
    unitStatus.wordC = 0;
    sim->setHandler(StatusRecord::kReadStatus, [](SimulatedUnit &u, Processor, const QByteArray &) {
        SimReply r;
        r.data = u.area<StatusArea>().status.encode().left(12);
        return r;
    });
    const int phase = editor->BlinkPhase();
    const int before = sent(StatusRecord::kReadStatus).size();
    QTRY_VERIFY(sent(StatusRecord::kReadStatus).size() >= before + 3);
    editor->cmdGetStatus_Click();
    QCOMPARE(led(0), 0);
    QCOMPARE(editor->BlinkPhase(), phase);
    // The poll's failure is said beside the download's line, not over it.
    const QString downloaded = QStringLiteral("Download completed.") + StatusWords::kSeparator;
    const QString reading = QStringLiteral("Reading unit status");
    QCOMPARE(status(), downloaded + reading + kUnexpectedReplyText);
    // A denial is no status either; the poll says so without a message box.
    sim->addFault({FaultKind::Deny, 3});
    QTRY_VERIFY(sent(StatusRecord::kReadStatus).size() >= before + 5);
    QCOMPARE(status(), downloaded + reading + kDeniedText);
    QTRY_VERIFY(sent(StatusRecord::kReadStatus).size() >= before + 7);
    QCOMPARE(editor->BlinkPhase(), phase);
    QVERIFY(host->recorder.shown.isEmpty());
    // The next good poll takes back its own words, and only those.
    installStatusHandlers(*sim);
    QTRY_COMPARE(status(), QStringLiteral("Download completed."));
}

void TestMacroTransfer::statusReadsInBackground_data()
{
    QTest::addColumn<bool>("trace");
    QTest::newRow("idle poll") << false;
    QTest::newRow("trace") << true;
}

void TestMacroTransfer::statusReadsInBackground()
{
    QFETCH(bool, trace);
    connectHost();
    // What shows while each status read waits for its reply, the opening's
    // read included.
    BusyCursor::restore();
    int reads = 0;
    bool busy = false;
    QStringList lines;
    connect(sim.get(), &SimulatedUnit::requestReceived, this, [&](const QByteArray &p) {
        if (quint8(p.at(1)) != StatusRecord::kReadStatus || !editor)
            return;
        ++reads;
        busy = busy || BusyCursor::isSet();
        lines.append(status());
    });
    open();
    QCOMPARE(reads, 1);
    QCOMPARE(status(), kDownloadCompleted);
    w<QCheckBox>("chkTrace")->setChecked(trace);
    QCOMPARE(editor->timTrace()->isActive(), trace);
    QTRY_VERIFY(reads >= 6);

    // Neither the busy cursor nor a progress line: the window stays as the
    // last transfer left it.
    QVERIFY(!busy);
    QVERIFY2(!lines.contains(QStringLiteral("Reading unit status")), qPrintable(lines.join(QLatin1Char('|'))));
    for (qsizetype i = 1; i < lines.size(); ++i)
        QCOMPARE(lines[i], kDownloadCompleted);
    QCOMPARE(status(), kDownloadCompleted);
}

void TestMacroTransfer::traceFollowsUnit()
{
    connectHost();
    StatusRecord &unitStatus = sim->area<StatusArea>().status;
    unitStatus.macroLine = 0x12;
    open();
    QScrollBar *scroll = w<QScrollBar>("scrListScroll");
    scroll->setValue(0x1A); // the line being edited
    w<QCheckBox>("chkTrace")->setChecked(true);
    QVERIFY(editor->timTrace()->isActive());
    QVERIFY(!editor->timUpdate()->isActive());
    QTRY_COMPARE(scroll->value(), 0x12);

    unitStatus.macroLine = 0x25;
    QTRY_COMPARE(scroll->value(), 0x25);
    // The traced line in the eighth row.
    QCOMPARE(editor->TopLine(), quint8(0x1E));
    QCOMPARE(editor->SelectedRow(), 7);
    QCOMPARE(editor->TracePosition(), quint8(0x25));

    // Lines outside the program leave the list where it is.
    for (quint8 outside : {quint8(0x05), quint8(0x80), quint8(0xFF)}) {
        unitStatus.macroLine = outside;
        QTRY_COMPARE(editor->TracePosition(), outside);
        QCOMPARE(scroll->value(), 0x25);
        QCOMPARE(editor->TopLine(), quint8(0x1E));
    }
    unitStatus.macroLine = 0x7F;
    QTRY_COMPARE(scroll->value(), 0x7F);

    // Unticked: the poll goes on without moving the list, which returns to
    // the line being edited.
    w<QCheckBox>("chkTrace")->setChecked(false);
    QVERIFY(editor->timUpdate()->isActive());
    QVERIFY(!editor->timTrace()->isActive());
    QCOMPARE(scroll->value(), 0x1A);
    unitStatus.macroLine = 0x40;
    const int before = sent(StatusRecord::kReadStatus).size();
    QTRY_VERIFY(sent(StatusRecord::kReadStatus).size() >= before + 3);
    QCOMPARE(scroll->value(), 0x1A);
}

void TestMacroTransfer::clickDuringStatusRead_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<quint8>("code");
    QTest::newRow("DOWNLOAD") << QStringLiteral("cmdDownload") << kReadMemory;
    QTest::newRow("UPLOAD") << QStringLiteral("cmdUpload") << kWriteMemory;
    QTest::newRow("GOTO") << QStringLiteral("cmdGoTo") << kGoto;
}

void TestMacroTransfer::clickDuringStatusRead()
{
    QFETCH(QString, button);
    QFETCH(quint8, code);
    connectHost();
    open();
    // The next status reply is late; the button is clicked while it waits.
    sim->clearReceived();
    bool clicked = false;
    bool pending = false;
    connect(sim.get(), &SimulatedUnit::requestReceived, this, [&](const QByteArray &p) {
        if (clicked || quint8(p.at(1)) != StatusRecord::kReadStatus)
            return;
        clicked = true;
        sim->addFault({FaultKind::Late, 1, 2, 200});
        QTimer::singleShot(20, this, [this, button, code, &pending] {
            click(button);
            // It waits visibly: the window locked, so nothing can be edited
            // meanwhile, and the busy cursor on.
            pending = sent(code).isEmpty() && !editor->isEnabled() && BusyCursor::isSet();
        });
    });
    QTRY_VERIFY(clicked);
    // It runs once the status read is over, and goes through.
    QTRY_VERIFY_WITH_TIMEOUT(!sent(code).isEmpty(), 3000);
    QTRY_VERIFY_WITH_TIMEOUT(!editor->isBusy(), 5000);
    if (code == kReadMemory)
        QCOMPARE(status(), QStringLiteral("Download completed."));
    else if (code == kWriteMemory)
        QCOMPARE(status(), QStringLiteral("Upload completed."));
    else
        QCOMPARE(sim->area<StatusArea>().status.macroLine, quint8(0x10));
    QCOMPARE(sent(code).size(), code == kGoto ? 1 : 14);
    QVERIFY(pending);
    QVERIFY(editor->isEnabled());
}

void TestMacroTransfer::transfersDuringStatusReadRunInOrder()
{
    connectHost();
    open();
    sim->clearReceived();
    bool clicked = false;
    connect(sim.get(), &SimulatedUnit::requestReceived, this, [&](const QByteArray &p) {
        if (clicked || quint8(p.at(1)) != StatusRecord::kReadStatus)
            return;
        clicked = true;
        sim->addFault({FaultKind::Late, 1, 2, 200});
        // DOWNLOAD and then UPLOAD land while the status read waits.
        QTimer::singleShot(20, this, [this] {
            editor->cmdDownload_Click();
            editor->cmdupload_Click();
        });
    });
    QTRY_VERIFY(clicked);
    QTRY_VERIFY_WITH_TIMEOUT(sent(kWriteMemory).size() == 14, 8000);
    QTRY_VERIFY_WITH_TIMEOUT(!editor->isBusy(), 5000);
    // All fourteen reads went before the first write.
    QList<quint8> transfers;
    for (const auto &f : sim->received())
        if (quint8(f.payload.at(1)) == kReadMemory || quint8(f.payload.at(1)) == kWriteMemory)
            transfers.append(quint8(f.payload.at(1)));
    QCOMPARE(transfers.mid(0, 14), QList<quint8>(14, kReadMemory));
    QCOMPARE(transfers.mid(14), QList<quint8>(14, kWriteMemory));
    QCOMPARE(status(), QStringLiteral("Upload completed."));
}

void TestMacroTransfer::clickDuringOpening()
{
    connectHost();
    // The opening's status reply is late; UPLOAD is clicked while it waits.
    sim->addFault({FaultKind::Late, 1, 2, 300});
    bool clicked = false;
    connect(sim.get(), &SimulatedUnit::requestReceived, this, [&](const QByteArray &p) {
        if (clicked || quint8(p.at(1)) != StatusRecord::kReadStatus)
            return;
        clicked = true;
        QTimer::singleShot(20, this, [this] { click(QStringLiteral("cmdUpload")); });
    });
    open();
    QVERIFY(clicked);
    // The empty image never reached the unit; the program came in.
    QVERIFY(sent(kWriteMemory).isEmpty());
    QCOMPARE(status(), QStringLiteral("Download completed."));
    QCOMPARE(sim->memory(Processor::Relay).left(0x100), unitProgram());
}

// ---- Go-to -----------------------------------------------------------------------

void TestMacroTransfer::goTo_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("trace");
    QTest::addColumn<int>("fault");
    QTest::addColumn<int>("faults");
    QTest::addColumn<int>("sends");
    QTest::addColumn<int>("unitLine");  // where the unit's program counter ends
    QTest::addColumn<int>("listLine");  // the scroll value afterwards
    QTest::addColumn<QString>("text");  // the status line afterwards
    QTest::addColumn<QStringList>("messages");
    const QString none;
    const QString invalid = QStringLiteral("Hex address for GoTo is not valid. Must be between hex 10 and 7E");
    QTest::newRow("tracing") << "25" << true << kNoFault << 0 << 1 << 0x25 << 0x25 << none << QStringList{};
    QTest::newRow("not tracing: the list stays") << "25" << false << kNoFault << 0 << 1 << 0x25 << 0x1A << none
                                                 << QStringList{};
    // The echo of line 0x16 has a denial's shape and is none.
    QTest::newRow("line 16") << "16" << true << kNoFault << 0 << 1 << 0x16 << 0x16 << none << QStringList{};
    QTest::newRow("last line it can name") << "7E" << true << kNoFault << 0 << 1 << 0x7E << 0x7E << none
                                           << QStringList{};
    QTest::newRow("another reply, then the echo")
        << "30" << true << int(FaultKind::BadReply) << 1 << 2 << 0x30 << 0x30 << none << QStringList{};
    QTest::newRow("one time-out, then the echo")
        << "30" << true << int(FaultKind::Silence) << 1 << 2 << 0x30 << 0x30 << none << QStringList{};
    QTest::newRow("denied") << "30" << true << int(FaultKind::Deny) << 1 << 1 << 0x12 << 0x12
                            << QStringLiteral("GoTo: denied by the unit")
                            << QStringList{QStringLiteral("Denied due to privilege settings")};
    QTest::newRow("never answered: four sends") << "30" << true << int(FaultKind::Silence) << 10 << 4 << 0x12 << 0x12
                                                << QStringLiteral("GoTo: no reply from the unit") << QStringList{};
    // The unit took the line but its answers were not the echo.
    QTest::newRow("never echoed: four sends") << "30" << true << int(FaultKind::BadReply) << 10 << 4 << 0x30 << 0x12
                                              << QStringLiteral("GoTo not acknowledged by the unit.") << QStringList{};
    // The trace ends with the connection: the list returns to the line being edited.
    QTest::newRow("connection closed") << "30" << true << int(FaultKind::Close) << 1 << 1 << 0x12 << 0x1A
                                       << QStringLiteral("GoTo: the unit closed the connection") << QStringList{};
    QTest::newRow("7F refused") << "7F" << true << kNoFault << 0 << 0 << 0x12 << 0x12 << none
                                << QStringList{invalid, invalid};
    QTest::newRow("empty refused") << "" << false << kNoFault << 0 << 0 << 0x12 << 0x1A << none
                                   << QStringList{invalid, invalid};
}

void TestMacroTransfer::goTo()
{
    QFETCH(QString, typed);
    QFETCH(bool, trace);
    QFETCH(int, fault);
    QFETCH(int, faults);
    QFETCH(int, sends);
    QFETCH(int, unitLine);
    QFETCH(int, listLine);
    QFETCH(QString, text);
    QFETCH(QStringList, messages);
    connectHost();
    sim->area<StatusArea>().status.macroLine = 0x12;
    open();
    w<QScrollBar>("scrListScroll")->setValue(0x1A);
    w<QCheckBox>("chkTrace")->setChecked(trace);
    if (trace)
        QTRY_COMPARE(w<QScrollBar>("scrListScroll")->value(), 0x12);
    // A status reply still on its way belongs to no go-to.
    editor->timTrace()->stop();
    editor->timUpdate()->stop();
    QTest::qWait(50);
    sim->clearReceived();
    host->recorder.clear();
    faultOn(kGoto, 1, fault, faults);
    // A click whose every send goes unanswered waits for no reply, so a short
    // time-out keeps it quick; an echo that is due must fit in the time-out
    // on a loaded machine.
    if (fault == int(FaultKind::Silence) && faults >= sends)
        replyTimeout = QStringLiteral("0.3");

    typeGoTo(typed);
    click(QStringLiteral("cmdGoTo"));
    QCOMPARE(sent(kGoto).size(), sends);
    if (sends > 0)
        QCOMPARE(sent(kGoto).first(), hex("FA 61") + char(FunctionsAndSubs::HexPairToByte(typed)));
    QCOMPARE(sim->area<StatusArea>().status.macroLine, quint8(unitLine));
    QCOMPARE(w<QScrollBar>("scrListScroll")->value(), listLine);
    if (!text.isEmpty())
        QCOMPARE(status(), text);
    QCOMPARE(host->recorder.texts(), messages);
    QVERIFY(!editor->isBusy());
    // A go-to that ran leaves the status timer of its Trace box running, and
    // GOTO open, unless the connection ended under it.
    if (sends > 0) {
        const bool ended = fault == int(FaultKind::Close);
        QCOMPARE(editor->timTrace()->isActive(), trace && !ended);
        QCOMPARE(editor->timUpdate()->isActive(), !trace && !ended);
        QCOMPARE(w<QPushButton>("cmdGoTo")->isEnabled(), !ended);
    }
}

void TestMacroTransfer::goToGuardedAsTransfer()
{
    connectHost();
    open(QStringLiteral("JXV"));
    // A row holding a lock instruction offers READ LOCKS; a hex byte of 03
    // offers PREF SUPPLY. The go-to gives both back as they were.
    editor->memory().setLine(0x13, 0x55, 0x0F);
    editor->scrListScroll_Change();
    QTest::mouseClick(w<QLabel>("lblCommand_3"), Qt::LeftButton);
    QVERIFY(w<QPushButton>("cmdReadLocks")->isEnabled());
    w<QLineEdit>("txtSecondByteHex")->setText(QStringLiteral("03"));
    editor->cmdSecondByteHexOK_Click();
    QVERIFY(w<QPushButton>("cmdInsertCommand_199")->isEnabled());
    typeGoTo(QStringLiteral("40"));

    bool checked = false;
    QTimer::singleShot(100, this, [&] {
        // Inside the pause before the send: locked, timers stopped, not closable.
        checked = true;
        QVERIFY(!w<QPushButton>("cmdGoTo")->isEnabled());
        QVERIFY(!w<QPushButton>("cmdDownload")->isEnabled());
        QVERIFY(!w<QScrollBar>("scrListScroll")->isEnabled());
        QVERIFY(!editor->timUpdate()->isActive());
        QVERIFY(!editor->timTrace()->isActive());
        QVERIFY(sent(kGoto).isEmpty());
        editor->close();
        QVERIFY(editor->isVisible());
    });
    click(QStringLiteral("cmdGoTo"));
    QVERIFY(checked);
    QCOMPARE(host->recorder.beeps, 1);
    QCOMPARE(sim->area<StatusArea>().status.macroLine, quint8(0x40));
    QVERIFY(w<QPushButton>("cmdReadLocks")->isEnabled());
    QVERIFY(w<QPushButton>("cmdInsertCommand_199")->isEnabled());
    QVERIFY(w<QPushButton>("cmdGoTo")->isEnabled());
    QVERIFY(w<QScrollBar>("scrListScroll")->isEnabled());
    QVERIFY(editor->timUpdate()->isActive());
}

// ---- Through the real main window ------------------------------------------------

void TestMacroTransfer::readsLandInMainWindow_data()
{
    QTest::addColumn<int>("failTrigger"); // the record whose read is denied, from 1; 0 none
    QTest::addColumn<int>("failName");    // the same for the name blocks
    // The pages read and offered for writing before a second network read
    // blanked them.
    QTest::addColumn<bool>("readBefore");
    QTest::newRow("both complete") << 0 << 0 << false;
    QTest::newRow("trigger 4 denied") << 4 << 0 << false;
    QTest::newRow("outlet 2 name denied") << 0 << 4 << false;
    QTest::newRow("both complete after the pages' reads") << 0 << 0 << true;
    QTest::newRow("trigger 4 denied after the pages' reads") << 4 << 0 << true;
    QTest::newRow("outlet 2 name denied after the pages' reads") << 0 << 4 << true;
}

void TestMacroTransfer::readsLandInMainWindow()
{
    QFETCH(int, failTrigger);
    QFETCH(int, failName);
    QFETCH(bool, readBefore);
    QVERIFY(openWindow());
    QByteArray &display = sim->memory(Processor::Display);
    for (int k = 0; k < 8; ++k)
        display.replace(0x200 + 16 * k, 16, triggerRecord("Trig " + QByteArray::number(k), 0, quint8(0x20 + k)));
    display.replace(0x60, 16, nameBlock("Mains", "Left"));
    display.replace(0x70, 16, nameBlock("Backup", "Right"));
    for (int n = 1; n <= 14; ++n)
        display.replace(0x80 + 16 * (n - 1), 16, nameBlock("Out" + QByteArray::number(n), "Bay"));
    sim->memory(Processor::Relay).replace(0, 0x100, unitProgram());

    // Connected and read, with write permission: the name and trigger boxes
    // are empty, their writes not offered.
    window->findChild<QLineEdit *>(QStringLiteral("txtCurrentIPAddress"))->setText(QStringLiteral("127.0.0.1"));
    window->findChild<QLineEdit *>(QStringLiteral("txtCurrentPort"))->setText(QString::number(sim->port()));
    window->cmdConnect_Click();
    QPushButton *readSettings = control<QPushButton>(window.get(), QStringLiteral("cmdReadNetworkSettings"));
    QTRY_VERIFY(readSettings->isEnabled());
    QTRY_VERIFY(sim->hasClient());
    QTest::mouseClick(readSettings, Qt::LeftButton);
    QVERIFY(window->LoggedIn());
    auto *names = qobject_cast<ChannelNamesPage *>(window->page(Tab::ChannelNames));
    auto *triggers = qobject_cast<MacroTriggersPage *>(window->page(Tab::MacroTriggers));
    auto enabled = [this](const char *name) { return control<QWidget>(window.get(), QLatin1String(name))->isEnabled(); };
    if (readBefore) {
        for (const auto &[tab, button] : {std::pair{Tab::ChannelNames, "cmdReadChannelNames"},
                                          std::pair{Tab::MacroTriggers, "cmdReadMacroTriggers"}}) {
            window->tabs()->setCurrentIndex(int(tab));
            QTest::mouseClick(control<QPushButton>(window.get(), QLatin1String(button)), Qt::LeftButton);
        }
        QVERIFY(enabled("cmdWriteChannelNames"));
        QVERIFY(enabled("cmdWriteMacroTriggers"));
        window->tabs()->setCurrentIndex(int(Tab::NetworkSettings));
        QTest::mouseClick(readSettings, Qt::LeftButton);
        QVERIFY(window->LoggedIn());
    }
    QVERIFY(names->name(0).upper.isEmpty());
    QVERIFY(triggers->trigger(0).name.isEmpty());
    QVERIFY(!enabled("cmdWriteChannelNames"));
    QVERIFY(!enabled("cmdWriteMacroTriggers"));

    sim->clearReceived();
    faultOn(kReadMemory, failTrigger, failTrigger ? int(FaultKind::Deny) : kNoFault);
    faultOn(kReadMemory, 8 + failName, failName ? int(FaultKind::Deny) : kNoFault);
    Pages pages;
    pages.network = qobject_cast<NetworkPage *>(window->page(Tab::NetworkSettings));
    pages.channelNames = names;
    pages.macroTriggers = triggers;
    MacroEditorLink link(*window, pages);
    editor = std::make_unique<frmScriptEdit>(link, window.get());
    editor->show();
    QVERIFY(QTest::qWaitForWindowExposed(editor.get()));
    QTRY_VERIFY_WITH_TIMEOUT(editor->timUpdate()->isActive() && !editor->isBusy(), 10000);

    // The opening stops at a read that fails; the program comes in only
    // when every read before it did.
    if (failTrigger || failName) {
        const QString progress = failTrigger ? QStringLiteral("Reading Macro Trigger Name 4 of 8")
                                             : QStringLiteral("Reading outlet name 2 of 14");
        QCOMPARE(status(), progress + kDeniedText);
        QCOMPARE(sent(kReadMemory).size(), failTrigger ? failTrigger : 8 + failName);
        QVERIFY(!editor->ProgramHeld());
        QVERIFY(!w<QPushButton>("cmdUpload")->isEnabled());
    } else {
        QCOMPARE(status(), QStringLiteral("Download completed."));
        QCOMPARE(editor->memory().opcode(0x10), quint8(unitProgram()[0x20]));
        QCOMPARE(sent(kReadMemory).size(), 8 + 16 + 14);
    }

    // The boxes show what was read, as the pages' own reads show it.
    QCOMPARE(triggers->trigger(0).name, QStringLiteral("Trig 0"));
    QCOMPARE(triggers->trigger(0).address, QStringLiteral("20"));
    QCOMPARE(triggers->trigger(7).name, failTrigger ? QString() : QStringLiteral("Trig 7"));
    QCOMPARE(names->name(0).upper, failTrigger ? QString() : QStringLiteral("Mains"));
    QCOMPARE(names->name(15).upper, failTrigger || failName ? QString() : QStringLiteral("Out14"));
    QCOMPARE(w<QLabel>("lblDesi_116")->text(), failTrigger ? QStringLiteral("X") : QStringLiteral("Backup"));
    QCOMPARE(w<QLabel>("lblDesi_101")->text(), failTrigger ? QStringLiteral("X") : QStringLiteral("Out1"));
    // Writing is offered only for what was read whole; the pages' own read
    // flags stay as they were.
    QCOMPARE(enabled("cmdWriteMacroTriggers"), failTrigger == 0);
    QCOMPARE(enabled("cmdWriteChannelNames"), failTrigger == 0 && failName == 0);
    QVERIFY(!names->ChannelNamesRead());
    QVERIFY(!triggers->MacroTriggersRead());
    editor.reset();
}

void TestMacroTransfer::connectWindow()
{
    QVERIFY(openWindow());
    QByteArray &display = sim->memory(Processor::Display);
    for (int k = 0; k < 7; ++k)
        display.replace(0x200 + 16 * k, 16, triggerRecord("Trig " + QByteArray::number(k), 0, quint8(0x20 + k)));
    display.replace(0x270, 16, QByteArray(16, char(0xFF)));
    display.replace(0x60, 16, nameBlock("Mains", "Left"));
    display.replace(0x70, 16, nameBlock("Backup", "Right"));
    for (int n = 1; n <= 14; ++n)
        display.replace(0x80 + 16 * (n - 1), 16, nameBlock("Out" + QByteArray::number(n), "Bay"));
    sim->memory(Processor::Relay).replace(0, 0x100, unitProgram());
    QVERIFY(connectAndOpen(Tab::MacroTriggers));
    prompts->clear();
}

void TestMacroTransfer::openFromWindow()
{
    windowPages.network = qobject_cast<NetworkPage *>(window->page(Tab::NetworkSettings));
    windowPages.channelNames = windowNames();
    windowPages.macroTriggers = windowTriggers();
    windowLink = std::make_unique<MacroEditorLink>(*window, windowPages);
    editor = std::make_unique<frmScriptEdit>(*windowLink, window.get());
    editor->show();
    QVERIFY(QTest::qWaitForWindowExposed(editor.get()));
    // The opening ends with the status poll, unless the connection ended.
    QTRY_VERIFY_WITH_TIMEOUT((editor->timUpdate()->isActive() || editor->ConnectionEnded()) && !editor->isBusy(),
                             10000);
}

void TestMacroTransfer::closeToWindow()
{
    editor->close();
    QVERIFY(!editor->isVisible());
    windowTriggers()->editorClosed();
}

macrotriggers::MacroTriggerList TestMacroTransfer::unitTriggers()
{
    macrotriggers::MacroTriggerList unit;
    for (int k = 0; k < 8; ++k) {
        const QByteArray record = sim->memory(Processor::Display).mid(0x200 + 16 * k, 16);
        unit[size_t(k)] = macrotriggers::shownTrigger(*macrotriggers::decodeRecord(record)).fields;
    }
    return unit;
}

int TestMacroTransfer::triggerReads() const
{
    int n = 0;
    for (const QByteArray &p : sent(kReadMemory))
        n += addressOf(p) >= 0x200 && addressOf(p) < 0x280;
    return n;
}

int TestMacroTransfer::nameReads() const
{
    int n = 0;
    for (const QByteArray &p : sent(kReadMemory))
        n += quint8(p.at(0)) == 251 && addressOf(p) >= 0x60 && addressOf(p) < 0x160;
    return n;
}

void TestMacroTransfer::connectionEndsWithEditorOpen_data()
{
    QTest::addColumn<QString>("end"); // how the unit's closing meets the editor
    QTest::newRow("editor idle") << "idle";
    // At the first outlet name: the triggers were read whole, the program
    // not; STANDARD SETTINGS gives one.
    QTest::newRow("the opening cut off") << "opening";
    // Before the opening read anything: the triggers were never held.
    QTest::newRow("closed in the opening's pause") << "pause";
    // The page read the triggers whole; the unit closes at the opening's
    // first status read, before the editor read anything itself.
    QTest::newRow("read on the page, closed at the opening's status read") << "status read";
    QTest::newRow("an upload cut off") << "upload";
    QTest::newRow("while the save dialog is open") << "save dialog";
    QTest::newRow("while the load dialog is open") << "load dialog";
    // The opening's trigger read was denied; STANDARD SETTINGS gives a program.
    QTest::newRow("triggers never held") << "never held";
}

void TestMacroTransfer::connectionEndsWithEditorOpen()
{
    QFETCH(QString, end);
    const bool neverHeld = end == QLatin1String("never held") || end == QLatin1String("pause");
    connectWindow();
    const macrotriggers::MacroTriggerList read = unitTriggers();
    if (end == QLatin1String("never held"))
        faultOn(kReadMemory, 4, int(FaultKind::Deny));
    if (end == QLatin1String("opening"))
        faultOn(kReadMemory, 8 + 3, int(FaultKind::Close));
    if (end == QLatin1String("status read")) {
        readTriggersOnPage();
        faultOn(StatusRecord::kReadStatus, 1, int(FaultKind::Close));
    }
    bool closing = false;
    if (end == QLatin1String("pause")) {
        // The opening's status read is answered at once; the download's
        // pause follows it.
        connect(sim.get(), &SimulatedUnit::requestReceived, this, [this, &closing](const QByteArray &p) {
            if (closing || quint8(p.at(1)) != StatusRecord::kReadStatus)
                return;
            closing = true;
            QTimer::singleShot(100, sim.get(), [this] { sim->closeConnection(); });
        });
    }
    openFromWindow();
    const bool cutOff = end == QLatin1String("opening") || end == QLatin1String("status read");
    QCOMPARE(editor->ProgramHeld(), !cutOff && !neverHeld);
    prompts->clear();
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("backup.sms"));

    // The unit closes the connection, and the main window's teardown empties
    // its trigger boxes.
    auto boxesEmptied = [this] { return !window->LoggedIn() && windowTriggers()->trigger(0).name.isEmpty(); };
    auto closeAndWait = [this, &boxesEmptied] {
        sim->closeConnection();
        QVERIFY(QTest::qWaitFor(boxesEmptied));
    };
    if (end == QLatin1String("upload")) {
        faultOn(kWriteMemory, 3, int(FaultKind::Close));
        click(QStringLiteral("cmdUpload"));
        QCOMPARE(status(), QStringLiteral("Upload failed at block 3 of 14: the unit closed the connection"));
        QVERIFY(QTest::qWaitFor(boxesEmptied));
    } else if (end == QLatin1String("load dialog")) {
        // A file whose triggers differ from the unit's.
        const QString other = dir.filePath(QStringLiteral("other.sms"));
        macro::MacroTriggers fromFile = filledTriggers();
        QFile file(other);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(macro::writeMacroFile(MacroMemory::standardProgram(), fromFile, other,
                                         macro::UnitType::SingleInlet).bytes);
        file.close();
        const MacroMemory before = editor->memory();
        prompts->files = {other};
        prompts->whileChoosingFile = closeAndWait;
        click(QStringLiteral("cmdLoadFile"));
        prompts->whileChoosingFile = {};
        QCOMPARE(status(), QStringLiteral("Nothing loaded: the connection to the unit has ended."));
        QCOMPARE(editor->memory(), before);
        QCOMPARE(windowTriggers()->trigger(1), macrotriggers::MacroTriggerFields{});
    } else if (end == QLatin1String("opening") || end == QLatin1String("pause")
               || end == QLatin1String("status read")) {
        QVERIFY(QTest::qWaitFor(boxesEmptied));
    } else if (end != QLatin1String("save dialog")) {
        closeAndWait();
    }
    const bool standard = !editor->ProgramHeld();
    if (standard)
        click(QStringLiteral("cmdBasicSettings"));

    prompts->files = {path};
    if (end == QLatin1String("save dialog"))
        prompts->whileChoosingFile = closeAndWait;
    click(QStringLiteral("cmdSaveFile"));
    prompts->whileChoosingFile = {};
    QVERIFY(boxesEmptied());

    // What talks to the unit, and LOAD FILE, stay locked; the status timers
    // stay stopped; the program may still be edited and saved.
    for (const char *name : {"cmdDownload", "cmdUpload", "cmdGoTo", "txtGoTo", "cmdGetStatus", "cmdLoadFile", "chkTrace"})
        QVERIFY2(!w<QWidget>(QLatin1String(name))->isEnabled(), name);
    QVERIFY(w<QPushButton>("cmdSaveFile")->isEnabled());
    QVERIFY(w<QPushButton>("cmdInsertCommand_1")->isEnabled());
    QVERIFY(!editor->timUpdate()->isActive());
    QVERIFY(!editor->timTrace()->isActive());
    QVERIFY(prompts->shown.isEmpty());
    // Nothing goes into the emptied boxes.
    for (int k = 0; k < 8; ++k)
        QCOMPARE(windowTriggers()->trigger(k), macrotriggers::MacroTriggerFields{});

    if (neverHeld) {
        // The boxes never held the eight triggers: no file passes them off
        // as the unit's, and no file name is asked for.
        QCOMPARE(status(), QStringLiteral("Nothing saved: the macro triggers were not read whole or loaded."));
        QVERIFY(!QFile::exists(path));
        QVERIFY(prompts->fileDialogs.isEmpty());
    } else {
        // The file holds the program and the triggers as they were read.
        const macro::MacroFileReadResult saved = macro::loadMacroFile(path, MacroMemory());
        QVERIFY(saved.ok());
        QVERIFY(saved.contents->hasTriggers);
        for (int k = 0; k < 8; ++k) {
            const macro::MacroTrigger &t = saved.contents->triggers[size_t(k)];
            QCOMPARE(t.name, read[size_t(k)].name);
            QCOMPARE(t.address, read[size_t(k)].address);
            QCOMPARE(t.enabled, read[size_t(k)].enabled);
        }
        QCOMPARE(saved.contents->triggers[0].name, QStringLiteral("Trig 0"));
        QCOMPARE(saved.contents->triggers[7].address, QStringLiteral("FF"));
        for (quint8 line = 0x10; line <= 0x7F; ++line)
            QCOMPARE(saved.contents->program.opcode(line), editor->memory().opcode(line));
    }
    // Closing leaves the emptied page as the disconnect left it (the unsaved
    // STANDARD SETTINGS are the only thing asked about).
    prompts->answers = {true};
    closeToWindow();
    QCOMPARE(prompts->shown.size(), standard ? 1 : 0);
    QVERIFY(!windowTriggers()->triggersHeld());
    QVERIFY(!windowEnabled(QStringLiteral("cmdWriteMacroTriggers")));
}

void TestMacroTransfer::openingKeepsTypedEdits()
{
    // Both pages read whole, then edited: trigger 1's name cleared, trigger
    // 2's name and trigger 5's address typed, the Main inlet's top line
    // cleared and outlet 3's bottom line typed.
    connectWindow();
    window->tabs()->setCurrentIndex(int(Tab::ChannelNames));
    QTest::mouseClick(control<QPushButton>(window.get(), QStringLiteral("cmdReadChannelNames")), Qt::LeftButton);
    QCOMPARE(windowNames()->name(2).upper, QStringLiteral("Out1"));
    typeInto(control<QLineEdit>(window.get(), QStringLiteral("txtMainUpper")), QString());
    typeInto(control<QLineEdit>(window.get(), QStringLiteral("txtOutLower_2")), QStringLiteral("Typed"));
    window->tabs()->setCurrentIndex(int(Tab::MacroTriggers));
    QTest::mouseClick(control<QPushButton>(window.get(), QStringLiteral("cmdReadMacroTriggers")), Qt::LeftButton);
    QCOMPARE(windowTriggers()->trigger(0).name, QStringLiteral("Trig 0"));
    typeInto(control<QLineEdit>(window.get(), QStringLiteral("txtMTName_0")), QString());
    typeInto(control<QLineEdit>(window.get(), QStringLiteral("txtMTName_1")), QStringLiteral("Typed two"));
    typeInto(control<QLineEdit>(window.get(), QStringLiteral("txtMTAddress_4")), QStringLiteral("45"));
    const macrotriggers::MacroTriggerList typed = windowTriggers()->triggers();
    const channelnames::ChannelNames typedNames = windowNames()->names();
    QCOMPARE(typed[0].name, QString());
    QCOMPARE(typedNames.block(0).upper, QString());
    sim->clearReceived();
    prompts->clear();

    // The editor reads only the program, and shows the names as typed.
    openFromWindow();
    QCOMPARE(status(), kDownloadCompleted);
    QCOMPARE(sent(kReadMemory).size(), 14);
    QCOMPARE(windowTriggers()->triggers(), typed);
    QCOMPARE(windowNames()->names(), typedNames);
    QCOMPARE(w<QLabel>("lblDesi_115")->text(), QString());
    QCOMPARE(w<QLabel>("lblDesi_203")->text(), QStringLiteral("Typed"));

    // Nothing is asked on closing, and the typed triggers and names are
    // still what the writes send.
    closeToWindow();
    QVERIFY(prompts->shown.isEmpty());
    QCOMPARE(windowTriggers()->triggers(), typed);
    QVERIFY(windowEnabled(QStringLiteral("cmdWriteMacroTriggers")));
    QTest::mouseClick(control<QPushButton>(window.get(), QStringLiteral("cmdWriteMacroTriggers")), Qt::LeftButton);
    const QByteArray &display = sim->memory(Processor::Display);
    QCOMPARE(display.mid(0x200, 16), triggerRecord("", 0, 0x20));
    QCOMPARE(display.mid(0x210, 16), triggerRecord("Typed two", 0, 0x21));
    QCOMPARE(display.mid(0x240, 16), triggerRecord("Trig 4", 0, 0x45));
    window->tabs()->setCurrentIndex(int(Tab::ChannelNames));
    QVERIFY(windowEnabled(QStringLiteral("cmdWriteChannelNames")));
    QTest::mouseClick(control<QPushButton>(window.get(), QStringLiteral("cmdWriteChannelNames")), Qt::LeftButton);
    QCOMPARE(display.mid(0x60, 16), nameBlock("", "Left"));
    QCOMPARE(display.mid(0xA0, 16), nameBlock("Out3", "Typed"));
}

void TestMacroTransfer::downloadKeepsLoadedTriggers_data()
{
    QTest::addColumn<bool>("readFirst"); // the page read the triggers whole before the editor opened
    QTest::addColumn<QStringList>("closing"); // what closing the editor says
    QTest::addColumn<QString>("lastAddress"); // trigger 8's address box afterwards
    // The backup's FF is the unit's own, still in its box: it goes back as it came.
    QTest::newRow("over the unit's triggers") << true << QStringList{macrotriggers::kImportedText}
                                              << QStringLiteral("FF");
    // The opening's trigger read was denied: the FF is the file's, and judged.
    QTest::newRow("after an incomplete trigger read")
        << false << QStringList{macrotriggers::kInvalidAddressText, macrotriggers::kImportedText} << QString();
}

void TestMacroTransfer::downloadKeepsLoadedTriggers()
{
    QFETCH(bool, readFirst);
    QFETCH(QStringList, closing);
    QFETCH(QString, lastAddress);
    connectWindow();
    if (readFirst) {
        QTest::mouseClick(control<QPushButton>(window.get(), QStringLiteral("cmdReadMacroTriggers")), Qt::LeftButton);
        QCOMPARE(windowTriggers()->trigger(7).address, QStringLiteral("FF"));
    } else {
        faultOn(kReadMemory, 4, int(FaultKind::Deny));
    }
    openFromWindow();
    QCOMPARE(editor->ProgramHeld(), readFirst);
    prompts->clear();

    // A backup of the unit's triggers (the eighth erased, FF) whose first
    // has lost its name and whose second differs.
    const macrotriggers::MacroTriggerList unit = unitTriggers();
    macro::MacroTriggers fromFile;
    for (int k = 0; k < 8; ++k) {
        const macrotriggers::MacroTriggerFields &f = unit[size_t(k)];
        fromFile[size_t(k)] = {f.name, f.page, f.address, f.enabled};
    }
    QCOMPARE(fromFile[7].address, QStringLiteral("FF"));
    fromFile[0].name.clear();
    fromFile[1] = {QStringLiteral("From file"), QStringLiteral("3"), QStringLiteral("31"), true};
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("backup.sms"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(macro::writeMacroFile(MacroMemory::standardProgram(), fromFile, path, macro::UnitType::SingleInlet)
                   .bytes);
    file.close();
    prompts->files = {path};
    click(QStringLiteral("cmdLoadFile"));
    const macrotriggers::MacroTriggerList loaded = windowTriggers()->triggers();
    QCOMPARE(loaded[0].name, QString());
    QCOMPARE(loaded[1].name, QStringLiteral("From file"));
    QCOMPARE(loaded[7].address, QStringLiteral("FF"));

    // DOWNLOAD brings the unit's program and leaves the loaded triggers;
    // names the opening read whole are not read again either.
    sim->clearReceived();
    click(QStringLiteral("cmdDownload"));
    QCOMPARE(status(), kDownloadCompleted);
    QCOMPARE(triggerReads(), 0);
    QCOMPARE(nameReads(), readFirst ? 0 : 16);
    QCOMPARE(windowTriggers()->triggers(), loaded);
    QCOMPARE(editor->memory().opcode(0x10), quint8(unitProgram()[0x20]));

    // Closing asks as for an import, and the write sends what was loaded.
    closeToWindow();
    QCOMPARE(prompts->texts(), closing);
    QCOMPARE(windowTriggers()->trigger(7).address, lastAddress);
    QCOMPARE(windowTriggers()->trigger(1).address, QStringLiteral("31"));
    QVERIFY(windowEnabled(QStringLiteral("cmdWriteMacroTriggers")));
    const QByteArray erased = sim->memory(Processor::Display).mid(0x270, 16);
    prompts->clear();
    QTest::mouseClick(control<QPushButton>(window.get(), QStringLiteral("cmdWriteMacroTriggers")), Qt::LeftButton);
    QVERIFY(prompts->shown.isEmpty());
    const QByteArray &display = sim->memory(Processor::Display);
    QCOMPARE(display.mid(0x200, 16), triggerRecord("", 0, 0x20));
    QCOMPARE(display.mid(0x210, 16), triggerRecord("From file", 3, 0x31));
    QCOMPARE(quint8(display.at(0x27F)), quint8(lastAddress.isEmpty() ? 0 : 0xFF));
    QCOMPARE(display.mid(0x270, 15), erased.left(15));
}

void TestMacroTransfer::incompleteReadIsReadAgain_data()
{
    QTest::addColumn<int>("nth"); // the opening's ReadMemory that gets no reply, from 1
    QTest::addColumn<QString>("progress");
    QTest::newRow("trigger 4") << 4 << QStringLiteral("Reading Macro Trigger Name 4 of 8");
    QTest::newRow("outlet 5 name") << 8 + 2 + 5 << QStringLiteral("Reading outlet name 5 of 14");
}

void TestMacroTransfer::incompleteReadIsReadAgain()
{
    QFETCH(int, nth);
    QFETCH(QString, progress);
    connectWindow();
    faultOn(kReadMemory, nth, int(FaultKind::Silence));
    openFromWindow();
    QCOMPARE(status(), progress + kNoReplyText);
    QVERIFY(!editor->ProgramHeld());

    // DOWNLOAD reads again what came only in part, and then the program.
    sim->clearReceived();
    click(QStringLiteral("cmdDownload"));
    QCOMPARE(status(), kDownloadCompleted);
    QCOMPARE(triggerReads(), nth <= 8 ? 8 : 0);
    QCOMPARE(nameReads(), 16);
    QCOMPARE(windowTriggers()->trigger(6).name, QStringLiteral("Trig 6"));
    QCOMPARE(windowNames()->name(2 + 4).upper, QStringLiteral("Out5"));
    QCOMPARE(w<QLabel>("lblDesi_105")->text(), QStringLiteral("Out5"));
    QCOMPARE(w<QLabel>("lblDesi_114")->text(), QStringLiteral("Out14"));
    QCOMPARE(w<QLabel>("lblDesi_214")->text(), QStringLiteral("Bay"));
    QVERIFY(windowEnabled(QStringLiteral("cmdWriteMacroTriggers")));
    QVERIFY(windowEnabled(QStringLiteral("cmdWriteChannelNames")));
}

void TestMacroTransfer::readTriggersOnPage()
{
    window->tabs()->setCurrentIndex(int(Tab::MacroTriggers));
    QTest::mouseClick(control<QPushButton>(window.get(), QStringLiteral("cmdReadMacroTriggers")), Qt::LeftButton);
    QVERIFY(windowTriggers()->triggersHeld());
}

std::optional<macro::MacroTriggers> TestMacroTransfer::saveAfterTheEnd(const QString &path)
{
    if (!editor->ProgramHeld())
        click(QStringLiteral("cmdBasicSettings"));
    prompts->files = {path};
    click(QStringLiteral("cmdSaveFile"));
    const macro::MacroFileReadResult saved = macro::loadMacroFile(path, MacroMemory());
    if (!saved.ok() || !saved.contents->hasTriggers)
        return std::nullopt;
    return saved.contents->triggers;
}

void TestMacroTransfer::editorSaysHowTheConnectionEnded_data()
{
    QTest::addColumn<QString>("end");      // where the unit closes the connection
    QTest::addColumn<QString>("expected"); // the editor's line; empty: the main window's line
    const QString closed = QStringLiteral(": the unit closed the connection");
    QTest::newRow("editor idle") << "idle" << QString();
    // The opening reads the eight triggers, the sixteen names, the program.
    QTest::newRow("the opening's trigger read") << "read 3" << "Reading Macro Trigger Name 3 of 8" + closed;
    QTest::newRow("the opening's name read") << "read 11" << "Reading outlet name 1 of 14" + closed;
    QTest::newRow("DOWNLOAD at block 5") << "cmdDownload" << "Download failed at block 5 of 14" + closed;
    QTest::newRow("UPLOAD at block 5") << "cmdUpload" << "Upload failed at block 5 of 14" + closed;
    // Clicked while a slow status read holds the link: the click waits, and
    // the connection ends before its turn.
    QTest::newRow("a waiting UPLOAD") << "waiting cmdUpload"
                                      << "Reading unit status" + closed + "; UPLOAD" + kNotSentText;
    QTest::newRow("a waiting DOWNLOAD") << "waiting cmdDownload"
                                        << "Reading unit status" + closed + "; DOWNLOAD" + kNotSentText;
    // The unit closes in the pause before the first send: nothing went.
    QTest::newRow("UPLOAD in its pause") << "pause cmdUpload" << "UPLOAD: not sent," + closed.mid(1);
    QTest::newRow("DOWNLOAD in its pause") << "pause cmdDownload" << "DOWNLOAD: not sent," + closed.mid(1);
    QTest::newRow("GOTO in its pause") << "pause cmdGoTo" << "GOTO: not sent," + closed.mid(1);
    // The status read gets no reply; the waiting click then runs, and the
    // unit closes in its pause.
    QTest::newRow("a waiting DOWNLOAD run after a silent status read") << "silent cmdDownload"
                                                                      << "DOWNLOAD: not sent," + closed.mid(1);
    // The click waited, ran and completed: it went, and is not named.
    QTest::newRow("a waiting DOWNLOAD that ran") << "ran cmdDownload" << QString();
}

void TestMacroTransfer::editorSaysHowTheConnectionEnded()
{
    QFETCH(QString, end);
    QFETCH(QString, expected);
    connectWindow();
    if (end.startsWith(QLatin1String("read ")))
        faultOn(kReadMemory, end.mid(5).toInt(), int(FaultKind::Close));
    openFromWindow();
    if (!end.startsWith(QLatin1String("read ")))
        QCOMPARE(status(), kDownloadCompleted);
    sim->clearReceived();

    // The outlet mask is the editor's to lock, not the main window's.
    QList<std::pair<QWidget *, bool>> mask;
    auto *maskFrame = w<QWidget>("fraOutletMask");
    mask.append({maskFrame, maskFrame->isEnabled()});
    for (QWidget *c : maskFrame->findChildren<QWidget *>())
        mask.append({c, c->isEnabled()});

    const QString how = end.section(QLatin1Char(' '), 0, 0);
    const QString button = end.section(QLatin1Char(' '), 1);
    QList<QMetaObject::Connection> watch;
    bool waited = false;
    if (end == QLatin1String("idle")) {
        sim->closeConnection();
    } else if (end.startsWith(QLatin1String("cmd"))) {
        faultOn(end == QLatin1String("cmdDownload") ? kReadMemory : kWriteMemory, 5, int(FaultKind::Close));
        click(end);
    } else if (how == QLatin1String("pause")) {
        if (button == QLatin1String("cmdGoTo"))
            typeGoTo(QStringLiteral("20"));
        QTimer::singleShot(100, sim.get(), [this] { sim->closeConnection(); });
        click(button);
    } else if (how != QLatin1String("read")) {
        // Clicked while a status read holds the link: the click waits.
        // "waiting": the unit closes before its turn; "silent": the read
        // gets no reply, the click runs and the unit closes in its pause;
        // "ran": the read is answered late, the click runs and completes.
        if (how == QLatin1String("silent"))
            sim->addFault({.kind = FaultKind::Silence, .match = SimulatedUnit::withCode(StatusRecord::kReadStatus)});
        bool clicked = false;
        watch.append(connect(sim.get(), &SimulatedUnit::requestReceived, this, [&](const QByteArray &p) {
            if (clicked || quint8(p.at(1)) != StatusRecord::kReadStatus)
                return;
            clicked = true;
            if (how != QLatin1String("silent"))
                sim->addFault({FaultKind::Late, 1, 2, how == QLatin1String("ran") ? 300 : 2000});
            QTimer::singleShot(20, this, [&] {
                click(button);
                waited = window->link().hasWaiting();
                if (how == QLatin1String("waiting"))
                    QTimer::singleShot(100, sim.get(), [this] { sim->closeConnection(); });
            });
        }));
        if (how == QLatin1String("silent"))
            watch.append(connect(&window->link(), &UnitLink::timedOut, sim.get(), [this] {
                QTimer::singleShot(100, sim.get(), [this] { sim->closeConnection(); });
            }));
        QTRY_VERIFY(clicked);
        if (how == QLatin1String("ran")) {
            // The opening's download said so already: its program reads show
            // that the click's has run.
            QTRY_VERIFY_WITH_TIMEOUT(sent(kReadMemory).size() == 14 && !editor->isBusy(), 10000);
            QCOMPARE(status(), kDownloadCompleted);
            sim->closeConnection();
        }
    }
    QTRY_VERIFY_WITH_TIMEOUT(window->Disconnected() && !editor->isBusy(), 5000);
    for (const QMetaObject::Connection &c : std::as_const(watch))
        QObject::disconnect(c);
    if (how == QLatin1String("waiting") || how == QLatin1String("silent") || how == QLatin1String("ran"))
        QVERIFY(waited);
    if (how == QLatin1String("waiting") || how == QLatin1String("silent") || how == QLatin1String("pause")) {
        // Nothing of the click went.
        for (const auto &f : sim->received())
            QCOMPARE(quint8(f.payload.at(1)), StatusRecord::kReadStatus);
    }
    if (expected.isEmpty()) {
        QVERIFY2(windowStatus().endsWith(QStringLiteral("the unit closed the connection"), Qt::CaseInsensitive),
                 qPrintable(windowStatus()));
        expected = windowStatus();
    }
    QCOMPARE(status(), expected);
    // The words stay: nothing polls or speaks over them.
    QTest::qWait(700);
    QCOMPARE(status(), expected);
    for (const char *name : {"cmdDownload", "cmdUpload", "cmdGoTo", "cmdGetStatus", "cmdLoadFile"})
        QVERIFY2(!w<QWidget>(QLatin1String(name))->isEnabled(), name);
    for (const auto &[control, enabled] : std::as_const(mask))
        QVERIFY2(control->isEnabled() == enabled, qPrintable(control->objectName()));
}

void TestMacroTransfer::openedAsTheLinkGoes()
{
    connectWindow();
    readTriggersOnPage();
    const macrotriggers::MacroTriggerList read = unitTriggers();
    // The main window learns of the loss on its next poll; Edit Macro
    // opens the editor before that.
    auto *poll = window->findChild<QTimer *>(QStringLiteral("timGetResponse"));
    QVERIFY(poll);
    poll->stop();
    sim->closeConnection();
    QTRY_VERIFY(!window->link().isConnected());
    QVERIFY(!window->Disconnected());
    openFromWindow();

    // The editor takes the link as ended: nothing talks to the unit or polls.
    QVERIFY(editor->ConnectionEnded());
    QCOMPARE(status(), QStringLiteral("The unit closed the connection"));
    for (const char *name : {"cmdDownload", "cmdUpload", "cmdGoTo", "txtGoTo", "cmdGetStatus", "chkTrace", "cmdLoadFile"})
        QVERIFY2(!w<QWidget>(QLatin1String(name))->isEnabled(), name);
    QVERIFY(!editor->timUpdate()->isActive());
    QVERIFY(!editor->timTrace()->isActive());

    // The window's teardown follows and empties the boxes; the line stays,
    // and SAVE FILE saves the triggers held at the opening.
    poll->start();
    QTRY_VERIFY(window->Disconnected());
    QCOMPARE(status(), QStringLiteral("The unit closed the connection"));
    QCOMPARE(windowTriggers()->trigger(0), macrotriggers::MacroTriggerFields{});
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const std::optional<macro::MacroTriggers> saved = saveAfterTheEnd(dir.filePath(QStringLiteral("held.sms")));
    QVERIFY(saved);
    for (int k = 0; k < 8; ++k)
        QCOMPARE((*saved)[size_t(k)].name, read[size_t(k)].name);
}

void TestMacroTransfer::loadedTriggersSavedAfterTheEnd()
{
    // The opening reads the unit's triggers; a file's replace them in the
    // boxes; the connection ends and empties the boxes.
    connectWindow();
    openFromWindow();
    QCOMPARE(status(), kDownloadCompleted);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString loaded = dir.filePath(QStringLiteral("loaded.sms"));
    const macro::MacroTriggers fromFile = filledTriggers();
    QFile file(loaded);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(macro::writeMacroFile(MacroMemory::standardProgram(), fromFile, loaded,
                                     macro::UnitType::SingleInlet).bytes);
    file.close();
    prompts->files = {loaded};
    click(QStringLiteral("cmdLoadFile"));
    QCOMPARE(windowTriggers()->trigger(0).name, QStringLiteral("Box 0"));
    sim->closeConnection();
    QTRY_VERIFY(window->Disconnected());
    QCOMPARE(windowTriggers()->trigger(0), macrotriggers::MacroTriggerFields{});

    // The file's triggers are saved, not the unit's older ones.
    const std::optional<macro::MacroTriggers> saved = saveAfterTheEnd(dir.filePath(QStringLiteral("saved.sms")));
    QVERIFY(saved);
    for (int k = 0; k < 8; ++k) {
        QCOMPARE((*saved)[size_t(k)].name, fromFile[size_t(k)].name);
        QCOMPARE((*saved)[size_t(k)].address, fromFile[size_t(k)].address);
    }
}

QTEST_MAIN(TestMacroTransfer)
#include "tst_macrotransfer.moc"
