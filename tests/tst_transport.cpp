#include "link/framecodec.h"
#include "link/memory.h"
#include "link/unitlink.h"
#include "sim/handlers.h"
#include "sim/simulatedunit.h"
#include "support/bytes.h"
#include "support/recordingprompts.h"
#include "support/replytimeout.h"
#include "support/watchdog.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <memory>

using Fault = SimulatedUnit::Fault;
using FaultKind = SimulatedUnit::FaultKind;
using Proc = SimulatedUnit::Processor;

namespace {


using memory::readMemoryPayload;

} // namespace

class TestTransport : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void acceptedFirstTime();
    void faultsThatEndWell_data();
    void faultsThatEndWell();
    void fourBadReplies();
    void denial();
    void denialQueuedBehindStaleFrame_data();
    void denialQueuedBehindStaleFrame();
    void memoryReplyLengths_data();
    void memoryReplyLengths();
    void owedSendsSettled_data();
    void owedSendsSettled();
    void queuedReplyShownOnce();
    void serialNumberRule_data();
    void serialNumberRule();
    void unitIdRule_data();
    void unitIdRule();
    void oneWireNotSupported();
    void undoubledChecksum();
    void undoubledChecksumOnRead();
    void timeoutUsesFieldAtEachArming();
    void lateReplyIsNotTakenForTheNext();
    void staleFrameThenEightReads();
    void repeatAnswerIsNotTakenBySameRead();
    void lateReplyDroppedDuringNext_data();
    void lateReplyDroppedDuringNext();
    void frameQueuedBehindReplyIsDropped();
    void cutOffFrameDoesNotJoinNextReply();
    void splitAtEveryByteWithPauses();
    void bytesOutsideFramesAreShown();
    void disconnectDuringWait();
    void farEndCloseDuringWait();
    void busyRefusesSecondCommand();
    void notConnected();
    void noRetry();
    void badPortText_data();
    void badPortText();
    void resetEthernet();

private:
    void fillMemory();
    QByteArray runRead(quint16 at = 0x0020, quint8 count = 16);

    std::unique_ptr<Watchdog> watchdog;
    std::unique_ptr<SimulatedUnit> sim;
    std::unique_ptr<RecordingPrompts> prompts;
    std::unique_ptr<UnitLink> link;
    QString timeoutText;
    Reply last; // what the last command handed back
};

void TestTransport::init()
{
    watchdog = std::make_unique<Watchdog>(20000, QByteArray("a command never returned in ") + QTest::currentTestFunction());
    sim = makeSimulatedUnit();
    QVERIFY(sim->listen());
    prompts = std::make_unique<RecordingPrompts>();
    link = std::make_unique<UnitLink>(prompts.get());
    timeoutText = kReplyTimeout;
    link->setTimeoutSource([this] { return timeoutText; });
    link->connectToUnit(QStringLiteral("127.0.0.1"), QString::number(sim->port()));
    QTRY_VERIFY(link->isConnected());
    QTRY_VERIFY(sim->hasClient());
    fillMemory();
}

void TestTransport::cleanup()
{
    link.reset();
    prompts.reset();
    sim.reset();
    watchdog.reset();
}

void TestTransport::fillMemory()
{
    QByteArray &mem = sim->memory(Proc::Display);
    for (int i = 0; i < 16; ++i)
        mem[0x20 + i] = char(0x41 + i);
    mem[0x22] = char(0x10); // a data DLE, doubled on the wire
}

QByteArray TestTransport::runRead(quint16 at, quint8 count)
{
    QByteArray p = readMemoryPayload(251, at, count);
    last = link->SendCommand(p);
    if (link->commandOK() != 1)
        return {};
    return last.data(5, count).value_or(QByteArray("short"));
}

void TestTransport::acceptedFirstTime()
{
    QSignalSpy sent(link.get(), &UnitLink::frameSent);
    const QByteArray data = runRead();
    QCOMPARE(link->commandOK(), 1);
    QCOMPARE(data, sim->memory(Proc::Display).mid(0x20, 16));
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sim->received().size(), 1);
    QCOMPARE(sim->received().first().raw, link->sentFrame());
    QVERIFY(prompts->shown.isEmpty());
    // Asking for more data than the reply holds is a failure, not garbage.
    QVERIFY(!last.data(5, 17).has_value());
}

void TestTransport::faultsThatEndWell_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("sends");
    QTest::addColumn<int>("repeats");
    QTest::newRow("one bad reply, then good") << int(FaultKind::BadReply) << 2 << 1;
    QTest::newRow("reply from another address") << int(FaultKind::WrongAddress) << 2 << 1;
    QTest::newRow("reply split into pieces") << int(FaultKind::Split) << 1 << 0;
    // The reply queued behind the stale frame is taken without a repeat.
    QTest::newRow("stale frame before the reply") << int(FaultKind::StaleBefore) << 1 << 0;
    QTest::newRow("late but within the time-out") << int(FaultKind::Late) << 1 << 0;
}

void TestTransport::faultsThatEndWell()
{
    QFETCH(int, kind);
    QFETCH(int, sends);
    QFETCH(int, repeats);
    Fault f{FaultKind(kind)};
    f.pieces = 4;
    f.pauseMs = 40;
    f.address = 5;
    sim->addFault(f);
    QSignalSpy repeated(link.get(), &UnitLink::repeated);
    const QByteArray data = runRead();
    QCOMPARE(link->commandOK(), 1);
    QCOMPARE(data, sim->memory(Proc::Display).mid(0x20, 16));
    QTRY_COMPARE(sim->received().size(), sends);
    QCOMPARE(repeated.size(), repeats);
    QVERIFY(prompts->shown.isEmpty());
}

void TestTransport::fourBadReplies()
{
    sim->addFault({FaultKind::BadReply, 4});
    QSignalSpy repeated(link.get(), &UnitLink::repeated);
    runRead();
    QCOMPARE(link->commandOK(), 0);
    QCOMPARE(sim->received().size(), 4);
    QCOMPARE(repeated.size(), 4);
    QCOMPARE(repeated.last().first().toInt(), 4);
    QCOMPARE(prompts->shown.size(), 1);
    QCOMPARE(prompts->shown.first().text, QStringLiteral("Responses are being corrupted. Please try again."));
    QCOMPARE(prompts->shown.first().title, QStringLiteral("Comms Clash2!"));
    QVERIFY(!last.data(5, 1).has_value());
}

void TestTransport::denial()
{
    sim->addFault({FaultKind::Deny});
    runRead();
    QCOMPARE(link->commandOK(), 0);
    QCOMPARE(sim->received().size(), 1);
    QCOMPARE(prompts->texts(), QStringList{QStringLiteral("Denied due to privilege settings")});
    QCOMPARE(prompts->shown.first().title, QStringLiteral("Privileges"));

    // A two-byte command whose data begins with 0x16 is answered, not denied.
    sim->setHandler(0x41, [](SimulatedUnit &, Proc, const QByteArray &) {
        SimulatedUnit::Reply r;
        r.data = hex("16 00 01 02");
        return r;
    });
    prompts->clear();
    QByteArray p = hex("FA 41");
    last = link->SendCommand(p);
    QCOMPARE(link->commandOK(), 1);
    QCOMPARE(last.data(2, 4).value_or(QByteArray()), hex("16 00 01 02"));
    QVERIFY(prompts->shown.isEmpty());
}

void TestTransport::denialQueuedBehindStaleFrame_data()
{
    QTest::addColumn<QByteArray>("payload");
    // The denial of a two-byte command begins with the command's own head.
    QTest::newRow("two-byte command") << hex("FB 41");
    QTest::newRow("memory read") << readMemoryPayload(251, 0x20, 1);
}

void TestTransport::denialQueuedBehindStaleFrame()
{
    // A frame that answers nothing, then in the same segment the denial.
    QFETCH(QByteArray, payload);
    const quint8 code = quint8(payload.at(1));
    sim->setHandler(code, [code](SimulatedUnit &unit, Proc, const QByteArray &) {
        unit.sendRaw(hex("10 02 FB 31 00 2C 10 03") + SimulatedUnit::denialFrame(0xFB, code));
        return SimulatedUnit::Reply::silence();
    });
    QSignalSpy repeated(link.get(), &UnitLink::repeated);
    QByteArray p = payload;
    last = link->SendCommand(p);
    QCOMPARE(int(last.result), int(Reply::Result::Denied));
    QCOMPARE(link->commandOK(), 0);
    QCOMPARE(prompts->texts(), QStringList{QStringLiteral("Denied due to privilege settings")});
    // Taken as it came, not sent again.
    QCOMPARE(repeated.size(), 0);
    QTest::qWait(50);
    QCOMPARE(sim->received().size(), 1);
}

void TestTransport::memoryReplyLengths_data()
{
    // The memory commands tell how long their reply is; a frame that ends in
    // 10 10 03 is whole only at that length.
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<bool>("undoubledChecksum");
    QTest::addColumn<QByteArray>("collapsed");
    // FB 11 00 40 02 A5 10 sums to 0x03: data 10 and checksum 03 go out as
    // 10 10 03 before the real end.
    QTest::newRow("read whose data ends 10 and whose checksum is 03")
        << readMemoryPayload(251, 0x40, 2) << false << hex("10 02 FB 11 00 40 02 A5 10 03 10 03");
    // FB 12 00 40 01 C2 sums to 0x10, sent single by this unit.
    QTest::newRow("write echo with an undoubled 10 checksum")
        << memory::writeMemoryPayload(251, 0x40, hex("C2")) << true << hex("10 02 FB 12 00 40 01 C2 10 10 03");
}

void TestTransport::memoryReplyLengths()
{
    QFETCH(QByteArray, payload);
    QFETCH(bool, undoubledChecksum);
    QFETCH(QByteArray, collapsed);
    sim->memory(Proc::Display).replace(0x40, 2, hex("A5 10"));
    if (undoubledChecksum)
        sim->addFault({FaultKind::UndoubledChecksum});
    QSignalSpy timedOut(link.get(), &UnitLink::timedOut);
    QByteArray p = payload;
    last = link->SendCommand(p);
    QVERIFY(last.accepted());
    QCOMPARE(last.collapsed, collapsed);
    QCOMPARE(timedOut.size(), 0);
    QCOMPARE(sim->received().size(), 1);
}

void TestTransport::owedSendsSettled_data()
{
    QTest::addColumn<bool>("lateAfterTimeOut");
    QTest::newRow("reply taken by its command") << false;
    QTest::newRow("reply that came after its time-out, while idle") << true;
}

void TestTransport::owedSendsSettled()
{
    // A send whose reply has come is owed nothing more: the next identical
    // command goes out at once instead of waiting out the time-out.
    QFETCH(bool, lateAfterTimeOut);
    timeoutText = QStringLiteral("2");
    QSignalSpy shown(link.get(), &UnitLink::replyShown);
    QVERIFY(shown.isValid());
    if (lateAfterTimeOut) {
        // Owed for two more seconds after the time-out; it comes after 0.3.
        Fault late{FaultKind::Late};
        late.pauseMs = 2300;
        sim->addFault(late);
        QVERIFY(runRead().isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(shown.size() >= 1, 5000);
    } else {
        QCOMPARE(runRead(), sim->memory(Proc::Display).mid(0x20, 16));
    }
    // Waiting out what is owed would take a good 1.5 s more; an answer on
    // loopback takes milliseconds, even on a loaded machine.
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(runRead(), sim->memory(Proc::Display).mid(0x20, 16));
    QVERIFY2(clock.elapsed() < 1000, "the second read waited for a reply already come");
}

void TestTransport::queuedReplyShownOnce()
{
    // The reply taken from behind a stale frame is shown once, and leaves
    // nothing behind to settle a later send.
    sim->addFault({FaultKind::StaleBefore});
    QSignalSpy shown(link.get(), &UnitLink::replyShown);
    QCOMPARE(runRead(), sim->memory(Proc::Display).mid(0x20, 16));
    QTest::qWait(100);
    QCOMPARE(shown.size(), 2);
    QVERIFY(shown.at(1).first().toByteArray().startsWith(hex("10 02 FB 11 00 20 10")));
}

void TestTransport::serialNumberRule_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("ok");
    QTest::addColumn<int>("sends");
    QTest::newRow("from relay ID 3") << 3 << 1 << 1;
    QTest::newRow("from address 5") << 5 << 0 << 4;
}

void TestTransport::serialNumberRule()
{
    QFETCH(int, from);
    QFETCH(int, ok);
    QFETCH(int, sends);
    sim->setHandler(0x21, [from](SimulatedUnit &, Proc, const QByteArray &) {
        SimulatedUnit::Reply r;
        r.data = hex("00 01 02 03");
        r.replyAddress = quint8(from);
        return r;
    });
    QByteArray p = hex("FA 21");
    last = link->SendCommand(p);
    QCOMPARE(link->commandOK(), ok);
    QCOMPARE(sim->received().size(), sends);
    QCOMPARE(prompts->shown.isEmpty(), ok == 1);
}

void TestTransport::unitIdRule_data()
{
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("ok");
    QTest::newRow("answered from the new ID") << hex("FA 23 00 00 00 00 03") << 3 << 1;
    // A prefix byte 0x10 moves the ID one byte on in the frame.
    QTest::newRow("prefix byte 0x10") << hex("FA 23 10 00 00 00 03") << 3 << 1;
    QTest::newRow("answered from elsewhere") << hex("FA 23 00 00 00 00 03") << 4 << 0;
}

void TestTransport::unitIdRule()
{
    QFETCH(QByteArray, payload);
    QFETCH(int, from);
    QFETCH(int, ok);
    sim->setHandler(0x23, [from](SimulatedUnit &, Proc, const QByteArray &) {
        SimulatedUnit::Reply r;
        r.replyAddress = quint8(from);
        return r;
    });
    last = link->SendCommand(payload);
    QCOMPARE(link->commandOK(), ok);
    QCOMPARE(sim->received().size(), 1);
    if (ok) {
        QVERIFY(prompts->shown.isEmpty());
    } else {
        QCOMPARE(prompts->texts(), QStringList{QStringLiteral("Problem writing ID. Please try again.")});
        QCOMPARE(prompts->shown.first().title, QString());
    }
}

void TestTransport::oneWireNotSupported()
{
    sim->setHandler(0x82, [](SimulatedUnit &unit, Proc, const QByteArray &) {
        unit.sendRaw(frame::build(hex("FA 82 15")));
        return SimulatedUnit::Reply::silence();
    });
    QByteArray p = hex("FA 82 01 05");
    last = link->SendCommand(p);
    QCOMPARE(link->commandOK(), 0);
    QCOMPARE(sim->received().size(), 1);
    QVERIFY(prompts->shown.isEmpty());
}

void TestTransport::undoubledChecksum()
{
    // FA + 41 + D5 sums to 0x10; this unit sends it single, so the frame ends
    // DLE DLE ETX and only the quiet gap after it can end it.
    sim->setHandler(0x41, [](SimulatedUnit &unit, Proc, const QByteArray &) {
        unit.sendRaw(hex("10 02 FA 41 D5 10 10 03"));
        return SimulatedUnit::Reply::silence();
    });
    QByteArray p = hex("FA 41");
    last = link->SendCommand(p);
    QCOMPARE(link->commandOK(), 1);
    QCOMPARE(last.data(2, 1).value_or(QByteArray()), hex("D5"));
    QVERIFY(!last.data(2, 2).has_value());
}

void TestTransport::undoubledChecksumOnRead()
{
    // FB 11 00 20 01 and the data byte E3 sum to 0x10: the read's length
    // tells that DLE DLE ETX ends this frame, without waiting for a gap.
    sim->memory(Proc::Display)[0x20] = char(0xE3);
    sim->addFault({FaultKind::UndoubledChecksum});
    QCOMPARE(runRead(0x20, 1), hex("E3"));
    QCOMPARE(sim->received().size(), 1);
}

void TestTransport::timeoutUsesFieldAtEachArming()
{
    sim->addFault({FaultKind::Silence, 3});
    QSignalSpy timedOut(link.get(), &UnitLink::timedOut);
    timeoutText = QStringLiteral("0.3");
    QElapsedTimer clock;
    clock.start();
    runRead();
    QCOMPARE(link->commandOK(), 0);
    QCOMPARE(timedOut.size(), 1);
    QCOMPARE(link->timeoutInterval(), 300);
    QVERIFY(clock.elapsed() < 2500);
    QCOMPARE(sim->received().size(), 1); // a time-out is not repeated
    QVERIFY(last.frame.isEmpty());

    // A field that is no positive number keeps the interval in force.
    timeoutText = QStringLiteral("0");
    runRead();
    QCOMPARE(link->timeoutInterval(), 300);
    timeoutText = QStringLiteral("9999");
    runRead();
    QCOMPARE(link->timeoutInterval(), 300);
    QVERIFY(prompts->shown.isEmpty());
}

void TestTransport::lateReplyIsNotTakenForTheNext()
{
    timeoutText = QStringLiteral("0.2");
    Fault late{FaultKind::Late};
    late.pauseMs = 400;
    sim->addFault(late);
    runRead(0x20, 4);
    QCOMPARE(link->commandOK(), 0);
    QTest::qWait(400);
    // The late reply to the first read has arrived by now; the second read
    // must get its own reply.
    timeoutText = kReplyTimeout;
    const QByteArray data = runRead(0x24, 4);
    QCOMPARE(link->commandOK(), 1);
    QCOMPARE(data, sim->memory(Proc::Display).mid(0x24, 4));
    QCOMPARE(link->sentFrame(), frame::build(readMemoryPayload(251, 0x24, 4)));
}

void TestTransport::staleFrameThenEightReads()
{
    sim->addFault({FaultKind::StaleBefore});
    QSignalSpy repeated(link.get(), &UnitLink::repeated);
    for (int n = 0; n < 8; ++n) {
        const quint16 at = quint16(0x20 + 2 * n);
        QCOMPARE(runRead(at, 2), sim->memory(Proc::Display).mid(at, 2));
    }
    QVERIFY(repeated.size() <= 1);
    const auto frames = sim->received();
    QVERIFY(frames.size() == 8 || frames.size() == 9);
    // Every read after the first went out exactly once, in order.
    for (int n = 1; n < 8; ++n)
        QCOMPARE(frames.at(frames.size() - 8 + n).payload, readMemoryPayload(251, quint16(0x20 + 2 * n), 2));
}

void TestTransport::repeatAnswerIsNotTakenBySameRead()
{
    // The first read meets a stray frame on its own, so it is sent again,
    // and its first answer comes late: the two answers of the first read must
    // not serve the second read of the same block.
    bool first = true;
    sim->setHandler(0x11, [&first](SimulatedUnit &unit, Proc proc, const QByteArray &payload) {
        SimulatedUnit::Reply r;
        r.data = unit.memory(proc).mid(static_cast<quint8>(payload.at(3)), static_cast<quint8>(payload.at(4)));
        if (std::exchange(first, false))
            unit.sendRaw(frame::build(hex("FA 41 00")));
        return r;
    });
    Fault late{FaultKind::Late};
    late.pauseMs = 200;
    sim->addFault(late);
    sim->memory(Proc::Display)[0x20] = 0x41;
    QCOMPARE(runRead(0x20, 1), hex("41"));
    sim->memory(Proc::Display)[0x20] = 0x42;
    QCOMPARE(runRead(0x20, 1), hex("42"));
    QCOMPARE(sim->received().size(), 3);
}

void TestTransport::lateReplyDroppedDuringNext_data()
{
    QTest::addColumn<quint16>("next");
    QTest::newRow("the same block") << quint16(0x20);
    QTest::newRow("another block") << quint16(0x24);
}

void TestTransport::lateReplyDroppedDuringNext()
{
    QFETCH(quint16, next);
    timeoutText = QStringLiteral("0.2");
    Fault late{FaultKind::Late};
    late.pauseMs = 300;
    sim->addFault(late);
    late.pauseMs = 400; // the next read's own reply comes after the stray one
    sim->addFault(late);
    runRead(0x20, 4);
    QCOMPARE(link->commandOK(), 0);
    timeoutText = kReplyTimeout;
    sim->memory(Proc::Display)[next] = char(0x7E);
    QSignalSpy repeated(link.get(), &UnitLink::repeated);
    QCOMPARE(runRead(next, 4), sim->memory(Proc::Display).mid(next, 4));
    QCOMPARE(repeated.size(), 0);
    QCOMPARE(sim->received().size(), 2);
}

void TestTransport::frameQueuedBehindReplyIsDropped()
{
    // A unit that answers one read twice in one segment.
    sim->setHandler(0x11, [](SimulatedUnit &unit, Proc proc, const QByteArray &payload) {
        const QByteArray reply = SimulatedUnit::replyFrame(payload, unit.memory(proc).mid(0x20, 1));
        unit.sendRaw(reply + reply);
        return SimulatedUnit::Reply::silence();
    });
    sim->memory(Proc::Display)[0x20] = 0x41;
    QCOMPARE(runRead(0x20, 1), hex("41"));
    sim->memory(Proc::Display)[0x20] = 0x42;
    QCOMPARE(runRead(0x20, 1), hex("42"));
}

void TestTransport::cutOffFrameDoesNotJoinNextReply()
{
    // The front of a frame ending in a lone DLE, left on the line.
    sim->sendRaw(hex("10 02 FB 11 00 20 10"));
    QTest::qWait(50);
    QSignalSpy repeated(link.get(), &UnitLink::repeated);
    QCOMPARE(runRead(), sim->memory(Proc::Display).mid(0x20, 16));
    QCOMPARE(repeated.size(), 0);
}

void TestTransport::splitAtEveryByteWithPauses()
{
    // Data 10 03 goes out as 10 10 03, which looks like the end of a frame
    // whose checksum was not doubled; a pause follows every byte.
    QByteArray &mem = sim->memory(Proc::Display);
    mem[0x40] = 0x10;
    mem[0x41] = 0x03;
    mem[0x42] = 0x55;
    timeoutText = QStringLiteral("5");
    Fault split{FaultKind::Split};
    split.pieces = 64;
    split.pauseMs = 100;
    sim->addFault(split);
    QCOMPARE(runRead(0x40, 3), hex("10 03 55"));
    QCOMPARE(sim->received().size(), 1);
}

void TestTransport::bytesOutsideFramesAreShown()
{
    QSignalSpy shown(link.get(), &UnitLink::replyShown);
    sim->sendRaw(hex("55 AA"));
    QTRY_COMPARE(shown.size(), 1);
    QCOMPARE(shown.first().first().toByteArray(), hex("55 AA"));

    // A frame that never ends is shown when the time-out gives up on it.
    timeoutText = QStringLiteral("0.2");
    sim->setHandler(0x11, [](SimulatedUnit &unit, Proc, const QByteArray &) {
        unit.sendRaw(hex("10 02 FB 11 00"));
        return SimulatedUnit::Reply::silence();
    });
    runRead();
    QCOMPARE(link->commandOK(), 0);
    QCOMPARE(shown.last().first().toByteArray(), hex("10 02 FB 11 00"));
}

void TestTransport::disconnectDuringWait()
{
    Watchdog dog(8000, "SendCommand went on waiting after close()");
    sim->addFault({FaultKind::Silence});
    timeoutText = QStringLiteral("30");
    QTimer::singleShot(100, link.get(), [this] { link->close(); });
    QElapsedTimer clock;
    clock.start();
    runRead();
    QCOMPARE(link->commandOK(), 0);
    QVERIFY(clock.elapsed() < 5000);
    QVERIFY(!link->isBusy());
    QCOMPARE(link->socketState(), int(UnitLink::Closed));
}

void TestTransport::farEndCloseDuringWait()
{
    sim->addFault({FaultKind::Close});
    timeoutText = QStringLiteral("30");
    QSignalSpy down(link.get(), &UnitLink::linkDown);
    QElapsedTimer clock;
    clock.start();
    runRead();
    QCOMPARE(link->commandOK(), 0);
    QVERIFY(clock.elapsed() < 5000);
    QVERIFY(down.size() >= 1);
    QCOMPARE(link->socketState(), int(UnitLink::ClosedByFarEnd));
}

void TestTransport::busyRefusesSecondCommand()
{
    Watchdog dog(8000, "a second SendCommand waited inside the first instead of failing at once");
    Fault late{FaultKind::Late};
    late.pauseMs = 300;
    sim->addFault(late);
    int innerOK = -1;
    bool innerBusy = false;
    QTimer::singleShot(50, link.get(), [&] {
        innerBusy = link->isBusy();
        QByteArray p = readMemoryPayload(251, 0x30, 1);
        link->SendCommand(p);
        innerOK = link->commandOK();
    });
    const QByteArray data = runRead();
    QVERIFY(innerBusy);
    QCOMPARE(innerOK, 0);
    QCOMPARE(link->commandOK(), 1);
    QCOMPARE(data, sim->memory(Proc::Display).mid(0x20, 16));
    QCOMPARE(sim->received().size(), 1);
}

void TestTransport::notConnected()
{
    link->close();
    QElapsedTimer clock;
    clock.start();
    runRead();
    QCOMPARE(link->commandOK(), 0);
    QByteArray p = readMemoryPayload(251, 0x20, 1);
    QVERIFY(!link->SendCommandNoRetry(p).accepted());
    QVERIFY(clock.elapsed() < 1500); // no time-out waited for
    QTest::qWait(50);
    QVERIFY(sim->received().isEmpty());
}

void TestTransport::noRetry()
{
    QByteArray p = readMemoryPayload(251, 0x20, 2);
    QVERIFY((last = link->SendCommandNoRetry(p)).accepted());
    QCOMPARE(last.data(5, 2).value_or(QByteArray()), sim->memory(Proc::Display).mid(0x20, 2));

    timeoutText = QStringLiteral("0.2");
    sim->addFault({FaultKind::Silence});
    QByteArray q = readMemoryPayload(251, 0x20, 2);
    QVERIFY(!(last = link->SendCommandNoRetry(q)).accepted());
    // Never the previous reply.
    QVERIFY(last.frame.isEmpty());
    QVERIFY(!last.data(5, 2).has_value());
}

void TestTransport::badPortText_data()
{
    QTest::addColumn<QString>("port");
    QTest::newRow("letters") << "12ab";
    QTest::newRow("zero") << "0";
    QTest::newRow("too big") << "65536";
    QTest::newRow("empty") << "";
}

void TestTransport::badPortText()
{
    QFETCH(QString, port);
    link->connectToUnit(QStringLiteral("127.0.0.1"), port);
    QCOMPARE(link->socketState(), int(UnitLink::Error));
    QTest::qWait(20);
    QVERIFY(!sim->hasClient() || sim->received().isEmpty());
}

void TestTransport::resetEthernet()
{
    link->selectUnitId(2);
    const auto sent = link->sendResetEthernet();
    QVERIFY(sent.has_value());
    QCOMPARE(*sent, hex("10 02 82 1F 03 00 A4 10 03"));
    QTRY_COMPARE(sim->received().size(), 1);
    QCOMPARE(sim->received().first().raw, *sent);

    // The unit's network side restarts: nothing more goes on this
    // connection, a second reset included, and no turn is given.
    QVERIFY(!link->sendResetEthernet());
    QByteArray read = readMemoryPayload(0xFB, 0x0020, 16);
    QCOMPARE(link->SendCommand(read).result, Reply::Result::NotSent);
    QByteArray status = hex("FA 31");
    QCOMPARE(link->SendCommandNoRetry(status).result, Reply::Result::NotSent);
    QVERIFY(!link->takeTurn());
    QTest::qWait(100);
    QCOMPARE(sim->received().size(), 1);
    // A new connection sends again.
    link->connectToUnit(QStringLiteral("127.0.0.1"), QString::number(sim->port()));
    QTRY_VERIFY(link->isConnected());
    QVERIFY(link->sendResetEthernet());
}

QTEST_GUILESS_MAIN(TestTransport)
#include "tst_transport.moc"
