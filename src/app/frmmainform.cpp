#include "app/frmmainform.h"

#include "app/frmhelp.h"
#include "app/pages.h"
#include "app/macroeditorlink.h"
#include "macro/frmscriptedit.h"
#include "power/macrotriggerspage.h"
#include "settings/networkpage.h"
#include "ui/busycursor.h"
#include "ui/colours.h"
#include "ui/controls.h"
#include "ui/fields.h"
#include "link/framecodec.h"
#include "ui/page.h"
#include "link/prompts.h"
#include "ui/selectall.h"
#include "ui/transaction.h"
#include "link/unitlink.h"
#include "link/waits.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QShortcut>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

constexpr int kWindowWidth = 1000;
// The Command Sent and Response Received boxes lie below the designed
// height; only the tall form shows them.
constexpr int kStatusTopTwips = 8640;
constexpr int kPollMs = 100;
constexpr int kPollAfterDisconnectMs = 10;
constexpr int kDisconnectDelayMs = 2000;
// The reply captions show at most this many bytes.
constexpr int kCaptionBytes = 256;
const int kUnitOptions[] = {250, 0, 1, 2, 3, 4};

const QString kBadAddressText = QStringLiteral("IP address: not four numbers from 0 to 255 separated by dots");
const QString kBadPortText = QStringLiteral("Port: not a whole number from 1 to 65535");
const QString kResetEthernetName = QStringLiteral("Reset Ethernet Processor");
const QString kResetSentText =
    QStringLiteral("Ethernet processor reset: the unit's network side restarts and the tool disconnects");
const QString kStoppedByDisconnectText = QStringLiteral(": stopped by Disconnect");

// The typed unit address as four dotted decimal numbers, or nothing. Each
// part is read as decimal, so a leading zero never turns it octal.
std::optional<QString> unitAddress(const QString &text)
{
    const QStringList parts = text.trimmed().split(QLatin1Char('.'));
    if (parts.size() != 4)
        return std::nullopt;
    QStringList numbers;
    for (const QString &part : parts) {
        if (part.size() > 3 || !fields::allDigits(part) || part.toInt() > 255)
            return std::nullopt;
        numbers.append(QString::number(part.toInt()));
    }
    return numbers.join(QLatin1Char('.'));
}

// How the Relay ID selector names a unit ID.
QString unitCaption(int index)
{
    return index == 250 ? QStringLiteral("FA") : QString::number(index);
}

bool validPort(const QString &text)
{
    const QString port = text.trimmed();
    bool ok = false;
    const qlonglong value = port.toLongLong(&ok);
    return fields::allDigits(port) && ok && value >= 1 && value <= 65535;
}

// The status captions are disabled with every other label, but they are the
// one record of what went over the wire and of a transfer's progress, and
// must stay legible.
void keepReadableWhenDisabled(QLabel *label)
{
    QPalette p = label->palette();
    p.setColor(QPalette::Disabled, QPalette::WindowText, p.color(QPalette::Active, QPalette::WindowText));
    // A selectable label paints with the Text role.
    p.setColor(QPalette::Disabled, QPalette::Text, p.color(QPalette::Active, QPalette::WindowText));
    label->setPalette(p);
}

} // namespace

frmMainForm::frmMainForm(Prompts &prompts, QWidget *parent)
    : QMainWindow(parent), m_prompts(prompts), m_link(new UnitLink(&prompts, this)),
      m_status([this](const QString &text) { lblMemoryBlock->setText(text); }),
      m_timGetResponse(new QTimer(this)), m_timDisconnect(new QTimer(this))
{
    setObjectName(QStringLiteral("frmMainForm"));
    setWindowTitle(QStringLiteral("Norvanta TCP Configuration"));
    m_timGetResponse->setObjectName(QStringLiteral("timGetResponse"));
    m_timDisconnect->setObjectName(QStringLiteral("timDisconnect"));
    m_timDisconnect->setSingleShot(true);
    m_timDisconnect->setInterval(kDisconnectDelayMs);

    m_pages = createPages(*this);
    m_macroEditorLink = std::make_unique<MacroEditorLink>(*this, m_pages);
    buildWindow();

    connect(m_timGetResponse, &QTimer::timeout, this, &frmMainForm::timGetResponse_Timer);
    connect(m_timDisconnect, &QTimer::timeout, this, &frmMainForm::timDisconnect_Timer);
    connect(cmdConnect, &QPushButton::clicked, this, &frmMainForm::cmdConnect_Click);
    connect(cmdDisconnect, &QPushButton::clicked, this, &frmMainForm::cmdDisconnect_Click);
    connect(cmdResetEthernet, &QPushButton::clicked, this, &frmMainForm::cmdResetEthernet_Click);
    connect(cmdHelp, &QPushButton::clicked, this, &frmMainForm::cmdHelp_Click);
    connect(m_tabs, &QTabWidget::currentChanged, this, &frmMainForm::SSTab1_Click);
    connect(m_pages.macroTriggers, &MacroTriggersPage::editMacroRequested, this, &frmMainForm::openMacroEditor);
    m_pages.macroTriggers->setEditMacroAvailable(true);
    auto *tall = new QShortcut(QKeySequence(QStringLiteral("Ctrl+Q")), this);
    tall->setContext(Qt::WindowShortcut);
    connect(tall, &QShortcut::activated, this, &frmMainForm::Form_KeyPress);

    m_link->setTimeoutSource([this] { return txtTimeout->text(); });
    connect(m_link, &UnitLink::frameSent, this,
            [this](const QByteArray &escaped) { Label2->setText(display_label2(escaped)); });
    connect(m_link, &UnitLink::waitStarted, this, [this](bool withRepeatCaption) {
        Label1->setText(QStringLiteral("*"));
        Label3->setText(QStringLiteral("*"));
        if (withRepeatCaption)
            Label4->setText(QStringLiteral("*"));
    });
    connect(m_link, &UnitLink::replyShown, this, &frmMainForm::showReply);
    connect(m_link, &UnitLink::timedOut, this, [this] { Label3->setText(QStringLiteral("T")); });
    connect(m_link, &UnitLink::repeated, this, [this](int count) {
        Label4->setText(QStringLiteral("Command Repeat ") + QString::number(count));
    });
    // A click that waits for the link shows as pending: busy cursor, and
    // every control that starts a command or changes its target locked
    // (the pages keep their own enabled states for afterwards).
    connect(m_link, &UnitLink::waitingChanged, this, [this](bool waiting) {
        BusyCursor::showWaiting(m_tabs, waiting);
        applyLinkLocks();
    });
    // A new connection waits until nothing of the old one still runs.
    connect(m_link, &UnitLink::freed, this, [this] {
        if (m_disconnected)
            cmdConnect->setEnabled(true);
    });

    // Start-up: closed, every tab disabled, the hidden tabs hidden.
    m_link->close();
    txtCurrentIPAddress->setText(QStringLiteral("192.168.10.100"));
    txtCurrentPort->setText(QStringLiteral("1243"));
    lblVersion->setText(QStringLiteral("Version %1.%2.%3")
                            .arg(NORVANTA_VERSION_MAJOR)
                            .arg(NORVANTA_VERSION_MINOR)
                            .arg(NORVANTA_VERSION_PATCH));
    setCurrentTabQuietly(0);
    setAllTabsEnabled(false);
    for (Tab tab : {Tab::ChangeoverOptions, Tab::FirmwareVersions, Tab::InvisibleStorage})
        setTabShown(tab, false);
    m_disconnected = true;
    setHeightTwips(kDesignHeightTwips);
    placeWindow();
    selectUnit(250);
    DisableLabels();
    txtSleepDelay->setText(QStringLiteral("10"));
    SSTab1_Click();
    m_timGetResponse->start(kPollMs);
}

frmMainForm::~frmMainForm()
{
    m_timGetResponse->stop();
    m_timDisconnect->stop();
}

void frmMainForm::buildWindow()
{
    auto *central = new QWidget(this);
    setCentralWidget(central);

    auto *top = new QWidget(central);
    top->setObjectName(QStringLiteral("topArea"));
    auto *topLayout = new QVBoxLayout(top);
    topLayout->setContentsMargins(8, 8, 8, 6);
    topLayout->setSpacing(6);
    topLayout->addWidget(buildConnectionRow());

    auto *middle = new QHBoxLayout;
    m_tabs = new QTabWidget(top);
    m_tabs->setObjectName(QStringLiteral("SSTab1"));
    for (Page *p : std::as_const(m_pages.all))
        m_tabs->addTab(p, p->tabCaption());
    middle->addWidget(m_tabs, 1);

    auto *side = new QVBoxLayout;
    cmdResetEthernet = makeNamed<QPushButton>(QStringLiteral("cmdResetEthernet"), QStringLiteral("Reset Ethernet\nProcessor"), top);
    cmdResetEthernet->setEnabled(false);
    cmdResetEthernet->setMinimumHeight(48);
    cmdHelp = makeNamed<QPushButton>(QStringLiteral("cmdHelp"), QStringLiteral("Help"), top);
    side->addSpacing(24);
    side->addWidget(cmdResetEthernet);
    side->addWidget(cmdHelp);
    side->addStretch(1);
    lblVersion = makeNamed<QLabel>(QStringLiteral("lblVersion"), QString(), top);
    lblVersion->setAlignment(Qt::AlignCenter);
    side->addWidget(lblVersion);
    middle->addLayout(side);
    topLayout->addLayout(middle, 1);

    fraMemoryBlock = new QGroupBox(QStringLiteral("Memory Read/Write Status"), top);
    fraMemoryBlock->setObjectName(QStringLiteral("fraMemoryBlock"));
    auto *memLayout = new QHBoxLayout(fraMemoryBlock);
    memLayout->setContentsMargins(8, 2, 8, 4);
    lblMemoryBlock = makeNamed<QLabel>(QStringLiteral("lblMemoryBlock"), QString(), fraMemoryBlock);
    lblMemoryBlock->setMinimumHeight(18);
    keepReadableWhenDisabled(lblMemoryBlock);
    memLayout->addWidget(lblMemoryBlock);
    topLayout->addWidget(fraMemoryBlock);

    // Wider than designed where the default font needs it, so that no page
    // squeezes its controls over each other.
    const int width = std::max(kWindowWidth, top->minimumSizeHint().width());
    top->setGeometry(0, 0, width, kDesignHeightTwips / kTwipsPerPixel);
    QWidget *status = buildStatusArea();
    status->setParent(central);
    status->setGeometry(0, kStatusTopTwips / kTwipsPerPixel, width,
                        (kTallHeightTwips - kStatusTopTwips) / kTwipsPerPixel);
    setFixedWidth(width);
}

QWidget *frmMainForm::buildConnectionRow()
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);

    fraIPAddress = new QGroupBox(QStringLiteral("Unit IP Address"), row);
    fraIPAddress->setObjectName(QStringLiteral("fraIPAddress"));
    auto *ip = new QGridLayout(fraIPAddress);
    ip->addWidget(makeNamed<QLabel>(QStringLiteral("lblCurrentIPAddress"), QStringLiteral("IP Address:"), fraIPAddress), 0, 0);
    txtCurrentIPAddress = makeNamed<QLineEdit>(QStringLiteral("txtCurrentIPAddress"), QString(), fraIPAddress);
    txtCurrentIPAddress->setMinimumWidth(120);
    ip->addWidget(txtCurrentIPAddress, 0, 1);
    ip->addWidget(makeNamed<QLabel>(QStringLiteral("lblPort"), QStringLiteral("Port:"), fraIPAddress), 0, 2);
    txtCurrentPort = makeNamed<QLineEdit>(QStringLiteral("txtCurrentPort"), QString(), fraIPAddress);
    txtCurrentPort->setMaximumWidth(70);
    ip->addWidget(txtCurrentPort, 0, 3);
    ip->addWidget(makeNamed<QLabel>(QStringLiteral("lblTimeout"), QStringLiteral("Timeout (Secs):"), fraIPAddress), 0, 4);
    txtTimeout = makeNamed<QLineEdit>(QStringLiteral("txtTimeout"), QStringLiteral("3"), fraIPAddress);
    txtTimeout->setMaximumWidth(50);
    ip->addWidget(txtTimeout, 0, 5);
    for (QLineEdit *box : {txtCurrentIPAddress, txtCurrentPort, txtTimeout})
        selectAllOnFocus(box);
    layout->addWidget(fraIPAddress);

    auto *buttons = new QVBoxLayout;
    cmdConnect = makeNamed<QPushButton>(QStringLiteral("cmdConnect"), QStringLiteral("Connect"), row);
    cmdDisconnect = makeNamed<QPushButton>(QStringLiteral("cmdDisconnect"), QStringLiteral("Disconnect"), row);
    for (QPushButton *b : {cmdConnect, cmdDisconnect}) {
        b->setMinimumWidth(150);
        buttons->addWidget(b);
    }
    layout->addLayout(buttons);

    fraRelayID = new QGroupBox(QStringLiteral("Relay ID"), row);
    fraRelayID->setObjectName(QStringLiteral("fraRelayID"));
    auto *ids = new QGridLayout(fraRelayID);
    ids->setHorizontalSpacing(10);
    int column = 0;
    for (int index : kUnitOptions) {
        auto *label = makeNamed<QLabel>(QStringLiteral("lblRelayID_%1").arg(index), unitCaption(index), fraRelayID);
        label->setAlignment(Qt::AlignCenter);
        auto *option = new QRadioButton(fraRelayID);
        option->setObjectName(QStringLiteral("OptButID_%1").arg(index));
        ids->addWidget(label, 0, column);
        ids->addWidget(option, 1, column, Qt::AlignHCenter);
        connect(option, &QRadioButton::clicked, this, [this, index] { OptButID_Click(index); });
        OptButID.append(option);
        ++column;
    }
    OptButID.first()->setChecked(true);
    layout->addWidget(fraRelayID);

    lblNotLoggedIn = makeNamed<QLabel>(QStringLiteral("lblNotLoggedIn"), QString(), row);
    QFont bold = lblNotLoggedIn->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.15);
    lblNotLoggedIn->setFont(bold);
    lblNotLoggedIn->setAlignment(Qt::AlignCenter);
    lblNotLoggedIn->setWordWrap(true);
    lblNotLoggedIn->setMinimumWidth(170);
    setStateCaption(QString(), StateColour::Red);
    layout->addWidget(lblNotLoggedIn, 1);
    return row;
}

QWidget *frmMainForm::buildStatusArea()
{
    auto *area = new QWidget;
    area->setObjectName(QStringLiteral("statusArea"));
    auto *layout = new QHBoxLayout(area);
    layout->setContentsMargins(8, 4, 8, 8);

    fraCommandSent = new QGroupBox(QStringLiteral("Command Sent"), area);
    fraCommandSent->setObjectName(QStringLiteral("fraCommandSent"));
    auto *sent = new QVBoxLayout(fraCommandSent);
    Label2 = makeNamed<QLabel>(QStringLiteral("Label2"), QStringLiteral("*"), fraCommandSent);
    Label4 = makeNamed<QLabel>(QStringLiteral("Label4"), QStringLiteral("*"), fraCommandSent);
    txtSleepDelay = makeNamed<QLineEdit>(QStringLiteral("txtSleepDelay"), QString(), fraCommandSent);
    txtSleepDelay->setMaximumWidth(60);
    for (QLabel *l : {Label2, Label4}) {
        keepReadableWhenDisabled(l);
        l->setWordWrap(true);
        l->setTextInteractionFlags(Qt::TextSelectableByMouse);
        sent->addWidget(l);
    }
    sent->addStretch(1);
    sent->addWidget(txtSleepDelay);
    layout->addWidget(fraCommandSent, 1);

    fraResponse = new QGroupBox(QStringLiteral("Response Received"), area);
    fraResponse->setObjectName(QStringLiteral("fraResponse"));
    auto *resp = new QVBoxLayout(fraResponse);
    Label1 = makeNamed<QLabel>(QStringLiteral("Label1"), QStringLiteral("*"), fraResponse);
    Label3 = makeNamed<QLabel>(QStringLiteral("Label3"), QStringLiteral("*"), fraResponse);
    for (QLabel *l : {Label1, Label3}) {
        keepReadableWhenDisabled(l);
        l->setWordWrap(true);
        l->setTextInteractionFlags(Qt::TextSelectableByMouse);
        l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        resp->addWidget(l, 1);
    }
    layout->addWidget(fraResponse, 2);
    return area;
}

QPoint frmMainForm::placedTopLeft(const QRect &available, const QSize &window)
{
    const int left = available.left() + (available.width() - window.width()) / 2;
    const int top = available.top() + (available.height() - window.height()) / 2 - kRaiseTwips / kTwipsPerPixel;
    // Raised as designed, but never above the top of the screen.
    return {left, std::max(top, available.top())};
}

void frmMainForm::placeWindow()
{
    if (QScreen *screen = QGuiApplication::primaryScreen())
        move(placedTopLeft(screen->availableGeometry(), size()));
}

void frmMainForm::setHeightTwips(int twips)
{
    setFixedHeight(twips / kTwipsPerPixel);
}

void frmMainForm::Form_KeyPress()
{
    setHeightTwips(heightTwips() < 10000 ? kTallHeightTwips : kDesignHeightTwips);
}

void frmMainForm::closeEvent(QCloseEvent *event)
{
    m_timGetResponse->stop();
    m_timDisconnect->stop();
    for (Page *p : std::as_const(m_pages.all))
        p->stopLiveUpdates();
    m_link->close();
    QMainWindow::closeEvent(event);
}

template <typename T> T *frmMainForm::named(const QString &name) const
{
    T *found = findChild<T *>(name);
    if (!found)
        qWarning("frmMainForm: no control named %s", qPrintable(name));
    return found;
}

void frmMainForm::setFramesEnabled(const QStringList &frameNames, bool enabled)
{
    for (const QString &name : frameNames)
        if (auto *frame = named<QGroupBox>(name))
            frame->setEnabled(enabled);
}

void frmMainForm::setResetEthernetEnabled(bool enabled)
{
    m_resetEthernetWanted = enabled;
    cmdResetEthernet->setEnabled(enabled && !clicksLocked());
}

bool frmMainForm::clicksLocked() const
{
    return m_link->hasWaiting() || m_link->resetSent();
}

void frmMainForm::applyLinkLocks()
{
    const bool locked = clicksLocked();
    m_tabs->setEnabled(!locked);
    fraRelayID->setEnabled(!locked);
    cmdResetEthernet->setEnabled(m_resetEthernetWanted && !locked);
}

void frmMainForm::setHelpEnabled(bool enabled)
{
    cmdHelp->setEnabled(enabled);
}

void frmMainForm::networkReadCompleted()
{
    // The connection's port is one of the ports the unit holds, as this read
    // found them: typing other ports changes nothing until they are written
    // and read again.
    m_connectedPort = 0;
    for (int i = 0; i < 3; ++i)
        if (m_pages.network->controlPortText(i) == txtCurrentPort->text()) {
            m_connectedPort = i + 1;
            break;
        }
    for (Page *p : std::as_const(m_pages.all))
        p->networkReadCompleted();
}

void frmMainForm::setUnitTypeCode(const QString &code)
{
    m_unitTypeCode = code;
    for (Page *p : std::as_const(m_pages.all))
        p->unitTypeChanged(code);
}

void frmMainForm::setStateCaption(const QString &text, const QColor &colour)
{
    lblNotLoggedIn->setText(text);
    m_stateColour = colour;
    // Every colour group, so a disabled label still shows the state.
    QPalette p = lblNotLoggedIn->palette();
    p.setColor(QPalette::All, QPalette::WindowText, colour);
    lblNotLoggedIn->setPalette(p);
}

void frmMainForm::setButtonFace(QPushButton *button, std::optional<QColor> colour)
{
    QPalette p = QApplication::palette(button);
    if (colour) {
        p.setColor(QPalette::All, QPalette::Button, *colour);
        // Connect stays disabled while it shows the connection: keep its
        // caption readable on the coloured face.
        p.setColor(QPalette::Disabled, QPalette::ButtonText, p.color(QPalette::Active, QPalette::ButtonText));
    }
    button->setPalette(p);
}

QString frmMainForm::sleepDelayText() const
{
    return txtSleepDelay->text();
}

void frmMainForm::setMemoryStatus(const QString &text)
{
    m_status.say(text);
}

QString frmMainForm::memoryStatus() const
{
    return m_status.text();
}

QString frmMainForm::display_label2(const QByteArray &escapedPayload)
{
    QString text = QStringLiteral("10 02");
    if (!escapedPayload.isEmpty())
        text += QLatin1Char(' ') + QString::fromLatin1(frame::spacedHex(escapedPayload));
    return text + QStringLiteral(" 10 03");
}

void frmMainForm::showReply(const QByteArray &frame)
{
    const QString count = QLatin1Char(' ') + QString::number(frame.size());
    QString dec = count + QStringLiteral(" bytes received (Decimal) =>  ");
    QString hex = count + QStringLiteral(" bytes received (Hex) =>  ");
    const qsizetype shown = std::min<qsizetype>(frame.size(), kCaptionBytes);
    static const char kDigits[] = "0123456789ABCDEF";
    dec.reserve(dec.size() + shown * 5 + 3);
    hex.reserve(hex.size() + shown * 4 + 3);
    for (qsizetype i = 0; i < shown; ++i) {
        const auto b = static_cast<quint8>(frame.at(i));
        dec += QLatin1Char(' ');
        dec += QString::number(b);
        dec += QLatin1Char(' ');
        hex += QLatin1Char(kDigits[b >> 4]);
        hex += QLatin1Char(kDigits[b & 0x0F]);
        hex += QLatin1String("  ");
    }
    if (shown < frame.size()) {
        dec += QStringLiteral("...");
        hex += QStringLiteral("...");
    }
    Label1->setText(dec);
    Label3->setText(hex);
}

void frmMainForm::setCurrentTabQuietly(int index)
{
    const QSignalBlocker block(m_tabs);
    m_tabs->setCurrentIndex(index);
}

void frmMainForm::setAllTabsEnabled(bool enabled)
{
    const int current = m_tabs->currentIndex();
    const QSignalBlocker blockTabs(m_tabs);
    const QSignalBlocker blockBar(m_tabs->tabBar());
    for (int i = 0; i < m_tabs->count(); ++i)
        // A hidden tab stays disabled, so no key or wheel reaches it.
        m_tabs->tabBar()->setTabEnabled(i, enabled && m_tabs->tabBar()->isTabVisible(i));
    m_tabs->setCurrentIndex(current);
}

void frmMainForm::setTabShown(Tab tab, bool shown)
{
    const int index = static_cast<int>(tab);
    const int current = m_tabs->currentIndex();
    const QSignalBlocker blockTabs(m_tabs);
    const QSignalBlocker blockBar(m_tabs->tabBar());
    QTabBar *bar = m_tabs->tabBar();
    if (!shown)
        bar->setTabEnabled(index, false);
    bar->setTabVisible(index, shown);
    // The tab control does not re-measure its bar by itself when a tab is
    // shown or hidden, and would scroll tabs that fit.
    bar->updateGeometry();
    // A tab shown again takes the state of the others.
    if (shown) {
        bool othersEnabled = false;
        for (int i = 0; i < bar->count(); ++i)
            if (i != index && bar->isTabVisible(i))
                othersEnabled = othersEnabled || bar->isTabEnabled(i);
        bar->setTabEnabled(index, othersEnabled);
    }
    m_tabs->setCurrentIndex(current == index && !shown ? 0 : current);
}

void frmMainForm::OptButID_Click(int index)
{
    // A command never changes its target part-way: a new unit ID waits, in
    // line with the clicks before it, until the link is free, and until then
    // the selector shows the ID in use.
    if (!m_link->takeTurnOrWait(this, [this, index] { OptButID_Click(index); })) {
        showUnitOption(m_link->RelayAddress);
        return;
    }
    const bool another = index != m_link->RelayAddress;
    selectUnit(index);
    // The window shows one unit at a time: what the pages read belongs to
    // the unit before, and nothing of it may be written to this one.
    if (another && !m_disconnected) {
        for (Page *p : std::as_const(m_pages.all))
            p->stopLiveUpdates();
        clearPageFields();
        QString line = QStringLiteral("Relay ID %1 selected: the pages are empty until read from this unit")
                           .arg(unitCaption(index));
        // Read stays locked after a failed read, whichever unit is picked.
        if (m_pages.network->readFailed())
            line += QStringLiteral(", which needs Disconnect and Connect after the failed read");
        setMemoryStatus(line);
    }
}

void frmMainForm::showUnitOption(int index)
{
    for (qsizetype i = 0; i < OptButID.size(); ++i)
        if (kUnitOptions[i] == index)
            OptButID[i]->setChecked(true);
}

void frmMainForm::selectUnit(int index)
{
    showUnitOption(index);
    m_link->selectUnitId(index);
}

void frmMainForm::selectUnitOption(int index)
{
    selectUnit(index);
}

void frmMainForm::DisableLabels()
{
    // Only this window's labels: the help window is a child too, and its
    // text must stay legible.
    for (QLabel *l : findChildren<QLabel *>())
        if (l->window() == this)
            l->setEnabled(false);
    for (Page *p : std::as_const(m_pages.all))
        p->labelsDisabled();
    fraMemoryBlock->setEnabled(true);
}

void frmMainForm::EnableLabels(const QString &containerName)
{
    // The window's labels never move, so they are sorted by container once.
    if (m_labelsByContainer.isEmpty()) {
        for (QLabel *l : findChildren<QLabel *>()) {
            QWidget *container = l->parentWidget();
            if (!container || l->window() != this)
                continue;
            // A label lying directly on a page lies on the tab control.
            const QString name = qobject_cast<Page *>(container) ? m_tabs->objectName() : container->objectName();
            m_labelsByContainer[name].append(l);
        }
    }
    for (QLabel *l : m_labelsByContainer.value(containerName))
        l->setEnabled(true);
    fraMemoryBlock->setEnabled(true);
}

void frmMainForm::clearPageFields()
{
    for (Page *p : std::as_const(m_pages.all))
        p->clearFields();
}

void frmMainForm::SSTab1_Click()
{
    for (Page *p : std::as_const(m_pages.all))
        p->stopLiveUpdates();
    // The macro editor is a child too; its frames are its own to lock.
    for (QGroupBox *frame : findChildren<QGroupBox *>())
        if (frame->window() == this)
            frame->setEnabled(false);
    fraIPAddress->setEnabled(m_disconnected);
    for (QGroupBox *frame : {fraMemoryBlock, fraCommandSent, fraResponse})
        frame->setEnabled(true);
    if (Page *p = m_pages.all.value(m_tabs->currentIndex())) {
        const QStringList frames = p->framesToEnable();
        setFramesEnabled(frames, true);
        if (!frames.isEmpty() && !p->focusOnTabChange().isEmpty())
            if (auto *focus = named<QWidget>(p->focusOnTabChange()))
                focus->setFocus();
    }
    fraRelayID->setEnabled(!clicksLocked());
}

void frmMainForm::cmdConnect_Click()
{
    ++m_connectClicks;
    m_timDisconnect->stop();
    if (!m_connectFailure.isEmpty()) {
        m_connectFailure.clear();
        setMemoryStatus(QString());
    }
    const std::optional<QString> address = unitAddress(txtCurrentIPAddress->text());
    QStringList refused;
    if (!address)
        refused.append(kBadAddressText);
    if (!validPort(txtCurrentPort->text()))
        refused.append(kBadPortText);
    m_refusedInput = refused.join(QStringLiteral("; "));
    if (m_refusedInput.isEmpty())
        m_link->connectToUnit(*address, txtCurrentPort->text());
    else
        m_link->close();
    for (QLabel *l : {Label1, Label2, Label3})
        l->setText(QStringLiteral("*"));
    selectUnit(250);
    fraIPAddress->setEnabled(false);
    cmdConnect->setEnabled(false);
    m_timGetResponse->start();
    m_loggedIn = false;
    m_disconnectDone = false;
    m_disconnected = false;
    // A port matched on an earlier unit means nothing for this one.
    m_connectedPort = 0;
    cmdDisconnect->setText(QStringLiteral("Disconnect"));
    setButtonFace(cmdDisconnect, std::nullopt);
}

void frmMainForm::timGetResponse_Timer()
{
    // The error branch below waits while serving events; a tick inside it
    // must not start the branch again.
    if (m_inErrorWait)
        return;
    m_stateColour = StateColour::Red;
    const int state = m_refusedInput.isEmpty() ? m_link->socketState() : int(UnitLink::Error);
    switch (state) {
    case UnitLink::Closed:
        setStateCaption(QStringLiteral("Socket is closed"), StateColour::Green);
        cmdConnect->setText(QStringLiteral("Connect"));
        setButtonFace(cmdConnect, std::nullopt);
        break;
    case UnitLink::Open: setStateCaption(QStringLiteral("Socket is open"), StateColour::Red); break;
    case UnitLink::Listening: setStateCaption(QStringLiteral("Socket is listening"), StateColour::Red); break;
    case UnitLink::Pending: setStateCaption(QStringLiteral("Socket connection pending"), StateColour::Red); break;
    case UnitLink::Resolving: setStateCaption(QStringLiteral("Socket resolving host"), StateColour::Red); break;
    case UnitLink::Resolved: setStateCaption(QStringLiteral("Socket host resolved"), StateColour::Red); break;
    case UnitLink::Connecting:
        setStateCaption(QStringLiteral("Socket is connecting"), StateColour::Red);
        cmdConnect->setText(QStringLiteral("Connect"));
        setButtonFace(cmdConnect, std::nullopt);
        break;
    case UnitLink::Connected: {
        setStateCaption(QStringLiteral("Socket is connected"), StateColour::Green);
        static const char *const kCaptions[] = {"Connected", "Connected Port A", "Connected Port B", "Connected Port C"};
        cmdConnect->setText(QString::fromLatin1(kCaptions[m_connectedPort]));
        setButtonFace(cmdConnect, StateColour::Green);
        EnableLabels(QStringLiteral("fraRelayID"));
        break;
    }
    case UnitLink::ClosedByFarEnd: {
        // What the closing cut off stays on the status line until the next
        // Connect; after the Ethernet reset the closing is what was said.
        if (!m_link->resetSent())
            m_connectFailure = m_link->endText();
        setStateCaption(QStringLiteral("Port closed by far end"), StateColour::Red);
        setButtonFace(cmdConnect, std::nullopt);
        disconnectWindow();
        cmdDisconnect->setText(QStringLiteral("Timeout Disconnected"));
        setButtonFace(cmdDisconnect, StateColour::Orange);
        break;
    }
    case UnitLink::Error:
        // Why, taken before the disconnect below closes the socket.
        m_connectFailure = m_refusedInput.isEmpty() ? m_link->endText() : m_refusedInput;
        setMemoryStatus(m_connectFailure);
        setStateCaption(QStringLiteral("Socket error"), StateColour::Red);
        cmdConnect->setText(QStringLiteral("Connect"));
        setButtonFace(cmdConnect, StateColour::Red);
        m_prompts.beep();
        {
            // A Connect clicked during the wait belongs to a new connection,
            // which this failure must not end.
            const quint64 connects = m_connectClicks;
            m_inErrorWait = true;
            WaitMilliseconds(1000);
            m_inErrorWait = false;
            if (connects != m_connectClicks)
                break;
        }
        setButtonFace(cmdConnect, std::nullopt);
        disconnectWindow();
        break;
    default:
        setStateCaption(QStringLiteral("Socket state unknown"), StateColour::Red);
        cmdConnect->setText(QStringLiteral("Connect"));
        setButtonFace(cmdConnect, std::nullopt);
        break;
    }

    if (m_link->socketState() == UnitLink::Connected) {
        if (!m_readButtonArmed)
            m_pages.network->armRead();
        m_readButtonArmed = true;
    } else {
        m_pages.network->lockReadAndWrite();
        setResetEthernetEnabled(false);
    }
}

void frmMainForm::cmdDisconnect_Click()
{
    // What the click cuts off stays said until the next Connect.
    if (const QString cut = m_link->activity(); !cut.isEmpty())
        m_connectFailure = cut + kStoppedByDisconnectText;
    disconnectWindow();
}

void frmMainForm::disconnectWindow()
{
    for (Page *p : std::as_const(m_pages.all))
        p->stopLiveUpdates();
    m_timGetResponse->stop();
    m_timGetResponse->setInterval(kPollAfterDisconnectMs);
    m_refusedInput.clear();
    m_link->resetTimeoutInterval();
    m_link->close();
    m_disconnectDone = true;
    // The writes that waited in line are dropped with the connection.
    for (const QString &write : m_link->takeDroppedWrites())
        m_connectFailure += (m_connectFailure.isEmpty() ? QString() : StatusWords::kSeparator) + write + kNotSentText;

    // Until a command cut short has unwound, a new connection waits.
    cmdConnect->setEnabled(!m_link->isBusy());
    cmdConnect->setText(QStringLiteral("Connect"));
    setStateCaption(QString(), m_stateColour);
    setButtonFace(cmdConnect, std::nullopt);
    setResetEthernetEnabled(false);

    m_disconnected = true;
    fraIPAddress->setEnabled(true);
    applyLinkLocks();
    m_loggedIn = false;
    // Each page locks its own buttons, frames and labels and forgets its reads.
    for (Page *p : std::as_const(m_pages.all))
        p->onDisconnect();

    if (m_tabs->currentIndex() != 0)
        m_tabs->setCurrentIndex(0);
    setAllTabsEnabled(false);
    setTabShown(Tab::ChangeoverOptions, false);
    setTabShown(Tab::FirmwareVersions, false);
    m_readButtonArmed = false;

    clearPageFields();
    DisableLabels();
    BusyCursor::restore();
    // A transaction the link loss cut short never unlocked Help.
    cmdHelp->setEnabled(true);
    // The teardown empties the status line; why the connection failed or
    // ended, and what it left unsent, stay there until the next Connect.
    if (!m_connectFailure.isEmpty())
        setMemoryStatus(m_connectFailure);
}

void frmMainForm::timDisconnect_Timer()
{
    disconnectWindow();
}

void frmMainForm::cmdResetEthernet_Click()
{
    const UnitLink::Turn turn = m_link->takeTurnOrWait(this, [this] { cmdResetEthernet_Click(); }, kResetEthernetName);
    if (!turn)
        return;
    const auto sent = m_link->sendResetEthernet();
    if (!sent)
        return;
    Label2->setText(QString::fromLatin1(frame::spacedHex(*sent)));
    Label1->setText(QStringLiteral("?"));
    Label3->setText(QStringLiteral("?"));
    // Nothing more goes on this connection: the pages, Relay ID and the
    // reset itself lock until the disconnect, which keeps this line.
    applyLinkLocks();
    m_connectFailure = kResetSentText;
    setMemoryStatus(kResetSentText);
    m_timDisconnect->start();
}

void frmMainForm::openMacroEditor()
{
    // The editor opens by talking to the unit: it waits for the link as any
    // click does, and then takes its own turns.
    if (!m_link->takeTurnOrWait(this, [this] { openMacroEditor(); }))
        return;
    {
        frmScriptEdit editor(*m_macroEditorLink, this);
        editor.exec();
    }
    m_pages.macroTriggers->editorClosed();
}

void frmMainForm::cmdHelp_Click()
{
    // Made once and then only hidden, so it reappears where it was left.
    if (!m_frmHelp)
        m_frmHelp = new frmHelp(m_tabs, this);
    m_frmHelp->exec();
}
