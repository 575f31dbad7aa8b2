#pragma once

#include "ui/pagehost.h"

#include <QDialog>
#include <QPointer>
#include <QString>

class QLabel;
class QPushButton;
class QShowEvent;
class QTabWidget;

// What the help window says about one page.
struct HelpTopic {
    QString title;
    QString body;
};

// The topic of the page on a tab. The network topic also covers the TCP
// control and security settings of the privilege and web security tabs.
HelpTopic helpTopicForTab(Tab tab);
// The note under every topic.
QString helpFooter();

// The help window: explains the page whose tab is current each time it is
// shown. It is only ever hidden, never closed for good, so it keeps its place.
class frmHelp : public QDialog
{
    Q_OBJECT
public:
    static constexpr int kTwipsPerPixel = 15;

    // `tabs` is the main window's tab control; the topic follows its
    // current index.
    explicit frmHelp(QTabWidget *tabs, QWidget *parent = nullptr);

    void Form_Load();
    void Form_Activate();
    void OKButton_Click();

    QString HelpTitle;
    QString HelpBody;
    QString HelpFooter;
    int HelpTab = 0;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void placeControls();

    QPointer<QTabWidget> m_tabs;
    QLabel *lblHelp1;
    QLabel *lblHelp2;
    QLabel *lblHelp3;
    QPushButton *OKButton;
};
