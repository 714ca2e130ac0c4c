// The mahjong round state's derived values on a 136-tile wall of four players: the dice
// matrix, the split of the third pair, the break side and wall start in both modes, the
// tail, the marks of the used slots, with negative dice values among them.
#include "Game/Tests/GameTestSupport.h"

#include <algorithm>
#include <string>
#include <vector>

#include "Game/Common/debug/LevelLog.h"
#include "Game/Common/SeatUtil.h"
#include "Game/Common/DeploymentTexts.h"
#include "Game/Common/MahjongRoundState.h"
#include "Platform/ClassLibrary/Collections/List.h"

namespace mahjong_round_state_tests
{

using namespace game_test;
using game::MahjongRoundState;
using game::SeatUtil;

namespace
{
    class RoundStateTest : public GameTest
    {
    protected:
        void SetUp() override
        {
            GameTest::SetUp();
            m_Total = SeatUtil::get_wallTileCount();
            m_Players = SeatUtil::get_playerCount();
            SeatUtil::set_wallTileCount(136);
            SeatUtil::set_playerCount(4);
            m_State = New<MahjongRoundState>();
            for (int32_t i = 0; i < 4; ++i)
            {
                Ref<game::MahjongWallSide> side = New<game::MahjongWallSide>();
                side->Slots = Array<int8_t>::New(34);
                side->Entries = New<System::Collections::Generic::List<int32_t>>();
                m_State->WallSides->at(i) = side;
            }
        }
        void TearDown() override
        {
            SeatUtil::set_wallTileCount(m_Total);
            SeatUtil::set_playerCount(m_Players);
            GameTest::TearDown();
        }
        void Dice(int16_t a, int16_t b, int16_t c)
        {
            Ref<Array<int16_t>> v = Array<int16_t>::New(3);
            v->at(0) = a;
            v->at(1) = b;
            v->at(2) = c;
            m_State->set_DiceValues(v);
            m_State->ClearDerived();
        }
        std::vector<int32_t> Pair(int32_t i) { return { m_State->GetDiceMatrix()->at(i)->at(0), m_State->GetDiceMatrix()->at(i)->at(1) }; }
        // Wall positions of the marked slots, in wall order.
        std::vector<int32_t> Marked()
        {
            std::vector<int32_t> out;
            for (int32_t side = 0; side < 4; ++side)
                for (int32_t slot = 0; slot < 34; ++slot)
                    if (m_State->WallSides->at(side)->Slots->at(slot) == -1)
                        out.push_back(side * 34 + slot);
            return out;
        }

        Ref<MahjongRoundState> m_State;
        int32_t m_Total = 0, m_Players = 0;
    };

    TEST_F(RoundStateTest, ConstructorAndRecords)
    {
        EXPECT_EQ(m_State->WallStartCache, -1);
        ASSERT_EQ(m_State->DiceSplitTable->get_Length(), game::deployment::kDiceSplitCount);
        for (int32_t i = 0; i < game::deployment::kDiceSplitCount; ++i)
            EXPECT_EQ(m_State->DiceSplitTable->at(i), game::deployment::kDiceSplitTable[i]);
        EXPECT_EQ(New<MahjongRoundState>()->WallSides->get_Length(), 4);
        EXPECT_EQ(New<MahjongRoundState>()->WallSides->at(0).Get(), nullptr);
        Ref<game::BytePairRecord> pairs = New<game::BytePairRecord>();
        EXPECT_EQ(pairs->Pairs->get_Length(), 3);
        EXPECT_EQ(pairs->Pairs->at(2)->get_Length(), 2);
        EXPECT_EQ(pairs->Count, 0);
    }

    TEST_F(RoundStateTest, DiceMatrix)
    {
        m_State->set_ThirdDiceTotal(7);
        Dice(5, 2, 0);
        EXPECT_EQ(Pair(0), (std::vector<int32_t>{ 3, 3 }));
        EXPECT_EQ(m_State->GetDicePairSum(0), 6);
        // Pair 1 from v[1] and v[2]: first 0 rem 6 + 1 = 1, second |2 - 1| + 1 = 2.
        EXPECT_EQ(Pair(1), (std::vector<int32_t>{ 1, 2 }));
        // A second face of 8 is stored as 6; -7 gives a first face of 0, unclamped.
        Dice(12, 3, 0);
        EXPECT_EQ(Pair(0), (std::vector<int32_t>{ 4, 6 }));
        Dice(1, -7, 0);
        EXPECT_EQ(Pair(0)[0], 0);
        EXPECT_EQ(m_State->GetDicePairSum(3), 0);
        EXPECT_EQ(m_State->GetDicePairSum(-1), 0);
        // Cached until ClearDerived.
        Ref<Array<Ref<Array<int32_t>>>> first = m_State->GetDiceMatrix();
        EXPECT_EQ(m_State->GetDiceMatrix().Get(), first.Get());
        m_State->ClearDerived();
        EXPECT_NE(m_State->GetDiceMatrix().Get(), first.Get());
    }

    TEST_F(RoundStateTest, SplitDiceTotal)
    {
        // Table {3, 4, 2, 5, 1, 6}: total 7 from hint 0 takes |7 - 3| = 4 (and 3 is a face).
        EXPECT_EQ(m_State->SplitDiceTotal(7, 0), 4);
        // From hint 5 (t = 6) r = 1, 7 - 1 = 6.
        EXPECT_EQ(m_State->SplitDiceTotal(7, 5), 1);
        // 2 from index 4 on: t = 1 gives 1, 2 - 1 = 1.
        EXPECT_EQ(m_State->SplitDiceTotal(2, 4), 1);
        // 13 or more never splits into two faces: total / 2.
        EXPECT_EQ(m_State->SplitDiceTotal(13, 0), 6);
        EXPECT_EQ(m_State->SplitDiceTotal(20, 3), 10);
        // A negative hint scans from its non-negative remainder.
        EXPECT_EQ(m_State->SplitDiceTotal(7, -1), m_State->SplitDiceTotal(7, 5));
        m_State->set_ThirdDiceTotal(7);
        Dice(5, 2, 0);
        EXPECT_EQ(Pair(2), (std::vector<int32_t>{ 4, 3 }));
    }

    TEST_F(RoundStateTest, BreakSideAndWallStart)
    {
        // Mode 0, dealer 0, pair sum 0 of 6: (0 - 6 + 1) mod 4 = 3.
        m_State->set_DealerSeat(0);
        Dice(5, 2, 0);  // pairs (3, 3) and (1, 2)
        EXPECT_EQ(m_State->GetBreakSide(), 3);
        EXPECT_EQ(m_State->GetWallStart(), 3 * 34 + 2 * (6 + 3));
        m_State->set_DealerSeat(2);
        EXPECT_EQ(m_State->GetWallStart(), 3 * 34 + 18);  // cached
        m_State->ClearDerived();
        EXPECT_EQ(m_State->GetWallStart(), 1 * 34 + 18);
        // Mode 1: side from the first pair's faces, start side x 34 + 2 x low; logged.
        m_State->WallMode = 1;
        m_State->set_DealerSeat(1);
        Dice(7, 3, 0);  // pair 0: (4, 4)
        int32_t high = 0, low = 0;
        EXPECT_EQ(m_State->GetBreakFromFirstPair(high, low), 2);  // (1 - 4 - 4 + 1) mod 4
        EXPECT_EQ(high, 4);
        EXPECT_EQ(low, 4);
        std::vector<std::string> lines;
        game::LevelLog::sink = game::LevelLogSink::Create([&lines](int32_t, Ref<System::String> text) {
            lines.push_back(std::string(QuoraxUTF16ToUTF8(text->Chars(), (size_t)text->get_Length(), nullptr), ' '));
        });
        EXPECT_EQ(m_State->GetWallStart(), 2 * 34 + 8);
        game::LevelLog::sink = nullptr;
        EXPECT_EQ(lines.size(), 1u);
        // Another mode: -1 every time, never cached.
        m_State->WallMode = 2;
        m_State->ClearDerived();
        EXPECT_EQ(m_State->GetWallStart(), -1);
        EXPECT_EQ(m_State->WallStartCache, -1);
        EXPECT_EQ(m_State->GetWallStart(), -1);
    }

    TEST_F(RoundStateTest, TailAndDealtPositions)
    {
        m_State->set_DealerSeat(0);
        m_State->set_ThirdDiceTotal(2);
        Dice(5, 2, 0);  // sums 6, 3; pair 2 (1, 1): sum 2
        EXPECT_EQ(m_State->GetTailPosition(), 3 * 34 + 2 * (6 + 3 - 2) - 2);
        // Dealer 1 with pair 0 (1, 1) and pair 1 (1, 2): break side 0, so the tail is
        // 2 x (2 + 3 - pair sum 2) - 2, wrapped once when negative.
        m_State->set_DealerSeat(1);
        m_State->set_ThirdDiceTotal(4);
        Dice(1, 0, 0);
        EXPECT_EQ(m_State->GetBreakSide(), 0);
        EXPECT_EQ(m_State->GetTailPosition(), 0);
        m_State->set_ThirdDiceTotal(6);
        Dice(1, 0, 0);  // pair 2 sums to 6: 2 x (2 + 3 - 6) - 2 = -4 -> 132
        EXPECT_EQ(m_State->GetTailPosition(), 132);
        m_State->set_ThirdDiceTotal(5);
        Dice(1, 0, 0);  // pair 2 sums to 5: 2 x 0 - 2 = -2 -> 134
        EXPECT_EQ(m_State->GetTailPosition(), 134);
        // The deal: start + extra + 4 x 13 - 1; the tail draws alternate around start.
        m_State->set_DealerSeat(0);
        m_State->set_ExtraDealtCount(1);
        Dice(5, 2, 0);
        const int32_t start = m_State->GetWallStart();
        EXPECT_EQ(m_State->GetLastDealtPosition(), start + 1 + 52 - 1);
        EXPECT_EQ((std::vector<int32_t>{ m_State->GetTailSlot(0), m_State->GetTailSlot(1), m_State->GetTailSlot(2), m_State->GetTailSlot(3) }),
                  (std::vector<int32_t>{ start + 1, start - 2, start - 1, start - 4 }));
    }

    TEST_F(RoundStateTest, MarkDealtSlots)
    {
        // Start 120 (side 3, dealer 0, sums 6 + 3): the deal of 52 wraps past the wall's end.
        m_State->set_DealerSeat(0);
        Dice(5, 2, 0);
        const int32_t start = m_State->GetWallStart();
        ASSERT_EQ(start, 120);
        m_State->MarkDealtSlots();
        std::vector<int32_t> expected;
        for (int32_t p = 0; p < 52 - 16; ++p)
            expected.push_back(p);
        for (int32_t p = 120; p < 136; ++p)
            expected.push_back(p);
        EXPECT_EQ(Marked(), expected);
        // Four tail draws: start - 2, - 1, - 4, - 3.
        m_State->set_TailDrawCount(4);
        m_State->MarkDealtSlots();
        for (int32_t p : { 116, 117, 118, 119 })
            expected.push_back(p);
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(Marked(), expected);
    }

    TEST_F(RoundStateTest, WithoutDiceValuesNothingIsMarkedDealt)
    {
        // A table rebuilt before any throw (no dice values) marks no wall slot and raises nothing.
        m_State->set_DealerSeat(0);
        m_State->set_TailDrawCount(2);
        m_State->set_DiceValues(nullptr);
        m_State->MarkDealtSlots();
        EXPECT_EQ(Marked(), std::vector<int32_t>{});
    }

    TEST_F(RoundStateTest, NegativeDiceMarkSlotsOfTheWall)
    {
        // Pairs (-4, 1) and (-4, 2) from negative values and a negative third hint: the start
        // is 2 x (-3 - 2) = -10, and every position still maps onto a slot of the wall.
        m_State->set_DealerSeat(0);
        m_State->set_ThirdDiceTotal(3);
        m_State->set_TailDrawCount(3);
        Dice(-4, -5, -5);
        ASSERT_EQ(m_State->GetWallStart(), -10);
        m_State->MarkDealtSlots();
        std::vector<int32_t> expected;
        for (int32_t p = 0; p < 42; ++p)
            expected.push_back(p);
        for (int32_t p : { 122, 124, 125 })
            expected.push_back(p);
        for (int32_t p = 126; p < 136; ++p)
            expected.push_back(p);
        EXPECT_EQ(Marked(), expected);
        EXPECT_FALSE(m_State->AnySideHasEntries());
        m_State->WallSides->at(2)->Entries->Add(5);
        EXPECT_TRUE(m_State->AnySideHasEntries());
    }

    TEST_F(RoundStateTest, FlagBytesAndMissingArrays)
    {
        Ref<Array<uint8_t>> flags = Array<uint8_t>::New(2);
        m_State->set_FlagBytes(flags);
        EXPECT_FALSE(m_State->FirstFlagIsOne());
        flags->at(0) = 1;
        EXPECT_TRUE(m_State->FirstFlagIsOne());
        m_State->set_FlagBytes(Array<uint8_t>::New(0));
        EXPECT_THROW(m_State->FirstFlagIsOne(), QuoraxExceptionWrapper);
        m_State->set_DiceValues(Array<int16_t>::New(2));
        EXPECT_THROW(m_State->GetDiceMatrix(), QuoraxExceptionWrapper);
        m_State->set_DiceValues(nullptr);
        EXPECT_THROW(m_State->GetDicePairSum(0), QuoraxExceptionWrapper);
    }
}

}  // namespace mahjong_round_state_tests
