// The Firmware Versions page: its codec, then the page on the real window
// against the simulated unit, with the latest-versions document served by an
// HTTPS server in this process (test CA of fixtures/tls).
#include "app/frmmainform.h"
#include "firmware/downloadcontrol.h"
#include "firmware/firmwarecodec.h"
#include "firmware/firmwarepage.h"
#include "firmware/versionsparser.h"
#include "link/unitlink.h"
#include "sim/firmwarehandlers.h"
#include "sim/simulatedunit.h"
#include "support/controls.h"
#include "support/httpsserver.h"
#include "support/recordingprompts.h"
#include "support/replytimeout.h"
#include "support/watchdog.h"
#include "support/windowfixture.h"
#include "ui/busycursor.h"
#include "ui/transaction.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include <array>
#include <memory>

using namespace firmware;
using namespace testhttps;
using Fault = SimulatedUnit::Fault;
using FaultKind = SimulatedUnit::FaultKind;
using Key = std::array<quint8, 4>;

namespace {

// Spaces are stripped before decoding, so rows can group bytes, e.g. "FA 28" becomes the two bytes
// 0xFA 0x28.
QByteArray hex(const char *text)
{
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

// The key's four bytes in order, used to build the expected boot-load payload.
QByteArray keyBytes(const Key &key)
{
    QByteArray bytes;
    for (quint8 b : key)
        bytes.append(char(b));
    return bytes;
}

// The same fourteen-field layout as the parser tests: 3A9 in field 6, 3D1 in field 10, 3D3 in
// field 11, 3A5 in field 14.
QByteArray versionDocument()
{
    return "3A0=1.00 3A1=1.10 3A2=1.20 3A3=1.30 3A8=1.80 3A9=1.90 3AA=1.A0 3AB=1.B0 "
           "3D0=2.00 3D1=2.10 3D3=2.30 xx12=9.12 xx13=9.13 3A5=1.50\r\n";
}

// The six captions the page shows as "-" when nothing has been read, checked together after
// resets.
const QStringList kCaptions = {"lblType", "lblSerialNo", "lblRelayVersion", "lblRelayLatest", "lblDisplayVersion",
                               "lblDisplayLatest"};

// The three ways a read step can fail: a reply one byte short, a denial by the unit, or no reply
// at all.
enum class StepFault { ShortReply, Denied, Silent };

} // namespace

// These declarations let Key and StepFault be used as Qt Test data columns.
Q_DECLARE_METATYPE(Key)
Q_DECLARE_METATYPE(StepFault)

class TestFirmwarePage : public QObject, public WindowFixture
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    // The codec.
    void firmwareInfo_data();
    void firmwareInfo();
    void modelCaptions_data();
    void modelCaptions();
    void serialAndKey_data();
    void serialAndKey();

    // The read.
    void readShowsTheUnit_data();
    void readShowsTheUnit();
    void readLocksTheWindow();
    void failedStep_data();
    void failedStep();
    void withoutWritePermission();
    void notConnectedChangesNothing();
    void clearedWithTheNetworkRead();

    // The latest published versions.
    void latestVersions_data();
    void latestVersions();
    void newReadCancelsTheFetch_data();
    void newReadCancelsTheFetch();
    void disconnectCancelsTheFetch();

    // The boot-load request.
    void bootloadFrame_data();
    void bootloadFrame();
    void bootloadGuards();
    void bootloadRefused();

private:
    // Looks up a child control of the window by object name.
    template <typename T> T *w(const QString &name) const { return control<T>(window.get(), name); }
    QString text(const QString &name) const { return w<QLabel>(name)->text(); }
    bool enabled(const QString &name) const { return w<QWidget>(name)->isEnabled(); }
    QString status() const { return text(QStringLiteral("lblMemoryBlock")); }
    // Returns null if the tab's widget is not a FirmwarePage.
    FirmwarePage *page() const { return qobject_cast<FirmwarePage *>(window->page(Tab::FirmwareVersions)); }
    // The simulated unit's firmware state; tests set its reply bytes before a read.
    FirmwareArea &unit() const { return sim->area<FirmwareArea>(); }
    bool tabEnabled(int i) const { return window->tabs()->tabBar()->isTabEnabled(i); }
    void click(const QString &button) { QTest::mouseClick(w<QPushButton>(button), Qt::LeftButton); }
    void connectToSim();
    // Connects, reads the network settings (write permission) and shows the tab.
    void openPage();
    void readFirmware();
    // An HTTPS server that the fetch goes to from now on.
    TestHttpsServer &serve(const char *cert, const QByteArray &response);

    // Kept until cleanup so that its request and close counters can be read after serve() returns.
    std::unique_ptr<TestHttpsServer> server;
};

void TestFirmwarePage::initTestCase()
{
    QVERIFY2(QSslSocket::supportsSsl(), "no TLS backend: Qt's OpenSSL plugin needs libssl3");
}

void TestFirmwarePage::init()
{
    // No fetch leaves the process unless a test serves the document itself.
    qputenv(kVersionsHostVariable, "");
    // A window that fails to open fails init, and the test slot is skipped.
    QVERIFY(openWindow());
    // The CA goes onto the page's own download control, which exists only once the window is open.
    page()->NetGrab1().setTrustedCaCertificates(testCa());
}

void TestFirmwarePage::cleanup()
{
    closeWindow();
    server.reset();
    qunsetenv(kVersionsHostVariable);
    // A test that fails during a read may leave the busy cursor set; restoring it keeps later
    // BusyCursor::isSet checks meaningful.
    BusyCursor::restore();
}

void TestFirmwarePage::connectToSim()
{
    w<QLineEdit>("txtCurrentIPAddress")->setText(QStringLiteral("127.0.0.1"));
    w<QLineEdit>("txtCurrentPort")->setText(QString::number(sim->port()));
    click(QStringLiteral("cmdConnect"));
    QTRY_VERIFY2(enabled("cmdReadNetworkSettings"), "the window did not connect within 5 s");
    // Both sides must see the connection: the window enables the network read, and the unit
    // reports a client.
    QTRY_VERIFY2(sim->hasClient(), "the unit saw no connection within 5 s");
}

void TestFirmwarePage::openPage()
{
    connectToSim();
    {
        // The watchdog lives only while the click's read runs, and aborts the test if that read
        // hangs.
        Watchdog dog(20000, "the network read did not return");
        click(QStringLiteral("cmdReadNetworkSettings"));
    }
    QCOMPARE(status(), QStringLiteral("Reading memory complete."));
    // The firmware tab is hidden by default and is shown and selected here.
    window->setTabShown(Tab::FirmwareVersions, true);
    window->tabs()->setCurrentIndex(int(Tab::FirmwareVersions));
    QVERIFY(enabled("fraFirmwareUpdate"));
    QVERIFY(enabled("cmdGetUnitFirmware"));
    // After this, payloads() holds only what the firmware page sends.
    sim->clearReceived();
}

void TestFirmwarePage::readFirmware()
{
    // The click returns only after the read ends; the watchdog guards against a hang.
    Watchdog dog(20000, "the firmware read did not return");
    click(QStringLiteral("cmdGetUnitFirmware"));
}

TestHttpsServer &TestFirmwarePage::serve(const char *cert, const QByteArray &response)
{
    const QByteArray name(cert);
    // Replaces and destroys any earlier server, then points the page's next fetch at the new one.
    server = std::make_unique<TestHttpsServer>(name + ".pem", name + ".key", response);
    qputenv(kVersionsHostVariable, server->host().toUtf8());
    return *server;
}

// ---- The codec -------------------------------------------------------------------

void TestFirmwarePage::firmwareInfo_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("version");
    // The code is the first three hex digits, "3A9". Bytes 5 to 7 (01 04 03) print in decimal and
    // are joined without dots, giving "143".
    QTest::newRow("1, 4, 3") << hex("3A 91 02 00 01 04 03") << "3A9" << "143";
    // 0x0A prints as "10", so 1, 10, 2 become "1102".
    QTest::newRow("no dots: 1, 10, 2") << hex("3D 30 00 00 01 0A 02") << "3D3" << "1102";
    QTest::newRow("no dots: 2, 0, 15") << hex("3D 1F FF FF 02 00 0F") << "3D1" << "2015";
    // The code uses only the first three digits; each 0xFF version byte prints as 255.
    QTest::newRow("code from the first three digits only") << hex("3A BF 00 00 FF FF FF") << "3AB" << "255255255";
    QTest::newRow("more bytes than needed") << hex("3A 51 00 00 01 02 03 04") << "3A5" << "123";
    // Seven bytes are needed; six give no value at all.
    QTest::newRow("six bytes: no firmware info") << hex("3A 91 02 00 01 04") << "" << "";
}

void TestFirmwarePage::firmwareInfo()
{
    QFETCH(QByteArray, data);
    QFETCH(QString, code);
    QFETCH(QString, version);
    const std::optional<FirmwareInfo> info = decodeFirmwareInfo(data);
    QCOMPARE(info.has_value(), !code.isEmpty());
    if (info) {
        QCOMPARE(info->code, code);
        QCOMPARE(info->version, version);
    }
}

void TestFirmwarePage::modelCaptions_data()
{
    QTest::addColumn<QString>("display");
    QTest::addColumn<QString>("relay");
    QTest::addColumn<QString>("caption");
    const char *relay[] = {"3A9", "3AB", "3A1", "3A3", "3A5"};
    // One row per display code, with one caption for each relay code in the order of relay[].
    const struct {
        const char *display;
        const char *captions[5];
    } table[] = {
        {"3D1", {"VXB 610SN", "VXB 620SN", "VXA 610SN", "VXA 620SN", "-"}},
        {"3D3", {"VXC 610SN", "VXC 620SN", "VXD 610SN", "VXD 620SN", "VXD 630SN"}},
        {"3D9", {"VXB 610S", "VXB 620S", "VXA 610S", "VXA 620S", "-"}},
        {"3DB", {"VXC 610S", "VXC 620S", "VXD 610S", "VXD 620S", "-"}},
    };
    for (const auto &row : table)
        for (int i = 0; i < 5; ++i)
            QTest::addRow("%s/%s", row.display, relay[i]) << row.display << relay[i] << row.captions[i];
    QTest::newRow("display code not in the table") << "3D0" << "3A9" << "-";
    QTest::newRow("relay code not in the table") << "3D3" << "3A0" << "-";
    QTest::newRow("codes compare case-sensitively") << "3d3" << "3a5" << "-";
    // The pairing matters: a relay code in the display position matches no row.
    QTest::newRow("codes swapped") << "3A9" << "3D1" << "-";
    QTest::newRow("nothing read") << "" << "" << "-";
}

void TestFirmwarePage::modelCaptions()
{
    QFETCH(QString, display);
    QFETCH(QString, relay);
    QFETCH(QString, caption);
    QCOMPARE(modelCaption(display, relay), caption);
}

void TestFirmwarePage::serialAndKey_data()
{
    QTest::addColumn<QString>("model");
    QTest::addColumn<QByteArray>("serial");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<Key>("key");
    // The letters V and X are no hex digits: the first key byte is 0.
    QTest::newRow("nine-letter model") << "VXB 610SN" << hex("12345678") << "VXB6045678" << Key{0x00, 0xB6, 0x04, 0x56};
    // Letters 5 and 7 of a model are the first and last digit of its number.
    QTest::newRow("eight-letter model") << "VXA 620S" << hex("0010A0B0") << "VXA600A0B0" << Key{0x00, 0xA6, 0x00, 0xA0};
    // Hex letters in the serial stay upper case. The last five digits "DEF01" follow the model's
    // letters, and the key pairs after the first are D6, 0D and EF.
    QTest::newRow("hex letters in the serial") << "VXD 630SN" << hex("ABCDEF01") << "VXD60DEF01"
                                               << Key{0x00, 0xD6, 0x0D, 0xEF};
    // Six characters: the fourth pair is empty and counts 0; "-" counts 0.
    QTest::newRow("unknown model") << "-" << hex("12345678") << "-45678" << Key{0x04, 0x56, 0x78, 0x00};
    // Four serial bytes are needed; three give no caption and no key.
    QTest::newRow("three bytes: no serial") << "VXB 610SN" << hex("123456") << "" << Key{};
}

void TestFirmwarePage::serialAndKey()
{
    QFETCH(QString, model);
    QFETCH(QByteArray, serial);
    QFETCH(QString, caption);
    QFETCH(Key, key);
    const std::optional<QString> made = serialCaption(model, serial);
    QCOMPARE(made.has_value(), !caption.isEmpty());
    if (!made)
        return;
    QCOMPARE(*made, caption);
    // The key is read from the caption two characters at a time. A first pair of non-hex letters
    // counts 0, as in every modelled row.
    QCOMPARE(bootloadKey(caption), key);
    // The expected payload is 0xFA 0x15, the four key bytes, then 0x01.
    QCOMPARE(enterBootloaderPayload(0xFA, key), hex("FA 15") + keyBytes(key) + hex("01"));
}

// ---- The read --------------------------------------------------------------------

void TestFirmwarePage::readShowsTheUnit_data()
{
    QTest::addColumn<QByteArray>("relay");   // identity and version bytes
    QTest::addColumn<QByteArray>("display");
    QTest::addColumn<QByteArray>("serial");
    QTest::addColumn<QStringList>("shown"); // relay version, display version, type, serial

    // Each row holds 4 identity bytes followed by 3 version bytes; the test splits them with
    // left(4) and mid(4).
    QTest::newRow("VXB 610SN") << hex("3A910200 010403") << hex("3D110000 02000F") << hex("12345678")
                               << QStringList{"143", "2015", "VXB 610SN", "VXB6045678"};
    // Three zero bytes print as "000".
    QTest::newRow("VXD 630SN") << hex("3A51FFFF 010A02") << hex("3D30ABCD 000000") << hex("CAFEBABE")
                               << QStringList{"1102", "000", "VXD 630SN", "VXD60EBABE"};
    // A code pair with no entry in the model table shows "-". The serial caption is then "-" plus
    // the last five digits of "00000001".
    QTest::newRow("3D1 with 3A5 is no model") << hex("3A500000 010000") << hex("3D100000 010000") << hex("00000001")
                                              << QStringList{"100", "100", "-", "-00001"};
    // Bytes of value 0x10 must reach the decoder unchanged. Each prints as 16, giving "161616" and
    // "16116", and code "101" pairs with no model.
    QTest::newRow("DLE bytes in every reply") << hex("10101010 101010") << hex("3D310000 100110") << hex("10101010")
                                              << QStringList{"161616", "16116", "-", "-01010"};
}

void TestFirmwarePage::readShowsTheUnit()
{
    QFETCH(QByteArray, relay);
    QFETCH(QByteArray, display);
    QFETCH(QByteArray, serial);
    QFETCH(QStringList, shown);
    unit().relayIdentity = relay.left(4);
    unit().relayVersion = relay.mid(4);
    unit().displayIdentity = display.left(4);
    unit().displayVersion = display.mid(4);
    unit().serialNumber = serial;
    openPage();
    QStringList lines;
    const QObject hook; // ends the recording with this test
    // The status is recorded each time the unit receives a request, which captures the line shown
    // before each step.
    connect(sim.get(), &SimulatedUnit::requestReceived, &hook, [&] { lines.append(status()); });
    readFirmware();

    // The three steps, in order: relay version, display version, serial number.
    QCOMPARE(payloads(), (QList<QByteArray>{hex("FA 28"), hex("FB 28"), hex("FA 21")}));
    QCOMPARE(lines, (QStringList{"Reading Relay Version", "Reading Display Version", "Reading Serial Number"}));
    QCOMPARE(status(), QStringLiteral("Reading Unit Firmware Complete"));
    QCOMPARE(text("lblRelayVersion"), shown[0]);
    QCOMPARE(text("lblDisplayVersion"), shown[1]);
    QCOMPARE(text("lblType"), shown[2]);
    QCOMPARE(text("lblSerialNo"), shown[3]);
    // Each code is the first three hex digits of the identity, in upper case.
    QCOMPARE(page()->RelayFirmwareCode(), QString::fromLatin1(relay.toHex().toUpper().left(3)));
    QCOMPARE(page()->DisplayFirmwareCode(), QString::fromLatin1(display.toHex().toUpper().left(3)));

    // Unlocked as it was, the frame's labels enabled, the boot-load request offered.
    for (const char *name : {"cmdGetUnitFirmware", "cmdResetEthernet", "cmdHelp", "cmdRelayBootload", "Label10",
                             "Label7", "Label13", "Label17", "Label11", "Label12", "lblSerialNo"})
        QVERIFY2(enabled(name), name);
    QVERIFY(tabEnabled(0) && tabEnabled(int(Tab::FirmwareVersions)));
    // The busy cursor is cleared once the read ends.
    QVERIFY(!BusyCursor::isSet());

    // No host is configured here: the fetch fails cleanly, from the event loop.
    QCOMPARE(text("Label8"), QString());
    QTRY_COMPARE_WITH_TIMEOUT(status(), kRemoteDownloadFailed, 5000);
    // A failed fetch beeps once and leaves the latest captions at "-".
    QCOMPARE(prompts->beeps, 1);
    QCOMPARE(text("lblRelayLatest"), QStringLiteral("-"));
    QCOMPARE(text("lblDisplayLatest"), QStringLiteral("-"));
    // The fetch failure leaves the serial caption as read.
    QCOMPARE(text("lblSerialNo"), shown[3]);
}

void TestFirmwarePage::readLocksTheWindow()
{
    openPage();
    // The serial is set after openPage and takes effect with the next read.
    unit().serialNumber = hex("12345678");
    readFirmware(); // the boot-load button is offered from here on
    QVERIFY(enabled("cmdRelayBootload"));
    QStringList unlocked;
    const QObject hook;
    // Records anything found unlocked while each request is in flight: a button, a tab, or the
    // missing busy cursor. The list must stay empty.
    connect(sim.get(), &SimulatedUnit::requestReceived, &hook, [&] {
        for (const char *name : {"cmdGetUnitFirmware", "cmdRelayBootload", "cmdResetEthernet", "cmdHelp"})
            if (enabled(QString::fromLatin1(name)))
                unlocked.append(QString::fromLatin1(name));
        for (int i = 0; i < kTabCount; ++i)
            if (tabEnabled(i))
                unlocked.append(QStringLiteral("tab %1").arg(i));
        if (!BusyCursor::isSet())
            unlocked.append(QStringLiteral("cursor"));
        // The captions were blanked as the read began.
        if (payloads().size() == 1)
            for (const QString &caption : kCaptions)
                if (text(caption) != QStringLiteral("-"))
                    unlocked.append(caption);
    });
    // Clearing first makes payloads().size() == 1 pick out the first request of this read.
    sim->clearReceived();
    readFirmware();
    QCOMPARE(payloads().size(), 3);
    QCOMPARE(unlocked, QStringList());
}

void TestFirmwarePage::failedStep_data()
{
    QTest::addColumn<int>("step");
    QTest::addColumn<StepFault>("fault");
    const char *steps[] = {"relay version", "display version", "serial number"};
    // Each step gets a short-reply row and a denied row.
    for (int step = 0; step < 3; ++step) {
        QTest::addRow("%s: short reply", steps[step]) << step << StepFault::ShortReply;
        QTest::addRow("%s: denied", steps[step]) << step << StepFault::Denied;
    }
    // Only the display step gets a silent row.
    QTest::newRow("display version: no reply") << 1 << StepFault::Silent;
}

void TestFirmwarePage::failedStep()
{
    QFETCH(int, step);
    QFETCH(StepFault, fault);
    // A short reply timeout keeps the silent row from waiting long.
    w<QLineEdit>("txtTimeout")->setText(kReplyTimeout);
    // The first read's fetch must reach this server, so that the later check can prove the failed
    // read sent no second request.
    TestHttpsServer &versions = serve("server", httpResponse(200, "OK", versionDocument()));
    openPage();
    readFirmware(); // a VXB 610SN: codes 3A9 and 3D1
    QTRY_COMPARE_WITH_TIMEOUT(versions.requests.size(), 1, 5000);
    // The first fetch must finish before the unit changes, so it cannot overwrite the failed
    // read's status.
    QTRY_VERIFY2_WITH_TIMEOUT(!page()->NetGrab1().Busy(), "the first fetch did not end within 5 s", 5000);

    // Now a VXD 630SN whose answer to one step fails.
    unit().relayIdentity = hex("3A510000");
    unit().displayIdentity = hex("3D330000");
    if (fault == StepFault::ShortReply) {
        // Drops the last byte of the chosen step's reply.
        QByteArray &bytes = step == 0 ? unit().relayVersion : step == 1 ? unit().displayVersion : unit().serialNumber;
        bytes.chop(1);
    } else {
        const QByteArray stepPayloads[] = {hex("FA 28"), hex("FB 28"), hex("FA 21")};
        // The fault fires only on the request whose payload starts with this step's prefix.
        sim->addFault({.kind = fault == StepFault::Denied ? FaultKind::Deny : FaultKind::Silence,
                       .match = SimulatedUnit::startingWith(stepPayloads[step])});
    }
    sim->clearReceived();
    prompts->clear();
    readFirmware();

    // The read stops at the failed step, so exactly step + 1 requests are sent.
    QCOMPARE(payloads().size(), step + 1);
    const QString lines[] = {"Reading Relay Version", "Reading Display Version", "Reading Serial Number"};
    QCOMPARE(status(), failedLine(lines[step], fault == StepFault::Silent   ? FaultKind::Silence
                                               : fault == StepFault::Denied ? FaultKind::Deny
                                                                            : FaultKind::BadReply));
    // Only steps before the failure fill their captions. The type needs both codes, so it appears
    // only when the serial step fails.
    QCOMPARE(text("lblRelayVersion"), step > 0 ? QStringLiteral("143") : QStringLiteral("-"));
    QCOMPARE(text("lblDisplayVersion"), step > 1 ? QStringLiteral("2015") : QStringLiteral("-"));
    QCOMPARE(text("lblType"), step > 1 ? QStringLiteral("VXD 630SN") : QStringLiteral("-"));
    for (const char *caption : {"lblSerialNo", "lblRelayLatest", "lblDisplayLatest"})
        QCOMPARE(text(caption), QStringLiteral("-"));
    // A code keeps its last value until its own read succeeds.
    QCOMPARE(page()->RelayFirmwareCode(), step > 0 ? QStringLiteral("3A5") : QStringLiteral("3A9"));
    QCOMPARE(page()->DisplayFirmwareCode(), step > 1 ? QStringLiteral("3D3") : QStringLiteral("3D1"));
    // Only a denial raises a prompt.
    QCOMPARE(prompts->texts(), fault == StepFault::Denied ? QStringList{"Denied due to privilege settings"}
                                                          : QStringList{});

    // Unlocked, no boot-load key, and no fetch.
    for (const char *name : {"cmdGetUnitFirmware", "cmdResetEthernet", "cmdHelp"})
        QVERIFY2(enabled(name), name);
    QVERIFY(tabEnabled(0));
    QVERIFY(!enabled("cmdRelayBootload"));
    QVERIFY(!page()->NetGrab1().Busy());
    // 200 ms with no second request and the status unchanged shows that a failed read starts no
    // fetch and does not beep.
    QTest::qWait(200);
    QCOMPARE(versions.requests.size(), 1);
    QCOMPARE(status(), failedLine(lines[step], fault == StepFault::Silent   ? FaultKind::Silence
                                               : fault == StepFault::Denied ? FaultKind::Deny
                                                                            : FaultKind::BadReply));
    QCOMPARE(prompts->beeps, 0);
}

void TestFirmwarePage::withoutWritePermission()
{
    connectToSim();
    QVERIFY(!window->LoggedIn());
    QVERIFY(!enabled("cmdGetUnitFirmware"));
    {
        Watchdog dog(20000, "the firmware read did not return");
        // The slot is called directly because the button is disabled without write permission; the
        // read still runs and shows the type.
        page()->cmdGetUnitFirmware_Click();
    }
    QCOMPARE(text("lblType"), QStringLiteral("VXB 610SN"));
    // The read restores the controls to their earlier, locked state.
    QVERIFY(!enabled("cmdGetUnitFirmware"));
    QVERIFY(!enabled("cmdResetEthernet"));
    QVERIFY(enabled("cmdHelp"));
    // Tabs 0 to 5 are enabled again after the read.
    for (int i = 0; i < 6; ++i)
        QVERIFY2(tabEnabled(i), qPrintable(QString::number(i)));
    // The hidden tabs stay hidden and out of reach.
    QVERIFY(!tabEnabled(int(Tab::FirmwareVersions)));
    QVERIFY(!window->tabs()->tabBar()->isTabVisible(int(Tab::FirmwareVersions)));
}

void TestFirmwarePage::notConnectedChangesNothing()
{
    openPage();
    readFirmware();
    // Waiting for the fetch to fail keeps it from changing the captions later.
    QTRY_COMPARE_WITH_TIMEOUT(status(), kRemoteDownloadFailed, 5000);
    QStringList before;
    for (const QString &caption : kCaptions)
        before.append(text(caption));

    // The link is gone, but the window has not noticed yet.
    window->link().close();
    // The window still thinks it is connected, so each guard must notice the closed link on its
    // own.
    QVERIFY(!window->Disconnected());
    sim->clearReceived();
    prompts->clear();
    click(QStringLiteral("cmdGetUnitFirmware"));
    QCOMPARE(status(), QStringLiteral("Not connected"));
    // Clears the status so the next check proves the boot-load click wrote "Not connected" again.
    window->setMemoryStatus(QString());
    click(QStringLiteral("cmdRelayBootload"));
    QCOMPARE(status(), QStringLiteral("Not connected"));

    QStringList after;
    for (const QString &caption : kCaptions)
        after.append(text(caption));
    QCOMPARE(after, before);
    QVERIFY(prompts->shown.isEmpty());
    QVERIFY(!page()->NetGrab1().Busy());
    QTest::qWait(50);
    // After 50 ms the unit has received nothing from either click.
    QVERIFY(sim->received().isEmpty());
    QVERIFY(enabled("cmdGetUnitFirmware"));
    QVERIFY(tabEnabled(0));
}

void TestFirmwarePage::clearedWithTheNetworkRead()
{
    TestHttpsServer &stalled = serve("server", httpResponse(200, "OK", versionDocument()));
    // The stall keeps the fetch running while the network read takes place.
    stalled.behaviour = TestHttpsServer::Behaviour::PartialThenStall;
    openPage();
    readFirmware();
    QTRY_COMPARE_WITH_TIMEOUT(stalled.requests.size(), 1, 5000);
    QCOMPARE(text("lblType"), QStringLiteral("VXB 610SN"));
    window->tabs()->setCurrentIndex(0);
    {
        Watchdog dog(20000, "the network read did not return");
        click(QStringLiteral("cmdReadNetworkSettings"));
    }
    // The network read resets all six firmware captions and withdraws the boot-load request.
    for (const QString &caption : kCaptions)
        QCOMPARE(text(caption), QStringLiteral("-"));
    QVERIFY(!enabled("cmdRelayBootload"));
    QVERIFY(enabled("cmdGetUnitFirmware"));
    // The fetch that would have filled the latest captions is dropped.
    QVERIFY(!page()->NetGrab1().Busy());
    QTRY_VERIFY2_WITH_TIMEOUT(stalled.closedByClient == 1, "the fetch's connection stayed open for 5 s", 5000);
    // Dropping the fetch makes no beep.
    QCOMPARE(prompts->beeps, 0);
}

// ---- The latest published versions ------------------------------------------------

void TestFirmwarePage::latestVersions_data()
{
    // An empty cert means no server is started and the host variable stays empty.
    QTest::addColumn<QByteArray>("cert"); // empty: no host configured
    QTest::addColumn<QByteArray>("response");
    QTest::addColumn<QByteArray>("relay");
    QTest::addColumn<QByteArray>("display");
    // An empty relayLatest means the fetch must fail.
    QTest::addColumn<QString>("relayLatest"); // empty: the fetch fails
    QTest::addColumn<QString>("displayLatest");

    const QByteArray doc = versionDocument();
    const QByteArray ok = httpResponse(200, "OK", doc);
    // Only the identities vary; the version and serial bytes are the unit's defaults.
    const QByteArray vxb = hex("3A910000"), vxd = hex("3A510000");
    const QByteArray d1 = hex("3D110000"), d3 = hex("3D330000"), d9 = hex("3D990000");
    QTest::newRow("3A9 and 3D1") << QByteArray("server") << ok << vxb << d1 << "1.90" << "2.10";
    QTest::newRow("3A5 takes field 14") << QByteArray("server") << ok << vxd << d3 << "1.50" << "2.30";
    // A display code with no field shows "-" while the relay version is still filled.
    QTest::newRow("3D9 is not listed") << QByteArray("server") << ok << vxb << d9 << "1.90" << "-";
    QTest::newRow("markup-like text in the relay field is no version")
        << QByteArray("server") << httpResponse(200, "OK", QByteArray(doc).replace("3A9=1.90", "3A9=1&amp;2"))
        << vxb << d1 << "" << "";
    QTest::newRow("plain-text page with enough blanks")
        << QByteArray("server")
        << httpResponse(200, "OK", "Welcome to the guest network of this building. Please accept the terms of use "
                                   "before you go on to any other page.\r\n")
        << vxb << d1 << "" << "";
    QTest::newRow("404") << QByteArray("server") << httpResponse(404, "Not Found", doc) << vxb << d1 << "" << "";
    QTest::newRow("HTML page") << QByteArray("server")
                               << httpResponse(200, "OK", "<html><body><h1>Please sign in</h1> to use this "
                                                          "network before you go on to any other page.</body></html>")
                               << vxb << d1 << "" << "";
    QTest::newRow("too few fields") << QByteArray("server") << httpResponse(200, "OK", "3A9=1.90 3D1=2.10") << vxb
                                    << d1 << "" << "";
    // The body is larger than the parser's cap.
    QTest::newRow("over 64 KiB") << QByteArray("server")
                                 << httpResponse(200, "OK", doc + QByteArray(kMaxVersionListBytes, '\n')) << vxb << d1
                                 << "" << "";
    QTest::newRow("untrusted certificate") << QByteArray("untrusted") << ok << vxb << d1 << "" << "";
    QTest::newRow("no host configured") << QByteArray() << ok << vxb << d1 << "" << "";
}

void TestFirmwarePage::latestVersions()
{
    QFETCH(QByteArray, cert);
    QFETCH(QByteArray, response);
    QFETCH(QByteArray, relay);
    QFETCH(QByteArray, display);
    QFETCH(QString, relayLatest);
    QFETCH(QString, displayLatest);
    // Null when the row starts no server.
    TestHttpsServer *versions = cert.isEmpty() ? nullptr : &serve(cert.constData(), response);
    unit().relayIdentity = relay;
    unit().displayIdentity = display;
    openPage();
    // The caption reads "Spare" before the read, which then clears it.
    QCOMPARE(text("Label8"), QStringLiteral("Spare"));
    readFirmware();
    QCOMPARE(text("Label8"), QString());
    // The read starts the fetch and returns while it is still running.
    QVERIFY(page()->NetGrab1().Busy());
    QTRY_VERIFY2_WITH_TIMEOUT(!page()->NetGrab1().Busy(), "the fetch did not end within 5 s", 5000);

    for (const char *caption : {"lblRelayLatest", "lblDisplayLatest"})
        QCOMPARE(w<QLabel>(caption)->textFormat(), Qt::PlainText);
    if (relayLatest.isEmpty()) {
        QCOMPARE(status(), kRemoteDownloadFailed);
        QCOMPARE(text("lblRelayLatest"), QStringLiteral("-"));
        QCOMPARE(text("lblDisplayLatest"), QStringLiteral("-"));
        QCOMPARE(prompts->beeps, 1);
        // An untrusted server must receive no request at all.
        if (cert == "untrusted")
            QVERIFY2(versions->requests.isEmpty(), "a request reached a server whose certificate is not trusted");
    } else {
        // The body size is the response minus its headers and the four-byte blank line that ends
        // them.
        const qsizetype bytes = response.size() - response.indexOf("\r\n\r\n") - 4;
        // The status is the download summary, using the control's own Duration.
        QCOMPARE(status(), downloadSummary(bytes, page()->NetGrab1().Duration()));
        // The byte count is grouped by the default locale.
        QVERIFY2(status().startsWith(QLocale().toString(bytes) + QStringLiteral(" bytes")), qPrintable(status()));
        QCOMPARE(text("lblRelayLatest"), relayLatest);
        QCOMPARE(text("lblDisplayLatest"), displayLatest);
        QCOMPARE(prompts->beeps, 0);
        QCOMPARE(versions->requests.size(), 1);
        QVERIFY(versions->requests.first().startsWith("GET /norvantaversions/ HTTP/1.1\r\n"));
    }
    // The captions read from the unit are left alone.
    QCOMPARE(text("lblType"), modelCaption(page()->DisplayFirmwareCode(), page()->RelayFirmwareCode()));
    // "143" is the simulated unit's default relay version, untouched by the fetch.
    QCOMPARE(text("lblRelayVersion"), QStringLiteral("143"));
}

void TestFirmwarePage::newReadCancelsTheFetch_data()
{
    QTest::addColumn<bool>("secondReadFails");
    QTest::newRow("second read fetches again") << false;
    QTest::newRow("second read fails") << true;
}

void TestFirmwarePage::newReadCancelsTheFetch()
{
    QFETCH(bool, secondReadFails);
    TestHttpsServer &stalled = serve("server", httpResponse(200, "OK", versionDocument()));
    stalled.behaviour = TestHttpsServer::Behaviour::PartialThenStall;
    openPage();
    readFirmware();
    QTRY_COMPARE_WITH_TIMEOUT(stalled.requests.size(), 1, 5000);

    // The second read's fetch goes to a server that answers.
    auto first = std::move(server);
    serve("server", httpResponse(200, "OK", versionDocument()));
    if (secondReadFails)
        unit().relayVersion.chop(1);
    readFirmware();
    // In both cases the second read closes the first fetch's connection.
    QTRY_VERIFY2_WITH_TIMEOUT(first->closedByClient == 1, "the first fetch's connection stayed open for 5 s", 5000);
    if (secondReadFails) {
        QTest::qWait(100);
        QCOMPARE(status(), QStringLiteral("Reading Relay Version") + kUnexpectedReplyText);
        QCOMPARE(text("lblRelayLatest"), QStringLiteral("-"));
        // A failed read starts no fetch, so the answering server receives nothing.
        QVERIFY(server->requests.isEmpty());
    } else {
        QTRY_COMPARE_WITH_TIMEOUT(text("lblRelayLatest"), QStringLiteral("1.90"), 5000);
        QCOMPARE(text("lblDisplayLatest"), QStringLiteral("2.10"));
        QCOMPARE(server->requests.size(), 1);
    }
    QCOMPARE(prompts->beeps, 0);
}

void TestFirmwarePage::disconnectCancelsTheFetch()
{
    TestHttpsServer &stalled = serve("server", httpResponse(200, "OK", versionDocument()));
    stalled.behaviour = TestHttpsServer::Behaviour::PartialThenStall;
    openPage();
    readFirmware();
    QTRY_COMPARE_WITH_TIMEOUT(stalled.requests.size(), 1, 5000);
    QVERIFY(page()->NetGrab1().Busy());
    click(QStringLiteral("cmdDisconnect"));
    // Disconnecting cancels the fetch at once.
    QVERIFY(!page()->NetGrab1().Busy());
    QTRY_VERIFY2_WITH_TIMEOUT(stalled.closedByClient == 1, "the fetch's connection stayed open for 5 s", 5000);
    QTest::qWait(100);
    for (const QString &caption : kCaptions)
        QCOMPARE(text(caption), QStringLiteral("-"));
    // The cancelled fetch reports no failure and makes no beep.
    QVERIFY(status() != kRemoteDownloadFailed);
    QCOMPARE(prompts->beeps, 0);
    // After the disconnect the firmware frame and its controls are disabled.
    for (const char *name : {"cmdGetUnitFirmware", "cmdRelayBootload", "fraFirmwareUpdate", "Label10", "lblType"})
        QVERIFY2(!enabled(name), name);
}

// ---- The boot-load request ----------------------------------------------------------

void TestFirmwarePage::bootloadFrame_data()
{
    QTest::addColumn<QByteArray>("relay");
    QTest::addColumn<QByteArray>("display");
    QTest::addColumn<QByteArray>("serial");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<Key>("key");
    QTest::newRow("VXB 610SN") << hex("3A910200") << hex("3D110000") << hex("12345678") << "VXB6045678"
                               << Key{0x00, 0xB6, 0x04, 0x56};
    QTest::newRow("VXA 620S, DLE in the serial") << hex("3A310000") << hex("3D910000") << hex("0010A0B0")
                                                 << "VXA600A0B0" << Key{0x00, 0xA6, 0x00, 0xA0};
    // A key byte of 0x10 must be sent and received unchanged.
    QTest::newRow("a key byte that is DLE") << hex("3A510000") << hex("3D310000") << hex("00011000") << "VXD6011000"
                                            << Key{0x00, 0xD6, 0x01, 0x10};
    // "-DE010" splits into "-D", "E0", "10" and an empty pair, giving 0x0D, 0xE0, 0x10 and 0x00.
    QTest::newRow("unknown model") << hex("3A010000") << hex("3D310000") << hex("ABCDE010") << "-DE010"
                                   << Key{0x0D, 0xE0, 0x10, 0x00};
}

void TestFirmwarePage::bootloadFrame()
{
    QFETCH(QByteArray, relay);
    QFETCH(QByteArray, display);
    QFETCH(QByteArray, serial);
    QFETCH(QString, caption);
    QFETCH(Key, key);
    unit().relayIdentity = relay;
    unit().displayIdentity = display;
    unit().serialNumber = serial;
    openPage();
    readFirmware();
    QCOMPARE(text("lblSerialNo"), caption);
    // Waiting for the fetch to fail keeps its status line from landing during the boot-load.
    QTRY_COMPARE_WITH_TIMEOUT(status(), kRemoteDownloadFailed, 5000);

    sim->clearReceived();
    prompts->clear();
    // The first prompt is answered yes.
    prompts->answers = {true};
    QStringList unlocked;
    const QObject hook;
    // While the request is with the unit, the status must name it, and no control, tab or missing
    // cursor may show the window as unlocked.
    connect(sim.get(), &SimulatedUnit::requestReceived, &hook, [&] {
        QCOMPARE(status(), QStringLiteral("Sending Relay Bootload"));
        for (const char *name : {"cmdGetUnitFirmware", "cmdRelayBootload", "cmdResetEthernet", "cmdHelp"})
            if (enabled(QString::fromLatin1(name)))
                unlocked.append(QString::fromLatin1(name));
        if (tabEnabled(0))
            unlocked.append(QStringLiteral("tabs"));
        if (!BusyCursor::isSet())
            unlocked.append(QStringLiteral("cursor"));
    });
    {
        Watchdog dog(20000, "the boot-load request did not return");
        click(QStringLiteral("cmdRelayBootload"));
    }
    QCOMPARE(prompts->shown.size(), 1);
    QCOMPARE(prompts->shown.first().title, QStringLiteral("Relay Bootload"));
    // The prompt text names the serial caption the key was made from.
    QVERIFY2(prompts->shown.first().text.contains(caption), qPrintable(prompts->shown.first().text));
    QCOMPARE(payloads(), QList<QByteArray>{hex("FA 15") + keyBytes(key) + hex("01")});
    // The unit records the key it received.
    QCOMPARE(unit().bootloadKeys, QList<QByteArray>{keyBytes(key)});
    QCOMPARE(unlocked, QStringList());
    QCOMPARE(status(), QStringLiteral("Relay Bootload request accepted"));
    for (const char *name : {"cmdGetUnitFirmware", "cmdRelayBootload", "cmdResetEthernet", "cmdHelp"})
        QVERIFY2(enabled(name), name);
    QVERIFY(tabEnabled(0));
    QVERIFY(!BusyCursor::isSet());
}

void TestFirmwarePage::bootloadGuards()
{
    // Calls the slot directly, bypassing a disabled button, and returns the number of prompts plus
    // requests. Zero means a guard stopped the click before it asked anything.
    const auto tryBootload = [this] {
        prompts->clear();
        prompts->answers = {true};
        sim->clearReceived();
        page()->cmdRelayBootload_Click();
        const qsizetype happened = prompts->shown.size() + sim->received().size();
        prompts->answers.clear();
        return happened;
    };

    // No serial number read yet.
    openPage();
    QVERIFY(!enabled("cmdRelayBootload"));
    QCOMPARE(tryBootload(), 0);

    // Answered No: nothing is sent.
    readFirmware();
    QTRY_COMPARE_WITH_TIMEOUT(status(), kRemoteDownloadFailed, 5000);
    QVERIFY(enabled("cmdRelayBootload"));
    prompts->clear();
    sim->clearReceived();
    // A marker status, so the check below proves that answering No wrote nothing.
    window->setMemoryStatus(QStringLiteral("before"));
    click(QStringLiteral("cmdRelayBootload"));
    QCOMPARE(prompts->shown.size(), 1);
    QVERIFY(sim->received().isEmpty());
    QCOMPARE(status(), QStringLiteral("before"));
    QVERIFY(enabled("cmdRelayBootload"));

    // The serial read failed.
    unit().serialNumber = hex("123456");
    readFirmware();
    QCOMPARE(status(), QStringLiteral("Reading Serial Number") + kUnexpectedReplyText);
    QVERIFY(!enabled("cmdRelayBootload"));
    QCOMPARE(tryBootload(), 0);

    // The link is lost while the question is open.
    unit().serialNumber = hex("12345678");
    readFirmware();
    QTRY_COMPARE_WITH_TIMEOUT(status(), kRemoteDownloadFailed, 5000);
    prompts->clear();
    prompts->answers = {true};
    // Closes the link while the question is open. The answer yes must then send nothing and report
    // "Not connected".
    prompts->whileAsking = [this] { window->link().close(); };
    sim->clearReceived();
    click(QStringLiteral("cmdRelayBootload"));
    prompts->whileAsking = nullptr;
    QCOMPARE(prompts->shown.size(), 1);
    QCOMPARE(status(), QStringLiteral("Not connected"));
    QTest::qWait(50);
    QVERIFY(sim->received().isEmpty());
    click(QStringLiteral("cmdDisconnect"));
    // A fresh connection for the remaining case.
    openPage();

    // Read on an earlier connection.
    readFirmware();
    QVERIFY(enabled("cmdRelayBootload"));
    click(QStringLiteral("cmdDisconnect"));
    // A disconnect withdraws the boot-load request.
    QVERIFY(!enabled("cmdRelayBootload"));
    QCOMPARE(tryBootload(), 0);
    sim->clearReceived();
    openPage();
    // The new connection's read of the network settings resets the serial caption, so the key from
    // the earlier connection cannot be used.
    QCOMPARE(text("lblSerialNo"), QStringLiteral("-"));
    QVERIFY(!enabled("cmdRelayBootload"));
    QCOMPARE(tryBootload(), 0);
}

void TestFirmwarePage::bootloadRefused()
{
    openPage();
    readFirmware();
    QTRY_COMPARE_WITH_TIMEOUT(status(), kRemoteDownloadFailed, 5000);
    prompts->clear();
    prompts->answers = {true};
    // A Deny fault with no match given; the boot-load request is refused.
    sim->addFault({FaultKind::Deny});
    {
        Watchdog dog(20000, "the boot-load request did not return");
        click(QStringLiteral("cmdRelayBootload"));
    }
    QCOMPARE(status(), QStringLiteral("Sending Relay Bootload") + kDeniedText);
    // A refused request leaves no key recorded by the unit.
    QVERIFY(unit().bootloadKeys.isEmpty());
    for (const char *name : {"cmdGetUnitFirmware", "cmdRelayBootload", "cmdHelp"})
        QVERIFY2(enabled(name), name);
    QVERIFY(tabEnabled(0));
}

// QTEST_MAIN supplies main(), and the moc include serves the Q_OBJECT class declared in this file.
QTEST_MAIN(TestFirmwarePage)
#include "tst_firmwarepage.moc"
