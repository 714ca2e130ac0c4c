// The 108-card play check: lead patterns (runs of pairs, pairs, singles), matching a lead's
// shape, the trump check of several-part leads and CanPlay's lead and follow rules.
#include "Game/Tests/GameTestSupport.h"

#include <string>
#include <vector>

#include "Game/Common/GameUtil.h"
#include "Game/Games/TwoDeck/TwoDeckRules.h"

namespace two_deck_play_check_tests
{
    using namespace game_test;
    using game::twodeck::BySeat;
    using game::twodeck::Card;
    using game::twodeck::CardList;
    using game::twodeck::CardStack;
    using game::twodeck::PatternList;
    using game::twodeck::PatternPart;
    using game::twodeck::TableRecord;
    using game::twodeck::TwoDeckRules;

    // Plain cards: group = suit, order = face; hearts (3) are trumps (group 6).
    Card Plain(int32_t suit, int32_t face) { return Card{ (uint8_t)suit, (uint8_t)face, (uint8_t)(suit == 3 ? 6 : suit), (int8_t)face }; }

    CardList ListOf(const std::vector<Card>& cards)
    {
        CardList list = CardList::Create();
        for (const Card& c : cards)
            list.cards->at(list.count++) = c;
        return list;
    }

    std::vector<std::pair<int32_t, int32_t>> Shape(const PatternList& p)
    {
        std::vector<std::pair<int32_t, int32_t>> shape;
        for (int32_t i = 0; i < p.count; ++i)
            shape.push_back({ p.parts->at(i).runLength, p.parts->at(i).groupSize });
        return shape;
    }

    class TwoDeckPlayCheckTest : public GameTest
    {
    protected:
        void SetUp() override
        {
            GameTest::SetUp();
            rules = New<TwoDeckRules>();
            rules->record = game::GameUtil::BytesToStruct<TableRecord>(Array<uint8_t>::New(game::records::LayoutOf<TableRecord>::kSize));
            rules->record.playerCount = 4;
            rules->record.trumpSuit = 3;
            rules->record.turnSeat = 1;
        }
        void Hand(int32_t seat, const std::vector<Card>& cards) { BySeat(rules->record.seats, seat).hand = ListOf(cards); }
        void Lead(int32_t group, const std::vector<Card>& led)
        {
            CardList list = ListOf(led);
            rules->SortCards(list, false);
            rules->record.leadPattern = PatternList{};
            rules->DecomposeLead(list, nullptr, rules->record.leadPattern);
            rules->record.leadGroup = (uint8_t)group;
            rules->record.leadCount = (uint8_t)led.size();
        }
        // Static storage is a root: the collector never scans a fixture's own members.
        static inline Ref<TwoDeckRules> rules;
    };

    TEST_F(TwoDeckPlayCheckTest, PatternsAreRunsOfPairsThenPairsThenSingles)
    {
        const Card s9 = Plain(4, 9), s8 = Plain(4, 8), s6 = Plain(4, 6), s3 = Plain(4, 3);
        struct Case
        {
            std::vector<Card> cards;
            std::vector<std::pair<int32_t, int32_t>> shape;
        };
        const std::vector<Case> cases = {
            { { s9, s9, s8, s8 }, { { 2, 2 } } },
            { { s9, s9, s8, s8, s6, s6, s3 }, { { 2, 2 }, { 1, 2 }, { 1, 1 } } },
            { { s9, s8, s6 }, { { 1, 1 }, { 1, 1 }, { 1, 1 } } },
            { { s9, s9, s6, s6 }, { { 1, 2 }, { 1, 2 } } },
            { {}, {} },
        };
        for (const Case& c : cases)
        {
            CardList list = ListOf(c.cards);
            PatternList pattern{};
            Ref<CardStack> stack = New<CardStack>();
            rules->DecomposeLead(list, stack, pattern);
            EXPECT_EQ(c.shape, Shape(pattern)) << c.cards.size() << " cards";
            EXPECT_EQ(0, list.count);
            EXPECT_EQ((int32_t)c.cards.size(), stack->top);
        }
    }

    TEST_F(TwoDeckPlayCheckTest, MatchingARunTheCardsCannotHoldSplitsIt)
    {
        const Card s9 = Plain(4, 9), s8 = Plain(4, 8), s5 = Plain(4, 5);
        PatternList reference{};
        CardList led = ListOf({ Plain(4, 12), Plain(4, 12), Plain(4, 11), Plain(4, 11), Plain(4, 10), Plain(4, 10) });
        rules->DecomposeLead(led, nullptr, reference);
        ASSERT_EQ((std::vector<std::pair<int32_t, int32_t>>{ { 3, 2 } }), Shape(reference));

        CardList cards = ListOf({ s9, s9, s8, s8, s5, s5 });
        PatternList matched{};
        rules->MatchPattern(cards, nullptr, matched, reference);
        EXPECT_EQ((std::vector<std::pair<int32_t, int32_t>>{ { 2, 2 }, { 1, 2 } }), Shape(matched));
        EXPECT_EQ(9, matched.parts->at(0).card.face);

        EXPECT_TRUE(TwoDeckRules::SamePatternShape(PatternList{}, PatternList{}));
        EXPECT_FALSE(TwoDeckRules::SamePatternShape(matched, reference));
    }

    TEST_F(TwoDeckPlayCheckTest, CanPlay)
    {
        const Card s9 = Plain(4, 9), s8 = Plain(4, 8), s7 = Plain(4, 7), s5 = Plain(4, 5), c9 = Plain(2, 9), c4 = Plain(2, 4), h2 = Plain(3, 2);
        struct Case
        {
            const char* what;
            std::vector<Card> hand;
            int32_t leadGroup;
            std::vector<Card> led;  // empty: seat 1 leads
            std::vector<Card> chosen;
            bool otherSeatHasTrump;
            bool expected;
        };
        std::vector<Card> thirty;
        for (int32_t i = 0; i < 30; ++i)
            thirty.push_back(Plain(1 + i % 2 * 3, 1 + i % 13));
        const std::vector<Case> cases = {
            { "two-group lead", { s9, c9 }, 0, {}, { s9, c9 }, false, false },
            { "pair lead", { s9, s9, c9 }, 0, {}, { s9, s9 }, true, true },
            { "a card chosen twice", { s9, s8 }, 0, {}, { s9, s9 }, false, false },
            { "thirty cards", thirty, 0, {}, thirty, false, false },
            { "nothing chosen", { s9 }, 0, {}, {}, false, false },
            { "pair and single, others hold trumps", { s9, s9, s5 }, 0, {}, { s9, s9, s5 }, true, false },
            { "pair and single, no other trumps", { s9, s9, s5 }, 0, {}, { s9, s9, s5 }, false, true },
            { "trump pair and single", { h2, h2, Plain(3, 7) }, 0, {}, { h2, h2, Plain(3, 7) }, true, true },
            { "wrong count", { s9, s8, s7 }, 4, { Plain(4, 12), Plain(4, 12) }, { s9 }, false, false },
            { "six-card follow", { c9, c4, s9, s8, h2, s5 }, 4, std::vector<Card>(6, Plain(4, 12)), { c9, c4, s9, s8, h2, s5 }, false, true },
            { "non-pair on a pair while holding one", { s5, s5, s7, s8 }, 4, { Plain(4, 12), Plain(4, 12) }, { s7, s8 }, false, false },
            { "non-pair on a pair without one", { s5, s7, s8 }, 4, { Plain(4, 12), Plain(4, 12) }, { s7, s8 }, false, true },
            { "pair on a pair", { s5, s5, s7, s8 }, 4, { Plain(4, 12), Plain(4, 12) }, { s5, s5 }, false, true },
            { "void follower", { c9, c4, h2 }, 4, { Plain(4, 12), Plain(4, 12) }, { c4, h2 }, false, true },
            { "off-suit while holding the led group", { c9, c4, s5 }, 4, { Plain(4, 12), Plain(4, 12) }, { c9, c4 }, false, false },
            { "last card of the group and one more", { c9, c4, s5 }, 4, { Plain(4, 12), Plain(4, 12) }, { s5, c4 }, false, true },
        };
        for (const Case& c : cases)
        {
            Hand(1, c.hand);
            Hand(2, c.otherSeatHasTrump ? std::vector<Card>{ h2 } : std::vector<Card>{ c9 });
            Hand(3, { c4 });
            Hand(4, { s5 });
            if (c.led.empty())
            {
                rules->record.leadCount = 0;
                rules->record.leadPattern = PatternList{};
            }
            else
                Lead(c.leadGroup, c.led);
            EXPECT_EQ(c.expected, rules->CanPlay(0, ListOf(c.chosen))) << c.what;
        }
        EXPECT_FALSE(rules->CanPlay(4, ListOf({ s9 })));
    }

    TEST_F(TwoDeckPlayCheckTest, TheTrumpCheckCountsOnlyOtherSeatsOfTheTable)
    {
        Hand(1, { Plain(3, 5) });
        Hand(2, { Plain(4, 5) });
        Hand(3, { Plain(2, 5) });
        Hand(4, { Plain(3, 6) });
        EXPECT_FALSE(rules->NoOtherSeatHasTrump(rules->record));
        rules->record.playerCount = 3;  // seat 4 is not at the table
        EXPECT_TRUE(rules->NoOtherSeatHasTrump(rules->record));
        rules->record.playerCount = 2;
        EXPECT_FALSE(rules->NoOtherSeatHasTrump(rules->record));
    }
}
