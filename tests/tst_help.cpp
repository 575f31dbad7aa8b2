/*
 * Checks the help topics and the modal help window opened from the main window's Help button.
 * helpTopicForTab and helpFooter are compared against fixed texts, and the same rows then check
 * that the window opened for each selected tab shows that topic, fits its text and is kept hidden
 * for reuse after Exit. clickHelp is the shared path: a polling timer catches the modal window
 * inside the Help click's nested event loop, runs an optional action, records what is shown into
 * Seen and clicks Exit. Other tests use the simulated unit to drop a connection while help is
 * open, or to fail a read, and check that help stays legible and the Help button is unlocked again
 * after disconnecting.
 */
#include "app/frmhelp.h"
#include "app/frmmainform.h"
#include "sim/simulatedunit.h"
#include "support/controls.h"
#include "support/recordingprompts.h"
#include "support/watchdog.h"
#include "support/windowfixture.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

namespace {

// Expected topic titles, compared verbatim with both helpTopicForTab and the help window's title
// label; addEveryTab pairs them with tabs.
const QString kNetworkTitle = QStringLiteral(
    "Norvanta TCP Config can be used to set the following Network Settings in a connected Norvanta VKD.");
const QString kChannelTitle =
    QStringLiteral("Norvanta TCP Config can be used to set the Channel Names in a connected Norvanta VKD.");
const QString kMacroTitle =
    QStringLiteral("Norvanta TCP Config can be used to set the Macro Trigger Names in a connected Norvanta VKD.");
const QString kSensorTitle =
    QStringLiteral("Norvanta TCP Config can be used to set the Sensor Names in a connected Norvanta VKD.");
const QString kFirmwareTitle =
    QStringLiteral("Norvanta TCP Config can display the firmware levels fitted in a connected Norvanta VKD.");
const QString kChangeoverTitle =
    QStringLiteral("Norvanta TCP Config can be used to set the Changover Parameters in a connected Norvanta VKD.");

// What the help window showed while it was open.
struct Seen {
    // Guarded pointer, so a help window deleted after Exit reads as null rather than dangling.
    QPointer<frmHelp> window;
    QString caption;
    QString title;
    QString body;
    QString footer;
    // True only when every QLabel child of the help window was enabled at the moment of recording.
    bool labelsEnabled = false;
    bool fits = false;
    // Window position recorded just before Exit, so it includes any move made by whileOpen.
    QPoint pos;
};

} // namespace

// Each test gets a freshly opened main window in init and closes it in cleanup; window and sim are
// taken from WindowFixture.
class TestHelp : public QObject, public WindowFixture
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void topicTitles_data();
    void topicTitles();
    void bodyTexts_data();
    void bodyTexts();
    void footer();
    void helpShowsCurrentTab_data();
    void helpShowsCurrentTab();
    void secondHelpReusesWindow();
    void legibleAfterDisconnectWhileOpen();
    void helpEnabledAfterFailedRead_data();
    void helpEnabledAfterFailedRead();

private:
    bool clickHelp(Seen &seen, const std::function<void(frmHelp *)> &whileOpen = {});
    void selectTab(int tab);

};

void TestHelp::init()
{
    // If this fails, QtTest skips the test body.
    QVERIFY(openWindow());
}

void TestHelp::cleanup()
{
    closeWindow();
}

// Clicks Help; once the modal help window is up, records what it shows, runs
// `whileOpen` and clicks Exit. False when no help window came up.
bool TestHelp::clickHelp(Seen &seen, const std::function<void(frmHelp *)> &whileOpen)
{
    // Set only once the modal turned out to be the help window; it is the caller's sole sign that
    // help appeared.
    bool opened = false;
    // The Help click below does not return while the modal help runs its own event loop, so this
    // timer, served by that loop, is what inspects and closes the window.
    QTimer poll;
    connect(&poll, &QTimer::timeout, this, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal)
            return;
        // Stopped at the first modal seen so the handler runs once, even though whileOpen and Exit
        // may spin the loop again.
        poll.stop();
        auto *help = qobject_cast<frmHelp *>(modal);
        if (!help) {
            modal->hide(); // some other box: fail instead of hanging
            return;
        }
        opened = true;
        // Runs before anything is recorded, so Seen reflects the window after whileOpen has moved
        // it or disconnected the unit.
        if (whileOpen)
            whileOpen(help);
        auto *body = control<QLabel>(help, QStringLiteral("lblHelp2"));
        auto *foot = control<QLabel>(help, QStringLiteral("lblHelp3"));
        auto *exit = control<QPushButton>(help, QStringLiteral("OKButton"));
        seen.window = help;
        seen.caption = help->windowTitle();
        seen.title = control<QLabel>(help, QStringLiteral("lblHelp1"))->text();
        seen.body = body->text();
        seen.footer = foot->text();
        // Starts true and is cleared by the first disabled label found.
        seen.labelsEnabled = true;
        for (QLabel *l : help->findChildren<QLabel *>())
            seen.labelsEnabled = seen.labelsEnabled && l->isEnabled();
        // Nothing cut off: each text has the height it needs, nothing
        // overlaps and the button lies inside the window.
        seen.fits = body->heightForWidth(body->width()) <= body->height() &&
                    foot->heightForWidth(foot->width()) <= foot->height() &&
                    body->geometry().bottom() < foot->geometry().top() &&
                    foot->geometry().bottom() < exit->geometry().top() &&
                    help->rect().contains(exit->geometry());
        seen.pos = help->pos();
        // Closing the modal ends its event loop, which lets the Help click at the bottom return.
        QTest::mouseClick(exit, Qt::LeftButton);
    });
    // Started before the click, because the click blocks until help closes.
    poll.start(10);
    QTest::mouseClick(control<QPushButton>(window.get(), QStringLiteral("cmdHelp")), Qt::LeftButton);
    // Also stops the timer when no modal ever appeared and the click returned at once.
    poll.stop();
    return opened;
}

// Enables all tabs so any index can be made current, and the compare confirms the tab widget
// accepted the index.
void TestHelp::selectTab(int tab)
{
    window->setAllTabsEnabled(true);
    // Indices 6 and above are set shown before being selected; Tab(tab) treats the index and the
    // enum value as the same number.
    if (tab >= 6)
        window->setTabShown(Tab(tab), true);
    window->tabs()->setCurrentIndex(tab);
    QCOMPARE(window->tabs()->currentIndex(), tab);
}

namespace {

// Every tab's page and the topic that explains it.
void addEveryTab()
{
    // Nine rows: network settings, port privileges and browser security share the network title,
    // and the empty invisible storage page falls back to that same title.
    QTest::addColumn<int>("tab");
    QTest::addColumn<QString>("title");
    QTest::newRow("Network Settings") << int(Tab::NetworkSettings) << kNetworkTitle;
    QTest::newRow("TCP Port Privileges: TCP control") << int(Tab::TcpPortPrivileges) << kNetworkTitle;
    QTest::newRow("Web Browser Security: security") << int(Tab::WebBrowserSecurity) << kNetworkTitle;
    QTest::newRow("Channel Names") << int(Tab::ChannelNames) << kChannelTitle;
    QTest::newRow("Macro Triggers") << int(Tab::MacroTriggers) << kMacroTitle;
    QTest::newRow("1-Wire Settings: sensor names") << int(Tab::OneWireSettings) << kSensorTitle;
    QTest::newRow("Changeover Options") << int(Tab::ChangeoverOptions) << kChangeoverTitle;
    QTest::newRow("Firmware Versions") << int(Tab::FirmwareVersions) << kFirmwareTitle;
    QTest::newRow("Invisible Storage, an empty page: the start page's") << int(Tab::InvisibleStorage)
                                                                         << kNetworkTitle;
}

} // namespace

void TestHelp::topicTitles_data()
{
    // The same rows drive helpShowsCurrentTab, so the lookup and the opened window are checked
    // against one list.
    addEveryTab();
}

void TestHelp::topicTitles()
{
    QFETCH(int, tab);
    QFETCH(QString, title);
    // Checks the lookup alone, without opening any window.
    QCOMPARE(helpTopicForTab(Tab(tab)).title, title);
}

void TestHelp::bodyTexts_data()
{
    // Each row pins a body's opening and ending exactly, plus one passage from the middle where
    // paragraph joins show.
    QTest::addColumn<Tab>("tab");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("inside");
    QTest::addColumn<QString>("end");
    // A single \n inside a paragraph and \n\n between paragraphs both appear as written.
    QTest::newRow("network: new line and blank line")
        << Tab::NetworkSettings
        << "DCHP on/off.  If DCHP is disabled then the fixed IP Settings will be used.\n"
           "The fixed IP settings will also be used if DHCP is enabled, but no server is available.\n\n"
           "NetBIOS name."
        << "Web Browser Interface\nand Norvanta Windows\u00AE Software.\n\nTCP Control Settings."
        << "\nA value of 0 (zero) will disable the timeout. This is not advised as it will reduce the life of the "
           "display.";
    // Text before a blank line keeps its trailing space, and the body itself ends with a space.
    QTest::newRow("changeover: directly joined paragraphs run on")
        << Tab::ChangeoverOptions
        << "Changing these parameters should only be done once you fully understand the implications of what you "
           "are doing! If you need any help, please contact the Technical Department at Norvanta Limited. \n\n"
           "An Norvanta VKD samples"
        << "specific to your mains supplies. You can tailor the speed of mains loss detection by setting the "
           "relevant number to a few samples above the measured reading. \n\nOnce the Main Supply"
        << "even though it is still present. ";
    QTest::newRow("sensor names")
        << Tab::OneWireSettings << "Each Norvanta VKD can have up to 16 1-Wire(TM) sensors"
        << "visible on the front panel OLED dispay.\n\nA full explanation" << "Norvanta Limited website.";
}

void TestHelp::bodyTexts()
{
    QFETCH(Tab, tab);
    QFETCH(QString, start);
    QFETCH(QString, inside);
    QFETCH(QString, end);
    const QString body = helpTopicForTab(tab).body;
    // On failure, prints the body's opening of the same length for comparison by eye.
    QVERIFY2(body.startsWith(start), qPrintable(body.left(start.size())));
    QVERIFY(body.contains(inside));
    QVERIFY2(body.endsWith(end), qPrintable(body.right(end.size())));
    // Only the paragraph joins make lines; no stray carriage returns.
    QVERIFY(!body.contains(QLatin1Char('\r')));
    // At most one blank line between paragraphs.
    QVERIFY(!body.contains(QStringLiteral("\n\n\n")));
}

void TestHelp::footer()
{
    // Exact whole text; helpShowsCurrentTab compares the window's footer label against this same
    // function.
    QCOMPARE(helpFooter(),
             QStringLiteral("If any of the editable names are changed in this program and then written to the VKD, "
                            "you must reset the Ethernet processor by clicking on the Reset Ethernet Processor button "
                            "or by pressing the Reset Ethernet button on the front panel (Unit > Reset Ethernet) "
                            "before the new names will be displayed, either on the OLED or in the Web Browser "
                            "Interface."));
}

void TestHelp::helpShowsCurrentTab_data()
{
    addEveryTab();
}

void TestHelp::helpShowsCurrentTab()
{
    QFETCH(int, tab);
    QFETCH(QString, title);
    selectTab(tab);
    Seen seen;
    QVERIFY(clickHelp(seen));
    QCOMPARE(seen.caption, QStringLiteral("Norvanta TCP Config Help"));
    QCOMPARE(seen.title, title);
    QCOMPARE(seen.body, helpTopicForTab(Tab(tab)).body);
    QCOMPARE(seen.footer, helpFooter());
    // The window's HelpTab must equal the selected index.
    QCOMPARE(seen.window->HelpTab, tab);
    QVERIFY(seen.labelsEnabled);
    QVERIFY(seen.fits);
    // Exit hides the window; it is kept, owned by the main window.
    QVERIFY(seen.window);
    QVERIFY(!seen.window->isVisible());
    QCOMPARE(seen.window->parentWidget(), window.get());
}

void TestHelp::secondHelpReusesWindow()
{
    // Tab 0 is the page whose title is checked as the network title below.
    selectTab(0);
    Seen first;
    const QPoint moveBy(40, 30);
    // Moves the window while it is open, so the recorded position includes the offset.
    QVERIFY(clickHelp(first, [&](frmHelp *help) { help->move(help->pos() + moveBy); }));
    QCOMPARE(first.title, kNetworkTitle);
    // Centred on the screen when first made.
    const QRect avail = window->screen()->availableGeometry();
    // Integer centring: on a 1920x1040 area at (0,0), a 400x300 window sits at (760, 370), and
    // after moveBy at (800, 400).
    const QPoint centred(avail.left() + (avail.width() - first.window->width()) / 2,
                         avail.top() + (avail.height() - first.window->height()) / 2);
    QCOMPARE(first.pos, centred + moveBy);

    // The page selected here must give the sensor title checked below.
    selectTab(5);
    Seen second;
    QVERIFY(clickHelp(second));
    // Same object and the same moved position: the window is reused and not centred again.
    QCOMPARE(second.window.data(), first.window.data());
    QCOMPARE(second.pos, centred + moveBy);
    QCOMPARE(second.title, kSensorTitle);
    // Two opens still leave exactly one help window among the main window's children.
    QCOMPARE(window->findChildren<frmHelp *>().size(), 1);
}

void TestHelp::legibleAfterDisconnectWhileOpen()
{
    auto *ip = control<QLineEdit>(window.get(), QStringLiteral("txtCurrentIPAddress"));
    auto *port = control<QLineEdit>(window.get(), QStringLiteral("txtCurrentPort"));
    ip->setText(QStringLiteral("127.0.0.1"));
    // The main window connects to the simulated unit on the loopback address and its listening
    // port.
    port->setText(QString::number(sim->port()));
    QTest::mouseClick(control<QPushButton>(window.get(), QStringLiteral("cmdConnect")), Qt::LeftButton);
    // QTRY_ waits, serving events, until the simulator has a client and the window reports itself
    // connected.
    QTRY_VERIFY(sim->hasClient());
    QTRY_VERIFY(!window->Disconnected());

    // The unit drops the connection while the help is open: the main window
    // tears down and disables its labels, but not the help window's.
    Seen seen;
    // Set inside the modal and read after it closes; it stays false if the disconnect takes more
    // than 5000 ms.
    bool dropped = false;
    QVERIFY(clickHelp(seen, [&](frmHelp *) {
        sim->closeConnection();
        // qWaitFor serves events inside the help window's loop, so the main window handles the
        // dropped socket while help is still open.
        dropped = QTest::qWaitFor([&] { return window->Disconnected(); }, 5000);
    }));
    QVERIFY(dropped);
    // Recorded after the drop, so this shows the help labels stayed enabled through the teardown.
    QVERIFY(seen.labelsEnabled);
    QVERIFY(!control<QLabel>(window.get(), QStringLiteral("lblCurrentIPAddress"))->isEnabled());
}

void TestHelp::helpEnabledAfterFailedRead_data()
{
    // Two ways the read can fail: the unit stays silent, or it closes the connection mid-read.
    QTest::addColumn<SimulatedUnit::FaultKind>("fault");
    QTest::newRow("unit silent, then Disconnect") << SimulatedUnit::FaultKind::Silence;
    QTest::newRow("unit closes the connection mid-read") << SimulatedUnit::FaultKind::Close;
}

// A read that the unit never finishes leaves Help locked with the rest of
// the window; whatever disconnect follows opens it again.
void TestHelp::helpEnabledAfterFailedRead()
{
    QFETCH(SimulatedUnit::FaultKind, fault);
    auto *help = control<QPushButton>(window.get(), QStringLiteral("cmdHelp"));
    auto *read = control<QPushButton>(window.get(), QStringLiteral("cmdReadNetworkSettings"));
    typeInto(control<QLineEdit>(window.get(), QStringLiteral("txtCurrentIPAddress")), QStringLiteral("127.0.0.1"));
    typeInto(control<QLineEdit>(window.get(), QStringLiteral("txtCurrentPort")), QString::number(sim->port()));
    // Short timeout text so that the failed read can end quickly.
    control<QLineEdit>(window.get(), QStringLiteral("txtTimeout"))->setText(QStringLiteral("0.3"));
    QTest::mouseClick(control<QPushButton>(window.get(), QStringLiteral("cmdConnect")), Qt::LeftButton);
    // Read is enabled only once the connection is made.
    QTRY_VERIFY(read->isEnabled() && sim->hasClient());

    // Held until the end of the test, carrying this message if the read never ends.
    const Watchdog dog(15000, "the failed network read did not end");
    // Armed before the click so that the read meets the fault.
    sim->addFault({fault});
    QTest::mouseClick(read, Qt::LeftButton);
    // With silence, the click returns while still connected and with Help locked, and only
    // Disconnect ends it; with Close, the unit's drop alone must disconnect.
    if (fault == SimulatedUnit::FaultKind::Silence) {
        QVERIFY(!window->Disconnected());
        QVERIFY(!help->isEnabled());
        QTest::mouseClick(control<QPushButton>(window.get(), QStringLiteral("cmdDisconnect")), Qt::LeftButton);
    }
    QTRY_VERIFY(window->Disconnected());
    // Help is enabled again whichever way the disconnect came.
    QVERIFY(help->isEnabled());
    Seen seen;
    QVERIFY(clickHelp(seen));
    QCOMPARE(seen.title, kNetworkTitle);
}

QTEST_MAIN(TestHelp)
#include "tst_help.moc"
