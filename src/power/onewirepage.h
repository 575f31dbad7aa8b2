#pragma once

#include "ui/page.h"
#include "ui/transaction.h"

#include <array>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The 1-Wire Settings tab: the names of the 16 sensors (display processor),
// the committed sensor table and the live scan of the bus (relay
// processor). The engineer names sensors, commits what the bus holds now,
// clears the committed table and resets the sensors' min/max values.
class OneWirePage : public Page
{
    Q_OBJECT
public:
    explicit OneWirePage(PageHost &host, QWidget *parent = nullptr);

    QString tabCaption() const override { return QStringLiteral("1-Wire Settings"); }
    QStringList framesToEnable() const override;
    QString focusOnTabChange() const override { return QStringLiteral("txt1WName_0"); }
    // ClearOneWireFields: names, live, type and committed captions.
    void clearFields() override;
    void onDisconnect() override;

    void cmdRead1WNames_Click();
    void cmdWrite1WNames_Click();
    void cmdRead1WLive_Click();
    void cmd1WireClear_Click();
    void cmd1WireCommit_Click();
    void cmdResetMinMax_Click();

    // Set by a settings read that completed while logged in; cleared on
    // disconnect. The tab change opens the page only with it.
    bool OneWireNamesRead() const { return m_namesReadFlag; }
    // Set when a live read fails, cleared by a good live reply; while set the
    // sensor buttons stay locked.
    bool OneWireLiveFailed() const { return m_liveFailed; }

private:
    void buildUi();

    // The steps the handlers share.
    void lock();
    void enableSensorButtons();
    void enableAfterTransfer();
    void unlockWindow();
    void compareRow(int row);

    // Steps of the handlers; each returns false when the link was lost on
    // the way, and the caller then touches nothing more.
    bool readNames(bool &complete);
    bool Read1WireMemory();
    // How the scan ended, or nothing when the link was lost.
    std::optional<Outcome> liveScan();
    void liveRead();
    void clearOrCommit(const QString &progress, const QByteArray &payload, bool thenLiveRead);

    Outcome run(const Plan &plan, const ReplyHandler &onReply);
    void sayDone(const QString &text);

    bool m_namesReadFlag = false;
    bool m_liveFailed = false;
    // What the status line said when a command of the running click failed
    // (no reply, a denial, a reply that did not fit).
    QString m_failedPart;
    // The names in the boxes are the unit's: all eight blocks came in since
    // the boxes were last emptied. Only then may the names be written.
    bool m_namesComplete = false;

    QGroupBox *fra1WireSettings = nullptr;
    QGroupBox *fraSensorTypes = nullptr;
    std::array<QLineEdit *, 16> txt1WName{};
    std::array<QLabel *, 16> lbl1WType{};
    std::array<QLabel *, 16> lbl1WAddress{};
    std::array<QLabel *, 16> lbl1We2p{};
    QLabel *lbl1WTotal = nullptr;
    QPushButton *cmdRead1WNames = nullptr;
    QPushButton *cmdWrite1WNames = nullptr;
    QPushButton *cmdRead1WLive = nullptr;
    QPushButton *cmd1WireClear = nullptr;
    QPushButton *cmd1WireCommit = nullptr;
    QPushButton *cmdResetMinMax = nullptr;
};
