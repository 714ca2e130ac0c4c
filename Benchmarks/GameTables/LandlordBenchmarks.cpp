// The landlord rules' costly calls:
//   - ListWildPlays in its worst case: four wild cards among 20 selected cards, led, so that the
//     whole search runs (28561 tuples, 1820 multisets evaluated, each on a deep copy with a
//     linear tried list), against a reference written here with a hashed tried set and one
//     copy whose values are set in place. Set-up checks that both list the same texts in the
//     same order. Aim: below 2 ms per call and within 10 times the reference.
//   - Hint of a 25-card four-seat hand against a bomb it cannot beat with its own shape.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unordered_set>

#include "Benchmarks/ManagedBenchmarkMain.h"
#include "Game/Common/GameText.h"
#include "Game/Games/Landlord/Tests/LandlordNotation.h"
#include "Game/Games/Landlord/WildLandlordRules.h"

using namespace quorax;
using namespace game::landlord;
using game::Card;
using game::CardList;
using game::CardListUtil;
using game::PlayerHand;

namespace
{
    using landlord_test::Cards;
    // The cards and the rules must use the same wild weight: this value goes both to Cards and to
    // wildWeight.
    constexpr int16_t kBenchWildRank = landlord_test::kTestWildRank;

    // Sixteen plain cards and four W, the wild ones.
    constexpr const char* kWorstSelection = "3 3 3 4 4 4 5 5 5 7 7 7 8 8 9 9 W W W W";

    // Three players with the first as the last to play, so a search for that seat leads and has no
    // play to beat.
    Ref<WildLandlordRules> WildTable()
    {
        Ref<WildLandlordRules> rules = New<WildLandlordRules>(false);
        rules->CreatePlayers(3);
        rules->wildWeight = kBenchWildRank;
        rules->lastPlay = rules->Players->get_Item(0);
        return rules;
    }

    // The search with a hashed tried set and no copy per evaluation.
    Ref<Texts> ReferenceSearch(const Ref<WildLandlordRules>& rules, int32_t seat, const Ref<CardList>& cards)
    {
        Ref<Texts> list = New<Texts>();
        // The search overwrites card values, so it works on its own copy and the caller's list can
        // be passed again on the next iteration.
        Ref<CardList> pool = CardListUtil::DeepCopy(cards);
        // Holds the same card objects as pool: a value set through wild shows in pool and in work
        // too.
        Ref<CardList> wild = New<CardList>();
        for (int32_t i = 0; i < pool->size; ++i)
            if (pool->get_Item(i)->Suit == kWildTag)
                wild->Add(pool->get_Item(i));
        const int32_t count = wild->size;
        // The fixed arrays below have kMaxSearchedWild places, so a larger count must not get past
        // here. With no wild card the result is an empty list.
        if (count == 0 || count > WildLandlordRules::kMaxSearchedWild)
            return list;
        Ref<CardList> work = New<CardList>();
        Ref<PlayerHand> trial = New<PlayerHand>((int16_t)seat);
        // Main groups already listed, shared by the two shapes that carry extra cards.
        Ref<game::CardGroupList> mains = New<game::CardGroupList>();
        const bool leads = seat == rules->lastPlay->Seat;
        std::unordered_set<uint32_t> tried;
        constexpr int32_t kCandidateCount = (int32_t)std::size(WildLandlordRules::kCandidates);
        int32_t position[WildLandlordRules::kMaxSearchedWild] = {};
        for (;;)
        {
            int32_t sorted[WildLandlordRules::kMaxSearchedWild];
            for (int32_t i = 0; i < count; ++i)
                sorted[i] = position[i];
            // Order does not matter to a filling: positions (0, 1) and (1, 0) sort alike and give
            // one key.
            std::sort(sorted, sorted + count);
            // One base-16 digit per wild card, each position plus one. Sorted positions 0, 0, 1, 2
            // give digits 1, 1, 2, 3, which is 4387.
            uint32_t key = 0;
            for (int32_t i = 0; i < count; ++i)
                key = key * 16 + (uint32_t)sorted[i] + 1;
            if (tried.insert(key).second)
            {
                // The unsorted positions serve here because the last one moves fastest, so the
                // first tuple met of any multiset is already in ascending order.
                for (int32_t i = 0; i < count; ++i)
                    wild->get_Item(i)->Value = (int16_t)WildLandlordRules::kCandidates[position[i]];
                // Refilled for each trial, so that every one starts from the same cards in pool
                // order.
                work->Clear();
                for (int32_t i = 0; i < pool->size; ++i)
                    work->Add(pool->get_Item(i));
                trial->PlayedCards = work;
                bool accepted = rules->Classify(trial) && (leads || rules->Beats(trial));
                // Fillings of these shapes with an equal main group differ only in the cards
                // attached to it, so only the first is listed.
                if (accepted && (trial->ComboType == kFourWithTwo || trial->ComboType == kTriplesWithWings))
                {
                    Ref<game::CardGroup> main = CardListUtil::MaxCountGroup(trial->Groups);
                    for (int32_t i = 0; i < mains->size && accepted; ++i)
                    {
                        Ref<game::CardGroup> g = mains->get_Item(i);
                        accepted = !(g->Count == main->Count && g->Length == main->Length && g->Value == main->Value);
                    }
                    if (accepted)
                    {
                        // Copies the three compared numbers, so the remembered entry does not
                        // depend on the trial hand's groups, which are worked out again for the
                        // next filling.
                        Ref<game::CardGroup> kept = New<game::CardGroup>();
                        kept->Count = main->Count;
                        kept->Length = main->Length;
                        kept->Value = main->Value;
                        mains->Add(kept);
                    }
                }
                if (accepted)
                {
                    std::string text;
                    // The separator follows every value, the last one included.
                    for (int32_t i = 0; i < count; ++i)
                        text += std::to_string(WildLandlordRules::kCandidates[position[i]]) + (char)kWildSeparator;
                    list->Add(game::Text(text.c_str()));
                }
            }
            // Counts up like an odometer: a position that reaches kCandidateCount returns to 0 and
            // carries to its left. With two wild cards and 13 candidates, (0, 12) is followed by
            // (1, 0). A carry past the first position ends the search.
            int32_t i = count - 1;
            while (i >= 0 && ++position[i] == kCandidateCount)
                position[i--] = 0;
            if (i < 0)
                return list;
        }
    }

    bool SameTexts(const Ref<Texts>& a, const Ref<Texts>& b)
    {
        // Equal sizes keep the index valid in both lists below.
        if (a->size != b->size)
            return false;
        for (int32_t i = 0; i < a->size; ++i)
            if (!System::String::op_Equality(a->get_Item(i), b->get_Item(i)))
                return false;
        return true;
    }

    void CheckReference()
    {
        Ref<WildLandlordRules> rules = WildTable();
        Ref<Texts> listed = rules->ListWildPlays(0, Cards(kWorstSelection, kBenchWildRank));
        Ref<Texts> reference = ReferenceSearch(rules, 0, Cards(kWorstSelection, kBenchWildRank));
        // An empty result fails as well, since two empty lists would otherwise count as equal.
        if (listed->size == 0 || !SameTexts(listed, reference))
        {
            std::fprintf(stderr, "the reference search lists other texts (%d against %d)\n", listed->size, reference->size);
            std::abort();
        }
    }

    void BM_ListWildPlaysWorstCase(benchmark::State& state)
    {
        // Runs before the timed loop, so its cost is not measured; a mismatch ends the program
        // before any time is reported.
        CheckReference();
        Ref<WildLandlordRules> rules = WildTable();
        Ref<CardList> cards = Cards(kWorstSelection, kBenchWildRank);
        for (auto _ : state)
            benchmark::DoNotOptimize(rules->ListWildPlays(0, cards).Get());
    }
    BENCHMARK(BM_ListWildPlaysWorstCase)->Unit(benchmark::kMillisecond);

    void BM_ListWildPlaysReference(benchmark::State& state)
    {
        Ref<WildLandlordRules> rules = WildTable();
        Ref<CardList> cards = Cards(kWorstSelection, kBenchWildRank);
        for (auto _ : state)
            benchmark::DoNotOptimize(ReferenceSearch(rules, 0, cards).Get());
    }
    BENCHMARK(BM_ListWildPlaysReference)->Unit(benchmark::kMillisecond);

    void BM_HintAgainstABomb(benchmark::State& state)
    {
        Ref<FourPlayerLandlordRules> rules = New<FourPlayerLandlordRules>(false);
        rules->CreatePlayers(4);
        Ref<PlayerHand> seat = rules->Players->get_Item(0);
        // No rank occurs more than three times here, so the hand holds no four of a kind.
        seat->Cards = CardListUtil::SortByValue(Cards("3 3 3 4 4 5 5 5 6 7 7 7 8 8 8 9 10 10 J J Q K K A 2", kNoWildWeight));
        Ref<PlayerHand> last = rules->Players->get_Item(1);
        last->PlayedCards = Cards("A A A A A", kNoWildWeight);
        // Classify works from PlayedCards, so it comes after they are set and before the hand
        // becomes the play to beat.
        rules->Classify(last);
        // Seat 0 asks for the hint while the last play is another player's, so it has to beat that
        // play and does not lead.
        rules->lastPlay = last;
        for (auto _ : state)
            benchmark::DoNotOptimize(rules->Hint(0).Get());
    }
    BENCHMARK(BM_HintAgainstABomb)->Unit(benchmark::kMicrosecond);
}

int main(int argc, char** argv) { return RunManagedBenchmarks(argc, argv); }
