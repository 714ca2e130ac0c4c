// Card table game 4's hand analysis:
//   - BM_CardGame4AnalyseHand: an 80-card hand of seat 1 from the 325-card table analysed into
//     its groups (copied, sorted, grouped with the card texts, the row ordered by strength);
//   - BM_CardGame4SortAndGroup: the yardstick, the same copy, std::sort of the 80 cards by
//     rank and one pass that counts the groups.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <random>

#include "Game/Games/CardGame4/CardGame4Rules.h"

using namespace quorax;

namespace
{
    using game::CardGame4Card;
    using game::cardgame4::CardGame4Rules;
    constexpr int32_t kClimbHand = 80;

    // The same 80 cards of seat 1 every run: ranks by face, jokers 16 and 17.
    Ref<CardGame4Rules> MakeClimbRules()
    {
        Ref<CardGame4Rules> rules = New<CardGame4Rules>();
        std::mt19937 random(4);
        std::array<int32_t, 325> ids;
        for (int32_t i = 0; i < 325; ++i)
            ids[i] = i + 1;
        std::shuffle(ids.begin(), ids.end(), random);
        for (int32_t i = 0; i < 325; ++i)
            rules->deck.cards->at(i) = CardGame4Card{ i + 1, 0, 0, 0, 0, 0, CardGame4Rules::kPlayedEarlier, 0 };
        for (int32_t k = 0; k < kClimbHand; ++k)
        {
            const int32_t id = ids[k], face = CardGame4Rules::FaceNumber(id);
            const uint8_t rank = (uint8_t)(face >= 53 ? face - 37 : (face - 1) % 13 + 3);
            rules->deck.cards->at(id - 1) = CardGame4Card{ id, 0, 0, 0, rank, 1, CardGame4Rules::kInHand, 0 };
        }
        return rules;
    }

    void BM_CardGame4AnalyseHand(benchmark::State& state)
    {
        Ref<CardGame4Rules> rules = MakeClimbRules();
        for (auto _ : state)
        {
            rules->AnalyseHand(1, true);
            benchmark::DoNotOptimize(rules->GroupAt(1, 0).count);
        }
    }

    void BM_CardGame4SortAndGroup(benchmark::State& state)
    {
        Ref<CardGame4Rules> rules = MakeClimbRules();
        std::array<CardGame4Card, kClimbHand> hand;
        for (auto _ : state)
        {
            int32_t n = 0;
            for (int32_t i = 0; i < rules->deck.cards->get_Length(); ++i)
                if (const CardGame4Card& c = rules->deck.cards->at(i); c.seat == 1 && c.state == CardGame4Rules::kInHand)
                    hand[n++] = c;
            std::sort(hand.begin(), hand.begin() + n, [](const CardGame4Card& a, const CardGame4Card& b) { return a.rank > b.rank; });
            int32_t groups = 0;
            for (int32_t i = 0; i < n; ++i)
                groups += i == 0 || hand[i].rank != hand[i - 1].rank ? 1 : 0;
            benchmark::DoNotOptimize(groups);
        }
    }
}

BENCHMARK(BM_CardGame4AnalyseHand);
BENCHMARK(BM_CardGame4SortAndGroup);
