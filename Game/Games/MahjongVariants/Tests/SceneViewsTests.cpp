// The 136-tile table scene's own views: a seat's tile row by its slot (hand, wall, discards,
// melds, set-aside and drawn tiles; backs for what the user cannot see; the board's refresh by
// slot) and its place in the board's seat set; the result board's texts by screen position
// from the result panel's headers and rows.
#include "Game/Tests/GameTestSupport.h"

#include <cmath>
#include <string>
#include <vector>

#include "Game/Common/CardMesh.h"
#include "Game/Common/PieceGroup.h"
#include "Game/Common/PieceGroupSet.h"
#include "Game/Common/Records/Mahjong136Records.h"
#include "Game/Common/SeatTiles.h"
#include "Game/Games/Common/Mahjong/MahjongTable.h"
#include "Game/Games/Common/Mahjong/SeatPlayer.h"
#include "Game/Games/Common/Mahjong/SeatTileRow.h"
#include "Game/Games/Common/Mahjong/TableController.h"
#include "Game/Games/Common/Mahjong/TileBoard.h"
#include "Game/Games/MahjongVariants/HandResultBoard.h"
#include "Game/Games/Common/Mahjong/ResultPanel.h"
#include "Game/Common/SeatUtil.h"
#include "Game/Games/Common/Mahjong/TileSeatBoard.h"
#include "Managed/UI/Widgets/Text.h"
#include "Platform/ClassLibrary/Collections/List.h"

namespace scene_views_tests
{
    using namespace game_test;
    using game::PieceView;
    using game::SeatTileRow;
    using Codes = std::vector<int32_t>;

    class SeatTileRowTest : public GameTest
    {
    protected:
        void SetUp() override
        {
            GameTest::SetUp();
            tiles = New<game::SeatTiles>();
            tiles->hand = New<System::Collections::Generic::List<int8_t>>();
            tiles->tableTiles = New<System::Collections::Generic::List<uint8_t>>();
            tiles->extra = New<System::Collections::Generic::List<uint8_t>>();
            tiles->melds = New<System::Collections::Generic::List<Ref<game::MeldView>>>();
            tiles->drawnTile = SeatTileRow::kNoTile;
        }
        Ref<SeatTileRow> Row(int32_t slot, int32_t pieces, bool faceDown = false)
        {
            Ref<SeatTileRow> row = AddScript<SeatTileRow>("Row");
            row->slot = slot;
            row->faceDown = faceDown;
            for (int32_t k = 0; k < pieces; ++k)
            {
                Ref<PieceView> piece = AddScript<PieceView>("Tile");
                piece->value = 99;  // anything the row must overwrite
                row->pieces->Add(piece);
            }
            return row;
        }
        static Codes Shown(const Ref<SeatTileRow>& row)
        {
            Codes out;
            for (int32_t k = 0; k < row->pieces->get_Count(); ++k)
                out.push_back(row->pieces->get_Item(k)->GetValue());
            return out;
        }
        static Ref<game::MeldView> Meld(std::vector<uint8_t> codes)
        {
            Ref<game::MeldView> meld = New<game::MeldView>();
            meld->tiles = Array<uint8_t>::New((int32_t)codes.size());
            for (size_t k = 0; k < codes.size(); ++k)
                meld->tiles->at((int32_t)k) = codes[k];
            return meld;
        }
        Ref<game::SeatTiles> tiles;
    };

    TEST_F(SeatTileRowTest, EachSlotShowsItsPartOfTheSeatsTilesAndHidesThePiecesPastThem)
    {
        for (int8_t code : { 12, 11, 39, -1 })
            tiles->hand->Add(code);
        tiles->wallSegment = Array<int8_t>::New(4);
        for (int32_t k = 0; k < 4; ++k)
            tiles->wallSegment->at(k) = k == 1 ? (int8_t)SeatTileRow::kNoTile : (int8_t)(21 + k);
        for (uint8_t code : { 71, 33 })
            tiles->tableTiles->Add(code);
        tiles->extra->Add(29);
        tiles->melds->Add(Meld({ 13, 14, 15 }));
        tiles->melds->Add(Meld({ 77, 77, 77, 77 }));
        tiles->drawnTile = 18;

        struct Case
        {
            int32_t slot;
            bool faceDown;
            Codes shown;
        };
        const Case cases[] = {
            // The own hand shows every code, a real 11 too; a negative byte is no tile.
            { SeatTileRow::kHandSlot, false, { 12, 11, 39, -1, -1 } },
            // Another seat's hand: the hidden code is a back (0).
            { SeatTileRow::kHandSlot, true, { 12, 0, 39, -1, -1 } },
            // Every wall tile still there is a back; a taken one is gone.
            { SeatTileRow::kWallSlot, false, { 0, -1, 0, 0, -1 } },
            { SeatTileRow::kDiscardSlot, false, { 71, 33, -1, -1, -1 } },
            { SeatTileRow::kSetAsideSlot, false, { 29, -1, -1, -1, -1 } },
            { SeatTileRow::kDrawnSlot, false, { 18, -1, -1, -1, -1 } },
        };
        for (const Case& c : cases)
        {
            Ref<SeatTileRow> row = Row(c.slot, 5, c.faceDown);
            row->SetPieces(tiles);
            EXPECT_EQ(Shown(row), c.shown) << "slot " << c.slot << (c.faceDown ? " face down" : "");
        }
        // Meld k on pieces 4k .. 4k + 3: a triplet's fourth piece hidden, a quad's shown.
        Ref<SeatTileRow> melds = Row(SeatTileRow::kMeldSlot, 12);
        melds->SetPieces(tiles);
        EXPECT_EQ(Shown(melds), (Codes{ 13, 14, 15, -1, 77, 77, 77, 77, -1, -1, -1, -1 }));
    }

    TEST_F(SeatTileRowTest, AHandThatStillCountsTheDrawnTileLeavesOneOfItToTheDrawnRow)
    {
        // Five tiles (3n + 2) with the drawn 14 among them: one 14 goes, the other stays.
        for (int8_t code : { 12, 14, 14, 39, 71 })
            tiles->hand->Add(code);
        tiles->drawnTile = 14;
        Ref<SeatTileRow> hand = Row(SeatTileRow::kHandSlot, 5);
        hand->SetPieces(tiles);
        EXPECT_EQ(Shown(hand), (Codes{ 12, 14, 39, 71, -1 }));
        // Four tiles (3n + 1): the drawn tile is not among them, every tile shows.
        tiles->hand->RemoveAt(0);
        hand->SetPieces(tiles);
        EXPECT_EQ(Shown(hand), (Codes{ 14, 14, 39, 71, -1 }));
    }

    TEST_F(SeatTileRowTest, AnotherSeatsDrawnTileIsABackAndNoDrawnTileHidesThePiece)
    {
        tiles->drawnTile = (uint8_t)SeatTileRow::kHiddenTile;
        Ref<SeatTileRow> row = Row(SeatTileRow::kDrawnSlot, 1, true);
        row->SetPieces(tiles);
        EXPECT_EQ(Shown(row), (Codes{ 0 }));
        tiles->drawnTile = SeatTileRow::kNoTile;
        row->SetPieces(tiles);
        EXPECT_EQ(Shown(row), (Codes{ -1 }));
    }

    TEST_F(SeatTileRowTest, TheBoardsRefreshRedrawsOnlyTheRowOfItsSlotAndOtherRecordsChangeNothing)
    {
        tiles->tableTiles->Add(45);
        Ref<SeatTileRow> discards = Row(SeatTileRow::kDiscardSlot, 2);
        discards->Refresh(tiles, SeatTileRow::kHandSlot);
        EXPECT_EQ(Shown(discards), (Codes{ 99, 99 }));
        discards->Refresh(tiles, SeatTileRow::kDiscardSlot);
        EXPECT_EQ(Shown(discards), (Codes{ 45, -1 }));
        discards->SetPieces(New<game::PieceRecord>());
        EXPECT_EQ(Shown(discards), (Codes{ 45, -1 }));
    }

    TEST_F(SeatTileRowTest, AwakeTakesItsPlaceInTheBoardsSeatSetAndARowOutsideTheSeatsTakesNone)
    {
        Ref<game::TileBoard> board = AddScript<game::TileBoard>("Board");
        Ref<SeatTileRow> row = Row(SeatTileRow::kDiscardSlot, 1);
        row->board = board;
        row->seat = 2;
        row->Awake();
        EXPECT_EQ(board->get_Seats()->at(2)->groups->at(SeatTileRow::kDiscardSlot).Get(), row.Get());
        EXPECT_EQ(board->get_Seats()->at(1)->groups->at(SeatTileRow::kDiscardSlot).Get(), nullptr);
        Ref<SeatTileRow> outside = Row(SeatTileRow::kHandSlot, 1);
        outside->board = board;
        outside->seat = game::TileBoard::kSeatCount;
        outside->Awake();
        for (int32_t seat = 0; seat < game::TileBoard::kSeatCount; ++seat)
            EXPECT_EQ(board->get_Seats()->at(seat)->groups->at(SeatTileRow::kHandSlot).Get(), nullptr) << seat;
    }

    // [SECTION] The hand end's side columns
    class EndColumnTest : public GameTest
    {
    protected:
        // A group of pieces at (x, y) steps from its origin (0, 0) placed at `at`, each 40 x 54.
        Ref<game::PieceGroup> Group(int32_t count, float dx, float dy, MorvaEngine::Vector3 at)
        {
            Ref<game::PieceGroup> group = AddScript<game::PieceGroup>("Group");
            group->get_transform()->set_localPosition(at);
            group->get_transform()->set_localScale(MorvaEngine::Vector3(game::MahjongTable::kEndScale, game::MahjongTable::kEndScale, 1.0f));
            for (int32_t k = 0; k < count; ++k)
            {
                Ref<PieceView> piece = AddScript<PieceView>("Tile");
                piece->get_transform()->set_parent(group->get_transform());
                piece->get_transform()->set_localPosition(MorvaEngine::Vector3(dx * (float)k, dy * (float)k, 0.0f));
                piece->get_transform()->set_localScale(MorvaEngine::Vector3(40.0f, kFace, 1.0f));
                piece->SaveRestPose();
                group->pieces->Add(piece);
            }
            return group;
        }
        // Where a piece stands on the board (the group a root, so its pose is the board's).
        static MorvaEngine::Vector3 At(const Ref<game::PieceGroup>& group, int32_t k)
        {
            Ref<MorvaEngine::Transform> g = group->get_transform();
            const MorvaEngine::Vector3 local = group->pieces->get_Item(k)->get_transform()->get_localPosition();
            const MorvaEngine::Vector3 scale = g->get_localScale();
            return MorvaEngine::Vector3(g->get_localPosition().x + scale.x * local.x, g->get_localPosition().y + scale.y * local.y, 0.0f);
        }
        static float WorldY(const Ref<game::PieceGroup>& group, int32_t k) { return At(group, k).y; }
        static constexpr float kFace = 54.0f;
    };

    TEST_F(EndColumnTest, ASideColumnStandsAFaceApartInsideTheSpanOnTheCentreLine)
    {
        struct Case
        {
            int32_t count;
            float dy, originY;
        };
        // The left seat's column grows up from below the middle, the right one's down from above;
        // a short column keeps the end scale.
        for (const Case c : { Case{ 14, 24.0f, -140.0f }, Case{ 14, -24.0f, 175.0f }, Case{ 5, 24.0f, -140.0f } })
        {
            SCOPED_TRACE("count " + std::to_string(c.count) + " step " + std::to_string(c.dy));
            Ref<game::PieceGroup> group = Group(c.count, 0.0f, c.dy, MorvaEngine::Vector3(-470.0f, c.originY, 0.0f));
            game::MahjongTable::LayEndColumn(group);
            const float scale = group->get_transform()->get_localScale().y;
            EXPECT_LE(scale, game::MahjongTable::kEndScale);
            const float step = kFace * game::MahjongTable::kEndColumnGap * scale;
            for (int32_t k = 1; k < c.count; ++k)
                EXPECT_NEAR(step, std::abs(WorldY(group, k) - WorldY(group, k - 1)), 0.01f) << k;
            const float first = WorldY(group, 0), last = WorldY(group, c.count - 1);
            EXPECT_EQ(c.dy > 0.0f, last > first);  // the column keeps its order
            EXPECT_NEAR(game::MahjongTable::kEndColumnCentre, (first + last) / 2.0f, 0.01f);
            EXPECT_LE(std::abs(last - first) + step, game::MahjongTable::kEndColumnSpan + 0.01f);
            if (c.count == 5)
                EXPECT_FLOAT_EQ(game::MahjongTable::kEndScale, scale);
            // Across the column nothing moved.
            EXPECT_FLOAT_EQ(-470.0f, At(group, c.count - 1).x);
        }
    }

    TEST_F(EndColumnTest, ARowAcrossTheScreenKeepsItsLayout)
    {
        Ref<game::PieceGroup> group = Group(14, 48.0f, 0.0f, MorvaEngine::Vector3(-300.0f, 320.0f, 0.0f));
        game::MahjongTable::LayEndColumn(group);
        EXPECT_FLOAT_EQ(game::MahjongTable::kEndScale, group->get_transform()->get_localScale().y);
        EXPECT_FLOAT_EQ(320.0f, WorldY(group, 13));
        EXPECT_FLOAT_EQ(-300.0f + 13 * 48.0f * game::MahjongTable::kEndScale, At(group, 13).x);
    }

    TEST_F(EndColumnTest, ARowsDrawnTileGrowsWithItsHandAndAColumnsStays)
    {
        // The user's row: the hand from -420, its drawn tile at 372, both at -292.
        Ref<game::PieceGroup> hand = Group(13, 48.0f, 0.0f, MorvaEngine::Vector3(-420.0f, -292.0f, 0.0f));
        Ref<game::PieceGroup> drawn = Group(1, 0.0f, 0.0f, MorvaEngine::Vector3(372.0f, -292.0f, 0.0f));
        drawn->get_transform()->set_localScale(MorvaEngine::Vector3(1.0f, 1.0f, 1.0f));
        game::MahjongTable::LayEndDrawn(hand, drawn);
        const float scale = game::MahjongTable::kEndScale;
        EXPECT_FLOAT_EQ(-420.0f + 792.0f * scale, drawn->get_transform()->get_localPosition().x);
        EXPECT_FLOAT_EQ(-292.0f, drawn->get_transform()->get_localPosition().y);
        EXPECT_FLOAT_EQ(scale, drawn->get_transform()->get_localScale().x);
        // Past the scaled hand's last tile, half a tile each side.
        EXPECT_GT(drawn->get_transform()->get_localPosition().x - 20.0f * scale, At(hand, 12).x + 20.0f * scale);

        Ref<game::PieceGroup> column = Group(14, 0.0f, 24.0f, MorvaEngine::Vector3(-470.0f, -140.0f, 0.0f));
        Ref<game::PieceGroup> aside = Group(1, 0.0f, 0.0f, MorvaEngine::Vector3(-470.0f, 215.0f, 0.0f));
        game::MahjongTable::LayEndDrawn(column, aside);
        EXPECT_FLOAT_EQ(215.0f, aside->get_transform()->get_localPosition().y);
    }

    // [SECTION] The result board
    // The seat board holds the seats by view slot, as the table builds it (TileSeatBoard.h):
    // slot i is table seat (view - i + 4) mod 4. The hand result is by table seat: its winner
    // a table seat, a seat's value at the section start + the seat (the host's records).
    class HandResultBoardTest : public GameTest
    {
    protected:
        static constexpr const char* kNicknames[] = { "东家", "南家", "西家", "北家" };  // by table seat
        static int32_t SeatOfSlot(int32_t slot, int32_t view) { return (view - slot + 4) % 4; }

        void SetUp() override
        {
            GameTest::SetUp();
            game::SeatUtil::set_playerCount(4);
            table = AddScript<game::MahjongTable>("Table");
            Ref<game::TableController> view = AddScript<game::TableController>("View");
            view->screen = table;
            board = AddScript<game::HandResultBoard>("Board");
            board->panel = AddScript<game::mahjong136::ResultPanel>("Panel");
            board->panel->ownerView = view;
            board->title = AddScript<MorvaEngine::UI::Text>("Title");
            board->names = Texts("Name", 4);
            board->amounts = Texts("Amount", 4);
            board->rowLabels = Texts("Label", 2);
            board->rowCells = Texts("Cell", 8);
            SeatFrom(0);
            game::mahjong136::TableResultDetail::Init(result.detail);
        }
        void SeatFrom(int32_t viewSeat)
        {
            seats = New<game::TileSeatBoard>();
            seats->seats = Array<Ref<game::SeatPlayer>>::New(4);
            for (int32_t slot = 0; slot < 4; ++slot)
            {
                const int32_t seat = SeatOfSlot(slot, viewSeat);
                seats->seats->at(slot) = New<game::SeatPlayer>();
                seats->seats->at(slot)->playerId = 100 + seat;
                seats->seats->at(slot)->nickname = Str(kNicknames[seat]);
            }
            seats->frozen = true;
            seats->frozenRate = 1;
        }
        Ref<Array<Ref<MorvaEngine::UI::Text>>> Texts(const char* name, int32_t n)
        {
            Ref<Array<Ref<MorvaEngine::UI::Text>>> texts = Array<Ref<MorvaEngine::UI::Text>>::New(n);
            for (int32_t i = 0; i < n; ++i)
            {
                texts->at(i) = AddScript<MorvaEngine::UI::Text>(name);
                texts->at(i)->set_text(Str("stale"));
            }
            return texts;
        }
        static std::vector<std::string> Of(const Ref<Array<Ref<MorvaEngine::UI::Text>>>& texts)
        {
            std::vector<std::string> out;
            for (int32_t i = 0; i < texts->get_Length(); ++i)
                out.push_back(Utf8(texts->at(i)->get_text()));
            return out;
        }
        int32_t& V(int32_t index) { return result.detail.values->at(index); }
        void Display(int32_t viewSeat, bool noWinner)
        {
            board->Display(seats, nullptr, nullptr, 0, 0, viewSeat, noWinner, nullptr, result);
        }

        Ref<game::MahjongTable> table;
        Ref<game::HandResultBoard> board;
        Ref<game::TileSeatBoard> seats;
        game::mahjong136::TableResult result {};
    };

    // Every view seat against every winner: the title names the winner, each screen position
    // its slot's seat with that seat's final amount and win-row value.
    TEST_F(HandResultBoardTest, TheTitleNamesAndAmountsFollowTheTableSeatsFromEveryViewSeat)
    {
        struct Case
        {
            int32_t view, winner, source;
            const char* title;
            std::vector<std::string> names, amounts, winRow;
        };
        // The winner takes 30 off the discarder (the seat after it), a win row of 3 each way.
        const Case cases[] = {
            { 0, 1, 2, "南家 胡牌", { "东家", "北家", "西家", "南家" }, { "0", "0", "-30", "+30" }, { "0", "0", "-3", "+3" } },
            { 0, 3, 0, "北家 胡牌", { "东家", "北家", "西家", "南家" }, { "-30", "+30", "0", "0" }, { "-3", "+3", "0", "0" } },
            { 1, 2, 3, "西家 胡牌", { "南家", "东家", "北家", "西家" }, { "0", "0", "-30", "+30" }, { "0", "0", "-3", "+3" } },
            { 1, 0, 1, "东家 胡牌", { "南家", "东家", "北家", "西家" }, { "-30", "+30", "0", "0" }, { "-3", "+3", "0", "0" } },
            { 2, 2, 3, "西家 胡牌", { "西家", "南家", "东家", "北家" }, { "+30", "0", "0", "-30" }, { "+3", "0", "0", "-3" } },
            { 3, 1, 2, "南家 胡牌", { "北家", "西家", "南家", "东家" }, { "0", "-30", "+30", "0" }, { "0", "-3", "+3", "0" } },
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(std::string("view ") + std::to_string(c.view) + " winner " + std::to_string(c.winner));
            SeatFrom(c.view);
            game::mahjong136::TableResultDetail::Init(result.detail);
            result.winnerSeat = c.winner;
            result.winSource = (int8_t)c.source;
            V(90 + c.winner) = 30;
            V(90 + c.source) = -30;
            V(95 + c.winner) = 3;
            V(95 + c.source) = -3;
            Display(c.view, false);
            EXPECT_EQ(Utf8(board->title->get_text()), c.title);
            EXPECT_EQ(Of(board->names), c.names);
            EXPECT_EQ(Of(board->amounts), c.amounts);
            EXPECT_EQ(Of(board->rowLabels), (std::vector<std::string>{ "胡牌", "" }));
            std::vector<std::string> cells = c.winRow;
            cells.insert(cells.end(), 4, "");
            EXPECT_EQ(Of(board->rowCells), cells);
        }
    }

    // A tally block as the host writes it (block 0 from 700, by table seat): its row's cells
    // carry the marks of the seats past the heavy count and of the one holder.
    TEST_F(HandResultBoardTest, ATallyBlocksRowMarksItsHeavySeatAndItsOneHolder)
    {
        auto marks = [this](const char* name) {
            Ref<Array<Ref<MorvaEngine::GameObject>>> out = Array<Ref<MorvaEngine::GameObject>>::New(8);
            for (int32_t i = 0; i < out->get_Length(); ++i)
            {
                out->at(i) = Engine().CreateGameObject(name);
                out->at(i)->SetActive(true);  // stale: the board must set every one
            }
            return out;
        };
        board->rowMarksA = marks("MarkA");
        board->rowMarksB = marks("MarkB");
        SeatFrom(1);
        result.winnerSeat = -1;
        V(714) = 25;        // the tallied tile: block 0 present
        V(701) = 1;         // its title number
        V(715 + 3) = 24;    // table seat 3: count 12 (excess 2), the only holder, doubled
        V(715 + 0) = V(715 + 1) = V(715 + 2) = -8;
        V(706 + 3) = 2;
        V(710 + 3) = 1;
        V(706 + 1) = 1;     // an excess without the holder's mark
        Display(1, true);
        ASSERT_EQ(Of(board->rowLabels), (std::vector<std::string>{ "计分", "" }));
        // View seat 1: slots hold table seats 1, 0, 3, 2.
        EXPECT_EQ(Of(board->rowCells), (std::vector<std::string>{ "-8", "-8", "+24", "-8", "", "", "", "" }));
        const bool heavy[] = { true, false, true, false, false, false, false, false };
        const bool single[] = { false, false, true, false, false, false, false, false };
        for (int32_t at = 0; at < 8; ++at)
        {
            EXPECT_EQ(heavy[at], board->rowMarksA->at(at)->get_activeSelf()) << at;
            EXPECT_EQ(single[at], board->rowMarksB->at(at)->get_activeSelf()) << at;
        }
    }

    TEST_F(HandResultBoardTest, ASelfDrawnWinAnExhaustedWallAndAnEmptySeat)
    {
        SeatFrom(2);
        result.winnerSeat = 0;
        result.winSource = -1;
        Display(2, false);
        EXPECT_EQ(Utf8(board->title->get_text()), "东家 自摸");

        seats->seats->at(3)->playerId = game::SeatPlayer::kNoPlayer;  // nobody at slot 3 (table seat 3)
        result.winnerSeat = -1;
        Display(2, true);
        EXPECT_EQ(Utf8(board->title->get_text()), game::HandResultBoard::kNoWinnerTitle);
        EXPECT_EQ(Of(board->names), (std::vector<std::string>{ "西家", "南家", "东家", "" }));
        EXPECT_EQ(Of(board->amounts)[3], "");

        // A winner whose slot has nobody is no winner to name.
        result.winnerSeat = 3;
        result.winSource = -1;
        Display(2, false);
        EXPECT_EQ(Utf8(board->title->get_text()), game::HandResultBoard::kNoWinnerTitle);
    }
}
