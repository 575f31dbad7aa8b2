/*
 * Runs the Network Settings page. Two static tables tie the page's boxes and check boxes to the
 * fields of netcfg::NetworkSettings, and the same tables drive filling, collecting and emptying
 * the page. The page applies the typing and focus-leave rules of each box and runs the read, write
 * and unit-ID transactions over the host's link. A read asks netcfg::nextReadStep for one block at
 * a time, then stores, decodes and shows each reply before reading the unit type and opening the
 * page in finishRead. A write collects the page, refuses on a red Fixed IP frame or a validation
 * error, and then sends the blocks of netcfg::networkWritePlan. State is carried from one handler
 * to the next in m_unitIdPrefix and m_settingsShown, which a read sets and emptyFields clears, and
 * in the m_fixedIpRed, m_ipAddressChanged and m_tcpPortChanged flags, which the box handlers keep
 * up.
 */
#include "settings/networkpage.h"

#include "ui/busycursor.h"
#include "ui/colours.h"
#include "ui/focusleave.h"
#include "ui/keyfilter.h"
#include "ui/pagehost.h"
#include "link/prompts.h"
#include "ui/selectall.h"
#include "ui/statuswords.h"
#include "ui/transaction.h"
#include "link/unitlink.h"

#include <algorithm>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using netcfg::KeyFilter;
using netcfg::Processor;

namespace {

// The unit ID's own Write button is captioned only "Write".
const QString kUnitIdWriteName = QStringLiteral("Write Unit ID");

// Indices into addressBox and addressLabel. Index 0 is the unit's own address, which has the
// stricter rule. Indices 1 to 4 are checked as other addresses, ending with the secondary DNS.
constexpr int kIp = 0;
constexpr int kSecondaryDns = 4;

// Field lengths the keyboard may fill.
constexpr int kNetbiosTyped = 15;
// Four digits hold the largest time-out, "2540".
constexpr int kTimeoutTyped = 4;
// Three digits hold the largest attack limit, "100".
constexpr int kAttackTyped = 3;


// The frames of the page that the read opens and the write locks, in order,
// with the two frames of the other settings tabs that go with them.
const QStringList kReadFrames = {
    QStringLiteral("fraNetworkSettings"), QStringLiteral("fraTCPports"), QStringLiteral("fraARP"),
    QStringLiteral("fraTcpControlSettings"), QStringLiteral("fraSecuritySettings"), QStringLiteral("fraMiscOptions"),
    QStringLiteral("fraOledTimeout"), QStringLiteral("fraSnmpSettings"), QStringLiteral("fraArmButtons"),
    QStringLiteral("fraUnitID")};
// Unlike kReadFrames, this list holds fraTimeServer. A write locks and reopens that frame, but a
// read never opens it.
const QStringList kWriteFrames = {
    QStringLiteral("fraNetworkSettings"), QStringLiteral("fraTCPports"), QStringLiteral("fraARP"),
    QStringLiteral("fraTcpControlSettings"), QStringLiteral("fraSecuritySettings"), QStringLiteral("fraTimeServer"),
    QStringLiteral("fraMiscOptions"), QStringLiteral("fraOledTimeout"), QStringLiteral("fraSnmpSettings"),
    QStringLiteral("fraArmButtons"), QStringLiteral("fraUnitID")};

// Compares the colour that setTextColour last set for this role. Because of that, the label colour
// doubles as the record of whether an address is valid.
bool isRed(const QWidget *w, QPalette::ColorRole role)
{
    return textColour(w, role) == StateColour::Red;
}

using Settings = netcfg::NetworkSettings;

} // namespace

// The page's boxes, the settings they show and the block a read fills them
// from: showing, collecting and clearing all walk these lists. The community
// (shown once its second block is in) and the ARP list are handled apart.
const NetworkPage::TextBinding NetworkPage::kTextBindings[] = {
    {"txtUnitID", Processor::Relay, netcfg::kUnitIDRecord, [](Settings &s) -> QString & { return s.unitId; }},
    {"txtIPAddress", Processor::Display, netcfg::kAddressBlock, [](Settings &s) -> QString & { return s.ipAddress; }},
    {"txtSubnetMask", Processor::Display, netcfg::kAddressBlock, [](Settings &s) -> QString & { return s.subnetMask; }},
    {"txtDefaultGateway", Processor::Display, netcfg::kAddressBlock,
     [](Settings &s) -> QString & { return s.defaultGateway; }},
    {"txtPrimaryDNS", Processor::Display, netcfg::kAddressBlock, [](Settings &s) -> QString & { return s.primaryDns; }},
    {"txtSecondaryDNS", Processor::Display, netcfg::kNetworkOptionsBlock,
     [](Settings &s) -> QString & { return s.secondaryDns; }},
    {"txtTimeServerIP", Processor::Display, netcfg::kNetworkOptionsBlock,
     [](Settings &s) -> QString & { return s.timeServerIp; }},
    {"txtTcpControlPort_0", Processor::Display, netcfg::kNetworkOptionsBlock,
     [](Settings &s) -> QString & { return s.tcpControlPort[0]; }},
    {"txtTcpControlPort_1", Processor::Display, netcfg::kNetworkOptionsBlock,
     [](Settings &s) -> QString & { return s.tcpControlPort[1]; }},
    {"txtTcpControlPort_2", Processor::Display, netcfg::kNetworkOptionsBlock,
     [](Settings &s) -> QString & { return s.tcpControlPort[2]; }},
    {"txtOledTimeout", Processor::Display, netcfg::kNetworkOptionsBlock,
     [](Settings &s) -> QString & { return s.oledTimeout; }},
    {"txtNetbiosName", Processor::Display, netcfg::kNetbiosNameBlock,
     [](Settings &s) -> QString & { return s.netbiosName; }},
    {"txtUnitLocation", Processor::Display, netcfg::kUnitLocationBlock,
     [](Settings &s) -> QString & { return s.unitLocation; }},
    {"txtUnitName", Processor::Display, netcfg::kUnitNameBlock, [](Settings &s) -> QString & { return s.unitName; }},
    {"txtForceDisconnect", Processor::Display, netcfg::kPortOptionsBlock,
     [](Settings &s) -> QString & { return s.tcpTimeout; }},
    {"txtAttackLimit_0", Processor::Display, netcfg::kPortOptionsBlock,
     [](Settings &s) -> QString & { return s.attackLimit[0]; }},
    {"txtAttackLimit_1", Processor::Display, netcfg::kPortOptionsBlock,
     [](Settings &s) -> QString & { return s.attackLimit[1]; }},
    {"txtAttackLimit_2", Processor::Display, netcfg::kPortOptionsBlock,
     [](Settings &s) -> QString & { return s.attackLimit[2]; }},
    {"txtKeyCounter_0", Processor::Display, netcfg::kPortOptionsBlock,
     [](Settings &s) -> QString & { return s.keyCounter[0]; }},
    {"txtKeyCounter_1", Processor::Display, netcfg::kPortOptionsBlock,
     [](Settings &s) -> QString & { return s.keyCounter[1]; }},
    {"txtKeyCounter_2", Processor::Display, netcfg::kPortOptionsBlock,
     [](Settings &s) -> QString & { return s.keyCounter[2]; }},
    {"txtSysContact", Processor::Display, netcfg::kSysContactBlock, [](Settings &s) -> QString & { return s.sysContact; }},
    {"txtChaskey_0", Processor::Display, netcfg::kChaskeyKeyBlock[0], [](Settings &s) -> QString & { return s.chaskey[0]; }},
    {"txtChaskey_1", Processor::Display, netcfg::kChaskeyKeyBlock[1], [](Settings &s) -> QString & { return s.chaskey[1]; }},
    {"txtChaskey_2", Processor::Display, netcfg::kChaskeyKeyBlock[2], [](Settings &s) -> QString & { return s.chaskey[2]; }},
};

// Every check box lives in a display block, so these bindings carry no processor. showBlock
// supplies the Display check itself.
const NetworkPage::CheckBinding NetworkPage::kCheckBindings[] = {
    {"chkDHCP", netcfg::kNetworkOptionsBlock, [](Settings &s) -> bool & { return s.dhcp; }},
    {"chkTcpControlEnable_0", netcfg::kNetworkOptionsBlock, [](Settings &s) -> bool & { return s.tcpControlEnable[0]; }},
    {"chkTcpControlEnable_1", netcfg::kNetworkOptionsBlock, [](Settings &s) -> bool & { return s.tcpControlEnable[1]; }},
    {"chkTcpControlEnable_2", netcfg::kNetworkOptionsBlock, [](Settings &s) -> bool & { return s.tcpControlEnable[2]; }},
    {"chkArmEnable", netcfg::kNetworkOptionsBlock, [](Settings &s) -> bool & { return s.armEnable; }},
    {"chkIPonOLED", netcfg::kNetworkOptionsBlock, [](Settings &s) -> bool & { return s.ipOnOled; }},
    {"chkARP_0", netcfg::kPortOptionsBlock, [](Settings &s) -> bool & { return s.arp[0]; }},
    {"chkARP_1", netcfg::kPortOptionsBlock, [](Settings &s) -> bool & { return s.arp[1]; }},
    {"chkARP_2", netcfg::kPortOptionsBlock, [](Settings &s) -> bool & { return s.arp[2]; }},
    {"chkARPReset", netcfg::kPortOptionsBlock, [](Settings &s) -> bool & { return s.arpReset; }},
};

namespace {

// Wraps netcfg::filterKey and captures the filter by value, so the rule outlives this call.
KeyRule keyRule(KeyFilter filter)
{
    return [filter](QChar c) { return netcfg::filterKey(filter, c); };
}

} // namespace

// buildUi has to run first, because the lookups and wireRules need the built children. m_textBoxes
// and m_checkBoxes are filled in table order, and textBox and checkBox depend on that order.
NetworkPage::NetworkPage(PageHost &host, QWidget *parent) : Page(host, parent)
{
    // Creates the boxes that the tables below look up by objectName.
    buildUi();
    // The tables name the boxes; they are looked up once.
    for (const TextBinding &b : kTextBindings)
        m_textBoxes.push_back(findChild<QLineEdit *>(QString::fromLatin1(b.control)));
    // Same lookup for the check boxes, in the order of kCheckBindings.
    for (const CheckBinding &b : kCheckBindings)
        m_checkBoxes.push_back(findChild<QCheckBox *>(QString::fromLatin1(b.control)));
    wireRules();
}

// Installs the key filters, select-all-on-focus, colour checks and focus-leave handlers, and
// connects the buttons. The address boxes, control ports, attack limits and keys are wired per
// index, so each lambda knows which box fired.
void NetworkPage::wireRules()
{
    Prompts &prompts = host().prompts();
    for (QLineEdit *box : addressBox)
        installKeyFilter(box, keyRule(KeyFilter::Address), prompts);
    installKeyFilter(txtTimeServerIP, keyRule(KeyFilter::Address), prompts);
    installKeyFilter(txtOledTimeout, keyRule(KeyFilter::Digit), prompts, kTimeoutTyped);
    installKeyFilter(txtNetbiosName, keyRule(KeyFilter::Name), prompts, kNetbiosTyped);
    // An empty rule lets any character through. Only the 16-byte length limit applies to these
    // free-text boxes.
    for (QLineEdit *box : {txtUnitName, txtUnitLocation, txtSysContact})
        installKeyFilter(box, {}, prompts, netcfg::kUnitTextMax);
    installKeyFilter(txtForceDisconnect, keyRule(KeyFilter::Digit), prompts, kTimeoutTyped);
    installKeyFilter(txtCommunity, keyRule(KeyFilter::Community), prompts, netcfg::kCommunityMax);

    for (QLineEdit *box : {txtUnitName, txtUnitLocation, txtNetbiosName, txtTimeServerIP, txtOledTimeout,
                           txtCommunity, txtSysContact})
        selectAllOnFocus(box);
    for (QLineEdit *box : addressBox)
        selectAllOnFocus(box);

    for (QLabel *label : addressLabel)
        setTextColour(label, QPalette::WindowText, StateColour::Black);
    setTextColour(fraFixedIPSettings, QPalette::WindowText, StateColour::Black);

    // The unit's own address has its own handler, because it also marks the address as changed for
    // the reminder on focus leave.
    connect(addressBox[kIp], &QLineEdit::textChanged, this, &NetworkPage::txtIPAddress_Change);
    // The other address boxes use the looser rule, which passes unitOwn as false.
    for (int i = kIp + 1; i <= kSecondaryDns; ++i)
        connect(addressBox[i], &QLineEdit::textChanged, this, [this, i] { addressCheck(i); });
    // The reminder comes only when focus leaves the box, and only after an edit, so typing does
    // not raise it.
    onFocusLeave(addressBox[kIp], [this] { txtIPAddress_Validate(); });
    onFocusLeave(txtNetbiosName, [this] { txtNetbiosName_Validate(); });
    onFocusLeave(txtOledTimeout, [this] { txtOledTimeout_LostFocus(); });
    connect(chkDHCP, &QCheckBox::toggled, this, &NetworkPage::chkDHCP_Click);
    connect(chkTimeServerEnable, &QCheckBox::toggled, this, &NetworkPage::chkTimeServerEnable_Click);

    for (int i = 0; i < 3; ++i) {
        installKeyFilter(txtTcpControlPort[i], keyRule(KeyFilter::Digit), prompts);
        installKeyFilter(txtAttackLimit[i], keyRule(KeyFilter::Digit), prompts, kAttackTyped);
        installKeyFilter(txtChaskey[i], keyRule(KeyFilter::ChaskeyKey), prompts, netcfg::kChaskeyDigits);
        selectAllOnFocus(txtTcpControlPort[i]);
        selectAllOnFocus(txtChaskey[i]);
        connect(chkTcpControlEnable[i], &QCheckBox::toggled, this, &NetworkPage::chkTcpControlEnable_Click);
        // One flag serves all three port boxes. Editing any of them earns a single reminder when
        // focus next leaves a port box.
        connect(txtTcpControlPort[i], &QLineEdit::textChanged, this, [this] { m_tcpPortChanged = true; });
        // The reminder clears the flag, so leaving the box again without an edit stays silent.
        onFocusLeave(txtTcpControlPort[i], [this] { txtTcpControlPort_Validate(); });
        onFocusLeave(txtAttackLimit[i], [this, i] { txtAttackLimit_LostFocus(i); });
        connect(txtChaskey[i], &QLineEdit::textChanged, this, [this, i] { txtChaskey_Change(i); });
        connect(cmdChaskeyGen[i], &QPushButton::clicked, this, [this, i] { cmdChaskeyGen_Click(i); });
    }
    onFocusLeave(txtForceDisconnect, [this] { txtForceDisconnect_LostFocus(); });

    connect(txtUnitID, &QLineEdit::textChanged, this, &NetworkPage::txtUnitID_Change);
    connect(cmdUnitID, &QPushButton::clicked, this, &NetworkPage::cmdUnitID_Click);
    connect(cmdReadNetworkSettings, &QPushButton::clicked, this, &NetworkPage::cmdReadNetworkSettings_Click);
    connect(cmdWriteNetworkSettings, &QPushButton::clicked, this, &NetworkPage::cmdWriteNetworkSettings_Click);
}

// Returns nothing unless a user is logged in and a read has filled the page. Otherwise the read
// frames plus the Fixed IP frame are returned.
QStringList NetworkPage::framesToEnable() const
{
    if (!host().LoggedIn() || !m_settingsShown)
        return {};
    return kReadFrames + QStringList{QStringLiteral("fraFixedIPSettings")};
}

// Empties the page and then locks it, so no emptied field can be edited or written.
void NetworkPage::clearFields()
{
    emptyFields();
    // Empty boxes belong to no unit: the page stays locked, as after
    // Connect, until a read fills it again.
    lockFrames();
}

void NetworkPage::lockFrames()
{
    for (QGroupBox *frame : {fraNetworkSettings, fraFixedIPSettings, fraTCPports, fraARP, fraSnmpSettings,
                             fraArmButtons, fraMiscOptions, fraOledTimeout, fraUnitID})
        frame->setEnabled(false);
}

// Clears every bound box and check box through the tables. The community box, the time-server tick
// and the ARP list are not in the tables, so they are cleared by hand; index -1 leaves the ARP
// list with nothing selected.
void NetworkPage::emptyFields()
{
    for (const TextBinding &b : kTextBindings)
        textBox(b)->clear();
    txtCommunity->clear();
    for (const CheckBinding &b : kCheckBindings)
        checkBox(b)->setChecked(false);
    chkTimeServerEnable->setChecked(false);
    cmbARPtime->setCurrentIndex(-1);
    // Empty boxes are no settings of the unit's, and the prefix belongs to
    // the unit that was read: nothing is written until the next read.
    cmdWriteNetworkSettings->setEnabled(false);
    // Without a prefix, txtUnitID_Change keeps the unit ID's Write disabled and unitIdWritePayload
    // refuses, until a read supplies the prefix again.
    m_unitIdPrefix.clear();
    m_settingsShown = false;
    // Emptying is no edit: no reminder is owed for it, as after a read.
    m_ipAddressChanged = false;
    m_tcpPortChanged = false;
}

// Locks the page's frames and disables its buttons and captions. It does not empty the boxes, so
// the last read stays visible.
void NetworkPage::onDisconnect()
{
    lockFrames();
    for (QWidget *w : std::initializer_list<QWidget *>{cmdReadNetworkSettings, cmdWriteNetworkSettings, cmdUnitID,
                                                        lblObtainIPAddress, lblNetBiosName, lblUnitLocation,
                                                        lblUnitName, lblOledTimeoutText, lblArmButtonsEnable,
                                                        lblUnitID, lblIPonOLED})
        w->setEnabled(false);
}

// ---- Field rules ------------------------------------------------------------

void NetworkPage::txtIPAddress_Change()
{
    // Any change counts as an edit, including text set by a read. finishRead clears the flag
    // afterwards.
    m_ipAddressChanged = true;
    // The unit's own address uses the stricter rule: unitOwn is true, so an address starting with
    // 0 or 224 to 255 turns the label red.
    const bool valid = !netcfg::fixedAddressProblem(addressBox[kIp]->text(), true);
    setTextColour(addressLabel[kIp], QPalette::WindowText, valid ? StateColour::Black : StateColour::Red);
    fraFixedIPSettings_Click();
}

// Colours one of the other address labels and then recomputes the frame's colour from all the
// labels.
void NetworkPage::addressCheck(int index)
{
    const bool valid = !netcfg::fixedAddressProblem(addressBox[index]->text(), false);
    setTextColour(addressLabel[index], QPalette::WindowText, valid ? StateColour::Black : StateColour::Red);
    fraFixedIPSettings_Click();
}

// The frame is red while at least one address label is red. m_fixedIpRed records this so that the
// write can refuse without checking the boxes again.
void NetworkPage::fraFixedIPSettings_Click()
{
    m_fixedIpRed = std::any_of(addressLabel.begin(), addressLabel.end(),
                               [](const QLabel *l) { return isRed(l, QPalette::WindowText); });
    setTextColour(fraFixedIPSettings, QPalette::WindowText, m_fixedIpRed ? StateColour::Red : StateColour::Black);
}

// Shows the reminder at most once per edit, because the flag is cleared before the message box
// appears.
void NetworkPage::txtIPAddress_Validate()
{
    if (!m_ipAddressChanged)
        return;
    m_ipAddressChanged = false;
    host().prompts().message(QStringLiteral("Don't forget to update the address in the Unit IP Address frame above, "
                                            "after you have written the settings and reset the Ethernet board in "
                                            "the unit."),
                             QStringLiteral("Unit IP Address Changed"));
}

// Folds a to z to upper case when focus leaves. Other bytes pass unchanged, so a name read from
// the unit keeps its non-letters.
void NetworkPage::txtNetbiosName_Validate()
{
    txtNetbiosName->setText(netcfg::netbiosNameUpper(txtNetbiosName->text()));
}

// Replaces the box's text with the normalised number: a multiple of 10, at most 2540.
void NetworkPage::txtOledTimeout_LostFocus()
{
    txtOledTimeout->setText(QString::number(netcfg::normalisedOledTimeout(txtOledTimeout->text())));
}

// Unticking DHCP re-enables the address captions. While the host reports its disconnect done, the
// frame and captions are disabled, whatever the tick shows.
void NetworkPage::chkDHCP_Click()
{
    if (!chkDHCP->isChecked())
        for (QLabel *label : addressLabel)
            label->setEnabled(true);
    // Checked after the re-enable, so after a disconnect this branch wins.
    if (host().DisconnectDone()) {
        fraFixedIPSettings->setEnabled(false);
        for (QLabel *label : addressLabel)
            label->setEnabled(false);
    }
}

// The time-server address box and its caption follow the tick.
void NetworkPage::chkTimeServerEnable_Click()
{
    const bool on = chkTimeServerEnable->isChecked();
    txtTimeServerIP->setEnabled(on);
    lblTimeServerIP->setEnabled(on);
}

// The time-out box is enabled when at least one port is enabled. Each port box follows its own
// tick, so with only port B ticked, only txtTcpControlPort_1 and the time-out are editable.
void NetworkPage::chkTcpControlEnable_Click()
{
    const bool any = std::any_of(chkTcpControlEnable.begin(), chkTcpControlEnable.end(),
                                 [](const QCheckBox *c) { return c->isChecked(); });
    txtForceDisconnect->setEnabled(any);
    lblTcpTimeout->setEnabled(any);
    for (int i = 0; i < 3; ++i)
        txtTcpControlPort[i]->setEnabled(chkTcpControlEnable[i]->isChecked());
}

// Reminds the user once per edit to update the connection's port. The flag is cleared before the
// message, so a second focus leave stays silent.
void NetworkPage::txtTcpControlPort_Validate()
{
    if (!m_tcpPortChanged)
        return;
    m_tcpPortChanged = false;
    host().prompts().message(QStringLiteral("Don't forget to update the Port in the Unit IP Address frame above, "
                                            "after you have written the settings and reset the Ethernet board in "
                                            "the unit."),
                             QStringLiteral("Control Port Changed"));
}

// Clamps to 10..100 when focus leaves, so "5" becomes "10" and "250" becomes "100".
void NetworkPage::txtAttackLimit_LostFocus(int index)
{
    txtAttackLimit[index]->setText(QString::number(netcfg::clampedAttackLimit(txtAttackLimit[index]->text())));
}

// Normalises to 0..2540 in steps of 10 and writes the number back as text.
void NetworkPage::txtForceDisconnect_LostFocus()
{
    txtForceDisconnect->setText(QString::number(netcfg::normalisedTcpTimeout(txtForceDisconnect->text())));
}

void NetworkPage::txtChaskey_Change(int index)
{
    // Red exactly when the box would not be written.
    const bool writable = netcfg::chaskeyKeyWrite(txtChaskey[index]->text()) == netcfg::KeyWrite::Written;
    setTextColour(txtChaskey[index], QPalette::Text, writable ? StateColour::Black : StateColour::Red);
}

// Puts a newly generated random key into the box.
void NetworkPage::cmdChaskeyGen_Click(int index)
{
    // Clearing first makes textChanged fire even if the new key equals the current text, so
    // txtChaskey_Change recolours the box either way.
    txtChaskey[index]->clear();
    txtChaskey[index]->setText(netcfg::generateChaskeyKey());
}

// With a read prefix and an enabled frame, "61" enables Write, while "62" or "" disables it,
// because only one or two hex digits from 0 to 0x61 are accepted.
void NetworkPage::txtUnitID_Change()
{
    // The frame's own state, whatever the tab around it.
    const bool frameEnabled = !fraUnitID->testAttribute(Qt::WA_ForceDisabled);
    // Only a unit whose ID record was read can be given a new ID.
    cmdUnitID->setEnabled(frameEnabled && !m_unitIdPrefix.isEmpty()
                          && netcfg::unitIdFromText(txtUnitID->text()).has_value());
}

// ---- Transactions -------------------------------------------------------------

void NetworkPage::cmdReadNetworkSettings_Click()
{
    // The link is fetched before the checks but used only once the turn is held.
    UnitLink &link = host().link();
    // After a disconnect there is nothing to open.
    if (host().Disconnected())
        return;
    // With the link already gone the read locks the window and opens nothing
    // again: the disconnect that follows resets it.
    if (!link.isConnected()) {
        lockForRead();
        return;
    }
    // The callback re-runs this handler. Without a turn, nothing happens now.
    const UnitLink::Turn turn = link.takeTurnOrWait(this, [this] { cmdReadNetworkSettings_Click(); });
    if (!turn)
        return;

    // These locals are shared by the plan and the reply handler. The plan sets step, and the
    // handler stores and decodes the reply for that same step.
    netcfg::NetworkBlocks blocks;
    netcfg::NetworkSettings s;
    std::optional<netcfg::ReadStep> step;
    bool typeRead = false;
    // The index argument is ignored. Each call works out the next command from the blocks stored
    // so far, so the community continuation is added or skipped according to the port options
    // block already in.
    const Plan plan = [&](int) -> std::optional<Command> {
        if (typeRead)
            return std::nullopt;
        // When nextReadStep has no more memory blocks, the unit type command is issued once, and
        // the next call ends the plan.
        step = netcfg::nextReadStep(blocks);
        if (!step) {
            typeRead = true;
            // The judge accepts the reply only when netcfg::decodeUnitTypeCode yields a code, and
            // the code goes straight to the host.
            Command type{netcfg::kReadingUnitTypeText, netcfg::readUnitTypePayload(link.DisplayAddress)};
            type.judge = [this](const Reply &reply) {
                const std::optional<QString> code =
                    reply.accepted() ? netcfg::decodeUnitTypeCode(reply.collapsed) : std::nullopt;
                if (code)
                    host().setUnitTypeCode(*code);
                return code.has_value();
            };
            return type;
        }
        // Built anew for each block: the unit ID read first may move the addresses.
        const quint8 processor =
            step->processor == Processor::Relay ? static_cast<quint8>(link.RelayAddress) : link.DisplayAddress;
        // The step's count goes both into the read payload and into the command.
        return Command{netcfg::readProgressText(*step), netcfg::readMemoryPayload(processor, step->address, step->count),
                       step->count};
    };
    // Each reply is stored, applied to the running settings, and shown in the page's boxes before
    // the next block is read.
    const ReplyHandler onReply = [&](int, const QByteArray &data) {
        blocks.store(*step, data);
        netcfg::applyBlock(s, blocks, step->processor, step->address);
        showBlock(blocks, s, *step);
        // The password check runs as soon as the second web-password block has been stored.
        if (step->processor == Processor::Display && step->address == netcfg::kWebPasswordBlock2)
            host().CheckPassword();
        return true;
    };
    // A failed read leaves the window locked until the next connect.
    runTransaction(host(), plan, onReply,
                   {[this] {
                        lockForRead();
                        // Emptied but not locked: a re-read leaves the
                        // frames open, so the unit ID's Write keeps its rule.
                        emptyFields();
                        // The firmware captions are blanked with this page's fields.
                        host().clearPage(Tab::FirmwareVersions);
                        host().clearPage(Tab::ChannelNames);
                        host().clearPage(Tab::MacroTriggers);
                    },
                    [this](const Outcome &outcome) {
                        // Records whether the read finished. Only a completed read opens the page
                        // through finishRead.
                        m_readFailed = !outcome.completed();
                        if (outcome.completed())
                            finishRead();
                    }});
}

// Disables the write button, the Reset Ethernet button, help, every tab and the read button while
// a read is under way.
void NetworkPage::lockForRead()
{
    cmdWriteNetworkSettings->setEnabled(false);
    host().setResetEthernetEnabled(false);
    host().setHelpEnabled(false);
    host().setAllTabsEnabled(false);
    cmdReadNetworkSettings->setEnabled(false);
}

// Puts one block's fields into the boxes; each box's handler runs as it
// changes. A read starts from cleared boxes, so a check box is only ticked.
void NetworkPage::showBlock(const netcfg::NetworkBlocks &blocks, netcfg::NetworkSettings &s,
                            const netcfg::ReadStep &step)
{
    // Only the boxes bound to this step's processor and block are filled. A box bound elsewhere
    // keeps what it had.
    for (const TextBinding &b : kTextBindings)
        if (b.processor == step.processor && b.block == step.address)
            textBox(b)->setText(b.field(s));
    // A false field leaves the box as emptyFields left it, which is unticked.
    for (const CheckBinding &b : kCheckBindings)
        if (b.block == step.address && step.processor == Processor::Display && b.field(s))
            checkBox(b)->setChecked(true);

    // The unit-ID record comes from the relay processor. It updates the saved prefix and the Relay
    // ID option instead of any display frame.
    if (step.processor == Processor::Relay) {
        m_unitIdPrefix = s.UnitIDPrefix;
        // The unit ID box was filled before its record's prefix was known.
        txtUnitID_Change();
        // For example, a unit ID of 0x61 selects option 1 and 3 selects 3. An ID outside 0..4 that
        // is not 0x61 selects nothing.
        if (const std::optional<int> option = netcfg::relayOptionForUnitId(s.unitIdByte))
            host().selectUnitOption(*option);
        return;
    }
    switch (step.address) {
    // Once the network options are in, the fixed address frame opens, and each port box follows
    // its enable bit.
    case netcfg::kNetworkOptionsBlock:
        fraFixedIPSettings->setEnabled(true);
        for (QLabel *label : addressLabel)
            label->setEnabled(true);
        for (size_t i = 0; i < 3; ++i)
            txtTcpControlPort[i]->setEnabled(s.tcpControlEnable[i]);
        break;
    // Index -1 leaves the ARP list blank when netcfg::applyBlock gave no ARP time.
    case netcfg::kPortOptionsBlock:
        cmbARPtime->setCurrentIndex(s.arpTime);
        // A community that goes on in the next block is shown once that is in.
        if (netcfg::communityErased(blocks.block(Processor::Display, netcfg::kPortOptionsBlock)))
            txtCommunity->setText(s.community);
        break;
    case netcfg::kCommunityContinuationBlock:
        txtCommunity->setText(s.community);
        break;
    default:
        break;
    }
}

// Opens the page only for a logged-in user. Re-enabling read, help and the tabs happens in every
// case.
void NetworkPage::finishRead()
{
    host().setMemoryStatus(netcfg::kReadCompleteText);
    const bool loggedIn = host().LoggedIn();
    if (loggedIn) {
        host().setFramesEnabled(kReadFrames, true);
        cmdWriteNetworkSettings->setEnabled(true);
        host().setResetEthernetEnabled(true);
        // Filling the boxes fired their textChanged handlers and set both flags. They are cleared
        // so the first focus leave raises no reminder.
        m_ipAddressChanged = false;
        m_tcpPortChanged = false;
        m_settingsShown = true;
        for (QWidget *w : std::initializer_list<QWidget *>{lblObtainIPAddress, fraFixedIPSettings, lblNetBiosName,
                                                           lblUnitLocation, lblUnitName, lblArmButtonsEnable, lblUnitID,
                                                           lblIPonOLED, lblOledTimeoutText})
            w->setEnabled(true);
        host().EnableLabels(QStringLiteral("fraTCPports"));
        for (QPushButton *b : cmdChaskeyGen)
            b->setEnabled(true);
        for (const char *frame : {"fraARP", "fraSnmpSettings", "fraArmButtons", "fraOledTimeout", "fraUnitID"})
            host().EnableLabels(QString::fromLatin1(frame));
        // The time-out label follows the port boxes, not the frame's labels.
        chkTcpControlEnable_Click();
    }

    // Runs whether or not a user is logged in.
    cmdReadNetworkSettings->setEnabled(true);
    host().networkReadCompleted();
    host().setHelpEnabled(true);
    host().setAllTabsEnabled(true);
    // The two-inlet and changeover items follow the unit type on their own pages.
    host().setTabShown(Tab::ChangeoverOptions, host().UnitTypeCode() == netcfg::kUnitTypeChangeover);

    // With DHCP, the fixed addresses do not apply, so focus starts on the NetBIOS name. Otherwise
    // it starts on the unit's own address.
    if (loggedIn) {
        if (chkDHCP->isChecked()) {
            txtNetbiosName->setFocus();
        } else {
            fraFixedIPSettings->setEnabled(true);
            addressBox[kIp]->setFocus();
        }
    }
}

// Builds settings from the boxes through the same tables a read fills. unitIdByte is not filled
// and stays at -1; the key counters are collected but never written.
netcfg::NetworkSettings NetworkPage::settingsFromPage() const
{
    netcfg::NetworkSettings s;
    s.UnitIDPrefix = m_unitIdPrefix;
    for (const TextBinding &b : kTextBindings)
        b.field(s) = textBox(b)->text();
    s.community = txtCommunity->text();
    for (const CheckBinding &b : kCheckBindings)
        b.field(s) = checkBox(b)->isChecked();
    // The ARP list's current index is copied as is, including -1 when nothing is selected.
    s.arpTime = cmbARPtime->currentIndex();
    return s;
}

// Maps a binding to its box by its position in kTextBindings, so b has to be an element of that
// array.
QLineEdit *NetworkPage::textBox(const TextBinding &b) const
{
    return m_textBoxes.at(static_cast<size_t>(&b - kTextBindings));
}

// Same position mapping as textBox, using kCheckBindings and m_checkBoxes.
QCheckBox *NetworkPage::checkBox(const CheckBinding &b) const
{
    return m_checkBoxes.at(static_cast<size_t>(&b - kCheckBindings));
}

// Returns the refusal text for the first address box, from own address to secondary DNS, that has
// a problem. An empty string means none does.
QString NetworkPage::fixedAddressRefusal() const
{
    for (int i = kIp; i <= kSecondaryDns; ++i) {
        const QString text = addressBox[i]->text();
        if (const std::optional<QString> problem = netcfg::fixedAddressProblem(text, i == kIp)) {
            QString caption = addressLabel[i]->text();
            // A caption such as "Subnet Mask:" becomes "Subnet Mask" inside the refusal line.
            if (caption.endsWith(QLatin1Char(':')))
                caption.chop(1);
            return netcfg::fixedAddressRefusedText(caption, text, *problem);
        }
    }
    return {};
}

// Checks run in order: a connection, the red frame, a turn on the link, then field validation.
// Each check that fails returns before anything is locked or sent.
void NetworkPage::cmdWriteNetworkSettings_Click()
{
    UnitLink &link = host().link();
    // Without a connection nothing can be sent, so nothing is locked either:
    // the page stays as it is until the disconnect resets the window.
    if (host().Disconnected() || !link.isConnected())
        return;
    // The red frame was there before the click: the line says which address
    // stopped the write, so the click is not met with silence.
    if (m_fixedIpRed) {
        host().setMemoryStatus(fixedAddressRefusal());
        return;
    }
    // The button's caption goes to the link with the retry callback.
    const UnitLink::Turn turn = link.takeTurnOrWait(this, [this] { cmdWriteNetworkSettings_Click(); },
                                                        cmdWriteNetworkSettings->text());
    if (!turn)
        return;

    const netcfg::NetworkSettings s = settingsFromPage();
    // The first field that fails is reported in a warning. Its box gets focus only when it can
    // take it.
    if (const std::optional<netcfg::FieldError> error = netcfg::validateNetworkSettings(s)) {
        host().prompts().message(error->message, netcfg::kValidationTitle, Prompts::Icon::Warning);
        // A box on a hidden tab or in a disabled frame is not focused.
        if (auto *box = findChild<QWidget *>(error->control); box && box->isVisibleTo(this) && box->isEnabled())
            box->setFocus();
        return;
    }

    // Each block of the write plan becomes one write command to the display processor, carrying
    // the progress text from writeProgressText.
    QList<Command> commands;
    for (const netcfg::WriteStep &step : netcfg::networkWritePlan(s))
        commands.append({netcfg::writeProgressText(step),
                         netcfg::writeMemoryPayload(link.DisplayAddress, step.address, step.data)});
    // Worked out before the transaction and captured by value, so the closing line reports the
    // keys that these settings left out.
    const QStringList keysLeftOut = netcfg::keysLeftOut(s);
    runTransaction(host(), planOf(commands), {},
                   {[this] { lockForWrite(); },
                    [this, keysLeftOut](const Outcome &outcome) { finishWrite(outcome.completed(), keysLeftOut); }});
}

// Locks the write frames, the three buttons, Reset Ethernet, help and every tab while the write
// runs.
void NetworkPage::lockForWrite()
{
    host().setFramesEnabled(kWriteFrames, false);
    for (QPushButton *b : {cmdUnitID, cmdReadNetworkSettings, cmdWriteNetworkSettings})
        b->setEnabled(false);
    host().setResetEthernetEnabled(false);
    host().setHelpEnabled(false);
    host().setAllTabsEnabled(false);
}

// Runs only while the connection the write began on is still up.
void NetworkPage::finishWrite(bool written, const QStringList &keysLeftOut)
{
    if (written) {
        // A key the write skipped is said beside the success, or a re-read
        // showing the old key would be the first the user hears of it.
        host().setMemoryStatus((QStringList{netcfg::kWriteCompleteText} + keysLeftOut).join(StatusWords::kSeparator));
        if (host().LoggedIn()) {
            host().setFramesEnabled(kWriteFrames, true);
            cmdWriteNetworkSettings->setEnabled(true);
            host().setResetEthernetEnabled(true);
        }
    }
    cmdReadNetworkSettings->setEnabled(true);
    host().setHelpEnabled(true);
    host().setAllTabsEnabled(true);
}

// Sends the new ID with the prefix from the last read. A missing turn, an ID outside 0 to 0x61 or
// a missing four-byte prefix each end the click silently.
void NetworkPage::cmdUnitID_Click()
{
    UnitLink &link = host().link();
    if (!link.isConnected())
        return;
    const UnitLink::Turn turn = link.takeTurnOrWait(this, [this] { cmdUnitID_Click(); }, kUnitIdWriteName);
    if (!turn)
        return;
    // The text is parsed again here, because the button's state was worked out at an earlier edit.
    const std::optional<quint8> id = netcfg::unitIdFromText(txtUnitID->text());
    if (!id)
        return;
    // The payload needs the four-byte prefix from the unit-ID record.
    const std::optional<QByteArray> payload =
        netcfg::unitIdWritePayload(static_cast<quint8>(link.RelayAddress), m_unitIdPrefix, *id);
    if (!payload)
        return;
    // The unit answers from its new ID, which the transport judges.
    Command write{netcfg::kWritingUnitIDText, *payload};
    // The reply is judged only on whether the unit accepted the write.
    write.judge = [](const Reply &reply) { return reply.accepted(); };
    runTransaction(host(), planOf({write}), {}, {});
}

// ---- The window's calls ---------------------------------------------------------

QString NetworkPage::controlPortText(int index) const
{
    // The index runs from 0 to 2 for ports A to C. at() checks the range.
    return txtTcpControlPort.at(static_cast<size_t>(index))->text();
}

QString NetworkPage::unitNameText() const
{
    return txtUnitName->text();
}

QString NetworkPage::unitLocationText() const
{
    return txtUnitLocation->text();
}

// Clears the failed-read mark and lets the user start a read.
void NetworkPage::armRead()
{
    m_readFailed = false;
    cmdReadNetworkSettings->setEnabled(true);
}

// Disables both memory buttons together.
void NetworkPage::lockReadAndWrite()
{
    cmdReadNetworkSettings->setEnabled(false);
    cmdWriteNetworkSettings->setEnabled(false);
}

// Only the key generator buttons are disabled here, which undoes their enabling in finishRead.
void NetworkPage::labelsDisabled()
{
    for (QPushButton *b : cmdChaskeyGen)
        b->setEnabled(false);
}
