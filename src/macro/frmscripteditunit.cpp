// The macro editor's side of the unit: the program download and upload with
// the trigger and channel-name reads they need, the live status of the
// outlets and inlets, the trace of the running line and the go-to.
//
// Everything runs through the transaction runner with its progress on
// lblTopStatus. The status reads and the go-to send once without the
// transport's checks and judge the reply themselves. A click that finds the
// link taken (a status read under way) waits for it with the window locked.
#include "macro/frmscriptedit.h"

#include "link/hexhelpers.h"
#include "link/memory.h"
#include "link/prompts.h"
#include "link/statusrecord.h"
#include "link/unitlink.h"
#include "link/waits.h"
#include "macro/unitpicture.h"
#include "ui/busycursor.h"
#include "ui/colours.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>

#include <utility>

using FunctionsAndSubs::HexPairToByte;
using Host = macro::MacroEditorHost;
using macro::MacroMemory;

namespace {

constexpr int kTransferPauseMs = 500;
constexpr int kGoToPauseMs = 200;

// The program area: lines 0x10 to 0x7F at relay addresses 0x20 to 0xFF, in
// blocks of eight lines.
constexpr quint16 kProgramStart = 0x0020;
constexpr int kProgramBlocks = 14;
constexpr quint16 kTriggerRecords = 0x0200;
constexpr int kTriggerCount = 8;
constexpr quint16 kNameBlocks = 0x0060;

constexpr quint8 kGotoMacroLine = 0x61;
// A go-to that is not echoed is sent again, this often in all.
constexpr int kGoToSends = 4;

// LED codes: a 2-bit picture for each of the four blink phases.
constexpr quint8 kLedGrey = 0;
constexpr quint8 kLedRed = 85;
constexpr quint8 kLedGreen = 170;
constexpr quint8 kLedBlinkGreen = 10;
constexpr int kMainLed = 14;
constexpr int kBackupLed = 15;

const QColor kLightGreen(192, 255, 192);
const QColor kLightRed(255, 128, 128);

const QString kNotConnected = QStringLiteral("Not connected");
const QString kDownloadCompleted = QStringLiteral("Download completed.");
const QString kUploadCompleted = QStringLiteral("Upload completed.");
const QString kTriggersComplete = QStringLiteral("Reading macro triggers complete");
const QString kNamesComplete = QStringLiteral("Reading channel names complete");
const QString kGoToNotAcknowledged = QStringLiteral("GoTo not acknowledged by the unit.");
const QString kUploadRefused = QStringLiteral("Nothing uploaded: the editor holds no whole program.");

quint16 programBlockAddress(int k)
{
    return static_cast<quint16>(kProgramStart + memory::kBlockSize * k);
}

// "Downloading unit macro program 12%" ... 96%: the share of 250 reached.
QString progressText(const QString &what, int block)
{
    return what + QStringLiteral(" %1%").arg(programBlockAddress(block) * 100 / 250);
}

// Why the link is gone, as the main window says it; "Not connected" for a
// link that was never up.
QString endWords(const UnitLink &link)
{
    const QString text = link.endText();
    return text.isEmpty() ? kNotConnected : text;
}

QString failedText(const QString &what, const Outcome &outcome, const UnitLink &link)
{
    if (outcome.kind == Outcome::NotStarted && !link.isConnected())
        return endWords(link);
    const QString where =
        QStringLiteral("%1 failed at block %2 of %3").arg(what).arg(std::max(outcome.step, 0) + 1).arg(kProgramBlocks);
    const QString reason = link.isConnected() ? QString() : link.endReason();
    return reason.isEmpty() ? where + QLatin1Char('.') : where + QStringLiteral(": ") + reason;
}

// A click whose pause before its first send outlived the connection: it
// names itself, for nothing of it went.
QString notSentText(const QString &caption, const UnitLink &link)
{
    const QString reason = link.endReason();
    return reason.isEmpty() ? caption + kNotSentText : caption + QStringLiteral(": not sent, ") + reason;
}

// After a transfer that failed: the runner has said why on the status line
// when a command failed; a transfer that could not start or lost its link
// is worded here.
void showTransferFailure(StatusWords &status, const QString &what, const Outcome &outcome, const UnitLink &link)
{
    if (!outcome.failedAtCommand())
        status.say(failedText(what, outcome, link));
}

void setFace(QPushButton *button, const std::optional<QColor> &colour)
{
    QPalette p = button->palette();
    p.setColor(QPalette::All, QPalette::Button, colour ? *colour : QApplication::palette(button).color(QPalette::Button));
    button->setPalette(p);
}

bool inProgram(quint8 line)
{
    return line >= MacroMemory::kFirstProgramLine && line <= MacroMemory::kLastProgramLine;
}

// Where a name block shows in the unit picture: outlets 0 to 13, then the
// Main and Backup inlets.
int positionOfNameBlock(int block)
{
    if (block == Host::kMainNameBlock)
        return frmScriptEdit::kOutlets;
    if (block == Host::kBackupNameBlock)
        return frmScriptEdit::kOutlets + 1;
    return block - Host::kFirstOutletNameBlock;
}

} // namespace

Outcome frmScriptEdit::runOnUnit(const Plan &plan, const ReplyHandler &onReply, bool background)
{
    Locking locking;
    locking.background = background;
    const StatusLine line{[this](const QString &text) { m_status.say(text); },
                          [this](const QString &text) { m_status.pollFailed(text); }};
    return runTransaction(m_host.link(), line, plan, onReply, locking);
}

UnitLink::Turn frmScriptEdit::takeTurn(void (frmScriptEdit::*handler)(), const QPushButton *button)
{
    UnitLink &link = m_host.link();
    const QString name = button->text();
    UnitLink::Turn turn = link.takeTurnOrWait(this, [this, handler, name] {
        m_waitingClicks.removeOne(name);
        // Nothing runs in a closed window.
        if (isVisible())
            (this->*handler)();
    });
    // Named when the connection ends before its turn comes.
    if (!turn && link.hasWaiting())
        m_waitingClicks.append(name);
    return turn;
}

void frmScriptEdit::startStatusTimerByTrace()
{
    if (m_connectionEnded) {
        m_timTrace->stop();
        m_timUpdate->stop();
    } else if (chkTrace->isChecked()) {
        m_timTrace->start();
        m_timUpdate->stop();
    } else {
        m_timTrace->stop();
        m_timUpdate->start();
    }
}

// ---- Download and upload -------------------------------------------------------

void frmScriptEdit::cmdDownload_Click()
{
    const UnitLink::Turn turn = takeTurn(&frmScriptEdit::cmdDownload_Click, cmdDownload);
    if (!turn)
        return;
    const BusyScope busy(*this);
    UnitLink &link = m_host.link();
    bool completed = false;
    if (!link.isConnected()) {
        m_status.say(endWords(link));
    } else {
        chkTrace->setChecked(false);
        m_timUpdate->stop();
        m_timTrace->stop();
        // Locked before the pause, which serves clicks. The colour reset of
        // an earlier transfer must not clear this one's colour.
        m_timUDColour->stop();
        setFace(cmdDownload, StateColour::Red);
        setFace(cmdUpload, std::nullopt);
        DisableEditorControls();
        BusyCursor::set();
        bool ready = pauseKeepsLink(kTransferPauseMs, cmdDownload);

        // The download stops at the first read that fails: what that read
        // left on the status line stays, and the program is not read.
        // What the main window holds whole (read or loaded, and perhaps
        // edited since) is not read over: that would undo the user's work.
        if (ready && !m_host.macroTriggersHeld())
            ready = ReadMacroTriggersForEditor();
        noteHeldTriggers();
        if (ready) {
            if (m_host.channelNamesHeld()) {
                for (int block = 0; block < Host::kNameBlockCount; ++block)
                    showChannelName(block, m_host.channelName(block));
            } else {
                ready = ReadChannelNamesForEditor();
            }
        }

        if (ready) {
            // The program changes only when every block has come.
            MacroMemory image = m_memory;
            QList<Command> commands;
            for (int k = 0; k < kProgramBlocks; ++k)
                commands.append({progressText(QStringLiteral("Downloading unit macro program"), k),
                                 memory::readMemoryPayload(static_cast<quint8>(link.RelayAddress),
                                                           programBlockAddress(k), memory::kBlockSize),
                                 memory::kBlockSize});
            const Outcome outcome = runOnUnit(planOf(commands), [&image](int k, const QByteArray &data) {
                for (int i = 0; i < memory::kBlockSize; ++i)
                    image.setByte(programBlockAddress(k) + i, static_cast<quint8>(data.at(i)));
                return true;
            });
            completed = outcome.completed();
            if (completed) {
                m_memory = image;
                m_programHeld = true;
                setFace(cmdDownload, StateColour::Green);
                m_status.say(kDownloadCompleted);
            } else {
                showTransferFailure(m_status, QStringLiteral("Download"), outcome, link);
            }
        }
        chkTrace->setChecked(false);
        scrListScroll_Change();
    }
    BusyCursor::restore();
    settleControls();
    if (completed)
        m_unsavedChanges = false;
    m_timUDColour->start();
}

void frmScriptEdit::cmdupload_Click()
{
    const UnitLink::Turn turn = takeTurn(&frmScriptEdit::cmdupload_Click, cmdUpload);
    if (!turn)
        return;
    if (!m_programHeld) {
        m_status.say(kUploadRefused);
        return;
    }
    // The last line's operand is never sent as set.
    m_memory.setByte(2 * MacroMemory::kLastProgramLine + 1, 0);
    upload();
}

void frmScriptEdit::upload()
{
    // However it was reached (a click that waited in line for the link, a
    // call), an image that is no whole program never goes over the unit's.
    if (!m_programHeld) {
        m_status.say(kUploadRefused);
        return;
    }
    const BusyScope busy(*this);
    UnitLink &link = m_host.link();
    BusyCursor::set();
    if (!link.isConnected()) {
        m_status.say(endWords(link));
    } else {
        chkTrace->setChecked(false);
        m_timUpdate->stop();
        m_timTrace->stop();
        m_timUDColour->stop();
        setFace(cmdUpload, StateColour::Red);
        setFace(cmdDownload, std::nullopt);
        DisableEditorControls();
        if (pauseKeepsLink(kTransferPauseMs, cmdUpload))
            uploadBlocks();
    }
    BusyCursor::restore();
    EnableEditorControls();
    m_timUDColour->start();
    startStatusTimerByTrace();
}

void frmScriptEdit::uploadBlocks()
{
    UnitLink &link = m_host.link();
    QList<Command> commands;
    for (int k = 0; k < kProgramBlocks; ++k) {
        QByteArray data;
        for (int i = 0; i < memory::kBlockSize; ++i)
            data.append(static_cast<char>(m_memory.byte(programBlockAddress(k) + i)));
        commands.append({progressText(QStringLiteral("Uploading unit settings"), k),
                         memory::writeMemoryPayload(static_cast<quint8>(link.RelayAddress), programBlockAddress(k),
                                                    data)});
    }
    const Outcome outcome = runOnUnit(planOf(commands), {});
    if (outcome.completed()) {
        scrListScroll_Change();
        setFace(cmdUpload, StateColour::Green);
        m_unsavedChanges = false;
        m_status.say(kUploadCompleted);
    } else {
        showTransferFailure(m_status, QStringLiteral("Upload"), outcome, link);
    }
}

// The fixed pause before a transfer or go-to serves events, the link's end
// among them: false, and the line says the click never went, when the
// connection did not outlast it.
bool frmScriptEdit::pauseKeepsLink(int ms, const QPushButton *button)
{
    UnitLink &link = m_host.link();
    const quint64 connection = link.connection();
    WaitMilliseconds(ms);
    if (link.isConnected() && link.connection() == connection)
        return true;
    m_status.say(notSentText(button->text(), link));
    return false;
}

void frmScriptEdit::timUDColour_Timer()
{
    setFace(cmdUpload, std::nullopt);
    setFace(cmdDownload, std::nullopt);
    m_timUDColour->stop();
}

bool frmScriptEdit::ReadMacroTriggersForEditor()
{
    const BusyScope busy(*this);
    UnitLink &link = m_host.link();
    QList<Command> commands;
    for (int k = 0; k < kTriggerCount; ++k)
        commands.append({QStringLiteral("Reading Macro Trigger Name %1 of %2").arg(k + 1).arg(kTriggerCount),
                         memory::readMemoryPayload(link.DisplayAddress,
                                                   static_cast<quint16>(kTriggerRecords + memory::kBlockSize * k),
                                                   memory::kBlockSize),
                         memory::kBlockSize});
    const Outcome outcome = runOnUnit(
        planOf(commands), [this](int k, const QByteArray &record) { return m_host.showTriggerRecord(k, record); });
    if (outcome.completed()) {
        m_status.say(kTriggersComplete);
        // Offered for writing only when all eight are in the boxes.
        m_host.macroTriggersReadByEditor();
    } else if (!link.isConnected()) {
        m_status.say(endWords(link));
    }
    return outcome.completed();
}

void frmScriptEdit::showChannelName(int block, const Host::ChannelName &name)
{
    const int position = positionOfNameBlock(block);
    if (position < 0 || position >= kPositions)
        return;
    lblDesiUpper[size_t(position)]->setText(name.upper);
    lblDesiLower[size_t(position)]->setText(name.lower);
}

bool frmScriptEdit::ReadChannelNamesForEditor()
{
    const BusyScope busy(*this);
    UnitLink &link = m_host.link();
    QList<Command> commands;
    for (int block = 0; block < Host::kNameBlockCount; ++block) {
        QString progress;
        if (block == Host::kMainNameBlock)
            progress = QStringLiteral("Reading inlet name(s)");
        else if (block >= Host::kFirstOutletNameBlock)
            progress = QStringLiteral("Reading outlet name %1 of %2")
                           .arg(block - Host::kFirstOutletNameBlock + 1)
                           .arg(kOutlets);
        Command read{progress, memory::readMemoryPayload(link.DisplayAddress,
                                                         static_cast<quint16>(kNameBlocks + memory::kBlockSize * block),
                                                         memory::kBlockSize)};
        read.judge = [this, block](const Reply &reply) {
            const std::optional<Host::ChannelName> name =
                reply.accepted() ? m_host.showChannelNameReply(block, reply.collapsed) : std::nullopt;
            if (!name)
                return false;
            showChannelName(block, *name);
            return true;
        };
        commands.append(read);
    }
    const Outcome outcome = runOnUnit(planOf(commands), {});
    if (outcome.completed()) {
        m_status.say(kNamesComplete);
        m_host.channelNamesReadByEditor();
    } else if (!link.isConnected()) {
        m_status.say(endWords(link));
    }
    return outcome.completed();
}

// ---- Status --------------------------------------------------------------------

// One ReadStatus sent once; the status text of its reply (echo and frame
// removed), or nothing when no reply frame came or the link was taken.
std::optional<QByteArray> frmScriptEdit::fetchStatus()
{
    UnitLink &link = m_host.link();
    if (!link.isConnected())
        return std::nullopt;
    // A tick does not wait: it skips while the link is taken.
    const UnitLink::Turn turn = link.takeTurn();
    if (!turn)
        return std::nullopt;
    std::optional<QByteArray> status;
    Command read{QStringLiteral("Reading unit status"), StatusRecord::payload(static_cast<quint8>(link.RelayAddress))};
    read.noRetry = true;
    read.judge = [&status](const Reply &reply) {
        if (!reply.accepted())
            return false;
        // DLE STX, address and code ahead; checksum, DLE ETX behind.
        const QByteArray &collapsed = reply.collapsed;
        status = collapsed.size() < 7 ? QByteArray() : collapsed.mid(4, collapsed.size() - 7);
        // A reply that is no whole status is said, not shown.
        return status->size() == StatusRecord::kLength;
    };
    runOnUnit(planOf({read}), {}, true);
    return status;
}

void frmScriptEdit::cmdGetStatus_Click()
{
    // A reply that is no whole status shows nothing, not a unit with every
    // LED off.
    const std::optional<QByteArray> status = fetchStatus();
    if (status && status->size() == StatusRecord::kLength) {
        m_tracePosition = MacroMemory::kFirstProgramLine;
        scrListScroll->setValue(m_tracePosition);
        DisplayStatus(*status);
    }
}

void frmScriptEdit::timUpdate_Timer()
{
    const std::optional<QByteArray> status = fetchStatus();
    if (status && status->size() == StatusRecord::kLength)
        DisplayStatus(*status);
}

void frmScriptEdit::timTrace_Timer()
{
    const std::optional<QByteArray> status = fetchStatus();
    if (status && status->size() == StatusRecord::kLength) {
        m_tracePosition = static_cast<quint8>(status->at(8));
        // A line outside the program leaves the list where it is.
        if (chkTrace->isChecked() && inProgram(m_tracePosition))
            scrListScroll->setValue(m_tracePosition);
        DisplayStatus(*status);
    }
}

void frmScriptEdit::DisplayStatus(const QByteArray &status)
{
    std::array<quint8, kPositions> codes{};
    const std::optional<StatusRecord> record =
        status.size() == StatusRecord::kLength ? StatusRecord::decode(status) : std::nullopt;
    if (record) {
        for (int i = 0; i < kOutlets; ++i) {
            const quint16 bit = static_cast<quint16>(1u << i);
            const bool on = record->wordA & bit;
            const bool b = record->wordB & bit;
            const bool c = record->wordC & bit;
            // The outlet buttons show the state only while a transfer has
            // them disabled; otherwise they keep their own colours.
            if (!cmdOn[size_t(i)]->isEnabled()) {
                setFace(cmdOn[size_t(i)], on ? std::optional<QColor>(kLightGreen) : std::nullopt);
                setFace(cmdOff[size_t(i)], on ? std::nullopt : std::optional<QColor>(kLightRed));
            }
            if (on)
                codes[size_t(i)] = b ? kLedGreen : kLedRed;
            else
                codes[size_t(i)] = b ? kLedBlinkGreen : c ? kLedGrey : kLedRed;
        }
        const bool main = record->mainPresent();
        const bool backup = record->backupPresent();
        switch (unitType()) {
        case macro::UnitType::SingleInlet:
            codes[kMainLed] = main ? kLedGreen : kLedGrey;
            break;
        case macro::UnitType::TwoInlet:
            codes[kMainLed] = main ? kLedGreen : kLedGrey;
            codes[kBackupLed] = backup ? kLedGreen : kLedGrey;
            break;
        case macro::UnitType::Changeover: {
            // Bit 15 of A names the supply in use: clear Main, set Backup.
            const bool onBackup = record->wordA & 0x8000;
            codes[kMainLed] = !main ? kLedGrey : onBackup ? kLedRed : kLedGreen;
            codes[kBackupLed] = !backup ? kLedGrey : onBackup ? kLedGreen : kLedRed;
            break;
        }
        }
    }
    for (int j = 0; j < kPositions; ++j)
        pbLED[size_t(j)]->setPicture((codes[size_t(j)] >> (2 * m_blinkPhase)) & 3);
    m_blinkPhase = (m_blinkPhase + 1) % 4;
}

// ---- Go-to ---------------------------------------------------------------------

void frmScriptEdit::cmdGoTo_Click()
{
    // A refused address sends nothing (the emptied box would read as line 0).
    if (!txtGoTo_LostFocus())
        return;
    const UnitLink::Turn turn = takeTurn(&frmScriptEdit::cmdGoTo_Click, cmdGoTo);
    if (!turn)
        return;
    UnitLink &link = m_host.link();
    if (!link.isConnected()) {
        m_status.say(endWords(link));
        return;
    }
    // Guarded as a transfer, and each control given back as it was.
    const BusyScope busy(*this);
    QList<std::pair<QWidget *, bool>> states;
    for (QAbstractButton *b : findChildren<QAbstractButton *>())
        states.append({b, b->isEnabled()});
    for (QLineEdit *box : findChildren<QLineEdit *>())
        states.append({box, box->isEnabled()});
    states.append({scrListScroll, scrListScroll->isEnabled()});
    DisableEditorControls();
    m_timTrace->stop();
    m_timUpdate->stop();
    const bool linkKept = pauseKeepsLink(kGoToPauseMs, cmdGoTo);

    const quint8 line = HexPairToByte(txtGoTo->text());
    enum class Answer { None, Echo, Denied } answer = Answer::None;
    bool replied = false;
    // Sent until echoed or denied, at most kGoToSends times.
    const Plan plan = [&](int sends) -> std::optional<Command> {
        if (answer != Answer::None || sends >= kGoToSends)
            return std::nullopt;
        const quint8 relay = static_cast<quint8>(link.RelayAddress);
        QByteArray raw;
        raw.append(static_cast<char>(relay)).append(static_cast<char>(kGotoMacroLine)).append(static_cast<char>(line));
        Command go{QString(), raw};
        go.noRetry = true;
        go.judge = [&answer, &replied, relay](const Reply &reply) {
            if (reply.result == Reply::Result::Denied) {
                replied = true;
                answer = Answer::Denied;
                return true;
            }
            if (!reply.accepted())
                return true;
            replied = true;
            const QByteArray &frame = reply.frame;
            if (frame.size() >= 4 && static_cast<quint8>(frame.at(2)) == relay
                && static_cast<quint8>(frame.at(3)) == kGotoMacroLine)
                answer = Answer::Echo;
            return true;
        };
        return go;
    };
    const Outcome outcome = linkKept ? runOnUnit(plan, {}) : Outcome{};

    if (!linkKept) {
        // The pause has said so.
    } else if (outcome.kind == Outcome::LinkLost || !link.isConnected()) {
        const QString reason = link.endReason();
        m_status.say(reason.isEmpty() ? kNotConnected : QStringLiteral("GoTo: ") + reason);
    } else if (answer == Answer::Echo) {
        if (chkTrace->isChecked())
            scrListScroll->setValue(line);
    } else if (answer == Answer::Denied) {
        m_host.prompts().message(kDeniedMessage, kDeniedTitle);
        m_status.say(QStringLiteral("GoTo") + kDeniedText);
    } else {
        m_status.say(replied ? kGoToNotAcknowledged : QStringLiteral("GoTo") + kNoReplyText);
    }
    for (const auto &[widget, enabled] : std::as_const(states))
        widget->setEnabled(enabled);
    if (m_connectionEnded)
        lockUnitControls();
    startStatusTimerByTrace();
}

void frmScriptEdit::connectionEnded()
{
    // The main window's teardown ends the link a second time.
    if (m_connectionEnded)
        return;
    m_connectionEnded = true;
    // This window's line is the only one the user can read: it says why the
    // link is gone, and what of this window's clicks never went.
    QString words = endWords(m_host.link());
    for (const QString &click : std::exchange(m_waitingClicks, {}))
        words += StatusWords::kSeparator + click + kNotSentText;
    m_status.say(words);
    // Tracing a unit that is gone would leave the list on its last line.
    chkTrace->setChecked(false);
    startStatusTimerByTrace();
    // A transfer or go-to under way locks them when it unwinds.
    if (!locked())
        lockUnitControls();
}
