// The controls of the Network Settings page and their places. Every label
// lies directly in its frame: the window enables labels frame by frame.
#include "settings/networkpage.h"

#include "ui/controls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Outer margin, in pixels, of every frame's layout and of the page grid; the page grid also uses
// it as its gap between cells.
constexpr int kMargin = 4;
// Gap between rows inside a frame; the ports frame doubles it to get its column gap of 4 pixels.
constexpr int kSpacing = 2;
// Gap between columns inside a frame, wider than the row gap so labels and boxes stand apart.
constexpr int kColumnGap = 6;

// Gives a frame's grid the shared margins, with a wider gap between columns than between rows, and
// returns the same layout so it can wrap the constructor, as in tight(new QGridLayout(f)).
QGridLayout *tight(QGridLayout *layout)
{
    layout->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    layout->setHorizontalSpacing(kColumnGap);
    layout->setVerticalSpacing(kSpacing);
    return layout;
}

// The row form has one spacing along the row, so it takes the column gap.
QHBoxLayout *tight(QHBoxLayout *layout)
{
    layout->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    layout->setSpacing(kColumnGap);
    return layout;
}

// Width of a box that shows `chars` characters of its font.
int widthFor(const QWidget *w, int chars)
{
    // Measures a run of zero digits in the widget's own font and adds 14 pixels for frame and
    // padding, so the width follows the font the box uses. For example, widthFor(box, 15) fits a
    // dotted address as long as 255.255.255.255.
    return w->fontMetrics().horizontalAdvance(QString(chars, QLatin1Char('0'))) + 14;
}

// A check box whose caption is a separate label: a click on the label
// works the box, as a click on a caption would.
class CaptionClick : public QObject
{
public:
    // The filter is parented to the label, so it is deleted with the label; the box pointer is not
    // owned.
    CaptionClick(QLabel *label, QCheckBox *box) : QObject(label), m_box(box) {}

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        // Only a left-button release on an enabled box counts: the box takes focus as a real click
        // would give it, toggles, and the event is consumed. Other events, and clicks while the
        // box is disabled, pass on to the label unchanged.
        if (event->type() == QEvent::MouseButtonRelease
            && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton && m_box->isEnabled()) {
            m_box->setFocus(Qt::MouseFocusReason);
            // QAbstractButton::toggle flips the state and emits toggled, not clicked, so only
            // handlers on toggled or stateChanged see a click on the caption.
            m_box->toggle();
            return true;
        }
        return false;
    }

private:
    QCheckBox *m_box;
};

QHBoxLayout *captioned(QCheckBox *box, QLabel *label)
{
    // The box has no text of its own, so the label's caption becomes its accessible name. The text
    // is copied once here, so later edits of the label do not reach the name.
    box->setAccessibleName(label->text());
    label->setBuddy(box);
    label->installEventFilter(new CaptionClick(label, box));
    // The box comes first, then the label with stretch 1 so a wrapping caption can use the whole
    // row. The layout is returned without a parent; the caller's addLayout adopts it.
    auto *row = new QHBoxLayout;
    row->setSpacing(2);
    row->addWidget(box);
    row->addWidget(label, 1);
    return row;
}

} // namespace

void NetworkPage::buildUi()
{
    // Left: the unit's identity and addresses, and its unit ID. Right: the
    // control ports across the top, the smaller frames and the two buttons
    // in a grid beneath them.
    auto *grid = new QGridLayout(this);
    // The page grid uses kMargin on both axes, which is wider than the row gap inside the frames.
    grid->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    grid->setHorizontalSpacing(kMargin);
    grid->setVerticalSpacing(kMargin);

    auto *left = new QVBoxLayout;
    left->setSpacing(kMargin);
    left->addWidget(buildNetworkFrame());
    left->addWidget(buildUnitIdFrame());
    left->addStretch(1);
    // The left column spans rows 0 to 2 of column 0. Its trailing stretch keeps both frames at the
    // top instead of spreading them over the height.
    grid->addLayout(left, 0, 0, 3, 1);

    // The ports frame spans both right-hand columns of row 0.
    grid->addWidget(buildTcpPortsFrame(), 0, 1, 1, 2);
    grid->addWidget(buildSnmpFrame(), 1, 1);
    grid->addWidget(buildArpFrame(), 1, 2);
    grid->addWidget(buildOledFrame(), 2, 1);

    auto *last = new QVBoxLayout;
    last->setSpacing(kMargin);
    last->addWidget(buildArmFrame());
    last->addStretch(1);
    cmdReadNetworkSettings = makeNamed<QPushButton>(QStringLiteral("cmdReadNetworkSettings"),
                                        QStringLiteral("Read Network and ID Settings"), this);
    cmdWriteNetworkSettings = makeNamed<QPushButton>(QStringLiteral("cmdWriteNetworkSettings"),
                                         QStringLiteral("Write Network Settings"), this);
    // Both buttons are created disabled. The stretch added before them pushes them to the bottom
    // of their cell, below the arm frame.
    for (QPushButton *b : {cmdReadNetworkSettings, cmdWriteNetworkSettings}) {
        b->setEnabled(false);
        last->addWidget(b);
    }
    grid->addLayout(last, 2, 2);
    // Row 3 holds nothing. Giving it the stretch keeps rows 0 to 2 at their natural heights, and
    // spare height collects below them.
    grid->setRowStretch(3, 1);
    // The SNMP caption needs the wider column; the ARP boxes fit the other.
    grid->setColumnStretch(1, 4);
    // With a 4:3 ratio, 70 spare pixels give 40 to the SNMP and OLED column and 30 to the ARP and
    // button column.
    grid->setColumnStretch(2, 3);

    // The hidden frames are built last and parented to the page, but they are never placed in this
    // grid.
    buildHiddenFrames();
}

QGroupBox *NetworkPage::buildNetworkFrame()
{
    fraNetworkSettings = makeNamed<QGroupBox>("fraNetworkSettings", QStringLiteral("Network Settings"), this);
    QGroupBox *f = fraNetworkSettings;
    auto *g = tight(new QGridLayout(f));

    lblUnitName = makeNamed<QLabel>("lblUnitName", QStringLiteral("Unit Name:"), f);
    txtUnitName = makeNamed<QLineEdit>(QStringLiteral("txtUnitName"), f);
    lblUnitLocation = makeNamed<QLabel>("lblUnitLocation", QStringLiteral("Unit Location:"), f);
    txtUnitLocation = makeNamed<QLineEdit>(QStringLiteral("txtUnitLocation"), f);
    lblNetBiosName = makeNamed<QLabel>("lblNetBiosName", QStringLiteral("NetBIOS Name:"), f);
    txtNetbiosName = makeNamed<QLineEdit>(QStringLiteral("txtNetbiosName"), f);
    int row = 0;
    for (auto [label, box] : {std::pair{lblUnitName, txtUnitName}, std::pair{lblUnitLocation, txtUnitLocation},
                              std::pair{lblNetBiosName, txtNetbiosName}}) {
        // Each box is sized for one character more than netcfg::kUnitTextMax and right-aligned in
        // column 1, so the three boxes share one right edge while their labels fill column 0.
        box->setFixedWidth(widthFor(box, netcfg::kUnitTextMax + 1));
        g->addWidget(label, row, 0);
        g->addWidget(box, row, 1, Qt::AlignRight);
        ++row;
    }

    // The caption is left empty: captioned joins a separate word-wrapping label, so the long DHCP
    // text can wrap inside the frame.
    chkDHCP = makeNamed<QCheckBox>(QStringLiteral("chkDHCP"), QString(), f);
    lblObtainIPAddress = makeNamed<QLabel>("lblObtainIPAddress", QStringLiteral("Obtain an IP address automatically (DHCP)"), f);
    lblObtainIPAddress->setWordWrap(true);
    g->addLayout(captioned(chkDHCP, lblObtainIPAddress), row++, 0, 1, 2);

    auto *hint = makeNamed<QLabel>("lblFixedIPText",
                           QStringLiteral("If DHCP is not enabled, or unavailable, then the unit will use the "
                                          "following IP address:"),
                           f);
    hint->setWordWrap(true);
    g->addWidget(hint, row++, 0, 1, 2);

    fraFixedIPSettings = makeNamed<QGroupBox>("fraFixedIPSettings", QStringLiteral("Fixed IP Settings"), f);
    auto *ip = tight(new QGridLayout(fraFixedIPSettings));
    // The three tables run in parallel. Index i gives the label name, caption and box name of one
    // row, and the same index into addressLabel and addressBox: 0 IP address, 1 subnet mask and so
    // on up to 4 secondary DNS, the numbering addressCheck uses for 1 to 4.
    const char *const labelNames[5] = {"lblIPAddress", "lblSubnetMask", "lblDefaultGateway", "lblPrimaryDNS",
                                       "lblSecondaryDNS"};
    const char *const captions[5] = {"IP Address:", "Subnet Mask:", "Default Gateway:", "Primary DNS:",
                                     "Secondary DNS:"};
    const char *const boxNames[5] = {"txtIPAddress", "txtSubnetMask", "txtDefaultGateway", "txtPrimaryDNS",
                                     "txtSecondaryDNS"};
    for (int i = 0; i < 5; ++i) {
        addressLabel[i] = makeNamed<QLabel>(labelNames[i], QString::fromLatin1(captions[i]), fraFixedIPSettings);
        addressBox[i] = makeNamed<QLineEdit>(QString::fromLatin1(boxNames[i]), fraFixedIPSettings);
        // Fifteen characters fit the longest dotted address, 255.255.255.255.
        addressBox[i]->setFixedWidth(widthFor(addressBox[i], 15));
        ip->addWidget(addressLabel[i], i, 0);
        ip->addWidget(addressBox[i], i, 1, Qt::AlignRight);
    }
    // The frame is created disabled, so none of its five boxes can be edited until the frame
    // itself is enabled.
    fraFixedIPSettings->setEnabled(false);
    g->addWidget(fraFixedIPSettings, row++, 0, 1, 2);
    // Column 1 takes the spare width, which pushes the right-aligned boxes to the frame's right
    // edge.
    g->setColumnStretch(1, 1);
    return f;
}

QGroupBox *NetworkPage::buildTcpPortsFrame()
{
    fraTCPports = makeNamed<QGroupBox>("fraTCPports", QStringLiteral("TCP Control Ports ABC"), this);
    QGroupBox *f = fraTCPports;
    auto *g = tight(new QGridLayout(f));
    // Columns here sit closer than in the other frames: twice the row gap (4 pixels) instead of
    // kColumnGap (6).
    g->setHorizontalSpacing(kSpacing * 2);

    // Header row 0 sets the columns: 0 port letter, 1 enable, 2 port, 3 attack limit, 4 key box, 5
    // Key Gen button, 6 key count.
    g->addWidget(makeNamed<QLabel>("lblEnableHeader", QStringLiteral("Enable"), f), 0, 1, Qt::AlignHCenter);
    g->addWidget(makeNamed<QLabel>("lblPortHeader", QStringLiteral("Port"), f), 0, 2, Qt::AlignHCenter);
    auto *attack = makeNamed<QLabel>("lblAttackLimitHeader", QStringLiteral("Attack Limit"), f);
    g->addWidget(attack, 0, 3, Qt::AlignHCenter);
    // The master-key header spans columns 4 and 5, over both the key box and its Key Gen button.
    g->addWidget(makeNamed<QLabel>("lblMasterKey", QStringLiteral("Master Key:    (Set 16x FF to disable Chaskey"), f), 0, 4,
                 1, 2);
    g->addWidget(makeNamed<QLabel>("lblKeyCountHeader", QStringLiteral("Key Count"), f), 0, 6, Qt::AlignHCenter);

    // The key boxes use the system's fixed-pitch font so that their hex digits line up from row to
    // row.
    const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    for (int i = 0; i < 3; ++i) {
        const int row = i + 1;
        // The temporary byte array behind constData lives until the end of this statement, so the
        // name stays valid for the call itself.
        g->addWidget(makeNamed<QLabel>(QStringLiteral("lblPortLetter_%1").arg(i).toLatin1().constData(),
                               QString::fromLatin1(netcfg::kPortLetters[i]), f),
                     row, 0);
        // Per-port controls carry the port index as a suffix, _0 to _2. It is the same index as in
        // the arrays and in handlers such as txtChaskey_Change(int).
        chkTcpControlEnable[i] = makeNamed<QCheckBox>(QStringLiteral("chkTcpControlEnable_%1").arg(i), QString(), f);
        // The enable box has no caption, so its accessible name is built from the port letter of
        // its row.
        chkTcpControlEnable[i]->setAccessibleName(QStringLiteral("Enable port %1").arg(QLatin1String(netcfg::kPortLetters[i])));
        g->addWidget(chkTcpControlEnable[i], row, 1, Qt::AlignHCenter);
        txtTcpControlPort[i] = makeNamed<QLineEdit>(QStringLiteral("txtTcpControlPort_%1").arg(i), f);
        txtTcpControlPort[i]->setFixedWidth(widthFor(txtTcpControlPort[i], 6));
        g->addWidget(txtTcpControlPort[i], row, 2);
        txtAttackLimit[i] = makeNamed<QLineEdit>(QStringLiteral("txtAttackLimit_%1").arg(i), f);
        // The box is at least as wide as its "Attack Limit" header. If four digits need 40 pixels
        // and the header 70, the box is 70 wide and the column does not shrink under the header.
        txtAttackLimit[i]->setFixedWidth(std::max(widthFor(txtAttackLimit[i], 4), attack->sizeHint().width()));
        g->addWidget(txtAttackLimit[i], row, 3);
        txtChaskey[i] = makeNamed<QLineEdit>(QStringLiteral("txtChaskey_%1").arg(i), f);
        txtChaskey[i]->setFont(fixed);
        // Wide enough for the "is set" text as well as for 32 digits.
        txtChaskey[i]->setMinimumWidth(
            txtChaskey[i]->fontMetrics().horizontalAdvance(netcfg::kChaskeyIsSetText + QLatin1Char(' ')) + 12);
        g->addWidget(txtChaskey[i], row, 4);
        cmdChaskeyGen[i] = makeNamed<QPushButton>(QStringLiteral("cmdChaskeyGen_%1").arg(i), QStringLiteral("Key Gen"), f);
        // The button is sized from its own caption plus 16 pixels, so the key column, not the
        // button, takes the spare width.
        cmdChaskeyGen[i]->setFixedWidth(cmdChaskeyGen[i]->fontMetrics().horizontalAdvance(cmdChaskeyGen[i]->text()) + 16);
        g->addWidget(cmdChaskeyGen[i], row, 5);
        txtKeyCounter[i] = makeNamed<QLineEdit>(QStringLiteral("txtKeyCounter_%1").arg(i), f);
        // The counter is read-only, and its base colour is set to the button colour so it reads as
        // a display rather than an editable box.
        txtKeyCounter[i]->setReadOnly(true);
        txtKeyCounter[i]->setFixedWidth(widthFor(txtKeyCounter[i], 4));
        QPalette face = txtKeyCounter[i]->palette();
        face.setColor(QPalette::Base, face.color(QPalette::Button));
        txtKeyCounter[i]->setPalette(face);
        g->addWidget(txtKeyCounter[i], row, 6, Qt::AlignHCenter);
    }

    // Row 4 sits under the three port rows. The two hints overlap at column 4, but left and right
    // alignment keep their texts apart.
    g->addWidget(makeNamed<QLabel>("lblAttackLimitHint", QStringLiteral("Attack limit suggested min 10"), f), 4, 2, 1, 3,
                 Qt::AlignLeft);
    g->addWidget(makeNamed<QLabel>("lblKeyCountHint", QStringLiteral("Key count will reset on key change"), f), 4, 4, 1, 3,
                 Qt::AlignRight);

    // The timeout row is a nested row on grid row 5, spanning all seven columns; its trailing
    // stretch keeps the label, box and hint together at the left.
    auto *timeout = new QHBoxLayout;
    timeout->setSpacing(kSpacing);
    lblTcpTimeout = makeNamed<QLabel>("lblTcpTimeout", QStringLiteral("TCP Timeout:"), f);
    txtForceDisconnect = makeNamed<QLineEdit>(QStringLiteral("txtForceDisconnect"), f);
    txtForceDisconnect->setFixedWidth(widthFor(txtForceDisconnect, 5));
    timeout->addWidget(lblTcpTimeout);
    timeout->addWidget(txtForceDisconnect);
    timeout->addWidget(makeNamed<QLabel>("lblTcpTimeoutHint", QStringLiteral("0 = Disabled,. Max 2540 secs"), f));
    timeout->addStretch(1);
    g->addLayout(timeout, 5, 0, 1, 7);
    // Column 4, the key boxes, takes all the spare width of the frame.
    g->setColumnStretch(4, 1);
    return f;
}

QGroupBox *NetworkPage::buildArpFrame()
{
    fraARP = makeNamed<QGroupBox>("fraARP", QStringLiteral("Gratuitous ARP Settings"), this);
    QGroupBox *f = fraARP;
    auto *g = tight(new QGridLayout(f));
    const char *const captions[3] = {"REQ FF", "RESP FF", "REQ 00"};
    // Index 0 to 2 of chkARP follows the captions table, one box per column of row 0.
    for (int i = 0; i < 3; ++i) {
        chkARP[i] = makeNamed<QCheckBox>(QStringLiteral("chkARP_%1").arg(i), QString::fromLatin1(captions[i]), f);
        g->addWidget(chkARP[i], 0, i);
    }
    g->addWidget(makeNamed<QLabel>("lblARPtime", QStringLiteral("Repeat:"), f), 1, 0);
    cmbARPtime = new QComboBox(f);
    cmbARPtime->setObjectName(QStringLiteral("cmbARPtime"));
    // The entries come from netcfg::kArpTimeEntries. Index -1 leaves no entry selected, so a
    // freshly built page shows a blank repeat time.
    cmbARPtime->addItems(netcfg::kArpTimeEntries);
    cmbARPtime->setCurrentIndex(-1);
    g->addWidget(cmbARPtime, 1, 1, 1, 2);
    chkARPReset = makeNamed<QCheckBox>(QStringLiteral("chkARPReset"), QStringLiteral("Reset GARP timer if other comms"), f);
    g->addWidget(chkARPReset, 2, 0, 1, 3);
    return f;
}

QGroupBox *NetworkPage::buildSnmpFrame()
{
    fraSnmpSettings = makeNamed<QGroupBox>("fraSnmpSettings", QStringLiteral("SNMP Settings"), this);
    QGroupBox *f = fraSnmpSettings;
    auto *g = tight(new QGridLayout(f));
    // The text is a fixed notice, word-wrapped across both columns above the two entry rows.
    lblSnmpPort = makeNamed<QLabel>("lblSnmpPort",
                            QStringLiteral("SNMP port is fixed at 161.\r\nA blank community string will disable "
                                           "SNMP port on reset"),
                            f);
    lblSnmpPort->setWordWrap(true);
    g->addWidget(lblSnmpPort, 0, 0, 1, 2);
    g->addWidget(makeNamed<QLabel>("lblCommunity", QStringLiteral("Read Community String:"), f), 1, 0);
    txtCommunity = makeNamed<QLineEdit>(QStringLiteral("txtCommunity"), f);
    g->addWidget(txtCommunity, 1, 1);
    g->addWidget(makeNamed<QLabel>("lblSysContact", QStringLiteral("sysContact:"), f), 2, 0);
    txtSysContact = makeNamed<QLineEdit>(QStringLiteral("txtSysContact"), f);
    g->addWidget(txtSysContact, 2, 1);
    // Column 1 stretches, so both text boxes take the spare width beside their labels.
    g->setColumnStretch(1, 1);
    return f;
}

QGroupBox *NetworkPage::buildOledFrame()
{
    fraOledTimeout = makeNamed<QGroupBox>("fraOledTimeout", QStringLiteral("OLED Settings"), this);
    QGroupBox *f = fraOledTimeout;
    auto *g = tight(new QGridLayout(f));
    txtOledTimeout = makeNamed<QLineEdit>(QStringLiteral("txtOledTimeout"), f);
    txtOledTimeout->setFixedWidth(widthFor(txtOledTimeout, 5));
    // AlignTop keeps the short box level with the first line of the two-line text beside it.
    g->addWidget(txtOledTimeout, 0, 0, Qt::AlignTop);
    lblOledTimeoutText = makeNamed<QLabel>("lblOledTimeoutText",
                                   QStringLiteral("Timeout delay in seconds, Max 2540.\r\n0 = disabled (Not recommended!)"),
                                   f);
    g->addWidget(lblOledTimeoutText, 0, 1);
    chkIPonOLED = makeNamed<QCheckBox>(QStringLiteral("chkIPonOLED"), QString(), f);
    lblIPonOLED = makeNamed<QLabel>("lblIPonOLED", QStringLiteral("Hide IP settings on OLED"), f);
    // The caption row spans both columns, under the box and its text.
    g->addLayout(captioned(chkIPonOLED, lblIPonOLED), 1, 0, 1, 2);
    g->setColumnStretch(1, 1);
    return f;
}

QGroupBox *NetworkPage::buildArmFrame()
{
    fraArmButtons = makeNamed<QGroupBox>("fraArmButtons", QStringLiteral("Web Browser Buttons"), this);
    auto *g = tight(new QHBoxLayout(fraArmButtons));
    chkArmEnable = makeNamed<QCheckBox>(QStringLiteral("chkArmEnable"), QString(), fraArmButtons);
    lblArmButtonsEnable = makeNamed<QLabel>("lblArmButtonsEnable", QStringLiteral("Enable Arm buttons on web browser"),
                                    fraArmButtons);
    g->addLayout(captioned(chkArmEnable, lblArmButtonsEnable));
    return fraArmButtons;
}

QGroupBox *NetworkPage::buildUnitIdFrame()
{
    // The caption marks that the unit ID has its own Write button, cmdUnitID, apart from the
    // network write; the button is created disabled.
    fraUnitID = makeNamed<QGroupBox>("fraUnitID", QStringLiteral("Unit ID not written with network"), this);
    QGroupBox *f = fraUnitID;
    auto *g = tight(new QHBoxLayout(f));
    txtUnitID = makeNamed<QLineEdit>(QStringLiteral("txtUnitID"), f);
    txtUnitID->setFixedWidth(widthFor(txtUnitID, 4));
    g->addWidget(txtUnitID);
    cmdUnitID = makeNamed<QPushButton>(QStringLiteral("cmdUnitID"), QStringLiteral("Write"), f);
    cmdUnitID->setEnabled(false);
    g->addWidget(cmdUnitID);
    lblUnitID = makeNamed<QLabel>("lblUnitID", QStringLiteral("Set to 1 single or 61 multi master"), f);
    lblUnitID->setWordWrap(true);
    // The hint takes the remaining width with stretch 1 and wraps when the frame is narrow.
    g->addWidget(lblUnitID, 1);
    return f;
}

void NetworkPage::buildHiddenFrames()
{
    // Never on screen and on no tab: the time-server address only travels
    // from the read to the write, and the options frame is empty.
    fraTimeServer = makeNamed<QGroupBox>("fraTimeServer", QStringLiteral("Time Server Settings"), this);
    // The frame still gets a full layout, so its controls can be read and written like the visible
    // ones.
    auto *g = tight(new QGridLayout(fraTimeServer));
    chkTimeServerEnable = makeNamed<QCheckBox>(QStringLiteral("chkTimeServerEnable"), QStringLiteral("Connect to Time Server"),
                                    fraTimeServer);
    lblTimeServerIP = makeNamed<QLabel>("lblTimeServerIP", QStringLiteral("IP Address:"), fraTimeServer);
    txtTimeServerIP = makeNamed<QLineEdit>(QStringLiteral("txtTimeServerIP"), fraTimeServer);
    // The address box starts disabled, independent of the check box's initial state.
    txtTimeServerIP->setEnabled(false);
    g->addWidget(chkTimeServerEnable, 0, 0, 1, 2);
    g->addWidget(lblTimeServerIP, 1, 0);
    g->addWidget(txtTimeServerIP, 1, 1);
    // A child that is in no layout is shown with its parent, at the page's top-left, unless it is
    // hidden explicitly as here.
    fraTimeServer->hide();

    fraMiscOptions = makeNamed<QGroupBox>("fraMiscOptions", QStringLiteral("Options"), this);
    // The empty options frame is hidden the same way, so it never covers the page.
    fraMiscOptions->hide();
}
