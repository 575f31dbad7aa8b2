#pragma once

#include "ui/page.h"

#include <QByteArray>

#include <array>

class QButtonGroup;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QScrollBar;
class QTimer;

// The Changeover Options tab of a changeover unit: the startup values in
// relay memory and the live values the unit works with, each editable and
// saved on its own; while the page is shown a timer polls the unit's status
// and live values and shows the measured supply behaviour.
class ChangeoverPage : public Page
{
    Q_OBJECT
public:
    explicit ChangeoverPage(PageHost &host, QWidget *parent = nullptr);

    QString tabCaption() const override { return QStringLiteral("Changeover Options"); }
    QStringList framesToEnable() const override;
    void onDisconnect() override;
    // Every tab change and the disconnect end the polling.
    void stopLiveUpdates() override { abortJXVOptions(); }

    void cmdReadJXVOptions_Click();
    void timJXVOptions_Timer();
    void DisplayLiveChangeoverData(const QByteArray &status, const QByteArray &live);
    // Index 0 saves the four timing values, index 1 the default inlet.
    void cmdSaveStartup_Click(int index);
    void cmdSaveCurrent_Click(int index);
    // Stops the polling and clears the page.
    void abortJXVOptions();

    void scrStartup_Change(int index);   // 0 to 4
    void scrCurrent_Change(int index);   // 3 to 6
    void txtStartup_Change(int index);
    void txtCurrent_Change(int index);

    bool ChangeoverOptionsRead() const { return m_optionsRead; }
    bool LiveValuesShown() const { return m_liveValuesShown; }
    // The 19 bytes of the last live reply shown.
    QByteArray LiveChangeoverData() const { return m_liveData; }
    QTimer *pollTimer() const { return timJXVOptions; }

private:
    void buildUi();
    void wire();

    QLineEdit *startup(int index) const { return txtStartup.at(static_cast<size_t>(index)); }
    QLineEdit *current(int index) const { return txtCurrent.at(static_cast<size_t>(index - 3)); }
    QScrollBar *currentBar(int index) const { return scrCurrent.at(static_cast<size_t>(index - 3)); }
    // The ticked option of a column, 1 to 5, or 0.
    static int tickedCode(const std::array<QRadioButton *, 5> &options);
    static void tick(QButtonGroup *group, const std::array<QRadioButton *, 5> &options, int code);

    // The read of Read Changeover Options, in a turn already held.
    void readOptions();
    void pollTick(int generation);
    void setStartupSavesEnabled(bool enabled);
    void setLiveSavesEnabled(bool enabled);
    void lockForSave();
    void unlockWindow();

    bool m_optionsRead = false;
    bool m_liveValuesShown = false;
    QByteArray m_liveData;
    // Counts the ends of the polling, so a tick can tell it has been stopped.
    int m_pollGeneration = 0;

    QTimer *timJXVOptions = nullptr;
    QPushButton *cmdReadJXVOptions = nullptr;
    QGroupBox *fraChangeoverOptions = nullptr;
    QGroupBox *grpOffTimeMain = nullptr;
    QGroupBox *grpOffTimeBackup = nullptr;
    QGroupBox *grpPhase = nullptr;
    QGroupBox *grpChangeBackDelay = nullptr;
    QGroupBox *grpAlarm = nullptr;
    QGroupBox *fraDefaultInlet = nullptr;
    QGroupBox *fraDefaultInletStart = nullptr;
    std::array<QLineEdit *, 5> txtStartup{};
    std::array<QScrollBar *, 5> scrStartup{};
    std::array<QLineEdit *, 4> txtCurrent{};   // indices 3 to 6
    std::array<QScrollBar *, 4> scrCurrent{};
    QLabel *lblOffTimeMain = nullptr;
    QLabel *lblOffTimeBackup = nullptr;
    QLabel *lblPhase = nullptr;
    QLabel *lblChangeBack = nullptr;
    std::array<QRadioButton *, 5> optInE2P{};  // codes 1 to 5
    std::array<QRadioButton *, 5> optInLive{};
    // One group per column: the Start frame lies inside the frame of the
    // live options, and without groups both columns would be one.
    QButtonGroup *m_startOptions = nullptr;
    QButtonGroup *m_liveOptions = nullptr;
    std::array<QLabel *, 8> lblDefaultIn{};    // indices 1 to 8
    std::array<QPushButton *, 2> cmdSaveCurrent{};
    std::array<QPushButton *, 2> cmdSaveStartup{};
};
