// The landlord hints: the examples of each search path, and a property over seeded random
// hands against random plays: every hint offered is a valid play that beats the table.
#include "Game/Games/Landlord/Tests/LandlordTestSupport.h"

#include <algorithm>
#include <random>

namespace landlord_hint_tests
{

using namespace landlord_test;

namespace
{
    // Checks the hint for seat 0 in two ways: against fixed hands with one expected answer, and
    // against seeded random hands where a hint need only be legal. Each test puts a sorted hand in
    // seat 0 and sets lastPlay, either to seat 1's classified play or to seat 0 itself, which
    // makes it the leader. Hint(0) then reads that state, so hand and last play must both be in
    // place before the call.
    class LandlordHintTest : public GameTest
    {
    };

    TEST_F(LandlordHintTest, HintTable)
    {
        struct Case
        {
            int32_t seats;
            const char* hand;
            const char* last;  // nullptr: the seat leads
            const char* hint;
        };
        // The expected sets pin preferences as well as legality. Over a 9, "10 10 J" gives up the
        // J and keeps the pair whole, while "10 10 10 3" has no loose pair to beat "9 9" and
        // splits its triple.
        const Case cases[] = {
            { 3, "3 3 5 K", nullptr, "3 3" },
            { 3, "10 10 J", "9", "J" },
            { 3, "10 10 10 3", "9 9", "10 10" },
            { 3, "3 j", "2", "j" },
            { 3, "4 5 6 7 8", "3 4 5 6 7", "4 5 6 7 8" },
            { 3, "5 6 7 8 10", "3 4 5 6 7", "" },
            { 3, "5 6 7 8 10 J J J J", "3 4 5 6 7", "J J J J" },
            { 3, "3 3 3 3 j R", "4 4 4 4", "j R" },
            { 3, "5 5 5 5 j R", "4 4 4 4", "5 5 5 5" },
            { 3, "5 5 5 5 j R", "3 4 5 6 7", "5 5 5 5" },
            { 3, "3 4 K", "A A", "" },
            { 3, "8 8 8 3 9", "7 7 7 10", "8 8 8 3" },
            { 3, "8 8 8 9 9 9 3 4 J", "6 6 6 7 7 7 10 Q", "8 8 8 9 9 9 3 4" },
            { 3, "8 8 8 9 9 9 3 3 J", "6 6 6 7 7 7 10 Q", "8 8 8 9 9 9 3 3" },
            { 3, "8 8 8 8 3 3 J", "6 6 6 6 10 Q", "8 8 8 8 3 3" },
            { 3, "8 8 8 8 3 J", "6 6 6 6 10 Q", "8 8 8 8 3 J" },
            { 4, "7 7 7 7 7 3", "9 9 9 9", "7 7 7 7 7" },
            { 4, "j j R R 3", "9 9 9 9 9", "j j R R" },
            { 4, "j R 3", "9 9 9 9", "" },
        };
        for (const Case& c : cases)
        {
            Ref<LandlordRules> rules = Table<LandlordRules>(c.seats);
            SeatOf(rules, 0)->Cards = game::CardListUtil::SortByValue(Cards(c.hand));
            if (c.last == nullptr)
                rules->lastPlay = SeatOf(rules, 0);
            else
                LastPlay(rules, 1, c.last);
            std::vector<int32_t> hint = Weights(rules->Hint(0));
            std::vector<int32_t> expected = WeightsOf(c.hint);
            // Both sides are sorted because only the set of weights matters, not the order in
            // which the hint lists its cards.
            std::sort(hint.begin(), hint.end());
            std::sort(expected.begin(), expected.end());
            EXPECT_EQ(hint, expected)  << "hand " << c.hand << ": against " << (c.last ? c.last : "nothing");
        }
    }

    TEST_F(LandlordHintTest, HintLeavesTheLastPlayAsItIs)
    {
        Ref<LandlordRules> rules = Table<LandlordRules>(3);
        SeatOf(rules, 0)->Cards = game::CardListUtil::SortByValue(Cards("10 10 J Q 3"));
        LastPlay(rules, 1, "3 3 3 4 4 4 5 5 6 6");
        const int32_t groups = SeatOf(rules, 1)->Groups->size;
        rules->Hint(0);
        EXPECT_EQ(SeatOf(rules, 1)->Groups->size, groups);
        // The triples 3-4 and the pairs 5-6 each run over two ranks, so the first group has length
        // 2 whichever of them comes first.
        EXPECT_EQ(SeatOf(rules, 1)->Groups->get_Item(0)->Length, 2);
    }

    // Random plays of each shape from a shuffled deck, the hand from the rest.
    const char* const kShapes[] = {
        "5", "Q", "2", "7 7", "K K", "9 9 9", "3 3 3 6", "4 4 4 8 8", "3 4 5 6 7", "8 9 10 J Q K", "5 5 6 6 7 7", "6 6 6 6", "3 3 3 3",
        "3 3 3 4 4 4 8 9", "6 6 6 6 3 9",
    };

    TEST_F(LandlordHintTest, EveryHintIsAValidPlayThatBeatsTheTable)
    {
        // Shape, lead, shuffle and hand size all draw from this one seeded generator, so adding or
        // reordering a draw changes every later round.
        std::mt19937 random(192);
        for (int32_t seats : { 3, 4 })
        {
            for (int32_t round = 0; round < 300; ++round)
            {
                Ref<LandlordRules> rules = Table<LandlordRules>(seats);
                const std::string shape = kShapes[random() % std::size(kShapes)];
                const bool leads = random() % 5 == 0;
                // The deck without the shape's cards (suits beyond the pack's are never dealt).
                rules->BuildDeck(seats == 3 ? 1 : 2);
                // The loop below matches cards by Value, so the weights must be assigned first.
                rules->AssignWeights();
                std::vector<Ref<Card>> rest;
                std::vector<int32_t> shapeWeights = WeightsOf(shape);
                for (int32_t i = 0; i < rules->Deck->size; ++i)
                {
                    Ref<Card> c = rules->Deck->get_Item(i);
                    auto at = std::find(shapeWeights.begin(), shapeWeights.end(), c->Value);
                    // Erasing the matched weight takes out one deck card per shape card: "7 7"
                    // removes two sevens and leaves the others to be dealt.
                    if (at != shapeWeights.end())
                        shapeWeights.erase(at);
                    else
                        rest.push_back(c);
                }
                std::shuffle(rest.begin(), rest.end(), random);
                Ref<CardList> hand = New<CardList>();
                const size_t size = 1 + random() % (seats == 3 ? 20 : 25);
                for (size_t i = 0; i < size && i < rest.size(); ++i)
                    hand->Add(rest[i]);
                SeatOf(rules, 0)->Cards = game::CardListUtil::SortByValue(hand);
                Ref<PlayerHand> last = SeatOf(rules, 1);
                last->PlayedCards = Cards(shape);
                if (!rules->Classify(last))
                    continue;  // a triple with one card at four seats
                rules->lastPlay = leads ? SeatOf(rules, 0) : last;

                Ref<CardList> hint = rules->Hint(0);
                // Only an offered play is judged here; which play is expected is HintTable's part.
                if (hint->size == 0)
                    continue;
                // Classify works on a hand's PlayedCards, so the hint goes into a throwaway hand,
                // as a copy.
                Ref<PlayerHand> trial = New<PlayerHand>((int16_t)0);
                trial->PlayedCards = game::CardListUtil::DeepCopy(hint);
                ASSERT_TRUE(rules->Classify(trial)) << seats << ": " << shape << (leads ? " led" : "");
                // A leader has nothing to beat, so a valid combination is enough.
                if (!leads)
                    EXPECT_TRUE(rules->Beats(trial)) << seats << ": hint over " << shape;
            }
        }
    }
}

}  // namespace landlord_hint_tests
