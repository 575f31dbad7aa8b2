/*
 * Runs the 1-Wire tab's transfers with the unit. It reads the sixteen sensor names from the
 * display processor and the committed table and live bus scan from the relay processor; it also
 * writes names back and sends the clear, commit and min/max reset commands. Each click first needs
 * a turn from startClick, then locks the page and window, runs a plan of commands through run()
 * and re-enables controls only while still connected. m_failedPart keeps the status text of a
 * click's first failed command, so sayDone reports that instead of a completion. m_namesComplete
 * gates the name write, and m_liveFailed keeps the sensor buttons off after a failed or
 * unsupported scan.
 */
#include "power/onewirepage.h"

#include "link/memory.h"
#include "link/unitlink.h"
#include "power/onewirecodec.h"
#include "ui/pauses.h"
#include "ui/busycursor.h"
#include "ui/colours.h"
#include "ui/pagehost.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace onewire;

namespace {

// The unit needs this long after a clear or commit before its table reads right.
constexpr int kTablePauseMs = 750;

} // namespace

OneWirePage::OneWirePage(PageHost &host, QWidget *parent) : Page(host, parent)
{
    buildUi();
    // Every live address caption starts black; compareRow and liveScan recolour them later.
    for (QLabel *label : lbl1WAddress)
        setTextColour(label, QPalette::WindowText, StateColour::Black);
    connect(cmdRead1WNames, &QPushButton::clicked, this, &OneWirePage::cmdRead1WNames_Click);
    connect(cmdWrite1WNames, &QPushButton::clicked, this, &OneWirePage::cmdWrite1WNames_Click);
    connect(cmdRead1WLive, &QPushButton::clicked, this, &OneWirePage::cmdRead1WLive_Click);
    connect(cmd1WireClear, &QPushButton::clicked, this, &OneWirePage::cmd1WireClear_Click);
    connect(cmd1WireCommit, &QPushButton::clicked, this, &OneWirePage::cmd1WireCommit_Click);
    connect(cmdResetMinMax, &QPushButton::clicked, this, &OneWirePage::cmdResetMinMax_Click);
}

QStringList OneWirePage::framesToEnable() const
{
    // The settings frame's labels are enabled only while logged in and after a click read the
    // names, table and scan through to the end.
    if (host().LoggedIn() && m_namesReadFlag)
        return {QStringLiteral("fra1WireSettings")};
    return {};
}

void OneWirePage::clearFields()
{
    for (int i = 0; i < kSensorCount; ++i) {
        txt1WName[i]->clear();
        lbl1WAddress[i]->clear();
        lbl1WType[i]->clear();
        lbl1We2p[i]->clear();
    }
    // Empty boxes are no names of the unit's, and the sensor buttons act on
    // what the page shows: all wait for the next read.
    m_namesComplete = false;
    m_namesReadFlag = false;
    for (QPushButton *b : {cmdWrite1WNames, cmdRead1WLive, cmd1WireClear, cmd1WireCommit, cmdResetMinMax})
        b->setEnabled(false);
}

void OneWirePage::onDisconnect()
{
    // The name write and the frame wait for a fresh read, while the boxes keep what they show.
    m_namesReadFlag = false;
    m_namesComplete = false;
    for (QWidget *w : std::initializer_list<QWidget *>{fra1WireSettings, cmdWrite1WNames, cmdRead1WLive,
                                                       cmd1WireClear, cmd1WireCommit, cmdResetMinMax})
        w->setEnabled(false);
}

// ---- Shared steps ---------------------------------------------------------------

// Nothing is locked or sent without a connection, or while another command
// waits for its reply.
void OneWirePage::lock()
{
    for (QWidget *w : std::initializer_list<QWidget *>{fra1WireSettings, cmdResetMinMax, cmdRead1WNames,
                                                       cmdWrite1WNames, cmdRead1WLive, cmd1WireClear, cmd1WireCommit})
        w->setEnabled(false);
    host().setResetEthernetEnabled(false);
    host().setHelpEnabled(false);
    host().setAllTabsEnabled(false);
}

void OneWirePage::enableSensorButtons()
{
    // After a failed or unsupported scan the sensor buttons stay as lock() left them. Only an
    // accepted live reply in liveScan clears m_liveFailed.
    if (m_liveFailed)
        return;
    for (QPushButton *b : {cmdRead1WLive, cmd1WireClear, cmd1WireCommit, cmdResetMinMax})
        b->setEnabled(true);
}

// The page open for editing again after a transfer.
void OneWirePage::enableAfterTransfer()
{
    fra1WireSettings->setEnabled(true);
    fraSensorTypes->setEnabled(true);
    cmdRead1WNames->setEnabled(true);
    // Names may be written only after every name block was read.
    cmdWrite1WNames->setEnabled(m_namesComplete);
    host().setResetEthernetEnabled(true);
    host().setHelpEnabled(true);
    enableSensorButtons();
}

void OneWirePage::unlockWindow()
{
    // unlockWindow leaves the write and sensor buttons alone; enableAfterTransfer is what reopens
    // them.
    BusyCursor::restore();
    cmdRead1WNames->setEnabled(true);
    host().setHelpEnabled(true);
    host().setAllTabsEnabled(true);
}

void OneWirePage::compareRow(int row)
{
    // Compares the captions the two labels show, so it must run after both the live and the
    // committed text of the row are set.
    const RowVerdict verdict = onewire::compareRow(lbl1WAddress[row]->text(), lbl1We2p[row]->text());
    if (verdict.clearType)
        lbl1WType[row]->clear();
    if (verdict.red)
        setTextColour(lbl1WAddress[row], QPalette::WindowText, *verdict.red ? StateColour::Red : StateColour::Black);
}

// Every part runs on the page's own lock, so a part that fails does not
// unlock the window before the next part starts.
Outcome OneWirePage::run(const Plan &plan, const ReplyHandler &onReply)
{
    const Outcome outcome = runTransaction(host(), plan, onReply, {});
    // m_failedPart is cleared at the start of each click, so only the status of the click's first
    // failed command is kept.
    if (outcome.failedAtCommand() && m_failedPart.isEmpty())
        m_failedPart = host().memoryStatus();
    return outcome;
}

// A part of the click that failed is what the status line says at its end,
// not a completion.
void OneWirePage::sayDone(const QString &text)
{
    host().setMemoryStatus(m_failedPart.isEmpty() ? text : m_failedPart);
}

// ---- Handler steps ----------------------------------------------------------------

bool OneWirePage::readNames(bool &complete)
{
    const quint8 display = host().link().DisplayAddress;
    // The plan maps a command index to a command, and none ends the run. Block j fills names 2j
    // and 2j + 1, so 8 blocks cover all 16 boxes.
    const Plan plan = [display](int j) -> std::optional<Command> {
        if (j >= kNameBlocks)
            return std::nullopt;
        return Command{progress(kReadNameText, j + 1, kNameBlocks),
                       memory::readMemoryPayload(display, nameBlockAddress(j), memory::kBlockSize),
                       memory::kBlockSize};
    };
    const Outcome outcome = run(plan, [this](int j, const QByteArray &data) {
        const auto [first, second] = namesOfBlock(data);
        txt1WName[2 * j]->setText(first);
        txt1WName[2 * j + 1]->setText(second);
        return true;
    });
    // False means the link was lost. The caller then returns at once without unlocking the window.
    if (!connected())
        return false;
    // True only when every block answered.
    complete = outcome.completed();
    return true;
}

bool OneWirePage::Read1WireMemory()
{
    const quint8 relay = static_cast<quint8>(host().link().RelayAddress);
    const Plan plan = [relay](int b) -> std::optional<Command> {
        if (b >= kCommittedBlocks)
            return std::nullopt;
        return Command{progress(kReadMemoryText, b + 1, kCommittedBlocks),
                       memory::readMemoryPayload(relay, committedBlockAddress(b), memory::kBlockSize),
                       memory::kBlockSize};
    };
    CommittedTableReader reader;
    const Outcome outcome = run(plan, [this, &reader](int, const QByteArray &data) {
        // Records can span blocks, so the next row is the count of records done before this block.
        // For example, the second block completes records 1 and 2, which land on rows 1 and 2.
        int row = reader.recordsDone();
        for (const QByteArray &record : reader.add(data))
            lbl1We2p[row++]->setText(committedCaption(record));
        return true;
    });
    if (!connected())
        return false;
    // A failed read leaves the rows as they stand and compares nothing.
    if (outcome.completed()) {
        for (int i = 0; i < kSensorCount; ++i)
            compareRow(i);
        sayDone(kReadMemoryCompleteText);
    }
    return true;
}

std::optional<Outcome> OneWirePage::liveScan()
{
    for (int i = 0; i < kSensorCount; ++i) {
        // Cleared first, so rows past the end of the scan stay empty.
        lbl1WAddress[i]->clear();
        lbl1WType[i]->clear();
    }
    const quint8 relay = static_cast<quint8>(host().link().RelayAddress);
    bool ended = false;
    bool unsupported = false;
    const auto show = [this, &ended, &unsupported](int i, const Reply &reply) {
        // Firmware without the command says so: the scan ends quietly.
        if (isUnsupportedReply(reply.collapsed)) {
            ended = unsupported = true;
            return true;
        }
        if (!reply.accepted())
            return false;
        // Any accepted reply clears the failure flag, letting enableSensorButtons reopen the
        // buttons.
        m_liveFailed = false;
        // A reply without the whole sensor record ends the scan; nothing of
        // it is shown.
        const std::optional<QByteArray> data = reply.data(kLivePayloadLength, kLiveDataSize);
        const std::optional<LiveSensor> sensor = data ? decodeLive(*data) : std::nullopt;
        if (!sensor) {
            ended = true;
            return true;
        }
        if (romAbsent(sensor->rom)) {
            lbl1WAddress[i]->setText(kNoSensorFitted);
            setTextColour(lbl1WAddress[i], QPalette::WindowText, StateColour::Black);
        } else {
            lbl1WAddress[i]->setText(romText(sensor->rom));
            // The family code is the ROM's last byte.
            const quint8 family = static_cast<quint8>(sensor->rom.at(kRomSize - 1));
            if (const std::optional<QString> caption = typeCaption(family, sensor->type))
                lbl1WType[i]->setText(*caption);
        }
        compareRow(i);
        // The total shows the bus count from the latest reply.
        lbl1WTotal->setText(QString::number(sensor->count));
        return true;
    };
    // Commands are built one at a time, so a scan that show() ended yields no further command. The
    // judge captures i by value for its own row.
    const Plan plan = [relay, &ended, &show](int i) -> std::optional<Command> {
        if (ended || i >= kSensorCount)
            return std::nullopt;
        Command scan{progress(kReadLiveText, i + 1, kSensorCount), readLiveAddressPayload(relay, i + 1)};
        scan.judge = [i, &show](const Reply &reply) { return show(i, reply); };
        return scan;
    };
    const Outcome outcome = run(plan, {});
    if (!connected())
        return std::nullopt;
    // An unsupported command or a failed command puts the firmware text on every address row and
    // keeps the sensor buttons off.
    if (unsupported || outcome.failedAtCommand()) {
        for (QLabel *label : lbl1WAddress)
            label->setText(kFirmwareTooOld);
        m_liveFailed = true;
    }
    return outcome;
}

// The live scan with its finishing steps; the window stays locked when the
// link was lost.
void OneWirePage::liveRead()
{
    const std::optional<Outcome> outcome = liveScan();
    if (!outcome)
        return;
    // When logged out, editing is not reopened, but the status and window are still restored.
    if (host().LoggedIn()) {
        enableAfterTransfer();
        txt1WName[0]->setFocus();
    }
    sayDone(kSettingsCompleteText);
    unlockWindow();
}

// ---- Handlers ---------------------------------------------------------------------

void OneWirePage::cmdRead1WNames_Click()
{
    const UnitLink::Turn turn = startClick([this] { cmdRead1WNames_Click(); });
    if (!turn)
        return;
    m_failedPart.clear();
    lock();
    BusyCursor::set();
    // Boxes and flags are blanked before the read, so a partial read never counts as the unit's
    // names.
    clearFields();
    bool complete = false;
    if (!readNames(complete))
        return;
    // Only a complete names read goes on to the table and live scan. Otherwise the window is
    // unlocked with the partial names shown and the write still disabled.
    if (complete) {
        m_namesComplete = true;
        if (!Read1WireMemory())
            return;
        liveRead();
        if (!connected())
            return;
        sayDone(kSettingsCompleteText);
        if (host().LoggedIn()) {
            enableAfterTransfer();
            txt1WName[0]->setFocus();
            // This flag lets framesToEnable report the settings frame.
            m_namesReadFlag = true;
        }
    }
    unlockWindow();
    host().EnableLabels(QStringLiteral("fra1WireSettings"));
    host().EnableLabels(QStringLiteral("fraSensorTypes"));
}

void OneWirePage::cmdWrite1WNames_Click()
{
    // Only names read from the unit go back to it: empty boxes would blank
    // all sixteen.
    if (!m_namesComplete)
        return;
    // The blocks are built from the boxes before a turn is taken.
    QList<QByteArray> blocks;
    for (int j = 0; j < kNameBlocks; ++j)
        blocks.append(nameBlock(txt1WName[2 * j]->text(), txt1WName[2 * j + 1]->text()));
    const UnitLink::Turn turn = startClick([this] { cmdWrite1WNames_Click(); }, cmdWrite1WNames->text());
    if (!turn)
        return;
    m_failedPart.clear();
    const quint8 display = host().link().DisplayAddress;
    QList<Command> commands;
    for (int j = 0; j < kNameBlocks; ++j)
        commands.append({progress(kWriteNameText, j + 1, kNameBlocks),
                         memory::writeMemoryPayload(display, nameBlockAddress(j), blocks.at(j))});
    lock();
    BusyCursor::set();
    const Outcome outcome = run(planOf(commands), {});
    if (!connected())
        return;
    // On failure no completion is shown; the status keeps what the failed command left there.
    if (outcome.completed())
        sayDone(kNamesWrittenText);
    if (host().LoggedIn())
        enableAfterTransfer();
    unlockWindow();
}

void OneWirePage::cmdRead1WLive_Click()
{
    const UnitLink::Turn turn = startClick([this] { cmdRead1WLive_Click(); });
    if (!turn)
        return;
    m_failedPart.clear();
    lock();
    BusyCursor::set();
    liveRead();
}

void OneWirePage::clearOrCommit(const QString &text, const QByteArray &payload, bool thenLiveRead)
{
    lock();
    host().setMemoryStatus(text);
    // Committed rows are cleared first, so they show only what the following table read returns.
    for (QLabel *label : lbl1We2p)
        label->clear();
    BusyCursor::set();
    // The unit's answer tells nothing: the committed read below shows what it holds.
    run(planOf({Command{text, payload, 0}}), {});
    if (!connected())
        return;
    BusyCursor::set();
    // Waits kTablePauseMs before reading the table back.
    blockRepainting(kTablePauseMs);
    if (!Read1WireMemory())
        return;
    // A clear is followed by a live scan; a commit is not.
    if (thenLiveRead) {
        liveRead();
        if (!connected())
            return;
    }
    enableAfterTransfer();
    // unlockWindow is not called on this path, so the tabs are re-enabled here.
    // enableAfterTransfer has already reopened the read button.
    host().setAllTabsEnabled(true);
    txt1WName[0]->setFocus();
    BusyCursor::restore();
}

void OneWirePage::cmd1WireClear_Click()
{
    const UnitLink::Turn turn = startClick([this] { cmd1WireClear_Click(); }, cmd1WireClear->text());
    if (!turn)
        return;
    m_failedPart.clear();
    clearOrCommit(kClearingText, clearAddressesPayload(static_cast<quint8>(host().link().RelayAddress)), true);
}

void OneWirePage::cmd1WireCommit_Click()
{
    const UnitLink::Turn turn = startClick([this] { cmd1WireCommit_Click(); }, cmd1WireCommit->text());
    if (!turn)
        return;
    m_failedPart.clear();
    clearOrCommit(kCommittingText, commitAddressesPayload(static_cast<quint8>(host().link().RelayAddress)), false);
}

void OneWirePage::cmdResetMinMax_Click()
{
    const UnitLink::Turn turn = startClick([this] { cmdResetMinMax_Click(); }, cmdResetMinMax->text());
    if (!turn)
        return;
    m_failedPart.clear();
    lock();
    BusyCursor::set();
    const Outcome outcome =
        run(planOf({Command{kResettingText, resetMinMaxPayload(static_cast<quint8>(host().link().RelayAddress)), 0}}), {});
    if (!connected())
        return;
    enableAfterTransfer();
    host().setAllTabsEnabled(true);
    txt1WName[0]->setFocus();
    // If a command failed, sayDone shows m_failedPart rather than either of these texts.
    sayDone(outcome.completed() ? kResetCompleteText : kResetFailedText);
    BusyCursor::restore();
}
