// The 136-tile result panel over hand-result values: the rows in their order with the
// kept-when rules, the brief result's rows, the extra blocks, the room row, the columns of a
// two-seat table, a values array that ends early; the seat markers and header cells.
#include "Game/Tests/GameTestSupport.h"

#include <algorithm>
#include <string>
#include <vector>

#include "Game/Common/Records/Mahjong136Records.h"
#include "Game/Games/Common/Mahjong/SeatPlayer.h"
#include "Game/Games/Common/Mahjong/MahjongTable.h"
#include "Game/Games/Common/Mahjong/TableController.h"
#include "Game/Games/Mahjong136/Tests/LevelLogLines.h"
#include "Game/Common/ItemBinders.h"
#include "Game/Games/Common/Mahjong/ResultPanel.h"
#include "Game/Games/Common/Mahjong/ResultUtil.h"
#include "Game/Common/SeatUtil.h"
#include "Game/Games/Common/Mahjong/TileSeatBoard.h"

namespace result_panel_tests
{
    // A table whose kind a test sets.
    class KindTable final : public game::MahjongTable
    {
        // A field stands in for the kind, so a test can change it between two builds of the same
        // panel.
        QUORAX_CLASS(KindTable, "", "ResultPanelTestTable", game::MahjongTable)

    public:
        KindTable() {}
        int32_t GetGameKind() override { return kind; }
        int32_t kind = 0;
    };
}

QUORAX_REGISTER(result_panel_tests::KindTable, "GameTests.dll") { QUORAX_CONSTRUCTOR(); }

namespace result_panel_tests
{
    using namespace game_test;
    using game::mahjong136::ResultPanel;
    using game::mahjong136::TableResult;
    using Codes = std::vector<int32_t>;

    // Keeps a panel, its table and a zeroed hand result. A test writes the values it needs by
    // index, builds the rows and compares their first codes, so an expected list shows both the
    // order and which rows were dropped.
    class ResultPanelTest : public GameTest
    {
    protected:
        void SetUp() override
        {
            GameTest::SetUp();
            log.Start();
            // Shared by the whole program and changed to 2 by one test, so it is set here and
            // again in TearDown.
            game::SeatUtil::set_playerCount(4);
            table = AddScript<KindTable>("Table");
            Ref<game::TableController> view = AddScript<game::TableController>("View");
            // The panel reaches the table's kind and room options through this view, so both links
            // are needed.
            view->screen = table;
            panel = AddScript<ResultPanel>("Result");
            panel->ownerView = view;
            seats = New<game::TileSeatBoard>();
            seats->seats = Array<Ref<game::SeatPlayer>>::New(4);
            for (int32_t i = 0; i < 4; ++i)
            {
                seats->seats->at(i) = New<game::SeatPlayer>();
                seats->seats->at(i)->playerId = 100 + i;
            }
            seats->frozen = true;
            // With the board frozen this is the base score the header totals are multiplied by.
            seats->frozenRate = 5;
            // Makes the values array that V writes into, so it has to run before any use of V.
            game::mahjong136::TableResultDetail::Init(result.detail);
            // No result seat by default; the tests of the room row set one.
            result.winnerSeat = -1;
            seatBytes = Array<uint8_t>::New(4);
        }
        void TearDown() override
        {
            log.Stop();
            game::SeatUtil::set_playerCount(4);
            GameTest::TearDown();
        }
        // Returns a reference into the current array, so it serves for both reading and writing.
        int32_t& V(int32_t index) { return result.detail.values->at(index); }
        // The first code of a row names its kind. Extra rows share the same first code and differ
        // in the second.
        Codes Rows()
        {
            Codes codes;
            for (int32_t i = 0; i < panel->rows->get_Length(); ++i)
                codes.push_back(panel->rows->at(i)->codes->at(0));
            return codes;
        }
        int ExtraRows()
        {
            const Codes codes = Rows();
            return (int)std::count(codes.begin(), codes.end(), ResultPanel::kRowExtra);
        }
        bool Build(int32_t viewpoint = 0) { return panel->BuildRows(seats, room, seatBytes, viewpoint, result); }
        // One non-zero entry for each row that reads values, and two marker blocks and two extra blocks.
        void FillEveryRow()
        {
            seatBytes->at(1) = 1;
            // Each index starts a run of columns by relative seat, and one non-zero column is
            // enough to keep the row. For 400 this writes values[402].
            for (int32_t at : { 400, 404, 95, 20, 24 })
                V(at + 2) = 3;
            // Block 1 is left at zero on purpose to make a gap: the rows must come out as 70 and
            // 72 with nothing between them.
            for (int32_t k : { 0, 2 })
            {
                V(44 + 20 * k) = 0x100 + k + 1;  // the low byte is the number
                V(31 + 20 * k) = 70 + k;
                V(45 + 20 * k + 1) = 4;
            }
            // Block 0 uses values[714] as its presence mark and values[718] for the amount, block
            // 1 uses 734 and 738. The amount is negative because a row is kept for a non-zero
            // value, not just a positive one.
            for (int32_t b : { 0, 1 })
            {
                V(714 + 20 * b) = 1;
                V(715 + 20 * b + 3) = -2;
            }
        }

        mahjong136_test::LevelLogLines log;
        Ref<KindTable> table;
        Ref<ResultPanel> panel;
        Ref<game::TileSeatBoard> seats;
        // Null unless a test makes it.
        Ref<Array<uint8_t>> room;
        Ref<Array<uint8_t>> seatBytes;
        TableResult result{};
    };

    TEST_F(ResultPanelTest, RowsComeInTheirOrderAndOnlyWithANonZeroValueUnlessAlwaysKept)
    {
        FillEveryRow();
        table->kind = 2;
        // The result seat 1 has room byte 3, which brings in the row -5.
        room = Array<uint8_t>::New(4);
        room->at(1) = 3;
        result.winnerSeat = 1;
        ASSERT_TRUE(Build());
        EXPECT_EQ((Codes{ -3, -5, -6, -7, -2, -1, -4, 70, 72, -20, -20 }), Rows());
        EXPECT_EQ(2, panel->rows->at(10)->codes->at(1));  // b + 1 outside kind 0

        // With kind 0 and room option 1 set, -8 stands where -5 stood; the other rows keep their
        // places.
        table->kind = 0;
        table->roomOptions = Array<uint8_t>::New(2);
        table->roomOptions->at(1) = 1;
        ASSERT_TRUE(Build());
        EXPECT_EQ((Codes{ -3, -8, -6, -7, -2, -1, -4, 70, 72, -20, -20 }), Rows());
        EXPECT_EQ(2, log.Count("2 ResultPanel: extra block number 0"));  // one per block: kind 0 takes values[701 + 20b]
    }

    TEST_F(ResultPanelTest, AllValuesZeroLeaveOnlyTheAlwaysKeptRows)
    {
        table->kind = 0;
        table->roomOptions = Array<uint8_t>::New(2);
        table->roomOptions->at(1) = 1;
        // Nothing was filled in, so -8 is here by the option alone. Clearing the option below
        // leaves no row at all.
        ASSERT_TRUE(Build());
        EXPECT_EQ((Codes{ -8 }), Rows());
        table->roomOptions->at(1) = 0;
        ASSERT_TRUE(Build());
        EXPECT_TRUE(Rows().empty());

        // The room row: 2 to the result seat's room byte, in that seat's cell only.
        table->kind = 2;
        room = Array<uint8_t>::New(4);
        room->at(3) = 3;
        result.winnerSeat = 3;
        // Seen from seat 1, the result seat 3 falls in cell (1 - 3 + 4) mod 4 = 2. Its amount is 2
        // to the power 3, which is 8; the other cells stay null.
        ASSERT_TRUE(Build(1));
        ASSERT_EQ((Codes{ -5 }), Rows());
        Ref<game::TileRecord> row = panel->rows->at(0);
        for (int32_t i = 0; i < 4; ++i)
            EXPECT_EQ(i == 2, row->records->at(i).Get() != nullptr) << i;  // (1 - 3 + 4) mod 4
        EXPECT_EQ(8, row->records->at(2)->amount);
    }

    TEST_F(ResultPanelTest, ABriefResultAndAbsentExtraBlocksDropTheirRows)
    {
        FillEveryRow();
        // A brief result drops the marker blocks and extra blocks as well as -2, -1 and -4,
        // although their values are still filled in.
        result.plainResult = ResultPanel::kBrief;
        ASSERT_TRUE(Build());
        EXPECT_EQ((Codes{ -3, -6, -7 }), Rows());

        result.plainResult = 0;
        // Block 1 still has its mark in values[734], yet it gives no row: reading stops at the
        // first absent block.
        V(714) = 0;  // the first extra block absent: none is read
        ASSERT_TRUE(Build());
        EXPECT_EQ(0, ExtraRows());
        for (int32_t b = 0; b < 10; ++b)
        {
            V(714 + 20 * b) = 1;
            V(715 + 20 * b) = b + 1;
        }
        // This is values[914], the mark of an eleventh block; the count below stays at 10.
        V(714 + 20 * 10) = 1;  // past the ten blocks: not read
        ASSERT_TRUE(Build());
        EXPECT_EQ(10, ExtraRows());
    }

    TEST_F(ResultPanelTest, SeatsReadTheirColumnsAndEmptySeatsGetNoCell)
    {
        V(400 + 1) = 11;  // column 1
        // An empty seat gets a null cell, which differs from a seated one whose value is 0: that
        // one gets a cell with amount 0.
        seats->seats->at(2)->playerId = game::SeatPlayer::kNoPlayer;
        ASSERT_TRUE(Build(0));
        ASSERT_EQ((Codes{ -6 }), Rows());
        Ref<game::TileRecord> row = panel->rows->at(0);
        EXPECT_EQ(11, row->records->at(3)->amount);  // seat 3 seen from 0 is column 1
        EXPECT_EQ(nullptr, row->records->at(2).Get());

        // Two seats: the opposite seat (relative position 2) reads column 1.
        game::SeatUtil::set_playerCount(2);
        seats->seats->at(2)->playerId = 102;
        ASSERT_TRUE(Build(0));
        EXPECT_EQ(11, panel->rows->at(0)->records->at(2)->amount);
        EXPECT_EQ(0, panel->rows->at(0)->records->at(0)->amount);
    }

    TEST_F(ResultPanelTest, ValuesThatEndEarlyStopTheShowAndKeepTheLastRows)
    {
        V(400) = 1;
        ASSERT_TRUE(Build());
        ASSERT_EQ((Codes{ -6 }), Rows());
        // Indexes 0 to 403 exist, so row -6 can still read its columns 400 to 403, and the build
        // fails at the next row.
        result.detail.values = Array<int32_t>::New(404);  // -7 reads 404 + r
        // Differs from the first build's 1, so a half-built result replacing the old rows would be
        // noticed.
        result.detail.values->at(400) = 2;
        EXPECT_FALSE(Build());
        EXPECT_EQ((Codes{ -6 }), Rows());
        EXPECT_EQ(1, panel->rows->at(0)->records->at(0)->amount);  // the earlier show's
        EXPECT_EQ(1, log.Count("2 ResultPanel: the hand result's values end before row -7"));
    }

    TEST_F(ResultPanelTest, MarkersAndHeadersComeFromTheirValues)
    {
        // Only the low byte is the number: 0x203 gives 3. By the same rule 0x100 below gives 0 and
        // so no marker, although the value itself is not zero.
        V(44) = 0x203;  // number 3, present
        V(31) = 25;
        V(64) = 0x100;  // low byte 0: absent
        panel->ShowSeatMarkers(result);
        ASSERT_NE(nullptr, panel->markers->at(0).Get());
        EXPECT_EQ(3, panel->markers->at(0)->number);
        EXPECT_EQ(25, panel->markers->at(0)->code);
        EXPECT_EQ(nullptr, panel->markers->at(1).Get());

        // Column (0 - 3 + 4) mod 4 = 1 belongs to seat 3, so the -4 must turn up in that seat's
        // cell.
        V(90 + 1) = -4;  // seat 3 seen from 0
        seats->seats->at(1)->playerId = game::SeatPlayer::kNoPlayer;
        seats->seats->at(3)->SetNickname(Ref<System::String>(QuoraxStringNew("east")));
        // Seat 3 is passed as the current seat and 0 as the viewpoint. Cells are stored by seat,
        // so the current mark is expected at index 3 and not at index 0.
        panel->BuildSeatHeaders(seats, 3, 0, false, result);
        Ref<game::mahjong136::SeatHeaderCell> cell = panel->headerCells->at(3);
        ASSERT_NE(nullptr, cell.Get());
        EXPECT_TRUE(cell->isCurrent);
        EXPECT_EQ(-4, cell->value);
        // -4 times the frozen rate 5.
        EXPECT_EQ(-20, cell->total);  // times the base score 5
        EXPECT_EQ("east", Utf8(cell->name));
        EXPECT_EQ(nullptr, panel->headerCells->at(1).Get());
        EXPECT_FALSE(panel->headerCells->at(0)->isCurrent);
    }
}
