/*
 * SHA-256 as an ISHAStrategy: the eight-word initial hash, schedule expansion, one compression
 * round and hex output. Expand and Round serve the generic step-by-step ProcessBlock, and this
 * class's own ProcessBlock runs all 64 rounds unrolled with the same arithmetic, so both paths
 * give the same digest.
 */
#include "hash/sha256strategy.h"

#include <stdexcept>

using modCommon::add32;

std::vector<SHA256Strategy::Word> SHA256Strategy::InitializeHash() const
{
    return {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
            0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
}

SHA256Strategy::Word SHA256Strategy::Expand(std::span<const Word> schedule, int t) const
{
    // Expand reads back to schedule[t - 16], so t must lie in 16..63 and the earlier words must be
    // present.
    if (t < 16 || t >= 64 || static_cast<size_t>(t) > schedule.size())
        throw std::out_of_range("SHA256Strategy::Expand: no schedule word " + std::to_string(t));
    const auto i = static_cast<size_t>(t);
    // Four terms summed with wrap-around modulo 2^32.
    return add32(add32(add32(SmallSigma1(schedule[i - 2]), schedule[i - 7]),
                       SmallSigma0(schedule[i - 15])),
                 schedule[i - 16]);
}

void SHA256Strategy::Round(int t, std::span<Word> v, Word w) const
{
    if (t < 0 || t >= 64 || v.size() < 8)
        throw std::out_of_range("SHA256Strategy::Round: no round " + std::to_string(t)
                                + " on " + std::to_string(v.size()) + " words");
    const Word t1 = add32(add32(add32(add32(v[7], BigSigma1(v[4])), Ch(v[4], v[5], v[6])),
                                RoundConstants[static_cast<size_t>(t)]),
                          w);
    const Word t2 = add32(BigSigma0(v[0]), Maj(v[0], v[1], v[2]));
    // t1 and t2 are taken before any move, and the copies run from v[7] downward so each reads a
    // value not yet overwritten.
    v[7] = v[6];
    v[6] = v[5];
    v[5] = v[4];
    v[4] = add32(v[3], t1);
    v[3] = v[2];
    v[2] = v[1];
    v[1] = v[0];
    v[0] = add32(t1, t2);
}

QString SHA256Strategy::Output(std::span<const Word> hash) const
{
    static constexpr char digits[] = "0123456789abcdef";
    // Eight hex digits per word, so the eight hash words give 64 characters.
    QString text(static_cast<qsizetype>(hash.size()) * 8, Qt::Uninitialized);
    qsizetype pos = 0;
    for (const Word word : hash)
        for (int shift = 28; shift >= 0; shift -= 4)
            text[pos++] = QLatin1Char(digits[(word >> shift) & 0xF]);
    return text;
}

namespace {

using Word = SHA256Strategy::Word;

// The rounds are unrolled by eight with the variables renamed instead of
// moved, so the compiler keeps a..h in registers.
#define NV_SHA256_ROUND(a, b, c, d, e, f, g, h, k, w)                          \
    do {                                                                       \
        const Word t1 = h + BigSigma1(e) + Ch(e, f, g) + (k) + (w);            \
        d += t1;                                                               \
        h = t1 + BigSigma0(a) + Maj(a, b, c);                                  \
    } while (false)

} // namespace

void SHA256Strategy::ProcessBlock(std::span<const Word, 16> block, std::span<Word> hash) const
{
    if (hash.size() < 8)
        throw std::out_of_range("SHA256Strategy::ProcessBlock: needs eight hash words");

    // The full 64-word schedule is built up front; plain uint32_t addition wraps exactly as add32
    // does.
    std::array<Word, 64> w;
    for (size_t t = 0; t < 16; ++t)
        w[t] = block[t];
    for (size_t t = 16; t < 64; ++t)
        w[t] = SmallSigma1(w[t - 2]) + w[t - 7] + SmallSigma0(w[t - 15]) + w[t - 16];

    Word a = hash[0], b = hash[1], c = hash[2], d = hash[3];
    Word e = hash[4], f = hash[5], g = hash[6], h = hash[7];
    // Each macro call writes the new e into d and the new a into h; the next call names the
    // variables one place over instead of moving them, so after eight calls the names line up
    // again and the loop steps by eight.
    for (size_t t = 0; t < 64; t += 8) {
        NV_SHA256_ROUND(a, b, c, d, e, f, g, h, RoundConstants[t + 0], w[t + 0]);
        NV_SHA256_ROUND(h, a, b, c, d, e, f, g, RoundConstants[t + 1], w[t + 1]);
        NV_SHA256_ROUND(g, h, a, b, c, d, e, f, RoundConstants[t + 2], w[t + 2]);
        NV_SHA256_ROUND(f, g, h, a, b, c, d, e, RoundConstants[t + 3], w[t + 3]);
        NV_SHA256_ROUND(e, f, g, h, a, b, c, d, RoundConstants[t + 4], w[t + 4]);
        NV_SHA256_ROUND(d, e, f, g, h, a, b, c, RoundConstants[t + 5], w[t + 5]);
        NV_SHA256_ROUND(c, d, e, f, g, h, a, b, RoundConstants[t + 6], w[t + 6]);
        NV_SHA256_ROUND(b, c, d, e, f, g, h, a, RoundConstants[t + 7], w[t + 7]);
    }
    // Feed-forward addition, wrapping modulo 2^32.
    hash[0] += a;
    hash[1] += b;
    hash[2] += c;
    hash[3] += d;
    hash[4] += e;
    hash[5] += f;
    hash[6] += g;
    hash[7] += h;
}

#undef NV_SHA256_ROUND
