#pragma once

#include "settings/webcodec.h"
#include "ui/page.h"

#include <array>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The Web Browser Security tab: per access level (View, Control, Admin) a
// password, no password, or access disabled. Every change draws a new salt
// and recomputes the three levels; the write sends the salt and the three
// blocks. A read tells only which levels hold a password.
class WebSecurityPage : public Page
{
    Q_OBJECT
public:
    explicit WebSecurityPage(PageHost &host, QWidget *parent = nullptr);

    QString tabCaption() const override { return QStringLiteral("Web Browser Security"); }
    // A change to this tab opens nothing: the page opens with its read.
    QStringList framesToEnable() const override { return {}; }
    // The boxes emptied and the write disarmed.
    void clearFields() override;
    void onDisconnect() override;
    void networkReadCompleted() override;

    void cmdReadWBISettings_Click();
    void cmdWriteWBISettings_Click();
    // Blanks the three password boxes and unticks the Disabled boxes; their
    // handlers run.
    void ClearWebFields();

    // Levels that show the placeholder of a read and have not been entered since.
    bool placeholderShown() const;

private:
    void buildUi();
    bool eventFilter(QObject *watched, QEvent *event) override;

    bool passwordBoxEvent(QLineEdit *box, QEvent *event);
    void passwordEdited(int index, const QString &edited);
    void txtWebPassword_Change(int index);
    void chkWebSecurityDisable_Click(int index);
    void chkWebSecurityDisable_GotFocus(int index);
    // The first edit after a read empties all three boxes, so that all
    // three levels are entered anew.
    void clearForEditing();

    void showLevel(int index, websec::LevelState state);
    void lockButtons();
    void unlockButtons();
    void refuseWrite(const QString &text);

    bool m_clearedForEditing = false;
    bool m_writeArmed = false;
    std::array<bool, websec::kLevels> m_unknown{};

    QGroupBox *fraSecuritySettings = nullptr;
    QLabel *lblWebSecurityEnable = nullptr;
    std::array<QLineEdit *, websec::kLevels> txtWebPassword{};
    std::array<QCheckBox *, websec::kLevels> chkWebSecurityDisable{};
    std::array<QLineEdit *, websec::kLevels> txtSHA{};
    QLineEdit *txtSalt = nullptr;
    std::array<QLabel *, 6> txtPswHelp{};
    QPushButton *cmdReadWBISettings = nullptr;
    QPushButton *cmdWriteWBISettings = nullptr;
};
