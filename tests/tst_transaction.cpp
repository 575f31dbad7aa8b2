// The transaction runner against the simulated unit: how a plan ends, and
// what it locks and unlocks on the way.
#include "link/memory.h"
#include "link/unitlink.h"
#include "sim/handlers.h"
#include "sim/simulatedunit.h"
#include "support/recordingprompts.h"
#include "support/replytimeout.h"
#include "support/watchdog.h"
#include "ui/busycursor.h"
#include "ui/statuswords.h"
#include "ui/transaction.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

using Fault = SimulatedUnit::Fault;
using FaultKind = SimulatedUnit::FaultKind;

// Registering Outcome lets outcomes_data use it as a column type and QFETCH read it back.
Q_DECLARE_METATYPE(Outcome)

namespace {

// Each value picks the fault that outcomes() sets up for the second command. ShortReply and
// RefusedData change the plan and the data handler instead, and NotConnected skips the connect.
enum class Trouble { None, Deny, Silence, Garbage, HalfFrame, Close, ShortReply, RefusedData, NotConnected };

// A link connected to a simulated unit on loopback.
struct LinkedUnit
{
    std::unique_ptr<SimulatedUnit> sim = makeSimulatedUnit();
    RecordingPrompts prompts;
    UnitLink link{&prompts};

    // Returns false if the simulator cannot listen, or if the link is not connected within
    // QTest::qWaitFor's default wait.
    bool connect()
    {
        if (!sim->listen())
            return false;
        link.connectToUnit(QStringLiteral("127.0.0.1"), QString::number(sim->port()));
        return QTest::qWaitFor([this] { return link.isConnected(); });
    }
};

} // namespace

Q_DECLARE_METATYPE(Trouble)

class TestTransaction : public QObject
{
    Q_OBJECT
private slots:
    void outcomes_data();
    void outcomes();
    void startedWhileAnotherCommandWaits();
    void clicksWaitInLineInOrder();
    void lineEndsWithTheConnection();
    void pollSpeaksBesideTheClick();
};

void TestTransaction::outcomes_data()
{
    QTest::addColumn<Trouble>("trouble");
    QTest::addColumn<Outcome>("outcome");
    QTest::addColumn<int>("sent");
    QTest::addColumn<bool>("unlocked");
    QTest::addColumn<int>("handled"); // replies handed to the page
    QTest::addColumn<QString>("lastLine"); // the progress line as the transaction leaves it
    // The second field of Outcome is the failing step, or -1 when no step failed. Most trouble
    // hits step 1, so two requests go out and only step 0's reply reaches the page. A lost link
    // gets no unlock call, and its progress line keeps no reason text. RefusedData counts two
    // handled replies because step 1's data reached the page before being refused.
    QTest::newRow("completed") << Trouble::None << Outcome{Outcome::Completed, -1} << 3 << true << 3 << "step 2";
    QTest::newRow("denied at the second command")
        << Trouble::Deny << Outcome{Outcome::Denied, 1} << 2 << true << 1 << "step 1: denied by the unit";
    QTest::newRow("time-out at the second command")
        << Trouble::Silence << Outcome{Outcome::TimedOut, 1} << 2 << true << 1 << "step 1: no reply from the unit";
    // Bytes came, but no frame: a reply that did not fit, not silence.
    QTest::newRow("garbage at the second command")
        << Trouble::Garbage << Outcome{Outcome::Refused, 1} << 2 << true << 1
        << "step 1: unexpected reply from the unit";
    QTest::newRow("half a frame at the second command")
        << Trouble::HalfFrame << Outcome{Outcome::Refused, 1} << 2 << true << 1
        << "step 1: unexpected reply from the unit";
    QTest::newRow("link lost at the second command")
        << Trouble::Close << Outcome{Outcome::LinkLost, 1} << 2 << false << 1 << "step 1";
    QTest::newRow("reply too short for its data")
        << Trouble::ShortReply << Outcome{Outcome::Refused, 1} << 2 << true << 1
        << "step 1: unexpected reply from the unit";
    QTest::newRow("reply data refused by the page")
        << Trouble::RefusedData << Outcome{Outcome::Refused, 1} << 2 << true << 2
        << "step 1: unexpected reply from the unit";
    QTest::newRow("not connected")
        << Trouble::NotConnected << Outcome{Outcome::NotStarted, -1} << 0 << false << 0 << QString();
}

void TestTransaction::outcomes()
{
    QFETCH(Trouble, trouble);
    QFETCH(Outcome, outcome);
    QFETCH(int, sent);
    QFETCH(bool, unlocked);
    QFETCH(int, handled);
    QFETCH(QString, lastLine);
    Watchdog dog(10000, "a transaction never ended");
    auto sim = makeSimulatedUnit();
    QVERIFY(sim->listen());
    RecordingPrompts prompts;
    UnitLink link(&prompts);
    timeOutSilencedRequestsQuickly(link, *sim, [] { return kReplyTimeout; });
    // The NotConnected row never connects, so the runner must give up before locking or sending
    // anything.
    if (trouble != Trouble::NotConnected) {
        link.connectToUnit(QStringLiteral("127.0.0.1"), QString::number(sim->port()));
        QTRY_VERIFY(link.isConnected());
    }
    // The second command meets the trouble.
    const auto second = SimulatedUnit::startingWith(memory::readMemoryPayload(251, 0x24, 4));
    if (trouble == Trouble::Deny)
        sim->addFault({.kind = FaultKind::Deny, .match = second});
    else if (trouble == Trouble::Silence)
        sim->addFault({.kind = FaultKind::Silence, .match = second});
    else if (trouble == Trouble::Garbage || trouble == Trouble::HalfFrame) {
        // Bytes that make no frame come in place of the reply: bytes outside
        // any frame, or a frame that never ends.
        sim->addFault({.kind = FaultKind::Silence, .match = second});
        const QByteArray bytes = QByteArray::fromHex(trouble == Trouble::Garbage ? "55AA0011" : "1002FB1124");
        // Runs on every request the simulator receives, but sends the bytes only for the second
        // command; sim is captured by reference, second and bytes by value.
        QObject::connect(sim.get(), &SimulatedUnit::requestReceived, sim.get(), [&sim, second, bytes](const QByteArray &p) {
            if (second(p))
                sim->sendRaw(bytes);
        });
    } else if (trouble == Trouble::Close)
        sim->addFault({.kind = FaultKind::Close, .match = second});

    QStringList progress;
    QList<QByteArray> data;
    int locks = 0;
    QList<Outcome> unlocks;
    // Returning nullopt at i = 3 ends the plan after three commands.
    const Plan plan = [&](int i) -> std::optional<Command> {
        if (i >= 3)
            return std::nullopt;
        const int count = (trouble == Trouble::ShortReply && i == 1) ? 17 : 4;
        // The short-reply case asks for more data than a 4-byte read brings.
        return Command{QStringLiteral("step %1").arg(i), memory::readMemoryPayload(251, quint16(0x20 + 4 * i), 4),
                       count};
    };
    // Arguments, in order: the link, the progress sink, the plan, the handler for each reply's
    // data, and the lock and unlock callbacks.
    const Outcome result = runTransaction(
        link, {[&](const QString &text) { progress.append(text); }}, plan,
        [&](int i, const QByteArray &d) {
            data.append(d);
            // Returning false refuses step 1's data, which makes the outcome Refused even though
            // the reply itself was good.
            return !(trouble == Trouble::RefusedData && i == 1);
        },
        {[&] {
             ++locks;
             // The busy cursor is not yet set when the lock callback runs, and has already been
             // cleared when the unlock callback runs.
             QVERIFY(!BusyCursor::isSet());
         },
         [&](const Outcome &o) {
             unlocks.append(o);
             QVERIFY(BusyCursor::isSet() == false);
         }});

    QCOMPARE(result, outcome);
    // QTRY_COMPARE gives the simulator's event loop time to record requests that arrive after
    // runTransaction returns.
    QTRY_COMPARE(sim->received().size(), sent);
    QCOMPARE(locks, trouble == Trouble::NotConnected ? 0 : 1);
    QCOMPARE(unlocks, unlocked ? QList<Outcome>{outcome} : QList<Outcome>{});
    QVERIFY(!BusyCursor::isSet());
    for (int i = 0; i < sent; ++i)
        QCOMPARE(progress.value(i), QStringLiteral("step %1").arg(i));
    // An empty progress list stands for the null string expected in the NotConnected row.
    QCOMPARE(progress.isEmpty() ? QString() : progress.last(), lastLine);
    QCOMPARE(data.size(), handled);
}

void TestTransaction::startedWhileAnotherCommandWaits()
{
    Watchdog dog(10000, "the runner waited inside another command");
    LinkedUnit unit;
    QVERIFY(unit.connect());
    auto &[sim, prompts, link] = unit;
    // A late reply keeps the outer SendCommand waiting while the 50 ms timer fires inside that
    // wait.
    sim->addFault({FaultKind::Late, 1, 2, 300});
    std::optional<Outcome> inner;
    int locks = 0;
    int unlocks = 0;
    QTimer::singleShot(50, &link, [&] {
        inner = runTransaction(link, {}, planOf({Command{QStringLiteral("inner"), memory::readMemoryPayload(251, 0x20, 1), 1}}),
                               {}, {[&] { ++locks; }, [&](const Outcome &) { ++unlocks; }});
    });
    QByteArray p = memory::readMemoryPayload(251, 0x30, 1);
    QVERIFY(link.SendCommand(p).accepted());
    // The inner runner has already returned when the outer command ends: it refused at once with
    // NotStarted, without waiting, locking or unlocking.
    QVERIFY(inner.has_value());
    QCOMPARE(*inner, (Outcome{Outcome::NotStarted, -1}));
    QCOMPARE(locks, 0);
    QCOMPARE(unlocks, 0);
    // The 50 ms wait lets any request sent by the inner runner reach the simulator before the
    // count is checked; only the outer command may arrive.
    QTest::qWait(50);
    QCOMPARE(sim->received().size(), 1);
}

void TestTransaction::clicksWaitInLineInOrder()
{
    Watchdog dog(10000, "a click waiting in line never ran");
    RecordingPrompts prompts;
    UnitLink link(&prompts);
    // The link here is never connected, because turns and the waiting line do not depend on a
    // connection.
    QSignalSpy waiting(&link, &UnitLink::waitingChanged);
    QStringList ran;
    auto held = link.takeTurn();
    QVERIFY(held);
    // While a turn holds the link, clicks wait, and so do ticks.
    QVERIFY(!link.takeTurnOrWait(&link, [&] { ran << QStringLiteral("first"); }));
    {
        QObject gone;
        // When the context object is destroyed, its waiting callback is dropped, so "closed
        // window" never appears in ran.
        QVERIFY(!link.takeTurnOrWait(&gone, [&] { ran << QStringLiteral("closed window"); }));
    }
    QVERIFY(!link.takeTurnOrWait(&link, [&] {
        // A click running from the line gets the link; one clicked meanwhile
        // waits behind it.
        const auto turn = link.takeTurnOrWait(&link, [] {});
        ran << (turn ? QStringLiteral("second") : QStringLiteral("second refused"));
        const bool waited = !link.takeTurnOrWait(&link, [&] { ran << QStringLiteral("fourth"); });
        QVERIFY(waited);
    }));
    QVERIFY(!link.takeTurnOrWait(&link, [&] { ran << QStringLiteral("third"); }));
    QVERIFY(!link.takeTurn());
    QVERIFY(link.hasWaiting());
    // waitingChanged fires once, with true, when the first callback joins the line, and not again
    // for the others.
    QCOMPARE(waiting.size(), 1);
    QCOMPARE(waiting.first().first().toBool(), true);
    QTest::qWait(20);
    // Nothing in the line runs while the turn is still held.
    QVERIFY(ran.isEmpty());
    held.end();
    // Free, but not for a tick or click that comes before the line has run.
    QVERIFY(!link.takeTurn());
    // The callbacks run in the order they joined. "fourth" joined while "second" was running, so
    // it runs after "third".
    QTRY_COMPARE(ran, (QStringList{QStringLiteral("first"), QStringLiteral("second"), QStringLiteral("third"),
                                   QStringLiteral("fourth")}));
    QVERIFY(!link.hasWaiting());
    // The final waitingChanged reports false once the line is empty, and only then is the link
    // free for takeTurn.
    QCOMPARE(waiting.last().first().toBool(), false);
    QVERIFY(link.takeTurn());
}

void TestTransaction::lineEndsWithTheConnection()
{
    Watchdog dog(10000, "the line did not end with the connection");
    LinkedUnit unit;
    QVERIFY(unit.connect());
    auto &[sim, prompts, link] = unit;
    QSignalSpy waiting(&link, &UnitLink::waitingChanged);
    QStringList ran;
    auto held = link.takeTurn();
    QVERIFY(!link.takeTurnOrWait(&link, [&] { ran << QStringLiteral("read"); }));
    // Only callbacks queued with a label are reported by takeDroppedWrites; the unlabelled "read"
    // is dropped silently.
    QVERIFY(!link.takeTurnOrWait(&link, [&] { ran << QStringLiteral("write"); }, QStringLiteral("Write")));
    const quint64 connection = link.connection();
    link.close();
    // Dropped, not run, when the link is free again, even on a new connection.
    QVERIFY(!link.hasWaiting());
    QCOMPARE(waiting.last().first().toBool(), false);
    QVERIFY(link.connection() != connection);
    QCOMPARE(link.takeDroppedWrites(), QStringList{QStringLiteral("Write")});
    // takeDroppedWrites empties the list, so a second call returns nothing.
    QVERIFY(link.takeDroppedWrites().isEmpty());
    // The unit's own close ends the line too, before anyone closes the link.
    link.connectToUnit(QStringLiteral("127.0.0.1"), QString::number(sim->port()));
    QTRY_VERIFY(link.isConnected() && sim->hasClient());
    QVERIFY(!link.takeTurnOrWait(&link, [&] { ran << QStringLiteral("write after the close"); },
                                 QStringLiteral("Write again")));
    sim->closeConnection();
    QTRY_VERIFY(!link.hasWaiting());
    QCOMPARE(link.takeDroppedWrites(), QStringList{QStringLiteral("Write again")});
    link.connectToUnit(QStringLiteral("127.0.0.1"), QString::number(sim->port()));
    QTRY_VERIFY(link.isConnected());
    // Ending the turn after the reconnect runs nothing: both lines were emptied when their
    // connections closed.
    held.end();
    QTest::qWait(50);
    QVERIFY(ran.isEmpty());

    // A transaction whose pause outlives its connection stops there.
    Command pause;
    pause.progress = QStringLiteral("pausing");
    pause.pauseMs = 300;
    // The pause command carries no payload. The read after it is never sent, because the
    // connection changes during the 300 ms pause.
    Command read{QStringLiteral("reading"), memory::readMemoryPayload(251, 0x20, 1), 1};
    QTimer::singleShot(50, &link, [&] {
        link.close();
        link.connectToUnit(QStringLiteral("127.0.0.1"), QString::number(sim->port()));
    });
    sim->clearReceived();
    // The timer closes and reopens the link 50 ms into the pause, so the run ends LinkLost even
    // though a new connection is up by the time the pause ends.
    const Outcome outcome = runTransaction(link, {}, planOf({pause, read}), {}, {});
    QCOMPARE(outcome.kind, Outcome::LinkLost);
    QTRY_VERIFY(link.isConnected());
    QTest::qWait(50);
    // The simulator's record was cleared before the run, so an empty list proves the read never
    // went out on the new connection.
    QVERIFY(sim->received().isEmpty());
}

void TestTransaction::pollSpeaksBesideTheClick()
{
    Watchdog dog(10000, "a poll never ended");
    LinkedUnit unit;
    QVERIFY(unit.connect());
    auto &[sim, prompts, link] = unit;
    link.setTimeoutSource([] { return kReplyTimeout; });
    QString shown;
    QStringList written;
    StatusWords words([&](const QString &text) {
        shown = text;
        written << text;
    });
    // Progress text goes to say and failure text to pollFailed, so StatusWords can tell a poll's
    // words from a click's.
    const StatusLine line{[&](const QString &text) { words.say(text); },
                          [&](const QString &text) { words.pollFailed(text); }};
    const Plan poll = planOf({Command{QStringLiteral("polling"), memory::readMemoryPayload(251, 0x20, 1), 1}});
    const Plan click = planOf({Command{QStringLiteral("clicked"), memory::readMemoryPayload(251, 0x20, 1), 1}});
    Locking background;
    // Marking the locking as background is what makes a run count as a poll.
    background.background = true;

    // A poll shows no progress and no busy cursor, but its failure.
    sim->addFault({FaultKind::Deny});
    QCOMPARE(runTransaction(link, line, poll, {}, background).kind, Outcome::Denied);
    // Exactly one line is written, so the poll's "polling" progress never reached the sink; only
    // its failure did.
    QCOMPARE(written, QStringList{QStringLiteral("polling: denied by the unit")});
    QVERIFY(!BusyCursor::isSet());
    // Its next good run takes that back.
    QVERIFY(runTransaction(link, line, poll, {}, background).completed());
    // The poll's success clears its own failure, leaving nothing shown.
    QCOMPARE(shown, QString());

    // A click's failure stays: the poll's failure is said beside it, and
    // its recovery takes back only the poll's words.
    sim->addFault({FaultKind::Deny});
    QCOMPARE(runTransaction(link, line, click, {}, {}).kind, Outcome::Denied);
    const QString clicked = QStringLiteral("clicked: denied by the unit");
    QCOMPARE(shown, clicked);
    sim->addFault({FaultKind::Deny});
    QCOMPARE(runTransaction(link, line, poll, {}, background).kind, Outcome::Denied);
    // The poll's failure is appended after the click's words, joined by kSeparator.
    QCOMPARE(shown, clicked + StatusWords::kSeparator + QStringLiteral("polling: denied by the unit"));
    QVERIFY(runTransaction(link, line, poll, {}, background).completed());
    // The poll's success removes only its own part and leaves the click's failure showing.
    QCOMPARE(shown, clicked);
    // A poll's routine text never writes over a click's words ...
    words.pollRoutine(QStringLiteral("routine"));
    QCOMPARE(shown, clicked);
    // ... but may follow the words of the click that handed the line to it.
    words.say(QStringLiteral("read complete"));
    words.handToPoll();
    words.pollRoutine(QStringLiteral("routine"));
    // After handToPoll, the poll's routine text may replace the click's "read complete".
    QCOMPARE(shown, QStringLiteral("routine"));
    sim->addFault({FaultKind::Deny});
    QCOMPARE(runTransaction(link, line, poll, {}, background).kind, Outcome::Denied);
    // Once the line has been handed over, a poll failure replaces the shown text entirely; no
    // earlier click words remain.
    QCOMPARE(shown, QStringLiteral("polling: denied by the unit"));
}

// This test uses the full main because QApplication is included and the busy cursor is checked.
QTEST_MAIN(TestTransaction)
#include "tst_transaction.moc"
