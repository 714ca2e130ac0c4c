// The 108-card game's card lists: sort keys and the quicksort against std::sort, identical
// cards, group filtering with the trump suit, run neighbours, removal and the debug texts.
#include "Game/Tests/GameTestSupport.h"

#include <algorithm>
#include <functional>
#include <random>
#include <vector>

#include "Game/Games/TwoDeck/TwoDeckRules.h"

namespace two_deck_cards_tests
{
    using namespace game_test;
    using game::twodeck::Card;
    using game::twodeck::CardList;
    using game::twodeck::CardSet;
    using game::twodeck::TwoDeckRules;

    // The casts narrow each value to one byte. Only the order is signed, so it can be negative,
    // while the other three hold 0 to 255.
    Card MakeCard(int32_t suit, int32_t face, int32_t group, int32_t order)
    {
        return Card{ (uint8_t)suit, (uint8_t)face, (uint8_t)group, (int8_t)order };
    }

    // The count doubles as the write position, so the cards end up packed from slot 0; there must
    // be no more of them than the list has slots.
    CardList ListOf(const std::vector<Card>& cards)
    {
        CardList list = CardList::Create();
        for (const Card& c : cards)
            list.cards->at(list.count++) = c;
        return list;
    }

    // Cards compared as their four bytes.
    uint32_t Bytes(const Card& c) { return (uint32_t)c.suit | (uint32_t)c.face << 8 | (uint32_t)c.group << 16 | (uint32_t)(uint8_t)c.order << 24; }

    // Turns cards into plain integers so that whole lists can be compared with one EXPECT_EQ,
    // covering order and length as well as all four bytes.
    std::vector<uint32_t> Packed(const std::vector<Card>& cards)
    {
        std::vector<uint32_t> out;
        for (const Card& c : cards)
            out.push_back(Bytes(c));
        return out;
    }

    // Reads only the first count slots; whatever the slots behind them still hold does not take
    // part in a comparison.
    std::vector<uint32_t> CardsOf(const CardList& list) { return Packed(std::vector<Card>(list.cards->data(), list.cards->data() + list.count)); }

    class TwoDeckCardsTest : public GameTest
    {
    protected:
        void SetUp() override
        {
            GameTest::SetUp();
            // Fresh rules for each test, so a trump suit set by one test does not change the sort
            // keys of the next.
            rules = New<TwoDeckRules>();
        }
        // Static storage is a root: the collector never scans a fixture's own members.
        static inline Ref<TwoDeckRules> rules;
    };

    // Cards rank by group, then order, and the suit breaks ties only within the trump group 6.
    // Both trumps share group 6 and order 20, so suit 3 comes before suit 1 when descending and
    // after it when ascending.
    TEST_F(TwoDeckCardsTest, SortingPutsTrumpsFirstAndTiesOnTheSuitUnlessNoSuitIsTrump)
    {
        const Card trump3 = MakeCard(3, 2, 6, 20), plain = MakeCard(2, 11, 2, 11), trump1 = MakeCard(1, 2, 6, 20);
        CardList list = ListOf({ trump3, plain, trump1 });
        rules->SortCards(list, false);
        EXPECT_EQ(Packed({ trump3, trump1, plain }), CardsOf(list));
        rules->SortCards(list, true);
        EXPECT_EQ(Packed({ plain, trump1, trump3 }), CardsOf(list));

        rules->record.trumpSuit = TwoDeckRules::kNoTrumpSuit;
        EXPECT_EQ(rules->SortKey(trump3), rules->SortKey(trump1));
        rules->record.trumpSuit = 3;
        // The weights are 21 * 21 and 21, so with orders from 0 to 20 the order cannot outweigh
        // the group, nor the suit the order. The trump gives 3069; the plain card gives 1113,
        // without its suit.
        EXPECT_EQ(6 * 441 + 20 * 21 + 3, rules->SortKey(trump3));
        EXPECT_EQ(2 * 441 + 11 * 21, rules->SortKey(plain));
    }

    // Sort keys are compared instead of cards, because cards with equal keys may come out in any
    // order. The fixed seed repeats the same rounds on every run, so a failing round number can be
    // reproduced.
    TEST_F(TwoDeckCardsTest, SortingOrdersKeysAsStdSortOnRandomLists)
    {
        std::mt19937 random(191);
        for (int32_t round = 0; round < 200; ++round)
        {
            rules->record.trumpSuit = (uint8_t)(random() % 7);
            // Gives 0 to 108 cards, so both the empty list and the full two decks can occur.
            const int32_t count = (int32_t)(random() % 109);
            std::vector<Card> cards;
            for (int32_t i = 0; i < count; ++i)
                cards.push_back(MakeCard(1 + random() % 5, 1 + random() % 13, random() % 2 ? 6 : 1 + random() % 4, (int32_t)(random() % 40) - 5));
            for (bool ascending : { false, true })
            {
                // Rebuilt for each direction so that the descending sort starts from the random
                // order, not from the result of the ascending one.
                CardList list = ListOf(cards);
                rules->SortCards(list, ascending);
                std::vector<int32_t> got, want;
                for (int32_t i = 0; i < list.count; ++i)
                    got.push_back(rules->SortKey(list.cards->at(i)));
                for (const Card& c : cards)
                    want.push_back(rules->SortKey(c));
                if (ascending)
                    std::sort(want.begin(), want.end());
                else
                    std::sort(want.begin(), want.end(), std::greater<int32_t>());
                ASSERT_EQ(want, got) << "round " << round << (ascending ? " ascending" : " descending");
                ASSERT_EQ(count, list.count);
            }
        }
    }

    TEST_F(TwoDeckCardsTest, SortingACardSetSortsItsSharedArray)
    {
        Ref<CardSet> set = New<CardSet>();
        set->cards->at(0) = MakeCard(1, 3, 1, 3);
        set->cards->at(1) = MakeCard(1, 9, 1, 9);
        set->count = 2;
        // The list made here refers to the set's own array, so sorting the set afterwards also
        // reorders what this list shows: the 9 moves to its front.
        const CardList view = set->ToList();
        rules->SortCardSet(set, false);
        EXPECT_EQ(9, view.cards->at(0).face);
        EXPECT_EQ(2, view.count);
        // With no cards the last index would be -1, so the sort has to accept an empty range.
        Ref<CardSet> empty = New<CardSet>();
        rules->SortCardSet(empty, false);
        EXPECT_EQ(0, empty->count);
    }

    // Identical cards must lie next to each other to count as a run. A longer run still gives a
    // single card: three of c yield one c for size 2, not two.
    TEST_F(TwoDeckCardsTest, FindGroupsGivesOneCardPerRunOfIdenticalCards)
    {
        const Card a = MakeCard(4, 13, 4, 13), b = MakeCard(4, 12, 4, 12), c = MakeCard(4, 11, 4, 11);
        const CardList list = ListOf({ a, a, b, c, c, c });
        EXPECT_EQ(Packed({ a, c }), CardsOf(rules->FindGroups(list, 2)));
        EXPECT_EQ(Packed({ c }), CardsOf(rules->FindGroups(list, 3)));
        // Size 1 is different: all six cards come back, repeats included, rather than one for each
        // of the three runs.
        EXPECT_EQ(CardsOf(list), CardsOf(rules->FindGroups(list, 1)));
        EXPECT_EQ(0, rules->FindGroups(ListOf({}), 2).count);
        // Same face, other suit: not identical.
        EXPECT_EQ(0, rules->FindGroups(ListOf({ a, MakeCard(3, 13, 4, 13) }), 2).count);

        Ref<CardSet> set = New<CardSet>(list.cards, list.count);
        EXPECT_EQ(Packed({ a, c }), CardsOf(rules->FindGroupsInSet(set, 2)));
    }

    // Asking for the trump suit is treated as asking for group 6, so suit 3 gives the same cards
    // as 6, including the joker of suit 5. The cards keep their order from the list.
    TEST_F(TwoDeckCardsTest, FilteringByTheTrumpSuitGivesTheTrumpGroup)
    {
        rules->record.trumpSuit = 3;
        const Card heartTrump = MakeCard(3, 9, 6, 12), joker = MakeCard(5, 93, 6, 20), spade = MakeCard(4, 9, 4, 9), club = MakeCard(2, 5, 2, 5);
        const CardList list = ListOf({ heartTrump, spade, joker, club });
        EXPECT_EQ(Packed({ heartTrump, joker }), CardsOf(rules->FilterGroup(list.cards, list.count, 3)));
        EXPECT_EQ(Packed({ heartTrump, joker }), CardsOf(rules->FilterGroup(list.cards, list.count, 6)));
        EXPECT_EQ(Packed({ club }), CardsOf(rules->FilterGroup(list.cards, list.count, 2)));
        EXPECT_EQ(0, rules->FilterGroup(list.cards, 0, 4).count);
        // A count past the array stops at the array.
        EXPECT_EQ(1, rules->FilterGroup(list.cards, 500, 4).count);
    }

    // A card is kept when its group also holds an order one above or one below. The 12 of group 4
    // fails because the only 11 belongs to group 3; both copies of the 10 stay thanks to the 9,
    // and the list order is kept.
    TEST_F(TwoDeckCardsTest, RunNeighboursAreTheCardsNextInOrderWithinTheirGroup)
    {
        const Card s9 = MakeCard(4, 9, 4, 9), s10 = MakeCard(4, 10, 4, 10), s12 = MakeCard(4, 12, 4, 12), h11 = MakeCard(3, 11, 3, 11);
        const CardList list = ListOf({ s12, s10, h11, s9, s10 });
        EXPECT_EQ(Packed({ s10, s9, s10 }), CardsOf(TwoDeckRules::FindRunNeighbours(list.cards, list.count)));
        EXPECT_EQ(0, TwoDeckRules::FindRunNeighbours(list.cards, 1).count);
    }

    // The card asked for differs from b in group and order, yet b goes. The cards behind it move
    // down one slot and the count drops, so slot 2 still shows c but no longer belongs to the
    // list.
    TEST_F(TwoDeckCardsTest, RemovingMatchesSuitAndFaceOnly)
    {
        const Card a = MakeCard(1, 5, 1, 5), b = MakeCard(2, 5, 2, 5), c = MakeCard(1, 7, 1, 7);
        CardList list = ListOf({ a, b, c });
        EXPECT_TRUE(TwoDeckRules::RemoveCard(list, MakeCard(2, 5, 6, 30)));
        EXPECT_EQ(Packed({ a, c }), CardsOf(list));
        EXPECT_EQ(Bytes(c), Bytes(list.cards->at(2)));  // the slot past the end keeps its card
        EXPECT_FALSE(TwoDeckRules::RemoveCard(list, MakeCard(3, 5, 1, 5)));
        EXPECT_EQ(2, list.count);
        CardList empty = ListOf({});
        EXPECT_FALSE(TwoDeckRules::RemoveCard(empty, a));
    }

    TEST_F(TwoDeckCardsTest, SmallComparisons)
    {
        const Card a = MakeCard(1, 5, 1, 5), b = MakeCard(1, 9, 1, 9), t = MakeCard(1, 2, 6, 5);
        EXPECT_EQ(-4, TwoDeckRules::OrderDistance(a, b));
        // Both cards have order 5, so a plain difference would be 0; differing groups give a fixed
        // 100 instead.
        EXPECT_EQ(100, TwoDeckRules::OrderDistance(a, t));
        EXPECT_TRUE(TwoDeckRules::AllSameGroup(ListOf({ a, b })));
        EXPECT_FALSE(TwoDeckRules::AllSameGroup(ListOf({ a, t })));
        // An empty list counts as one group, so callers that need cards must check the count
        // themselves.
        EXPECT_TRUE(TwoDeckRules::AllSameGroup(ListOf({})));
        EXPECT_TRUE(TwoDeckRules::SameSuit(a, t));
        EXPECT_FALSE(TwoDeckRules::SameCard(a, t));
    }

    // Both bounds are inclusive. The range 3 to 3 holds one key and 4 to 1 none, so both calls
    // must leave the arrays unchanged.
    TEST_F(TwoDeckCardsTest, SortKeysSortsBothArraysAndLeavesAnEmptyRangeAlone)
    {
        Ref<Array<int32_t>> keys = Array<int32_t>::New(5), index = Array<int32_t>::New(5);
        const int32_t start[5] = { 7, -2, 7, 0, 3 };
        for (int32_t i = 0; i < 5; ++i)
        {
            keys->at(i) = start[i];
            index->at(i) = i;
        }
        TwoDeckRules::SortKeys(keys, index, 3, 3);
        TwoDeckRules::SortKeys(keys, index, 4, 1);
        EXPECT_EQ(0, keys->at(3));
        TwoDeckRules::SortKeys(keys, index, 0, 4);
        for (int32_t i = 0; i < 5; ++i)
        {
            // The index array must follow the same swaps as the keys. Looking the key up through
            // it works for the two equal 7s as well, whose relative order is not fixed.
            EXPECT_EQ(start[index->at(i)], keys->at(i)) << i;
            if (i > 0)
                EXPECT_LE(keys->at(i - 1), keys->at(i)) << i;
        }
    }

    TEST_F(TwoDeckCardsTest, DebugTextsCarryTheCardBytes)
    {
        // The suit is in the lowest byte: 03 is suit 3, 0C face 12, 06 group 6, and FF read as a
        // signed byte is order -1.
        EXPECT_EQ("card suit=3 face=12 group=6 order=-1", Utf8(TwoDeckRules::CardText(0xFF060C03)));
        const CardList list = ListOf({ MakeCard(1, 5, 1, 5), MakeCard(5, 92, 6, 19) });
        EXPECT_EQ("2 cards: [1,5,1,5 [5,92,6,19", Utf8(TwoDeckRules::CardsText(list.cards, list.count)));
        EXPECT_EQ("spades", Utf8(TwoDeckRules::SuitName(4)));
        EXPECT_EQ("", Utf8(TwoDeckRules::SuitName(5)));
    }
}
