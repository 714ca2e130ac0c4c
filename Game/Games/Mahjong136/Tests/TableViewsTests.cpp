// The 136-tile table's round views, piece lookups and hand results: turns and the wild tile
// display, the colour cycle, the room progress file, the leave boxes, the seat numbers; the
// leaving piece of a discard, the hand slots, the hand shift and the winning piece; the result
// slots, item texts, seat titles, score figures and the fee.
#include "Game/Tests/GameTestSupport.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Game/Common/ConfigTable.h"
#include "Game/Common/GameSound.h"
#include "Game/Common/GameUi.h"
#include "Game/Common/MessageBoxArgs.h"
#include "Game/Common/PieceGroupSet.h"
#include "Game/Common/SeatTiles.h"
#include "Game/Common/Services/AppTexts.h"
#include "Game/Common/SmallHelpers.h"
#include "Game/Common/baseFun/BaseFun.h"
#include "Game/Common/debug/LevelLog.h"
#include "Game/Session/ResumeState.h"
#include "Game/Games/Common/Mahjong/TileBoard.h"
#include "Game/Common/PieceGroup.h"
#include "Game/Games/Common/Mahjong/SeatPlayer.h"
#include "Game/Common/SpriteNumber.h"
#include "Game/Common/baseFun/BundleManager.h"
#include "Game/Games/Common/Mahjong/MahjongTable.h"
#include "Game/Common/Services/NoticeService.h"
#include "Game/Games/Common/Mahjong/MahjongGame.h"
#include "Game/Games/Common/Mahjong/TableController.h"
#include "Game/Games/Mahjong136/Tests/LevelLogLines.h"
#include "Game/Games/Common/Mahjong/SeatInfoView.h"
#include "Game/Games/Common/Mahjong/TableHelpers.h"
#include "Game/Games/Common/Mahjong/TablePlugins.h"
#include "Game/Games/Common/TableTexts.h"
#include "Game/Games/Common/Mahjong/TableUiHub.h"
#include "Game/Games/Common/Mahjong/ActionPanel.h"
#include "Game/Games/Common/Mahjong/TableUiBase.h"
#include "Game/Requests/TableSettings.h"
#include "Game/Games/Common/Mahjong/TileGameBase.h"
#include "Game/Session/PlayerInfo.h"
#include "Game/Common/TextLabel.h"
#include "Game/Requests/RequestApi.h"
#include "Game/Common/SeatUtil.h"
#include "Game/Games/Common/Mahjong/TileSeatBoard.h"
#include "Game/Session/Pack/PackRecords.h"
#include "Game/Session/Room/RoomSession.h"
#include "Game/Session/Room/SessionController.h"
#include "Game/Common/MahjongRoundState.h"
#include "Game/Common/PanelRegistry.h"
#include "Managed/Api/Application/Application.h"
#include "Managed/Api/Rendering/Material.h"
#include "Managed/Api/Rendering/Renderer.h"
#include "Managed/Api/Rendering/Sprite.h"
#include "Managed/Api/Tests/FakeEngine/CallRecorder.h"
#include "Managed/Api/Tests/FakeEngine/FakeForwarders.h"
#include "Managed/Api/Tests/FakeEngine/SettingsFakes.h"
#include "Managed/UI/Widgets/Image.h"
#include "Managed/UI/Widgets/Text.h"
#include "Platform/ClassLibrary/Collections/Hashtable.h"
#include "Platform/ClassLibrary/Collections/List.h"
#include "Platform/ClassLibrary/Iterator.h"
#include "Platform/ClassLibrary/NumberFormat.h"

namespace table_views_tests
{
    using namespace game_test;
    using game::MahjongTable;
    using game::PieceGroup;
    using game::PieceView;
    using game::TileBoard;
    using TextList = System::Collections::Generic::List<Ref<System::String>>;

    // A table that finds its scene where the test put it and answers the variants' queries
    // from the test.
    class ViewsTable final : public MahjongTable
    {
        QUORAX_CLASS(ViewsTable, "", "TableViewsTestTable", MahjongTable)

    public:
        ViewsTable() {}
        Ref<game::TableScene> GetScene() override { return scene; }
        // Notes the code first and then runs the base method, so a rebuild can be checked both by
        // this list and by what the display shows. A call written as MahjongTable::ShowWildTile
        // skips this override and leaves the list as it was.
        void ShowWildTile(int32_t code) override
        {
            shownWild.push_back(code);
            MahjongTable::ShowWildTile(code);
        }
        // The value is part of the name, so a built text shows which number reached it: 2 gives
        // "item2" and 4 gives "item4".
        Ref<System::String> GetItemName(int32_t value) override { return System::String::Concat(Str("item"), System::ToString(value)); }
        Ref<TextList> GetTitleParts() override { return titleParts; }
        void OnNotPlaced() override { ++notPlaced; }
        // Keeps the order and the values of the calls without running the base method. A test can
        // therefore tell one wait request from two, which a single flag could not.
        void SetWaiting(bool waiting) override { waits.push_back(waiting); }
        // Slot s shows images s mod 2 and 2 with the amount 10 s - 15.
        int32_t GetSeatResultA(int32_t slot, int32_t& value) override
        {
            // Slot 0 gives -15 and slot 2 gives 5, so the two seated slots of the round fixture
            // cover both a negative and a positive amount.
            value = 10 * slot - 15;
            return slot % 2;
        }
        int32_t GetSeatResultB(int32_t slot) override { (void)slot; return 2; }

        Ref<game::TableScene> scene;
        Ref<TextList> titleParts;
        std::vector<int32_t> shownWild;
        int32_t notPlaced = 0;
        std::vector<bool> waits;

    protected:
        // The two vectors are plain C++ members of a managed object, so they are handed to
        // EndMembers before the base finalizer runs. A further native container in this class
        // belongs in the same call.
        void Finalize() override
        {
            game_test::EndMembers(shownWild, waits);
            MahjongTable::Finalize();
        }
    };
}

namespace table_views_tests
{
    // A result panel that notes what it was given to display.
    class NotingResultPanel final : public game::TableResultPanel
    {
        QUORAX_CLASS(NotingResultPanel, "", "TableViewsTestResultPanel", game::TableResultPanel)

    public:
        NotingResultPanel() {}
        // The base Display is not called, so the panel needs no labels or images wired up. What
        // arrives is copied into fields that the test reads after ShowResultPanel returns.
        void Display(Ref<game::TileSeatBoard> players, Ref<game::MahjongRoundState> round, Ref<game::SeatTiles> tiles, int8_t winTile,
                     int32_t basePosition, int32_t viewSeat, bool noWinner, Ref<Array<int32_t>> tableCounts,
                     game::mahjong136::TableResult& result) override
        {
            shownPlayers = players;
            shownTiles = tiles;
            // The signed byte is widened with its sign, so a tile code above 127 is noted as a
            // negative number: 200 arrives as -56.
            shownWinTile = winTile;
            shownBase = basePosition;
            shownNoWinner = noWinner;
            // The winner's number is copied at once, because the result is the caller's object,
            // passed by reference, and a test may change it before the next display.
            shownWinner = result.winnerSeat;
            (void)round, (void)viewSeat, (void)tableCounts;
            ++displays;
        }

        Ref<game::TileSeatBoard> shownPlayers;
        Ref<game::SeatTiles> shownTiles;
        int32_t shownWinTile = 0;
        int32_t shownBase = 0;
        bool shownNoWinner = false;
        int32_t shownWinner = 0;
        int32_t displays = 0;
    };
}

QUORAX_REGISTER(table_views_tests::ViewsTable, "GameTests.dll") { QUORAX_CONSTRUCTOR(); }
QUORAX_REGISTER(table_views_tests::NotingResultPanel, "GameTests.dll") { QUORAX_CONSTRUCTOR(); }

namespace table_views_tests
{
    // The hand group is built with this many pieces and the drawn tile has a group of its own. The
    // value lists given to SetHandPieces hold six codes to match.
    constexpr int32_t kHandPieces = 6;

    // Keeps the codes in the order given. That matters to the tests in which the table sorts the
    // hand or looks for a code's place in it.
    Ref<System::Collections::Generic::List<int8_t>> HandOf(std::vector<int8_t> codes)
    {
        Ref<System::Collections::Generic::List<int8_t>> list = New<System::Collections::Generic::List<int8_t>>();
        for (int8_t c : codes)
            list->Add(c);
        return list;
    }

    class TableViewsTest : public GameTest
    {
    protected:
        void SetUp() override
        {
            GameTest::SetUp();
            log.Start();
            // The player count is static state shared by all the tests of the program, and some
            // tests here set it to 2. Seat and position sums depend on it, so it is set before
            // anything is built.
            game::SeatUtil::set_playerCount(4);
            game::SeatUtil::set_wallTileCount(136);
            table = AddScript<ViewsTable>("Table");
            table->view = AddScript<game::TableController>("Controller");
            // The hub goes on the table's own game object, unlike the controller, the board and
            // the scene, which are added under names of their own.
            hud = AddScriptTo<game::TableUiHub>(table->get_gameObject());
            board = AddScript<TileBoard>("Board");
            // Table, scene and board are linked in both directions: the table reaches the board
            // through its scene, and the scene leads back to the table. A missing link would leave
            // one of them null in the middle of a call.
            board->scene = AddScript<game::TableScene>("Scene");
            board->scene->table = table;
            board->scene->board = board;
            table->scene = board->scene;
            // One record for each position, indexed as seen from the viewing seat rather than by
            // table seat. The lists start empty, so a test fills in only what it needs.
            Ref<Array<Ref<game::SeatTiles>>> records = Array<Ref<game::SeatTiles>>::New(4);
            for (int32_t seat = 0; seat < 4; ++seat)
            {
                records->at(seat) = New<game::SeatTiles>();
                records->at(seat)->hand = New<System::Collections::Generic::List<int8_t>>();
                records->at(seat)->tableTiles = New<System::Collections::Generic::List<uint8_t>>();
                records->at(seat)->melds = New<System::Collections::Generic::List<Ref<game::MeldView>>>();
                // The group index is one of TileBoard's constants, such as kHand or kDrawn, and
                // PiecesFor gives the size to match it.
                for (int32_t g = 0; g < 7; ++g)
                    board->get_Seats()->at(seat)->groups->at(g) = MakeGroup(PiecesFor(g));
            }
            Round()->set_SeatTiles(records);
            // One byte for each seat, all zero at first. A byte set to 1 tells ChooseLeavingPiece
            // that the seat threw the tile it had just drawn.
            Round()->set_SeatBytesF(Array<uint8_t>::New(4));
            Round()->set_Entries(New<System::Collections::Generic::List<Ref<game::RoundEntry>>>());
            // Prepares the result's detail before SetValue and the item count tests write into its
            // arrays by index.
            game::mahjong136::TableResultDetail::Init(table->result.detail);
        }
        void TearDown() override
        {
            log.Stop();
            // Puts four seats back after the tests that play with two, as the static count would
            // otherwise carry over into whatever runs next.
            game::SeatUtil::set_playerCount(4);
            GameTest::TearDown();
        }
        // Eight meld pieces are room for two melds of four. The winning piece tests depend on
        // this: the last piece of the second meld is 1 * 4 + 3 = 7, while a fourth meld would need
        // index 15.
        static int32_t PiecesFor(int32_t group)
        {
            return group == TileBoard::kHand ? kHandPieces : group == TileBoard::kDrawn ? 1 : group == TileBoard::kMelds ? 8 : 4;
        }
        Ref<PieceGroup> MakeGroup(int32_t count)
        {
            Ref<PieceGroup> group = AddScript<PieceGroup>("Group");
            for (int32_t i = 0; i < count; ++i)
            {
                Ref<PieceView> piece = AddScript<PieceView>("Tile");
                // A piece starts as kNone, which means nothing is shown. This differs from the
                // value 0, which the hidden hand test uses for a tile whose face is not known.
                piece->value = PieceView::kNone;
                // An empty array rather than null, so code that walks a piece's renderers finds
                // none and goes on.
                piece->renderers = Array<Ref<MorvaEngine::Renderer>>::New(0);
                group->pieces->Add(piece);
            }
            return group;
        }
        // The round state belongs to the board. The fixture fills it but does not create or
        // replace it, so the table and the tests work on the same object.
        Ref<game::MahjongRoundState> Round() { return board->round; }
        // The argument is a position on the screen, not a table seat. With four players and view
        // seat 0, table seat 1 is at position 3 and table seat 2 is at position 2.
        Ref<game::SeatTiles> Tiles(int32_t position) { return Round()->get_SeatTiles()->at(position); }
        Ref<PieceGroup> Group(int32_t position, int32_t group) { return board->get_Seats()->at(position)->groups->at(group); }
        Ref<PieceView> Piece(int32_t position, int32_t group, int32_t k) { return Group(position, group)->pieces->get_Item(k); }
        // Sets what the pieces show and leaves the seat's hand record alone. The two can differ on
        // purpose, as after a discard, so a test that needs the record sets it separately. More
        // codes than the group has pieces would run past its end.
        void SetHandPieces(int32_t position, std::vector<int8_t> values, int8_t drawn)
        {
            for (int32_t k = 0; k < (int32_t)values.size(); ++k)
                Piece(position, TileBoard::kHand, k)->value = values[k];
            Piece(position, TileBoard::kDrawn, 0)->value = drawn;
        }
        int32_t ErrorLines() { return log.Errors(); }
        // A seat panel set with players at the given slots (their hand scores as given).
        Ref<game::TileSeatBoard> Panels(std::vector<int32_t> handScores, int32_t rate)
        {
            // A frozen panel set carries its own numbers, so the rate given here is the multiplier
            // the score sums use, with no room or live session needed.
            Ref<game::TileSeatBoard> panels = New<game::TileSeatBoard>();
            panels->frozen = true;
            panels->frozenRate = rate;
            panels->seats = Array<Ref<game::SeatPlayer>>::New(4);
            for (int32_t slot = 0; slot < 4; ++slot)
            {
                // The slot stays null, which is how an empty seat looks to the table. Score 0
                // cannot stand for this, because a seated player may well have 0.
                if (handScores[slot] == kNobody)
                    continue;
                Ref<game::SeatPlayer> player = New<game::SeatPlayer>();
                player->handScore = handScores[slot];
                player->slot = slot;
                // The owner link lets a change made on the player travel through the panel set's
                // callbacks, as SetNickname does in the nickname test.
                player->owner = panels;
                panels->seats->at(slot) = player;
            }
            // Replaces the table's panel set, so a second call within a test drops the players of
            // the first.
            table->seatPanels = panels;
            return panels;
        }
        // The values form one flat array of sections, and an index is a section's start plus a
        // result slot. The final score of slot 2, for example, is at 90 + 2 = 92.
        void SetValue(int32_t index, int32_t value) { table->result.detail.values->at(index) = value; }

        // Marks a slot without a player in the list given to Panels. It lies far from the hand
        // scores used here, 0 among them.
        static constexpr int32_t kNobody = -99999;
        Ref<ViewsTable> table;
        Ref<game::TableUiHub> hud;
        Ref<TileBoard> board;
        mahjong136_test::LevelLogLines log;
    };

    // [SECTION] Piece lookups

    TEST_F(TableViewsTest, AHiddenHandGivesUpARandomPieceAndTakesTheDrawnTileAtARandomIndex)
    {
        // The record holds five codes while six pieces stand on the table, as after a discard that
        // the pieces do not show yet.
        Tiles(1)->hand = HandOf({ 11, 11, 11, 11, 11 });
        // The faces of another seat's hand are unknown, so the pieces all show 0 and the act tile
        // 23 cannot be found among them. This is why the leaving piece is drawn at random.
        SetHandPieces(1, { 0, 0, 0, 0, 0, 0 }, 0);
        Round()->set_ActPosition(1);
        Round()->set_ActTile(23);
        game::BaseFun::SeedRandom(42);
        // The same two draws are made here first, and then the seed is set again. The method must
        // draw the leaving index before the insert index and use the same bounds, or the numbers
        // part ways.
        const int32_t expectedRemoved = game::BaseFun::RandomRange(0, 5);
        const int32_t expectedInsert = game::BaseFun::RandomRange(0, 5);
        game::BaseFun::SeedRandom(42);
        // Seven is neither a valid index here nor the -1 for none, so a result the method failed
        // to write would show up.
        int32_t removed = 7, insert = 7;
        table->ChooseLeavingPiece(Group(1, TileBoard::kHand)->pieces, Piece(1, TileBoard::kDrawn, 0), 1, removed, insert);
        EXPECT_EQ(expectedRemoved, removed);
        EXPECT_EQ(expectedInsert, insert);
        // The chosen piece is hidden at once, while the drawn piece keeps its 0 and stays visible,
        // as it still has to move to the insert index.
        EXPECT_EQ(PieceView::kNone, Piece(1, TileBoard::kHand, removed)->value);
        EXPECT_EQ(0, Piece(1, TileBoard::kDrawn, 0)->value);

        // The seat discarded its drawn tile: that piece disappears.
        Round()->get_SeatBytesF()->at(1) = 1;
        table->ChooseLeavingPiece(Group(1, TileBoard::kHand)->pieces, Piece(1, TileBoard::kDrawn, 0), 1, removed, insert);
        EXPECT_EQ(-1, removed);
        EXPECT_EQ(-1, insert);
        EXPECT_EQ(PieceView::kNone, Piece(1, TileBoard::kDrawn, 0)->value);
    }

    TEST_F(TableViewsTest, TheUsersDiscardOfTheDrawnTileHidesTheDrawnPiece)
    {
        SetHandPieces(0, { 11, 12, 13, 14, 15, 16 }, 25);
        // The record holds the same six codes as the pieces and no 25, so the tile that left can
        // only be the drawn one. The seat's byte is still 0, so the outcome rests on the codes and
        // not on that flag.
        Tiles(0)->hand = HandOf({ 16, 15, 14, 13, 12, 11 });
        Round()->set_ActPosition(0);
        Round()->set_ActTile(25);
        int32_t removed = 7, insert = 7;
        table->ChooseLeavingPiece(Group(0, TileBoard::kHand)->pieces, Piece(0, TileBoard::kDrawn, 0), 0, removed, insert);
        EXPECT_EQ(-1, removed);
        EXPECT_EQ(-1, insert);
        EXPECT_EQ(PieceView::kNone, Piece(0, TileBoard::kDrawn, 0)->value);
        EXPECT_EQ(0, ErrorLines());
    }

    TEST_F(TableViewsTest, TheUsersPickedPieceLeavesAndTheDrawnTileGoesWhereTheSortPutsIt)
    {
        SetHandPieces(0, { 11, 12, 13, 14, 15, 16 }, 25);
        // The pieces still show the hand before the discard, while the record already shows it
        // after. The method has to bridge the two.
        Tiles(0)->hand = HandOf({ 11, 12, 25, 14, 15, 16 });  // 13 gone, 25 taken in
        Round()->set_ActTile(13);
        // Both wild codes are 0, so no code in this hand counts as a wild tile when the hand is
        // sorted.
        Round()->set_WildTiles(Array<int8_t>::New(2));
        // The piece the user picked is at index 2 and shows 13, the act tile, so it is the one
        // that leaves.
        table->discardTile = Piece(0, TileBoard::kHand, 2);
        int32_t removed = 7, insert = 7;
        table->ChooseLeavingPiece(Group(0, TileBoard::kHand)->pieces, Piece(0, TileBoard::kDrawn, 0), 0, removed, insert);
        EXPECT_EQ(2, removed);
        EXPECT_EQ(0, insert);  // sorted descending: 25 first
        EXPECT_EQ(PieceView::kNone, Piece(0, TileBoard::kHand, 2)->value);
        // The sort changes the record itself: 25 stood at index 2 and is now at 0, as the order
        // has become 25, 16, 15, 14, 12, 11.
        EXPECT_EQ(25, Tiles(0)->hand->get_Item(0));

        // A tile nobody shows: logged, nothing hidden, insert untouched.
        table->discardTile = nullptr;
        Round()->set_ActTile(39);
        // A value other than the earlier result 0, so the check below can tell an untouched
        // argument from one written again.
        insert = 5;
        table->ChooseLeavingPiece(Group(0, TileBoard::kHand)->pieces, Piece(0, TileBoard::kDrawn, 0), 0, removed, insert);
        EXPECT_EQ(-1, removed);
        EXPECT_EQ(5, insert);
        EXPECT_EQ(25, Piece(0, TileBoard::kDrawn, 0)->value);
        EXPECT_EQ(2, ErrorLines());  // the lookup's and the leaving piece's
    }

    TEST_F(TableViewsTest, AHandSlotOfACodeOnlyTheDrawnPieceShowsIsMinusOneWithoutAnError)
    {
        SetHandPieces(2, { 11, 12, 13, 14, 15, 16 }, 31);
        // The slot is the index within the hand group: 11, 12, 13 and 14 stand at 0, 1, 2 and 3.
        EXPECT_EQ(3, table->FindHandSlot(14, 2));
        EXPECT_EQ(-1, table->FindHandSlot(31, 2));
        EXPECT_EQ(0, ErrorLines());
        // The result is -1 both for a code on the drawn piece and for a code on no piece. The log
        // line is what sets them apart: none for 31, one for 35.
        EXPECT_EQ(-1, table->FindHandSlot(35, 2));
        EXPECT_EQ(1, ErrorLines());
    }

    TEST_F(TableViewsTest, ShiftingHandPiecesMovesEachOfTheRunByOneTileSpacing)
    {
        game::SeatUtil::set_tileWidth(0.3f);
        // The run goes from index 2 to index 5 with both ends included, which makes four pieces
        // and one tween for each. As the first index is the higher one, the pieces move towards
        // negative x.
        table->ShiftHandPieces(5, 2, 0, 0.3f);
        ASSERT_EQ(4, LaunchedTweens());
        for (int32_t i = 0; i < 4; ++i)
        {
            Ref<TweenCall> call = LaunchedTween(i);
            EXPECT_EQ("MoveBy", quorax_test::Utf8(call->kind));
            EXPECT_TRUE(MorvaEngine::Object::op_Equality(call->target, Piece(0, TileBoard::kHand, 2 + i)->get_gameObject()));
            // The distance is the tile width 0.3 plus a gap of 0.005, so neighbouring pieces do
            // not touch.
            EXPECT_NEAR(-0.305f, Unbox<float>(call->arguments->get_Item(Str("x"))), 1e-6f);
            EXPECT_NEAR(0.3f, Unbox<float>(call->arguments->get_Item(Str("time"))), 1e-6f);
        }
        // The recorded tweens are dropped, so index 0 below is the first tween of the second call.
        ForgetTweens();
        table->ShiftHandPieces(1, 3, 0, 0.3f);
        // Here the first index is below the second and the sign turns round: the pieces move by
        // +0.305.
        EXPECT_NEAR(0.305f, Unbox<float>(LaunchedTween(0)->arguments->get_Item(Str("x"))), 1e-6f);
    }

    TEST_F(TableViewsTest, TheWinSourceNamesTheDrawTheLastTableTileOrAMeldTile)
    {
        table->viewSeat = 0;
        // Both melds below start with this code, so the code alone does not tell which of them
        // gave the winning tile.
        table->result.winTile = 27;
        // Position 2 is table seat 2 seen from seat 0; its second meld is the robbed one.
        Ref<game::MeldView> plain = New<game::MeldView>();
        // The first meld has the right tile but the wrong kind. A search by tile alone would stop
        // here and light a piece of the wrong meld.
        plain->kind = 1;
        plain->tiles = Array<uint8_t>::New(4);
        plain->tiles->at(0) = 27;
        Ref<game::MeldView> robbed = New<game::MeldView>();
        robbed->kind = 4;
        robbed->tiles = Array<uint8_t>::New(4);
        robbed->tiles->at(0) = 27;
        Tiles(2)->melds->Add(plain);
        Tiles(2)->melds->Add(robbed);
        // Three of the four discard pieces show a tile and the fourth stays kNone, so the last
        // visible discard is at index 2.
        for (int32_t k = 0; k < 3; ++k)
            Piece(3, TileBoard::kDiscards, k)->value = (int8_t)(21 + k);

        struct Case { int8_t w; int32_t source; bool selfDrawn; };
        // The source code is -1 for a self-drawn win, a plain seat number for a discard, and ten
        // more than the seat for a meld tile. So 12 means seat 2, and 12 - 10 = 2 is what
        // GetWinSource returns.
        for (const Case& c : std::vector<Case>{ { -1, -1, true }, { 1, 1, false }, { 12, 2, false } })
        {
            table->result.winSource = c.w;
            EXPECT_EQ(c.source, table->GetWinSource()) << (int)c.w;
            EXPECT_EQ(c.selfDrawn, table->IsSelfDrawnWin()) << (int)c.w;
        }
        table->result.winSource = 12;
        // The matching meld is at index 1 and its fourth piece is the one to light: 1 * 4 + 3 = 7.
        EXPECT_TRUE(MorvaEngine::Object::op_Equality(table->FindWinningPiece(), Piece(2, TileBoard::kMelds, 7)));
        table->result.winSource = 1;  // table seat 1 is shown at position 3
        // The last visible discard is taken by its place. It shows 23 although the winning tile is
        // 27, so the codes are not compared for this source.
        EXPECT_TRUE(MorvaEngine::Object::op_Equality(table->FindWinningPiece(), Piece(3, TileBoard::kDiscards, 2)));
    }

    // A meld win whose seat shows no melds (or fewer pieces than its melds name) has no piece
    // to light: none, with a log line, rather than an index before the first piece.
    TEST_F(TableViewsTest, AMeldWinWithoutTheMeldsPieceIsLoggedAndGivesNone)
    {
        table->viewSeat = 0;
        table->result.winTile = 27;
        // The code alone sends the lookup to the melds of position 2, whatever that seat really
        // holds.
        table->result.winSource = 12;  // a meld tile of table seat 2, shown at position 2
        Tiles(2)->melds->Clear();
        EXPECT_EQ(table->FindWinningPiece().Get(), nullptr);
        EXPECT_EQ(log.Count(game::table_texts::kNoMeldPieceLog), 1);

        // Four melds, the fourth matching, but the group holds only two melds' pieces.
        for (int32_t k = 0; k < 4; ++k)
        {
            Ref<game::MeldView> meld = New<game::MeldView>();
            // Only the meld at index 3 has the matching kind, so the lookup walks past the first
            // three, the empty one at index 1 among them, before it finds its match.
            meld->kind = k == 3 ? 4 : 1;
            meld->tiles = Array<uint8_t>::New(k == 1 ? 0 : 4);  // an empty tile list is not a match
            if (meld->tiles->get_Length() > 0)
                meld->tiles->at(0) = 27;
            Tiles(2)->melds->Add(meld);
        }
        // A null entry in the list must not break the search either.
        Tiles(2)->melds->Add(nullptr);
        // States what the case rests on: the match at index 3 would need piece 3 * 4 + 3 = 15, and
        // eight pieces end at index 7.
        ASSERT_EQ(Group(2, TileBoard::kMelds)->pieces->get_Count(), 8);
        EXPECT_EQ(table->FindWinningPiece().Get(), nullptr);
        // The log count runs on from the first half of the test, so 2 means one new line for this
        // call.
        EXPECT_EQ(log.Count(game::table_texts::kNoMeldPieceLog), 2);
    }

    TEST_F(TableViewsTest, AnOptionKindCountsOnlyAmongTheOffered)
    {
        Ref<game::RoundEntry> entry = New<game::RoundEntry>();
        entry->first = 3;
        Round()->get_Entries()->Add(entry);
        // The entry is in the list, but the count says how many entries are on offer. With 0 it
        // must not be found, since the list may hold more than the count covers.
        Round()->set_EntryCount(0);
        EXPECT_FALSE(table->HasEntryKind(3));
        Round()->set_EntryCount(1);
        EXPECT_TRUE(table->HasEntryKind(3));
        EXPECT_FALSE(table->HasEntryKind(4));
    }

    // [SECTION] Hand results

    TEST_F(TableViewsTest, ResultSlotsFollowTheViewSeatAndHalveOnTwoPlayers)
    {
        table->viewSeat = 0;
        // Seen from seat 0 the slots run against the positions: position 1 is slot 3 and position
        // 3 is slot 1, while 0 and 2 stay as they are.
        EXPECT_EQ(3, table->ResultSlot(1));
        game::SeatUtil::set_playerCount(2);
        EXPECT_EQ(0, table->ResultSlot(0));
        // Two players sit opposite each other at positions 0 and 2, but their results lie side by
        // side in slots 0 and 1, so the position is halved.
        EXPECT_EQ(1, table->ResultSlot(2));
    }

    TEST_F(TableViewsTest, ItemTextsJoinTheNonZeroSectionsAndAddThemToTheTotal)
    {
        table->viewSeat = 0;
        // The total goes in and comes out of the method. Starting at 5 rather than 0 shows that
        // items are added to it and that it is not set anew.
        int32_t total = 5;
        Ref<System::String> empty = table->BuildItemText(1, total);
        ASSERT_TRUE(empty.Get() != nullptr);
        // No items give an empty text, which is not the same as the null returned for a plain
        // result below.
        EXPECT_EQ("", quorax_test::Utf8(empty));
        EXPECT_EQ(5, total);

        // Position 1 reads slot 3, so the three indexes are 98, 27 and 3.
        SetValue(95 + 3, 2);  // section A, slot 3
        SetValue(24 + 3, 4);  // section C
        SetValue(0 + 3, 1);   // section D
        using namespace game::table_texts;
        const std::string sep = kItemSeparator;
        // The sections appear in a fixed order of their own, A before C before D, and not in the
        // order of their indexes, which would put D first. A separator also follows the last item.
        EXPECT_EQ(std::string(kSectionLabelA) + "item2" + sep + kSectionLabelC + "item4" + sep + kSectionLabelD + "item1" + sep,
                  quorax_test::Utf8(table->BuildItemText(1, total)));
        // 5 + 2 + 4 + 1 = 12. The item values themselves are added, not the number of items.
        EXPECT_EQ(12, total);

        // A plain result has no item text at all: the method gives null, though the values above
        // are still set.
        table->result.plainResult = 1;
        EXPECT_TRUE(table->BuildItemText(1, total).Get() == nullptr);
    }

    TEST_F(TableViewsTest, ASlotPastTheValuesIsLoggedAndRaises)
    {
        // The section start 999 lies past the end of the values. The method writes its log line
        // first and then lets the exception through, so the caller sees both.
        EXPECT_TRUE(Raises<System::IndexOutOfRangeException>([&] { table->ResultValue(999, 3); }));
        EXPECT_EQ(1, ErrorLines());
    }

    TEST_F(TableViewsTest, SeatTitlesNameTheLoserTheWinnersPartsOrNothing)
    {
        using namespace game::table_texts;
        table->viewSeat = 0;
        table->titleParts = New<TextList>();
        for (const char* part : { "p0", "p1", "p2", "p3", "p4" })
            table->titleParts->Add(Str(part));
        // Seen from seat 0 with four players, the winner at table seat 2 is at position 2.
        table->result.winnerSeat = 2;
        table->result.winSource = 1;  // seat 1 gave the tile
        const std::string sep = kItemSeparator;
        EXPECT_EQ(kLoserTitle, quorax_test::Utf8(table->BuildSeatTitle(3)));  // position 3 is seat 1
        // Position 0 neither won nor gave the tile, so its title is empty, but it is not null.
        EXPECT_EQ("", quorax_test::Utf8(table->BuildSeatTitle(0)));
        // Four parts, then the last (index 4) with its separator.
        EXPECT_EQ("p0" + sep + "p1" + sep + "p2" + sep + "p3" + sep + "p4" + sep, quorax_test::Utf8(table->BuildSeatTitle(2)));
        // With a sixth part the title changes its end: the first four parts stay, and the closing
        // text stands in place of p4 and p5.
        table->titleParts->Add(Str("p5"));
        EXPECT_EQ("p0" + sep + "p1" + sep + "p2" + sep + "p3" + sep + kTitleClosing, quorax_test::Utf8(table->BuildSeatTitle(2)));

        // Self-drawn: three parts after the self-draw text, only for the winner.
        table->result.winSource = -1;
        // A self-drawn win shows one part fewer, p0 to p2, as the self-draw text takes up room at
        // the front.
        EXPECT_EQ(std::string(kSelfDrawTitle) + "p0" + sep + "p1" + sep + "p2" + sep + kTitleClosing, quorax_test::Utf8(table->BuildSeatTitle(2)));
        // Position 3 had the loser's title before. With source -1 nobody gave the tile, so it is
        // empty now.
        EXPECT_EQ("", quorax_test::Utf8(table->BuildSeatTitle(3)));

        // Without a winner the answer is null for position 2 as well, which had a title a moment
        // ago.
        table->result.winnerSeat = -1;
        EXPECT_TRUE(table->BuildSeatTitle(2).Get() == nullptr);
    }

    TEST_F(TableViewsTest, ATwoPlayerWinnerAtServerSeatOneGetsItsTitle)
    {
        game::SeatUtil::set_playerCount(2);
        table->viewSeat = 0;
        table->titleParts = New<TextList>();
        // At a table of two, server seat 1 is shown at position 2. Comparing it as if four were
        // playing would look for the winner at position 3 and leave this title empty.
        table->result.winnerSeat = 1;
        table->result.winSource = -1;
        // With no parts to add, the title is the self-draw text alone, without a separator or a
        // closing text.
        EXPECT_EQ(game::table_texts::kSelfDrawTitle, quorax_test::Utf8(table->BuildSeatTitle(2)));
    }

    TEST_F(TableViewsTest, TheFeeRuleIsAFixedFeeAboveAHundredElseAPercentRoundedHalfToEven)
    {
        // A rate above 100 is a fixed fee of the rate less 100, taken from every amount: 150 means
        // 50, so 0 becomes -50 and -20 becomes -70. A lower rate is a percentage of the winnings,
        // and amounts of zero or less stay as they are.
        struct Case { int32_t rate; std::vector<int32_t> amounts; std::vector<int32_t> paid; };
        for (const Case& c : std::vector<Case>{
                 { 150, { 100, 0, -20 }, { 50, -50, -70 } },
                 { 3, { 100, -20, 0 }, { 97, -20, 0 } },
                 { 50, { 3, 5 }, { 1, 3 } },  // fees 1.5 -> 2 and 2.5 -> 2
             })
        {
            Ref<Array<int32_t>> amounts = Array<int32_t>::New((int32_t)c.amounts.size());
            for (size_t i = 0; i < c.amounts.size(); ++i)
                amounts->at((int32_t)i) = c.amounts[i];
            // Half amounts go to the even neighbour: half of 5 is 2.5, which becomes a fee of 2
            // and leaves 3. Rounding halves up would take 3 and leave 2.
            Ref<Array<int32_t>> paid = MahjongTable::ApplyFeeAt(amounts, c.rate);
            for (size_t i = 0; i < c.paid.size(); ++i)
                EXPECT_EQ(c.paid[i], paid->at((int32_t)i)) << c.rate << " " << c.amounts[i];
        }
    }

    TEST_F(TableViewsTest, TheFeeRateIsTheFrozenPlayersNumberOfKindThree)
    {
        Ref<game::RequestApi> api = game::RequestApi::get_Instance();
        Ref<game::PlayerInfo> player = New<game::PlayerInfo>();
        player->UserId = 77;
        // State 4 with sub-state 1 gives play state 3, and ApplyFee uses that number as its rate,
        // here three percent.
        player->State = 4;
        player->SubState = 1;  // its play state, kind 3, is 3
        api->players->Add(player);
        // The fee looks at the result's own panel set and not at seatPanels. It is frozen, so the
        // player is found in the request list by the frozen id 77.
        table->resultPlayers = New<game::TileSeatBoard>();
        table->resultPlayers->frozen = true;
        table->resultPlayers->frozenPlayerId = 77;
        Ref<Array<int32_t>> amounts = Array<int32_t>::New(2);
        amounts->at(0) = 100;
        amounts->at(1) = -20;
        Ref<Array<int32_t>> paid = table->ApplyFee(amounts);
        // Three percent of 100 is 3, which leaves 97. The loss below pays nothing.
        EXPECT_EQ(97, paid->at(0));
        EXPECT_EQ(-20, paid->at(1));
        // The request object is shared by the whole program, so the list with player 77 is
        // replaced before the next test.
        api->players = New<game::RequestApi::PlayerList>();
    }

    TEST_F(TableViewsTest, ScoreFiguresAreTheFinalScoresLessTheHandScoresTimesTheMultiplier)
    {
        table->viewSeat = 0;
        // Position 1 is empty and the multiplier is 2. The hand scores are what the players
        // brought into the hand, and the final scores still have to be compared with them.
        Panels({ 10, kNobody, 30, 0 }, 2);
        SetValue(90 + 0, 50);  // slot of position 0
        SetValue(90 + 2, 20);  // position 2
        // Slots and positions differ here: the value in slot 1 belongs to position 3.
        SetValue(90 + 1, 7);   // position 3
        Ref<Array<int32_t>> deltas = table->GetScoreDeltas();
        // (50 - 10) * 2 = 80 for position 0, (20 - 30) * 2 = -20 for position 2 and (7 - 0) * 2 =
        // 14 for position 3. The empty position gives 0.
        EXPECT_EQ(80, deltas->at(0));
        EXPECT_EQ(0, deltas->at(1));
        EXPECT_EQ(-20, deltas->at(2));
        EXPECT_EQ(14, deltas->at(3));
        Ref<Array<int32_t>> finals = table->GetFinalScores();
        // The final figures are multiplied as well but nothing is taken off: 50 * 2 = 100 and 20 *
        // 2 = 40.
        EXPECT_EQ(100, finals->at(0));
        EXPECT_EQ(40, finals->at(2));
    }

    TEST_F(TableViewsTest, ResultKindTextsAreFixedForSevenKindsAndEmptyOtherwise)
    {
        std::vector<std::string> texts;
        for (int32_t kind : { -1, 0, 1, 2, 3, 4, 11 })
        {
            texts.push_back(quorax_test::Utf8(MahjongTable::GetResultKindText(kind)));
            EXPECT_FALSE(texts.back().empty()) << kind;
        }
        // Compares each text with the one before it, so two neighbouring kinds cannot share a
        // text.
        for (size_t i = 1; i < texts.size(); ++i)
            EXPECT_NE(texts[i - 1], texts[i]);
        // Kind 7 lies between the known kinds 4 and 11 and still has no text, so the kinds are
        // separate cases and not a range.
        EXPECT_EQ("", quorax_test::Utf8(MahjongTable::GetResultKindText(7)));
    }

    TEST_F(TableViewsTest, ReachedItemsAreLookedUpByIdNotByPlace)
    {
        table->variantValues = Array<int32_t>::New(3);
        // The values are ids, here out of order. An id serves as the index into both the texts and
        // the counts, and the order of the result follows this list.
        table->variantValues->at(0) = 4;
        table->variantValues->at(1) = 1;
        table->variantValues->at(2) = 2;
        table->variantTexts = Array<Ref<System::String>>::New(5);
        for (int32_t i = 0; i < 5; ++i)
            table->variantTexts->at(i) = Str(("t" + std::to_string(i)).c_str());
        table->result.detail.itemCounts->at(4) = 1;
        // A count above one still gives a single entry in the result, and id 1 with count 0 is
        // left out.
        table->result.detail.itemCounts->at(2) = 3;
        Ref<Array<Ref<System::String>>> reached = table->CollectReachedItems();
        ASSERT_EQ(2, reached->get_Length());
        // Id 4 stands at place 0. A lookup by place would have given "t0" here.
        EXPECT_EQ("t4", quorax_test::Utf8(reached->at(0)));
        EXPECT_EQ("t2", quorax_test::Utf8(reached->at(1)));
    }

    // [SECTION] Round views

    // The views the round operations reach: the clock, the action panel, the wild tile
    // display, the seat plates and the pointer.
    class RoundViewsTest : public TableViewsTest
    {
    protected:
        // Adds the parts a running round touches to the table built by the base fixture. Many are
        // empty arrays or bare objects, there so that a round operation finds something to walk or
        // set.
        void SetUp() override
        {
            TableViewsTest::SetUp();
            board->clockObject = Engine().CreateGameObject("Clock");
            // The clock starts hidden, so an active clock shows that a turn really started.
            board->clockObject->SetActive(false);
            board->clockDigits = New<game::DigitSet>();
            board->clockDigits->digits = Array<Ref<MorvaEngine::Texture>>::New(10);
            board->clockMaterials = Array<Ref<MorvaEngine::Material>>::New(2);
            for (int32_t i = 0; i < 2; ++i)
                board->clockMaterials->at(i) = New<MorvaEngine::Material>(Ref<MorvaEngine::Shader>());
            // No renderers, but not null: the clock can pass over them without drawing.
            board->clockRenderers = Array<Ref<MorvaEngine::Renderer>>::New(0);
            board->extraRenderers = Array<Ref<MorvaEngine::Renderer>>::New(0);
            board->pointer = Engine().CreateGameObject("Pointer")->get_transform();
            // A turn lights the board's seat lights.
            board->lightNormal = New<MorvaEngine::Material>();
            board->lightLit = New<MorvaEngine::Material>();
            board->directionLights = Array<Ref<MorvaEngine::Renderer>>::New(4);
            for (int32_t i = 0; i < 4; ++i)
                board->directionLights->at(i) = AddScript<MorvaEngine::Renderer>("Light");
            // A turn applies the view style to the board's meld rows.
            board->meldPositions = Array<MorvaEngine::Vector3>::New(4);
            board->meldPositionsAlt = Array<MorvaEngine::Vector3>::New(4);
            hud->actionPanel = AddScript<game::ActionPanel>("Actions");
            hud->actionPanel->table = table;
            hud->wildTile = AddScript<game::WildTileDisplay>("Wild");
            // Two numbers: index 0 shows the marker tile and index 1 the wild tile.
            hud->wildTile->numbers = Array<Ref<game::SpriteNumber>>::New(2);
            for (int32_t i = 0; i < 2; ++i)
            {
                hud->wildTile->numbers->at(i) = AddScript<game::SpriteNumber>("Number");
                hud->wildTile->numbers->at(i)->images = Array<Ref<MorvaEngine::UI::Image>>::New(2);
                for (int32_t k = 0; k < 2; ++k)
                    hud->wildTile->numbers->at(i)->images->at(k) = AddScript<MorvaEngine::UI::Image>("Digit");
            }
            hud->seatViews = AddScript<game::SeatInfoList>("Plates");
            // The plates reach the players through the table, so the list must know it before any
            // seat is bound.
            hud->seatViews->owner = table;
            hud->seatViews->views = Array<Ref<game::SeatInfoView>>::New(4);
            for (int32_t i = 0; i < 4; ++i)
            {
                Ref<game::SeatInfoView> view = AddScript<game::SeatInfoView>("Plate");
                view->root = Engine().CreateGameObject("PlateRoot");
                view->extraIconA = AddScript<game::SpriteNumber>("IconA");
                view->slotValueLabel = AddScript<game::TextLabel>("Slot");
                view->coinText = AddScript<MorvaEngine::UI::Text>("Coins");
                view->handScoreText = AddScript<MorvaEngine::UI::Text>("Hand");
                hud->seatViews->views->at(i) = view;
            }
            Ref<game::MahjongWallSide> side;
            // Four sides of 34 slots make up the 136 tiles of the wall.
            Round()->WallSides = Array<Ref<game::MahjongWallSide>>::New(4);
            for (int32_t i = 0; i < 4; ++i)
            {
                Round()->WallSides->at(i) = New<game::MahjongWallSide>();
                Round()->WallSides->at(i)->Slots = Array<int8_t>::New(34);
            }
            Round()->WallMode = 9;  // no break: the dealt marks start before the wall
            Round()->set_WildTiles(Array<int8_t>::New(2));
            Round()->get_WildTiles()->at(0) = 25;
            // No act tile, so a rebuild parks the pointer unless the test sets one.
            Round()->set_ActTile(-1);
            table->config.wildOptions = Array<uint8_t>::New(5);
            // Players sit at slots 0 and 2, and slots 1 and 3 are empty. Several tests below rely
            // on an empty slot whose plate is hidden when the seats are bound.
            Panels({ 0, kNobody, 0, kNobody }, 1);
        }
        // The codes are an event's kind followed by its arguments, as the table reads them from
        // the round.
        void SetCodes(std::vector<int32_t> codes)
        {
            Ref<Array<int32_t>> array = Array<int32_t>::New((int32_t)codes.size());
            for (size_t i = 0; i < codes.size(); ++i)
                array->at((int32_t)i) = codes[i];
            Round()->set_Codes(array);
        }
        static std::string TextOf(Ref<MorvaEngine::UI::Text> text) { return quorax_test::Utf8(text->get_text()); }
    };

    TEST_F(RoundViewsTest, ATurnOfAnotherWildRuleDoesNothingAndAnyRuleAlwaysRuns)
    {
        // The turn time is in milliseconds: 7000 becomes the 7 seconds the clock shows below.
        Round()->set_ShortValue(7000);
        table->StartTurn(3);  // every wild option 0: the rule is 0
        EXPECT_FALSE(board->clockObject->get_activeSelf());
        EXPECT_FALSE(table->styleLive);

        table->replayMode = MahjongTable::kReplayPlaying;
        table->replayIndex = 0;
        table->StartTurn(MahjongTable::kWildRuleAny);
        EXPECT_FALSE(table->styleLive);  // a replay at its first event starts no turn

        table->replayMode = MahjongTable::kReplayStopped;
        table->StartTurn(MahjongTable::kWildRuleAny);
        // Outside a replay the same call goes through, so it was the replay's first event that
        // held it back and not the rule.
        EXPECT_TRUE(board->clockObject->get_activeSelf());
        EXPECT_EQ(7, board->clockSeconds);
        EXPECT_TRUE(table->styleLive);
        // The flag is set back by hand, since it is still true from the turn before and the next
        // check would pass without a new turn.
        table->styleLive = false;
        table->StartTurn(0);
        EXPECT_TRUE(table->styleLive);
    }

    TEST_F(RoundViewsTest, ARebuildShowsTheWildTileUnlessTheTableHasNoneToShow)
    {
        struct Case { uint8_t wilds; uint8_t option; int32_t code; bool shown; };
        // With the first option set the tile is shown whatever the stage code. Without it, the
        // second option must be set and the stage code must be 0.
        for (const Case& c : std::vector<Case>{ { 0, 1, 0, true }, { 0, 1, 1, false }, { 0, 0, 0, false }, { 1, 0, 1, true } })
        {
            table->shownWild.clear();
            table->config.wildOptions->at(0) = c.wilds;
            table->config.wildOptions->at(1) = c.option;
            SetCodes({ MahjongTable::kEventStage, c.code });
            table->RebuildViews();
            // The whole list is compared with a single 25, so a shown case must also show the tile
            // just once. A case that is not shown asks only that the list be different.
            EXPECT_EQ(c.shown, table->shownWild == std::vector<int32_t>{ 25 }) << (int)c.wilds << (int)c.option << c.code;
        }
        // The dealer's plate carries icon A, the others not.
        Round()->set_BasePosition(2);
        table->RebuildViews();
        for (int32_t i = 0; i < 4; ++i)
            EXPECT_EQ(i == 2, hud->seatViews->views->at(i)->extraIconA->get_enabled()) << i;
        EXPECT_EQ(MorvaEngine::Vector3(100.0f, 0.0f, 0.0f), board->pointer->get_localPosition());
    }

    TEST_F(RoundViewsTest, ARebuildAfterTheDiceMarksTheDealtTilesOnWallSidesTheTableMakes)
    {
        // A round state as the board makes it (its four wall sides empty) at a four-seat
        // table with the dice thrown: the rebuild makes the sides and marks the deal on them.
        Round()->WallSides = Array<Ref<game::MahjongWallSide>>::New(4);
        Round()->WallMode = 0;
        Round()->set_DealerSeat(0);
        // The third die is 0, so the wall is broken by the sum or the split of just two dice.
        Ref<Array<int16_t>> dice = Array<int16_t>::New(3);
        dice->at(0) = 5;
        dice->at(1) = 2;
        dice->at(2) = 0;
        Round()->set_DiceValues(dice);
        // Derived values are cleared after the wall mode, the dealer and the dice have changed and
        // before the rebuild, so nothing worked out for the old round is used.
        Round()->ClearDerived();
        table->RebuildViews();
        int32_t marked = 0;
        for (int32_t side = 0; side < 4; ++side)
        {
            // These checks stop the test, because the loop below reads the side's slots and would
            // go through a null.
            ASSERT_NE(Round()->WallSides->at(side).Get(), nullptr) << side;
            ASSERT_EQ(Round()->WallSides->at(side)->Slots->get_Length(), 34) << side;
            for (int32_t slot = 0; slot < 34; ++slot)
                marked += Round()->WallSides->at(side)->Slots->at(slot) == -1 ? 1 : 0;
        }
        // A slot of -1 is a tile already dealt. 4 * 13 = 52 of the 136 slots are marked, with no
        // fourteenth tile for the dealer.
        EXPECT_EQ(marked, 4 * 13);  // thirteen tiles a seat
    }

    TEST_F(RoundViewsTest, ARebuildPointsAtTheActingSeatsLastDiscardOrAtNothingBeforeItsFirst)
    {
        // A return to the table on a seat's draw: the act tile is the drawn one and the seat
        // has thrown nothing yet; the pointer parks instead of reading before its discards.
        Round()->set_ActTile(27);
        Round()->set_ActPosition(1);
        table->RebuildViews();
        EXPECT_EQ(MorvaEngine::Vector3(100.0f, 0.0f, 0.0f), board->pointer->get_localPosition());
        // With two discards the pointer hovers over the second.
        Round()->get_SeatTiles()->at(1)->tableTiles->Add(21);
        Round()->get_SeatTiles()->at(1)->tableTiles->Add(22);
        // Two discards make index 1 the last one. Its piece is moved to a place of its own, so the
        // pointer can be seen to follow that piece.
        Piece(1, TileBoard::kDiscards, 1)->get_transform()->set_position(MorvaEngine::Vector3(4.0f, 0.0f, 5.0f));
        table->RebuildViews();
        // Only x and z are compared, as the pointer hovers above the tile and its height is its
        // own.
        EXPECT_FLOAT_EQ(4.0f, board->pointer->get_position().x);
        EXPECT_FLOAT_EQ(5.0f, board->pointer->get_position().z);
    }

    // The round's wild code is the marker's follower (the host turns the marker and sends its
    // follower as the wild tile): the display shows the marker turned, then the wild tile, each
    // as the tile face its sprite number loads by the code; -1 hides it.
    TEST_F(RoundViewsTest, TheWildTileDisplayShowsTheMarkerBeforeTheWildTile)
    {
        game::BundleManager::loadMode = 0;
        // Gives back a sprite that bears the name it was asked for, so the name on the image tells
        // which tile face was requested.
        game::BundleManager::resourceLoader = game::ResourceLoader::Create([](int32_t, Ref<System::String>, Ref<System::String>, Ref<System::String> sub) {
            return Ref<MorvaEngine::Object>::FromObject(fake_engine::NewEngineObject(ClassOf<MorvaEngine::Sprite>(), quorax_test::Utf8(sub).c_str()));
        });
        // A face counts as shown only when its image is enabled and has a sprite. A hidden number
        // therefore reads "-" even if an old sprite is still on it.
        auto Face = [&](int32_t number) {
            Ref<MorvaEngine::UI::Image> face = hud->wildTile->numbers->at(number)->images->at(game::SpriteNumber::kNumberImage);
            return face->get_enabled() && face->get_sprite().Get() != nullptr ? quorax_test::Utf8(face->get_sprite()->get_name()) : std::string("-");
        };
        struct Case { int8_t wild; const char* marker; const char* follower; };
        const Case cases[] = {
            { 19, "18", "19" },  // a number tile: the rank before it
            { 21, "29", "21" },  // a suit's first rank follows its ninth
            { 71, "74", "71" },  // the winds cycle
            { 77, "79", "77" },  // the dragons cycle
        };
        // The rebuild and the wall's break hand the display the round's first wild code (the
        // test above and the stage tests).
        for (const Case& c : cases)
        {
            Round()->get_WildTiles()->at(0) = c.wild;
            // Calls the base method by name. The display is what matters here, so the noting
            // override is passed over.
            table->MahjongTable::ShowWildTile(Round()->get_WildTiles()->at(0));
            EXPECT_TRUE(hud->wildTile->get_gameObject()->get_activeSelf()) << (int)c.wild;
            EXPECT_EQ(Face(0), c.marker) << (int)c.wild;
            EXPECT_EQ(Face(1), c.follower) << (int)c.wild;
        }
        table->MahjongTable::ShowWildTile(-1);
        EXPECT_FALSE(hud->wildTile->get_gameObject()->get_activeSelf());
        EXPECT_EQ(Face(0), "-");
        EXPECT_EQ(Face(1), "-");
        // The loader is static, so it is taken out again before the test ends.
        game::BundleManager::resourceLoader = nullptr;
        // A hub without the display: the wild table's rebuild raised there and its deal stopped.
        hud->wildTile = nullptr;
        // Without a display the call must come back quietly, as a rebuild has more work to do
        // after it.
        EXPECT_NO_THROW(table->MahjongTable::ShowWildTile(19));
    }

    TEST_F(RoundViewsTest, TheColourCycleWrapsAroundTheScenesList)
    {
        board->scene->material = New<MorvaEngine::Material>(Ref<MorvaEngine::Shader>());
        board->scene->colors = Array<MorvaEngine::Color>::New(3);
        // Red tells the three colours apart: 0.1, 0.2 and 0.3 for indexes 0, 1 and 2.
        for (int32_t i = 0; i < 3; ++i)
            board->scene->colors->at(i) = MorvaEngine::Color(0.1f * (float)(i + 1), 0.0f, 0.0f, 1.0f);
        std::vector<int32_t> seen;
        for (int32_t step = 0; step < 4; ++step)
        {
            table->CycleColor();
            seen.push_back(table->colorIndex);
            EXPECT_FLOAT_EQ(0.1f * (float)(table->colorIndex + 1),
                            board->scene->material->GetColor(Str(game::table_texts::kTableColorProperty)).r);
        }
        // The first step already leaves index 0. After index 2 comes (2 + 1) mod 3 = 0.
        EXPECT_EQ((std::vector<int32_t>{ 1, 2, 0, 1 }), seen);
    }

    TEST_F(RoundViewsTest, SeatNumbersReachThePlateOfTheirSlot)
    {
        Ref<game::SeatInfoView> plate = hud->seatViews->views->at(2);
        Ref<game::SeatPlayer> player = table->seatPanels->seats->at(2);
        // Written straight to the player, so no callback runs and the plate does not know of it
        // until a number event arrives.
        player->coins = 40;
        // The slot label builds its characters as UI elements.
        Engine().transformClass = ClassOf<MorvaEngine::RectTransform>();
        table->OnSeatNumber(2, game::SeatPlayer::kCodeSlotValue, 3);
        Engine().transformClass = nullptr;
        EXPECT_EQ(std::string(game::table_texts::kSlotPrefix) + "3", quorax_test::Utf8(plate->slotValueLabel->get_Tag()));
        // The event carries 0 but the plate shows 40: for this code the number is read from the
        // player and the argument does not count.
        table->OnSeatNumber(2, game::SeatPlayer::kCodeCoins, 0);
        EXPECT_EQ("40", TextOf(plate->coinText));
        player->coins = 55;
        // For the hand score the argument is shown, and the coins are brought up to date in the
        // same step, here from 40 to 55.
        table->OnSeatNumber(2, game::SeatPlayer::kCodeHandScore, 12);
        EXPECT_EQ("12", TextOf(plate->handScoreText));
        EXPECT_EQ("55", TextOf(plate->coinText));
        // Codes 1 and 4 leave the plate as it is.
        player->coins = 70;
        table->OnSeatNumber(2, game::SeatPlayer::kCodeMarkD, 1);
        table->OnSeatNumber(2, game::SeatPlayer::kCodeLevel, 9);
        EXPECT_EQ("55", TextOf(plate->coinText));
        EXPECT_EQ("12", TextOf(plate->handScoreText));
        // A new player binds the plate: an empty seat hides it.
        plate->root->SetActive(true);
        // The argument 5 does not decide what is shown. The plate is bound to the player at the
        // slot, who was not given a user here, so it counts as empty.
        table->OnSeatNumber(2, game::SeatPlayer::kCodeUserId, 5);
        EXPECT_FALSE(plate->root->get_activeSelf());

        // A slot above 3 is logged, then ends at the plate lookup.
        EXPECT_TRUE(Raises<System::IndexOutOfRangeException>([&] { table->OnSeatNumber(4, game::SeatPlayer::kCodeSlotValue, 1); }));
    }

    TEST_F(RoundViewsTest, ANicknameChangeShowsOnThePlateOfItsSlotAndOtherTextsChangeNothing)
    {
        for (int32_t i = 0; i < 4; ++i)
        {
            hud->seatViews->views->at(i)->nameText = AddScript<MorvaEngine::UI::Text>("Name");
            // Gives all the plates the same old name, so a plate that was not meant to change can
            // be recognised.
            hud->seatViews->views->at(i)->nameText->set_text(Str("old"));
        }
        Ref<game::SeatPlayer> player = table->seatPanels->seats->at(2);
        // The panel set was built by hand, so the way from its text callback to the table is wired
        // up here.
        table->seatPanels->onSeatText = game::TileSeatBoard::TextCallback::Create([&](int32_t slot, int32_t code, Ref<System::String> text) {
            table->OnSeatText(slot, code, text);
        });
        // Goes the whole way: the player tells its owner, the owner's callback calls OnSeatText,
        // and the table sets the plate of slot 2.
        player->SetNickname(Str("Mei"));
        EXPECT_EQ("Mei", TextOf(hud->seatViews->views->at(2)->nameText));
        EXPECT_EQ("old", TextOf(hud->seatViews->views->at(0)->nameText));
        // Another text code and a slot below 0 are both ignored without a change to any plate.
        table->OnSeatText(2, game::SeatPlayer::kCodeNickname + 1, Str("other"));
        table->OnSeatText(-1, game::SeatPlayer::kCodeNickname, Str("nobody"));
        EXPECT_EQ("Mei", TextOf(hud->seatViews->views->at(2)->nameText));
        // A slot above 3 is logged and changes no plate; a plate missing from the list is skipped.
        {
            GameLogCapture capture;
            table->OnSeatText(4, game::SeatPlayer::kCodeNickname, Str("far"));
            EXPECT_TRUE(capture.Contains(std::string(game::table_texts::kSeatSlotLog) + "4"));
        }
        hud->seatViews->views->at(3) = nullptr;
        table->OnSeatText(3, game::SeatPlayer::kCodeNickname, Str("gone"));
        // Stops before slot 3, whose plate was taken out of the list above.
        for (int32_t i = 0; i < 3; ++i)
            EXPECT_NE("far", TextOf(hud->seatViews->views->at(i)->nameText)) << i;
    }

    TEST_F(RoundViewsTest, SeatScoresAreKeptOnlyWhileTracking)
    {
        // Tracking is off, so the score is dropped rather than kept for later: after it is
        // switched on, two more calls give 10 and not 15.
        table->AddSeatScore(true, 0, 5);
        EXPECT_EQ(0, table->seatPanels->seats->at(0)->get_handScore());
        table->set_ScoreTracking(true);
        table->AddSeatScore(true, 0, 5);
        table->AddSeatScore(true, 0, 5);
        EXPECT_EQ(10, table->seatPanels->seats->at(0)->get_handScore());
        // The first argument chooses between adding and setting. With false the 10 is replaced by
        // 3.
        table->AddSeatScore(false, 0, 3);
        EXPECT_EQ(3, table->seatPanels->seats->at(0)->get_handScore());
        // The empty slot must be passed over without an error.
        table->AddSeatScore(true, 1, 3);  // no player there
        Ref<Array<int32_t>> values = Array<int32_t>::New(4);
        values->at(2) = 8;
        // True adds here too: slot 2 goes from 0 to 8, and slot 0 gets 0 more and keeps its 3.
        // Setting the scores would have made slot 0 zero.
        table->SetSeatScores(true, values);
        EXPECT_EQ(8, table->seatPanels->seats->at(2)->get_handScore());
        EXPECT_EQ(3, table->seatPanels->seats->at(0)->get_handScore());
    }

    TEST_F(RoundViewsTest, TheResultPanelOpensOnTheWinnersPositionOrTheBottomForADraw)
    {
        Ref<NotingResultPanel> panel = AddScript<NotingResultPanel>("Result");
        // Starts hidden, so the check below shows that opening the panel also activates it.
        panel->get_gameObject()->SetActive(false);
        hud->resultPanel = panel;
        table->viewSeat = 0;
        table->resultPlayers = table->seatPanels;
        table->result.winnerSeat = 1;  // shown at position 3
        table->result.winTile = 200;
        Round()->set_BasePosition(2);
        table->resultState = MahjongTable::kResultWinShown;
        table->ShowResultPanel();
        EXPECT_TRUE(panel->get_gameObject()->get_activeSelf());
        EXPECT_TRUE(panel->shownTiles.Get() == Tiles(3).Get());
        // 200 - 256 = -56, because Display takes the tile as a signed byte.
        EXPECT_EQ(-56, panel->shownWinTile);  // the tile as a signed byte
        EXPECT_EQ(2, panel->shownBase);
        EXPECT_FALSE(panel->shownNoWinner);
        EXPECT_EQ(1, panel->shownWinner);
        EXPECT_TRUE(panel->shownPlayers.Get() == table->seatPanels.Get());

        // The winner's seat is still 1 in the result. The state alone makes this a draw, so the
        // panel gets the bottom position's tiles.
        table->resultState = MahjongTable::kResultNoWinShown;
        table->ShowResultPanel();
        EXPECT_TRUE(panel->shownTiles.Get() == Tiles(0).Get());
        EXPECT_TRUE(panel->shownNoWinner);
    }

    TEST_F(RoundViewsTest, ClearingTheWallMarksEverySegmentTakenAndRefreshesTheWalls)
    {
        for (int32_t p = 0; p < 4; ++p)
        {
            Tiles(p)->wallSegment = Array<int8_t>::New(34);
            // One real tile in the middle of the segment, so clearing has something to overwrite
            // besides the starting zeros.
            Tiles(p)->wallSegment->at(5) = 17;
        }
        table->ClearWallSegments();
        for (int32_t p = 0; p < 4; ++p)
            for (int32_t i = 0; i < 34; ++i)
                ASSERT_EQ(static_cast<int8_t>(game::SeatTiles::kNoTile), Tiles(p)->wallSegment->at(i)) << p << "," << i;
    }

    TEST_F(RoundViewsTest, AtTheEndTheHandsNotLaidDownStandFaceUpAndTheWallEmpties)
    {
        // This hand has already been laid down, so the reveal must leave its pieces where they
        // are.
        board->get_Seats()->at(1)->tilted = true;
        const MorvaEngine::Vector3 lifted(0.0f, 0.5f, 0.0f);
        for (int32_t p = 0; p < 4; ++p)
        {
            // A visible wall piece for each seat, the laid-down one included: the walls are
            // emptied for all four.
            Piece(p, TileBoard::kWall, 0)->value = 30;
            // Raises one hand piece by half a unit, like a tile picked by the user, so a return to
            // rest can be seen.
            Piece(p, TileBoard::kHand, 1)->get_transform()->set_localPosition(lifted);
        }
        table->pickEnabled = true;
        table->RevealHandsAtEnd();
        EXPECT_FALSE(table->pickEnabled);
        for (int32_t p = 0; p < 4; ++p)
        {
            EXPECT_EQ(PieceView::kNone, Piece(p, TileBoard::kWall, 0)->value) << p;
            // Standing hands are set back at rest before they tip; the laid-down one stays.
            EXPECT_EQ(p == 1, Piece(p, TileBoard::kHand, 1)->get_transform()->get_localPosition() == lifted) << p;
        }
    }

    TEST_F(RoundViewsTest, AnIndexTextThatIsNoNumberOrOutsideThePhrasesShowsNothing)
    {
        game::NoticeService::get_ShownTexts()->Clear();
        // The last text is a valid 32-bit number, so it gets through the reading and has to be
        // stopped by the range check. 13 is the first index past the phrases.
        for (const char* text : { "two", "", "13", "-1", "2147483647" })
            table->ShowTextByIndex(Str(text));
        EXPECT_EQ(game::NoticeService::get_ShownTexts()->get_Count(), 0);
        table->ShowTextByIndex(Str("12"));
        ASSERT_EQ(game::NoticeService::get_ShownTexts()->get_Count(), 1);
        EXPECT_EQ(Utf8(game::NoticeService::get_ShownTexts()->get_Item(0)), Utf8(table->variantTexts->at(12)));
    }

    TEST_F(RoundViewsTest, ThePanelSwitchShowsOneObjectOfThePair)
    {
        hud->panelPair = Array<Ref<MorvaEngine::GameObject>>::New(2);
        hud->panelPair->at(0) = Engine().CreateGameObject("First");
        hud->panelPair->at(1) = Engine().CreateGameObject("Second");
        // The switch is used as an index into the pair: true shows object 1 and hides object 0,
        // and false does the opposite.
        table->SetPanelSwitch(true);
        EXPECT_TRUE(table->get_PanelSwitch());
        EXPECT_FALSE(hud->panelPair->at(0)->get_activeSelf());
        EXPECT_TRUE(hud->panelPair->at(1)->get_activeSelf());
        table->SetPanelSwitch(false);
        EXPECT_TRUE(hud->panelPair->at(0)->get_activeSelf());
        EXPECT_FALSE(hud->panelPair->at(1)->get_activeSelf());
    }

    TEST_F(RoundViewsTest, TheHudNumberShowsTheActingTileOnlyWithTheFirstSwitchOn)
    {
        hud->seatNumbers = AddScript<game::NumberRow>("Numbers");
        hud->seatNumbers->Digits = Array<Ref<game::SpriteNumber>>::New(3);
        for (int32_t i = 0; i < 3; ++i)
        {
            Ref<game::SpriteNumber> digit = AddScript<game::SpriteNumber>("Digit");
            digit->images = Array<Ref<MorvaEngine::UI::Image>>::New(2);
            for (int32_t k = 0; k < 2; ++k)
                digit->images->at(k) = AddScript<MorvaEngine::UI::Image>("Image");
            hud->seatNumbers->Digits->at(i) = digit;
        }
        // Images start out enabled, so a call that does nothing leaves all three shown. This is
        // how the first check tells "untouched" from "hidden".
        auto shown = [&](int32_t i) { return hud->seatNumbers->Digits->at(i)->images->at(0)->get_enabled(); };
        Ref<game::TableSettings> settings = MahjongTable::DefaultSettings();
        settings->firstSwitch = false;
        table->set_Settings(settings);
        Round()->set_ActTile(23);
        table->ShowHudNumber(2);
        EXPECT_TRUE(shown(0) && shown(1) && shown(2));  // untouched
        // The table holds this same settings object, so the change takes effect without setting it
        // again.
        settings->firstSwitch = true;
        table->ShowHudNumber(2);
        EXPECT_FALSE(shown(0));
        // Position 2 lights the digit at index 1, one below the position, and the other two are
        // hidden.
        EXPECT_TRUE(shown(1));
        EXPECT_FALSE(shown(2));
    }

    TEST_F(RoundViewsTest, ClearingTheTableStopsTheTurnAndClearsTheMarks)
    {
        hud->quickBar = Engine().CreateGameObject("QuickBar");
        hud->seatNumbers = AddScript<game::NumberRow>("Numbers");
        table->seatPanels->frozenPlayerCount = 4;
        // The player at slot 0 gets two marks by hand, and the last two checks look for them after
        // the clearing.
        Ref<game::SeatPlayer> player = table->seatPanels->seats->at(0);
        player->markA = true;
        player->markB = true;
        board->clockObject->SetActive(true);
        table->styleLive = true;
        table->promptSwitch = true;
        table->ClearTableViews();
        EXPECT_FALSE(table->styleLive);
        EXPECT_FALSE(table->promptSwitch);
        EXPECT_FALSE(board->clockObject->get_activeSelf());
        EXPECT_FALSE(hud->quickBar->get_activeSelf());
        // The pointer is moved off the table to x = 100, the same parking place a rebuild uses
        // when there is no discard to point at.
        EXPECT_EQ(MorvaEngine::Vector3(100.0f, 0.0f, 0.0f), board->pointer->get_localPosition());
        EXPECT_FALSE(player->get_markA());
        EXPECT_FALSE(player->get_markB());
    }

    TEST_F(RoundViewsTest, RoomStagesResetWaitOrRefreshTheSeats)
    {
        table->tableState = 0;
        table->OnRoomStage(2);
        // Stage 2 moves the table from state 0 to state 3.
        EXPECT_EQ(3, table->tableState);
        table->OnRoomStage(100);
        EXPECT_EQ(std::vector<bool>{ true }, table->waits);
        table->OnRoomStage(7);
        // Stage 7 is not handled: neither the state nor the list of waits changes.
        EXPECT_EQ(3, table->tableState);
        EXPECT_EQ(1u, table->waits.size());
        // Stage 0 while a hand is played binds the plates again: the empty slot's plate hides.
        Ref<game::SeatInfoView> empty = hud->seatViews->views->at(1);
        // Shown by hand, as binding the plates would hide it. Its state afterwards tells whether
        // the binding took place.
        empty->root->SetActive(true);
        table->OnRoomStage(0);
        EXPECT_TRUE(empty->root->get_activeSelf());
        table->isPlaying = true;
        table->OnRoomStage(0);
        EXPECT_FALSE(empty->root->get_activeSelf());
    }

    TEST_F(RoundViewsTest, AUserWithoutASeatIsReportedOnceTheGameIsThere)
    {
        Ref<game::RequestApi> api = game::RequestApi::get_Instance();
        Ref<game::PlayerInfo> me = New<game::PlayerInfo>();
        me->UserId = 88;
        // -1 stands for no seat. It becomes 2 further down, which counts as seated.
        me->Attr0 = -1;
        api->players->Add(me);
        api->myPlayer = me;
        table->CheckPlaced(false);  // no tile game yet
        EXPECT_EQ(0, table->notPlaced);
        game::TileGameBase::Register(New<game::TileGameVariant>());
        // With true the missing seat is not reported, although the tile game is now there and the
        // user has no seat.
        table->CheckPlaced(true);
        EXPECT_EQ(0, table->notPlaced);
        table->CheckPlaced(false);
        EXPECT_EQ(1, table->notPlaced);
        me->Attr0 = 2;
        table->CheckPlaced(false);
        EXPECT_EQ(1, table->notPlaced);
        table->awaitingPlace = true;  // an answer is awaited: reported whatever the seat
        table->CheckPlaced(false);
        EXPECT_EQ(2, table->notPlaced);
        // Reporting uses up the awaited answer, so a further check goes by the seat again.
        EXPECT_FALSE(table->awaitingPlace);
        // The current game and the request object's lists are shared by the whole program and are
        // put back for the next test.
        game::GameBase::SetCurrent(nullptr);
        api->players = New<game::RequestApi::PlayerList>();
        api->myPlayer = nullptr;
    }

    TEST_F(RoundViewsTest, ANewSeatPanelSetTakesTheReplaysPlayerCountAndReportsToTheTable)
    {
        Ref<game::RequestApi> api = game::RequestApi::get_Instance();
        Ref<game::PlayerInfo> me = New<game::PlayerInfo>();
        me->UserId = 88;
        api->myPlayer = me;
        game::MahjongGame::SetCurrent(New<game::MahjongGame>());
        // Cleared beforehand, so the cells found after InitSeatPanels must have been made by that
        // call.
        MahjongTable::s_WallCells = nullptr;
        // A seated user of a four-member room: four seats.
        game::SessionController::Instance = New<game::SessionController>();
        game::SessionController::Instance->set_IsSeated(true);
        game::ResumeState::get_Instance()->useFirstRoom = true;
        Ref<game::RoomInfo> room = New<game::RoomInfo>();
        // The room has four members, but the replay's own count of 2, set below, has to win.
        room->Members = Array<Ref<game::RoomMember>>::New(4);
        game::RoomSession::get_Instance()->CurrentRoom = room;
        table->replayMode = MahjongTable::kReplayPlaying;
        table->config.playerCount = 2;
        table->mySeat = 0;
        table->InitSeatPanels(false);
        EXPECT_EQ(2, game::SeatUtil::get_playerCount());
        ASSERT_TRUE(table->seatPanels.Get() != nullptr);
        EXPECT_TRUE(table->seatPanels->wallFlag);
        ASSERT_TRUE(MahjongTable::s_WallCells.Get() != nullptr);  // the set has players
        // The set's number callback reaches the plates.
        table->seatPanels->onSeatValue->Invoke(0, game::SeatPlayer::kCodeHandScore, 5);
        EXPECT_EQ("5", TextOf(hud->seatViews->views->at(0)->handScoreText));
        // And its text callback.
        hud->seatViews->views->at(0)->nameText = AddScript<MorvaEngine::UI::Text>("Name");
        table->seatPanels->onSeatText->Invoke(0, game::SeatPlayer::kCodeNickname, Str("Lin"));
        EXPECT_EQ("Lin", TextOf(hud->seatViews->views->at(0)->nameText));
        game::MahjongGame::SetCurrent(nullptr);
        MahjongTable::s_WallCells = nullptr;
        api->myPlayer = nullptr;
        game::SessionController::Instance = nullptr;
        game::ResumeState::get_Instance()->useFirstRoom = false;
        game::RoomSession::get_Instance()->CurrentRoom = nullptr;
    }

    TEST_F(RoundViewsTest, SeatResultsShowEachPlayersLabelWithItsImagesAndAmount)
    {
        auto number = [&]() {
            Ref<game::SpriteNumber> n = AddScript<game::SpriteNumber>("Number");
            n->images = Array<Ref<MorvaEngine::UI::Image>>::New(2);
            for (int32_t k = 0; k < 2; ++k)
                n->images->at(k) = AddScript<MorvaEngine::UI::Image>("Image");
            return n;
        };
        hud->effects = AddScript<game::TableEffects>("Effects");
        hud->effects->scoreLabels = Array<Ref<game::SeatScoreLabel>>::New(4);
        Ref<Array<Ref<MorvaEngine::Sprite>>> sprites = Array<Ref<MorvaEngine::Sprite>>::New(3);
        // All three sprites have the same name, so the checks below compare the objects and not
        // the names.
        for (int32_t i = 0; i < 3; ++i)
            sprites->at(i) = Ref<MorvaEngine::Sprite>::FromObject(fake_engine::NewEngineObject(ClassOf<MorvaEngine::Sprite>(), "s"));
        for (int32_t slot = 0; slot < 4; ++slot)
        {
            Ref<game::SeatScoreLabel> label = AddScript<game::SeatScoreLabel>("Label");
            label->get_gameObject()->SetActive(false);
            label->images = Array<Ref<MorvaEngine::UI::Image>>::New(2);
            for (int32_t k = 0; k < 2; ++k)
                label->images->at(k) = AddScript<MorvaEngine::UI::Image>("Image");
            label->sprites = sprites;
            label->number = number();
            // Each label has two numbers, one for amounts from zero up and one for negative
            // amounts, and just one of them is shown.
            label->negativeNumber = number();
            hud->effects->scoreLabels->at(slot) = label;
        }
        table->ShowSeatResults();  // players at slots 0 and 2
        Ref<game::SeatScoreLabel> first = hud->effects->scoreLabels->at(0), third = hud->effects->scoreLabels->at(2);
        // Slot 1 has no player, so its label stays hidden.
        EXPECT_FALSE(hud->effects->scoreLabels->at(1)->get_gameObject()->get_activeSelf());
        ASSERT_TRUE(first->get_gameObject()->get_activeSelf());
        // Slot 0 gets image 0 mod 2 = 0 from the first query and image 2 from the second, each an
        // index into the shared sprites.
        EXPECT_TRUE(first->images->at(0)->get_sprite().Get() == sprites->at(0).Get());
        EXPECT_TRUE(first->images->at(1)->get_sprite().Get() == sprites->at(2).Get());
        EXPECT_FALSE(first->number->images->at(0)->get_enabled());  // -15: the negative look
        EXPECT_TRUE(first->negativeNumber->images->at(0)->get_enabled());
        EXPECT_TRUE(third->number->images->at(0)->get_enabled());  // 5
        EXPECT_FALSE(third->negativeNumber->images->at(0)->get_enabled());
        table->HideSeatResults();
        EXPECT_FALSE(first->get_gameObject()->get_activeSelf());
        EXPECT_FALSE(third->get_gameObject()->get_activeSelf());
    }

    // [SECTION] The room file and leaving

    class RoomViewsTest : public RoundViewsTest
    {
    protected:
        void SetUp() override
        {
            RoundViewsTest::SetUp();
            fake_engine::SettingsFakes::Get().Install();
            // A writable array, as mkdtemp replaces the six X characters in place. The folder it
            // makes is new for each test, so no room file is left over from another one.
            char pattern[] = "/tmp/morva-table-views-XXXXXX";
            folder = mkdtemp(pattern);
            // The table asks the application for its data path and gets this folder, so the room
            // file is written here and goes away with the folder.
            fake_engine::Recorder().SetObjectResult("MorvaEngine.Application::get_persistentDataPath()", Str(folder.c_str()).Get());
            game::SessionController::Instance = New<game::SessionController>();
            room = New<game::RoomInfo>();
            room->RoomNumber = Str("123456");
            room->StartTime = System::DateTime(2026, 12, 30);
            room->FinishedRounds = 3;
            // The owner has the same id as the user set below, so the user owns the room unless a
            // test changes one of them.
            room->OwnerId = 501;
            room->Rules = New<game::RoomRule>();
            room->Rules->TotalRounds = 8;
            game::RoomSession::get_Instance()->CurrentRoom = room;
            api = game::RequestApi::get_Instance();
            // The user id is kept in a shared object, so the old one is saved here and put back in
            // TearDown.
            savedUser = api->get_UserId();
            api->set_UserId(501);
        }
        void TearDown() override
        {
            game::SessionController::Instance = nullptr;
            game::RoomSession::get_Instance()->CurrentRoom = nullptr;
            api->set_CurrentTable(nullptr);
            api->set_UserId(savedUser);
            std::filesystem::remove_all(folder);
            RoundViewsTest::TearDown();
        }
        void Seated(bool seated) { game::SessionController::Instance->set_IsSeated(seated); }
        // Reads the file anew at each call. A file that does not exist gives an empty list.
        std::vector<std::string> FileLines()
        {
            std::ifstream in(folder + game::table_texts::kRoomFileName);
            std::vector<std::string> out;
            for (std::string line; std::getline(in, line);)
                out.push_back(line);
            return out;
        }
        // The box the leave opened (the wide panel, mode 2): its key and title; "" for none.
        std::string OpenedBox()
        {
            Ref<game::PanelRecord> record = game::PanelRegistry::Find(Str(game::GameUi::kSecondBoxPanel));
            // No record means the leave opened no box, and "" is the expected text for that case.
            if (record.Get() == nullptr)
                return "";
            Ref<game::MessageBoxArgs> args = Cast<game::MessageBoxArgs>(record->Payload);
            return quorax_test::Utf8(args->boxId) + "|" + quorax_test::Utf8(args->title);
        }

        std::string folder;
        Ref<game::RoomInfo> room;
        Ref<game::RequestApi> api;
        int32_t savedUser = 0;
    };

    TEST_F(RoomViewsTest, TheRoomFileKeepsOnlyTheCurrentRoomsLine)
    {
        {
            std::ofstream out(folder + game::table_texts::kRoomFileName);
            // Another room's line: number 999999, date 20261201 and seven rounds. The inner block
            // closes the file before the table reads it.
            out << "99999920261201=7\n";
        }
        table->SaveRoomProgress();  // not seated: nothing
        EXPECT_EQ((std::vector<std::string>{ "99999920261201=7" }), FileLines());

        Seated(true);
        table->SaveRoomProgress();
        // The key is the room number followed by the start date as year, month and day, and the
        // value is the number of finished rounds. The other room's line is gone, so the file is
        // written anew rather than added to.
        EXPECT_EQ((std::vector<std::string>{ "12345620261230=3" }), FileLines());
        EXPECT_TRUE(game::ResumeState::get_Instance()->Busy);
        room->FinishedRounds = 4;
        table->SaveRoomProgress();
        // The same key with a higher count replaces its line, so there are not two lines for one
        // room.
        EXPECT_EQ((std::vector<std::string>{ "12345620261230=4" }), FileLines());
        room->RoomNumber = Str("654321");
        table->SaveRoomProgress();
        EXPECT_EQ((std::vector<std::string>{ "65432120261230=4" }), FileLines());
        // The resume state is shared, and saving left it busy, so it is set back for the tests
        // that follow.
        game::ResumeState::get_Instance()->Busy = false;
    }

    TEST_F(RoomViewsTest, AFileErrorIsLoggedNotRaised)
    {
        Seated(true);
        // Seated without a room: the save has nothing to read its key from. It must log one error
        // and return, as the game goes on after it.
        game::RoomSession::get_Instance()->CurrentRoom = nullptr;
        table->SaveRoomProgress();
        EXPECT_EQ(1, ErrorLines());
    }

    TEST_F(RoomViewsTest, LeavingChoosesItsBoxByTheRoomsState)
    {
        using namespace game::app_texts;
        using namespace game::table_texts;
        Ref<game::GameBase> current = New<game::GameBase>();
        struct Case
        {
            const char* name;
            bool seated;
            int32_t finished;
            int32_t flagA;
            int32_t flagB;
            int32_t owner;
            bool playing;
            std::string box;
        };
        const std::string leave = kBoxKeys[kKeyLeave];
        const std::string reply = kBoxKeys[kKeyTableReply];
        // The first flag counts like a round under way and leads to the reply box. The second flag
        // gives the owner the title a member gets. With 8 of 8 rounds finished no box opens at
        // all, and without a seat the playing flag decides.
        for (const Case& c : std::vector<Case>{
                 { "owner, not begun", true, 0, 0, 0, 501, false, leave + "|" + kLeaveTitleA },
                 { "member, not begun", true, 0, 0, 0, 600, false, leave + "|" + kLeaveTitleB },
                 { "owner, second flag", true, 0, 0, 1, 501, false, leave + "|" + kLeaveTitleB },
                 { "first flag", true, 0, 1, 0, 501, false, reply + "|" + kLeaveTitleC },
                 { "under way", true, 3, 0, 0, 501, false, reply + "|" + kLeaveTitleC },
                 { "every hand played", true, 8, 0, 0, 501, false, "" },
                 { "not seated, playing", false, 3, 0, 0, 501, true, leave + "|" + kLeaveTitleD },
             })
        {
            // Forgets the panels of the case before, or OpenedBox could find an old box and report
            // it for this one.
            ForgetPanels();
            // Set again for each case, so none depends on what the leave before it did with the
            // current table.
            api->set_CurrentTable(current);
            Seated(c.seated);
            room->FinishedRounds = c.finished;
            room->RoomValueA = c.flagA;
            room->RoomValueB = c.flagB;
            room->OwnerId = c.owner;
            table->isPlaying = c.playing;
            table->LeaveTable();
            EXPECT_EQ(c.box, OpenedBox()) << c.name;
        }
    }

    TEST_F(RoomViewsTest, LeavingElsewhereGoesToTheLobbyInAReplayOrLeavesByTheTableState)
    {
        // Neither a current table nor a seat is set in this test, so LeaveTable goes past the
        // room's boxes.
        table->replayMode = MahjongTable::kReplayPlaying;
        table->LeaveTable();
        EXPECT_EQ(1, api->get_SceneIndex());
        table->replayMode = MahjongTable::kReplayStopped;

        Ref<game::PlayerInfo> me = New<game::PlayerInfo>();
        me->UserId = 501;
        api->players->Add(me);
        api->myPlayer = me;
        struct Case { int32_t state; int32_t subState; int32_t code; };
        // The exit code is the user's play state: state 4 with sub-state 0 gives 2, and state 3
        // with sub-state 0 gives 1.
        for (const Case& c : std::vector<Case>{ { 4, 0, 2 }, { 3, 0, 1 } })  // play states 2 and 1
        {
            me->State = c.state;
            me->SubState = c.subState;
            // A new capture for each case, so a line from the case before cannot satisfy this one.
            // Inside the loop the name hides the fixture's own log.
            GameLogCapture log;
            table->LeaveTable();
            EXPECT_TRUE(log.Contains("Exit code " + std::to_string(c.code))) << c.state;
        }
        api->players = New<game::RequestApi::PlayerList>();
        api->myPlayer = nullptr;
    }
}
