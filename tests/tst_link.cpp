/*
 * Unit tests for the link layer that talks to the unit. They cover building frames with a checksum
 * and doubled 0x10 bytes, collapsing those escapes, and reassembling frames from arbitrary byte
 * segments with FrameAssembler, including endings by quiet gap, overflow and expected length.
 * Further slots check UnitLink's denial detection and timeout parsing, the hex string helpers, the
 * ANSI codec, the event-serving wait and StatusRecord decoding. Each slot builds its own objects,
 * so no state is shared between tests.
 */
#include "link/ansicodec.h"
#include "link/frameassembler.h"
#include "link/framecodec.h"
#include "link/hexhelpers.h"
#include "link/statusrecord.h"
#include "link/unitlink.h"
#include "link/waits.h"
#include "support/bytes.h"

#include <QElapsedTimer>
#include <QTest>
#include <QTimer>

using namespace FunctionsAndSubs;

class TestLink : public QObject
{
    Q_OBJECT
private slots:
    void escapeAndChecksum_data();
    void escapeAndChecksum();
    void stripEscape_data();
    void stripEscape();
    void frameHead();
    void assemblerAtEverySplitPoint();
    void assemblerCases_data();
    void assemblerCases();
    void assemblerQuietFrame();
    void assemblerOverflow();
    void assemblerHandsBackEveryByte();
    void assemblerExpectedLength();
    void denial_data();
    void denial();
    void timeoutField_data();
    void timeoutField();
    void hexHelpers();
    void normalizeAndParse_data();
    void normalizeAndParse();
    void ansiRoundTrip();
    void waitServesEvents();
    void statusRecord();
};

void TestLink::escapeAndChecksum_data()
{
    // Frame layout: 10 02, the payload with each 0x10 doubled, one checksum byte (also doubled
    // when it is 0x10), then 10 03.
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<QByteArray>("frame");
    // The checksum is the low byte of the payload sum: FB+1F+03+00 = 0x11D gives 1D.
    QTest::newRow("ethernet reset") << hex("FB 1F 03 00") << hex("10 02 FB 1F 03 00 1D 10 03");
    QTest::newRow("data byte 0x10 doubled, counted once")
        << hex("FB 11 00 20 10") << hex("10 02 FB 11 00 20 10 10 3C 10 03");
    // 01+11+00+EE+10 = 0x110 gives a checksum of 10, sent as 10 10 before the closing 10 03.
    QTest::newRow("checksum 0x10 doubled") << hex("01 11 00 EE 10") << hex("10 02 01 11 00 EE 10 10 10 10 10 03");
    // An empty payload sums to 00.
    QTest::newRow("empty payload") << QByteArray() << hex("10 02 00 10 03");
}

void TestLink::escapeAndChecksum()
{
    QFETCH(QByteArray, payload);
    QFETCH(QByteArray, frame);
    // build must match the two-step path, where AddChecksumAndEscape works in place on a copy and
    // wrap adds the markers.
    QCOMPARE(frame::build(payload), frame);
    QByteArray p = payload;
    frame::AddChecksumAndEscape(p);
    QCOMPARE(frame::wrap(p), frame);
}

void TestLink::stripEscape_data()
{
    QTest::addColumn<QByteArray>("raw");
    QTest::addColumn<QByteArray>("collapsed");
    QTest::newRow("empty") << QByteArray() << QByteArray();
    QTest::newRow("pair") << hex("10 10") << hex("10");
    // Pairs of 0x10 collapse from the left: three give one pair plus one left over, and four give
    // two.
    QTest::newRow("three") << hex("10 10 10") << hex("10 10");
    QTest::newRow("four") << hex("10 10 10 10") << hex("10 10");
    // A 10 followed by anything other than 10 is kept, so the start marker survives.
    QTest::newRow("frame start kept") << hex("10 02 41") << hex("10 02 41");
    QTest::newRow("read reply") << hex("10 02 FB 11 00 20 10 10 41 42") << hex("10 02 FB 11 00 20 10 41 42");
}

void TestLink::stripEscape()
{
    QFETCH(QByteArray, raw);
    QFETCH(QByteArray, collapsed);
    QCOMPARE(frame::collapse(raw), collapsed);
}

void TestLink::frameHead()
{
    // head is the start marker plus the escaped payload, without checksum or end marker; spacedHex
    // gives upper-case bytes separated by single spaces.
    QCOMPARE(frame::head(hex("FB 11 00 20 10")), hex("10 02 FB 11 00 20 10 10"));
    QCOMPARE(frame::spacedHex(hex("0A FF")), QByteArray("0A FF"));
}

void TestLink::assemblerAtEverySplitPoint()
{
    // A read reply with a doubled data DLE and a doubled DLE checksum.
    const QByteArray reply = hex("10 02 FB 11 00 20 02 10 10 FD 10 10 10 03");
    // cut runs from 0 to the full size, so both an empty first feed and an empty second feed are
    // covered; the frame must come out once, still escaped, with nothing left pending.
    for (qsizetype cut = 0; cut <= reply.size(); ++cut) {
        FrameAssembler a;
        QList<QByteArray> frames = a.feed(reply.left(cut));
        frames += a.feed(reply.mid(cut));
        QCOMPARE(frames.size(), 1);
        QCOMPARE(frames.first(), reply);
        QVERIFY(!a.hasPartial());
    }
}

void TestLink::assemblerCases_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QList<QByteArray>>("frames");
    QTest::addColumn<bool>("partial");
    const QByteArray a = hex("10 02 FA 41 01 02 3E 10 03");
    const QByteArray b = hex("10 02 FB 12 00 20 01 41 6F 10 03");
    // Frames come back as raw bytes, markers and escapes included.
    QTest::newRow("two frames in one segment") << a + b << QList<QByteArray>{a, b} << false;
    // Bytes before 10 02 are discarded, including a lone 10.
    QTest::newRow("garbage before the frame is dropped") << hex("FF 00 10") + a << QList<QByteArray>{a} << false;
    // Unterminated input yields no frame but is kept as a partial.
    QTest::newRow("a frame that never ends") << hex("10 02 FA 41 01 02") << QList<QByteArray>{} << true;
    QTest::newRow("a broken frame is dropped at the next start")
        << hex("10 02 FA 41") + a << QList<QByteArray>{a} << false;
    // The inner DLE DLE ETX is an escaped DLE followed by a data 03; only the final unescaped 10
    // 03 ends the frame.
    QTest::newRow("escaped DLE before ETX is data") << hex("10 02 FA 10 10 03 10 03")
                                                     << QList<QByteArray>{hex("10 02 FA 10 10 03 10 03")} << false;
}

void TestLink::assemblerCases()
{
    QFETCH(QByteArray, input);
    QFETCH(QList<QByteArray>, frames);
    QFETCH(bool, partial);
    FrameAssembler asm_;
    QCOMPARE(asm_.feed(input), frames);
    QCOMPARE(asm_.hasPartial(), partial);
}

void TestLink::assemblerQuietFrame()
{
    // A 0x10 checksum the unit forgot to double: DLE DLE ETX reads as an
    // escaped DLE and a plain ETX, so only a quiet gap can end it.
    const QByteArray undoubled = hex("10 02 01 11 00 EE 10 10 41 10 10 03");
    // feed returns nothing, yet the buffer is flagged; takeQuietFrame hands over the whole buffer
    // and empties it.
    FrameAssembler a;
    QVERIFY(a.feed(undoubled).isEmpty());
    QVERIFY(a.quietFrameCandidate());
    QCOMPARE(a.takeQuietFrame(), undoubled);
    QVERIFY(!a.hasPartial());

    FrameAssembler b;
    // Without that tail, a partial frame is no candidate and takeQuietFrame returns empty.
    b.feed(hex("10 02 01 11 00"));
    QVERIFY(!b.quietFrameCandidate());
    QVERIFY(b.takeQuietFrame().isEmpty());
}

void TestLink::assemblerOverflow()
{
    FrameAssembler a;
    // A start marker plus kMaxBuffer bytes with no end exceeds the limit; takeOverflow reports it,
    // the buffer is dropped, and a normal frame still parses afterwards.
    a.feed(hex("10 02") + QByteArray(FrameAssembler::kMaxBuffer, 'x'));
    QVERIFY(a.takeOverflow());
    QVERIFY(!a.hasPartial());
    const QByteArray f = hex("10 02 FA 41 3B 10 03");
    QCOMPARE(a.feed(f), QList<QByteArray>{f});
}

void TestLink::assemblerHandsBackEveryByte()
{
    const QByteArray f = hex("10 02 FA 41 01 02 3E 10 03");
    // Noise FF 00, then a frame cut off by the next 10 02, the complete frame, and finally 77 with
    // a trailing 10.
    const QByteArray input = hex("FF 00") + hex("10 02 FA 41") + f + hex("77 10");
    FrameAssembler a;
    QByteArray seen;
    QList<bool> whole;
    for (const FrameAssembler::Piece &p : a.feedPieces(input)) {
        seen += p.bytes;
        whole.append(p.whole);
    }
    // Noise, a broken frame, the frame, noise; the trailing DLE may start a frame.
    QCOMPARE(whole, (QList<bool>{false, false, true, false}));
    // All pieces plus the held partial rebuild the input byte for byte.
    QCOMPARE(seen + a.takePartial(), input);
}

void TestLink::assemblerExpectedLength()
{
    // FB 11 00 20 01 and the data byte E3 sum to 0x10, sent undoubled: the
    // read's reply length ends the frame at once.
    const QByteArray undoubled = hex("10 02 FB 11 00 20 01 E3 10 10 03");
    FrameAssembler a;
    // 11 is the full length of this undoubled frame.
    a.setExpectedLength(11);
    QCOMPARE(a.feed(undoubled), QList<QByteArray>{undoubled});

    // Data 10 03 55 sent as 10 10 03 55: the piece ending 10 10 03 is too
    // short for the read, so it is neither a frame nor taken after a gap.
    const QByteArray reply = hex("10 02 FB 11 00 40 03 10 10 03 55 E2 10 03");
    FrameAssembler b;
    b.setExpectedLength(13);
    QVERIFY(b.feed(reply.left(10)).isEmpty());
    QVERIFY(!b.quietFrameCandidate());
    // The remaining bytes complete the frame, which is returned whole from its start marker.
    QCOMPARE(b.feed(reply.mid(10)), QList<QByteArray>{reply});
}

void TestLink::denial_data()
{
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<bool>("denied");
    // As the rows show, a reply whose third byte is 0x16 followed only by a checksum (a doubled 10
    // counts as one byte) is a denial, unless the payload's own third byte is 0x16; longer
    // replies, and one missing the checksum, are not.
    QTest::newRow("short denial of a read") << hex("FB 11 00 20 10") << hex("10 02 FB 11 16 22 10 03") << true;
    QTest::newRow("short denial, DLE checksum") << hex("FA 10 10") << hex("10 02 E9 11 16 10 10 10 03") << true;
    QTest::newRow("two-byte command, data begins 0x16")
        << hex("FA 41") << hex("10 02 FA 41 16 00 00 51 10 03") << false;
    QTest::newRow("two-byte command, denied") << hex("FA 41") << hex("10 02 FA 41 16 51 10 03") << true;
    QTest::newRow("third payload byte 0x16, whole echo") << hex("FA 82 16") << hex("10 02 FA 82 16 92 10 03")
                                                        << false;
    QTest::newRow("read of 0x16xx answered") << hex("FB 11 16 00 01")
                                             << hex("10 02 FB 11 16 00 01 41 6C 10 03") << false;
    QTest::newRow("too short") << hex("FA 41") << hex("10 02 FA 41 16 10 03") << false;
}

void TestLink::denial()
{
    QFETCH(QByteArray, payload);
    QFETCH(QByteArray, reply);
    QFETCH(bool, denied);
    QCOMPARE(UnitLink::isDenial(reply, payload), denied);
}

void TestLink::timeoutField_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("ms");
    // Seconds become whole milliseconds; anything outside above 0 up to 600 s gives no value,
    // which value_or turns into -1.
    QTest::newRow("3") << "3" << 3000;
    QTest::newRow("leading blanks") << "  5" << 5000;
    QTest::newRow("fraction") << "2.5" << 2500;
    // Only the leading number is read, and trailing junk is ignored.
    QTest::newRow("stops at junk") << "4s" << 4000;
    QTest::newRow("600 is the most") << "600" << 600000;
    QTest::newRow("beyond 600") << "601" << -1;
    QTest::newRow("zero") << "0" << -1;
    QTest::newRow("negative") << "-3" << -1;
    QTest::newRow("empty") << "" << -1;
    QTest::newRow("letters") << "abc" << -1;
    // 0.0001 s is 0.1 ms, which gives 0 ms and is rejected like zero.
    QTest::newRow("rounds to nothing") << "0.0001" << -1;
}

void TestLink::timeoutField()
{
    QFETCH(QString, text);
    QFETCH(int, ms);
    const auto parsed = UnitLink::parseTimeout(text);
    QCOMPARE(parsed.value_or(-1), ms);
}

void TestLink::hexHelpers()
{
    // StringToHex gives upper-case digits with no separator; empty input gives an empty string.
    QCOMPARE(StringToHex(QByteArray()), QString());
    QCOMPARE(StringToHex(hex("10 FF")), QStringLiteral("10FF"));
    // CharToHex formats only the first byte.
    QCOMPARE(CharToHex(hex("0A FF")), QStringLiteral("0A"));
    QCOMPARE(ByteToHex(0), QStringLiteral("00"));
    QCOMPARE(ByteToHex(10), QStringLiteral("0A"));
    QCOMPARE(ByteToHex(255), QStringLiteral("FF"));
}

void TestLink::normalizeAndParse_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("normalized");
    QTest::addColumn<int>("byte");
    // Columns: NormalizeHexPair's result, then what HexPairToByte makes of the raw text.
    QTest::newRow("3F") << "3F" << "3F" << 0x3F;
    // Lower case is normalised to upper, but HexPairToByte on the raw text gives 0x30, so
    // normalising first matters.
    QTest::newRow("lower case") << "3f" << "3F" << 0x30;
    QTest::newRow("one digit") << "7" << "00" << 0x77;
    QTest::newRow("empty") << "" << "00" << 0;
    QTest::newRow("no hex digit") << "3G" << "00" << 0x30;
    QTest::newRow("blank and A") << " A" << "00" << 0x0A;
    QTest::newRow("three digits") << "1A2" << "00" << 0x12;
    QTest::newRow("letters") << "XY" << "00" << 0;
    // One character that upper-cases to the two letters "FF".
    QTest::newRow("ligature ff") << QStringLiteral("\uFB00") << "00" << 0;
    // Two characters that upper-case to plain I, which is not a hex digit.
    QTest::newRow("dotless i pair") << QStringLiteral("\u0131\u0131") << "00" << 0;
}

void TestLink::normalizeAndParse()
{
    QFETCH(QString, text);
    QFETCH(QString, normalized);
    QFETCH(int, byte);
    QCOMPARE(NormalizeHexPair(text), normalized);
    QCOMPARE(int(HexPairToByte(text)), byte);
    // What the user meant, in either case.
    QCOMPARE(int(HexPairToByte(NormalizeHexPair(text))), normalized == "00" ? 0 : int(text.toUpper().toUInt(nullptr, 16)));
}

void TestLink::ansiRoundTrip()
{
    // All 256 byte values must survive decoding and re-encoding.
    QByteArray all;
    for (int i = 0; i < 256; ++i)
        all.append(static_cast<char>(i));
    QCOMPARE(ansi::fromUnicode(ansi::toUnicode(all)), all);
    // 0x80, 0xFF and 0xE9 decode to the euro sign, ÿ and é.
    QCOMPARE(ansi::toUnicode(hex("80 FF E9")), QStringLiteral("\u20ACÿé"));
    // Each unmappable character becomes a single '?', including the emoji that takes two UTF-16
    // units.
    QCOMPARE(ansi::fromUnicode(QStringLiteral("a\u4E2Db\U0001F600")), QByteArray("a?b?"));
}

void TestLink::waitServesEvents()
{
    QElapsedTimer clock;
    clock.start();
    int ticks = 0;
    QTimer tick;
    connect(&tick, &QTimer::timeout, this, [&] { ++ticks; });
    // 20 ms ticks during a 200 ms wait: at least three must fire, which shows WaitMilliseconds
    // serves events rather than sleeping.
    tick.start(20);
    WaitMilliseconds(200);
    QVERIFY(clock.elapsed() >= 200);
    QVERIFY(ticks >= 3);

    // A longer wait started inside a shorter one: both end when it ends.
    clock.restart();
    qint64 inner = -1;
    // Fires 50 ms into the 300 ms outer wait and nests a 600 ms wait; the outer call cannot return
    // before the nested one does, so both finish after about 650 ms, past 600.
    QTimer::singleShot(50, this, [&] {
        WaitMilliseconds(600);
        inner = clock.elapsed();
    });
    WaitMilliseconds(300);
    QVERIFY(inner >= 600);
    QVERIFY(clock.elapsed() >= 600);
}

void TestLink::statusRecord()
{
    // 13 bytes decode; 80 05 reads as 0x8005, so words are read high byte first.
    const auto r = StatusRecord::decode(hex("80 05 00 00 03 C0 01 00 42 00 00 00 00"));
    QVERIFY(r.has_value());
    QCOMPARE(r->wordA, quint16(0x8005));
    QCOMPARE(r->wordB, quint16(0x0003));
    QCOMPARE(r->wordC, quint16(0xC001));
    QVERIFY(r->mainPresent() && r->backupPresent());
    QCOMPARE(r->macroLine, quint8(0x42));
    // encode reproduces the same 13 bytes.
    QCOMPARE(r->encode(), hex("80 05 00 00 03 C0 01 00 42 00 00 00 00"));
    // One byte short, 12 bytes are rejected.
    QVERIFY(!StatusRecord::decode(hex("80 05 00 00 03 C0 01 00 42 00 00 00")).has_value());
}

// Runs without widgets, since none of these tests opens a window.
QTEST_GUILESS_MAIN(TestLink)
#include "tst_link.moc"
