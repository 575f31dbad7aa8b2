#include "power/changeoverpage.h"

#include "link/memory.h"
#include "link/prompts.h"
#include "link/statusrecord.h"
#include "link/unitlink.h"
#include "power/changeovercodec.h"
#include "ui/pauses.h"
#include "ui/busycursor.h"
#include "ui/colours.h"
#include "ui/keyfilter.h"
#include "ui/pagehost.h"
#include "ui/selectall.h"
#include "ui/statuswords.h"
#include "ui/transaction.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTimer>

using namespace changeover;

namespace {

constexpr int kDesignIntervalMs = 250;
constexpr int kPollIntervalMs = 500;
// Pauses the unit needs: inside each poll tick, before a live save and
// before a startup save.
constexpr int kTickPauseMs = 500;
constexpr int kLiveSavePauseMs = 600;
constexpr int kStartupSavePauseMs = 1000;
constexpr int kBoxChars = 3;
const QString kDesignValue = QStringLiteral("000");
const QColor kBlue(0, 0, 255);

const QStringList kLabelFrames = {QStringLiteral("grpOffTimeMain"), QStringLiteral("grpOffTimeBackup"),
                                  QStringLiteral("grpPhase"),       QStringLiteral("grpChangeBackDelay"),
                                  QStringLiteral("grpAlarm"),       QStringLiteral("fraDefaultInlet")};

} // namespace

ChangeoverPage::ChangeoverPage(PageHost &host, QWidget *parent) : Page(host, parent)
{
    timJXVOptions = new QTimer(this);
    timJXVOptions->setObjectName(QStringLiteral("timJXVOptions"));
    timJXVOptions->setInterval(kDesignIntervalMs);
    buildUi();
    wire();
}

void ChangeoverPage::wire()
{
    Prompts &prompts = host().prompts();
    for (int i = 0; i < 5; ++i) {
        startup(i)->setText(kDesignValue);
        scrStartup[i]->setValue(255);
        installKeyFilter(startup(i), {}, prompts, kBoxChars);
        selectAllOnFocus(startup(i));
        connect(startup(i), &QLineEdit::textChanged, this, [this, i] { txtStartup_Change(i); });
        connect(scrStartup[i], &QScrollBar::valueChanged, this, [this, i] { scrStartup_Change(i); });
    }
    // The alarm value is read but never written: it may not look editable.
    startup(4)->setReadOnly(true);
    scrStartup[4]->setEnabled(false);
    for (int i = 3; i <= 6; ++i) {
        current(i)->setText(kDesignValue);
        currentBar(i)->setValue(255);
        setTextColour(current(i), QPalette::Text, StateColour::Black);
        installKeyFilter(current(i), {}, prompts, kBoxChars);
        selectAllOnFocus(current(i));
        connect(current(i), &QLineEdit::textChanged, this, [this, i] { txtCurrent_Change(i); });
        connect(currentBar(i), &QScrollBar::valueChanged, this, [this, i] { scrCurrent_Change(i); });
    }
    for (int k = 0; k < 5; ++k)
        setTextColour(lblDefaultIn[k], QPalette::WindowText, StateColour::Black);
    for (int index = 0; index < 2; ++index) {
        connect(cmdSaveStartup[index], &QPushButton::clicked, this, [this, index] { cmdSaveStartup_Click(index); });
        connect(cmdSaveCurrent[index], &QPushButton::clicked, this, [this, index] { cmdSaveCurrent_Click(index); });
    }
    connect(cmdReadJXVOptions, &QPushButton::clicked, this, &ChangeoverPage::cmdReadJXVOptions_Click);
    connect(timJXVOptions, &QTimer::timeout, this, &ChangeoverPage::timJXVOptions_Timer);
}

QStringList ChangeoverPage::framesToEnable() const
{
    if (host().LoggedIn() && m_optionsRead)
        return {QStringLiteral("fraChangeoverOptions"), QStringLiteral("fraDefaultInlet")};
    return {};
}

void ChangeoverPage::onDisconnect()
{
    m_optionsRead = false;
    setStartupSavesEnabled(false);
    setLiveSavesEnabled(false);
    fraChangeoverOptions->setEnabled(false);
    fraDefaultInlet->setEnabled(false);
}

// ---- Boxes and spinners ------------------------------------------------------------

int ChangeoverPage::tickedCode(const std::array<QRadioButton *, 5> &options)
{
    for (int k = 0; k < 5; ++k)
        if (options[k]->isChecked())
            return k + 1;
    return 0;
}

// Ticks the option of the code, or none for a code outside 1 to 5.
void ChangeoverPage::tick(QButtonGroup *group, const std::array<QRadioButton *, 5> &options, int code)
{
    group->setExclusive(false);
    for (int k = 0; k < 5; ++k)
        options[k]->setChecked(k + 1 == code);
    group->setExclusive(true);
}

void ChangeoverPage::scrStartup_Change(int index)
{
    startup(index)->setText(QString::number(255 - scrStartup[index]->value()));
}

void ChangeoverPage::scrCurrent_Change(int index)
{
    current(index)->setText(QString::number(255 - currentBar(index)->value()));
}

// The startup boxes take numbers as the live boxes do, and their spinners
// follow them, so the first click moves on from the value shown.
void ChangeoverPage::txtStartup_Change(int index)
{
    QLineEdit *box = startup(index);
    const QString text = QString::number(boxValue(box->text()));
    if (box->text() != text) {
        box->setText(text); // runs this handler again with the number
        return;
    }
    scrStartup[index]->setValue(255 - text.toInt());
}

void ChangeoverPage::txtCurrent_Change(int index)
{
    QLineEdit *box = current(index);
    const QString text = QString::number(boxValue(box->text()));
    if (box->text() != text) {
        box->setText(text);
        return;
    }
    const int value = text.toInt();
    if (!m_liveData.isEmpty()) {
        const LiveChangeoverRecord unit{m_liveData};
        setTextColour(box, QPalette::Text, unit.byteAt(index) == value ? StateColour::Black : StateColour::Red);
    }
    currentBar(index)->setValue(255 - value);
}

// ---- Shared steps --------------------------------------------------------------------

void ChangeoverPage::setStartupSavesEnabled(bool enabled)
{
    for (QPushButton *save : cmdSaveStartup)
        save->setEnabled(enabled);
}

void ChangeoverPage::setLiveSavesEnabled(bool enabled)
{
    for (QPushButton *save : cmdSaveCurrent)
        save->setEnabled(enabled);
}

void ChangeoverPage::lockForSave()
{
    fraChangeoverOptions->setEnabled(false);
    fraDefaultInlet->setEnabled(false);
    cmdReadJXVOptions->setEnabled(false);
    cmdSaveCurrent[0]->setEnabled(false);
    cmdSaveStartup[0]->setEnabled(false);
    host().setResetEthernetEnabled(false);
    host().setHelpEnabled(false);
    host().setAllTabsEnabled(false);
    timJXVOptions->stop();
}

void ChangeoverPage::unlockWindow()
{
    BusyCursor::restore();
    host().setAllTabsEnabled(true);
    host().setHelpEnabled(true);
    cmdReadJXVOptions->setEnabled(true);
}

// ---- Read ------------------------------------------------------------------------------

void ChangeoverPage::cmdReadJXVOptions_Click()
{
    const UnitLink::Turn turn = startClick([this] { cmdReadJXVOptions_Click(); });
    if (!turn)
        return;
    readOptions();
}

// Runs in the turn of the click that called it.
void ChangeoverPage::readOptions()
{
    const int pause = sleepDelayMs(host().sleepDelayText());
    const quint8 relay = static_cast<quint8>(host().link().RelayAddress);
    const Locking locking{[this] {
                              m_liveValuesShown = false;
                              fraChangeoverOptions->setEnabled(false);
                              fraDefaultInlet->setEnabled(false);
                              cmdReadJXVOptions->setEnabled(false);
                              host().setResetEthernetEnabled(false);
                              setStartupSavesEnabled(false);
                              setLiveSavesEnabled(false);
                              host().setHelpEnabled(false);
                              timJXVOptions->stop();
                              host().setAllTabsEnabled(false);
                          },
                          {}};
    const Outcome outcome = runTransaction(
        host(), planOf({Command{kReadingText, readStartupPayload(relay), kStartupBlockLength}}),
        [this, pause](int, const QByteArray &data) {
            const std::optional<StartupChangeoverBlock> block = StartupChangeoverBlock::decode(data);
            if (!block)
                return false;
            for (int i = 0; i < kTimingCount; ++i)
                startup(i)->setText(QString::number(block->timing[i]));
            startup(4)->setText(QString::number(block->alarm));
            tick(m_startOptions, optInE2P, block->inletCode);
            blockRepainting(pause);
            return true;
        },
        locking);
    if (outcome.kind == Outcome::NotStarted || !connected())
        return;
    if (outcome.completed()) {
        host().setMemoryStatus(kReadCompleteText);
        if (host().LoggedIn()) {
            for (QGroupBox *frame : {fraChangeoverOptions, fraDefaultInlet, fraDefaultInletStart, grpOffTimeMain,
                                     grpOffTimeBackup, grpPhase, grpChangeBackDelay, grpAlarm})
                frame->setEnabled(true);
            host().setResetEthernetEnabled(true);
            // Save as Live waits for the live values this read loads.
            setStartupSavesEnabled(true);
            current(3)->setFocus();
            m_optionsRead = true;
        }
        timJXVOptions->start();
        // The poll's routine text may follow this line, but no later click's.
        host().statusWords().handToPoll();
    }
    unlockWindow();
    for (const QString &frame : kLabelFrames)
        host().EnableLabels(frame);
}

// ---- Polling ------------------------------------------------------------------------------

void ChangeoverPage::timJXVOptions_Timer()
{
    if (!connected())
        return;
    // A tick never runs beside another command, nor ahead of a click that
    // waits for the link.
    const UnitLink::Turn turn = host().link().takeTurn();
    if (!turn)
        return;
    pollTick(m_pollGeneration);
}

void ChangeoverPage::pollTick(int generation)
{
    const quint8 relay = static_cast<quint8>(host().link().RelayAddress);
    // A tab change, a disconnect or a save ends the polling: nothing more is
    // sent then, not even the second half of a tick. A click that waits for
    // the link goes before the rest of the tick.
    const auto polling = [this, generation] {
        return generation == m_pollGeneration && timJXVOptions->isActive() && !host().link().hasWaiting();
    };
    QByteArray status;
    QByteArray live;
    // A reply of another length than its record is no record; the status
    // line says so, and the next tick tries again.
    bool unfit = false;
    const auto body = [&unfit](QByteArray &into, qsizetype payloadLength, int recordLength) {
        return [&into, &unfit, payloadLength, recordLength](const Reply &reply) {
            if (!reply.accepted())
                return false;
            into = replyBody(reply.collapsed, static_cast<int>(payloadLength)).value_or(QByteArray());
            unfit = into.size() != recordLength;
            return !unfit;
        };
    };
    Command readStatus{kStatusText, StatusRecord::payload(relay)};
    readStatus.judge = body(status, readStatus.payload.size(), StatusRecord::kLength);
    Command pause;
    pause.pauseMs = kTickPauseMs;
    Command readLive{kLiveDataText, readLivePayload(relay)};
    readLive.judge = body(live, readLive.payload.size(), kLiveRecordLength);
    const QList<Command> tick{readStatus, pause, readLive};
    const Plan plan = [&](int i) -> std::optional<Command> {
        if (!polling() || i >= tick.size())
            return std::nullopt;
        return tick.at(i);
    };
    Locking locking;
    locking.background = true;
    const Outcome outcome = runTransaction(host(), plan, {}, locking);
    if (!connected() || generation != m_pollGeneration || !timJXVOptions->isActive())
        return;
    // A command that failed with a message ends the polling: a port without
    // the privilege would otherwise get a message box on every tick.
    if (outcome.kind == Outcome::Denied || (outcome.kind == Outcome::Refused && !unfit))
        timJXVOptions->stop();
    else if (outcome.completed())
        DisplayLiveChangeoverData(status, live);
}

void ChangeoverPage::DisplayLiveChangeoverData(const QByteArray &status, const QByteArray &live)
{
    const std::optional<LiveChangeoverRecord> record = LiveChangeoverRecord::decode(live);
    if (!record)
        return;
    m_liveData = live;
    host().statusWords().pollRoutine(kLiveDataText);
    if (status.size() != StatusRecord::kLength)
        return;
    const std::optional<StatusRecord> state = StatusRecord::decode(status);
    if (!state)
        return;

    // The live boxes are loaded once per read; afterwards they are the user's.
    if (!m_liveValuesShown) {
        for (int i = 3; i <= 6; ++i) {
            current(i)->clear();
            current(i)->setText(QString::number(record->byteAt(i)));
        }
        tick(m_liveOptions, optInLive, record->inletCode());
        m_liveValuesShown = true;
        // Only live values the unit reported since the read may go back.
        if (host().LoggedIn() && m_optionsRead)
            setLiveSavesEnabled(true);
    }
    // A code outside 1 to 5 names no inlet: nothing is ticked or coloured.
    for (int k = 1; k <= 5; ++k)
        setTextColour(lblDefaultIn[k - 1], QPalette::WindowText,
                      k == record->inletCode() ? kBlue : StateColour::Black);

    lblOffTimeMain->setText(offTimeCaption(state->mainPresent(), record->offTimeMain()));
    lblOffTimeBackup->setText(offTimeCaption(state->backupPresent(), record->offTimeBackup()));
    lblPhase->setText(phaseCaption(state->mainPresent() && state->backupPresent(), record->phaseAB(), record->phaseBA()));
    lblChangeBack->setText(changeBackCaption(record->changeBackCounter()));
}

void ChangeoverPage::abortJXVOptions()
{
    host().setMemoryStatus(QString());
    timJXVOptions->stop();
    timJXVOptions->setInterval(0);
    timJXVOptions->setInterval(kPollIntervalMs);
    ++m_pollGeneration;
    for (QLabel *label : {lblOffTimeMain, lblOffTimeBackup, lblPhase, lblChangeBack})
        label->clear();
    for (int i = 3; i <= 6; ++i)
        current(i)->setText(kDesignValue);
    for (int i = 0; i < 5; ++i)
        startup(i)->setText(kDesignValue);
    // The live inlet is the unit's only while the page polls it.
    tick(m_liveOptions, optInLive, 0);
    setStartupSavesEnabled(false);
    setLiveSavesEnabled(false);
    fraChangeoverOptions->setEnabled(false);
    fraDefaultInlet->setEnabled(false);
}

// ---- Saves ------------------------------------------------------------------------------

void ChangeoverPage::cmdSaveStartup_Click(int index)
{
    const int code = tickedCode(optInE2P);
    if (index == 1 && code == 0) {
        host().setMemoryStatus(kNoInletText);
        return;
    }
    const UnitLink::Turn turn = startClick([this, index] { cmdSaveStartup_Click(index); },
                                                 cmdSaveStartup[index]->text());
    if (!turn)
        return;
    Timing timing{};
    for (int i = 0; i < kTimingCount; ++i)
        timing[i] = static_cast<quint8>(boxValue(startup(i)->text()));

    lockForSave();
    BusyCursor::set();
    blockRepainting(kStartupSavePauseMs);
    const int pause = sleepDelayMs(host().sleepDelayText());
    const quint8 relay = static_cast<quint8>(host().link().RelayAddress);
    const QByteArray payload = index == 1 ? writeStartupInletPayload(relay, static_cast<quint8>(code))
                                          : writeStartupTimingPayload(relay, timing);
    Command write{kWritingStartupText, payload};
    write.judge = [this, index, pause](const Reply &reply) {
        if (!reply.accepted())
            return false;
        if (index == 0) {
            // The boxes show what the unit echoed.
            const std::optional<QByteArray> echoed = reply.data(memory::kReadPayloadLength, kTimingCount);
            if (!echoed)
                return false;
            for (int i = 0; i < kTimingCount; ++i)
                startup(i)->setText(QString::number(static_cast<quint8>(echoed->at(i))));
            blockRepainting(pause);
        }
        return true;
    };
    const Outcome outcome = runTransaction(host(), planOf({write}), {}, {});
    if (!connected())
        return;
    if (outcome.completed()) {
        host().setMemoryStatus(kStartupCompleteText);
        if (host().LoggedIn()) {
            fraChangeoverOptions->setEnabled(true);
            fraDefaultInlet->setEnabled(true);
            host().setResetEthernetEnabled(true);
            cmdSaveCurrent[0]->setEnabled(m_liveValuesShown);
            cmdSaveStartup[0]->setEnabled(true);
            timJXVOptions->start();
        }
    }
    unlockWindow();
}

void ChangeoverPage::cmdSaveCurrent_Click(int index)
{
    const int code = tickedCode(optInLive);
    if (index == 1 && code == 0) {
        host().setMemoryStatus(kNoInletText);
        return;
    }
    const UnitLink::Turn turn =
        startClick([this, index] { cmdSaveCurrent_Click(index); }, cmdSaveCurrent[index]->text());
    if (!turn)
        return;
    Timing timing{};
    for (int i = 0; i < kTimingCount; ++i)
        timing[i] = static_cast<quint8>(boxValue(current(3 + i)->text()));

    host().setMemoryStatus(kWritingLiveText);
    lockForSave();
    blockRepainting(kLiveSavePauseMs);
    BusyCursor::set();
    const quint8 relay = static_cast<quint8>(host().link().RelayAddress);
    Command write{kWritingLiveText,
                  index == 1 ? writeLiveInletPayload(relay, static_cast<quint8>(code)) : writeLiveTimingPayload(relay, timing)};
    // Any reply will do, but the denial; the unit's answer to this command is
    // not an echo to test.
    write.noRetry = true;
    write.judge = [this](const Reply &reply) {
        if (reply.result == Reply::Result::Denied)
            host().prompts().message(kDeniedMessage, kDeniedTitle);
        return reply.accepted();
    };
    const Outcome outcome = runTransaction(host(), planOf({write}), {}, {});
    if (!connected())
        return;
    if (!outcome.completed()) {
        // Nothing to reload: the page stays locked until it is read again;
        // the status line says why.
        setStartupSavesEnabled(false);
        setLiveSavesEnabled(false);
        host().setResetEthernetEnabled(true);
        unlockWindow();
        return;
    }
    host().setMemoryStatus(kLiveCompleteText);
    fraChangeoverOptions->setEnabled(true);
    fraDefaultInlet->setEnabled(true);
    cmdSaveCurrent[0]->setEnabled(false);
    cmdSaveStartup[0]->setEnabled(false);
    host().setResetEthernetEnabled(true);
    unlockWindow();
    // The read shows what the unit now holds and starts the polling again.
    // It belongs to this click: still in its turn, no Relay ID picked
    // meanwhile can move it to another unit.
    readOptions();
}
