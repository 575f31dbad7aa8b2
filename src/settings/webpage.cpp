#include "settings/webpage.h"

#include "link/memory.h"
#include "link/prompts.h"
#include "link/unitlink.h"
#include "ui/controls.h"
#include "ui/keyfilter.h"
#include "ui/pagehost.h"
#include "ui/transaction.h"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QDropEvent>
#include <QEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

using websec::kLevels;

namespace {

const QString kFrame = QStringLiteral("fraSecuritySettings");
const QString kTitle = QStringLiteral("Web Browser Security");
const std::array<QString, kLevels> kLevelNames = {QStringLiteral("View"), QStringLiteral("Control"),
                                                  QStringLiteral("Admin")};

const std::array<QString, 6> kHelpTexts = {
    QStringLiteral("Passwords are not stored in the clear. They are hashed with a random salt and they cannot be "
                   "read back."),
    QStringLiteral("When adding or amending passwords, all three levels need to be set before saving."),
    QStringLiteral("If a password field is empty, that level does not require a password."),
    QStringLiteral("If a View password is set then add a password / disable Control and Admin."),
    QStringLiteral("If a Control password is set then add a password / disable Admin."),
    QStringLiteral("If all three levels are disabled then the web server is turned off."),
};

} // namespace

WebSecurityPage::WebSecurityPage(PageHost &host, QWidget *parent) : Page(host, parent)
{
    buildUi();
    Prompts &prompts = host.prompts();
    for (int k = 0; k < kLevels; ++k) {
        QLineEdit *box = txtWebPassword[static_cast<size_t>(k)];
        installKeyFilter(
            box,
            [this](QChar c) -> std::optional<QChar> {
                // A blank, or a character the digest could only take as '?'.
                if (c == QLatin1Char(' ') || !websec::passwordCharacter(c))
                    return std::nullopt;
                clearForEditing();
                return c;
            },
            prompts, websec::kPasswordMax);
        // Pastes, drops and input-method text empty the boxes before they
        // land, as a typed key does (see eventFilter).
        box->installEventFilter(this);
        connect(box, &QLineEdit::textEdited, this, [this, k](const QString &edited) { passwordEdited(k, edited); });
        connect(box, &QLineEdit::textChanged, this, [this, k] { txtWebPassword_Change(k); });
        QCheckBox *disable = chkWebSecurityDisable[static_cast<size_t>(k)];
        connect(disable, &QCheckBox::toggled, this, [this, k] { chkWebSecurityDisable_Click(k); });
        disable->installEventFilter(this);
    }
    connect(cmdReadWBISettings, &QPushButton::clicked, this, &WebSecurityPage::cmdReadWBISettings_Click);
    connect(cmdWriteWBISettings, &QPushButton::clicked, this, &WebSecurityPage::cmdWriteWBISettings_Click);
}

bool WebSecurityPage::eventFilter(QObject *watched, QEvent *event)
{
    for (QLineEdit *box : txtWebPassword)
        if (watched == box && passwordBoxEvent(box, event))
            return true;
    // A focus that only comes back with the window is no visit to the box.
    const auto reason = event->type() == QEvent::FocusIn ? static_cast<QFocusEvent *>(event)->reason()
                                                         : Qt::OtherFocusReason;
    if (event->type() == QEvent::FocusIn && reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
        for (int k = 0; k < kLevels; ++k)
            if (watched == chkWebSecurityDisable[static_cast<size_t>(k)])
                chkWebSecurityDisable_GotFocus(k);
    return Page::eventFilter(watched, event);
}

// Every way text lands in a box other than a typed key (which the key rule
// handles) empties the three boxes first, so that what lands is the whole
// new password and nothing of a placeholder stays beside it.
bool WebSecurityPage::passwordBoxEvent(QLineEdit *box, QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
        // Shift+Insert types no character.
        if (static_cast<QKeyEvent *>(event)->matches(QKeySequence::Paste))
            clearForEditing();
        return false;
    case QEvent::Drop:
        if (static_cast<QDropEvent *>(event)->mimeData()->hasText())
            clearForEditing();
        return false;
    case QEvent::InputMethod:
        if (!static_cast<QInputMethodEvent *>(event)->commitString().isEmpty())
            clearForEditing();
        return false;
    case QEvent::MouseButtonRelease:
        // The middle button pastes the selection where the system has one.
        if (static_cast<QMouseEvent *>(event)->button() == Qt::MiddleButton
            && QGuiApplication::clipboard()->supportsSelection())
            clearForEditing();
        return false;
    case QEvent::ContextMenu: {
        // The box's own menu, with its Paste clearing first.
        QMenu *menu = box->createStandardContextMenu();
        for (QAction *action : menu->actions())
            // Qt builds connect the menu's Paste in one form or the other.
            if (QObject::disconnect(action, &QAction::triggered, box, &QLineEdit::paste)
                || QObject::disconnect(action, SIGNAL(triggered()), box, SLOT(paste())))
                connect(action, &QAction::triggered, box, [this, box] {
                    clearForEditing();
                    box->paste();
                });
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(static_cast<QContextMenuEvent *>(event)->globalPos());
        return true;
    }
    default: return false;
    }
}

void WebSecurityPage::passwordEdited(int index, const QString &edited)
{
    if (!m_clearedForEditing) {
        // What comes here took characters away (Delete, Cut) and cleared
        // nothing first: no remnant of a placeholder may stay as a password.
        clearForEditing();
        return;
    }
    // Blanks and control characters never come from the keyboard; pasted or
    // dropped they go the same way, and the length is counted without them.
    QString kept = websec::enteredPassword(edited);
    if (kept.size() != edited.size())
        host().prompts().beep();
    kept.truncate(websec::kPasswordMax);
    QLineEdit *box = txtWebPassword[static_cast<size_t>(index)];
    if (box->text() != kept)
        box->setText(kept);
}

bool WebSecurityPage::placeholderShown() const
{
    return std::any_of(m_unknown.begin(), m_unknown.end(), [](bool unknown) { return unknown; });
}

// ---- Field rules --------------------------------------------------------------

void WebSecurityPage::txtWebPassword_Change(int index)
{
    // Whatever the box holds now was entered, not left by a read.
    m_unknown[static_cast<size_t>(index)] = false;
    std::array<QString, kLevels> passwords;
    std::array<bool, kLevels> disabled{};
    for (size_t k = 0; k < kLevels; ++k) {
        passwords[k] = txtWebPassword[k]->text();
        disabled[k] = chkWebSecurityDisable[k]->isChecked();
    }
    const websec::WebBlocks blocks = websec::computeBlocks(passwords, disabled);
    txtSalt->setText(blocks.salt);
    for (size_t k = 0; k < kLevels; ++k)
        txtSHA[k]->setText(blocks.sha[k]);
}

void WebSecurityPage::chkWebSecurityDisable_Click(int index)
{
    const auto k = static_cast<size_t>(index);
    if (chkWebSecurityDisable[k]->isChecked()) {
        txtWebPassword[k]->setEnabled(false);
        txtWebPassword[k]->setText(QString());
        txtSHA[k]->setText(websec::kAccessDisabledMarker);
    } else {
        txtWebPassword[k]->setEnabled(true);
        if (txtWebPassword[k]->text().isEmpty())
            txtSHA[k]->setText(websec::kNoPasswordMarker);
    }
}

void WebSecurityPage::chkWebSecurityDisable_GotFocus(int)
{
    clearForEditing();
}

void WebSecurityPage::clearForEditing()
{
    if (m_clearedForEditing)
        return;
    m_clearedForEditing = true;
    // Set, not cleared: setting a text leaves no undo step, so no Undo can
    // bring a placeholder back as if it had been entered.
    for (QLineEdit *box : txtWebPassword)
        box->setText(QString());
}

void WebSecurityPage::ClearWebFields()
{
    for (size_t k = 0; k < kLevels; ++k) {
        txtWebPassword[k]->setText(QString());
        chkWebSecurityDisable[k]->setChecked(false);
    }
}

void WebSecurityPage::clearFields()
{
    ClearWebFields();
    m_writeArmed = false;
    cmdWriteWBISettings->setEnabled(false);
}

void WebSecurityPage::onDisconnect()
{
    m_writeArmed = false;
    cmdWriteWBISettings->setEnabled(false);
    // A transaction cut off by the disconnect left the read button locked.
    cmdReadWBISettings->setEnabled(true);
    fraSecuritySettings->setEnabled(false);
    lblWebSecurityEnable->setEnabled(false);
}

void WebSecurityPage::networkReadCompleted()
{
    if (host().LoggedIn())
        lblWebSecurityEnable->setEnabled(true);
}

// ---- Transactions -------------------------------------------------------------

void WebSecurityPage::lockButtons()
{
    cmdReadWBISettings->setEnabled(false);
    cmdWriteWBISettings->setEnabled(false);
}

void WebSecurityPage::unlockButtons()
{
    cmdReadWBISettings->setEnabled(true);
    cmdWriteWBISettings->setEnabled(m_writeArmed);
}

void WebSecurityPage::cmdReadWBISettings_Click()
{
    const UnitLink::Turn turn = startClick([this] { cmdReadWBISettings_Click(); });
    if (!turn)
        return;
    UnitLink &link = host().link();
    QList<Command> commands;
    for (int k = 0; k < kLevels; ++k)
        commands.append({websec::readProgressText(k + 1),
                         memory::readMemoryPayload(link.DisplayAddress, websec::kLevelBlock[static_cast<size_t>(k)],
                                                   websec::kBlockSize),
                         websec::kBlockSize});
    runTransaction(host(), planOf(commands),
                   [this](int k, const QByteArray &data) {
                       showLevel(k, websec::levelState(data));
                       return true;
                   },
                   {[this] {
                        lockButtons();
                        // Boxes this read does not reach keep the last read's
                        // levels: only a complete read arms the write again.
                        m_writeArmed = false;
                        // The placeholders of this read are cleared again by the first edit.
                        m_clearedForEditing = false;
                    },
                    [this](const Outcome &outcome) {
                        if (outcome.completed()) {
                            host().setMemoryStatus(websec::kReadCompleteText);
                            fraSecuritySettings->setEnabled(true);
                            // No box changed: the salt and markers are made all the same.
                            if (std::all_of(txtWebPassword.begin(), txtWebPassword.end(),
                                            [](const QLineEdit *box) { return box->text().isEmpty(); }))
                                txtWebPassword_Change(0);
                            m_writeArmed = true;
                        }
                        host().setHelpEnabled(true);
                        host().setAllTabsEnabled(true);
                        host().EnableLabels(kFrame);
                        for (QLabel *help : txtPswHelp)
                            help->setEnabled(true);
                        unlockButtons();
                    }});
}

// The text first, then the Disabled box, so their handlers run in that order.
void WebSecurityPage::showLevel(int index, websec::LevelState state)
{
    const auto k = static_cast<size_t>(index);
    const bool set = state == websec::LevelState::PasswordSet;
    txtWebPassword[k]->setText(set ? websec::kPlaceholder : QString());
    chkWebSecurityDisable[k]->setChecked(state == websec::LevelState::AccessDisabled);
    m_unknown[k] = set;
}

void WebSecurityPage::refuseWrite(const QString &text)
{
    host().prompts().message(text, kTitle, Prompts::Icon::Warning);
}

void WebSecurityPage::cmdWriteWBISettings_Click()
{
    const UnitLink::Turn turn = startClick([this] { cmdWriteWBISettings_Click(); }, cmdWriteWBISettings->text());
    if (!turn)
        return;
    UnitLink &link = host().link();
    // The placeholder is no password: its digest would lock the level.
    if (placeholderShown()) {
        refuseWrite(QStringLiteral("When adding or amending passwords, all three levels need to be set before "
                                   "saving. A level that shows ****** holds a password this tool does not know: "
                                   "enter the View, Control and Admin levels again (a password, empty for no "
                                   "password, or Access Disabled), then write."));
        return;
    }
    for (size_t k = 0; k < kLevels; ++k) {
        // However it got into the box (typed, pasted, copied from another
        // level), the placeholder's digest would lock the level just the same.
        if (txtWebPassword[k]->text() == websec::kPlaceholder) {
            refuseWrite(QStringLiteral("****** stands for a password that the unit holds and this tool does not "
                                       "know, so it cannot be written as the %1 password. Enter another password "
                                       "for the %1 level, then write.")
                            .arg(kLevelNames[k]));
            return;
        }
        if (!websec::passwordEncodable(txtWebPassword[k]->text())) {
            refuseWrite(QStringLiteral("The %1 password holds a character that the unit cannot store. Use only "
                                       "characters of the Windows-1252 (Western European) character set.")
                            .arg(kLevelNames[k]));
            return;
        }
    }

    // Converted now: edits while the write runs draw salts for the next one.
    QList<Command> commands;
    const std::array<const QLineEdit *, kLevels + 1> sources = {txtSalt, txtSHA[0], txtSHA[1], txtSHA[2]};
    const std::array<quint16, kLevels + 1> addresses = {websec::kSaltBlock, websec::kLevelBlock[0],
                                                        websec::kLevelBlock[1], websec::kLevelBlock[2]};
    for (size_t n = 0; n < sources.size(); ++n) {
        const std::optional<QByteArray> bytes = websec::blockBytes(sources[n]->text());
        if (!bytes) {
            refuseWrite(QStringLiteral("The web passwords are not ready to be written. Read the security "
                                       "settings and enter the three levels again."));
            return;
        }
        commands.append({websec::writeProgressText(static_cast<int>(n) + 1),
                         memory::writeMemoryPayload(link.DisplayAddress, addresses[n], *bytes)});
    }

    const Outcome outcome = runTransaction(host(), planOf(commands), {},
                                           {[this] { lockButtons(); },
                                            [this](const Outcome &result) {
                                                if (result.completed())
                                                    host().setMemoryStatus(websec::kWriteCompleteText);
                                                unlockButtons();
                                            }});
    if (outcome.completed() || outcome.kind == Outcome::NotStarted)
        return;
    // Only a denial of the salt block leaves the unit as it was; after any
    // other failure its salt may no longer match the levels it holds.
    const bool untouched = outcome.step == 0 && outcome.kind == Outcome::Denied;
    if (!untouched)
        refuseWrite(QStringLiteral("The web browser passwords were not completely written: the unit may now hold "
                                   "a salt that does not match its stored passwords, and the web interface may "
                                   "refuse them. Write the security settings again."));
}

// ---- Layout -------------------------------------------------------------------

void WebSecurityPage::buildUi()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);

    fraSecuritySettings = makeNamed<QGroupBox>(kFrame, QStringLiteral("Web Browser Interface Settings"), this);
    fraSecuritySettings->setEnabled(false);
    QGroupBox *f = fraSecuritySettings;
    auto *g = new QGridLayout(f);
    g->setContentsMargins(8, 6, 8, 6);
    g->setHorizontalSpacing(10);
    g->setVerticalSpacing(4);
    lblWebSecurityEnable = makeNamed<QLabel>(QStringLiteral("lblWebSecurityEnable"),
                                             QStringLiteral("Empty for no password needed"), f);
    g->addWidget(lblWebSecurityEnable, 1, 1, Qt::AlignBottom);
    g->addWidget(makeNamed<QLabel>(QStringLiteral("Label16"), QStringLiteral("Access"), f), 0, 2, Qt::AlignHCenter);
    g->addWidget(makeNamed<QLabel>(QStringLiteral("Label66"), QStringLiteral("Disabled"), f), 1, 2,
                 Qt::AlignHCenter | Qt::AlignBottom);
    const std::array<std::pair<const char *, const char *>, kLevels> rows = {
        std::pair{"lblViewPass", "View password"}, std::pair{"lblControlPass", "Control password"},
        std::pair{"lblAdminPass", "Admin password"}};
    for (size_t k = 0; k < kLevels; ++k) {
        const int row = 2 + static_cast<int>(k);
        auto *caption = makeNamed<QLabel>(QString::fromLatin1(rows[k].first), QString::fromLatin1(rows[k].second), f);
        g->addWidget(caption, row, 0);
        txtWebPassword[k] = makeNamed<QLineEdit>(QStringLiteral("txtWebPassword_%1").arg(k), f);
        txtWebPassword[k]->setMinimumWidth(
            txtWebPassword[k]->fontMetrics().horizontalAdvance(QString(websec::kPasswordMax + 2, QLatin1Char('W'))));
        caption->setBuddy(txtWebPassword[k]);
        g->addWidget(txtWebPassword[k], row, 1);
        chkWebSecurityDisable[k] = makeNamed<QCheckBox>(QStringLiteral("chkWebSecurityDisable_%1").arg(k), QString(), f);
        chkWebSecurityDisable[k]->setAccessibleName(kLevelNames[k] + QStringLiteral(" access disabled"));
        g->addWidget(chkWebSecurityDisable[k], row, 2, Qt::AlignHCenter);
    }
    layout->addWidget(f, 0, Qt::AlignLeft);

    for (size_t i = 0; i < txtPswHelp.size(); ++i) {
        txtPswHelp[i] = makeNamed<QLabel>(QStringLiteral("txtPswHelp_%1").arg(i), kHelpTexts[i], this);
        txtPswHelp[i]->setWordWrap(true);
        layout->addWidget(txtPswHelp[i]);
    }

    // The salt and the three blocks as the write sends them; never shown.
    txtSalt = makeNamed<QLineEdit>(QStringLiteral("txtSalt"), this);
    txtSalt->hide();
    for (size_t k = 0; k < kLevels; ++k) {
        txtSHA[k] = makeNamed<QLineEdit>(QStringLiteral("txtSHA_%1").arg(k), this);
        txtSHA[k]->hide();
    }

    auto *buttons = new QHBoxLayout;
    cmdReadWBISettings = makeNamed<QPushButton>(QStringLiteral("cmdReadWBISettings"),
                                                QStringLiteral("Read Web Security Settings"), this);
    cmdWriteWBISettings = makeNamed<QPushButton>(QStringLiteral("cmdWriteWBISettings"),
                                                 QStringLiteral("Write Security Settings"), this);
    cmdWriteWBISettings->setEnabled(false);
    buttons->addWidget(cmdReadWBISettings);
    buttons->addWidget(cmdWriteWBISettings);
    buttons->addStretch(1);
    layout->addSpacing(6);
    layout->addLayout(buttons);
    layout->addStretch(1);
}
