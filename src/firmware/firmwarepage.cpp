/*
 * Drives the firmware tab. One button reads both processors' firmware information and the relay's
 * serial number in a single transaction, the replies fill the captions, and on success a fetch of
 * the latest published versions starts. That fetch reports back later through the NetGrab signals,
 * which fill the two Latest captions or reset them and beep. The boot-load button is offered only
 * after a serial read, because its key is built from the serial caption. lockWindow and
 * unlockWindow bracket each transaction and disable the tabs, help and Ethernet reset while it
 * runs.
 */
#include "firmware/firmwarepage.h"

#include "firmware/downloadcontrol.h"
#include "firmware/firmwarecodec.h"
#include "firmware/versionsparser.h"
#include "link/prompts.h"
#include "link/unitlink.h"
#include "ui/pagehost.h"
#include "ui/transaction.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

using namespace firmware;

FirmwarePage::FirmwarePage(PageHost &host, QWidget *parent) : Page(host, parent), m_netGrab(new NetGrab(this))
{
    buildUi();
    connect(cmdGetUnitFirmware, &QPushButton::clicked, this, &FirmwarePage::cmdGetUnitFirmware_Click);
    connect(cmdRelayBootload, &QPushButton::clicked, this, &FirmwarePage::cmdRelayBootload_Click);
    connect(m_netGrab, &NetGrab::DownloadComplete, this, &FirmwarePage::NetGrab1_DownloadComplete);
    connect(m_netGrab, &NetGrab::DownloadFailed, this, &FirmwarePage::NetGrab1_DownloadFailed);
    blankCaptions();
}

void FirmwarePage::blankCaptions()
{
    for (QLabel *caption :
         {lblType, lblSerialNo, lblRelayVersion, lblRelayLatest, lblDisplayVersion, lblDisplayLatest})
        caption->setText(kNoValue);
    // The boot-load key comes from the serial caption: "-" gives none.
    m_serialRead = false;
    cmdRelayBootload->setEnabled(false);
}

// Runs on every disconnect, after onDisconnect, and as the network read starts.
void FirmwarePage::clearFields()
{
    // A fetch still running would fill its captions beside blank ones.
    m_netGrab->DownloadCancel();
    blankCaptions();
}

void FirmwarePage::onDisconnect()
{
    for (QWidget *w : std::initializer_list<QWidget *>{cmdGetUnitFirmware, cmdRelayBootload, fraFirmwareUpdate})
        w->setEnabled(false);
}

void FirmwarePage::networkReadCompleted()
{
    // Only the read button is offered here; boot-load waits until a serial number has been read.
    if (host().LoggedIn())
        cmdGetUnitFirmware->setEnabled(true);
}

// ---- The firmware read ----------------------------------------------------------

void FirmwarePage::cmdGetUnitFirmware_Click()
{
    const UnitLink::Turn turn = startClick([this] { cmdGetUnitFirmware_Click(); });
    // With no turn, nothing is sent and the captions are left as they are.
    if (!turn)
        return;
    UnitLink &link = host().link();
    // A fetch left from an earlier read is dropped first, so its late result cannot fill the new
    // blank captions.
    m_netGrab->DownloadCancel();
    blankCaptions();

    const quint8 relay = static_cast<quint8>(link.RelayAddress);
    // The order is needed: reply 1 sets the model caption from both codes, and reply 2 builds the
    // serial caption from that model caption, so the relay is read first and the serial number
    // last.
    const QList<Command> commands = {
        {kReadingRelayVersionText, readFirmwareInfoPayload(relay), kFirmwareInfoBytes},
        {kReadingDisplayVersionText, readFirmwareInfoPayload(link.DisplayAddress), kFirmwareInfoBytes},
        {kReadingSerialNumberText, readSerialNumberPayload(relay), kSerialNumberBytes},
    };
    const ReplyHandler onReply = [this](int index, const QByteArray &data) {
        if (index == 2) {
            const std::optional<QString> serial = serialCaption(lblType->text(), data);
            // Returning false rejects a reply that is too short.
            if (!serial)
                return false;
            lblSerialNo->setText(*serial);
            m_serialRead = true;
            return true;
        }
        const std::optional<FirmwareInfo> info = decodeFirmwareInfo(data);
        if (!info)
            return false;
        if (index == 0) {
            m_relayFirmwareCode = info->code;
            lblRelayVersion->setText(info->version);
        } else {
            m_displayFirmwareCode = info->code;
            lblDisplayVersion->setText(info->version);
            // Both codes are now known, so the model caption is set, for example "-" for a pair
            // the table lacks.
            lblType->setText(modelCaption(m_displayFirmwareCode, m_relayFirmwareCode));
        }
        return true;
    };
    runTransaction(host(), planOf(commands), onReply,
                   {[this] { lockWindow(); },
                    [this](const Outcome &outcome) {
                        // A read stopped on the way keeps the line of the step that failed.
                        if (outcome.completed()) {
                            host().setMemoryStatus(kGettingLatestText);
                            // This only starts the fetch, so the "complete" line shows at once;
                            // the download's summary or failure line replaces it later.
                            GetLatestFirmwareVersions();
                            host().setMemoryStatus(kReadCompleteText);
                        }
                        unlockWindow();
                    }});
}

void FirmwarePage::lockWindow()
{
    cmdGetUnitFirmware->setEnabled(false);
    cmdRelayBootload->setEnabled(false);
    host().setResetEthernetEnabled(false);
    host().setHelpEnabled(false);
    host().setAllTabsEnabled(false);
}

// Runs only while the connection the transaction began on is still up.
void FirmwarePage::unlockWindow()
{
    if (host().LoggedIn()) {
        cmdGetUnitFirmware->setEnabled(true);
        host().setResetEthernetEnabled(true);
    }
    host().setHelpEnabled(true);
    host().setAllTabsEnabled(true);
    host().EnableLabels(QStringLiteral("fraFirmwareUpdate"));
    // Follows m_serialRead, so boot-load is offered only when this read filled the serial caption.
    cmdRelayBootload->setEnabled(m_serialRead);
}

// ---- The latest published versions ------------------------------------------------

void FirmwarePage::GetLatestFirmwareVersions()
{
    // Label8 is the frame's "Spare" heading; its text is cleared before each fetch.
    Label8->clear();
    host().setMemoryStatus(QString());
    // Returns at once; the outcome arrives from the event loop.
    m_netGrab->DownloadStart(latestVersionsUrl(), NetGrab::kForceUpdate);
}

void FirmwarePage::NetGrab1_DownloadComplete(qint32 byteCount)
{
    const VersionListResult result = parseFirmwareVersionList(m_netGrab->Bytes());
    if (!result.ok()) {
        // A list that cannot be parsed, or that lacks these codes, is reported the same way as a
        // failed download.
        NetGrab1_DownloadFailed();
        return;
    }
    const LatestVersions latest = latestVersions(result.list, m_relayFirmwareCode, m_displayFirmwareCode);
    if (!latest.ok()) {
        NetGrab1_DownloadFailed();
        return;
    }
    lblRelayLatest->setText(latest.relay);
    lblDisplayLatest->setText(latest.display);
    // The status line sums up the byte count and the fetch time from Duration().
    host().setMemoryStatus(downloadSummary(byteCount, m_netGrab->Duration()));
}

// Takes no arguments: the connection drops the signal's error and text, so every failure shows the
// same status line.
void FirmwarePage::NetGrab1_DownloadFailed()
{
    host().setMemoryStatus(kRemoteDownloadFailed);
    lblRelayLatest->setText(kNoValue);
    lblDisplayLatest->setText(kNoValue);
    host().prompts().beep();
}

// ---- The relay boot-load request ----------------------------------------------------

void FirmwarePage::cmdRelayBootload_Click()
{
    // The key is made from the serial caption: only one read from this unit
    // will do, and the disconnect blanks it.
    if (connected() && !m_serialRead)
        return;
    const UnitLink::Turn turn = startClick([this] { cmdRelayBootload_Click(); }, cmdRelayBootload->text());
    if (!turn)
        return;
    UnitLink &link = host().link();
    const QString serial = lblSerialNo->text();
    // Answering No returns before anything is sent.
    if (!host().prompts().question(bootloadQuestion(serial), kBootloadTitle))
        return;

    // The key is built from the serial caption as it stands, so it follows the last serial read.
    const QByteArray payload = enterBootloaderPayload(static_cast<quint8>(link.RelayAddress), bootloadKey(serial));
    const Outcome outcome = runTransaction(host(), planOf({{kSendingBootloadText, payload, 0}}), {},
                                           {[this] { lockWindow(); },
                                            [this](const Outcome &o) {
                                                // A request that failed says why already.
                                                if (o.completed())
                                                    host().setMemoryStatus(kBootloadAcceptedText);
                                                unlockWindow();
                                            }});
    // The question served events: the link may have gone meanwhile.
    if (outcome.kind == Outcome::NotStarted)
        host().setMemoryStatus(connected() ? kBootloadFailedText : kNotConnectedText);
}
