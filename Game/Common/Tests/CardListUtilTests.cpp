// The card-list operations on hands written as values (and suits where they matter): the
// sorts and what they change in place, distinct values and grouping into runs, the shape
// tests, the searches, covering and carving requirements, comparing plays and deep copies.
#include "Game/Tests/GameTestSupport.h"

#include <string>
#include <tuple>
#include <vector>

#include "Game/Common/CardListUtil.h"

namespace card_list_util_tests
{

using namespace game_test;
using game::Card;
using game::CardGroup;
using game::CardGroupList;
using game::CardList;
using game::CardListUtil;
using game::IntList;

namespace
{
    // One card as the tables write it: value first, then suit, the order in which Card's
    // constructor takes them. Both are int16_t, so the values in a case table can be braced into
    // it without a narrowing conversion.
    struct C
    {
        int16_t value;
        int16_t suit;
    };
    using G = std::tuple<int32_t, int32_t, int32_t>;  // (Count, Length, Value)

    // Makes a new Card for each entry and keeps the written order, so a test can later tell equal
    // values apart by their suit or position.
    Ref<CardList> Cards(const std::vector<C>& cards)
    {
        Ref<CardList> list = New<CardList>();
        for (const C& c : cards)
            list->Add(New<Card>(c.value, c.suit));
        return list;
    }
    // Gives every card suit 1, for the tests in which only values and how often they occur matter.
    Ref<CardList> Values(const std::vector<int16_t>& values)
    {
        std::vector<C> cards;
        for (int16_t v : values)
            cards.push_back({ v, 1 });
        return Cards(cards);
    }
    // Copies the current Value of each card, not its OriginalValue, into a vector, so one
    // EXPECT_EQ compares the whole order and prints both sides when it fails.
    std::vector<int32_t> ValuesOf(const Ref<CardList>& list)
    {
        std::vector<int32_t> out;
        for (int32_t i = 0; i < list->size; ++i)
            out.push_back(list->get_Item(i)->Value);
        return out;
    }
    std::vector<int32_t> SuitsOf(const Ref<CardList>& list)
    {
        std::vector<int32_t> out;
        for (int32_t i = 0; i < list->size; ++i)
            out.push_back(list->get_Item(i)->Suit);
        return out;
    }
    // The list must not be null. DistinctValues and CountPerValue answer an empty hand with null,
    // so those results are tested through Get() and not through here.
    std::vector<int32_t> Ints(const Ref<IntList>& list)
    {
        std::vector<int32_t> out;
        for (int32_t i = 0; i < list->size; ++i)
            out.push_back(list->get_Item(i));
        return out;
    }
    // Builds the list through CardListUtil::AddGroup in the written order. G has no suit, so a
    // test that depends on a group's Suit sets it afterwards.
    Ref<CardGroupList> Groups(const std::vector<G>& groups)
    {
        Ref<CardGroupList> list = New<CardGroupList>();
        for (const auto& [count, length, value] : groups)
            CardListUtil::AddGroup(list, count, length, value);
        return list;
    }
    // Leaves Suit out, so two lists with equal shapes can still differ in suit; the tests that
    // care check Suit on its own.
    std::vector<G> Shapes(const Ref<CardGroupList>& list)
    {
        std::vector<G> out;
        for (int32_t i = 0; i < list->size; ++i)
            out.emplace_back(list->get_Item(i)->Count, list->get_Item(i)->Length, list->get_Item(i)->Value);
        return out;
    }

    TEST(CardListUtilTest, SortByValueIsTheExchangeSortAndLeavesItsOrderAmongEqualValues)
    {
        // Suits tell equal values apart: the exchange sort's order, not a stable one.
        // A stable sort would keep the threes as 1, 2.
        Ref<CardList> cards = Cards({ { 3, 1 }, { 3, 2 }, { 9, 3 } });
        // The same object comes back: the caller's own list is reordered and no copy is made.
        EXPECT_EQ(CardListUtil::SortByValue(cards).Get(), cards.Get());
        EXPECT_EQ(ValuesOf(cards), (std::vector<int32_t>{ 9, 3, 3 }));
        // The suits match a single exchange of the first and last cards: 9/3 moves to the front
        // and 3/1 to the end, behind 3/2. Code that relies on the order of equal values has to
        // expect this reversal.
        EXPECT_EQ(SuitsOf(cards), (std::vector<int32_t>{ 3, 2, 1 }));
    }

    TEST(CardListUtilTest, DistinctValuesAreDescendingAndSortTheCards)
    {
        Ref<CardList> cards = Values({ 5, 5, 9, 3, 3, 3 });
        // This call comes before CountPerValue, which takes its result. It also sorts the cards it
        // is given.
        Ref<IntList> distinct = CardListUtil::DistinctValues(cards);
        EXPECT_EQ(Ints(distinct), (std::vector<int32_t>{ 9, 5, 3 }));
        EXPECT_EQ(ValuesOf(cards), (std::vector<int32_t>{ 9, 5, 5, 3, 3, 3 }));
        // The counts line up by index with the distinct values: 9 once, 5 twice and 3 three times.
        // Reading one list without the other loses that link.
        EXPECT_EQ(Ints(CardListUtil::CountPerValue(cards, distinct)), (std::vector<int32_t>{ 1, 2, 3 }));

        Ref<CardList> none = New<CardList>();
        // An empty hand gives null and not an empty list, so a caller has to test for it before
        // reading the size. CountPerValue accepts that null when the cards are empty too.
        EXPECT_EQ(CardListUtil::DistinctValues(none).Get(), nullptr);
        EXPECT_EQ(CardListUtil::CountPerValue(none, nullptr).Get(), nullptr);
    }

    TEST(CardListUtilTest, SuitRangesCountAndFilterInListOrder)
    {
        Ref<CardList> cards = Cards({ { 1, 0 }, { 2, 3 }, { 3, 1 }, { 4, 4 }, { 5, 2 } });
        // Both ends of the range count: of the suits 0, 3, 1, 4 and 2, the three within 1 to 3
        // belong to the values 2, 3 and 5.
        EXPECT_EQ(CardListUtil::CountInSuitRange(cards, 1, 3), 3);
        // The filter keeps the order of the list. It does not sort by suit, which would give 3, 5,
        // 2.
        EXPECT_EQ(ValuesOf(CardListUtil::FilterSuitRange(cards, 1, 3)), (std::vector<int32_t>{ 2, 3, 5 }));
        EXPECT_EQ(CardListUtil::CountInSuitRange(cards, 5, 9), 0);
    }

    TEST(CardListUtilTest, BuildGroupsMakesMaximalRunsOfEqualMultiplicity)
    {
        // The groups are expected from the highest value down, and each is named by the lowest
        // value of its run: 8, 8, 8, 7, 7, 7 is count 3, length 2, value 7.
        struct Case
        {
            std::vector<int16_t> values;
            std::vector<G> groups;
        };
        // In the row 9, 8, 8, 7 the values are consecutive, but the pair of eights stands between
        // two single cards, so three groups of length 1 come out.
        const Case cases[] = {
            { { 8, 8, 8, 7, 7, 7, 4 }, { { 3, 2, 7 }, { 1, 1, 4 } } },
            { { 9, 8, 8, 7 }, { { 1, 1, 9 }, { 2, 1, 8 }, { 1, 1, 7 } } },  // a run needs equal counts
            { { 9, 9, 8, 8, 7, 7, 5 }, { { 2, 3, 7 }, { 1, 1, 5 } } },
            { { 6 }, { { 1, 1, 6 } } },
            { { 3, 6, 4, 5 }, { { 1, 4, 3 } } },  // unsorted in: sorted first
        };
        // The rows have no names, so the values are printed with a failure to show which one it
        // was.
        for (const Case& c : cases)
            EXPECT_EQ(Shapes(CardListUtil::BuildGroups(Values(c.values))), c.groups) << ::testing::PrintToString(c.values);
    }

    TEST(CardListUtilTest, AGroupTakesItsSuitFromTheLastCardOfItsLowestValue)
    {
        // The sevens and eights are interleaved and all four suits differ, so the group's suit can
        // come from one card only.
        Ref<CardList> cards = Cards({ { 7, 1 }, { 8, 2 }, { 7, 3 }, { 8, 4 } });
        Ref<CardGroupList> groups = CardListUtil::BuildGroups(cards);
        ASSERT_EQ(Shapes(groups), (std::vector<G>{ { 2, 2, 7 } }));
        // Index 3 means the last seven only because BuildGroups has sorted the hand in place; as
        // written, that position held an eight. Reading the suit through the list also spares the
        // test from fixing the order of the two sevens.
        EXPECT_EQ(groups->get_Item(0)->Suit, cards->get_Item(3)->Suit);
        // Unlike DistinctValues, which answers an empty hand with null, BuildGroups raises on it,
        // so callers must rule out an empty hand first.
        EXPECT_TRUE(Raises<System::NullReferenceException>([] { CardListUtil::BuildGroups(New<CardList>()); }));
    }

    TEST(CardListUtilTest, ShapeTests)
    {
        // The count is how many cards each value of the run must have, exactly: 5, 5, 4, 4 is a
        // uniform run for 2 but not for 1.
        struct RunCase
        {
            std::vector<int16_t> values;
            int32_t count;
            bool uniform;
        };
        // The rows cover a gap (5, 3), a value with too few cards (6, 6, 5), a run of length one,
        // and input that is not in order (4, 6, 5), which still counts as a run.
        const RunCase runs[] = {
            { { 5, 4, 3 }, 1, true },     { { 5, 3 }, 1, false },       { { 6, 6, 5, 5 }, 2, true },
            { { 6, 6, 5 }, 2, false },    { { 7 }, 1, true },           { { 4, 6, 5 }, 1, true },
            { { 5, 5, 4, 4 }, 1, false },
        };
        for (const RunCase& r : runs)
            EXPECT_EQ(CardListUtil::IsUniformRun(Values(r.values), r.count), r.uniform) << ::testing::PrintToString(r.values);

        EXPECT_TRUE(CardListUtil::AllSameSuit(Cards({ { 1, 2 }, { 5, 2 }, { 9, 2 } })));
        EXPECT_FALSE(CardListUtil::AllSameSuit(Cards({ { 1, 2 }, { 5, 3 }, { 9, 2 } })));
        // With no cards there is no suit that differs, so the answer is true. A caller that needs
        // at least one card has to check that itself.
        EXPECT_TRUE(CardListUtil::AllSameSuit(New<CardList>()));

        // The last card's suit is not tested.
        EXPECT_TRUE(CardListUtil::SuitsAtLeast(Cards({ { 1, 3 }, { 2, 3 }, { 3, 0 } }), 2));
        // The low suit now stands in the middle, where it is tested, and 1 is below 2.
        EXPECT_FALSE(CardListUtil::SuitsAtLeast(Cards({ { 1, 3 }, { 2, 1 }, { 3, 3 } }), 2));
        // A single card is also the last card, so its suit 0 passes although the bound is 2.
        EXPECT_TRUE(CardListUtil::SuitsAtLeast(Cards({ { 1, 0 } }), 2));

        // The first two groups differ only in Value and have the same shape. The third has the
        // Length and Value of the first but another Count, and that is enough to differ.
        Ref<CardGroupList> g = Groups({ { 2, 3, 4 }, { 2, 3, 9 }, { 3, 3, 4 } });
        EXPECT_TRUE(CardListUtil::SameShape(g->get_Item(0), g->get_Item(1)));
        EXPECT_FALSE(CardListUtil::SameShape(g->get_Item(0), g->get_Item(2)));
    }

    TEST(CardListUtilTest, NoneBeatenByComparesWithinLowSuitsAndAcrossHighOnes)
    {
        struct Case
        {
            C played;
            C other;  // in the hand of seat 1
            bool noneBeaten;
        };
        // The bound itself still belongs to the low suits: in the rows below 1 and 2 act as low, 3
        // and 4 as high.
        constexpr int32_t kBound = 2;
        const Case cases[] = {
            { { 5, 1 }, { 6, 1 }, false },  // same low suit, higher
            { { 5, 1 }, { 6, 2 }, true },   // another low suit never beats
            { { 5, 3 }, { 6, 4 }, false },  // high suits beat across suits
            { { 5, 3 }, { 6, 1 }, true },   // a low suit does not beat a high one
            { { 5, 1 }, { 4, 1 }, true },
        };
        for (const Case& c : cases)
        {
            // Each row gets new players, so cards from one case cannot decide the next.
            Ref<game::GrowableList<Ref<game::PlayerHand>>> players = New<game::GrowableList<Ref<game::PlayerHand>>>();
            for (int16_t seat = 0; seat < 2; ++seat)
                players->Add(New<game::PlayerHand>(seat));
            // The two hands are filled differently on purpose: what is to be beaten comes from
            // PlayedCards of seat 0, what may beat it from Cards of seat 1.
            players->get_Item(0)->PlayedCards->Add(New<Card>(c.played.value, c.played.suit));
            players->get_Item(1)->Cards->Add(New<Card>(c.other.value, c.other.suit));
            // The own seat's cards never count against it.
            players->get_Item(0)->Cards->Add(New<Card>(14, c.played.suit));
            // The 14 in seat 0's own hand is of the played suit and higher than each played value.
            // If the own seat were compared as well, the rows that expect true would fail.
            EXPECT_EQ(CardListUtil::NoneBeatenBy(players->get_Item(0), players, kBound), c.noneBeaten)
                << c.played.value << "/" << c.played.suit << " against " << c.other.value << "/" << c.other.suit;
        }
    }

    TEST(CardListUtilTest, FindCardTestsOnlyTheMiddleCard)
    {
        // The search halves the range, so the hand must be sorted by descending value. The two
        // sevens sit at indexes 1 and 2, and index 2 is the middle of the five cards.
        Ref<CardList> cards = Cards({ { 9, 1 }, { 7, 2 }, { 7, 1 }, { 5, 3 }, { 3, 1 } });
        struct Case
        {
            C wanted;
            int32_t found;  // index, or -1 for none
        };
        const Case cases[] = {
            { { 7, 1 }, 2 },   // the middle card itself
            { { 9, 1 }, 0 },   { { 3, 1 }, 4 }, { { 5, 3 }, 3 },
            { { 7, 2 }, -1 },  // the middle holds 7 of another suit: no card, though index 1 is it
            { { 8, 1 }, -1 },  { { 3, 2 }, -1 },
        };
        for (const Case& c : cases)
        {
            // Both bounds are inclusive, hence size - 1. The wanted card is a new object, so a
            // match has to come from value and suit.
            Ref<Card> found = CardListUtil::FindCard(cards, 0, cards->size - 1, New<Card>(c.wanted.value, c.wanted.suit));
            // Compares pointers: the result is the list's own card, not the one passed in, and
            // null when nothing matches.
            EXPECT_EQ(found.Get(), c.found < 0 ? nullptr : cards->get_Item(c.found).Get()) << c.wanted.value << "/" << c.wanted.suit;
        }

        Ref<IntList> values = New<IntList>();
        // These values descend too, as the halving search needs.
        for (int32_t v : { 12, 9, 7, 4, 2 })
            values->Add(v);
        // The misses cover a gap inside the list (8, between 9 and 7) and a value beyond either
        // end (13 and 1).
        const std::pair<int32_t, int32_t> searches[] = { { 12, 0 }, { 7, 2 }, { 2, 4 }, { 8, -1 }, { 13, -1 }, { 1, -1 } };
        for (const auto& [v, index] : searches)
            EXPECT_EQ(CardListUtil::FindValue(values, 0, 4, v), index) << v;
    }

    TEST(CardListUtilTest, PickCardsTakesUpToCountCardsPerValueOfEachRun)
    {
        Ref<CardList> cards = Cards({ { 5, 1 }, { 4, 2 }, { 5, 2 }, { 6, 1 }, { 4, 1 }, { 5, 3 } });
        // Two cards each of the values 4 and 5, since Value is the low end of the run. The hand
        // has a third five and a six that must stay behind.
        Ref<CardGroupList> pairs = Groups({ { 2, 2, 4 } });
        Ref<CardList> picked = CardListUtil::PickCards(cards, pairs, false);
        EXPECT_EQ(ValuesOf(picked), (std::vector<int32_t>{ 4, 4, 5, 5 }));
        // Values go upward from the start of the run, and cards of one value are taken in hand
        // order: 4/2 before 4/1, then 5/1 and 5/2. The third five comes too late.
        EXPECT_EQ(SuitsOf(picked), (std::vector<int32_t>{ 2, 1, 1, 2 }));

        // Same suit: only cards of the group's suit; too few give fewer entries.
        pairs->get_Item(0)->Suit = 1;
        // Only one four and one five have suit 1, so the result holds two cards where the group
        // asks for four. A caller that needs the full group has to compare sizes.
        picked = CardListUtil::PickCards(cards, pairs, true);
        EXPECT_EQ(ValuesOf(picked), (std::vector<int32_t>{ 4, 5 }));
        EXPECT_EQ(SuitsOf(picked), (std::vector<int32_t>{ 1, 1 }));
        // A value the hand lacks gives an empty list, not null.
        EXPECT_EQ(CardListUtil::PickCards(cards, Groups({ { 1, 1, 9 } }), false)->size, 0);
    }

    TEST(CardListUtilTest, CountRunsCountsWholeRunsOfTheGroupsThatQualify)
    {
        Ref<CardGroupList> groups = Groups({ { 2, 5, 3 }, { 2, 2, 10 }, { 3, 4, 1 }, { 1, 6, 1 } });
        // Each qualifying group adds its Length divided by the wanted length, rounded down: 5 / 2
        // = 2, 2 / 2 = 1 and 4 / 2 = 2. The group of single cards is left out because its Count is
        // below 2.
        EXPECT_EQ(CardListUtil::CountRuns(groups, 2, 2), 2 + 1 + 2);  // the triples qualify by count
        // With length 3 the terms are 5 / 3 = 1, 2 / 3 = 0 and 4 / 3 = 1, so the short pair run
        // adds nothing.
        EXPECT_EQ(CardListUtil::CountRuns(groups, 2, 3), 1 + 1);
        // A length of zero gives 0 and does not reach a division.
        EXPECT_EQ(CardListUtil::CountRuns(groups, 2, 0), 0);
    }

    TEST(CardListUtilTest, SortGroupsOrdersByCountThenLengthThenValue)
    {
        Ref<CardGroupList> groups = Groups({ { 2, 1, 9 }, { 1, 3, 4 }, { 1, 1, 7 }, { 1, 1, 3 } });
        EXPECT_EQ(CardListUtil::SortGroups(groups).Get(), groups.Get());
        // Everything ascends here, whereas SortByValue puts high cards first. The group (1, 3, 4)
        // comes after (1, 1, 7) despite its lower value, because length is compared before value.
        EXPECT_EQ(Shapes(groups), (std::vector<G>{ { 1, 1, 3 }, { 1, 1, 7 }, { 1, 3, 4 }, { 2, 1, 9 } }));
    }

    TEST(CardListUtilTest, MaxCountGroupIsTheFirstOfTheLargestCount)
    {
        // The triples at indexes 1 and 3 tie. The first must win, so a later group may replace the
        // best one only with a strictly larger count.
        Ref<CardGroupList> groups = Groups({ { 1, 1, 3 }, { 3, 1, 5 }, { 2, 1, 6 }, { 3, 1, 8 } });
        EXPECT_EQ(CardListUtil::MaxCountGroup(groups).Get(), groups->get_Item(1).Get());
        // Empty: the list's out-of-range error, also after a clear that kept the buffer.
        groups->Clear();
        EXPECT_TRUE(Raises<System::ArgumentOutOfRangeException>([&] { CardListUtil::MaxCountGroup(groups); }));
        EXPECT_TRUE(Raises<System::ArgumentOutOfRangeException>([] { CardListUtil::MaxCountGroup(New<CardGroupList>()); }));
    }

    TEST(CardListUtilTest, SplitRunsTurnsRunsOfTheCountIntoSingleValues)
    {
        Ref<CardGroupList> groups = Groups({ { 2, 3, 4 } });
        // A suit is set so the test can see it carried over to each piece of the split run.
        groups->get_Item(0)->Suit = 2;
        EXPECT_EQ(CardListUtil::SplitRuns(groups, 2).Get(), groups.Get());
        // One run of length 3 from value 4 becomes three groups of length 1 at 4, 5 and 6 in the
        // same list, so indexes taken before the call no longer fit.
        EXPECT_EQ(Shapes(groups), (std::vector<G>{ { 2, 1, 4 }, { 2, 1, 5 }, { 2, 1, 6 } }));
        for (int32_t i = 0; i < 3; ++i)
            EXPECT_EQ(groups->get_Item(i)->Suit, 2);
        // Other counts stay whole.
        Ref<CardGroupList> mixed = Groups({ { 3, 2, 7 }, { 2, 2, 3 } });
        // The pieces take the place of the run they came from, and the triples ahead of it keep
        // their position and their length of 2.
        EXPECT_EQ(Shapes(CardListUtil::SplitRuns(mixed, 2)), (std::vector<G>{ { 3, 2, 7 }, { 2, 1, 3 }, { 2, 1, 4 } }));
    }

    TEST(CardListUtilTest, CanCoverConsumesFromACopy)
    {
        Ref<CardGroupList> groups = Groups({ { 2, 3, 4 } });
        // The 0 is no condition on the value: a requirement asks for count and length only, and
        // the run that meets it starts at 4.
        Ref<CardGroupList> needs = Groups({ { 2, 2, 0 } });
        EXPECT_TRUE(CardListUtil::CanCover(groups, needs));
        EXPECT_EQ(Shapes(groups), (std::vector<G>{ { 2, 3, 4 } }));  // the input stays

        // CoverFrom uses up the groups it is given, so it gets a copy here. CanCover is the form
        // that leaves its input alone.
        Ref<CardGroupList> work = CardListUtil::CopyGroups(groups);
        EXPECT_TRUE(CardListUtil::CoverFrom(work, needs));
        // The requirement takes the two lowest values, 4 and 5. Their group stays in the list with
        // Count 0 and the unused value 6 becomes a group of its own, so code reading the list
        // afterwards will meet groups without cards.
        EXPECT_EQ(Shapes(work), (std::vector<G>{ { 0, 2, 4 }, { 2, 1, 6 } }));

        struct Case
        {
            std::vector<G> groups;
            std::vector<G> needs;
            bool covered;
        };
        // In the row with the run of five, two requirements of length 2 take 4 to 5 and 6 to 7 and
        // leave 8 over. Leftovers do no harm, and having nothing to cover counts as covered.
        const Case cases[] = {
            { { { 3, 1, 9 }, { 1, 1, 4 } }, { { 3, 1, 0 }, { 1, 1, 0 } }, true },
            { { { 3, 1, 9 } }, { { 3, 1, 0 }, { 1, 1, 0 } }, false },  // the triple is used up by the first
            { { { 2, 1, 9 } }, { { 3, 1, 0 } }, false },
            { { { 1, 3, 4 } }, { { 1, 5, 0 } }, false },
            { { { 1, 5, 4 } }, { { 1, 2, 0 }, { 1, 2, 0 } }, true },
            { {}, {}, true },
        };
        for (const Case& c : cases)
            EXPECT_EQ(CardListUtil::CanCover(Groups(c.groups), Groups(c.needs)), c.covered) << ::testing::PrintToString(c.needs);
    }

    TEST(CardListUtilTest, ExtractGroupsCarvesEachRequirementFromACopy)
    {
        struct Case
        {
            std::vector<G> groups;
            std::vector<G> needs;
            std::vector<G> carved;
        };
        // The carved groups follow the order of the requirements, not of the hand: the triple is
        // asked for first and comes first. In the last row the second pair run starts at 7 because
        // the first has already taken 5 and 6.
        const Case cases[] = {
            { { { 2, 2, 5 } }, { { 2, 2, 0 } }, { { 2, 2, 5 } } },              // the whole group
            { { { 2, 4, 5 } }, { { 2, 2, 0 } }, { { 2, 2, 5 } } },              // the lower part of a run
            { { { 3, 2, 5 } }, { { 2, 2, 0 } }, { { 2, 2, 5 } } },              // fewer cards of each value
            { { { 3, 4, 5 } }, { { 2, 2, 0 } }, { { 2, 2, 5 } } },              // both
            { { { 1, 1, 3 }, { 3, 1, 9 } }, { { 3, 1, 0 }, { 1, 1, 0 } }, { { 3, 1, 9 }, { 1, 1, 3 } } },
            { { { 1, 1, 3 } }, { { 2, 1, 0 } }, {} },                           // nothing fits
            { { { 2, 4, 5 } }, { { 2, 2, 0 }, { 2, 2, 0 } }, { { 2, 2, 5 }, { 2, 2, 7 } } },
        };
        for (const Case& c : cases)
        {
            Ref<CardGroupList> groups = Groups(c.groups);
            EXPECT_EQ(Shapes(CardListUtil::ExtractGroups(groups, Groups(c.needs))), c.carved) << ::testing::PrintToString(c.groups);
            // The carving must not show in the caller's groups, so the input is compared with the
            // row it was built from.
            EXPECT_EQ(Shapes(groups), c.groups);
        }
    }

    TEST(CardListUtilTest, CompareGroupsReshapesTheFirstPlayThenComparesFromTheTop)
    {
        // The results 1, 0 and -1 order two plays of the same shape, while -2 says they cannot be
        // compared. Testing only for a negative result would mix up a lower play with a different
        // one.
        struct Case
        {
            std::vector<G> a;
            std::vector<G> b;
            int32_t result;
        };
        // In the fourth row 9 beats 8 at the top, so the lower pair, where 3 loses to 4, has no
        // say.
        const Case cases[] = {
            { { { 1, 1, 9 } }, { { 1, 1, 7 } }, 1 },
            { { { 1, 1, 7 } }, { { 1, 1, 9 } }, -1 },
            { { { 2, 1, 7 } }, { { 2, 1, 7 } }, 0 },
            { { { 1, 1, 3 }, { 1, 1, 9 } }, { { 1, 1, 4 }, { 1, 1, 8 } }, 1 },  // the top decides first
            { { { 2, 2, 5 } }, { { 2, 1, 3 } }, -2 },                          // two groups after reshaping against one
            { { { 1, 1, 3 } }, { { 1, 1, 3 }, { 1, 1, 4 } }, -2 },
        };
        for (const Case& c : cases)
            EXPECT_EQ(CardListUtil::CompareGroups(Groups(c.a), Groups(c.b)), c.result) << ::testing::PrintToString(c.a);

        // Reshaping changes a: a pair run of two against one pair becomes two single pairs.
        Ref<CardGroupList> a = Groups({ { 2, 2, 5 } });
        // Only the effect on the first argument matters here, so the result is dropped. A caller
        // that still needs its groups whole has to pass a copy.
        CardListUtil::CompareGroups(a, Groups({ { 2, 1, 3 } }));
        EXPECT_EQ(Shapes(a), (std::vector<G>{ { 2, 1, 5 }, { 2, 1, 6 } }));

        // A shorter b is read past its end before the sizes are compared.
        EXPECT_TRUE(Raises<System::ArgumentOutOfRangeException>(
            [] { CardListUtil::CompareGroups(Groups({ { 1, 1, 3 }, { 1, 1, 5 } }), Groups({ { 1, 1, 4 } })); }));
    }

    TEST(CardListUtilTest, DeepCopyMakesNewCardsWithEqualFields)
    {
        Ref<CardList> cards = Cards({ { 7, 2 }, { 13, 0 } });
        cards->get_Item(1)->Value = 7;  // a wild card standing for a seven
        cards->get_Item(1)->Suit = -1;
        Ref<CardList> copy = CardListUtil::DeepCopy(cards);
        ASSERT_EQ(copy->size, 2);
        for (int32_t i = 0; i < 2; ++i)
        {
            Ref<Card> c = cards->get_Item(i);
            Ref<Card> d = copy->get_Item(i);
            EXPECT_NE(c.Get(), d.Get());
            // All four fields are compared because the second card's current value and suit differ
            // from its original ones. A copy that carried over only one of the two pairs would
            // fail.
            EXPECT_EQ(std::make_tuple(d->OriginalValue, d->OriginalSuit, d->Value, d->Suit),
                      std::make_tuple(c->OriginalValue, c->OriginalSuit, c->Value, c->Suit));
        }
        // Changing a copied card and then the length of the copied list checks both levels:
        // neither the cards nor the list may be shared.
        copy->get_Item(0)->Value = 1;
        copy->Add(New<Card>(2, 2));
        EXPECT_EQ(cards->get_Item(0)->Value, 7);
        EXPECT_EQ(cards->size, 2);
    }
}

}
