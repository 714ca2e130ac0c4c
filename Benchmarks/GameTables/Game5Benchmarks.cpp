// Card table game 5's hand analysis:
//   - BM_Game5AnalyseHand: an 88-card hand of ten decks analysed into its groups (sorted,
//     grouped, levelled, the row ordered);
//   - BM_Game5SortAndGroup: the yardstick, std::sort of the same 88 records by rank and one
//     pass that counts the groups.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <random>

#include "Game/Games/CardGame5/Game5Rules.h"
#include "Platform/ClassLibrary/Action.h"

using namespace quorax;

namespace
{
    using game::Game5CardRecord;
    using game::cardgame5::Game5Rules;
    constexpr int32_t kHand = 88;

    // The same 88 cards of seat 1 every run: ranks by face, jokers 18 and 19.
    Ref<Game5Rules> MakeRules()
    {
        Ref<Game5Rules> rules = New<Game5Rules>();
        std::mt19937 random(5);
        std::array<int32_t, 540> ids;
        for (int32_t i = 0; i < 540; ++i)
            ids[i] = i + 1;
        std::shuffle(ids.begin(), ids.end(), random);
        for (int32_t k = 0; k < kHand; ++k)
        {
            const int32_t id = ids[k], face = id % 54 == 0 ? 54 : id % 54;
            const uint8_t rank = (uint8_t)(face == 53 ? 18 : face == 54 ? 19 : (face - 1) % 13 + 3);
            rules->Cards.Cards->at(id - 1) = Game5CardRecord{ id, (uint8_t)Game5Rules::CardSuit(id), 0, rank, 0, 1, 0, 0, 0 };
        }
        return rules;
    }

    void BM_Game5AnalyseHand(benchmark::State& state)
    {
        Ref<Game5Rules> rules = MakeRules();
        for (auto _ : state)
        {
            rules->AnalyseHand(1, true);
            benchmark::DoNotOptimize(rules->GroupAt(1, 0).Level);
        }
    }

    void BM_Game5SortAndGroup(benchmark::State& state)
    {
        Ref<Game5Rules> rules = MakeRules();
        std::array<Game5CardRecord, kHand> hand;
        for (auto _ : state)
        {
            int32_t n = 0;
            for (int32_t i = 0; i < rules->Cards.Cards->get_Length(); ++i)
                if (const Game5CardRecord& c = rules->Cards.Cards->at(i); c.Owner == 1 && c.Location == 0)
                    hand[n++] = c;
            std::sort(hand.begin(), hand.begin() + n, [](const Game5CardRecord& a, const Game5CardRecord& b) { return a.Rank > b.Rank; });
            int32_t groups = 0;
            for (int32_t i = 0; i < n; ++i)
                groups += i == 0 || hand[i].Rank != hand[i - 1].Rank ? 1 : 0;
            benchmark::DoNotOptimize(groups);
        }
    }
}

BENCHMARK(BM_Game5AnalyseHand);
BENCHMARK(BM_Game5SortAndGroup);
