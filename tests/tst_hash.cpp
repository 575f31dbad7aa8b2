/*
 * Checks the SHA-256 implementation, covering both SHAAlgorithm's own hashing and its static Run
 * driver, against known digests and against Qt's QCryptographicHash as a reference.
 * StepwiseStrategy wraps a real SHA256Strategy so that Run can be tested through the individual
 * step operations. Each data-driven slot has a matching _data slot that declares columns and rows;
 * QtTest runs the slot once per row and QFETCH reads that row's values. Further tests cover
 * padding layout, word packing, hex output, Windows-1252 text encoding, lazy creation of the
 * strategy, index checks on step operations and the 32-bit helper arithmetic in modCommon.
 */
#include "hash/modcommon.h"
#include "hash/shaalgorithm.h"
#include "hash/sha256strategy.h"

#include <QCryptographicHash>
#include <QTest>

#include <limits>
#include <stdexcept>

namespace {

QString oracle(const QByteArray &bytes)
{
    // Converting with fromLatin1 is lossless here because toHex yields only lowercase ASCII hex
    // digits, which is the form the digests under test are compared in.
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

// Every byte value shows up, so sign handling of high bytes is exercised.
QByteArray pattern(qsizetype length, int seed)
{
    // Leaving the buffer uninitialized is fine because the loop writes every byte.
    QByteArray bytes(length, Qt::Uninitialized);
    for (qsizetype i = 0; i < length; ++i)
        bytes[i] = static_cast<char>((i * 37 + seed) & 0xFF);
    return bytes;
}

// A strategy that offers only the five step operations, so the block
// driver has to go through Expand and Round.
class StepwiseStrategy : public ISHAStrategy
{
public:
    // Every override forwards to the wrapped SHA256Strategy, so a digest mismatch between the two
    // paths points at the driver rather than the arithmetic.
    std::vector<Word> InitializeHash() const override { return inner.InitializeHash(); }
    Word Expand(std::span<const Word> s, int t) const override { return inner.Expand(s, t); }
    void Round(int t, std::span<Word> v, Word w) const override { inner.Round(t, v, w); }
    QString Output(std::span<const Word> h) const override { return inner.Output(h); }
    int NumRounds() const override { return inner.NumRounds(); }

private:
    SHA256Strategy inner;
};

// 56 ASCII characters, i.e. 448 bits; k896 below is 112 characters, i.e. 896 bits.
const QByteArray k448 = "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq";
const QByteArray k896 = "abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopq"
                        "klmnopqrlmnopqrsmnopqrstnopqrstu";

} // namespace

class TestHash : public QObject
{
    Q_OBJECT

private slots:
    void fipsVectors_data();
    void fipsVectors();
    void blockBoundaries_data();
    void blockBoundaries();
    void lengthSweepMatchesOracle();
    void paddingEncodesLength_data();
    void paddingEncodesLength();
    void paddingRejectsWrongTail();
    void convertToWordArray();
    void outputFormat();
    void textUsesWindows1252_data();
    void textUsesWindows1252();
    void strategyMadeOnceAndReused();
    void stepOperationsRejectBadIndex();
    void helpers_data();
    void helpers();
};

void TestHash::fipsVectors_data()
{
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<QString>("digest");
    QTest::newRow("empty") << QByteArray()
        << "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855";
    QTest::newRow("abc") << QByteArray("abc")
        << "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";
    QTest::newRow("448 bits") << k448
        << "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1";
    QTest::newRow("896 bits") << k896
        << "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1";
    // 1,000,000 is exactly 15625 blocks of 64 bytes, so padding needs a whole extra block.
    QTest::newRow("million a") << QByteArray(1000000, 'a')
        << "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0";
}

// Both the fast block loop and the step-by-step one must give the standard's digests.
void TestHash::fipsVectors()
{
    QFETCH(QByteArray, message);
    QFETCH(QString, digest);
    SHAAlgorithm algorithm;
    QCOMPARE(algorithm.SHA256(message), digest);
    // The temporary strategy lives until the end of the full expression, which covers the whole
    // Run call.
    QCOMPARE(SHAAlgorithm::Run(message, StepwiseStrategy()), digest);
}

void TestHash::blockBoundaries_data()
{
    QTest::addColumn<QByteArray>("message");
    // 55 bytes leave room for the length in one block, 56 do not.
    for (int length : {55, 56, 63, 64, 65}) {
        QTest::addRow("%d bytes", length) << pattern(length, length);
        // All-0xFF input sets every high bit, where sign extension of char would corrupt words.
        QTest::addRow("%d bytes of FF", length) << QByteArray(length, '\xFF');
    }
}

void TestHash::blockBoundaries()
{
    QFETCH(QByteArray, message);
    // The oracle is used here instead of fixed digests, so any length can be added to the list.
    QCOMPARE(SHAAlgorithm().SHA256(message), oracle(message));
    QCOMPARE(SHAAlgorithm::Run(message, StepwiseStrategy()), oracle(message));
}

void TestHash::lengthSweepMatchesOracle()
{
    SHAAlgorithm algorithm;
    // Lengths 0 to 300 hit every remainder mod 64 several times and, with 300 at least 256, every
    // byte value from pattern.
    for (int length = 0; length <= 300; ++length) {
        const QByteArray message = pattern(length, 11);
        QVERIFY2(algorithm.SHA256(message) == oracle(message),
                 qPrintable(QStringLiteral("length %1").arg(length)));
    }
}

void TestHash::paddingEncodesLength_data()
{
    QTest::addColumn<quint64>("length");
    QTest::addColumn<int>("words");
    QTest::addColumn<quint32>("high");
    QTest::addColumn<quint32>("low");
    // words is the padded tail size: 16 means one block, 32 means two; 55 bytes need 55+1+8 = 64
    // and fit, while 56 need 65.
    QTest::newRow("empty") << quint64(0) << 16 << 0u << 0u;
    QTest::newRow("55: one block") << quint64(55) << 16 << 0u << 440u;
    QTest::newRow("56: two blocks") << quint64(56) << 32 << 0u << 448u;
    // 0x1FFFFFFF bytes times 8 is 0xFFFFFFF8 bits, still in the low word; 0x1FFFFFFF mod 64 is 63,
    // hence two blocks.
    QTest::newRow("bit length just under 2^32") << quint64(0x1FFFFFFF) << 32 << 0u << 0xFFFFFFF8u;
    // 0x20000000 bytes times 8 is exactly 2^32 bits, which carries into the high word; length mod
    // 64 is 0, so one block.
    QTest::newRow("bit length 2^32") << quint64(0x20000000) << 16 << 1u << 0u;
    // 629145660 bytes is 0x12C0001E0 bits, which splits into high 1 and low 0x2C0001E0; the
    // remainder 60 forces two blocks.
    QTest::newRow("600 MiB + 60") << quint64(600) * 1024 * 1024 + 60 << 32 << 1u << 0x2C0001E0u;
    // The largest byte count whose bit length, 0xFFFFFFFFFFFFFFF8, still fits in 64 bits.
    QTest::newRow("largest bit length") << quint64(0x1FFFFFFFFFFFFFFF) << 32 << 0xFFFFFFFFu
                                        << 0xFFFFFFF8u;
}

// The end of a message of any length, built without holding the message.
void TestHash::paddingEncodesLength()
{
    QFETCH(quint64, length);
    QFETCH(int, words);
    QFETCH(quint32, high);
    QFETCH(quint32, low);
    // Only the final length mod 64 bytes are passed, alongside the full length, so the huge rows
    // never allocate the message.
    const QByteArray tail = pattern(qsizetype(length % 64), 200);
    // QByteArray holds char, so the data is reinterpreted as unsigned bytes to build the span.
    const auto padded = SHAAlgorithm::paddedTail(
        {reinterpret_cast<const unsigned char *>(tail.constData()), size_t(tail.size())}, length);

    QCOMPARE(int(padded.size()), words);
    QByteArray bytes;
    // Words are unpacked most significant byte first, giving the big-endian byte layout of the
    // padded block.
    for (quint32 word : padded)
        for (int shift = 24; shift >= 0; shift -= 8)
            bytes.append(char(word >> shift));
    QCOMPARE(bytes.left(tail.size()), tail);
    QCOMPARE(quint8(bytes.at(tail.size())), quint8(0x80));
    // The zero run spans everything between the 0x80 marker and the final 8 length bytes; for 55
    // bytes it is 64-55-9 = 0 bytes long.
    QCOMPARE(bytes.mid(tail.size() + 1, bytes.size() - tail.size() - 9),
             QByteArray(bytes.size() - tail.size() - 9, '\0'));
    QCOMPARE(padded[padded.size() - 2], high);
    QCOMPARE(padded[padded.size() - 1], low);
}

void TestHash::paddingRejectsWrongTail()
{
    const unsigned char three[3] = {1, 2, 3};
    // A length of 68 implies 68 mod 64 = 4 tail bytes, but only 3 are given, so paddedTail must
    // throw.
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, SHAAlgorithm::paddedTail(three, 64 + 4));
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, SHAAlgorithm::paddedTail({}, 1));
}

void TestHash::convertToWordArray()
{
    const std::vector<quint32> abc = SHAAlgorithm::ConvertToWordArray("abc");
    std::vector<quint32> expected(16, 0);
    // 'a', 'b', 'c' are 0x61, 0x62, 0x63, followed by the 0x80 marker; the last word is 3 bytes
    // times 8 = 24 bits.
    expected[0] = 0x61626380;
    expected[15] = 24;
    QCOMPARE(abc, expected);

    // A whole block of message, then a block of padding only.
    const std::vector<quint32> block = SHAAlgorithm::ConvertToWordArray(pattern(64, 3));
    QCOMPARE(block.size(), size_t(32));
    // The bytes 3, 40, 77 and 114 from pattern(64, 3) pack big-endian into the first word; word 16
    // opens the padding-only block and word 31 holds 64*8 = 512 bits.
    QCOMPARE(block[0], 0x03284D72u);
    QCOMPARE(block[16], 0x80000000u);
    QCOMPARE(block[31], 512u);
}

void TestHash::outputFormat()
{
    const quint32 words[8] = {0x80000000, 0x1, 0x0, 0xFFFFFFFF, 0x0ABCDEF0, 0x00000010, 0xF, 0x12345678};
    // Each word must print as exactly eight lowercase hex digits with leading zeros, e.g. 0xF as
    // 0000000f, joined with no separator.
    QCOMPARE(SHA256Strategy().Output(words),
             QStringLiteral("80000000" "00000001" "00000000" "ffffffff"
                            "0abcdef0" "00000010" "0000000f" "12345678"));
}

void TestHash::textUsesWindows1252_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("e acute") << QStringLiteral("caf\u00E9") << QByteArray("\x63\x61\x66\xE9");
    // The euro sign maps to 0x80 only in Windows-1252, since Latin-1 has no such character; the
    // literal is split so that 5 is not absorbed into the hex escape.
    QTest::newRow("euro sign") << QStringLiteral("\u20AC5") << QByteArray("\x80" "5");
    // A character with no Windows-1252 byte is expected to become a question mark.
    QTest::newRow("no code page byte") << QStringLiteral("a\u4E2Db") << QByteArray("a?b");
    QTest::newRow("empty") << QString() << QByteArray();
}

void TestHash::textUsesWindows1252()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    // Hashing the expected bytes with the oracle means this row tests the text encoding, not the
    // hash.
    QCOMPARE(SHAAlgorithm().SHA256FromString(text), oracle(bytes));
}

void TestHash::strategyMadeOnceAndReused()
{
    SHAAlgorithm algorithm;
    // No strategy exists until the first hash is computed.
    QVERIFY(!algorithm.strategy());
    const QString first = algorithm.SHA256("password");
    const SHA256Strategy *made = algorithm.strategy();
    QVERIFY(made);
    QCOMPARE(algorithm.SHA256("password"), first);
    // The same pointer after a second hash shows the strategy is reused rather than rebuilt.
    QCOMPARE(algorithm.strategy(), made);
}

void TestHash::stepOperationsRejectBadIndex()
{
    const SHA256Strategy strategy;
    std::vector<quint32> words(64, 0);
    // Expansion is expected to reject indices below 16 and from 64 upward, and any index past the
    // end of the given span.
    QVERIFY_THROWS_EXCEPTION(std::out_of_range, strategy.Expand(words, 15));
    QVERIFY_THROWS_EXCEPTION(std::out_of_range, strategy.Expand(words, 64));
    QVERIFY_THROWS_EXCEPTION(std::out_of_range, strategy.Expand(std::span(words).first(20), 21));
    QVERIFY_THROWS_EXCEPTION(std::out_of_range, strategy.Round(64, words, 0));
    QVERIFY_THROWS_EXCEPTION(std::out_of_range, strategy.Round(-1, words, 0));
    // Rounds need 0 <= t < 64 and at least eight working variables, so a 7-word span must throw.
    QVERIFY_THROWS_EXCEPTION(std::out_of_range, strategy.Round(0, std::span(words).first(7), 0));
}

void TestHash::helpers_data()
{
    QTest::addColumn<QString>("op");
    QTest::addColumn<qint32>("x");
    QTest::addColumn<int>("n");
    QTest::addColumn<qint32>("expected");
    QTest::addColumn<bool>("throws");

    constexpr qint32 kMin = std::numeric_limits<qint32>::min();
    constexpr qint32 kMax = std::numeric_limits<qint32>::max();
    auto row = [](const char *name, const char *op, qint32 x, int n, qint32 expected) {
        QTest::newRow(name) << QString::fromLatin1(op) << x << n << expected << false;
    };
    auto error = [](const char *name, const char *op, qint32 x, int n) {
        // Error rows pass 0 as expected, but that value is never compared because those rows only
        // check for the exception.
        QTest::newRow(name) << QString::fromLatin1(op) << x << n << 0 << true;
    };

    // BitMasks entry n has its low n+1 bits set, so entry 30 is kMax and entry 31 is all bits,
    // i.e. -1.
    row("BitMasks 0", "BitMasks", 0, 0, 1);
    row("BitMasks 30", "BitMasks", 0, 30, kMax);
    row("BitMasks 31", "BitMasks", 0, 31, -1);
    row("PowersOfTwo 0", "PowersOfTwo", 0, 0, 1);
    row("PowersOfTwo 31", "PowersOfTwo", 0, 31, kMin);

    // ShiftLeft drops bits pushed past bit 31, so 2 by 31 gives 0; a count of 32 gives 0, while
    // counts outside 0 to 32 must throw.
    row("ShiftLeft by 0", "ShiftLeft", -5, 0, -5);
    row("ShiftLeft 1 by 31", "ShiftLeft", 1, 31, kMin);
    row("ShiftLeft 2 by 31", "ShiftLeft", 2, 31, 0);
    row("ShiftLeft into sign", "ShiftLeft", 0x40000000, 1, kMin);
    row("ShiftLeft max by 1", "ShiftLeft", kMax, 1, -2);
    row("ShiftLeft -1 by 4", "ShiftLeft", -1, 4, -16);
    row("ShiftLeft by 32", "ShiftLeft", -1, 32, 0);
    error("ShiftLeft by 33", "ShiftLeft", 1, 33);
    error("ShiftLeft by -1", "ShiftLeft", 1, -1);
    error("ShiftLeft by 65537", "ShiftLeft", 1, 65537);

    // ShiftRight fills with zeros rather than the sign bit: -16, i.e. 0xFFFFFFF0, shifted by 4
    // gives 0x0FFFFFFF.
    row("ShiftRight by 0", "ShiftRight", -5, 0, -5);
    row("ShiftRight -1 by 1", "ShiftRight", -1, 1, kMax);
    row("ShiftRight -1 by 31", "ShiftRight", -1, 31, 1);
    row("ShiftRight max by 31", "ShiftRight", kMax, 31, 0);
    row("ShiftRight min by 4", "ShiftRight", kMin, 4, 0x08000000);
    row("ShiftRight -16 by 4", "ShiftRight", -16, 4, 0x0FFFFFFF);
    row("ShiftRight by 32", "ShiftRight", -1, 32, 0);
    error("ShiftRight by -1", "ShiftRight", -1, -1);
    error("ShiftRight by 33", "ShiftRight", -1, 33);

    // RotateRight reduces the count mod 32: 36 acts as 4, turning 0x12345678 into 0x81234567, and
    // -1 acts as 31, which moves 0x40000000 to the sign bit.
    row("RotateRight by 0", "RotateRight", 0x12345678, 0, 0x12345678);
    row("RotateRight by 32", "RotateRight", 0x12345678, 32, 0x12345678);
    row("RotateRight by 8", "RotateRight", 0x12345678, 8, 0x78123456);
    row("RotateRight 1 by 1", "RotateRight", 1, 1, kMin);
    row("RotateRight by 36", "RotateRight", 0x12345678, 36, static_cast<qint32>(0x81234567));
    row("RotateRight by -1", "RotateRight", 0x40000000, -1, kMin);

    // ShiftRightMasked keeps only the low five bits of the count, so 33 shifts by 1, 32 by 0, and
    // -1 by 31, which takes kMin down to 1.
    row("ShiftRightMasked by 33", "ShiftRightMasked", -1, 33, kMax);
    row("ShiftRightMasked by 32", "ShiftRightMasked", -1, 32, -1);
    row("ShiftRightMasked by -1", "ShiftRightMasked", kMin, -1, 1);

    // The n column serves as the second addend; sums wrap at 2^32, e.g. 0xC0000000 + 0x40000000 =
    // 2^32, which becomes 0.
    row("AddModulo32 max + 1", "AddModulo32", kMax, 1, kMin);
    row("AddModulo32 -1 + 1", "AddModulo32", -1, 1, 0);
    row("AddModulo32 min + min", "AddModulo32", kMin, kMin, 0);
    row("AddModulo32 -1 + -1", "AddModulo32", -1, -1, -2);
    row("AddModulo32 bit 30 twice", "AddModulo32", 0x40000000, 0x40000000, kMin);
    row("AddModulo32 carry into bit 30", "AddModulo32", 0x3FFFFFFF, 1, 0x40000000);
    row("AddModulo32 one bit 30, no carry", "AddModulo32", 0x40000000, 0x3FFFFFFF, kMax);
    row("AddModulo32 wraps to 0", "AddModulo32", static_cast<qint32>(0xC0000000), 0x40000000, 0);
}

void TestHash::helpers()
{
    QFETCH(QString, op);
    QFETCH(qint32, x);
    QFETCH(int, n);
    QFETCH(qint32, expected);
    QFETCH(bool, throws);

    auto apply = [&]() -> qint32 {
        using namespace modCommon;
        if (op == "BitMasks")
            return BitMasks.at(size_t(n));
        if (op == "PowersOfTwo")
            return PowersOfTwo.at(size_t(n));
        if (op == "ShiftLeft")
            return ShiftLeft(x, n);
        if (op == "ShiftRight")
            return ShiftRight(x, n);
        if (op == "RotateRight")
            return RotateRight(x, n);
        if (op == "ShiftRightMasked")
            return ShiftRightMasked(x, n);
        if (op == "AddModulo32")
            return AddModulo32(x, n);
        // An unknown op throws logic_error rather than out_of_range, so a misspelled name in an
        // error row fails the test instead of passing it.
        throw std::logic_error("unknown operation");
    };
    if (throws)
        QVERIFY_THROWS_EXCEPTION(std::out_of_range, apply());
    else
        QCOMPARE(apply(), expected);
}

// The macro builds a main function with a console-only application object; the moc include is
// needed because the Q_OBJECT class is defined in this .cpp file.
QTEST_GUILESS_MAIN(TestHash)
#include "tst_hash.moc"
