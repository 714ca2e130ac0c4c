// The wild-card variant: the wild rank's draw, the hand order, applying a text, the texts of
// the special cases and of the search (each multiset tried once), the wild hint and removing
// played wild cards.
#include "Game/Games/Landlord/Tests/LandlordTestSupport.h"

#include <algorithm>
#include <random>
#include <set>

namespace wild_landlord_rules_tests
{

using namespace landlord_test;

// Counts the evaluations of the search.
class CountingWildRules : public WildLandlordRules
{
    QUORAX_CLASS(CountingWildRules, "", "CountingWildRules", WildLandlordRules)

public:
    CountingWildRules() {}
    explicit CountingWildRules(bool startNow) : WildLandlordRules(startNow) {}
    // Counts first and then runs the real step, so the search finds the same texts as with the
    // uncounted rules.
    void TryWildValues(int32_t seat, Ref<CardList> cards, Ref<game::IntList> wildIndices, Ref<Texts> list, Ref<game::IntList> values,
                       Ref<game::CardGroupList> mains) override
    {
        ++tries;
        WildLandlordRules::TryWildValues(seat, cards, wildIndices, list, values, mains);
    }

    int32_t tries = 0;
};

}  // namespace wild_landlord_rules_tests

// Stands outside the namespaces and names the class in full, which is why the namespace closes
// above and opens again below.
QUORAX_REGISTER(wild_landlord_rules_tests::CountingWildRules, "LandlordTests.dll")
{
    QUORAX_CONSTRUCTOR();
    QUORAX_CONSTRUCTOR(bool);
}

namespace wild_landlord_rules_tests
{

namespace
{
    constexpr int16_t kW = kTestWildRank;  // the six weighs 5

    class WildLandlordTest : public GameTest
    {
    protected:
        // Sets the wild weight directly instead of drawing it, so a test knows which rank is wild.
        // The type parameter lets a test seat its own rules class, such as the counting one.
        template<class R = WildLandlordRules>
        Ref<R> WildTable()
        {
            Ref<R> rules = Table<R>(3);
            rules->wildWeight = kW;
            return rules;
        }
    };

    TEST_F(WildLandlordTest, ChooseWildRankDrawsAnOrdinaryRankAndTagsItsCards)
    {
        std::set<int32_t> drawn;
        for (int32_t seed = 0; seed < 400; ++seed)
        {
            // A new deck for every seed: tags left on the cards by an earlier draw would spoil the
            // count of four.
            Ref<WildLandlordRules> rules = New<WildLandlordRules>(true);
            rules->ChooseWildRank(seed);
            // -1 means that no tagged card was met yet; after the first one the others must share
            // its rank.
            int32_t rank = -1;
            int32_t tagged = 0;
            for (int32_t i = 0; i < rules->Deck->size; ++i)
            {
                Ref<Card> c = rules->Deck->get_Item(i);
                if (c->Suit != kWildTag)
                    continue;
                ++tagged;
                EXPECT_TRUE(rank == -1 || rank == c->OriginalValue);
                rank = c->OriginalValue;
            }
            ASSERT_EQ(tagged, 4) << seed;
            ASSERT_GE(rank, 0);
            ASSERT_LE(rank, 11) << seed;
            drawn.insert(rank);
            // Ranks 0 and 1, the ace and the two, weigh 13 and 20; the ranks from 2 up weigh their
            // own number.
            EXPECT_EQ(rules->wildWeight, rank == 0 ? 13 : rank == 1 ? 20 : rank) << seed;
        }
        EXPECT_EQ(drawn.size(), 12u);
    }

    TEST_F(WildLandlordTest, SortHandWildFirstPutsWildCardsFirstAndKeepsTheirWeight)
    {
        Ref<WildLandlordRules> rules = WildTable();
        SeatOf(rules, 0)->Cards = Cards("3 W R 9 W A");
        rules->SortHandWildFirst(0);
        // A 3 weighs 2, a 9 weighs 8 and the "R" 100. Sorted by weight alone the wild cards, at 5,
        // would land between the 8 and the 2.
        EXPECT_EQ(Weights(SeatOf(rules, 0)->Cards), (std::vector<int32_t>{ kW, kW, 100, 13, 8, 2 }));
        EXPECT_EQ(SeatOf(rules, 0)->Cards->get_Item(1)->Suit, kWildTag);
    }

    TEST_F(WildLandlordTest, ApplyWildPlayGivesTheWildCardsTheValuesInOrder)
    {
        // A closing, a missing, a leading and a doubled dash must read alike: an empty part does
        // not use up a wild card.
        for (const char* text : { "7-7-", "7-7", "-7--7-" })
        {
            Ref<CardList> cards = Cards("W 9 W", kW);
            LandlordRules::ApplyWildPlay(cards, game::Text(text));
            EXPECT_EQ(Weights(cards), (std::vector<int32_t>{ 7, 8, 7 })) << text;
            EXPECT_EQ(cards->get_Item(0)->OriginalValue, 7) << text;
            EXPECT_EQ(cards->get_Item(2)->Suit, kWildTag) << text;
        }
        Ref<CardList> cards = Cards("W W", kW);
        // Three values for two wild cards: the 5 is left over and ignored. The rank follows the
        // weight, 13 becoming rank 0 and 20 rank 1.
        LandlordRules::ApplyWildPlay(cards, game::Text("13-20-5-"));
        EXPECT_EQ(Weights(cards), (std::vector<int32_t>{ 13, 20 }));
        EXPECT_EQ(cards->get_Item(0)->OriginalValue, 0);
        EXPECT_EQ(cards->get_Item(1)->OriginalValue, 1);
    }

    TEST_F(WildLandlordTest, ListWildPlaysTable)
    {
        struct Case
        {
            const char* selection;
            const char* last;  // nullptr: the seat leads
            std::vector<std::string> texts;
        };
        // The texts are compared exactly, so their order and the closing dash count, although
        // ApplyWildPlay reads both endings alike. The values are weights: with two sevens and a
        // wild card, "6-" makes the third seven. For "9 9 W W", "8-8-" makes four nines and "8-5-"
        // three nines with a six.
        const Case cases[] = {
            { "7 7 W", nullptr, { "6-" } },
            { "10 W", "9 9", { "9-" } },
            { "W", "K", { "13-" } },
            { "W", "A", { "20-" } },
            { "W", "j R", {} },
            { "W j", "5", {} },
            { "W W", "2 2 2 2", {} },
            { "7 7 7 W W", nullptr, { "5-5" } },
            { "W W W W W 9", nullptr, {} },
            { "W", nullptr, {} },
            { "7 7", nullptr, {} },  // no wild card selected
            { "9 W", nullptr, { "8-" } },
            { "9 9 W W", nullptr, { "8-8-", "8-5-" } },
            { "9 W W W", nullptr, { "8-8-5-", "5-5-5-", "8-8-8-" } },
            { "9 9 3 W", nullptr, { "8" } },
            { "9 3 W W", nullptr, { "8-8", "2-2" } },
            { "9 W W W W", nullptr, { "8-5-5-5", "8-8-5-5" } },
            { "9 9 W W W", nullptr, { "5-5-5", "8-5-5" } },
            { "9 9 9 9 W W W W", nullptr, { "2-2-3-3-" } },
            { "3 3 3 3 W W W W", nullptr, { "3-3-4-4-" } },
            { "4 4 4 4 W W W W", nullptr, { "2-2-4-4-" } },
            { "9 9 W W", "8 8 8 8", { "8-8-" } },
            { "9 9 W W", "10 10 10 10", {} },
            { "W W W W", "8 8 8 8", { "8-8-8-8-" } },
            { "W W W", "5 5 5", { "5-5-5-" } },
            { "9 W W", "7 7 7 3", { "8-8-", "8-5" } },
            { "9 9 9 W", "7 7 7 3", { "8-", "5" } },
            { "9 9 W W", "7 7 7 3", { "8-8-", "8-5" } },
            { "9 9 9 W W", "7 7 7 3 3", { "5-5-" } },
            { "Q W W W W", "7 7 7 7 3 3", { "11-11-5-5-" } },
        };
        for (const Case& c : cases)
        {
            // A seat whose own hand is the last play has nothing to beat; this is how the tests
            // let seat 0 lead. Otherwise the play to beat lies at seat 1.
            Ref<WildLandlordRules> rules = WildTable();
            if (c.last == nullptr)
                rules->lastPlay = SeatOf(rules, 0);
            else
                LastPlay(rules, 1, c.last);
            EXPECT_EQ(Strings(rules->ListWildPlays(0, Cards(c.selection, kW))), c.texts) << c.selection << " against " << (c.last ? c.last : "nothing");
        }
    }

    TEST_F(WildLandlordTest, SearchEvaluatesEachMultisetOnce)
    {
        // Thirteen weights for k wild cards, order ignored, give C(12 + k, k) multisets: 13, 91,
        // 455 and 1820 for one to four. Trying two values in both orders would already take 13 *
        // 13 = 169. The natural cards do not change the count, as the last case shows with fifteen
        // of them.
        const struct
        {
            const char* selection;
            int32_t tries;
        } cases[] = { { "3 4 5 7 W", 13 }, { "3 4 5 W W", 91 }, { "3 4 W W W", 455 }, { "3 W W W W 9 9 9 9 10 10 10 10 J J J J Q Q", 1820 } };
        for (const auto& c : cases)
        {
            // New rules for each case, so that tries starts from zero.
            Ref<CountingWildRules> rules = WildTable<CountingWildRules>();
            rules->lastPlay = SeatOf(rules, 0);
            Ref<Texts> list = New<Texts>();
            rules->SearchWildPlays(0, Cards(c.selection, kW), list);
            EXPECT_EQ(rules->tries, c.tries) << c.selection;
        }
        // 3 4 5 W W: the straight 3..7 once, whichever order the two values came in.
        Ref<WildLandlordRules> rules = WildTable();
        rules->lastPlay = SeatOf(rules, 0);
        Ref<Texts> list = New<Texts>();
        rules->SearchWildPlays(0, Cards("3 4 5 W W", kW), list);
        EXPECT_EQ(Strings(list), (std::vector<std::string>{ "5-6-" }));
    }

    TEST_F(WildLandlordTest, EverySearchedTextAppliedIsAValidPlayThatBeatsTheTable)
    {
        const char* const lasts[] = { "5", "9 9", "3 3 3 6", "4 5 6 7 8", "8 8 8 8", "3 3 4 4 5 5", "3 3 3 4 4 4 9 10" };
        // The fixed seed gives the same 200 rounds in each run, so a failure can be repeated.
        std::mt19937 random(4);
        for (int32_t round = 0; round < 200; ++round)
        {
            Ref<WildLandlordRules> rules = WildTable();
            const bool leads = random() % 3 == 0;
            const char* last = lasts[random() % std::size(lasts)];
            // A play is put on the table in each round; when seat 0 leads, its own hand then
            // replaces that play as the last one.
            LastPlay(rules, 1, last);
            if (leads)
                rules->lastPlay = SeatOf(rules, 0);
            // A selection of 2..8 cards with one to three wild cards, no jokers.
            std::string selection;
            const int32_t wild = 1 + random() % 3;
            for (int32_t i = 0; i < wild; ++i)
                selection += "W ";
            // The six is missing because it is the wild rank: its cards enter the selection only
            // as "W".
            const char* const ranks[] = { "3", "4", "5", "7", "8", "9", "10", "J", "Q", "K", "A", "2" };
            const int32_t naturals = 1 + random() % 6;
            for (int32_t i = 0; i < naturals; ++i)
                selection += std::string(ranks[random() % std::size(ranks)]) + " ";
            Ref<Texts> searched = New<Texts>();
            rules->SearchWildPlays(0, Cards(selection, kW), searched);
            for (const std::string& text : Strings(searched))
            {
                // Hand and cards are made anew for each text, since ApplyWildPlay writes into the
                // cards it is given and a second text would start from changed ones.
                Ref<PlayerHand> trial = New<PlayerHand>((int16_t)0);
                trial->PlayedCards = Cards(selection, kW);
                LandlordRules::ApplyWildPlay(trial->PlayedCards, game::Text(text.c_str()));
                ASSERT_TRUE(rules->Classify(trial)) << selection << " as " << text;
                if (!leads)
                    EXPECT_TRUE(rules->Beats(trial)) << selection << " as " << text << " over " << last;
            }
        }
    }

    TEST_F(WildLandlordTest, WildHintMakesABombOfFourWithANaturalPair)
    {
        Ref<WildLandlordRules> rules = WildTable();
        SeatOf(rules, 0)->Cards = Cards("W W 8 8 3 3", kW);
        LastPlay(rules, 1, "K K K");
        std::vector<int32_t> hint = Weights(rules->Hint(0));
        std::sort(hint.begin(), hint.end());
        // Both wild cards join the pair of eights, weight 7, to make four of a kind over the three
        // kings. The hint lists them at their own weight 5 and not as eights; it is sorted because
        // the order is not under test here.
        EXPECT_EQ(hint, (std::vector<int32_t>{ kW, kW, 7, 7 }));
    }

    TEST_F(WildLandlordTest, WildHintTriesCandidatesForOneWildCard)
    {
        Ref<WildLandlordRules> rules = WildTable();
        SeatOf(rules, 0)->Cards = Cards("W 10 3", kW);
        LastPlay(rules, 1, "9 9");
        // One ten cannot answer a pair of nines, so the wild card has to stand for a second ten,
        // weight 9. The hint must still hand it back with weight and rank 5.
        Ref<CardList> hint = rules->Hint(0);
        ASSERT_EQ(hint->size, 2);
        // The ten, and the wild card back in its own form at the end.
        EXPECT_EQ(hint->get_Item(0)->Value, 9);
        EXPECT_EQ(hint->get_Item(0)->Suit == kWildTag, false);
        EXPECT_EQ(hint->get_Item(1)->Suit, kWildTag);
        EXPECT_EQ(hint->get_Item(1)->Value, kW);
        EXPECT_EQ(hint->get_Item(1)->OriginalValue, kW);

        // Nothing for a rocket on the table.
        LastPlay(rules, 1, "j R");
        EXPECT_EQ(rules->Hint(0)->size, 0);
    }

    TEST_F(WildLandlordTest, RemovePlayedMatchesWeightAndTagOrAnyWildCard)
    {
        Ref<WildLandlordRules> rules = WildTable();
        Ref<CardList> hand = Cards("W 9 9 W 3", kW);
        Ref<CardList> played = Cards("9 W 5", kW);
        played->get_Item(1)->Value = 8;  // the wild card stood for a nine
        // Gives the played nine the suit of the second nine in the hand, so the removal has to
        // pass over the first.
        played->get_Item(0)->Suit = hand->get_Item(2)->Suit;
        rules->RemovePlayed(hand, played);
        // One wild card goes for the played one although their weights are 5 and 8. The played
        // five finds no match and removes nothing.
        EXPECT_EQ(Weights(hand), (std::vector<int32_t>{ 8, kW, 2 }));
        EXPECT_EQ(hand->get_Item(0)->Suit, 2);  // the other nine
        // The plain game's removal wants the wild card's weight.
        Ref<LandlordRules> plain = Table<LandlordRules>(3);
        Ref<CardList> hand2 = Cards("W 3", kW);
        plain->RemovePlayed(hand2, played);
        // The wild card in this hand weighs 5 and the played one 8, so without the wild-card rule
        // nothing matches and both cards stay.
        EXPECT_EQ(hand2->size, 2);
    }
}

}  // namespace wild_landlord_rules_tests
