/*
 * Drives a hash strategy over a message: whole 64-byte blocks are read as big-endian words
 * straight from the bytes, then paddedTail builds the final one or two blocks with the 0x80 marker
 * and the bit length. Run feeds every block to the strategy's ProcessBlock and asks it for the
 * text. ConvertToWordArray gives the same padded word stream without hashing it.
 */
#include "hash/shaalgorithm.h"

#include "hash/modcommon.h"
#include "link/ansicodec.h"

#include <array>
#include <stdexcept>

namespace {

constexpr size_t kBlockBytes = 64;

using Word = SHAAlgorithm::Word;

Word loadBigEndian(const unsigned char *p)
{
    // Bytes 0x61 0x62 0x63 0x80 give the word 0x61626380.
    return (Word{p[0]} << 24) | (Word{p[1]} << 16) | (Word{p[2]} << 8) | Word{p[3]};
}

void loadBlock(const unsigned char *p, std::span<Word, 16> words)
{
    for (size_t i = 0; i < 16; ++i)
        words[i] = loadBigEndian(p + 4 * i);
}

std::span<const unsigned char> bytesOf(const QByteArray &bytes)
{
    return {reinterpret_cast<const unsigned char *>(bytes.constData()),
            static_cast<size_t>(bytes.size())};
}

} // namespace

SHAAlgorithm::SHAAlgorithm()
{
    modCommon::InitBitTables();
}

QString SHAAlgorithm::SHA256(const QByteArray &bytes)
{
    // Made once on first use and reused by later calls on this object.
    if (!Strategy)
        Strategy = std::make_unique<SHA256Strategy>();
    return Run(bytes, *Strategy);
}

QString SHAAlgorithm::SHA256FromString(const QString &text)
{
    // Characters with no Windows-1252 code are hashed as '?'.
    return SHA256(ansi::fromUnicode(text));
}

QString SHAAlgorithm::Run(const QByteArray &bytes, const ISHAStrategy &strategy)
{
    // Whole blocks are read straight from the message; only the padded end
    // is built, so a large message is never copied.
    const auto message = bytesOf(bytes);
    // A 130-byte message gives fullBytes 128, leaving a 2-byte tail for paddedTail.
    const size_t fullBytes = message.size() - message.size() % kBlockBytes;

    std::vector<Word> hash = strategy.InitializeHash();
    std::array<Word, 16> block;
    for (size_t at = 0; at < fullBytes; at += kBlockBytes) {
        loadBlock(message.data() + at, block);
        strategy.ProcessBlock(block, hash);
    }
    const std::vector<Word> tail = paddedTail(message.subspan(fullBytes), message.size());
    for (size_t at = 0; at < tail.size(); at += 16)
        strategy.ProcessBlock(std::span<const Word, 16>(tail.data() + at, 16), hash);
    return strategy.Output(hash);
}

std::vector<Word> SHAAlgorithm::ConvertToWordArray(const QByteArray &bytes)
{
    const auto message = bytesOf(bytes);
    const size_t fullBytes = message.size() - message.size() % kBlockBytes;

    std::vector<Word> words(fullBytes / 4);
    for (size_t at = 0; at < fullBytes; at += kBlockBytes)
        loadBlock(message.data() + at, std::span<Word, 16>(words.data() + at / 4, 16));
    const std::vector<Word> tail = paddedTail(message.subspan(fullBytes), message.size());
    words.insert(words.end(), tail.begin(), tail.end());
    return words;
}

std::vector<Word> SHAAlgorithm::paddedTail(std::span<const unsigned char> tail,
                                           std::uint64_t totalLength)
{
    // The tail must be exactly the bytes after the last whole block.
    if (tail.size() != totalLength % kBlockBytes)
        throw std::invalid_argument("SHAAlgorithm::paddedTail: the tail must be the last "
                                    "length mod 64 bytes of the message");

    // 0x80 and the 8-byte length must fit after the tail: one block or two.
    const size_t blocks = (tail.size() + 8) / kBlockBytes + 1;
    std::vector<Word> words(blocks * 16, 0);
    auto put = [&words](size_t position, Word byte) {
        // Byte position 5 goes into word 1, shifted left by 16, as big-endian order puts it.
        words[position / 4] |= byte << ((3 - position % 4) * 8);
    };
    for (size_t i = 0; i < tail.size(); ++i)
        put(i, tail[i]);
    put(tail.size(), 0x80);

    // The bit length modulo 2^64, as FIPS 180-4 stores it.
    const std::uint64_t bits = totalLength << 3;
    words[words.size() - 2] = static_cast<Word>(bits >> 32);
    words[words.size() - 1] = static_cast<Word>(bits);
    return words;
}
