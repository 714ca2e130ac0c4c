#pragma once
// Cards of the climbing game's tests by rank, from the face layout (faces 1..52 four suits of
// ace, two, three .. king; 53 the small, 54 the big joker; pack p adds 54 x p).
#include <stdint.h>

#include <vector>

namespace climbing_test_support
{
    constexpr int kPack = 54;
    constexpr int kSmall = 16, kBig = 17;

    // The copy-th card of a rank (3..15; copies run over the four suits, then the next pack).
    inline int32_t CardOf(int rank, int copy)
    {
        const int ordinal = rank == 14 ? 0 : rank == 15 ? 1 : rank - 1;
        return kPack * (copy / 4) + 13 * (copy % 4) + ordinal + 1;
    }

    inline int32_t SmallJoker(int pack) { return kPack * pack + 53; }
    inline int32_t BigJoker(int pack) { return kPack * pack + 54; }

    // n cards of a rank, from the first copy on (jokers: one a pack).
    inline std::vector<int32_t> Cards(int rank, int n, int firstCopy = 0)
    {
        std::vector<int32_t> ids;
        for (int i = 0; i < n; ++i)
            ids.push_back(rank == kSmall ? SmallJoker(firstCopy + i) : rank == kBig ? BigJoker(firstCopy + i) : CardOf(rank, firstCopy + i));
        return ids;
    }

    inline std::vector<int32_t> Join(std::vector<int32_t> a, const std::vector<int32_t>& b)
    {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    }
}
