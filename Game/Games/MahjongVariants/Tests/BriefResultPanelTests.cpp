// The brief result panel: the bonus items from the result's item codes (kind by
// the code, codes below 1 skipped) and one row per seated player with its value and total.
#include "Game/Tests/GameTestSupport.h"

#include <vector>

#include "Game/Common/Records/Mahjong136Records.h"
#include "Game/Games/Common/Mahjong/SeatPlayer.h"
#include "Game/Games/MahjongVariants/BriefResultPanel.h"
#include "Game/Games/Common/Mahjong/ResultPanel.h"
#include "Game/Games/Common/Mahjong/ResultUtil.h"
#include "Game/Common/SeatUtil.h"
#include "Game/Games/Common/Mahjong/TileSeatBoard.h"

namespace brief_result_panel_tests
{
    using namespace game_test;
    using game::BriefResultPanel;
    using game::mahjong136::TableResult;

    // Drives BriefResultPanel straight from hand-filled data: each test writes into the shared
    // result and seat set, calls the panel, then reads the items or rows it built. SetUp gives
    // every test four seats with player ids 100 to 103, a frozen rate of 5 and no winner.
    // SeatValue writes into the same result that is later passed to Show, so it has to be called
    // before Show.
    class BriefResultPanelTest : public GameTest
    {
    protected:
        void SetUp() override
        {
            GameTest::SetUp();
            game::SeatUtil::set_playerCount(4);
            panel = AddScript<BriefResultPanel>("Brief");
            seats = New<game::TileSeatBoard>();
            seats->seats = Array<Ref<game::SeatPlayer>>::New(4);
            for (int32_t i = 0; i < 4; ++i)
            {
                seats->seats->at(i) = New<game::SeatPlayer>();
                seats->seats->at(i)->playerId = 100 + i;
            }
            seats->frozen = true;
            // The expected totals are the row value times this rate, so seat 3's 13 becomes 65.
            seats->frozenRate = 5;
            // This has to come before a test writes codes or values, since both go into arrays
            // that the tests never create themselves.
            game::mahjong136::TableResultDetail::Init(result.detail);
            result.winnerSeat = -1;
        }
        int32_t& SeatValue(int32_t seat, int32_t viewpoint)
        {
            // The column depends on the viewpoint, so a value reaches its row only if Show is
            // given the same viewpoint that was used here.
            return result.detail.values->at(game::ResultUtil::kSeatValues + game::mahjong136::ResultPanel::Column(seat, viewpoint));
        }
        Ref<BriefResultPanel> panel;
        Ref<game::TileSeatBoard> seats;
        TableResult result{};
    };

    TEST_F(BriefResultPanelTest, ItemsTakeTheirKindFromTheCodeAndCodesBelowOneAreSkipped)
    {
        // Two of the five codes, 0 and -1000003, are below 1, so three items remain and they close
        // up: item 1 comes from code 3, not code 1.
        const int32_t codes[] = { 1000007, 0, -1000003, 1000112, 1 };
        for (int32_t i = 0; i < 5; ++i)
            result.detail.v4020->at(i) = codes[i];
        panel->ShowItems(result);
        // Stops the test on a wrong count, because the lines below index the items directly.
        ASSERT_EQ(3, panel->items->get_Length());
        EXPECT_EQ(7, panel->items->at(0)->itemKind);
        EXPECT_EQ(1000007, panel->items->at(0)->itemCode);
        EXPECT_EQ(12, panel->items->at(1)->itemKind);
        EXPECT_EQ(1000112, panel->items->at(1)->itemCode);
        EXPECT_EQ(-99, panel->items->at(2)->itemKind);  // the remainder keeps the dividend's sign
        EXPECT_EQ(1, panel->items->at(2)->itemCode);
    }

    TEST_F(BriefResultPanelTest, ShowGivesARowPerSeatedPlayerWithItsValueTimesTheBaseScore)
    {
        seats->seats->at(2)->playerId = game::SeatPlayer::kNoPlayer;  // an empty seat
        // Seat 3 lies past the end of this array, and its row is expected to show 0 instead of
        // failing.
        Ref<Array<int32_t>> seatValues = Array<int32_t>::New(2);  // shorter than the seats
        seatValues->at(0) = 40;
        seatValues->at(1) = 41;
        // The empty seat gets a value too, 12, which must not turn up in any row.
        for (int32_t i = 0; i < 4; ++i)
            SeatValue(i, 1) = 10 + i;
        // The 3 is the seat expected to be marked current, and the 1 is the viewpoint SeatValue
        // wrote for.
        panel->Show(seats, nullptr, 0, 3, 1, true, seatValues, result);
        ASSERT_EQ(3, panel->rows->get_Length());
        // Seat 2 is left out, so row 2 belongs to seat 3: rows are packed, and seatPosition is
        // what ties a row to its seat.
        const int32_t positions[] = { 0, 1, 3 };
        const int32_t values[] = { 40, 41, 0 };
        for (int32_t k = 0; k < 3; ++k)
        {
            Ref<game::ResultSeatRow> row = panel->rows->at(k);
            const int32_t seat = positions[k];
            EXPECT_EQ(seat, row->seatPosition) << k;
            EXPECT_EQ(seat == 3, row->isCurrent) << k;
            EXPECT_EQ(values[k], row->seatValue) << k;
            EXPECT_EQ(10 + seat, row->value) << k;
            EXPECT_EQ((10 + seat) * 5, row->total) << k;
            EXPECT_EQ(0, row->seatMark) << k;
        }
    }
}
