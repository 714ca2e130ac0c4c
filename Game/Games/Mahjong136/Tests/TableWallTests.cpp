// The wall cell table of the 136-tile table: segments per active side, seat cells and the
// checked writes.
#include "Game/Tests/GameTestSupport.h"

#include <string>
#include <vector>

#include "Game/Common/PieceGroupSet.h"
#include "Game/Common/debug/LevelLog.h"
#include "Game/Games/Common/Mahjong/TileBoard.h"
#include "Game/Common/PieceGroup.h"
#include "Game/Games/Common/Mahjong/MahjongTable.h"
#include "Game/Common/SeatUtil.h"
#include "Game/Games/Common/Mahjong/TileGameBase.h"
#include "Game/Session/Room/SessionController.h"
#include "Game/Common/MahjongRoundState.h"
#include "Managed/Api/Tests/FakeEngine/SettingsFakes.h"
#include "Platform/ClassLibrary/Collections/List.h"

namespace table_wall_tests
{
    using namespace game_test;
    using game::MahjongTable;

    // A table that finds its scene set where the test put it.
    class SceneTable final : public MahjongTable
    {
        QUORAX_CLASS(SceneTable, "", "TableWallTestSceneTable", MahjongTable)

    public:
        SceneTable() {}
        // The scene is null until a test assigns the field; here only the hand figure test does
        // so, since the cell functions are exercised without one.
        Ref<game::TableScene> GetScene() override { return scene; }
        Ref<game::TableScene> scene;
    };
}

// Registration is written at global scope, so the namespace is closed before it and opened again
// for the fixture and the tests.
QUORAX_REGISTER(table_wall_tests::SceneTable, "GameTests.dll") { QUORAX_CONSTRUCTOR(); }

namespace table_wall_tests
{
    using namespace game_test;
    using game::MahjongTable;

    // Gives each test a fresh cell table, a SceneTable and a list of the log lines. The cells and
    // the log sink are statics, outliving the fixture, so SetUp installs them and TearDown takes
    // them away again; a test that leaves the cells null therefore does not affect the next one.
    class TableWallTest : public GameTest
    {
    protected:
        void SetUp() override
        {
            GameTest::SetUp();
            lines.clear();
            // Each log call becomes one string, level first, so a level 2 message reads "2 ..."
            // and one search can check both level and text. The callback captures this fixture,
            // which is why TearDown must drop the sink before the fixture dies.
            game::LevelLog::sink = game::LevelLogSink::Create([this](int32_t level, Ref<System::String> text) {
                lines.push_back(std::to_string(level) + " " + quorax_test::Utf8(text));
            });
            table = AddScript<SceneTable>("Table");
            MahjongTable::ResetWallCells();
        }
        void TearDown() override
        {
            fake_engine::SettingsFakes::Get().Reset();
            game::LevelLog::sink = nullptr;
            MahjongTable::s_WallCells = nullptr;
            GameTest::TearDown();
        }
        // Turns the wall model on and copies one flag per seat, so the vector must hold at least
        // four entries. The cells themselves are left alone: values written under an earlier set
        // of sides stay where they are.
        void SetSides(std::vector<uint8_t> flags)
        {
            table->wallModelOn = true;
            for (int32_t i = 0; i < 4; i++)
                table->wallSegmentsOn->at(i) = flags[i];
        }
        // Counts cells that hold something, whatever the value, so a refused write shows up even
        // if it landed in the wrong cell. It reads the static table directly and needs one to be
        // present.
        int32_t NonZeroCells()
        {
            int32_t count = 0;
            for (int32_t i = 0; i < MahjongTable::s_WallCells->get_Length(); i++)
                count += MahjongTable::s_WallCells->at(i) != 0 ? 1 : 0;
            return count;
        }

        Ref<SceneTable> table;
        std::vector<std::string> lines;
    };

    TEST_F(TableWallTest, ResetMakesAFreshZeroedTable)
    {
        // Holding the first array keeps it alive through the reset, so the new one cannot reuse
        // its address and the pointer comparison below means something.
        Ref<Array<uint8_t>> first = MahjongTable::s_WallCells;
        // A mark in the old array: had the reset handed back the same cells uncleared, the zero
        // count at the end would find it.
        first->at(7) = 3;
        Ref<Array<uint8_t>> second = MahjongTable::ResetWallCells();
        EXPECT_NE(first.Get(), second.Get());
        EXPECT_EQ(second.Get(), MahjongTable::s_WallCells.Get());
        ASSERT_EQ(136, second->get_Length());
        EXPECT_EQ(0, NonZeroCells());
    }

    // A cell index is the number of active sides before the seat times the segment length, plus
    // the offset. With four sides the length is 136 / 4 = 34, so seat 3 starts at 3 * 34 = 102 and
    // ends at 102 + 33 = 135.
    TEST_F(TableWallTest, FourSidesOwnThirtyFourCellsEachInSeatOrder)
    {
        // Sharing the cells among zero sides answers 0.
        EXPECT_EQ(0, table->SegmentLength());  // no side active yet
        table->EnableAllSides();
        EXPECT_TRUE(table->wallModelOn);
        EXPECT_EQ(4, table->ActiveSideCount());
        EXPECT_EQ(34, table->SegmentLength());
        EXPECT_EQ(0, table->CellIndex(0, 0));
        EXPECT_EQ(33, table->CellIndex(0, 33));
        EXPECT_EQ(102, table->CellIndex(3, 0));
        EXPECT_EQ(135, table->CellIndex(3, 33));
        EXPECT_EQ(-1, table->SidesBefore(4));

        // The two writes take the last cell of the last side and the first cell of the second, 1 *
        // 34 + 0 = 34, so a base or offset that is wrong by one lands elsewhere. They are read
        // back both from the raw table and through the seat.
        table->SetSeatCell(3, 33, 9);
        table->SetSeatCell(1, 0, 5);
        EXPECT_EQ(9, MahjongTable::s_WallCells->at(135));
        EXPECT_EQ(5, MahjongTable::s_WallCells->at(34));
        EXPECT_EQ(9, table->GetSeatCell(3, 33));
        EXPECT_EQ(5, table->GetSeatCell(1, 0));
        EXPECT_TRUE(lines.empty());
    }

    // Inactive seats leave no gap in the table. With seats 1 and 3 on, each segment is 136 / 2 =
    // 68 cells; seat 1 has no active side before it and starts at 0, seat 3 has one and starts at
    // 68.
    TEST_F(TableWallTest, TwoActiveSidesSplitTheWallInHalves)
    {
        SetSides({ 0, 1, 0, 1 });
        EXPECT_EQ(68, table->SegmentLength());
        EXPECT_EQ(0, table->CellIndex(1, 0));
        EXPECT_EQ(67, table->CellIndex(1, 67));
        EXPECT_EQ(68, table->CellIndex(3, 0));
        EXPECT_EQ(135, table->CellIndex(3, 67));
        table->SetSeatCell(3, 0, 4);
        EXPECT_EQ(4, MahjongTable::s_WallCells->at(68));
        EXPECT_EQ(-1, table->GetSeatCell(0, 5));  // an inactive side
        EXPECT_EQ(4, table->GetSeatCell(3, 0));
    }

    TEST_F(TableWallTest, ReadsOfNoSideAnswerMinusOne)
    {
        table->EnableAllSides();
        EXPECT_EQ(-1, table->GetSeatCell(4, 0));
        EXPECT_EQ(-1, table->GetSeatCell(-1, 0));
        // The four side flags are still set here, so the switch alone makes a seat that was
        // readable answer -1.
        table->wallModelOn = false;
        EXPECT_EQ(-1, table->GetSeatCell(0, 0));
    }

    TEST_F(TableWallTest, BadSeatCellWritesLogAndWriteNothing)
    {
        struct Case { std::vector<uint8_t> sides; int32_t seat, offset; std::string log; };
        // Three sides share 136 cells as 45 each with one left over, so offsets run from 0 to 44
        // and 45 is the first one refused. With all four sides the first refused offset is 34.
        const std::vector<uint8_t> all = { 1, 1, 1, 1 }, three = { 0, 1, 1, 1 };
        const std::vector<Case> cases = {
            { all, 2, 34, "offset outside the segment: 34" },
            { all, 2, -1, "offset outside the segment: -1" },
            { three, 2, 45, "offset outside the segment: 45" },
            { all, 4, 0, "no wall side for seat 4" },
            { all, -1, 0, "no wall side for seat -1" },
            { three, 0, 0, "not active for seat 0" },
        };
        for (const Case& c : cases)
        {
            // The cells are not cleared between cases, so the single count after the loop covers
            // all six refused writes.
            SetSides(c.sides);
            lines.clear();
            table->SetSeatCell(c.seat, c.offset, 9);
            // Stops the test here if nothing was logged, because the checks below read the first
            // line.
            ASSERT_EQ(1u, lines.size()) << c.seat << "," << c.offset;
            // A reverse search from position 0 can match only at the start, so this asks whether
            // the line begins with level 2.
            EXPECT_EQ(0u, lines[0].rfind("2 ", 0)) << lines[0];
            EXPECT_NE(std::string::npos, lines[0].find(c.log)) << lines[0];
        }
        EXPECT_EQ(0, NonZeroCells());
    }

    TEST_F(TableWallTest, AbsoluteWritesAreCheckedAgainstTheTable)
    {
        // 135 is the highest valid index; 136 below is the first past the end.
        MahjongTable::SetWallCell(135, 2);
        EXPECT_EQ(2, MahjongTable::s_WallCells->at(135));
        EXPECT_TRUE(lines.empty());

        MahjongTable::SetWallCell(136, 1);
        ASSERT_EQ(1u, lines.size());
        EXPECT_NE(std::string::npos, lines[0].find("index 136 outside the table of length 136")) << lines[0];
        // A negative index has its own message, apart from the one for an index past the end.
        MahjongTable::SetWallCell(-3, 1);
        ASSERT_EQ(2u, lines.size());
        EXPECT_NE(std::string::npos, lines[1].find("negative wall cell index -3")) << lines[1];
        // The one cell counted is the valid write to 135; neither refused write left a value.
        EXPECT_EQ(1, NonZeroCells());
    }

    TEST_F(TableWallTest, AWriteWithoutATableIsReportedNotRaised)
    {
        // A missing table is treated as one of length 0, so even index 0 is refused with a log
        // line.
        MahjongTable::s_WallCells = nullptr;
        MahjongTable::SetWallCell(0, 1);
        ASSERT_EQ(1u, lines.size());
        EXPECT_NE(std::string::npos, lines[0].find("length 0")) << lines[0];
    }

    TEST_F(TableWallTest, TheHandFigureCountsTheBottomHandOnlyWhilePlaying)
    {
        table->scene = AddScript<game::TableScene>("Scene");
        Ref<game::TileBoard> board = AddScript<game::TileBoard>("Board");
        table->scene->board = board;
        Ref<game::PieceGroup> hand = AddScript<game::PieceGroup>("Hand");
        for (int32_t i = 0; i < 3; ++i)
            hand->pieces->Add(AddScript<game::PieceView>("Tile"));
        // The figure is read from seat 0's hand group, which holds the three tiles added above.
        board->get_Seats()->at(0)->groups->at(game::TileBoard::kHand) = hand;
        Ref<Array<uint8_t>> bytes5 = Array<uint8_t>::New(5);
        bytes5->at(0) = 5;
        board->round->set_Bytes5(bytes5);
        game::SeatUtil::set_playerCount(4);
        // Everything the figure needs is already in place, so the 0 comes from the playing flag
        // and not from missing data.
        table->isPlaying = false;
        EXPECT_EQ(0, table->HandFigure());
        table->isPlaying = true;
        // The first byte of the round's array plus the player count times the tiles in the hand: 5
        // + 4 * 3 = 17.
        EXPECT_EQ(5 + 4 * 3, table->HandFigure());
    }

    TEST_F(TableWallTest, TheTileGamesReleaseDropsTheCells)
    {
        fake_engine::SettingsFakes::Get().Install();  // the release unloads assets
        // Makes sure there is a table to drop, as the null check after the release would otherwise
        // pass without it doing anything.
        ASSERT_TRUE(MahjongTable::s_WallCells.Get() != nullptr);
        game::SessionController::Instance = New<game::SessionController>();  // the release clears its seat
        New<game::TileGameVariant>()->Release();
        EXPECT_TRUE(MahjongTable::s_WallCells.Get() == nullptr);
        // The cells are made again so that the second route, through the registered current game's
        // OnRelease, has something of its own to clear.
        MahjongTable::ResetWallCells();
        game::TileGameBase::Register(New<game::TileGameVariant>());
        game::TileGameBase::get_Current()->OnRelease();
        EXPECT_TRUE(MahjongTable::s_WallCells.Get() == nullptr);
        game::SessionController::Instance = nullptr;
    }
}
