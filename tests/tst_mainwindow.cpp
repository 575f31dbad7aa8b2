/*
 * Drives the main configuration window through its own widgets against a simulated unit, then
 * checks captions, colours, enabled states, the poll and disconnect timers, and what the unit
 * received. Before each slot, init opens a fresh window through WindowFixture, and cleanup closes
 * it afterwards. The fixture also holds the simulated unit in sim and the recorded prompts, whose
 * beep count the failure tests read. Connections go through the typed address and port boxes and
 * the Connect button, and QTRY waits let the event loop carry the socket work. Some tests call the
 * window's link or pages directly to reach paths that a click cannot.
 */
#include "app/frmmainform.h"
#include "app/qtprompts.h"
#include "ui/busycursor.h"
#include "ui/page.h"
#include "link/unitlink.h"
#include "settings/networkpage.h"
#include "settings/privilegespage.h"
#include "sim/networkhandlers.h"
#include "sim/powerdemo.h"
#include "sim/securitydemo.h"
#include "sim/simulatedunit.h"
#include "support/bytes.h"
#include "support/controls.h"
#include "support/recordingprompts.h"
#include "support/watchdog.h"
#include "support/windowfixture.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTabBar>
#include <QTabWidget>
#include <QTcpServer>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <memory>

using Fault = SimulatedUnit::Fault;
using FaultKind = SimulatedUnit::FaultKind;

namespace {


// Exact RGB values that the state caption and the button faces are compared against, so a shade
// that is off by one step fails the comparison.
const QColor kRed(255, 0, 0);
const QColor kGreen(0, 255, 0);
const QColor kOrange(255, 128, 0);

} // namespace

// Each private slot is a Qt Test case. init runs before it and cleanup runs after it, and each
// _data slot feeds its same-named slot one row per run.
class TestMainWindow : public QObject, public WindowFixture
{
    Q_OBJECT
private slots:
    // A QVERIFY failure here fails the current case before its body runs, so no slot works on a
    // window that did not open.
    void init();
    void cleanup();
    void startUpState();
    void pagesHaveTheRoomTheyNeed();
    void questionsDefaultToNo();
    void placement_data();
    void placement();
    void tallForm();
    void connectShowsStateAndLocksFields();
    void portCaptions_data();
    void portCaptions();
    void refusedConnection();
    void connectFailureReason_data();
    void connectFailureReason();
    void typedFieldsThatConnect_data();
    void typedFieldsThatConnect();
    void farEndClose();
    void connectDuringErrorWait();
    void disconnectDuringWait();
    void statusCaptions();
    void resetEthernet_data();
    void resetEthernet();
    void resetEndsTheConnectionsWork_data();
    void resetEndsTheConnectionsWork();
    void unitSelection();
    void relayIdEndsWhatPagesHold_data();
    void relayIdEndsWhatPagesHold();
    void relayIdAfterFailedRead();
    void tabGating();
    void busyCursorDoesNotStack();

private:
    // Typed lookup of a window control by object name, so the test bodies can name widgets the way
    // the form does.
    template <typename T> T *w(const QString &name) const { return control<T>(window.get(), name); }
    QString text(const QString &name) const { return w<QLabel>(name)->text(); }
    // lblMemoryBlock serves as the status line: the failure reasons, reset notes and Relay ID
    // messages below are all read from it.
    QString status() const { return text(QStringLiteral("lblMemoryBlock")); }
    void type(const QString &box, const QString &value);
    void click(const QString &button) { QTest::mouseClick(w<QPushButton>(button), Qt::LeftButton); }
    void connectToSim();

};

void TestMainWindow::init()
{
    QVERIFY(openWindow());
}

void TestMainWindow::cleanup()
{
    closeWindow();
}

// Replaces a box's text as a user would: focus, select all, delete, then one key event per
// character. The window sees real edits rather than a setText call.
void TestMainWindow::type(const QString &box, const QString &value)
{
    QLineEdit *e = w<QLineEdit>(box);
    e->setFocus();
    e->selectAll();
    QTest::keyClick(e, Qt::Key_Delete);
    QTest::keyClicks(e, value);
}

// Connects to the simulated unit on the loopback address. It returns once the window shows the
// socket as connected and the unit has seen the client. Each QTRY spins the event loop until its
// check holds or it times out and records a failure.
void TestMainWindow::connectToSim()
{
    type(QStringLiteral("txtCurrentIPAddress"), QStringLiteral("127.0.0.1"));
    type(QStringLiteral("txtCurrentPort"), QString::number(sim->port()));
    click(QStringLiteral("cmdConnect"));
    QTRY_COMPARE(text(QStringLiteral("lblNotLoggedIn")), QStringLiteral("Socket is connected"));
    QTRY_VERIFY(sim->hasClient());
}

// The freshly opened window before any connect: design defaults in the boxes, nine tabs all
// disabled, only the first six visible, and the address frame open.
void TestMainWindow::startUpState()
{
    QCOMPARE(window->windowTitle(), QStringLiteral("Norvanta TCP Configuration"));
    QCOMPARE(w<QLineEdit>("txtCurrentIPAddress")->text(), QStringLiteral("192.168.10.100"));
    QCOMPARE(w<QLineEdit>("txtCurrentPort")->text(), QStringLiteral("1243"));
    QCOMPARE(w<QLineEdit>("txtTimeout")->text(), QStringLiteral("3"));
    QCOMPARE(w<QLineEdit>("txtSleepDelay")->text(), QStringLiteral("10"));
    QCOMPARE(text("lblVersion"), QStringLiteral("Version 3.0.69"));
    for (const char *label : {"Label1", "Label2", "Label3", "Label4"})
        QCOMPARE(text(label), QStringLiteral("*"));
    // The form opens at its design height; tallForm toggles it away from this value and back.
    QCOMPARE(window->heightTwips(), frmMainForm::kDesignHeightTwips);

    QTabWidget *tabs = w<QTabWidget>("SSTab1");
    const QStringList captions = {"Network Settings", "TCP Port Privileges", "Web Browser Security",
                                  "Channel Names", "Macro Triggers", "1-Wire Settings",
                                  "Changeover Options", "Firmware Versions", "Invisible Storage"};
    QCOMPARE(tabs->count(), 9);
    for (int i = 0; i < 9; ++i) {
        QCOMPARE(tabs->tabText(i), captions[i]);
        QVERIFY(!tabs->tabBar()->isTabEnabled(i));
        // i < 6 is true for tabs 0 to 5 only, so Changeover Options, Firmware Versions and
        // Invisible Storage start hidden.
        QCOMPARE(tabs->tabBar()->isTabVisible(i), i < 6);
    }
    QCOMPARE(tabs->currentIndex(), 0);
    QVERIFY(!w<QLabel>("lblCurrentIPAddress")->isEnabled());
    QVERIFY(w<QGroupBox>("fraIPAddress")->isEnabled());
    QVERIFY(!w<QPushButton>("cmdResetEthernet")->isEnabled());
    // Relay ID 250 is the default pick, which unitSelection shows as RelayAddress 250.
    QVERIFY(w<QRadioButton>("OptButID_250")->isChecked());

    // Centred and raised, but never above the top of the screen.
    QVERIFY(window->y() >= window->screen()->availableGeometry().top());
    // Before any connect the poll runs at 100 ms. connectShowsStateAndLocksFields finds it at 10
    // ms once a connection has been made.
    QCOMPARE(window->pollTimer()->interval(), 100);
    // QTRY is used because the closed-socket caption may only appear after the event loop has run.
    QTRY_COMPARE(text("lblNotLoggedIn"), QStringLiteral("Socket is closed"));
    QCOMPARE(window->stateCaptionColour(), kGreen);
    // Disabled like every label, it still shows the state colour.
    QCOMPARE(w<QLabel>("lblNotLoggedIn")->palette().color(QPalette::Disabled, QPalette::WindowText), kGreen);
}

void TestMainWindow::pagesHaveTheRoomTheyNeed()
{
    // A page with too little room lays controls over each other or past the
    // edge of their frame, and cuts their texts. Only the current page is
    // laid out, so each is looked at as the current tab.
    window->setAllTabsEnabled(true);
    // The three hidden tabs are shown so their pages get laid out and checked as well.
    for (Tab tab : {Tab::ChangeoverOptions, Tab::FirmwareVersions, Tab::InvisibleStorage})
        window->setTabShown(tab, true);
    for (int i = 0; i < window->tabs()->count(); ++i) {
        window->tabs()->setCurrentIndex(i);
        QWidget *page = window->tabs()->widget(i);
        // Delivers the layout requests queued by the tab switch, so the geometries read below are
        // the laid-out ones.
        QCoreApplication::sendPostedEvents();
        for (QWidget *w : page->findChildren<QWidget *>()) {
            // Hidden controls and top-level windows are skipped, because their frame does not
            // bound them.
            if (!w->isVisibleTo(page) || w->isWindow())
                continue;
            const QString where = QStringLiteral("%1: %2").arg(window->tabs()->tabText(i), w->objectName());
            // A child's geometry is in its parent's coordinates, so it must fit inside the
            // parent's rect(), which starts at 0,0.
            QVERIFY2(w->parentWidget()->rect().contains(w->geometry()), qPrintable(where + QStringLiteral(" lies past its frame")));
            // A word-wrapped label needs at least heightForWidth at its current width, or its last
            // lines are clipped.
            if (auto *label = qobject_cast<QLabel *>(w); label && label->wordWrap())
                QVERIFY2(label->height() >= label->heightForWidth(label->width()), qPrintable(where + QStringLiteral(" is cut")));
        }
    }
}

// Uses the real QtPrompts rather than the recording ones, so a genuine modal QMessageBox opens.
// The timer fires inside its modal loop, reads the default button and presses Return, which
// chooses that default.
void TestMainWindow::questionsDefaultToNo()
{
    QtPrompts real;
    real.setParentWidget(window.get());
    QMessageBox::StandardButton byDefault = QMessageBox::NoButton;
    // The 50 ms delay lets question() enter its modal loop first; the lambda then runs from that
    // nested loop and finds the box as the active modal widget.
    QTimer::singleShot(50, window.get(), [&byDefault] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        QVERIFY(box);
        byDefault = box->standardButton(box->defaultButton());
        QTest::keyClick(box, Qt::Key_Return);
    });
    // question() returns false because Return chose No, the default read by the lambda.
    QVERIFY(!real.question(QStringLiteral("Go on?"), QStringLiteral("Question")));
    QCOMPARE(byDefault, QMessageBox::No);
}

void TestMainWindow::placement_data()
{
    QTest::addColumn<QRect>("screen");
    QTest::addColumn<QPoint>("topLeft");
    // Raised by 1500 twips, 100 pixels, from the centre.
    QTest::newRow("roomy screen") << QRect(0, 0, 1920, 1080) << QPoint(460, 157);
    // Worked example: the 1000x566 form on 1920x1080 centres at x=(1920-1000)/2=460 and
    // y=(1080-566)/2=257, raised 100 to 157. With the top at 40 and a height of 1040,
    // y=40+237-100=177.
    QTest::newRow("screen offset by a panel") << QRect(0, 40, 1920, 1040) << QPoint(460, 177);
    // Here y=30+(600-566)/2-100=-53 would lie above the screen's top, so the top, 30, is kept;
    // x=(1280-1000)/2=140.
    QTest::newRow("low screen: kept below its top") << QRect(0, 30, 1280, 600) << QPoint(140, 30);
}

void TestMainWindow::placement()
{
    QFETCH(QRect, screen);
    QFETCH(QPoint, topLeft);
    // placedTopLeft is static, so placement is checked without moving a real window. Every row
    // uses a 1000x566 form.
    QCOMPARE(frmMainForm::placedTopLeft(screen, QSize(1000, 566)), topLeft);
}

void TestMainWindow::tallForm()
{
    // Ctrl+Q is sent to the focused timeout box. The form must take the shortcut before the box
    // inserts a letter, which the last check confirms.
    QTest::keyClick(w<QLineEdit>("txtTimeout"), Qt::Key_Q, Qt::ControlModifier);
    QCOMPARE(window->heightTwips(), frmMainForm::kTallHeightTwips);
    // The second Ctrl+Q switches back, so the height toggles between the two constants.
    QTest::keyClick(w<QLineEdit>("txtTimeout"), Qt::Key_Q, Qt::ControlModifier);
    QCOMPARE(window->heightTwips(), frmMainForm::kDesignHeightTwips);
    // The box that had the focus got no letter.
    QCOMPARE(w<QLineEdit>("txtTimeout")->text(), QStringLiteral("3"));
}

// After a connect, Connect becomes a green, disabled Connected button and the address frame locks.
// Disconnect then reopens both, blanks the caption, stops the poll and drops the unit's client.
void TestMainWindow::connectShowsStateAndLocksFields()
{
    connectToSim();
    QCOMPARE(window->stateCaptionColour(), kGreen);
    QCOMPARE(w<QPushButton>("cmdConnect")->text(), QStringLiteral("Connected"));
    QCOMPARE(w<QPushButton>("cmdConnect")->palette().color(QPalette::Button), kGreen);
    QVERIFY(!w<QPushButton>("cmdConnect")->isEnabled());
    QVERIFY(!w<QGroupBox>("fraIPAddress")->isEnabled());
    // The relay ID labels are enabled only once connected.
    QVERIFY(w<QLabel>("lblRelayID_250")->isEnabled());
    QVERIFY(!window->Disconnected());
    // A plain connect leaves LoggedIn false; tabGating shows the flag false again after
    // CheckPassword and a disconnect.
    QVERIFY(!window->LoggedIn());
    QVERIFY(window->readButtonArmed());

    click(QStringLiteral("cmdDisconnect"));
    QVERIFY(window->Disconnected());
    QVERIFY(window->DisconnectDone());
    QCOMPARE(text("lblNotLoggedIn"), QString());
    QVERIFY(w<QGroupBox>("fraIPAddress")->isEnabled());
    QVERIFY(w<QPushButton>("cmdConnect")->isEnabled());
    QCOMPARE(w<QPushButton>("cmdConnect")->text(), QStringLiteral("Connect"));
    // The 10 ms interval set by the connection stays, but the timer is stopped, so nothing polls
    // while idle.
    QCOMPARE(window->pollTimer()->interval(), 10);
    QVERIFY(!window->pollTimer()->isActive());
    // QTRY because the unit notices the close through its own socket events.
    QTRY_VERIFY(!sim->hasClient());

    // Connected again, the poll runs every 10 ms.
    click(QStringLiteral("cmdConnect"));
    QTRY_COMPARE(text("lblNotLoggedIn"), QStringLiteral("Socket is connected"));
    QCOMPARE(window->pollTimer()->interval(), 10);
}

// The typed letter names which of the unit's three control ports is set to the sim's port. The
// port column is the number ConnectedPort should report.
void TestMainWindow::portCaptions_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("port");
    QTest::newRow("A") << "A" << "Connected Port A" << 1;
    QTest::newRow("B") << "B" << "Connected Port B" << 2;
    QTest::newRow("C") << "C" << "Connected Port C" << 3;
    // Typed "0" matches none of C, B, A, so the three ports stay 1, 2, 3. The typed port also gets
    // a leading zero that still connects.
    QTest::newRow("leading zero matches nothing") << "0" << "Connected" << 0;
}

void TestMainWindow::portCaptions()
{
    QFETCH(QString, typed);
    QFETCH(QString, caption);
    QFETCH(int, port);
    // The unit's control ports C, B, A from byte 8 of the network block.
    const int simPort = sim->port();
    for (int i = 0; i < 3; ++i) {
        // Worked example: typed "B" leaves i=0 (C) at 1, i=1 (B) at the sim's port and i=2 (A) at
        // 3.
        const int value = QStringLiteral("CBA").at(i) == typed ? simPort : i + 1;
        // Each port is written as two bytes, high byte first; a port of 50000 becomes C3 50.
        sim->memory(SimulatedUnit::Processor::Display).replace(0x0038 + 2 * i, 2, QByteArray() + char(value >> 8) + char(value & 0xFF));
    }
    type(QStringLiteral("txtCurrentIPAddress"), QStringLiteral("127.0.0.1"));
    // In the "0" row the connect still reaches the sim, but no stored port matches, so the read
    // gives ConnectedPort 0 and a bare "Connected".
    type(QStringLiteral("txtCurrentPort"), (typed == "0" ? "0" : "") + QString::number(simPort));
    click(QStringLiteral("cmdConnect"));
    QTRY_VERIFY(w<QPushButton>("cmdReadNetworkSettings")->isEnabled());
    // Known once the unit's ports are read, not before.
    QCOMPARE(w<QPushButton>("cmdConnect")->text(), QStringLiteral("Connected"));
    click(QStringLiteral("cmdReadNetworkSettings"));
    // ConnectedPort is already set when the click returns, while the caption may change later, so
    // only the caption uses QTRY.
    QCOMPARE(window->ConnectedPort(), port);
    QTRY_COMPARE(w<QPushButton>("cmdConnect")->text(), caption);

    // A new connection forgets the port of the last one.
    if (port) {
        click(QStringLiteral("cmdDisconnect"));
        click(QStringLiteral("cmdConnect"));
        QTRY_COMPARE(text("lblNotLoggedIn"), QStringLiteral("Socket is connected"));
        QCOMPARE(w<QPushButton>("cmdConnect")->text(), QStringLiteral("Connected"));
        QCOMPARE(window->ConnectedPort(), 0);
    }
}

void TestMainWindow::refusedConnection()
{
    const quint16 closedPort = sim->port();
    sim.reset(); // nothing listens there now
    type(QStringLiteral("txtCurrentIPAddress"), QStringLiteral("127.0.0.1"));
    type(QStringLiteral("txtCurrentPort"), QString::number(closedPort));
    // The error caption shows only during the branch's one-second wait.
    QStringList captions;
    QList<QColor> faces;
    // A 20 ms timer samples the caption and the button face while the event loop runs, since the
    // error caption is gone by the time Disconnected is true.
    QTimer watch;
    connect(&watch, &QTimer::timeout, this, [&] {
        captions.append(text("lblNotLoggedIn"));
        faces.append(w<QPushButton>("cmdConnect")->palette().color(QPalette::Button));
    });
    watch.start(20);
    click(QStringLiteral("cmdConnect"));
    QTRY_VERIFY_WITH_TIMEOUT(window->Disconnected(), 3000);
    watch.stop();
    // First sample that showed the error; the face sampled at the same tick must be red.
    const qsizetype shown = captions.indexOf(QStringLiteral("Socket error"));
    QVERIFY(shown >= 0);
    QCOMPARE(faces.at(shown), kRed);
    QCOMPARE(text("lblNotLoggedIn"), QString());
    QCOMPARE(w<QPushButton>("cmdConnect")->text(), QStringLiteral("Connect"));
    QVERIFY(w<QPushButton>("cmdConnect")->isEnabled());
    // The error wait ran once: one beep only.
    QCOMPARE(prompts->beeps, 1);

    // A port that is no number takes the same road without touching a unit.
    type(QStringLiteral("txtCurrentPort"), QStringLiteral("12x"));
    click(QStringLiteral("cmdConnect"));
    QTRY_VERIFY_WITH_TIMEOUT(window->Disconnected(), 3000);
    QCOMPARE(prompts->beeps, 2);
}

void TestMainWindow::connectFailureReason_data()
{
    QTest::addColumn<QString>("address");
    // Rows give the address typed, the port typed (or a word replaced in the body) and the exact
    // status line expected.
    QTest::addColumn<QString>("port"); // "unit": the simulated unit's; "closed": one nothing listens on
    QTest::addColumn<QString>("reason");
    const QString badAddress = QStringLiteral("IP address: not four numbers from 0 to 255 separated by dots");
    const QString badPort = QStringLiteral("Port: not a whole number from 1 to 65535");

    QTest::newRow("refused port") << "127.0.0.1" << "closed" << "Socket error: Connection refused";

    QTest::newRow("port with a letter") << "127.0.0.1" << "12x" << badPort;
    QTest::newRow("port 70000") << "127.0.0.1" << "70000" << badPort;
    QTest::newRow("port 65536") << "127.0.0.1" << "65536" << badPort;
    QTest::newRow("port 0") << "127.0.0.1" << "0" << badPort;
    QTest::newRow("negative port") << "127.0.0.1" << "-1" << badPort;
    QTest::newRow("port with a fraction") << "127.0.0.1" << "1243.5" << badPort;
    // An empty port box fails the same whole-number check as a bad one.
    QTest::newRow("no port") << "127.0.0.1" << "" << badPort;

    QTest::newRow("a name") << "abc" << "unit" << badAddress;
    QTest::newRow("number over 255") << "999.1.1.1" << "unit" << badAddress;
    QTest::newRow("three numbers") << "127.0.1" << "unit" << badAddress;
    QTest::newRow("five numbers") << "127.0.0.1.1" << "unit" << badAddress;
    QTest::newRow("empty part") << "127..0.1" << "unit" << badAddress;
    QTest::newRow("sign") << "127.0.0.+1" << "unit" << badAddress;
    QTest::newRow("blank inside") << "127.0. 0.1" << "unit" << badAddress;
    QTest::newRow("no address") << "" << "unit" << badAddress;

    // When both fields are bad, the reasons are joined with "; ", address first.
    QTest::newRow("both fields") << "abc" << "x" << badAddress + QStringLiteral("; ") + badPort;
}

// A failed connect still flashes the socket error and goes idle, but says
// why on the status line until the next Connect.
void TestMainWindow::connectFailureReason()
{
    QFETCH(QString, address);
    QFETCH(QString, port);
    QFETCH(QString, reason);
    if (port == QLatin1String("unit")) {
        port = QString::number(sim->port());
    } else if (port == QLatin1String("closed")) {
        // A server bound to a free loopback port, which closes when probe leaves this block,
        // leaving a port on which nothing listens at connect time.
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost));
        port = QString::number(probe.serverPort());
    }
    type(QStringLiteral("txtCurrentIPAddress"), address);
    type(QStringLiteral("txtCurrentPort"), port);
    const Watchdog dog(15000, "a failed connect did not end");
    click(QStringLiteral("cmdConnect"));
    // Just after the click the window is not yet idle: field errors go through the same error wait
    // as a refused socket.
    QVERIFY(!window->Disconnected());
    QTRY_VERIFY_WITH_TIMEOUT(window->Disconnected(), 5000);
    QCOMPARE(status(), reason);
    QCOMPARE(prompts->beeps, 1);
    QCOMPARE(text("lblNotLoggedIn"), QString());
    QVERIFY(w<QPushButton>("cmdConnect")->isEnabled());
    // No row reaches the unit: field errors never connect, and the refused port is not the sim's.
    QVERIFY(!sim->hasClient());
    QVERIFY(sim->received().isEmpty());

    // It stays while the window is idle, and through another disconnect.
    QTest::qWait(100);
    QCOMPARE(status(), reason);
    // A Disconnect while idle leaves the reason in place; only a Connect clears it.
    click(QStringLiteral("cmdDisconnect"));
    QCOMPARE(status(), reason);

    // The next Connect clears it.
    type(QStringLiteral("txtCurrentIPAddress"), QStringLiteral("127.0.0.1"));
    type(QStringLiteral("txtCurrentPort"), QString::number(sim->port()));
    click(QStringLiteral("cmdConnect"));
    // Cleared by the click itself, before the connect completes.
    QCOMPARE(status(), QString());
    QTRY_COMPARE(text("lblNotLoggedIn"), QStringLiteral("Socket is connected"));
    QCOMPARE(status(), QString());
}

void TestMainWindow::typedFieldsThatConnect_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("portPrefix"); // before the unit's port
    QTest::newRow("plain") << "127.0.0.1" << "";
    // Blanks around the address and a blank before the port still connect.
    QTest::newRow("blanks around both") << " 127.0.0.1 " << " ";
    // Each address part is zero-padded, and a "0" comes before the port number.
    QTest::newRow("leading zeros") << "127.000.000.001" << "0";
}

// The checks behind the failure reasons refuse nothing that connects.
void TestMainWindow::typedFieldsThatConnect()
{
    QFETCH(QString, address);
    QFETCH(QString, portPrefix);
    type(QStringLiteral("txtCurrentIPAddress"), address);
    type(QStringLiteral("txtCurrentPort"), portPrefix + QString::number(sim->port()));
    const Watchdog dog(15000, "a good connect did not end");
    click(QStringLiteral("cmdConnect"));
    QTRY_COMPARE(text("lblNotLoggedIn"), QStringLiteral("Socket is connected"));
    QTRY_VERIFY(sim->hasClient());
    QCOMPARE(status(), QString());
    // No beep means the failure path never ran for these inputs.
    QCOMPARE(prompts->beeps, 0);
}

void TestMainWindow::farEndClose()
{
    connectToSim();
    // The unit closes its end, so the window sees a far-end close rather than its own Disconnect.
    sim->closeConnection();
    QTRY_VERIFY(window->Disconnected());
    QCOMPARE(text("lblNotLoggedIn"), QString());
    QCOMPARE(w<QPushButton>("cmdDisconnect")->text(), QStringLiteral("Timeout Disconnected"));
    // The far-end close relabels Disconnect as a timeout and paints its face orange.
    QCOMPARE(w<QPushButton>("cmdDisconnect")->palette().color(QPalette::Button), kOrange);
    QVERIFY(w<QPushButton>("cmdConnect")->isEnabled());
    // Said on the status line until the next connect, which puts the
    // Disconnect button back.
    QCOMPARE(status(), QStringLiteral("The unit closed the connection"));
    click(QStringLiteral("cmdConnect"));
    // The next Connect gives Disconnect its usual label back and clears the status line.
    QCOMPARE(w<QPushButton>("cmdDisconnect")->text(), QStringLiteral("Disconnect"));
    QCOMPARE(status(), QString());
}

void TestMainWindow::connectDuringErrorWait()
{
    quint16 closedPort = 0;
    {
        // A server bound to a free port that closes at the end of this block, so the connect below
        // is refused.
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost));
        closedPort = probe.serverPort();
    }
    type(QStringLiteral("txtCurrentIPAddress"), QStringLiteral("127.0.0.1"));
    type(QStringLiteral("txtCurrentPort"), QString::number(closedPort));
    // Inside the failure's one-second wait: Disconnect, then Connect to the unit.
    bool clicked = false;
    QTimer watch;
    // Acts once, on the first sample that shows "Socket error", which is inside the failure's
    // wait: Disconnect, then a connect to the sim.
    connect(&watch, &QTimer::timeout, this, [&] {
        if (clicked || text("lblNotLoggedIn") != QLatin1String("Socket error"))
            return;
        clicked = true;
        click(QStringLiteral("cmdDisconnect"));
        type(QStringLiteral("txtCurrentPort"), QString::number(sim->port()));
        click(QStringLiteral("cmdConnect"));
    });
    watch.start(20);
    click(QStringLiteral("cmdConnect"));
    QTRY_VERIFY(clicked);
    watch.stop();
    QTRY_VERIFY(window->link().isConnected());
    // The failure's wait ends meanwhile and leaves the new connection be.
    QTest::qWait(1300);
    QVERIFY(!window->Disconnected());
    QVERIFY(window->link().isConnected());
    QCOMPARE(status(), QString());
}

void TestMainWindow::disconnectDuringWait()
{
    connectToSim();
    // The unit stays silent, so the request gets no reply.
    sim->addFault({FaultKind::Silence});
    // A 30 s timeout means only the Disconnect can end the wait within the test.
    w<QLineEdit>("txtTimeout")->setText(QStringLiteral("30"));
    // Disconnect once the unit has the request, while the link waits for a
    // reply that never comes.
    const QObject hook;
    // hook is the connection's context, so the connection is dropped when hook goes out of scope
    // at the slot's end.
    connect(sim.get(), &SimulatedUnit::requestReceived, &hook, [this] {
        // Deferred with a zero timer so the click runs from the event loop that SendCommand keeps
        // turning while it waits, not inside the sim's signal.
        QTimer::singleShot(0, window.get(), [this] { click(QStringLiteral("cmdDisconnect")); });
    });
    // SendCommand takes a non-const QByteArray, so the payload is a local variable.
    QByteArray p = hex("FB 11 00 20 10");
    window->link().SendCommand(p);
    // The send returns a failure, leaves the link not busy and puts the timeout back to the
    // default, so the 30 s typed in the box is not kept.
    QCOMPARE(window->link().commandOK(), 0);
    QVERIFY(window->Disconnected());
    QVERIFY(!window->link().isBusy());
    QCOMPARE(window->link().timeoutInterval(), UnitLink::kDefaultTimeoutMs);
}

void TestMainWindow::statusCaptions()
{
    connectToSim();
    // The argument comes back escaped, so each send builds its payload anew.
    const auto read = [this] {
        QByteArray p = hex("FB 11 00 20 10");
        window->link().SendCommand(p);
    };
    read();
    QCOMPARE(window->link().commandOK(), 1);
    // Label2 shows the whole frame sent, with the bytes added around the payload; Label4 keeps "*"
    // when no repeat was needed.
    QCOMPARE(text("Label2"), QStringLiteral("10 02 FB 11 00 20 10 10 3C 10 03"));
    QCOMPARE(text("Label4"), QStringLiteral("*"));
    // Label1 and Label3 show the reply in decimal and in hex after the byte count; 10 02 FB 11
    // reads 16 2 251 17. Only their start is compared.
    QVERIFY(text("Label1").startsWith(QStringLiteral(" 27 bytes received (Decimal) =>   16  2  251  17 ")));
    QVERIFY(text("Label3").startsWith(QStringLiteral(" 27 bytes received (Hex) =>  10  02  FB  11  00  20  10  10  FF  ")));

    // Bytes that come while nothing waits are shown whole.
    sim->sendRaw(hex("10 02 FA 10 10 03"));
    // QTRY because unsolicited bytes arrive through the event loop, not within a send.
    QTRY_COMPARE(text("Label1"), QStringLiteral(" 6 bytes received (Decimal) =>   16  2  250  16  16  3 "));
    QCOMPARE(text("Label3"), QStringLiteral(" 6 bytes received (Hex) =>  10  02  FA  10  10  03  "));

    sim->addFault({FaultKind::BadReply});
    read();
    // A single bad reply still ends with commandOK 1, and Label4 keeps "*".
    QCOMPARE(window->link().commandOK(), 1);
    QCOMPARE(text("Label4"), QStringLiteral("*"));

    sim->addFault({FaultKind::BadReply, 4});
    read();
    // With 4 as the fault's second field, Label4 reads "Command Repeat 4".
    QCOMPARE(text("Label4"), QStringLiteral("Command Repeat 4"));

    // A 0.2 s timeout keeps the silent read short; a timeout leaves "T" in Label3.
    w<QLineEdit>("txtTimeout")->setText(QStringLiteral("0.2"));
    sim->addFault({FaultKind::Silence});
    read();
    QCOMPARE(text("Label3"), QStringLiteral("T"));
}

void TestMainWindow::resetEthernet_data()
{
    QTest::addColumn<QString>("option");
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<QString>("caption");
    // Each row gives the frame expected on the wire and the same bytes as the Label2 caption.
    QTest::newRow("default address") << "OptButID_250" << hex("10 02 FB 1F 03 00 1D 10 03")
                                     << "10 02 FB 1F 03 00 1D 10 03";
    QTest::newRow("relay ID 2") << "OptButID_2" << hex("10 02 82 1F 03 00 A4 10 03")
                                << "10 02 82 1F 03 00 A4 10 03";
}

void TestMainWindow::resetEthernet()
{
    QFETCH(QString, option);
    QFETCH(QByteArray, frame);
    QFETCH(QString, caption);
    connectToSim();
    // For the relay ID 2 row the sim must answer as unit 2.
    if (option != "OptButID_250")
        sim->setUnitId(2);
    QTest::mouseClick(w<QRadioButton>(option), Qt::LeftButton);
    // The settings read enables the button; here the test does.
    w<QPushButton>("cmdResetEthernet")->setEnabled(true);
    click(QStringLiteral("cmdResetEthernet"));
    QTRY_COMPARE(sim->received().size(), 1);
    QCOMPARE(sim->received().first().raw, frame);
    QCOMPARE(text("Label2"), caption);
    // Label1 and Label3 read "?": no reply is shown for the reset.
    QCOMPARE(text("Label1"), QStringLiteral("?"));
    QCOMPARE(text("Label3"), QStringLiteral("?"));
    // A single-shot timer arms the disconnect, and it is stopped once Disconnected is reached
    // within 4 s.
    QVERIFY(window->disconnectTimer()->isActive());
    QVERIFY(window->disconnectTimer()->isSingleShot());
    QTRY_VERIFY_WITH_TIMEOUT(window->Disconnected(), 4000);
    QVERIFY(!window->disconnectTimer()->isActive());
}

void TestMainWindow::resetEndsTheConnectionsWork_data()
{
    QTest::addColumn<bool>("unitCloses");
    QTest::newRow("the tool disconnects") << false;
    QTest::newRow("the restarting unit drops the connection") << true;
}

void TestMainWindow::resetEndsTheConnectionsWork()
{
    QFETCH(bool, unitCloses);
    Watchdog dog(20000, "the Ethernet reset's disconnect never came");
    // Demo network settings let connectAndOpen do a real read, which opens the reset button.
    loadDemoNetworkConfig(*sim, sim->port());
    QVERIFY(connectAndOpen(Tab::NetworkSettings));
    // Counts payloads whose byte at index 1 is 0x1F. The size check keeps at(1) in range for
    // one-byte payloads.
    const auto resets = [this] {
        int n = 0;
        for (const QByteArray &p : payloads())
            n += p.size() >= 2 && quint8(p.at(1)) == 0x1F;
        return n;
    };
    click(QStringLiteral("cmdResetEthernet"));
    QTRY_COMPARE(resets(), 1);
    const QString said =
        QStringLiteral("Ethernet processor reset: the unit's network side restarts and the tool disconnects");
    QCOMPARE(status(), said);
    // Nothing more goes on this connection: a second click, a write or a
    // read clicked, a Relay ID picked in the two seconds before the
    // disconnect all send nothing.
    QTest::qWait(80);
    click(QStringLiteral("cmdResetEthernet"));
    click(QStringLiteral("cmdWriteNetworkSettings"));
    click(QStringLiteral("cmdReadNetworkSettings"));
    QTest::mouseClick(w<QRadioButton>("OptButID_3"), Qt::LeftButton);
    // The pick is not taken: RelayAddress stays 1.
    QCOMPARE(window->link().RelayAddress, 1);
    QVERIFY(!w<QTabWidget>("SSTab1")->isEnabled());
    QVERIFY(!w<QGroupBox>("fraRelayID")->isEnabled());
    QVERIFY(!w<QPushButton>("cmdResetEthernet")->isEnabled());
    QVERIFY(w<QPushButton>("cmdDisconnect")->isEnabled());
    // However a write is reached, the link sends nothing more, and the
    // window names it as not sent.
    qobject_cast<NetworkPage *>(window->page(Tab::NetworkSettings))->cmdWriteNetworkSettings_Click();
    // Nothing was queued on the link by that write.
    QVERIFY(!window->link().hasWaiting());
    // In one row the unit drops the link and in the other the tool's timer does; both must reach
    // Disconnected.
    if (unitCloses)
        sim->closeConnection();
    QTRY_VERIFY_WITH_TIMEOUT(window->Disconnected(), 5000);
    // Only one payload reached the unit, and it is the reset.
    QCOMPARE(payloads().size(), 1);
    QCOMPARE(resets(), 1);
    // The line stays until the next Connect, which opens the window again.
    QCOMPARE(status(), said + QStringLiteral("; Write Network Settings: not sent, the connection ended"));
    click(QStringLiteral("cmdConnect"));
    QCOMPARE(status(), QString());
    QVERIFY(w<QTabWidget>("SSTab1")->isEnabled());
    QVERIFY(w<QGroupBox>("fraRelayID")->isEnabled());
}

void TestMainWindow::unitSelection()
{
    // Before any connect, a pick sets both link addresses at once.
    QTest::mouseClick(w<QRadioButton>("OptButID_3"), Qt::LeftButton);
    QCOMPARE(window->link().RelayAddress, 3);
    QCOMPARE(int(window->link().DisplayAddress), 131);
    QTest::mouseClick(w<QRadioButton>("OptButID_250"), Qt::LeftButton);
    QCOMPARE(window->link().RelayAddress, 250);
    QCOMPARE(int(window->link().DisplayAddress), 251);

    // A connect puts the pick back to 250, whatever was chosen before it.
    QTest::mouseClick(w<QRadioButton>("OptButID_4"), Qt::LeftButton);
    connectToSim();
    QVERIFY(w<QRadioButton>("OptButID_250")->isChecked());
    QCOMPARE(window->link().RelayAddress, 250);
    QCOMPARE(int(window->link().DisplayAddress), 251);
}

void TestMainWindow::relayIdEndsWhatPagesHold_data()
{
    QTest::addColumn<Tab>("tab");
    // Rows with no read rely on the network read done by connectAndOpen; box names one control
    // that the read filled.
    QTest::addColumn<QString>("read");  // empty: the network read has filled it
    QTest::addColumn<QString>("write");
    QTest::addColumn<QString>("box");   // a box the read filled
    QTest::newRow("network settings") << Tab::NetworkSettings << "" << "cmdWriteNetworkSettings" << "txtUnitName";
    QTest::newRow("unit ID") << Tab::NetworkSettings << "" << "cmdUnitID" << "txtUnitID";
    QTest::newRow("TCP port privileges") << Tab::TcpPortPrivileges << "cmdReadTCPPortPriv" << "cmdWriteTCPPortPriv"
                                         << "lblPrivByte_1110";
    QTest::newRow("web security") << Tab::WebBrowserSecurity << "cmdReadWBISettings" << "cmdWriteWBISettings"
                                  << "txtWebPassword_1";
    QTest::newRow("channel names") << Tab::ChannelNames << "cmdReadChannelNames" << "cmdWriteChannelNames"
                                   << "txtOutUpper_1";
    QTest::newRow("macro triggers") << Tab::MacroTriggers << "cmdReadMacroTriggers" << "cmdWriteMacroTriggers"
                                    << "txtMTName_0";
    QTest::newRow("1-Wire names") << Tab::OneWireSettings << "cmdRead1WNames" << "cmdWrite1WNames" << "txt1WName_0";
    QTest::newRow("1-Wire commit") << Tab::OneWireSettings << "cmdRead1WNames" << "cmd1WireCommit" << "txt1WName_1";
    // In this row the changeover poll is still running when the Relay ID changes.
    QTest::newRow("changeover, while polling") << Tab::ChangeoverOptions << "cmdReadJXVOptions" << "cmdSaveCurrent_0"
                                               << "txtCurrent_3";
}

void TestMainWindow::relayIdEndsWhatPagesHold()
{
    QFETCH(Tab, tab);
    QFETCH(QString, read);
    QFETCH(QString, write);
    QFETCH(QString, box);
    Watchdog dog(30000, "a page read or the Relay ID change never ended");
    // A configured changeover unit at unit ID 2 on a bus with others.
    setSimUnitType(*sim, SimUnitType::Changeover);
    loadDemoNetworkConfig(*sim, sim->port());
    loadDemoSecurityConfig(*sim);
    loadDemoPowerConfig(*sim);
    // With this byte and the unit ID both at 2, the connect itself picks OptButID_2, as checked
    // below.
    sim->memory(SimulatedUnit::Processor::Relay)[4] = 2;
    sim->setUnitId(2);
    QVERIFY(connectAndOpen(tab));
    QVERIFY(w<QRadioButton>("OptButID_2")->isChecked());
    if (!read.isEmpty())
        click(read);
    // Types a new unit ID for the cmdUnitID row only. It runs both before the write is awaited and
    // after the switch, showing that the edit does not re-arm the write at the new ID.
    const auto typeUnitId = [this, &write] {
        if (write == QLatin1String("cmdUnitID"))
            typeInto(w<QLineEdit>("txtUnitID"), QStringLiteral("05"));
    };
    typeUnitId();
    // Save as Live opens once the poll has shown the live values.
    QTRY_VERIFY_WITH_TIMEOUT(w<QPushButton>(write)->isEnabled(), 8000);
    // Labels are read with text() and boxes with QLineEdit::text(); the value must be non-empty
    // before the switch.
    const QString shown = box.startsWith(QLatin1String("lbl")) ? text(box) : w<QLineEdit>(box)->text();
    QVERIFY(!shown.isEmpty());

    // Another unit picked: what the page shows was read from unit 2, and
    // none of it may go to unit 0.
    QTest::mouseClick(w<QRadioButton>("OptButID_0"), Qt::LeftButton);
    QTRY_COMPARE(window->link().RelayAddress, 0);
    QVERIFY(w<QRadioButton>("OptButID_0")->isChecked());
    QCOMPARE(status(), QStringLiteral("Relay ID 0 selected: the pages are empty until read from this unit"));
    // After the switch, labels show "-", changeover boxes show "0" and other boxes are blank.
    QCOMPARE(box.startsWith(QLatin1String("lbl")) ? text(box) : w<QLineEdit>(box)->text(),
             box.startsWith(QLatin1String("lbl")) ? QStringLiteral("-")
             : tab == Tab::ChangeoverOptions      ? QStringLiteral("0")
                                                  : QString());
    // Clears the unit's log, so payloads() holds only what was sent after the switch.
    sim->clearReceived();
    typeUnitId();
    QVERIFY(!w<QPushButton>(write)->isEnabled());
    click(write);
    // However the privilege write is reached, it writes nothing it did not read.
    if (tab == Tab::TcpPortPrivileges)
        qobject_cast<PrivilegesPage *>(window->page(tab))->cmdWriteTCPPortPriv_Click();
    // The changeover poll has stopped too: nothing at all goes to unit 0.
    QTest::qWait(700);
    // The 700 ms pause gives any running poll time to send; nothing at all reached the unit.
    QCOMPARE(payloads(), QList<QByteArray>());
    // The page's read is still offered, at the new ID; one that gets no
    // answer there arms nothing either.
    QVERIFY(w<QPushButton>(read.isEmpty() ? QStringLiteral("cmdReadNetworkSettings") : read)->isEnabled());
    if (read.isEmpty())
        return;
    // The silent unit lets the read go out but never answers it.
    sim->addFault({.kind = FaultKind::Silence});
    click(read);
    // The read reached the unit, yet its write button stays disabled.
    QVERIFY(!payloads().isEmpty());
    QVERIFY(!w<QPushButton>(write)->isEnabled());
}

void TestMainWindow::relayIdAfterFailedRead()
{
    Watchdog dog(30000, "a read or a Relay ID pick never ended");
    connectToSim();
    QTest::mouseClick(w<QRadioButton>("OptButID_3"), Qt::LeftButton);
    sim->addFault({.kind = FaultKind::Silence});
    click(QStringLiteral("cmdReadNetworkSettings"));
    // A silent reply leaves the no-reply text after the command's name on the status line, and it
    // disables the read.
    QCOMPARE(status(), QStringLiteral("Read Unit ID") + kNoReplyText);
    QVERIFY(!w<QPushButton>("cmdReadNetworkSettings")->isEnabled());

    // The pick cannot open Read again: its line says what can.
    QTest::mouseClick(w<QRadioButton>("OptButID_1"), Qt::LeftButton);
    QCOMPARE(status(), QStringLiteral("Relay ID 1 selected: the pages are empty until read from this unit, which "
                                      "needs Disconnect and Connect after the failed read"));
    QVERIFY(!w<QPushButton>("cmdReadNetworkSettings")->isEnabled());

    // A new connection may read again.
    click(QStringLiteral("cmdDisconnect"));
    connectToSim();
    // The read button reopens only once the new connection settles, so QTRY is used.
    QTRY_VERIFY(w<QPushButton>("cmdReadNetworkSettings")->isEnabled());
    QTest::mouseClick(w<QRadioButton>("OptButID_2"), Qt::LeftButton);
    QCOMPARE(status(), QStringLiteral("Relay ID 2 selected: the pages are empty until read from this unit"));
}

void TestMainWindow::tabGating()
{
    QTabWidget *tabs = w<QTabWidget>("SSTab1");
    // Before a connect, a tab click leaves the address frame open; after one, it locks the frame
    // and enables these four frames.
    window->SSTab1_Click();
    QVERIFY(w<QGroupBox>("fraIPAddress")->isEnabled());
    connectToSim();
    window->SSTab1_Click();
    QVERIFY(!w<QGroupBox>("fraIPAddress")->isEnabled());
    for (const char *frame : {"fraRelayID", "fraMemoryBlock", "fraCommandSent", "fraResponse"})
        QVERIFY(w<QGroupBox>(frame)->isEnabled());

    // Tabs opened by a read: the hidden ones stay disabled and the current
    // tab stays where it was.
    tabs->setCurrentIndex(0);
    // Only the six visible tabs are enabled, and the current index stays 0.
    window->setAllTabsEnabled(true);
    QCOMPARE(tabs->currentIndex(), 0);
    for (int i = 0; i < 9; ++i)
        QCOMPARE(tabs->tabBar()->isTabEnabled(i), i < 6);
    window->setTabShown(Tab::ChangeoverOptions, true);
    QVERIFY(tabs->tabBar()->isTabEnabled(6));
    tabs->setCurrentIndex(6);
    // Hiding a tab disables it even while it is the current one.
    window->setTabShown(Tab::ChangeoverOptions, false);
    QVERIFY(!tabs->tabBar()->isTabEnabled(6));

    tabs->setCurrentIndex(3);
    // After a password check and a disconnect, the tabs go back to index 0, all disabled, with
    // tabs 6 and 7 hidden.
    window->CheckPassword();
    click(QStringLiteral("cmdDisconnect"));
    QCOMPARE(tabs->currentIndex(), 0);
    QVERIFY(!window->LoggedIn());
    for (int i = 0; i < 9; ++i)
        QVERIFY(!tabs->tabBar()->isTabEnabled(i));
    QVERIFY(!tabs->tabBar()->isTabVisible(6));
    QVERIFY(!tabs->tabBar()->isTabVisible(7));
}

void TestMainWindow::busyCursorDoesNotStack()
{
    // Two sets followed by one restore end the busy cursor, so it does not nest.
    BusyCursor::set();
    BusyCursor::set();
    QVERIFY(BusyCursor::isSet());
    BusyCursor::restore();
    QVERIFY(!BusyCursor::isSet());

    // Any disconnect ends a busy cursor left by an interrupted transaction.
    BusyCursor::set();
    // Disconnect clears the busy cursor even with no connection open.
    click(QStringLiteral("cmdDisconnect"));
    QVERIFY(!BusyCursor::isSet());
}

// QTEST_MAIN creates the application object and runs the slots. The moc include is needed because
// the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
