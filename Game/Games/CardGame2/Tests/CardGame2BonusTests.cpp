// Card table game 2's bonus groups: the net bonus per position, the laid-out big columns and
// their text, a lone joker triple, one lay-out per hand, and the score rows.
#include "Game/Games/CardGame2/Tests/Support/CardGame2Scene.h"

#include <string>
#include <vector>

namespace card_game2_bonus_tests
{
using namespace card_game2_scene;

namespace
{
    // Deals cards to seat 1, sets how many bonus groups each seat is rewarded for, runs
    // ShowBonusGroups on the counting rules and reads back scores, card slots, text and show
    // state. The phase and bonusCounts decide whether anything is laid out, so they must be set
    // before the call. The slots checked are those of position 1, which is my own seat.
    class CardGame2BonusTest : public CardGame2Scene
    {
    protected:
        void SetUp() override
        {
            // The base set-up comes first, because it makes the view, session and rules used
            // below.
            CardGame2Scene::SetUp();
            view->SetUp();
            view->BindRules();
            // Phase 0 lays nothing out, so the tests start from phase 1.
            counting->state.phase = 1;
            session->set_IsSeated(true);
        }
        // Cards of my seat dealt into the counting rules' table.
        void DealMine(const std::vector<int32_t>& ranks)
        {
            // Deal writes into the table of rules, but the counting rules are the ones under test.
            // Both are pointed at one table before dealing, or the cards would not be seen.
            rules->cards = counting->cards;
            Deal(1, ranks);
        }
        // Spells out groups of rank and count: { 9, 7 } becomes seven entries of 9.
        static std::vector<int32_t> Ranks(std::initializer_list<std::pair<int32_t, int32_t>> groups)
        {
            std::vector<int32_t> out;
            for (const auto& [rank, count] : groups)
                out.insert(out.end(), count, rank);
            return out;
        }
        float X(int32_t slot) { return counting->bonusCardsPos1->at(slot)->get_transform()->get_localPosition().x; }
        bool Shown(int32_t slot) { return counting->bonusCardsPos1->at(slot)->get_gameObject()->get_activeSelf(); }
    };

    TEST_F(CardGame2BonusTest, TheNetBonusOfOneRewardedSeatSumsToZero)
    {
        counting->state.bonusCounts->at(0) = 1;
        DealMine(Ranks({ { 9, 7 } }));
        counting->ShowBonusGroups();
        // The rewarded seat takes 3 from each of the other three: 9 - 3 - 3 - 3 = 0.
        EXPECT_EQ(counting->bonusScores->at(0), 9);
        for (int32_t p = 1; p < 4; ++p)
            EXPECT_EQ(counting->bonusScores->at(p), -3) << p;
        // The balance is in groups, not points: -1 for seat 2 stands beside its score of -3.
        EXPECT_EQ(CardGame2Rules::BonusBalance(2, counting->state.bonusCounts), -1);
    }

    TEST_F(CardGame2BonusTest, BigColumnsAreLaidOutAndEveryGroupIsNamed)
    {
        counting->state.bonusCounts->at(0) = 3;
        DealMine(Ranks({ { 9, 8 }, { 4, 7 }, { 19, 3 } }));
        counting->ShowBonusGroups();
        const float x0 = 156.0f - 148.0f;
        // The eight nines and seven fours fill slots 0 to 14. The three cards of rank 19 take no
        // slot, though their group is still named in the text.
        for (int32_t slot = 0; slot < 39; ++slot)
            EXPECT_EQ(Shown(slot), slot < 15) << slot;
        EXPECT_FLOAT_EQ(X(0), x0);
        // Cards in a column are 25 apart, so the eighth nine lies 7 x 25 = 175 from the first.
        EXPECT_FLOAT_EQ(X(7), x0 + 175.0f);
        // The second column starts after eight steps of 25 and a gap of 40: 8 + 200 + 40 = 248.
        EXPECT_FLOAT_EQ(X(8), x0 + 40.0f + 200.0f);
        // The count sits on the last card of a column, here slots 7 and 14.
        EXPECT_EQ(counting->bonusCardsPos1->at(7)->stackCount, 8);
        EXPECT_EQ(counting->bonusCardsPos1->at(14)->stackCount, 7);
        EXPECT_EQ(counting->bonusCardsPos1->at(8)->rank, 4);
        EXPECT_TRUE(counting->bonusCardsPos1->at(8)->flagA && counting->bonusCardsPos1->at(8)->flagB);
        const std::string text = Utf8(counting->bonusTexts->at(0));
        EXPECT_NE(text.find(Utf8(CardGame2Rules::BonusGroupText(9, 8))), std::string::npos) << text;
        EXPECT_NE(text.find(Utf8(CardGame2Rules::BonusGroupText(4, 7))), std::string::npos) << text;
        EXPECT_NE(text.find(Utf8(CardGame2Rules::BonusGroupText(19, 3))), std::string::npos) << text;
        EXPECT_EQ(counting->bonusShowState, 2);
    }

    TEST_F(CardGame2BonusTest, ALoneJokerTripleHidesTheRowAndIsNamedOnceAHand)
    {
        counting->state.bonusCounts->at(0) = 1;
        DealMine(Ranks({ { 18, 3 }, { 5, 2 } }));
        counting->ShowBonusGroups();
        for (int32_t slot = 0; slot < 39; ++slot)
            EXPECT_FALSE(Shown(slot)) << slot;
        const std::string text = Utf8(counting->bonusTexts->at(0));
        // An exact match, so the pair of fives adds nothing to the text.
        EXPECT_EQ(text, Utf8(CardGame2Rules::BonusGroupText(18, 3)));
        // A second call in the same hand must not add the group's name again.
        counting->ShowBonusGroups();
        EXPECT_EQ(Utf8(counting->bonusTexts->at(0)), text);
    }

    TEST_F(CardGame2BonusTest, NoRewardedSeatOrPhaseZeroLaysNothingOut)
    {
        counting->ShowBonusGroups();
        EXPECT_EQ(counting->bonusShowState, -1);
        // Moved off -1 so that phase 0 can be seen to leave the show state alone, even with a
        // rewarded seat.
        counting->bonusShowState = 0;
        counting->state.phase = 0;
        counting->state.bonusCounts->at(0) = 1;
        counting->idleTicks = 5;
        counting->ShowBonusGroups();
        EXPECT_EQ(counting->bonusShowState, 0);
        // Phase 0 lays nothing out but still stops the idle counter.
        EXPECT_EQ(counting->idleTicks, -1);
    }

    TEST_F(CardGame2BonusTest, AScoreRowTouchesOnlyTheSeatsItChanges)
    {
        counting->openHandMarks = Array<ObjectRef>::New(4);
        // -5 marks a score that was not written; a row entry of 0 has to leave it standing.
        for (int32_t p = 0; p < 4; ++p)
            counting->get_SeatStates()->at(p).score = -5;
        // Rows are four entries long, so row 1, seat 3 is entry 1 x 4 + 2 = 6.
        counting->state.scoreRows->at(1 * 4 + 2) = 12;  // row 1, seat 3 (my partner)
        counting->ApplyScoreRow(1);
        EXPECT_EQ(counting->get_SeatStates()->at(0).score, -5);
        EXPECT_NE(counting->get_SeatStates()->at(2).score, -5);
        EXPECT_EQ(counting->get_SeatStates()->at(1).score, -5);
        EXPECT_EQ(counting->get_SeatStates()->at(3).score, -5);
    }
}
}
