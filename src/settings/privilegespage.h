#pragma once

#include "settings/privilegecodec.h"
#include "ui/page.h"

#include <array>

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
struct Outcome;

// The TCP Port Privileges tab: the eight privilege bits of each control
// port in each processor, as a grid of boxes. Everything is seen from the
// port of the connection: it is read first, the other ports only when it
// may read them, and a record is written only when it may write it.
class PrivilegesPage : public Page
{
    Q_OBJECT
public:
    explicit PrivilegesPage(PageHost &host, QWidget *parent = nullptr);

    QString tabCaption() const override { return QStringLiteral("TCP Port Privileges"); }
    QStringList framesToEnable() const override;
    // The boxes unticked, no byte shown as read, the write disarmed.
    void clearFields() override;
    void onDisconnect() override;

    void cmdReadTCPPortPriv_Click();
    void cmdWriteTCPPortPriv_Click();
    // Recomputes the byte under every column.
    void chkPriv_Click();
    // Unticks the 48 boxes; their click handler runs.
    void ClearPriviledges();

    // What the unit reported on this connection's last read.
    const priv::Reported &reported() const { return m_reported; }

private:
    void buildUi();
    QGroupBox *buildGrid();

    QCheckBox *box(priv::Processor processor, int port, int bit) const;
    quint8 boxBits(priv::Processor processor, int port) const;
    QLabel *computedLabel(priv::Processor processor, int port) const;
    QLabel *readLabel(priv::Processor processor, int port) const;

    bool refuseWithoutPort(int own, const QString &action);
    void refuseWrite(const QString &text, const QString &status);
    void readOtherFollowsWriteOther(priv::Processor processor, int port);
    Outcome readAll(int own);
    void showRecord(priv::Processor processor, int port, int own, quint8 bits);
    void hideGroup(priv::Processor processor, int port);
    void lockButtons();
    void unlockButtons();

    // A read has ended well on this connection: the write may run, and
    // "write other" takes "read other" with it.
    bool m_writeArmed = false;
    // The own port of the last read: the write goes through it or not at all.
    int m_readOwn = 0;
    priv::Reported m_reported{};

    QGroupBox *fraTcpControlSettings = nullptr;
    priv::Grid<std::array<QCheckBox *, priv::kBitCount>> chkPriv{};
    priv::Grid<QLabel *> lblComputed{};
    priv::Grid<QLabel *> lblRead{};
    QPushButton *cmdReadTCPPortPriv = nullptr;
    QPushButton *cmdWriteTCPPortPriv = nullptr;
};
