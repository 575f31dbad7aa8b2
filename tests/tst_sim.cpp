// The simulated unit on its own, driven over a plain TCP socket: the bytes it
// answers must be exactly those of the unit, or the tests of the tool
// against it prove nothing.
#include "link/framecodec.h"
#include "sim/handlers.h"
#include "sim/networkhandlers.h"
#include "settings/networkcodec.h"
#include "sim/simulatedunit.h"
#include "support/bytes.h"
#include "support/watchdog.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using Processor = SimulatedUnit::Processor;
using Fault = SimulatedUnit::Fault;
using FaultKind = SimulatedUnit::FaultKind;

// Drives the simulated unit over a real localhost TCP socket and checks every byte it answers
// against hand-built frames. Before each test function and data row, init gives a fresh listening
// unit and one connected Client. exchange sends a request and then a ping read whose reply is
// known, so one comparison catches any missing or extra byte. Other tests inspect the unit's
// memory, its record of received frames, its queued faults and image loading. The last group
// starts the unit's own program through bash and the start script. The metatype declarations let
// Processor and Fault serve as data-table columns.
Q_DECLARE_METATYPE(SimulatedUnit::Processor)
Q_DECLARE_METATYPE(SimulatedUnit::Fault)

namespace {


// Reads display memory 0x0000, which no test writes: its answer proves that
// everything the unit sent before it has arrived.
const QByteArray kPing = hex("10 02 FB 11 00 00 01 0D 10 03");
// The echoed request plus one data byte FF, since unwritten memory reads FF. The checksum is the
// low byte of the sum of the collapsed payload: FB+11+00+00+01 = 0x10D gives the ping's 0D, and
// adding FF gives 0x20C, so 0C.
const QByteArray kPingReply = hex("10 02 FB 11 00 00 01 FF 0C 10 03");

// Collects every byte the unit sends, in arrival order; callers clear `bytes` themselves before
// they expect something new.
struct Client
{
    QTcpSocket socket;
    QByteArray bytes;

    Client()
    {
        // Appends rather than replaces, because one reply can arrive over several readyRead
        // signals. The socket is the context object, so the connection ends with the Client.
        QObject::connect(&socket, &QTcpSocket::readyRead, &socket, [this] { bytes += socket.readAll(); });
    }
    void send(const QByteArray &b)
    {
        socket.write(b);
        // Pushes the bytes out now instead of at the next event-loop pass, so pieces separated by
        // qWait reach the unit separately.
        socket.flush();
    }
};

} // namespace

// Qt Test fixture; each slot with a _data partner runs once per row of that table, with init and
// cleanup around every row.
class TestSim : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void writeThenRead_data();
    void writeThenRead();
    void unanswered_data();
    void unanswered();
    void assemblesFrames_data();
    void assemblesFrames();
    void addressing_data();
    void addressing();
    void faults_data();
    void faults();
    void faultsApplyInOrder();
    void matchedFaultWaitsForItsCommand();
    void oneClientAtATime();
    void rawBytesAndClose();
    void loadImage_data();
    void loadImage();
    void loadImageFile();
    void demoProgramStarts();
    void demoProgramPortTaken();
    void programAnswersAtRecordedId_data();
    void programAnswersAtRecordedId();

private:
    // Connects `client` to the unit's current port and returns only once both ends see the
    // connection.
    void connectClient(Client &client);
    // Sends the request (in pieces, if given so) and expects exactly
    // `expected` back: the ping sent afterwards must be the next thing answered.
    void exchange(const QByteArrayList &pieces, const QByteArray &expected);
    // Sends the whole request in one write.
    void exchange(const QByteArray &request, const QByteArray &expected) { exchange(QByteArrayList{request}, expected); }

    // Rebuilt for every row, so memory, faults and the received record start empty each time.
    std::unique_ptr<SimulatedUnit> m_unit;
    // The connection most tests talk through; some tests replace it with a new Client.
    std::unique_ptr<Client> m_client;
};

void TestSim::init()
{
    // listen() picks the port; connectClient reads it back through port().
    m_unit = makeSimulatedUnit();
    QVERIFY(m_unit->listen());
    m_client = std::make_unique<Client>();
    connectClient(*m_client);
}

void TestSim::cleanup()
{
    // The client goes first, so its socket closes while the unit it talks to still exists.
    m_client.reset();
    m_unit.reset();
}

void TestSim::connectClient(Client &client)
{
    client.socket.connectToHost(QHostAddress::LocalHost, m_unit->port());
    QTRY_COMPARE_WITH_TIMEOUT(client.socket.state(), QAbstractSocket::ConnectedState, 5000);
    // A connected socket does not mean the unit has accepted it yet. Tests that send at once, or
    // that check hasClient, need the unit's side as well.
    QTRY_VERIFY_WITH_TIMEOUT(m_unit->hasClient(), 5000);
}

void TestSim::exchange(const QByteArrayList &pieces, const QByteArray &expected)
{
    // Leftover bytes from an earlier exchange would shift the comparison.
    m_client->bytes.clear();
    for (const QByteArray &piece : pieces) {
        m_client->send(piece);
        // A single request goes out without delay.
        if (pieces.size() > 1)
            QTest::qWait(5); // let each piece arrive on its own
    }
    // With an empty `expected` this passes at once; the ping's reply then has to be the only thing
    // received.
    QTRY_VERIFY_WITH_TIMEOUT(m_client->bytes.size() >= expected.size(), 5000);
    // The unit answers in order, so anything it sent for the request is already ahead of the
    // ping's reply. A late extra byte for the request would land before or inside kPingReply and
    // fail the comparison.
    m_client->send(kPing);
    QTRY_VERIFY_WITH_TIMEOUT(m_client->bytes.size() >= expected.size() + kPingReply.size(), 5000);
    QCOMPARE(m_client->bytes.toHex(' '), (expected + kPingReply).toHex(' '));
}

// In each row the checksum is the low byte of the sum of the collapsed payload. Relay write FA 12
// 10 10 03 10 41 90 sums to 0x210, so it is 10 and is sent doubled. The read FA 11 10 10 03 sums
// to 0x12E. Its reply, with 10 41 90 appended, sums to 0x20F. For the display reply, FB 11 10 10
// 02 10 D2 sums to 0x210.
void TestSim::writeThenRead_data()
{
    QTest::addColumn<Processor>("proc");
    QTest::addColumn<QByteArray>("write");
    QTest::addColumn<QByteArray>("read");
    QTest::addColumn<QByteArray>("readReply");
    QTest::addColumn<QByteArray>("data");

    // DLE in the address and the data; the write's checksum is 0x10.
    QTest::newRow("relay, write checksum DLE")
        << Processor::Relay << hex("10 02 FA 12 10 10 10 10 03 10 10 41 90 10 10 10 03")
        << hex("10 02 FA 11 10 10 10 10 03 2E 10 03")
        << hex("10 02 FA 11 10 10 10 10 03 10 10 41 90 0F 10 03") << hex("10 41 90");
    // The read reply's checksum (echo + data) is 0x10.
    QTest::newRow("display, reply checksum DLE")
        << Processor::Display << hex("10 02 FB 12 10 10 10 10 02 10 10 D2 11 10 03")
        << hex("10 02 FB 11 10 10 10 10 02 2E 10 03")
        << hex("10 02 FB 11 10 10 10 10 02 10 10 D2 10 10 10 03") << hex("10 D2");
}

void TestSim::writeThenRead()
{
    QFETCH(Processor, proc);
    QFETCH(QByteArray, write);
    QFETCH(QByteArray, read);
    QFETCH(QByteArray, readReply);
    QFETCH(QByteArray, data);
    // The processor the request was not addressed to, checked to stay untouched.
    const Processor other = proc == Processor::Relay ? Processor::Display : Processor::Relay;

    // A write is acknowledged by echoing the request byte for byte.
    exchange(write, write); // the acknowledgement is the request itself
    QCOMPARE(m_unit->memory(proc).mid(0x1010, data.size()), data);
    // The write must not reach the other processor's memory, which stays all FF.
    QCOMPARE(m_unit->memory(other).mid(0x1010, data.size()), QByteArray(data.size(), char(0xFF)));
    exchange(read, readReply);

    // Four frames: the write, its ping, the read and its ping. exchange adds a ping after each
    // request.
    const auto received = m_unit->received();
    QCOMPARE(received.size(), 4);
    QCOMPARE(received.at(0).raw, write);
    // The payload is the raw frame without DLE STX and DLE ETX, with doubled DLEs collapsed and
    // the trailing checksum dropped.
    QCOMPARE(received.at(0).payload, frame::collapse(write.mid(2, write.size() - 4)).chopped(1));
    // Timestamps follow the order in which frames arrived.
    QVERIFY(received.at(0).msecs <= received.at(1).msecs);
}

// Every row must be dropped with no reply and no write stored. Count 2 with one data byte is too
// short; count 1 with two is too long. A read with a byte after its count is too long. In "bad
// checksum" the sum FA+12+00+40+01+AA is 0x1EF, so the correct checksum is EF, not 00.
void TestSim::unanswered_data()
{
    QTest::addColumn<QByteArray>("request");

    QTest::newRow("write count above data") << frame::build(hex("FA 12 00 40 02 AA"));
    QTest::newRow("write count below data") << frame::build(hex("FA 12 00 40 01 AA BB"));
    QTest::newRow("read too long") << frame::build(hex("FA 11 00 40 01 00"));
    QTest::newRow("unknown code") << frame::build(hex("FA 77"));
    QTest::newRow("address only") << frame::build(hex("FA"));
    QTest::newRow("empty frame") << hex("10 02 10 03");
    QTest::newRow("bad checksum") << hex("10 02 FA 12 00 40 01 AA 00 10 03");
    QTest::newRow("Ethernet reset") << hex("10 02 FB 1F 03 00 1D 10 03");
}

void TestSim::unanswered()
{
    QFETCH(QByteArray, request);
    exchange(request, {});
    // Writes in these rows aim at relay 0x40; both bytes there must still read FF.
    QCOMPARE(m_unit->memory(Processor::Relay).mid(0x40, 2), hex("FF FF"));
    // Even a dropped frame is recorded: the request plus the ping make two entries.
    QCOMPARE(m_unit->received().size(), 2);
    QCOMPARE(m_unit->received().first().raw, request);
}

// Each row must leave the receiver able to answer what follows. The split row cuts inside a
// doubled DLE and between DLE and ETX. Its read of three bytes at 0x1010 is answered with FF FF
// FF, and 0x12E + 3*0xFF = 0x42B gives checksum 2B. In the lone-DLE row, 10 followed by 11 is
// neither a doubled DLE nor DLE ETX.
void TestSim::assemblesFrames_data()
{
    QTest::addColumn<QByteArrayList>("chunks");
    QTest::addColumn<QByteArray>("expected");

    QByteArrayList bytewise;
    // One chunk per byte, so exchange sends each byte after a 5 ms pause.
    for (char b : hex("55 10 03") + kPing)
        bytewise << QByteArray(1, b);
    QTest::newRow("byte by byte after garbage") << bytewise << kPingReply;

    // 10 02 FA 11 10 10 | 10 10 03 2E 10 | 03
    QTest::newRow("split in escaped DLE and DLE ETX")
        << QByteArrayList{hex("10 02 FA 11 10 10"), hex("10 10 03 2E 10"), hex("03")}
        << hex("10 02 FA 11 10 10 10 10 03 FF FF FF 2B 10 03");
    QTest::newRow("two frames in one write") << QByteArrayList{kPing + kPing} << kPingReply + kPingReply;
    QTest::newRow("DLE just before the start") << QByteArrayList{hex("10") + kPing} << kPingReply;
    QTest::newRow("cut-off frame, then a whole one")
        << QByteArrayList{hex("10 02 FA 11 00"), kPing} << kPingReply;
    QTest::newRow("lone DLE inside a frame")
        << QByteArrayList{hex("10 02 FA 10 11 00 40 01 4C 10 03") + kPing} << kPingReply;
    QTest::newRow("endless frame, then a whole one")
        << QByteArrayList{hex("10 02") + QByteArray(70000, 'x'), kPing} << kPingReply;
}

void TestSim::assemblesFrames()
{
    QFETCH(QByteArrayList, chunks);
    QFETCH(QByteArray, expected);
    exchange(chunks, expected);
}

// An ID of -1 means none is set. 250 (relay) and 251 (display) are answered whatever the ID. With
// ID n, the rows show the relay at n and the display at n + 128, such as 3 and 131 or 0x61 and
// 0xE1. Address 0 is answered only when the ID is 0.
void TestSim::addressing_data()
{
    QTest::addColumn<int>("unitId");
    QTest::addColumn<int>("address");
    QTest::addColumn<bool>("answered");
    QTest::addColumn<Processor>("proc");

    QTest::newRow("default relay") << -1 << 250 << true << Processor::Relay;
    QTest::newRow("default display") << -1 << 251 << true << Processor::Display;
    QTest::newRow("no ID, relay 3") << -1 << 3 << false << Processor::Relay;
    QTest::newRow("no ID, relay 0") << -1 << 0 << false << Processor::Relay;
    QTest::newRow("ID 3, relay 3") << 3 << 3 << true << Processor::Relay;
    QTest::newRow("ID 3, display 131") << 3 << 131 << true << Processor::Display;
    QTest::newRow("ID 3, default relay") << 3 << 250 << true << Processor::Relay;
    QTest::newRow("ID 3, default display") << 3 << 251 << true << Processor::Display;
    QTest::newRow("ID 3, relay 4") << 3 << 4 << false << Processor::Relay;
    QTest::newRow("ID 3, display 128") << 3 << 128 << false << Processor::Display;
    QTest::newRow("ID 0, relay 0") << 0 << 0 << true << Processor::Relay;
    QTest::newRow("ID 0x61, display 0xE1") << 0x61 << 0xE1 << true << Processor::Display;
}

void TestSim::addressing()
{
    QFETCH(int, unitId);
    QFETCH(int, address);
    QFETCH(bool, answered);
    QFETCH(Processor, proc);

    m_unit->setUnitId(unitId);
    // A one-byte write of 5A to 0x40; frame::build adds framing and checksum, so only the address
    // byte varies.
    const QByteArray request = frame::build(QByteArray(1, char(address)) + hex("12 00 40 01 5A"));
    // An unanswered address must also leave no reply at all before the ping's.
    exchange(request, answered ? request : QByteArray());
    // A request at an unanswered address stores nothing, leaving FF.
    QCOMPARE(m_unit->memory(proc).at(0x40), answered ? char(0x5A) : char(0xFF));
    const Processor other = proc == Processor::Relay ? Processor::Display : Processor::Relay;
    QCOMPARE(m_unit->memory(other).at(0x40), char(0xFF));
    QCOMPARE(m_unit->received().first().payload.at(0), char(address)); // recorded either way
}

// Every row below is a single fault applied to the same two-byte read. In `normal`,
// FA+11+00+20+02+41+42 = 0x1B0, so the checksum is B0. The wrong-address reply carries 03 in place
// of FA, and its sum is 0x1B9. The bad reply carries EE in place of the code. With memory 41 A2
// the sum is 0x210, and the checksum 10 is sent without its doubling. With 41 42 the same fault
// changes nothing. minMs is a lower bound on how long the whole exchange took.
void TestSim::faults_data()
{
    QTest::addColumn<Fault>("fault");
    QTest::addColumn<QByteArray>("memory"); // at relay 0x0020
    QTest::addColumn<QByteArray>("expected");
    QTest::addColumn<int>("minMs");

    // Every row reads two bytes of relay memory at 0x0020 after a ping.
    const QByteArray normal = hex("10 02 FA 11 00 20 02 41 42 B0 10 03");
    const QByteArray ab = hex("41 42");
    QTest::newRow("silence") << Fault{FaultKind::Silence} << ab << QByteArray() << 0;
    QTest::newRow("deny") << Fault{FaultKind::Deny} << ab << hex("10 02 FA 11 16 21 10 03") << 0;
    QTest::newRow("wrong address")
        << Fault{FaultKind::WrongAddress, 1, 2, 50, 3} << ab << hex("10 02 03 11 00 20 02 41 42 B9 10 03") << 0;
    QTest::newRow("bad reply") << Fault{FaultKind::BadReply} << ab << hex("10 02 FA EE 00 20 02 41 42 8D 10 03")
                               << 0;
    QTest::newRow("split") << Fault{FaultKind::Split, 1, 3, 100} << ab << normal << 180;
    QTest::newRow("stale before") << Fault{FaultKind::StaleBefore} << ab << kPingReply + normal << 0;
    QTest::newRow("late") << Fault{FaultKind::Late, 1, 2, 300} << ab << normal << 280;
    QTest::newRow("undoubled checksum") << Fault{FaultKind::UndoubledChecksum} << hex("41 A2")
                                        << hex("10 02 FA 11 00 20 02 41 A2 10 10 03") << 0;
    QTest::newRow("undoubled checksum, other checksum") << Fault{FaultKind::UndoubledChecksum} << ab << normal
                                                        << 0;
}

void TestSim::faults()
{
    QFETCH(Fault, fault);
    QFETCH(QByteArray, memory);
    QFETCH(QByteArray, expected);
    QFETCH(int, minMs);

    // Relay 0x20 holds the bytes the read will return.
    m_unit->memory(Processor::Relay).replace(0x20, memory.size(), memory);
    m_client->send(kPing); // its answer is the stale frame of that row
    // The exact comparison makes sure that reply is complete before any fault is queued.
    QTRY_COMPARE_WITH_TIMEOUT(m_client->bytes, kPingReply, 5000);

    m_unit->addFault(fault);
    // Times the whole exchange, including the ping that follows. QVERIFY2 prints the measured time
    // when it is too short.
    QElapsedTimer clock;
    clock.start();
    exchange(frame::build(hex("FA 11 00 20 02")), expected);
    QVERIFY2(clock.elapsed() >= minMs, qPrintable(QString::number(clock.elapsed())));
}

// Three faults are consumed in the order they were added, one per request or as many as each
// allows. The denial answers FA 12 16 22, where FA+12+16 = 0x122. The wrong-address fault then
// answers both copies of `request` with 04 in place of FA, and still stores 5A. The close fault
// ends the connection on the next request.
void TestSim::faultsApplyInOrder()
{
    const QByteArray first = frame::build(hex("FA 12 00 41 01 11"));
    const QByteArray request = frame::build(hex("FA 12 00 40 01 5A"));
    m_unit->addFault({FaultKind::Deny});
    m_unit->addFault({FaultKind::WrongAddress, 2, 2, 50, 4});
    m_unit->addFault({FaultKind::Close});

    const QByteArray expected =
        hex("10 02 FA 12 16 22 10 03") + frame::build(hex("04 12 00 40 01 5A")).repeated(2);
    // All three frames go out in one write, so the faults must be matched to frames, not to socket
    // reads.
    m_client->send(first + request + request);
    QTRY_VERIFY_WITH_TIMEOUT(m_client->bytes.size() >= expected.size(), 5000);
    QCOMPARE(m_client->bytes.toHex(' '), expected.toHex(' '));
    // 0x41 still reads FF because the first write was denied. 0x40 holds 5A because the
    // wrong-address replies still stored their writes.
    QCOMPARE(m_unit->memory(Processor::Relay).mid(0x40, 2), hex("5A FF")); // the denied write stored nothing

    QSignalSpy gone(m_unit.get(), &SimulatedUnit::clientDisconnected);
    m_client->bytes.clear();
    m_client->send(request);
    // The close fault drops the connection without sending anything.
    QTRY_COMPARE_WITH_TIMEOUT(m_client->socket.state(), QAbstractSocket::UnconnectedState, 5000);
    QTRY_COMPARE_WITH_TIMEOUT(gone.size(), 1, 5000);
    QVERIFY(m_client->bytes.isEmpty());
    QVERIFY(!m_unit->hasClient());

    m_client = std::make_unique<Client>();
    connectClient(*m_client);
    // A fresh connection sees a normal echo, so no fault is left over.
    exchange(request, request); // the faults are used up
}

// A fault with a match is skipped by requests it does not match and waits for one that does.
// Meanwhile the unmatched fault behind it applies. The second block matches on command code alone.
void TestSim::matchedFaultWaitsForItsCommand()
{
    const QByteArray other = frame::build(hex("FA 12 00 40 01 5A"));
    const QByteArray target = frame::build(hex("FA 12 00 41 01 11"));
    // Added first, but it lets every request it does not match pass to the
    // fault behind it.
    m_unit->addFault({.kind = FaultKind::Deny, .match = SimulatedUnit::startingWith(hex("FA 12 00 41"))});
    m_unit->addFault({FaultKind::WrongAddress, 1, 2, 50, 4});

    // The wrong-address fault takes the first unmatched write.
    exchange(other, frame::build(hex("04 12 00 40 01 5A")));
    exchange(other, other);
    // FA+12+16 = 0x122, so the denial's checksum is 22.
    exchange(target, hex("10 02 FA 12 16 22 10 03"));
    QCOMPARE(m_unit->memory(Processor::Relay).mid(0x40, 2), hex("5A FF")); // the denied write stored nothing
    exchange(target, target); // used up

    // By code, at any address.
    m_unit->addFault({.kind = FaultKind::Silence, .count = 2, .match = SimulatedUnit::withCode(0x12)});
    const QByteArray read = frame::build(hex("FA 11 00 40 01"));
    // A read has code 11, so it passes the code-12 fault and reads back the 5A stored earlier:
    // FA+11+00+40+01+5A = 0x1A6.
    exchange(read, hex("10 02 FA 11 00 40 01 5A A6 10 03"));
    // At display address FB, a write with code 12 is still silenced. The second silenced write
    // uses up the count of 2, and the third is echoed.
    exchange(frame::build(hex("FB 12 00 40 01 5A")), QByteArray());
    exchange(other, QByteArray());
    exchange(other, other);
}

// A second client takes over. The unit reports one new connection, drops the first socket and
// answers on the new one.
void TestSim::oneClientAtATime()
{
    QSignalSpy connected(m_unit.get(), &SimulatedUnit::clientConnected);
    Client second;
    connectClient(second);
    QTRY_COMPARE_WITH_TIMEOUT(connected.size(), 1, 5000);
    QTRY_COMPARE_WITH_TIMEOUT(m_client->socket.state(), QAbstractSocket::UnconnectedState, 5000);

    second.send(kPing);
    QTRY_COMPARE_WITH_TIMEOUT(second.bytes, kPingReply, 5000);
}

void TestSim::rawBytesAndClose()
{
    // sendRaw sends bytes without a request, exactly as given.
    m_unit->sendRaw(hex("10 02 FA 31 2B 10 03"));
    QTRY_COMPARE_WITH_TIMEOUT(m_client->bytes, hex("10 02 FA 31 2B 10 03"), 5000);
    m_unit->closeConnection();
    QTRY_COMPARE_WITH_TIMEOUT(m_client->socket.state(), QAbstractSocket::UnconnectedState, 5000);
    QVERIFY(!m_unit->hasClient());
}

// The image fills relay memory and then display memory. Together they hold 0x20000 = 131072 bytes,
// so one byte more is refused.
void TestSim::loadImage_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("ok");

    QTest::newRow("empty") << 0 << true;
    QTest::newRow("part of relay") << 3 << true;
    QTest::newRow("relay and part of display") << 0x10002 << true;
    QTest::newRow("both in full") << 0x20000 << true;
    QTest::newRow("one byte too long") << 0x20001 << false;
}

void TestSim::loadImage()
{
    QFETCH(int, size);
    QFETCH(bool, ok);

    QByteArray image(size, 0);
    // The pattern varies from byte to byte, so a misplaced or dropped byte changes the comparison.
    for (int i = 0; i < size; ++i)
        image[i] = static_cast<char>(i % 251);
    // Display 0xFFFF is the last byte of the joined memory (0x1FFFF). It shows whether a refused
    // image left memory untouched.
    m_unit->memory(Processor::Display)[0xFFFF] = 0x33;

    QString error;
    QCOMPARE(m_unit->loadImage(image, &error), ok);
    // Relay memory first, then display, the order in which an image fills them.
    const QByteArray memory = m_unit->memory(Processor::Relay) + m_unit->memory(Processor::Display);
    if (!ok) {
        QVERIFY(error.contains("131072"));
        QCOMPARE(memory.at(0x1FFFF), char(0x33)); // left as it was
        return;
    }
    QCOMPARE(memory.left(size), image);
    // A successful load leaves every byte past the image at FF, including the 0x33 set above.
    QCOMPARE(memory.mid(size), QByteArray(0x20000 - size, char(0xFF)));
}

void TestSim::loadImageFile()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("image.bin");
    QString error;
    // The file does not exist yet; the error names its path.
    QVERIFY(!m_unit->loadImageFile(path, &error));
    QVERIFY2(error.contains(path), qPrintable(error));

    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(hex("01 10 02"));
    file.close();
    QVERIFY(m_unit->loadImageFile(path, &error));
    // Three bytes are loaded and the fourth byte reads FF.
    QCOMPARE(m_unit->memory(Processor::Relay).left(4), hex("01 10 02 FF"));

    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(0x20001, 0));
    file.close();
    QVERIFY(!m_unit->loadImageFile(path, &error));
    QVERIFY2(error.contains(path) && error.contains("131072"), qPrintable(error));
    // The oversized file is refused and the earlier image stays in memory.
    QCOMPARE(m_unit->memory(Processor::Relay).left(4), hex("01 10 02 FF"));
}

namespace {

// The simulated unit's program started as ./run starts it: bash sources the
// start script and, once start_sim has returned, prints "started" and keeps
// the unit until its standard input closes, then stops it.
struct StartedLikeRun
{
    // Runs the script; inside it $0 is "bash" and $1 the start script, which `shift` removes
    // before start_sim gets the rest. start_sim's failure ends bash with SIM_STATUS as its exit
    // code. `read -r _` holds bash until a line or end of input on stdin.
    QProcess bash;
    // Standard output so far; the start line and "started" are searched for here.
    QByteArray out;

    explicit StartedLikeRun(int port, const QStringList &options = {"--demo"})
    {
        QObject::connect(&bash, &QProcess::readyReadStandardOutput, &bash,
                         [this] { out += bash.readAllStandardOutput(); });
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("NORVANTA_SIM_START_SECONDS", "120"); // a loaded machine starts slowly
        bash.setProcessEnvironment(env);
        const QStringList arguments = {"-c",
                                       "source \"$1\"; shift; start_sim \"$@\" || exit \"$SIM_STATUS\"; "
                                       "echo started; read -r _; stop_sim",
                                       "bash", NORVANTA_START_SIM, NORVANTA_SIM_PROGRAM, "--port", QString::number(port)};
        // Options follow the port, so each row's program options reach start_sim after it.
        bash.start("bash", arguments + options);
    }
    ~StartedLikeRun()
    {
        // Ends the script's read, so it goes on to stop_sim. A script still running after 30 s is
        // killed.
        bash.closeWriteChannel();
        if (!bash.waitForFinished(30000))
            bash.kill();
    }
    bool finished() const { return bash.state() == QProcess::NotRunning; }
};

// One memory read over a connection of its own: the data bytes, or what
// came short of them.
QByteArray readMemory(quint16 port, const QByteArray &request)
{
    Client client;
    client.socket.connectToHost(QHostAddress::LocalHost, port);
    // The request is an uncollapsed payload without checksum: address, code, two address bytes,
    // count.
    const int count = quint8(request.at(4));
    // For a 16-byte read of FB 11 00 30 10: 2 + 5 + 16 + 3 = 26 collapsed bytes.
    const int whole = 2 + request.size() + count + 3; // DLE STX, echo, data, checksum, DLE ETX
    QElapsedTimer clock;
    clock.start();
    // The 30 s budget covers connecting and the reply together.
    while (clock.elapsed() < 30000 && client.socket.state() != QAbstractSocket::ConnectedState)
        QTest::qWait(10);
    client.send(frame::build(request));
    while (clock.elapsed() < 30000 && frame::collapse(client.bytes).size() < whole)
        QTest::qWait(10);
    // Skips DLE STX and the echo; on a timeout this returns what arrived, possibly fewer than
    // `count` bytes.
    return frame::collapse(client.bytes).mid(2 + request.size(), count);
}

// The unit's whole reply to `request`, collapsed, or nothing when it stays
// silent: a read that is always answered follows on the same connection, and
// the unit answers in order, so what came before that read's reply is all
// the unit said to the request.
QByteArray replyTo(quint16 port, const QByteArray &request)
{
    // Reads one byte of display 0x0000 at the default display address.
    const QByteArray follower = hex("FB 11 00 00 01");
    const QByteArray followerEcho = hex("10 02") + follower;
    // DLE STX, five echo bytes, one data byte, checksum and DLE ETX: 11 bytes.
    const int followerWhole = 2 + follower.size() + 1 + 3;
    Client client;
    client.socket.connectToHost(QHostAddress::LocalHost, port);
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 30000 && client.socket.state() != QAbstractSocket::ConnectedState)
        QTest::qWait(10);
    // Both frames go in one write; the unit answers them in order.
    client.send(frame::build(request) + frame::build(follower));
    const auto followerIn = [&] {
        const QByteArray got = frame::collapse(client.bytes);
        const qsizetype at = got.indexOf(followerEcho);
        // The follower's whole reply must be in, not just its echo.
        return at >= 0 && got.size() >= at + followerWhole;
    };
    while (clock.elapsed() < 30000 && !followerIn())
        QTest::qWait(10);
    const QByteArray got = frame::collapse(client.bytes);
    const qsizetype at = got.indexOf(followerEcho);
    // Without the follower's echo, after the timeout, all bytes received are returned.
    return at < 0 ? got : got.left(at);
}

} // namespace

void TestSim::demoProgramStarts()
{
    // 240 s covers the 150 s start wait, the reads and the 60 s stop.
    Watchdog dog(240000, "the demo program did not start, answer or stop");
    StartedLikeRun run(0); // any free port
    // Also ends if bash exits, so a failed start does not wait the full 150 s.
    QTRY_VERIFY_WITH_TIMEOUT(run.out.contains("started\n") || run.finished(), 150000);
    QVERIFY2(run.out.contains("started\n"), run.out + run.bash.readAllStandardError());
    const QRegularExpressionMatch listening =
        QRegularExpression("^norvanta-unit-sim listening on 127\\.0\\.0\\.1 port (\\d+)\n").match(QString::fromLatin1(run.out));
    QVERIFY2(listening.hasMatch(), run.out);
    const quint16 port = listening.captured(1).toUShort();
    QVERIFY(port != 0);

    // Control port A is the port the unit listens on: the tool connects
    // through it.
    const QByteArray network = readMemory(port, hex("FB 11 00 30 10"));
    QCOMPARE(network.size(), 16);
    const std::array<quint16, 3> ports = demoControlPorts(port);
    QCOMPARE(ports[0], port);
    QByteArray stored;
    // The ports are stored last first, each high byte first. For ports {A, B, C} that is C-high
    // C-low B-high B-low A-high A-low.
    for (int i = 2; i >= 0; --i)
        stored.append(char(ports[i] >> 8)).append(char(ports[i] & 0xFF));
    QCOMPARE(network.mid(8, 6).toHex(' '), stored.toHex(' '));
    // The rest of the demo is in as well: line 10 of the program.
    QCOMPARE(readMemory(port, hex("FA 11 00 20 02")).toHex(' '), QByteArray("c6 03"));

    run.bash.closeWriteChannel();
    QTRY_VERIFY_WITH_TIMEOUT(run.finished(), 60000);
    // stop_sim ran and the script ended cleanly.
    QCOMPARE(run.bash.exitCode(), 0);
}

void TestSim::demoProgramPortTaken()
{
    Watchdog dog(240000, "the start script did not end with the port taken");
    QTcpServer holder;
    // Binds a free localhost port and keeps it, so the unit cannot take it.
    QVERIFY(holder.listen(QHostAddress::LocalHost));
    StartedLikeRun run(holder.serverPort());
    // Also ends on "started", so the check below fails at once instead of waiting.
    QTRY_VERIFY_WITH_TIMEOUT(run.finished() || run.out.contains("started"), 150000);
    QVERIFY2(!run.out.contains("started"), run.out); // the tool would start beside no unit
    const QByteArray errors = run.bash.readAllStandardError();
    QVERIFY2(errors.contains("norvanta-unit-sim: cannot listen on 127.0.0.1 port " + QByteArray::number(holder.serverPort())
                             + ": "),
             errors);
    QCOMPARE(run.bash.exitStatus(), QProcess::NormalExit);
    // start_sim failed, so bash exits with SIM_STATUS.
    QCOMPARE(run.bash.exitCode(), 1); // the unit's own status
}

// `record` is the first five bytes of relay memory: a four-byte tag and the ID byte. An image file
// writes "SIMG" and its ID there, and the demo writes "NVKD". --unit-id replaces only the ID byte,
// as the row where it wins over the image's 4 shows. answersAt is the relay address the tool picks
// from that ID. silentAt lists relay addresses that must get no reply.
void TestSim::programAnswersAtRecordedId_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("imageId"); // relay byte 4 of an --image file; -1 for none
    QTest::addColumn<QByteArray>("record");
    QTest::addColumn<int>("answersAt"); // -1: the default addresses alone
    QTest::addColumn<QList<int>>("silentAt");

    const QByteArray demo("NVKD");
    const QByteArray image("SIMG");
    const QByteArray erased(4, char(0xFF));
    QTest::newRow("demo, --unit-id 3") << QStringList{"--demo", "--unit-id", "3"} << -1 << demo + char(3) << 3
                                       << QList<int>{1};
    QTest::newRow("demo, image of ID 4") << QStringList{"--demo"} << 4 << image + char(4) << 4 << QList<int>{1};
    QTest::newRow("demo, image of ID 4, --unit-id 2 wins")
        << QStringList{"--demo", "--unit-id", "2"} << 4 << image + char(2) << 2 << QList<int>{1, 4};
    QTest::newRow("image of ID 0x61 answers as unit 1")
        << QStringList{"--demo"} << 0x61 << image + char(0x61) << 1 << QList<int>{0x61};
    QTest::newRow("demo, image of an erased record") << QStringList{"--demo"} << 0xFF << image + char(0xFF) << -1
                                                    << QList<int>{1};
    QTest::newRow("erased, --unit-id 3") << QStringList{"--unit-id", "3"} << -1 << erased + char(3) << 3
                                         << QList<int>{1};
}

// Started as a user starts it, the unit answers at the ID its record holds,
// which is where the tool addresses it after reading that record.
void TestSim::programAnswersAtRecordedId()
{
    QFETCH(QStringList, options);
    QFETCH(int, imageId);
    QFETCH(QByteArray, record);
    QFETCH(int, answersAt);
    QFETCH(QList<int>, silentAt);

    Watchdog dog(240000, "the simulated unit's program did not start, answer or stop");
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The five-byte file becomes the start of the image, so it sets the record's tag and ID.
    if (imageId >= 0) {
        const QString path = dir.filePath("image.bin");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray("SIMG") + char(imageId));
        file.close();
        options << "--image" << path;
    }
    StartedLikeRun run(0, options);
    QTRY_VERIFY_WITH_TIMEOUT(run.out.contains("started\n") || run.finished(), 150000);
    QVERIFY2(run.out.contains("started\n"), run.out + run.bash.readAllStandardError());
    // Only the port matters here; the start line itself is checked in demoProgramStarts.
    const QRegularExpressionMatch listening =
        QRegularExpression(" port (\\d+)\n").match(QString::fromLatin1(run.out));
    QVERIFY2(listening.hasMatch(), run.out);
    const quint16 port = listening.captured(1).toUShort();

    // The record as the tool reads it: at the default address, first.
    const QByteArray recordRead = hex("FA 11 00 00 10");
    const QByteArray recordReply = replyTo(port, recordRead);
    // Skips DLE STX and the five echo bytes; the record is the next five data bytes.
    QCOMPARE(recordReply.mid(2 + recordRead.size(), 5).toHex(' '), record.toHex(' '));
    // The same choice the tool makes from the ID byte. It must agree with the row: 0x61 gives 1,
    // and an erased FF gives none.
    const std::optional<int> picked = netcfg::relayOptionForUnitId(quint8(record.at(4)));
    QCOMPARE(picked.value_or(-1), answersAt);
    if (answersAt >= 0) {
        // The relay at the picked address and the display 128 above it.
        for (const int address : {answersAt, answersAt + 128}) {
            const QByteArray read = QByteArray(1, char(address)) + hex("11 00 00 05");
            // An answered read starts with DLE STX and the echo of the request.
            QVERIFY2(replyTo(port, read).startsWith(hex("10 02") + read), qPrintable(QString::number(address)));
        }
    }
    for (const int address : silentAt) {
        const QByteArray read = QByteArray(1, char(address)) + hex("11 00 00 05");
        // An empty result means the follower's reply was the first thing received, so nothing
        // answered this address.
        QVERIFY2(replyTo(port, read).isEmpty(), qPrintable(QString::number(address)));
    }
}

QTEST_GUILESS_MAIN(TestSim)
#include "tst_sim.moc"
