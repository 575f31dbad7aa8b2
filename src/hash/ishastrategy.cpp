/*
 * Default block step for any strategy: it builds the schedule through Expand, applies Round once
 * per word, then adds the working variables back into the hash modulo 2^32.
 */
#include "hash/ishastrategy.h"

#include "hash/modcommon.h"

#include <algorithm>

void ISHAStrategy::ProcessBlock(std::span<const Word, 16> block, std::span<Word> hash) const
{
    const int rounds = std::max(NumRounds(), 0);
    std::vector<Word> working(hash.begin(), hash.end());
    std::vector<Word> schedule(static_cast<size_t>(rounds));
    for (int t = 0; t < rounds; ++t) {
        const auto i = static_cast<size_t>(t);
        // Words 0 to 15 come straight from the block; later ones are expanded from the schedule
        // built so far.
        schedule[i] = t < 16 ? block[i] : Expand(schedule, t);
        Round(t, working, schedule[i]);
    }
    for (size_t i = 0; i < hash.size(); ++i)
        hash[i] = modCommon::add32(hash[i], working[i]);
}
