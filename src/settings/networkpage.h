#pragma once

#include "ui/page.h"
#include "settings/networkcodec.h"

#include <array>
#include <vector>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The Network Settings tab: the unit's identity, addresses, control ports,
// SNMP, ARP and display options, its Chaskey keys and its unit ID. The read
// fills the boxes block by block, the boxes' own handlers keep labels,
// colours and enabled states right as they change, and the write turns the
// boxes back into blocks through the network codec.
class NetworkPage : public Page
{
    Q_OBJECT
public:
    explicit NetworkPage(PageHost &host, QWidget *parent = nullptr);

    QString tabCaption() const override { return QStringLiteral("Network Settings"); }
    QStringList framesToEnable() const override;
    QString focusOnTabChange() const override { return QStringLiteral("txtIPAddress"); }
    // Blanks and unticks every field of the page (their handlers run) and
    // locks it until the next read.
    void clearFields() override;
    void onDisconnect() override;

    void cmdReadNetworkSettings_Click();
    void cmdWriteNetworkSettings_Click();
    void cmdUnitID_Click();
    void cmdChaskeyGen_Click(int index);

    // The window's calls: the poll tick arms the read once per connection
    // and locks read and write while the socket is not connected; the
    // connection's caption compares its port with the control ports.
    void armRead();
    void lockReadAndWrite();
    // The last read on this connection failed, which keeps the window
    // locked until the next connect.
    bool readFailed() const { return m_readFailed; }
    QString controlPortText(int index) const;
    // The unit name and location boxes, for the macro editor's file header.
    QString unitNameText() const;
    QString unitLocationText() const;
    void labelsDisabled() override;

    // The reminder flags: raised by edits of the unit's address and of the
    // control ports, cleared by their reminders and by a completed read.
    bool IPAddressChanged() const { return m_ipAddressChanged; }
    bool TcpPortChanged() const { return m_tcpPortChanged; }
    // Bytes 0 to 3 of the unit-ID record, sent back by the unit-ID write.
    QByteArray UnitIDPrefix() const { return m_unitIdPrefix; }
    // The fixed IP frame is red while one of its addresses is invalid.
    bool fixedIpFrameRed() const { return m_fixedIpRed; }

    // The page's values as the write takes them.
    netcfg::NetworkSettings settingsFromPage() const;

private:
    void buildUi();
    QGroupBox *buildNetworkFrame();
    QGroupBox *buildTcpPortsFrame();
    QGroupBox *buildArpFrame();
    QGroupBox *buildSnmpFrame();
    QGroupBox *buildOledFrame();
    QGroupBox *buildArmFrame();
    QGroupBox *buildUnitIdFrame();
    void buildHiddenFrames();
    void wireRules();

    // Field rules.
    void txtIPAddress_Change();
    void addressCheck(int index); // 1 subnet, 2 gateway, 3 primary DNS, 4 secondary DNS
    void fraFixedIPSettings_Click();
    void txtIPAddress_Validate();
    void txtNetbiosName_Validate();
    void txtOledTimeout_LostFocus();
    void chkDHCP_Click();
    void chkTimeServerEnable_Click();
    void chkTcpControlEnable_Click();
    void txtTcpControlPort_Validate();
    void txtAttackLimit_LostFocus(int index);
    void txtForceDisconnect_LostFocus();
    void txtChaskey_Change(int index);
    void txtUnitID_Change();

    // Read.
    void emptyFields();
    // The page's own frames, not those of the pages its read opens.
    void lockFrames();
    void lockForRead();
    void showBlock(const netcfg::NetworkBlocks &blocks, netcfg::NetworkSettings &s, const netcfg::ReadStep &step);

    struct TextBinding {
        const char *control; // objectName of the box
        netcfg::Processor processor;
        quint16 block;       // the block a read fills it from
        QString &(*field)(netcfg::NetworkSettings &);
    };
    struct CheckBinding {
        const char *control;
        quint16 block; // a display block
        bool &(*field)(netcfg::NetworkSettings &);
    };
    static const TextBinding kTextBindings[];
    static const CheckBinding kCheckBindings[];
    std::vector<QLineEdit *> m_textBoxes; // in table order
    std::vector<QCheckBox *> m_checkBoxes;
    QLineEdit *textBox(const TextBinding &b) const;
    QCheckBox *checkBox(const CheckBinding &b) const;
    void finishRead();
    // Write.
    // The line for a write the red Fixed IP Settings stop, naming the first red box.
    QString fixedAddressRefusal() const;
    void lockForWrite();
    void finishWrite(bool written, const QStringList &keysLeftOut);


    // The boxes hold a complete read with write permission.
    bool m_settingsShown = false;
    bool m_readFailed = false;
    bool m_ipAddressChanged = false;
    bool m_tcpPortChanged = false;
    bool m_fixedIpRed = false;
    QByteArray m_unitIdPrefix;

    QGroupBox *fraNetworkSettings = nullptr;
    QLabel *lblUnitName = nullptr;
    QLineEdit *txtUnitName = nullptr;
    QLabel *lblUnitLocation = nullptr;
    QLineEdit *txtUnitLocation = nullptr;
    QLabel *lblNetBiosName = nullptr;
    QLineEdit *txtNetbiosName = nullptr;
    QCheckBox *chkDHCP = nullptr;
    QLabel *lblObtainIPAddress = nullptr;
    QGroupBox *fraFixedIPSettings = nullptr;
    // IP address, subnet mask, default gateway, primary DNS, secondary DNS.
    std::array<QLabel *, 5> addressLabel{};
    std::array<QLineEdit *, 5> addressBox{};

    QGroupBox *fraTCPports = nullptr;
    std::array<QCheckBox *, 3> chkTcpControlEnable{};
    std::array<QLineEdit *, 3> txtTcpControlPort{};
    std::array<QLineEdit *, 3> txtAttackLimit{};
    std::array<QLineEdit *, 3> txtChaskey{};
    std::array<QPushButton *, 3> cmdChaskeyGen{};
    std::array<QLineEdit *, 3> txtKeyCounter{};
    QLabel *lblTcpTimeout = nullptr;
    QLineEdit *txtForceDisconnect = nullptr;

    QGroupBox *fraARP = nullptr;
    std::array<QCheckBox *, 3> chkARP{};
    QComboBox *cmbARPtime = nullptr;
    QCheckBox *chkARPReset = nullptr;

    QGroupBox *fraSnmpSettings = nullptr;
    QLabel *lblSnmpPort = nullptr;
    QLineEdit *txtCommunity = nullptr;
    QLineEdit *txtSysContact = nullptr;

    QGroupBox *fraOledTimeout = nullptr;
    QLineEdit *txtOledTimeout = nullptr;
    QLabel *lblOledTimeoutText = nullptr;
    QCheckBox *chkIPonOLED = nullptr;
    QLabel *lblIPonOLED = nullptr;

    QGroupBox *fraArmButtons = nullptr;
    QCheckBox *chkArmEnable = nullptr;
    QLabel *lblArmButtonsEnable = nullptr;

    QGroupBox *fraUnitID = nullptr;
    QLineEdit *txtUnitID = nullptr;
    QLabel *lblUnitID = nullptr;
    QPushButton *cmdUnitID = nullptr;

    QGroupBox *fraTimeServer = nullptr;
    QCheckBox *chkTimeServerEnable = nullptr;
    QLabel *lblTimeServerIP = nullptr;
    QLineEdit *txtTimeServerIP = nullptr;
    QGroupBox *fraMiscOptions = nullptr;

    QPushButton *cmdReadNetworkSettings = nullptr;
    QPushButton *cmdWriteNetworkSettings = nullptr;
};
