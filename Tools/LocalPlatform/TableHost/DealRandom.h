#pragma once
// [SECTION] The table host's shuffle: a SplitMix64 stream of our own, so a deal is the same on
// every machine and standard library (std::shuffle and the distributions are not). Each hand
// draws from its own stream, seeded from the platform's seed (--seed N) and the hand's number,
// so the seed logged with a deal is enough to deal that hand again.
//
//   tablehost::DealRandom random(tablehost::HandSeed(seed, hand));
//   tablehost::Shuffle(random, cards);

#include <stddef.h>
#include <stdint.h>

#include <vector>

namespace tablehost
{
    class DealRandom
    {
    public:
        explicit DealRandom(uint64_t seed) : m_State(seed) {}
        uint64_t Next();
        // Uniform in [0, bound), without the bias of a plain remainder; 0 for a bound of 0.
        uint32_t Below(uint32_t bound);

    private:
        uint64_t m_State;
    };

    // The stream of one hand: the platform's seed and the hand's number mixed, so that
    // neighbouring hands and neighbouring seeds deal unrelated cards.
    uint64_t HandSeed(uint64_t platformSeed, uint64_t handNumber);

    // Fisher-Yates from the last element down.
    void Shuffle(DealRandom& random, std::vector<int>& values);
}
