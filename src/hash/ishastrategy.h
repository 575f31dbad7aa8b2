#pragma once

#include <QString>

#include <cstdint>
#include <span>
#include <vector>

// One hash function of the SHA-2 kind, as the block driver (SHAAlgorithm)
// sees it. Words are unsigned 32-bit values.
class ISHAStrategy
{
public:
    using Word = std::uint32_t;

    virtual ~ISHAStrategy() = default;

    // The initial hash value; its length is the number of working variables.
    virtual std::vector<Word> InitializeHash() const = 0;
    // Schedule word t (t >= 16) from the earlier words of the schedule.
    virtual Word Expand(std::span<const Word> schedule, int t) const = 0;
    // Compression round t on the working variables, in place.
    virtual void Round(int t, std::span<Word> working, Word w) const = 0;
    // The final hash words as text.
    virtual QString Output(std::span<const Word> hash) const = 0;
    virtual int NumRounds() const = 0;

    // Folds one 16-word block into the hash. This one runs the rounds through
    // Expand and Round; a strategy may override it with a faster loop that
    // gives the same words.
    virtual void ProcessBlock(std::span<const Word, 16> block, std::span<Word> hash) const;
};
