#pragma once

#include "app/pages.h"
#include "ui/page.h"
#include "ui/pagehost.h"
#include "ui/statuswords.h"

#include <QColor>
#include <QHash>
#include <QList>
#include <QMainWindow>
#include <memory>
#include <optional>

class MacroEditorLink;
class Page;
class frmHelp;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTimer;

// The start window: the connection, the unit-ID selector, the tabbed pages
// and the boxes through which every frame sent and received is shown.
class frmMainForm : public QMainWindow, public PageHost
{
    Q_OBJECT
public:
    static constexpr int kTwipsPerPixel = 15;
    static constexpr int kDesignHeightTwips = 8490;
    static constexpr int kTallHeightTwips = 11340;

    explicit frmMainForm(Prompts &prompts, QWidget *parent = nullptr);
    ~frmMainForm() override;

    // PageHost
    UnitLink &link() override { return *m_link; }
    Prompts &prompts() override { return m_prompts; }
    bool LoggedIn() const override { return m_loggedIn; }
    void CheckPassword() override { m_loggedIn = true; }
    bool Disconnected() const override { return m_disconnected; }
    bool DisconnectDone() const override { return m_disconnectDone; }
    void setMemoryStatus(const QString &text) override;
    QString memoryStatus() const override;
    StatusWords &statusWords() override { return m_status; }
    void EnableLabels(const QString &containerName) override;
    void setAllTabsEnabled(bool enabled) override;
    void setTabShown(Tab tab, bool shown) override;
    void selectUnitOption(int index) override;
    QString UnitTypeCode() const override { return m_unitTypeCode; }
    void setUnitTypeCode(const QString &code) override;
    int ConnectedPort() const override { return m_connectedPort; }
    QString sleepDelayText() const override;
    void setFramesEnabled(const QStringList &frameNames, bool enabled) override;
    void setResetEthernetEnabled(bool enabled) override;
    void setHelpEnabled(bool enabled) override;
    void clearPage(Tab tab) override { page(tab)->clearFields(); }
    void networkReadCompleted() override;

    // Handlers, public so that other windows and the tests can run them.
    void cmdConnect_Click();
    void cmdDisconnect_Click();
    void cmdResetEthernet_Click();
    void cmdHelp_Click();
    void timGetResponse_Timer();
    void timDisconnect_Timer();
    void SSTab1_Click();
    void OptButID_Click(int index);
    void Form_KeyPress();
    // Edit Macro on the Macro Triggers page: the macro editor, modal.
    void openMacroEditor();

    void DisableLabels();
    // Empties the fields of every page.
    void clearPageFields();

    Page *page(Tab tab) const { return m_pages.all.at(static_cast<int>(tab)); }
    QTabWidget *tabs() const { return m_tabs; }
    QTimer *pollTimer() const { return m_timGetResponse; }
    QTimer *disconnectTimer() const { return m_timDisconnect; }
    bool readButtonArmed() const { return m_readButtonArmed; }
    QColor stateCaptionColour() const { return m_stateColour; }

    int heightTwips() const { return height() * kTwipsPerPixel; }
    void setHeightTwips(int twips);

    static QString display_label2(const QByteArray &escapedPayload);
    // Where the window goes on a screen: centred, raised by 1500 twips.
    static QPoint placedTopLeft(const QRect &available, const QSize &window);
    static constexpr int kRaiseTwips = 1500;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void buildWindow();
    QWidget *buildConnectionRow();
    QWidget *buildStatusArea();
    void placeWindow();
    void setStateCaption(const QString &text, const QColor &colour);
    void setButtonFace(QPushButton *button, std::optional<QColor> colour);
    void setCurrentTabQuietly(int index);
    // Selects a unit ID at once, as code does; a user's click waits its turn.
    void selectUnit(int index);
    // Ticks the option of a unit ID, selecting nothing.
    void showUnitOption(int index);
    // Every disconnect: the button's, the unit's close, a socket error, the
    // end of the wait after an Ethernet reset.
    void disconnectWindow();
    // Clicks wait in line, or the Ethernet reset was sent: nothing that
    // starts a command or changes its target may be clicked.
    bool clicksLocked() const;
    void applyLinkLocks();
    // Frames and focus boxes the pages name; a name that does not resolve is
    // reported as a fault of the page.
    template <typename T> T *named(const QString &name) const;
    void showReply(const QByteArray &frame);

    Prompts &m_prompts;
    UnitLink *m_link;
    Pages m_pages;
    std::unique_ptr<MacroEditorLink> m_macroEditorLink;

    QGroupBox *fraIPAddress = nullptr;
    QLineEdit *txtCurrentIPAddress = nullptr;
    QLineEdit *txtCurrentPort = nullptr;
    QLineEdit *txtTimeout = nullptr;
    QPushButton *cmdConnect = nullptr;
    QPushButton *cmdDisconnect = nullptr;
    QGroupBox *fraRelayID = nullptr;
    QList<QRadioButton *> OptButID;
    QTabWidget *m_tabs = nullptr;
    QPushButton *cmdResetEthernet = nullptr;
    QPushButton *cmdHelp = nullptr;
    frmHelp *m_frmHelp = nullptr;
    QGroupBox *fraMemoryBlock = nullptr;
    QGroupBox *fraCommandSent = nullptr;
    QGroupBox *fraResponse = nullptr;
    QLabel *lblMemoryBlock = nullptr;
    StatusWords m_status;
    QLabel *lblVersion = nullptr;
    QLabel *lblNotLoggedIn = nullptr;
    QLabel *Label1 = nullptr;
    QLabel *Label2 = nullptr;
    QLabel *Label3 = nullptr;
    QLabel *Label4 = nullptr;
    QLineEdit *txtSleepDelay = nullptr;

    QTimer *m_timGetResponse;
    QTimer *m_timDisconnect;

    bool m_loggedIn = false;
    bool m_disconnected = true;
    bool m_disconnectDone = false;
    bool m_readButtonArmed = false;
    bool m_inErrorWait = false;
    quint64 m_connectClicks = 0;
    // What the pages ask of Reset Ethernet; clicks waiting in line lock it too.
    bool m_resetEthernetWanted = false;
    // Why the typed address or port cannot be used; while set, the poll
    // shows the socket error state, as for a socket that failed.
    QString m_refusedInput;
    // Why the last connection failed or ended, what its end cut off and the
    // writes it left unsent: on the status line until the next Connect.
    QString m_connectFailure;
    int m_connectedPort = 0;
    QHash<QString, QList<QLabel *>> m_labelsByContainer;
    QString m_unitTypeCode;
    QColor m_stateColour;
};
