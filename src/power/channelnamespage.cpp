/*
 * A Qt page that reads the sixteen name blocks of the display processor into pairs of line edits
 * and writes them back. A read queues one ReadMemory command per block, and each command's judge
 * decodes its reply straight into that block's boxes. lockForRead blanks the boxes first, and
 * finishRead arms the write only after a complete read while logged in. Three flags carry the
 * state: m_writeArmed gates the write button and its click, m_namesHeld records that the boxes
 * hold a whole read, and m_channelNamesRead lets framesToEnable offer the frames. clearFields and
 * onDisconnect drop all three.
 */
#include "power/channelnamespage.h"

#include "link/memory.h"
#include "link/prompts.h"
#include "link/unitlink.h"
#include "ui/pagehost.h"
#include "ui/transaction.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace channelnames;

namespace {

// These object names are handed to the host to enable frames and their labels, so they must match
// the names buildInletFrame and buildOutletFrame give.
const QStringList kFrames = {QStringLiteral("fraInletNames"), QStringLiteral("fraOutletNames")};

// The unit types that have a Backup inlet.
const QString kTwoInletType = QStringLiteral("630");
const QString kChangeoverType = QStringLiteral("JXV");


} // namespace

ChannelNamesPage::ChannelNamesPage(PageHost &host, QWidget *parent) : Page(host, parent)
{
    buildUi();
    connect(cmdReadChannelNames, &QPushButton::clicked, this, &ChannelNamesPage::cmdReadChannelNames_Click);
    connect(cmdWriteChannelNames, &QPushButton::clicked, this, &ChannelNamesPage::cmdWriteChannelNames_Click);
}

QStringList ChannelNamesPage::framesToEnable() const
{
    // Both conditions are needed: logged in, and a complete read on this connection.
    if (host().LoggedIn() && m_channelNamesRead)
        return kFrames;
    return {};
}

void ChannelNamesPage::clearFields()
{
    for (QLineEdit *box : {txtMainUpper, txtMainLower, txtBackupUpper, txtBackupLower})
        box->clear();
    for (int i = 0; i < kOutletCount; ++i) {
        txtOutLower[static_cast<size_t>(i)]->clear();
        txtOutUpper[static_cast<size_t>(i)]->clear();
    }
    // Writing the blanked boxes would erase every name in the unit.
    armWrite(false);
    m_namesHeld = false;
    m_channelNamesRead = false;
    fraInletNames->setEnabled(false);
    fraOutletNames->setEnabled(false);
}

void ChannelNamesPage::onDisconnect()
{
    m_channelNamesRead = false;
    m_namesHeld = false;
    armWrite(false);
    // The read button stays off until networkReadCompleted or a finished read enables it again.
    for (QWidget *w : std::initializer_list<QWidget *>{cmdReadChannelNames, fraInletNames, fraOutletNames})
        w->setEnabled(false);
}

void ChannelNamesPage::armWrite(bool armed)
{
    m_writeArmed = armed;
    cmdWriteChannelNames->setEnabled(armed);
}

void ChannelNamesPage::networkReadCompleted()
{
    cmdReadChannelNames->setEnabled(true);
}

void ChannelNamesPage::unitTypeChanged(const QString &code)
{
    // Any other code hides the Backup row, but the read and write loops still cover the Backup
    // block.
    const bool backup = code == kTwoInletType || code == kChangeoverType;
    for (QWidget *w : std::initializer_list<QWidget *>{lblBackup, txtBackupUpper, txtBackupLower})
        w->setVisible(backup);
}

// ---- The boxes ------------------------------------------------------------------

QLineEdit *ChannelNamesPage::upperBox(int block) const
{
    if (block == kMainBlock)
        return txtMainUpper;
    if (block == kBackupBlock)
        return txtBackupUpper;
    // Outlet boxes are indexed from the block number; an index past the last outlet makes at()
    // throw.
    return txtOutUpper.at(static_cast<size_t>(block - kFirstOutletBlock));
}

QLineEdit *ChannelNamesPage::lowerBox(int block) const
{
    if (block == kMainBlock)
        return txtMainLower;
    if (block == kBackupBlock)
        return txtBackupLower;
    return txtOutLower.at(static_cast<size_t>(block - kFirstOutletBlock));
}

NameLines ChannelNamesPage::name(int block) const
{
    return {upperBox(block)->text(), lowerBox(block)->text()};
}

void ChannelNamesPage::setName(int block, const NameLines &lines)
{
    upperBox(block)->setText(lines.upper);
    lowerBox(block)->setText(lines.lower);
}

ChannelNames ChannelNamesPage::names() const
{
    ChannelNames all;
    // Every block index is visited, so the order here must agree with ChannelNames::block.
    for (int b = 0; b < kBlockCount; ++b)
        all.block(b) = name(b);
    return all;
}

void ChannelNamesPage::setNames(const ChannelNames &names)
{
    for (int b = 0; b < kBlockCount; ++b)
        setName(b, names.block(b));
}

void ChannelNamesPage::namesReadElsewhere()
{
    m_namesHeld = true;
    // Without a login the names count as held, but the write and the Ethernet reset are not
    // offered.
    if (!host().LoggedIn())
        return;
    armWrite(true);
    host().setResetEthernetEnabled(true);
}

// ---- Transactions -------------------------------------------------------------

void ChannelNamesPage::cmdReadChannelNames_Click()
{
    // Without a turn the click ends here; the lambda passed in is this same handler.
    const UnitLink::Turn turn = startClick([this] { cmdReadChannelNames_Click(); });
    if (!turn)
        return;
    UnitLink &link = host().link();
    QList<Command> commands;
    for (int b = 0; b < kBlockCount; ++b) {
        Command read{readProgressText(b), memory::readMemoryPayload(link.DisplayAddress, blockAddress(b),
                                                                     memory::kBlockSize)};
        // A rejected reply, or one too short for the block's data, fails the command. Otherwise
        // the block is shown at once, so the boxes fill one block at a time. b is captured by
        // value, so each judge writes its own block.
        read.judge = [this, b](const Reply &reply) {
            const std::optional<QByteArray> data = reply.accepted() ? blockData(b, reply.collapsed) : std::nullopt;
            if (!data)
                return false;
            setName(b, decodeBlock(*data));
            return true;
        };
        commands.append(read);
    }
    // No reply handler is given because each command's judge already consumes its reply.
    runTransaction(host(), planOf(commands), {},
                   {[this] { lockForRead(); }, [this](const Outcome &outcome) { finishRead(outcome.completed()); }});
}

void ChannelNamesPage::lockForRead()
{
    cmdReadChannelNames->setEnabled(false);
    host().setResetEthernetEnabled(false);
    host().setHelpEnabled(false);
    host().setAllTabsEnabled(false);
    // Clearing also disarms the write, so boxes left partly filled by a failed read can never be
    // sent.
    clearFields();
}

// Runs only while the connection the read began on is still up.
void ChannelNamesPage::finishRead(bool completed)
{
    if (completed) {
        host().setMemoryStatus(kReadCompleteText);
        // Names are held after a complete read even when not logged in; only the write offer and
        // the frames need the login.
        m_namesHeld = true;
        if (host().LoggedIn()) {
            armWrite(true);
            host().setResetEthernetEnabled(true);
            host().setFramesEnabled(kFrames, true);
            txtMainUpper->setFocus();
            m_channelNamesRead = true;
        }
    }
    // These are restored whether or not the read completed.
    host().setAllTabsEnabled(true);
    cmdReadChannelNames->setEnabled(true);
    host().setHelpEnabled(true);
    for (const QString &frame : kFrames)
        host().EnableLabels(frame);
}

void ChannelNamesPage::cmdWriteChannelNames_Click()
{
    // A click that waited in line while the boxes were blanked writes
    // nothing, and says so.
    if (!m_writeArmed) {
        host().prompts().beep();
        host().setMemoryStatus(kWriteRefusedUnreadText);
        return;
    }
    const UnitLink::Turn turn = startClick([this] { cmdWriteChannelNames_Click(); }, cmdWriteChannelNames->text());
    if (!turn)
        return;
    UnitLink &link = host().link();
    QList<Command> commands;
    // All sixteen blocks are sent as the boxes stand, Backup included even while its row is
    // hidden.
    for (int b = 0; b < kBlockCount; ++b)
        commands.append({writeProgressText(b),
                         memory::writeMemoryPayload(link.DisplayAddress, blockAddress(b), encodeBlock(name(b)))});
    runTransaction(host(), planOf(commands), {},
                   {[this] { lockForWrite(); }, [this](const Outcome &outcome) { finishWrite(outcome.completed()); }});
}

void ChannelNamesPage::lockForWrite()
{
    host().setFramesEnabled(kFrames, false);
    cmdReadChannelNames->setEnabled(false);
    cmdWriteChannelNames->setEnabled(false);
    host().setResetEthernetEnabled(false);
    host().setHelpEnabled(false);
    host().setAllTabsEnabled(false);
}

// Runs only while the connection the write began on is still up. A failed
// write leaves the page editable, so it can be tried again.
void ChannelNamesPage::finishWrite(bool completed)
{
    if (completed)
        host().setMemoryStatus(kWriteCompleteText);
    host().setFramesEnabled(kFrames, true);
    // The button follows the arm flag rather than being switched on outright.
    cmdWriteChannelNames->setEnabled(m_writeArmed);
    host().setResetEthernetEnabled(true);
    cmdReadChannelNames->setEnabled(true);
    host().setHelpEnabled(true);
    host().setAllTabsEnabled(true);
}
