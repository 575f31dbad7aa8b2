#pragma once

#include "hash/ishastrategy.h"
#include "hash/sha256strategy.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

// Pads a message and runs it block by block through a hash strategy.
class SHAAlgorithm
{
public:
    using Word = ISHAStrategy::Word;

    SHAAlgorithm();

    // The digest as 64 lower-case hex digits. The strategy is made on the
    // first call and kept.
    QString SHA256(const QByteArray &bytes);
    // The text's Windows-1252 bytes, one per character, no terminator.
    QString SHA256FromString(const QString &text);

    static QString Run(const QByteArray &bytes, const ISHAStrategy &strategy);

    // The whole padded message as big-endian words (16 per block).
    static std::vector<Word> ConvertToWordArray(const QByteArray &bytes);

    // The last one or two padded blocks of a message of totalLength bytes:
    // `tail` is its last totalLength mod 64 bytes, then 0x80, zeros and the
    // 64-bit bit length. Throws std::invalid_argument when `tail` does not
    // have that size.
    static std::vector<Word> paddedTail(std::span<const unsigned char> tail,
                                        std::uint64_t totalLength);

    // Null until the first SHA256 call.
    const SHA256Strategy *strategy() const { return Strategy.get(); }

private:
    std::unique_ptr<SHA256Strategy> Strategy;
};
