#pragma once

#include "power/channelnamescodec.h"
#include "ui/page.h"

#include <array>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The Channel Names tab: the names the unit shows on its OLED and web pages
// for the Main and Backup inlets and the 14 outlets, two 8-character lines
// each. The read fills the boxes block by block; the write sends every
// block back as the boxes stand.
class ChannelNamesPage : public Page
{
    Q_OBJECT
public:
    explicit ChannelNamesPage(PageHost &host, QWidget *parent = nullptr);

    QString tabCaption() const override { return QStringLiteral("Channel Names"); }
    QStringList framesToEnable() const override;
    QString focusOnTabChange() const override { return QStringLiteral("txtMainUpper"); }
    // ClearNameBoxes. Blank names are never written: the write, the read
    // flag and the frames wait for the next complete read.
    void clearFields() override;
    void onDisconnect() override;
    void networkReadCompleted() override;
    // The Backup row shows for the two-inlet and changeover units only.
    void unitTypeChanged(const QString &code) override;

    void cmdReadChannelNames_Click();
    void cmdWriteChannelNames_Click();

    // The read has completed with write permission since the last disconnect.
    bool ChannelNamesRead() const { return m_channelNamesRead; }

    // The boxes, for the window and the macro editor: every name at once, or
    // one block (channelnames::kMainBlock, kBackupBlock, then outlets 1 to
    // 14) at a time. Setting a name sets its two boxes as a read does.
    channelnames::ChannelNames names() const;
    void setNames(const channelnames::ChannelNames &names);
    channelnames::NameLines name(int block) const;
    void setName(int block, const channelnames::NameLines &lines);
    // The names were read from the unit by someone else (the macro editor):
    // with write permission their write, and the Ethernet reset, are offered.
    void namesReadElsewhere();
    // The boxes hold the sixteen names whole: read complete on this
    // connection (by this page or the macro editor), edits of them included;
    // whether or not they may be written.
    bool namesHeld() const { return m_namesHeld; }

private:
    void buildUi();
    QGroupBox *buildInletFrame();
    QGroupBox *buildOutletFrame();
    QLineEdit *upperBox(int block) const;
    QLineEdit *lowerBox(int block) const;

    // Offers or withdraws the write of what the boxes hold.
    void armWrite(bool armed);

    void lockForRead();
    void finishRead(bool completed);
    void lockForWrite();
    void finishWrite(bool completed);

    bool m_channelNamesRead = false;
    // The boxes hold names read whole from the unit on this connection (by
    // this page or the macro editor), or edits of them.
    bool m_writeArmed = false;
    // See namesHeld().
    bool m_namesHeld = false;

    QGroupBox *fraInletNames = nullptr;
    QLabel *lblMain = nullptr;
    QLabel *lblBackup = nullptr;
    QLineEdit *txtMainUpper = nullptr;
    QLineEdit *txtMainLower = nullptr;
    QLineEdit *txtBackupUpper = nullptr;
    QLineEdit *txtBackupLower = nullptr;
    QGroupBox *fraOutletNames = nullptr;
    std::array<QLabel *, channelnames::kOutletCount> lblOut{};
    std::array<QLineEdit *, channelnames::kOutletCount> txtOutUpper{};
    std::array<QLineEdit *, channelnames::kOutletCount> txtOutLower{};
    QPushButton *cmdReadChannelNames = nullptr;
    QPushButton *cmdWriteChannelNames = nullptr;
};
