// The TCP Port Privileges page: the read and write orders as seen from each
// control port, the rights that decide what is shown, enabled and written,
// and the refusals; driven through the real window against the simulated unit.
#include "app/frmmainform.h"
#include "link/unitlink.h"
#include "settings/privilegecodec.h"
#include "settings/privilegespage.h"
#include "sim/networkhandlers.h"
#include "sim/securitydemo.h"
#include "sim/simulatedunit.h"
#include "support/controls.h"
#include "support/recordingprompts.h"
#include "support/replytimeout.h"
#include "support/watchdog.h"
#include "support/windowfixture.h"
#include "ui/busycursor.h"
#include "ui/transaction.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include <memory>

using Fault = SimulatedUnit::Fault;
using FaultKind = SimulatedUnit::FaultKind;
using SimProcessor = SimulatedUnit::Processor;

namespace {

// Base address of the privilege records in each processor's memory. Each port has a two-byte
// record, the bits followed by 0xFF, so port A sits at 0x03E0, B at 0x03E2 and C at 0x03E4.
constexpr quint16 kRecords = 0x03E0;

// Reads the big-endian address in payload bytes 2 and 3, so the caller must supply at least four
// bytes; for bytes 81 12 03 E2 the result is 0x03E2.
quint16 addressOf(const QByteArray &payload)
{
    return quint16((quint8(payload.at(2)) << 8) | quint8(payload.at(3)));
}

// The size check runs first, so addressOf never reads a short frame; the address must fall on one
// of the three records, 0x03E0 up to 0x03E5.
bool isPrivilegeRequest(const QByteArray &payload)
{
    return payload.size() >= 5 && addressOf(payload) >= kRecords && addressOf(payload) < kRecords + 6;
}

// "R A" for a read of relay port A, "D B" of display port B,, "W D C 2B" for a write of display port C.
QString describe(const QByteArray &p, quint8 relay)
{
    // Any processor byte other than the link's relay address counts as the display, so the letter
    // depends on the relay address passed in.
    const QString processor = quint8(p.at(0)) == relay ? QStringLiteral("R") : QStringLiteral("D");
    // Each record is two bytes wide, so halving the offset gives the port: 0x03E4 - 0x03E0 = 4,
    // and 4 / 2 = 2, which gives 'C'.
    const QChar port = QLatin1Char(char('A' + (addressOf(p) - kRecords) / 2));
    // A command byte of 0x11 takes the read branch; every other command byte must have the write
    // shape checked below.
    if (quint8(p.at(1)) == 0x11) {
        // Every record is read as its two bytes.
        return quint8(p.at(4)) == 2 ? QStringLiteral("%1 %2").arg(processor, port) : QStringLiteral("bad read");
    }
    // A write must be exactly seven bytes, with length 2, one bits byte at index 5 and the 0xFF
    // filler at index 6; anything else shows up as "bad write" in the request list and fails the
    // comparison.
    if (p.size() != 7 || quint8(p.at(4)) != 2 || quint8(p.at(6)) != 0xFF)
        return QStringLiteral("bad write");
    // The bits print as two upper-case hex digits, so a relay write of 0x0F to port B reads "W R B
    // 0F".
    return QStringLiteral("W %1 %2 %3").arg(processor, port).arg(quint8(p.at(5)), 2, 16, QLatin1Char('0')).toUpper();
}

// Port numbers are 1-based here: 1 gives "A" and 3 gives "C".
QString letter(int port)
{
    return QString(QLatin1Char(char('A' + port - 1)));
}

} // namespace

// Drives the page through the real main window and the simulated unit from WindowFixture. Widget
// names encode position: base is 100 for the relay or 200 for the display plus 10 times the port,
// so 120 is relay port B; chkPriv_<base+bit> is one bit, lblPrivByte_<base> the byte computed from
// the ticked boxes and lblPrivByte_<1000+base> the byte as read.
class TestPrivileges : public QObject, public WindowFixture
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void orders_data();
    void orders();
    void writePlanSkipsWhatWasNotRead();

    void readAndWriteFromEachPort_data();
    void readAndWriteFromEachPort();
    void ownRights_data();
    void ownRights();
    void repeatedReadFollowsWriteOther();
    void writeOtherTicksReadOther();
    void reReadShowsWhatTheUnitHolds_data();
    void reReadShowsWhatTheUnitHolds();
    void clickElsewhereAddsNoBit();
    void failedReReadWritesNothing_data();
    void failedReReadWritesNothing();
    void writeKeepsThePortOfTheRead_data();
    void writeKeepsThePortOfTheRead();
    void refusals_data();
    void refusals();
    void failures_data();
    void failures();
    void buttonsLockedWhileRunning();
    void disconnectClears();
    void demoUnit();

private:
    // Looks a control up by object name below the window through the fixture's control helper.
    template <typename T> T *w(const QString &name) const { return control<T>(window.get(), name); }
    // qobject_cast yields null if the privileges tab is not a PrivilegesPage, so callers depend on
    // it being one.
    PrivilegesPage *page() const { return qobject_cast<PrivilegesPage *>(window->page(Tab::TcpPortPrivileges)); }
    // The status line where the page reports each step and its outcome.
    QString status() const { return w<QLabel>("lblMemoryBlock")->text(); }
    // index is a group base for the computed byte, or 1000 plus the base for the byte as read,
    // which shows "-" for a group that was not read.
    QString label(int index) const { return w<QLabel>(QStringLiteral("lblPrivByte_%1").arg(index))->text(); }
    // index is the group base plus the bit number 0 to 7: 213 is display port A, bit 3.
    QCheckBox *box(int index) const { return w<QCheckBox>(QStringLiteral("chkPriv_%1").arg(index)); }
    bool enabled(const QString &name) const { return w<QWidget>(name)->isEnabled(); }
    // Sends a real left click, so a disabled button ignores it; tests that need the handler to run
    // regardless call the page's slot directly.
    void click(const QString &button) { QTest::mouseClick(w<QPushButton>(button), Qt::LeftButton); }
    void type(const QString &name, const QString &value);
    // The unit's records: bits for ports A, B, C of each processor.
    void setRecords(std::array<quint8, 3> relay, std::array<quint8, 3> display);
    quint8 record(SimProcessor processor, int port) const;
    // Connects through control port `own` (0: through a port that matches
    // none), reads the network settings and opens the privileges tab.
    void connectThrough(int own);
    // The privilege requests the unit received since the last clear.
    QStringList requests() const;
    void recordStatus();
    // Every byte under a column is the byte read above it, and 0 where
    // nothing was read.
    void verifyComputedAsRead();

    // Created anew for each test in init and reset in cleanup, with a 30000 ms limit and a message
    // naming the running test.
    std::unique_ptr<Watchdog> watchdog;
    // Status text captured as each request reaches the unit; it fills only after recordStatus has
    // been called.
    QStringList statusAtRequest;
};

void TestPrivileges::init()
{
    // The message carries the current test function's name so a hang can be traced to it.
    watchdog = std::make_unique<Watchdog>(30000, QByteArray("no end to ") + QTest::currentTestFunction());
    QVERIFY(openWindow());
    // Snapshots from an earlier test must not leak into this one's comparisons.
    statusAtRequest.clear();
}

void TestPrivileges::cleanup()
{
    closeWindow();
    watchdog.reset();
    // Restores the cursor even when a test failed while it was busy, so the next test's
    // BusyCursor::isSet checks start clean.
    BusyCursor::restore();
}

// Replaces a line edit's text with keystrokes instead of setText, so the widget gets the same
// focus and edit events a user would cause.
void TestPrivileges::type(const QString &name, const QString &value)
{
    QLineEdit *e = w<QLineEdit>(name);
    e->setFocus(Qt::MouseFocusReason);
    // Selecting all and pressing Delete empties the box first; otherwise the typed value would be
    // appended to the old text.
    e->selectAll();
    QTest::keyClick(e, Qt::Key_Delete);
    QTest::keyClicks(e, value);
}

// Writes ports A, B and C of both processors, index 0 being port A; setRecords({0x07, 0x00, 0x04},
// ...) puts 07 FF at 0x03E0, 00 FF at 0x03E2 and 04 FF at 0x03E4 of the relay.
void TestPrivileges::setRecords(std::array<quint8, 3> relay, std::array<quint8, 3> display)
{
    for (int port = 0; port < 3; ++port) {
        sim->memory(SimProcessor::Relay).replace(kRecords + 2 * port, 2, QByteArray() + char(relay[port]) + char(0xFF));
        sim->memory(SimProcessor::Display)
            .replace(kRecords + 2 * port, 2, QByteArray() + char(display[port]) + char(0xFF));
    }
}

// port is 1-based here, unlike setRecords, and only the bits byte is returned: record(Relay, 2)
// reads address 0x03E2.
quint8 TestPrivileges::record(SimProcessor processor, int port) const
{
    return quint8(sim->memory(processor).at(kRecords + 2 * (port - 1)));
}

void TestPrivileges::connectThrough(int own)
{
    // Starts from the demo network block, then points one control port at the simulator's
    // listening port so the window can match the connection to it.
    loadDemoNetworkConfig(*sim);
    // With own 0 no slot is overwritten, so the connection matches none of the control ports;
    // refusals relies on this.
    if (own > 0) {
        // The network block holds the control ports C, B, A from byte 8.
        const int at = 0x0030 + 8 + 2 * (3 - own);
        // The port number is stored big-endian, high byte first.
        sim->memory(SimProcessor::Display).replace(at, 2, QByteArray() + char(sim->port() >> 8) + char(sim->port() & 0xFF));
    }
    type(QStringLiteral("txtCurrentIPAddress"), QStringLiteral("127.0.0.1"));
    type(QStringLiteral("txtCurrentPort"), QString::number(sim->port()));
    click(QStringLiteral("cmdConnect"));
    // QTRY_VERIFY keeps the event loop running until the connect completes, up to its default
    // timeout.
    QTRY_VERIFY(enabled(QStringLiteral("cmdReadNetworkSettings")));
    // The port is matched as the read completes, not by the socket poll.
    window->pollTimer()->stop();
    click(QStringLiteral("cmdReadNetworkSettings"));
    window->pollTimer()->start();
    // The checks straight after the click expect the network read to have finished by then;
    // ConnectedPort gives the 1-based matched port, 0 for none.
    QVERIFY(window->LoggedIn());
    QCOMPARE(window->ConnectedPort(), own);
    window->tabs()->setCurrentIndex(int(Tab::TcpPortPrivileges));
    // The privilege frame must already be enabled here; disconnectClears checks that it is
    // disabled again afterwards.
    QVERIFY(enabled(QStringLiteral("fraTcpControlSettings")));
    // Drops the connect and network-read traffic, so requests() lists only what the privilege
    // buttons cause.
    sim->clearReceived();
}

QStringList TestPrivileges::requests() const
{
    // Keeps the order of arrival; frames outside the records appear as "other", so stray traffic
    // still breaks an exact comparison.
    QStringList out;
    // The relay address is taken from the live link, the same one the window uses to address its
    // requests.
    const auto relay = quint8(window->link().RelayAddress);
    for (const auto &frame : sim->received())
        out.append(isPrivilegeRequest(frame.payload) ? describe(frame.payload, relay) : QStringLiteral("other"));
    return out;
}

void TestPrivileges::recordStatus()
{
    // Each snapshot shows the text the page displayed while that request was on its way to the
    // unit.
    connect(sim.get(), &SimulatedUnit::requestReceived, this, [this] { statusAtRequest.append(status()); });
}

void TestPrivileges::verifyComputedAsRead()
{
    // The six groups: relay A, B, C, then display A, B, C.
    for (int base : {110, 120, 130, 210, 220, 230}) {
        const QString read = label(1000 + base);
        // A read " 7" requires a computed " 7"; a read "-" requires a computed " 0".
        QCOMPARE(label(base), read == QLatin1String("-") ? QStringLiteral(" 0") : read);
    }
}

// ---- Codec --------------------------------------------------------------------

void TestPrivileges::orders_data()
{
    // own is the 1-based control port. Reads start at the own port and go round; writes start at
    // the port after it and end at the own port.
    QTest::addColumn<int>("own");
    QTest::addColumn<QList<int>>("read");
    QTest::addColumn<QList<int>>("write");
    QTest::newRow("A") << 1 << QList<int>{1, 2, 3} << QList<int>{2, 3, 1};
    QTest::newRow("B") << 2 << QList<int>{2, 3, 1} << QList<int>{3, 1, 2};
    QTest::newRow("C") << 3 << QList<int>{3, 1, 2} << QList<int>{1, 2, 3};
}

void TestPrivileges::orders()
{
    QFETCH(int, own);
    QFETCH(QList<int>, read);
    QFETCH(QList<int>, write);
    const auto r = priv::readOrder(own);
    const auto wr = priv::writeOrder(own);
    QCOMPARE(QList<int>(r.begin(), r.end()), read);
    QCOMPARE(QList<int>(wr.begin(), wr.end()), write);
    // Records sit two bytes apart: own 2 gives 0x03E2.
    QCOMPARE(priv::recordAddress(own), quint16(0x03E0 + 2 * (own - 1)));
    // For own 2 the payload is 81 12 03 E2 02 2B FF: the processor byte passed in, command byte
    // 12, the record address, length 2, the bits and the filler.
    QCOMPARE(priv::writePayload(0x81, own, 0x2B), QByteArray::fromHex("8112 03") + char(0xE0 + 2 * (own - 1))
                                                      + QByteArray::fromHex("02 2B FF"));
}

void TestPrivileges::writePlanSkipsWhatWasNotRead()
{
    // Own port B may write everything, but port A's display record was never
    // read and port C's relay record was never read either.
    priv::Reported reported{};
    // reported is indexed by relay, then display, each by port A, B, C; nullopt marks a record
    // that was not read.
    reported[0] = {0x10, 0x07, std::nullopt};
    reported[1] = {std::nullopt, 0x07, 0x20};
    // edited holds the values to write in the same [processor][port] layout.
    const priv::Grid<quint8> edited = {{{0x11, 0x12, 0x13}, {0x21, 0x22, 0x23}}};
    QStringList steps;
    // For own B each pass runs C, A, B. Relay C and display A were not read, so they drop out,
    // leaving RA, RB, DC and DB, with the own port last in each pass.
    for (const priv::WriteStep &s : priv::writePlan(2, reported, edited))
        steps.append(QStringLiteral("%1%2=%3")
                         .arg(s.processor == priv::Processor::Relay ? "R" : "D", letter(s.port))
                         .arg(s.bits, 2, 16));
    QCOMPARE(steps, (QStringList{"RA=11", "RB=12", "DC=23", "DB=22"}));
    // No own record, no rights: nothing at all.
    reported[0][1] = std::nullopt;
    reported[1][1] = std::nullopt;
    QVERIFY(priv::writePlan(2, reported, edited).isEmpty());
    // Own port 0, meaning no control port matched, gives an empty plan as well.
    QVERIFY(priv::writePlan(0, reported, edited).isEmpty());
}

// ---- Window -------------------------------------------------------------------

void TestPrivileges::readAndWriteFromEachPort_data()
{
    QTest::addColumn<int>("own");
    // Each row connects through a different control port.
    QTest::newRow("connected through A") << 1;
    QTest::newRow("connected through B") << 2;
    QTest::newRow("connected through C") << 3;
}

void TestPrivileges::readAndWriteFromEachPort()
{
    QFETCH(int, own);
    // 0x07 sets bits 0 to 2, which the ownRights rows name write own, read other and write other,
    // so every port is visible and editable.
    setRecords({0x07, 0x07, 0x07}, {0x07, 0x07, 0x07});
    connectThrough(own);
    recordStatus();
    click(QStringLiteral("cmdReadTCPPortPriv"));

    // Expected reads: the relay pass in read order, then the display pass; own B gives R B, R C, R
    // A, D B, D C, D A.
    const auto order = priv::readOrder(own);
    QStringList expected;
    for (const char *processor : {"R", "D"})
        for (int port : order)
            expected.append(QStringLiteral("%1 %2").arg(QLatin1String(processor), letter(port)));
    QCOMPARE(requests(), expected);
    // One snapshot per request: the status names the processor whose three records are being read.
    QCOMPARE(statusAtRequest, (QStringList{"Reading relay privileges", "Reading relay privileges",
                                           "Reading relay privileges", "Reading display privileges",
                                           "Reading display privileges", "Reading display privileges"}));
    QCOMPARE(status(), QStringLiteral("Privilege read complete"));
    // Both the read and computed captions show 7 for every group, and only bits 0 to 2 are ticked.
    for (int base : {110, 120, 130, 210, 220, 230}) {
        QCOMPARE(label(1000 + base), QStringLiteral(" 7"));
        QCOMPARE(label(base), QStringLiteral(" 7"));
        for (int bit = 0; bit < 8; ++bit) {
            QCOMPARE(box(base + bit)->isChecked(), bit < 3);
            QVERIFY(!box(base + bit)->isHidden());
            QVERIFY(box(base + bit)->isEnabled());
        }
    }
    QVERIFY(enabled(QStringLiteral("cmdWriteTCPPortPriv")));
    QVERIFY(enabled(QStringLiteral("lblPriv_1")) && enabled(QStringLiteral("lblPrivByte_1230")));

    // Live control for the next port on the relay, names for the own port on
    // the display.
    const int next = priv::nextPort(own);
    // Bit 3 on relay port next: 0x07 | 0x08 = 0x0F, shown as " 15".
    QTest::mouseClick(box(100 + 10 * next + 3), Qt::LeftButton);
    // Bit 5 on display port own: 0x07 | 0x20 = 0x27, shown as " 39".
    QTest::mouseClick(box(200 + 10 * own + 5), Qt::LeftButton);
    QCOMPARE(label(100 + 10 * next), QStringLiteral(" 15"));
    QCOMPARE(label(200 + 10 * own), QStringLiteral(" 39"));
    // Clears traffic and statuses so only the write and the read after it are compared.
    sim->clearReceived();
    statusAtRequest.clear();
    click(QStringLiteral("cmdWriteTCPPortPriv"));

    QStringList writes;
    for (const char *processor : {"R", "D"})
        for (int port : priv::writeOrder(own)) {
            // Only the two edited groups change; every other record is written back with its read
            // value 0x07.
            const bool changed = (processor == QLatin1String("R") && port == next)
                                 || (processor == QLatin1String("D") && port == own);
            const int bits = changed ? (processor == QLatin1String("R") ? 0x0F : 0x27) : 0x07;
            writes.append(QStringLiteral("W %1 %2 %3").arg(QLatin1String(processor), letter(port))
                              .arg(bits, 2, 16, QLatin1Char('0')).toUpper());
        }
    // The own port last in each pass, then everything is read again.
    QCOMPARE(requests(), writes + expected);
    // The first six snapshots cover the writes, the relay pass then the display pass; the seventh
    // is the start of the following read.
    QCOMPARE(statusAtRequest.mid(0, 6), (QStringList{"Writing relay privileges", "Writing relay privileges",
                                                     "Writing relay privileges", "Writing display privileges",
                                                     "Writing display privileges", "Writing display privileges"}));
    QCOMPARE(statusAtRequest.at(6), QStringLiteral("Reading relay privileges"));
    QCOMPARE(status(), QStringLiteral("Privilege read complete"));
    // The simulator's memory shows the bytes landed, and relay next reads as 15 because the write
    // is followed by a new read.
    QCOMPARE(record(SimProcessor::Relay, next), quint8(0x0F));
    QCOMPARE(record(SimProcessor::Display, own), quint8(0x27));
    QCOMPARE(label(1100 + 10 * next), QStringLiteral(" 15"));
    // A clean run raises no prompt and leaves no busy cursor.
    QVERIFY(prompts->shown.isEmpty());
    QVERIFY(!BusyCursor::isSet());
}

void TestPrivileges::ownRights_data()
{
    // Own port B; the other ports hold 0x5A in both processors.
    QTest::addColumn<int>("ownBits");
    QTest::addColumn<bool>("othersShown");
    QTest::addColumn<bool>("othersEnabled");
    QTest::addColumn<bool>("ownEnabled");
    QTest::addColumn<QString>("writtenPorts");
    QTest::newRow("write own only") << 0x01 << false << false << true << "B";
    // The others are not shown, so they are not written, not even as 0x00.
    QTest::newRow("write other without read other") << 0x05 << false << false << true << "B";
    QTest::newRow("read other, write own") << 0x03 << true << false << true << "B";
    // Without bit 0 the own port B is read but neither editable nor written; C and A are written
    // back as 0x5A.
    QTest::newRow("read and write other, not own") << 0x06 << true << true << false << "CA";
    QTest::newRow("everything") << 0xFF << true << true << true << "CAB";
    // With 0x00 only the own records are read and the write click sends no write.
    QTest::newRow("nothing") << 0x00 << false << false << false << "";
}

void TestPrivileges::ownRights()
{
    QFETCH(int, ownBits);
    QFETCH(bool, othersShown);
    QFETCH(bool, othersEnabled);
    QFETCH(bool, ownEnabled);
    QFETCH(QString, writtenPorts);
    const auto own = quint8(ownBits);
    // 0x5A is 90 in decimal, the caption the other ports show once read.
    setRecords({0x5A, own, 0x5A}, {0x5A, own, 0x5A});
    connectThrough(2);
    click(QStringLiteral("cmdReadTCPPortPriv"));

    QStringList expected;
    for (const char *processor : {"R", "D"}) {
        expected.append(QStringLiteral("%1 B").arg(QLatin1String(processor)));
        // Other ports are read only when shown, after the own port, giving B, C, A.
        if (othersShown)
            expected << QStringLiteral("%1 C").arg(QLatin1String(processor))
                     << QStringLiteral("%1 A").arg(QLatin1String(processor));
    }
    QCOMPARE(requests(), expected);
    QCOMPARE(status(), QStringLiteral("Privilege read complete"));
    for (int p : {100, 200}) {
        // Port B's group starts at p + 20; its read caption is whatever byteCaption makes of the
        // raw byte.
        QCOMPARE(label(1000 + p + 20), priv::byteCaption(own));
        for (int bit = 0; bit < 8; ++bit) {
            QCOMPARE(box(p + 20 + bit)->isChecked(), bool((own >> bit) & 1));
            QCOMPARE(box(p + 20 + bit)->isEnabled(), ownEnabled);
        }
        for (int other : {p + 10, p + 30}) {
            QCOMPARE(label(1000 + other), othersShown ? QStringLiteral(" 90") : QStringLiteral("-"));
            // Other ports that were not read keep a computed byte of 0 and a read caption of "-".
            QCOMPARE(label(other), othersShown ? QStringLiteral(" 90") : QStringLiteral(" 0"));
            for (int bit = 0; bit < 8; ++bit) {
                QCOMPARE(box(other + bit)->isHidden(), !othersShown);
                QCOMPARE(box(other + bit)->isChecked(), othersShown && ((0x5A >> bit) & 1));
                // Enabled state is checked only on visible boxes; hidden boxes are not asserted.
                if (othersShown)
                    QCOMPARE(box(other + bit)->isEnabled(), othersEnabled);
            }
        }
    }

    sim->clearReceived();
    click(QStringLiteral("cmdWriteTCPPortPriv"));
    QStringList writes;
    for (const char *processor : {"R", "D"})
        for (QChar port : writtenPorts) {
            // Other ports go out unchanged as 0x5A and the own record as its read value, since
            // nothing was edited.
            const int bits = port == QLatin1Char('B') ? ownBits : 0x5A;
            writes.append(QStringLiteral("W %1 %2 %3").arg(QLatin1String(processor), QString(port))
                              .arg(bits, 2, 16, QLatin1Char('0')).toUpper());
        }
    QCOMPARE(requests().mid(0, writes.size()), writes);
    // Then the read again, own port first.
    QCOMPARE(requests().value(writes.size()), QStringLiteral("R B"));
    for (SimProcessor processor : {SimProcessor::Relay, SimProcessor::Display}) {
        // Ports A and C still hold 0x5A, whether written back unchanged or not written at all.
        QCOMPARE(record(processor, 1), quint8(0x5A));
        QCOMPARE(record(processor, 3), quint8(0x5A));
    }
}

void TestPrivileges::repeatedReadFollowsWriteOther()
{
    // "Write other" without "read other": the first read shows only the own
    // port; once the write is armed, the other ports are read too. The own
    // byte still shows as the unit holds it: loading it ticks nothing.
    setRecords({0x05, 0x5A, 0x5A}, {0x01, 0x5A, 0x5A});
    connectThrough(1);
    click(QStringLiteral("cmdReadTCPPortPriv"));
    QCOMPARE(requests(), (QStringList{"R A", "D A"}));
    QVERIFY(!box(111)->isChecked());
    sim->clearReceived();
    click(QStringLiteral("cmdReadTCPPortPriv"));
    // The second read reaches relay B and C because the relay own record has bit 2; the display
    // own record lacks it, so only display A is read.
    QCOMPARE(requests(), (QStringList{"R A", "R B", "R C", "D A"}));
    QVERIFY(!box(111)->isChecked());
    // Both captions show 5: box 111 (bit 1) was not ticked when the byte loaded.
    QCOMPARE(label(110), QStringLiteral(" 5"));
    QCOMPARE(label(1110), QStringLiteral(" 5"));
    // Relay B is shown and editable while display B stays hidden.
    QVERIFY(box(120)->isEnabled() && !box(120)->isHidden());
    QVERIFY(box(220)->isHidden());
}

void TestPrivileges::writeOtherTicksReadOther()
{
    setRecords({0x07, 0x00, 0x00}, {0x07, 0x00, 0x00});
    connectThrough(1);
    // Before a read the write is not armed: the rule stays off.
    QTest::mouseClick(box(132), Qt::LeftButton);
    QVERIFY(box(132)->isChecked());
    QVERIFY(!box(131)->isChecked());
    // 0x04 shows as " 4".
    QCOMPARE(label(130), QStringLiteral(" 4"));

    click(QStringLiteral("cmdReadTCPPortPriv"));
    // The read replaced the edit made before it with relay C's record, 0x00.
    QCOMPARE(label(130), QStringLiteral(" 0"));
    // Ticking bit 2 of relay B also ticks its bit 1: 4 + 2 = 6.
    QTest::mouseClick(box(122), Qt::LeftButton);
    QVERIFY(box(121)->isChecked());
    QCOMPARE(label(120), QStringLiteral(" 6"));
    // "Read other" stays while "write other" is ticked.
    QTest::mouseClick(box(121), Qt::LeftButton);
    QVERIFY(box(121)->isChecked());
    QCOMPARE(label(120), QStringLiteral(" 6"));
    // Clearing bit 2 first frees bit 1, and with both off the byte is 0.
    QTest::mouseClick(box(122), Qt::LeftButton);
    QTest::mouseClick(box(121), Qt::LeftButton);
    QCOMPARE(label(120), QStringLiteral(" 0"));
    // The six frames are the one read; the box clicks sent nothing.
    QVERIFY(sim->received().size() == 6);
}

void TestPrivileges::reReadShowsWhatTheUnitHolds_data()
{
    // Own port A. Between the two reads the user ticks a box (-1: none) and
    // the unit's relay record of port A may change behind the tool's back.
    QTest::addColumn<int>("tick");
    QTest::addColumn<int>("relayAAfter");
    // The expected writes follow own A's write order B, C, A in each processor.
    QTest::addColumn<QStringList>("writes");
    QTest::newRow("write other ticked for port B, not written")
        << 122 << 0x07 << QStringList{"W R B 00", "W R C 00", "W R A 07", "W D B 00", "W D C 00", "W D A 07"};
    // With relay A at 0x01 the other relay ports are not read, so the relay pass writes A alone;
    // display A keeps 0x07 and writes all three.
    QTest::newRow("own byte lowered to write own by someone else")
        << -1 << 0x01 << QStringList{"W R A 01", "W D B 00", "W D C 00", "W D A 07"};
    // The tick on 122 is dropped by the second read, so this row matches the one above.
    QTest::newRow("both") << 122 << 0x01 << QStringList{"W R A 01", "W D B 00", "W D C 00", "W D A 07"};
}

void TestPrivileges::reReadShowsWhatTheUnitHolds()
{
    QFETCH(int, tick);
    QFETCH(int, relayAAfter);
    QFETCH(QStringList, writes);
    setRecords({0x07, 0x00, 0x00}, {0x07, 0x00, 0x00});
    connectThrough(1);
    click(QStringLiteral("cmdReadTCPPortPriv"));
    verifyComputedAsRead();
    if (tick > 0) {
        QTest::mouseClick(box(tick), Qt::LeftButton);
        QCOMPARE(label(120), QStringLiteral(" 6"));
    }
    // Changes only relay A's bits byte, leaving its filler in place.
    sim->memory(SimProcessor::Relay)[kRecords] = char(relayAAfter);
    click(QStringLiteral("cmdReadTCPPortPriv"));
    QCOMPARE(status(), QStringLiteral("Privilege read complete"));
    verifyComputedAsRead();
    // The read caption follows the unit's new byte, not the first read.
    QCOMPARE(label(1110), priv::byteCaption(relayAAfter));

    sim->clearReceived();
    click(QStringLiteral("cmdWriteTCPPortPriv"));
    QCOMPARE(requests().mid(0, writes.size()), writes);
    // Relay B stays 0x00, so the earlier tick on 122 never reached the unit.
    QCOMPARE(record(SimProcessor::Relay, 1), quint8(relayAAfter));
    QCOMPARE(record(SimProcessor::Relay, 2), quint8(0x00));
    verifyComputedAsRead();
}

void TestPrivileges::clickElsewhereAddsNoBit()
{
    // Port C's relay record holds "write other" without "read other"; a
    // click on port B changes port B alone.
    setRecords({0x07, 0x00, 0x04}, {0x07, 0x00, 0x00});
    connectThrough(1);
    click(QStringLiteral("cmdReadTCPPortPriv"));
    // box 123 is relay B bit 3, so its computed byte becomes 8.
    QTest::mouseClick(box(123), Qt::LeftButton);
    QCOMPARE(label(120), QStringLiteral(" 8"));
    // Relay C keeps 4 with bit 1 clear: the write-other rule acts only on the group that was
    // clicked.
    QCOMPARE(label(130), QStringLiteral(" 4"));
    QVERIFY(!box(131)->isChecked());
    sim->clearReceived();
    click(QStringLiteral("cmdWriteTCPPortPriv"));
    // Relay C goes out as its read value 04, with own port A last.
    QCOMPARE(requests().mid(0, 3), (QStringList{"W R B 08", "W R C 04", "W R A 07"}));
    QCOMPARE(record(SimProcessor::Relay, 3), quint8(0x04));
}

void TestPrivileges::failedReReadWritesNothing_data()
{
    QTest::addColumn<QString>("failing");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QList<int>>("reRead"); // the groups the failed read reached
    // Own A reads relay A, B, C; C is denied, so only relay A and B were reached and no display
    // record.
    QTest::newRow("relay port C denied") << "R C" << int(FaultKind::Deny) << QList<int>{110, 120};
    // All three relay records arrive; the display own record is the first display read and gets no
    // reply, so no display group was reached.
    QTest::newRow("display own record silent") << "D A" << int(FaultKind::Silence) << QList<int>{110, 120, 130};
}

void TestPrivileges::failedReReadWritesNothing()
{
    QFETCH(QString, failing);
    QFETCH(int, kind);
    QFETCH(QList<int>, reRead);
    // Relay A and display A hold 0xFF (255) and the others 0x5A (90), matching the captions
    // checked below.
    setRecords({0xFF, 0x5A, 0x5A}, {0xFF, 0x5A, 0x5A});
    // The silent row ends when this reply timeout expires.
    type(QStringLiteral("txtTimeout"), kReplyTimeout);
    connectThrough(1);
    click(QStringLiteral("cmdReadTCPPortPriv"));
    // Edits of groups the next read will not reach.
    QTest::mouseClick(box(135), Qt::LeftButton);
    QTest::mouseClick(box(225), Qt::LeftButton);
    // Memory snapshots show later that the refused write changed nothing on the unit.
    const QByteArray relay = sim->memory(SimProcessor::Relay);
    const QByteArray display = sim->memory(SimProcessor::Display);
    const auto relayAddress = quint8(window->link().RelayAddress);
    // The fault matches by the same short code requests() uses, so "R C" hits only the relay read
    // of port C.
    sim->addFault({.kind = FaultKind(kind), .match = [failing, relayAddress](const QByteArray &p) {
                       return isPrivilegeRequest(p) && describe(p, relayAddress) == failing;
                   }});
    click(QStringLiteral("cmdReadTCPPortPriv"));
    QVERIFY(status() != QStringLiteral("Privilege read complete"));

    // A failed read disarms the write but leaves the read available for another try.
    QVERIFY(!enabled(QStringLiteral("cmdWriteTCPPortPriv")));
    QVERIFY(enabled(QStringLiteral("cmdReadTCPPortPriv")));
    for (int base : {110, 120, 130, 210, 220, 230}) {
        const bool reached = reRead.contains(base);
        // Reached groups show what the unit holds, 255 for relay A and 90 elsewhere; the others
        // show "-".
        QCOMPARE(label(1000 + base), reached ? QStringLiteral(" %1").arg(base == 110 ? 255 : 90) : QStringLiteral("-"));
        for (int bit = 0; bit < 8; ++bit) {
            // Groups the read did not reach hide their boxes and keep none of the earlier edits.
            QCOMPARE(box(base + bit)->isHidden(), !reached);
            if (!reached)
                QVERIFY(!box(base + bit)->isChecked());
        }
    }
    verifyComputedAsRead();

    // A write click that waited in line behind the read sends nothing.
    sim->clearReceived();
    prompts->clear();
    // The button is disabled, so the slot is called directly.
    page()->cmdWriteTCPPortPriv_Click();
    QVERIFY(sim->received().isEmpty());
    // The refusal is reported both on the status line and in exactly one prompt.
    QCOMPARE(status(), priv::kWriteRefusedUnreadText);
    QCOMPARE(prompts->shown.size(), 1);
    QVERIFY(prompts->shown.first().text.contains(QStringLiteral("not been read completely")));
    QCOMPARE(sim->memory(SimProcessor::Relay), relay);
    QCOMPARE(sim->memory(SimProcessor::Display), display);

    // A complete read arms the write again.
    click(QStringLiteral("cmdReadTCPPortPriv"));
    QCOMPARE(status(), QStringLiteral("Privilege read complete"));
    QVERIFY(enabled(QStringLiteral("cmdWriteTCPPortPriv")));
    verifyComputedAsRead();
}

void TestPrivileges::writeKeepsThePortOfTheRead_data()
{
    // Connected through port B; after the read a control port box on the
    // Network Settings tab is typed over and not written, or the unit's
    // ports change and the network settings are read again.
    QTest::addColumn<int>("portBox"); // 0..2 for A..C
    QTest::addColumn<bool>("samePortAsConnection");
    QTest::addColumn<bool>("readAgain");
    // Typing the connection's port into port A's box does not move the connection from B.
    QTest::newRow("port A typed as the connection's port") << 0 << true << false;
    QTest::newRow("port B typed as another port") << 1 << false << false;
    // Reading that port back from the unit moves the match to A, so the later write is refused.
    QTest::newRow("port A read as the connection's port") << 0 << true << true;
}

void TestPrivileges::writeKeepsThePortOfTheRead()
{
    QFETCH(int, portBox);
    QFETCH(bool, samePortAsConnection);
    QFETCH(bool, readAgain);
    // Port A may write only itself, port B everything.
    setRecords({0x01, 0x07, 0x07}, {0x01, 0x07, 0x07});
    connectThrough(2);
    click(QStringLiteral("cmdReadTCPPortPriv"));
    QCOMPARE(status(), QStringLiteral("Privilege read complete"));

    window->tabs()->setCurrentIndex(int(Tab::NetworkSettings));
    const QString boxName = QStringLiteral("txtTcpControlPort_%1").arg(portBox);
    QVERIFY(enabled(boxName));
    const QString port = samePortAsConnection ? QString::number(sim->port()) : QStringLiteral("9999");
    if (readAgain) {
        // Same layout as connectThrough: portBox 0 (A) is at 0x003C, 2 (C) at 0x0038.
        const int at = 0x0030 + 8 + 2 * (2 - portBox);
        sim->memory(SimProcessor::Display).replace(at, 2, QByteArray() + char(port.toInt() >> 8) + char(port.toInt() & 0xFF));
        click(QStringLiteral("cmdReadNetworkSettings"));
    } else {
        type(boxName, port);
    }
    // Only ports the unit reported name the connection's port.
    const bool refused = readAgain && samePortAsConnection;
    // Runs the event loop for 300 ms so any pending port match has run before ConnectedPort is
    // checked.
    QTest::qWait(300);
    // Refused rows now report port A (portBox + 1); the others still report B.
    QCOMPARE(window->ConnectedPort(), refused ? portBox + 1 : 2);
    window->tabs()->setCurrentIndex(int(Tab::TcpPortPrivileges));
    if (!readAgain) {
        // A read still runs as port B, its own record first.
        sim->clearReceived();
        click(QStringLiteral("cmdReadTCPPortPriv"));
        QCOMPARE(requests(), (QStringList{"R B", "R C", "R A", "D B", "D C", "D A"}));
    }
    // Relay A bit 3: 0x01 | 0x08 = 0x09.
    QTest::mouseClick(box(113), Qt::LeftButton);

    sim->clearReceived();
    prompts->clear();
    click(QStringLiteral("cmdWriteTCPPortPriv"));
    if (refused) {
        QVERIFY(sim->received().isEmpty());
        QCOMPARE(status(), priv::kWriteRefusedPortText);
        QCOMPARE(prompts->shown.size(), 1);
        QVERIFY(prompts->shown.first().text.contains(QStringLiteral("read through control port B")));
        // The unit still holds 0x01 and the write stays armed for another attempt.
        QCOMPARE(record(SimProcessor::Relay, 1), quint8(0x01));
        QVERIFY(enabled(QStringLiteral("cmdWriteTCPPortPriv")));
        return;
    }
    // Port B's rights, port B last, then the read again through port B.
    QCOMPARE(requests(), (QStringList{"W R C 07", "W R A 09", "W R B 07", "W D C 07", "W D A 01", "W D B 07",
                                      "R B", "R C", "R A", "D B", "D C", "D A"}));
    QCOMPARE(status(), QStringLiteral("Privilege read complete"));
    // The edit reached relay A through port B's rights.
    QCOMPARE(record(SimProcessor::Relay, 1), quint8(0x09));
}

void TestPrivileges::refusals_data()
{
    QTest::addColumn<bool>("connect");
    QTest::addColumn<bool>("write");
    QTest::addColumn<QString>("statusAfter");
    QTest::addColumn<bool>("message");
    QTest::newRow("read, not connected") << false << false << "Not connected" << false;
    QTest::newRow("write, not connected") << false << true << "Not connected" << false;
    // "before" means the status line keeps the text set just before the click.
    QTest::newRow("read, port matches no control port") << true << false << "before" << true;
    QTest::newRow("write, port matches no control port") << true << true << "before" << true;
}

void TestPrivileges::refusals()
{
    QFETCH(bool, connect);
    QFETCH(bool, write);
    QFETCH(QString, statusAfter);
    QFETCH(bool, message);
    if (connect) {
        connectThrough(0);
        QCOMPARE(window->ConnectedPort(), 0);
    }
    // Set in code; the check below shows the refusal leaves it as it is.
    box(115)->setChecked(true);
    // A known status lets an untouched status line be told apart from one the page wrote.
    window->setMemoryStatus(QStringLiteral("before"));
    if (write)
        page()->cmdWriteTCPPortPriv_Click();
    else
        page()->cmdReadTCPPortPriv_Click();

    QCOMPARE(status(), statusAfter);
    QVERIFY(sim->received().isEmpty());
    QCOMPARE(prompts->shown.size(), message ? 1 : 0);
    if (message)
        QVERIFY(prompts->shown.first().text.contains(QStringLiteral("none of the unit's control ports")));
    // Nothing on the page changed.
    QVERIFY(box(115)->isChecked());
    // The read caption still shows "000", so no read result was applied.
    QCOMPARE(label(1110), QStringLiteral("000"));
    QVERIFY(enabled(QStringLiteral("cmdReadTCPPortPriv")));
    QVERIFY(!enabled(QStringLiteral("cmdWriteTCPPortPriv")));
}

void TestPrivileges::failures_data()
{
    QTest::addColumn<bool>("duringWrite");
    QTest::addColumn<QString>("failing");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("lastStatus");
    // Own A reads relay A, B, C, so the relay read fails at its second record.
    QTest::newRow("read: port B denied")
        << false << "R B" << int(FaultKind::Deny) << "Reading relay privileges";
    QTest::newRow("read: display own record silent")
        << false << "D A" << int(FaultKind::Silence) << "Reading display privileges";
    // Own A writes B, C, A, so the relay pass fails at its first step; 5A is port B's record
    // written back unchanged.
    QTest::newRow("write: relay port B denied")
        << true << "W R B 5A" << int(FaultKind::Deny) << "Writing relay privileges";
    // Display C is the fifth write: relay B, C, A, display B, then display C.
    QTest::newRow("write: unit closes at display port C")
        << true << "W D C 5A" << int(FaultKind::Close) << "Writing display privileges";
}

void TestPrivileges::failures()
{
    QFETCH(bool, duringWrite);
    QFETCH(QString, failing);
    QFETCH(int, kind);
    QFETCH(QString, lastStatus);
    setRecords({0xFF, 0x5A, 0x5A}, {0xFF, 0x5A, 0x5A});
    type(QStringLiteral("txtTimeout"), kReplyTimeout);
    connectThrough(1);
    if (duringWrite) {
        // A complete read arms the write; its traffic is then cleared.
        click(QStringLiteral("cmdReadTCPPortPriv"));
        sim->clearReceived();
    }
    const auto relay = quint8(window->link().RelayAddress);
    sim->addFault({.kind = FaultKind(kind), .match = [failing, relay](const QByteArray &p) {
                       return isPrivilegeRequest(p) && describe(p, relay) == failing;
                   }});
    click(duringWrite ? QStringLiteral("cmdWriteTCPPortPriv") : QStringLiteral("cmdReadTCPPortPriv"));

    // Nothing after the record that failed: no display records after a relay
    // write failed, no re-read after a failed write.
    QStringList sent = requests();
    // Non-privilege frames are dropped so the last privilege request can be compared.
    sent.removeAll(QStringLiteral("other"));
    QVERIFY(!sent.isEmpty());
    QCOMPARE(sent.last(), failing);
    QVERIFY(!BusyCursor::isSet());
    // A closed connection ends the session, so the write button and the whole frame are disabled.
    if (FaultKind(kind) == FaultKind::Close) {
        QTRY_VERIFY(window->Disconnected());
        QVERIFY(!enabled(QStringLiteral("cmdWriteTCPPortPriv")));
        QVERIFY(!enabled(QStringLiteral("fraTcpControlSettings")));
        return;
    }
    // A unit that stops answering is named on the status line.
    QCOMPARE(status(), failedLine(lastStatus, FaultKind(kind)));
    QCOMPARE(prompts->texts().contains(QStringLiteral("Denied due to privilege settings")),
             FaultKind(kind) == FaultKind::Deny);
    // The first read did not arm the write; a failed write leaves it armed.
    QCOMPARE(enabled(QStringLiteral("cmdWriteTCPPortPriv")), duringWrite);
    QVERIFY(enabled(QStringLiteral("cmdReadTCPPortPriv")));
    QVERIFY(enabled(QStringLiteral("lblPriv_1")));
    // Display B holds 0x5A in every row, since no display B write is reached before the failure.
    QCOMPARE(record(SimProcessor::Display, 2), quint8(0x5A));
    if (!duringWrite)
        QCOMPARE(label(1120), failing == QLatin1String("R B") ? QStringLiteral("-") : QStringLiteral(" 90"));
}

void TestPrivileges::buttonsLockedWhileRunning()
{
    setRecords({0x07, 0x07, 0x07}, {0x07, 0x07, 0x07});
    connectThrough(1);
    QList<bool> unlocked;
    // Samples both buttons as each request arrives; true is recorded if either was enabled
    // mid-run.
    connect(sim.get(), &SimulatedUnit::requestReceived, this, [this, &unlocked] {
        unlocked.append(enabled(QStringLiteral("cmdReadTCPPortPriv")) || enabled(QStringLiteral("cmdWriteTCPPortPriv")));
    });
    click(QStringLiteral("cmdReadTCPPortPriv"));
    click(QStringLiteral("cmdWriteTCPPortPriv"));
    // 18 requests: six reads, six writes and the six reads that follow the write.
    QCOMPARE(unlocked.size(), 18);
    QVERIFY(!unlocked.contains(true));
    // The boxes stay open while it runs.
    QVERIFY(enabled(QStringLiteral("fraTcpControlSettings")));
    // Both buttons are enabled again once the runs have ended.
    QVERIFY(enabled(QStringLiteral("cmdReadTCPPortPriv")) && enabled(QStringLiteral("cmdWriteTCPPortPriv")));
}

void TestPrivileges::disconnectClears()
{
    // Relay A 0xFF reads as " 255"; the display records are all 0x07.
    setRecords({0xFF, 0x03, 0x5A}, {0x07, 0x07, 0x07});
    connectThrough(1);
    click(QStringLiteral("cmdReadTCPPortPriv"));
    QCOMPARE(label(1110), QStringLiteral(" 255"));
    QCOMPARE(label(110), QStringLiteral(" 255"));
    click(QStringLiteral("cmdDisconnect"));

    // Disconnecting resets every computed byte to 0 and unticks every box.
    for (int base : {110, 120, 130, 210, 220, 230}) {
        QCOMPARE(label(base), QStringLiteral(" 0"));
        for (int bit = 0; bit < 8; ++bit)
            QVERIFY(!box(base + bit)->isChecked());
    }
    QVERIFY(!enabled(QStringLiteral("cmdWriteTCPPortPriv")));
    QVERIFY(!enabled(QStringLiteral("fraTcpControlSettings")));
    QVERIFY(!w<QLabel>(QStringLiteral("lblPriv_1"))->isEnabled());
}

void TestPrivileges::demoUnit()
{
    // The demo security records take the place of setRecords; the captions below are what the page
    // shows for them.
    loadDemoSecurityConfig(*sim);
    connectThrough(1);
    click(QStringLiteral("cmdReadTCPPortPriv"));
    QCOMPARE(status(), QStringLiteral("Privilege read complete"));
    const QList<std::pair<int, QString>> shown = {{1110, " 255"}, {1120, " 41"}, {1130, " 0"},
                                                  {1210, " 135"}, {1220, " 33"}, {1230, " 0"}};
    for (const auto &[index, caption] : shown)
        QCOMPARE(label(index), caption);
}

// QTEST_MAIN supplies main, creating the application object and running each private slot as a
// test; the moc include is needed because the Q_OBJECT class is defined in this .cpp.
QTEST_MAIN(TestPrivileges)
#include "tst_privileges.moc"
