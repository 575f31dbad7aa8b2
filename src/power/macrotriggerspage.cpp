#include "power/macrotriggerspage.h"

#include "link/hexhelpers.h"
#include "link/memory.h"
#include "link/prompts.h"
#include "link/unitlink.h"
#include "ui/colours.h"
#include "ui/keyfilter.h"
#include "ui/pagehost.h"
#include "ui/selectall.h"
#include "ui/transaction.h"

#include <QCheckBox>
#include <QFocusEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace macrotriggers;

namespace {

const QString kFrame = QStringLiteral("fraMacroTrigger");

// Runs the address check when the user moves the focus out of a box (click,
// Tab, Shift+Tab or a shortcut). Focus moved by code (a read's last step, a
// tab change, the check's own return to its box), a message box or a popup
// taking the focus run nothing, so a read-back value is never judged behind the
// user's back and two invalid boxes cannot hand the focus to each other.
class UserFocusLeave : public QObject
{
public:
    UserFocusLeave(QWidget *box, std::function<void()> rule) : QObject(box), m_box(box), m_rule(std::move(rule)) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // A box that is disabled or hidden (its tab left) was not left by the user.
        if (watched != m_box || event->type() != QEvent::FocusOut || !m_box->isEnabled() || !m_box->isVisible())
            return false;
        switch (static_cast<QFocusEvent *>(event)->reason()) {
        case Qt::MouseFocusReason:
        case Qt::TabFocusReason:
        case Qt::BacktabFocusReason:
        case Qt::ShortcutFocusReason:
            m_rule();
            break;
        default:
            break;
        }
        return false;
    }

private:
    QWidget *m_box;
    std::function<void()> m_rule;
};

} // namespace

MacroTriggersPage::MacroTriggersPage(PageHost &host, QWidget *parent) : Page(host, parent)
{
    buildUi();
    wireRules();
}

void MacroTriggersPage::wireRules()
{
    Prompts &prompts = host().prompts();
    for (int k = 0; k < kTriggerCount; ++k) {
        const auto i = static_cast<size_t>(k);
        // The limits are for typing only: a page read as "127" is kept whole.
        installKeyFilter(txtMTName[i], {}, prompts, kNameLength);
        installKeyFilter(txtMTPage[i], {}, prompts, 1);
        installKeyFilter(txtMTAddress[i], {}, prompts, 2);
        for (QLineEdit *box : {txtMTName[i], txtMTPage[i], txtMTAddress[i]})
            selectAllOnFocus(box);
        connect(txtMTAddress[i], &QLineEdit::textChanged, this, [this, k] { txtMTAddress_Change(k); });
        txtMTAddress[i]->installEventFilter(new UserFocusLeave(txtMTAddress[i], [this, k] { txtMTAddress_LostFocus(k); }));
    }
    connect(cmdReadMacroTriggers, &QPushButton::clicked, this, &MacroTriggersPage::cmdReadMacroTriggers_Click);
    connect(cmdWriteMacroTriggers, &QPushButton::clicked, this, &MacroTriggersPage::cmdWriteMacroTriggers_Click);
    connect(cmdEditMacro, &QPushButton::clicked, this, &MacroTriggersPage::cmdEditMacro_Click);
}

QStringList MacroTriggersPage::framesToEnable() const
{
    if (host().LoggedIn() && m_macroTriggersRead)
        return {kFrame};
    return {};
}

void MacroTriggersPage::clearFields()
{
    for (int k = 0; k < kTriggerCount; ++k) {
        const auto i = static_cast<size_t>(k);
        txtMTName[i]->clear();
        txtMTPage[i]->clear();
        txtMTAddress[i]->clear();
        // A box that was empty already is left red as well: blank is unchecked.
        txtMTAddress_Change(k);
        chkMacro[i]->setChecked(false);
    }
    // Writing the blanked boxes would erase every trigger in the unit.
    armWrite(false);
    m_triggersHeld = false;
    m_macroTriggersRead = false;
    m_macroTriggersImported = false;
    fraMacroTrigger->setEnabled(false);
}

void MacroTriggersPage::onDisconnect()
{
    m_macroTriggersRead = false;
    m_triggersHeld = false;
    armWrite(false);
    for (QWidget *w : std::initializer_list<QWidget *>{cmdReadMacroTriggers, cmdEditMacro, fraMacroTrigger})
        w->setEnabled(false);
}

void MacroTriggersPage::armWrite(bool armed)
{
    m_writeArmed = armed;
    cmdWriteMacroTriggers->setEnabled(armed);
}

void MacroTriggersPage::networkReadCompleted()
{
    cmdReadMacroTriggers->setEnabled(true);
}

void MacroTriggersPage::setEditMacroAvailable(bool available)
{
    m_editMacroAvailable = available;
    if (!available)
        cmdEditMacro->setEnabled(false);
}

void MacroTriggersPage::enableEditMacro()
{
    cmdEditMacro->setEnabled(m_editMacroAvailable);
}

// ---- The boxes ------------------------------------------------------------------

void MacroTriggersPage::setAddressColour(int index, const QColor &colour)
{
    setTextColour(txtMTAddress[static_cast<size_t>(index)], QPalette::Text, colour);
}

// Any change leaves the address unchecked until the read or the check
// passes it.
void MacroTriggersPage::txtMTAddress_Change(int index)
{
    setAddressColour(index, StateColour::Red);
    m_addressFromUnit.at(static_cast<size_t>(index)) = m_showingRecord;
}

void MacroTriggersPage::txtMTAddress_LostFocus(int index)
{
    const auto i = static_cast<size_t>(index);
    QLineEdit *box = txtMTAddress[i];
    box->setText(FunctionsAndSubs::NormalizeHexPair(box->text()));
    switch (judgeAddress(FunctionsAndSubs::HexPairToByte(box->text()))) {
    case AddressVerdict::NoAddress:
        box->clear();
        chkMacro[i]->setChecked(false);
        chkMacro[i]->setEnabled(false);
        break;
    case AddressVerdict::OutOfRange:
        host().prompts().beep();
        host().prompts().message(kInvalidAddressText, kInvalidAddressTitle);
        box->clear();
        box->setFocus(Qt::OtherFocusReason);
        SelectAllText(box);
        break;
    case AddressVerdict::Valid:
        setAddressColour(index, StateColour::Black);
        chkMacro[i]->setEnabled(true);
        break;
    }
}

MacroTriggerFields MacroTriggersPage::trigger(int k) const
{
    const auto i = static_cast<size_t>(k);
    return {txtMTName.at(i)->text(), txtMTPage.at(i)->text(), txtMTAddress.at(i)->text(), chkMacro.at(i)->isChecked()};
}

void MacroTriggersPage::setTrigger(int k, const MacroTriggerFields &fields)
{
    const auto i = static_cast<size_t>(k);
    txtMTName.at(i)->setText(fields.name);
    txtMTPage.at(i)->setText(fields.page);
    txtMTAddress.at(i)->setText(fields.address);
    chkMacro.at(i)->setChecked(fields.enabled);
}

MacroTriggerList MacroTriggersPage::triggers() const
{
    MacroTriggerList all;
    for (int k = 0; k < kTriggerCount; ++k)
        all[static_cast<size_t>(k)] = trigger(k);
    return all;
}

void MacroTriggersPage::setTriggers(const MacroTriggerList &triggers)
{
    for (int k = 0; k < kTriggerCount; ++k)
        setTrigger(k, triggers[static_cast<size_t>(k)]);
}

// Name, tick, page and address in the order the read has always set them.
void MacroTriggersPage::showRow(int k, const ShownTrigger &shown)
{
    const auto i = static_cast<size_t>(k);
    txtMTName.at(i)->setText(shown.fields.name);
    chkMacro[i]->setChecked(shown.fields.enabled);
    txtMTPage[i]->setText(shown.fields.page);
    m_showingRecord = true;
    txtMTAddress[i]->setText(shown.fields.address);
    m_showingRecord = false;
    // The box may have held this text already.
    m_addressFromUnit[i] = true;
    if (shown.enableBoxEnabled)
        setAddressColour(k, StateColour::Black);
    chkMacro[i]->setEnabled(shown.enableBoxEnabled);
}

bool MacroTriggersPage::showTriggerRecord(int k, const QByteArray &record)
{
    const std::optional<MacroTriggerRecord> decoded = decodeRecord(record);
    if (!decoded || k < 0 || k >= kTriggerCount)
        return false;
    showRow(k, shownTrigger(*decoded));
    return true;
}

void MacroTriggersPage::triggersReadElsewhere()
{
    m_triggersHeld = true;
    if (host().LoggedIn())
        armWrite(true);
}

// ---- Edit Macro -----------------------------------------------------------------

void MacroTriggersPage::cmdEditMacro_Click()
{
    emit editMacroRequested();
}

void MacroTriggersPage::setMacroTriggersImported(bool imported)
{
    m_macroTriggersImported = imported;
    if (imported)
        m_triggersHeld = true;
}

void MacroTriggersPage::editorClosed()
{
    if (m_macroTriggersImported) {
        // An address the unit gave (an erased trigger's FF) goes back as it
        // came, as the write allows; only what the file put there is judged.
        for (int k = 0; k < kTriggerCount; ++k)
            if (!m_addressFromUnit[static_cast<size_t>(k)])
                txtMTAddress_LostFocus(k);
        host().prompts().message(kImportedText, kImportedTitle);
        armWrite(true);
    }
    m_macroTriggersImported = false;
}

// ---- Transactions -------------------------------------------------------------

void MacroTriggersPage::cmdReadMacroTriggers_Click()
{
    const UnitLink::Turn turn = startClick([this] { cmdReadMacroTriggers_Click(); });
    if (!turn)
        return;
    UnitLink &link = host().link();
    QList<Command> commands;
    for (int k = 0; k < kTriggerCount; ++k)
        commands.append({readProgressText(k),
                         memory::readMemoryPayload(link.DisplayAddress, recordAddress(k), kRecordSize), kRecordSize});
    const ReplyHandler onReply = [this](int k, const QByteArray &data) { return showTriggerRecord(k, data); };
    runTransaction(host(), planOf(commands), onReply,
                   {[this] { lockForRead(); }, [this](const Outcome &outcome) { finishRead(outcome.completed()); }});
}

void MacroTriggersPage::lockForRead()
{
    for (QPushButton *b : {cmdEditMacro, cmdReadMacroTriggers})
        b->setEnabled(false);
    host().setResetEthernetEnabled(false);
    host().setHelpEnabled(false);
    host().setAllTabsEnabled(false);
    clearFields();
}

// Runs only while the connection the read began on is still up.
void MacroTriggersPage::finishRead(bool completed)
{
    if (completed) {
        host().setMemoryStatus(kReadCompleteText);
        m_triggersHeld = true;
        if (host().LoggedIn()) {
            fraMacroTrigger->setEnabled(true);
            enableEditMacro();
            armWrite(true);
            host().setResetEthernetEnabled(true);
            txtMTName[0]->setFocus();
            m_macroTriggersRead = true;
        }
    }
    host().setAllTabsEnabled(true);
    cmdReadMacroTriggers->setEnabled(true);
    host().setHelpEnabled(true);
    host().EnableLabels(kFrame);
}

int MacroTriggersPage::rowWithAddressRefused() const
{
    for (int k = 0; k < kTriggerCount; ++k) {
        const auto i = static_cast<size_t>(k);
        if (!m_addressFromUnit[i]
            && judgeAddress(recordFromFields(trigger(k)).address) == AddressVerdict::OutOfRange)
            return k;
    }
    return -1;
}

// The box keeps what the user gave, so it can be put right.
void MacroTriggersPage::refuseWrite(int k)
{
    QLineEdit *box = txtMTAddress[static_cast<size_t>(k)];
    host().prompts().beep();
    host().prompts().message(refusedAddressText(k, box->text()), kInvalidAddressTitle);
    box->setFocus(Qt::OtherFocusReason);
    SelectAllText(box);
}

void MacroTriggersPage::cmdWriteMacroTriggers_Click()
{
    // A click that waited in line while the boxes were blanked writes
    // nothing, and says so.
    if (!m_writeArmed) {
        host().prompts().beep();
        host().setMemoryStatus(kWriteRefusedUnreadText);
        return;
    }
    // An address the unit did not give is sent only inside the range its
    // check allows, however the box was left.
    if (const int refused = rowWithAddressRefused(); refused >= 0) {
        refuseWrite(refused);
        return;
    }
    // Every record is built before anything is sent.
    QList<QByteArray> records;
    for (int k = 0; k < kTriggerCount; ++k)
        records.append(encodeRecord(recordFromFields(trigger(k))));
    const UnitLink::Turn turn = startClick([this] { cmdWriteMacroTriggers_Click(); }, cmdWriteMacroTriggers->text());
    if (!turn)
        return;
    UnitLink &link = host().link();
    QList<Command> commands;
    for (int k = 0; k < kTriggerCount; ++k)
        commands.append({writeProgressText(k), memory::writeMemoryPayload(link.DisplayAddress, recordAddress(k),
                                                                           records.at(k))});
    runTransaction(host(), planOf(commands), {},
                   {[this] { lockForWrite(); }, [this](const Outcome &outcome) { finishWrite(outcome.completed()); }});
}

void MacroTriggersPage::lockForWrite()
{
    fraMacroTrigger->setEnabled(false);
    for (QPushButton *b : {cmdReadMacroTriggers, cmdWriteMacroTriggers, cmdEditMacro})
        b->setEnabled(false);
    host().setResetEthernetEnabled(false);
    host().setHelpEnabled(false);
    host().setAllTabsEnabled(false);
}

// Runs only while the connection the write began on is still up.
void MacroTriggersPage::finishWrite(bool completed)
{
    if (completed)
        host().setMemoryStatus(kWriteCompleteText);
    fraMacroTrigger->setEnabled(true);
    enableEditMacro();
    cmdReadMacroTriggers->setEnabled(true);
    cmdWriteMacroTriggers->setEnabled(m_writeArmed);
    host().setResetEthernetEnabled(true);
    host().setHelpEnabled(true);
    host().setAllTabsEnabled(true);
}
