#pragma once

#include "ui/page.h"

#include <QString>

class NetGrab;
class QGroupBox;
class QLabel;
class QPushButton;

// The Firmware Versions tab: both processors' firmware codes and versions,
// the model caption and the serial number read from the unit, the latest
// published versions fetched over HTTPS beside them, and the relay
// boot-load request.
class FirmwarePage : public Page
{
    Q_OBJECT
public:
    explicit FirmwarePage(PageHost &host, QWidget *parent = nullptr);

    QString tabCaption() const override { return QStringLiteral("Firmware Versions"); }
    QStringList framesToEnable() const override { return {QStringLiteral("fraFirmwareUpdate")}; }
    // The six captions read "-"; a running fetch is dropped with them.
    void clearFields() override;
    void onDisconnect() override;
    void networkReadCompleted() override;

    void cmdGetUnitFirmware_Click();
    void cmdRelayBootload_Click();

    // The first three hex digits of each processor's firmware identity, as
    // the last good read left them ("" before any).
    QString RelayFirmwareCode() const { return m_relayFirmwareCode; }
    QString DisplayFirmwareCode() const { return m_displayFirmwareCode; }

    // The download control that fetches the latest-versions document.
    NetGrab &NetGrab1() const { return *m_netGrab; }

private:
    void buildUi();
    void blankCaptions();
    void lockWindow();
    void unlockWindow();
    void GetLatestFirmwareVersions();
    void NetGrab1_DownloadComplete(qint32 byteCount);
    void NetGrab1_DownloadFailed();

    NetGrab *m_netGrab;
    QString m_relayFirmwareCode;
    QString m_displayFirmwareCode;
    // The serial caption holds a serial number read from the unit now connected.
    bool m_serialRead = false;

    QPushButton *cmdGetUnitFirmware = nullptr;
    QGroupBox *fraFirmwareUpdate = nullptr;
    QLabel *lblRelayVersion = nullptr;
    QLabel *lblDisplayVersion = nullptr;
    QLabel *lblRelayLatest = nullptr;
    QLabel *lblDisplayLatest = nullptr;
    QLabel *lblType = nullptr;
    QLabel *lblSerialNo = nullptr;
    QLabel *Label8 = nullptr;
    QPushButton *cmdRelayBootload = nullptr;
};
