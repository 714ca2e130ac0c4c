// The tile board's tints: the highlight of a code, the wild tint by seat and by game kind,
// the lift of the selected own tile with its pick sound, and the hand order with the wild
// tiles last.
#include "Game/Common/Tests/Support/CardRig.h"

#include <algorithm>
#include <string>
#include <vector>

#include "Game/Common/CardMesh.h"
#include "Game/Common/GameSound.h"
#include "Game/Common/PieceGroupSet.h"
#include "Game/Common/SeatTiles.h"
#include "Game/Common/baseFun/BaseFun.h"
#include "Game/Common/debug/LevelLog.h"
#include "Game/Games/Common/Mahjong/BoardTexts.h"
#include "Game/Games/Common/Mahjong/TileBoard.h"
#include "Game/Common/PieceGroup.h"
#include "Game/Games/Common/Mahjong/SeatPlayer.h"
#include "Game/Games/Common/Mahjong/MahjongTable.h"
#include "Game/Games/Common/Mahjong/TableController.h"
#include "Game/Games/Mahjong136/Tests/LevelLogLines.h"
#include "Game/Common/SeatUtil.h"
#include "Game/Games/Common/Mahjong/TileSeatBoard.h"
#include "Game/Common/MahjongRoundState.h"
#include "Managed/Api/Rendering/Renderer.h"
#include "Platform/ClassLibrary/Collections/List.h"

namespace tile_board_tints_tests
{
    using namespace game_test;
    using game::PieceGroup;
    using game::PieceView;
    using game::TileBoard;
    using MorvaEngine::Color;
    using MorvaEngine::Vector3;
    using Codes = std::vector<int8_t>;

    // Three distinct colours make a write visible. White is what an unmatched piece is painted,
    // while the other two become the board's highlight and wild colours in SetUp. Those two also
    // serve as a background paint, so a piece that keeps its background was not touched.
    const Color kWhite { 1.0f, 1.0f, 1.0f, 1.0f };
    const Color kLit { 1.0f, 0.0f, 0.0f, 1.0f };
    const Color kWild { 0.0f, 1.0f, 0.0f, 1.0f };
    // The size of each seat's hand group. SetHand reads this many values, so its lists need at
    // least four codes.
    constexpr int32_t kHandPieces = 4;

    bool Same(Color a, Color b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }

    // Copies the codes in order into a managed array, the form in which the board takes its wild
    // codes. An empty list gives an array of length zero, which is not the null array that one
    // test passes.
    Ref<Array<int8_t>> Bytes(Codes codes)
    {
        Ref<Array<int8_t>> bytes = Array<int8_t>::New((int32_t)codes.size());
        for (size_t i = 0; i < codes.size(); ++i)
            bytes->at((int32_t)i) = codes[i];
        return bytes;
    }

    Codes CodesOf(Ref<System::Collections::Generic::List<int8_t>> list)
    {
        Codes out;
        for (int32_t i = 0; i < list->get_Count(); ++i)
            out.push_back(list->get_Item(i));
        return out;
    }

    // Gives the tests a board with four seats of seven groups, wired to a table and a scene, and
    // reads results back from the pieces' meshes and transforms and from the log. A test that
    // needs players adds the seat panels itself.
    class TileBoardTintsTest : public CardRigTest
    {
    protected:
        void SetUp() override
        {
            // The base rig is set up first because the rest of this method builds on its helpers.
            CardRigTest::SetUp();
            log.Start();
            board = AddScript<TileBoard>("Board");
            board->highlightColor = kLit;
            board->wildColor = kWild;
            Ref<Array<Ref<game::SeatTiles>>> records = Array<Ref<game::SeatTiles>>::New(4);
            for (int32_t seat = 0; seat < 4; ++seat)
            {
                records->at(seat) = New<game::SeatTiles>();
                records->at(seat)->hand = New<System::Collections::Generic::List<int8_t>>();
                // The hand gets 4 pieces, the drawn group 1 and the other five groups 2, so a seat
                // has 4 + 1 + 5 * 2 = 15 pieces.
                for (int32_t g = 0; g < 7; ++g)
                    board->get_Seats()->at(seat)->groups->at(g) = MakeGroup(g == TileBoard::kHand ? kHandPieces : g == TileBoard::kDrawn ? 1 : 2);
            }
            board->round->set_SeatTiles(records);
            table = AddScript<game::MahjongTable>("Table");
            table->view = AddScript<game::TableController>("Controller");
            board->scene = AddScript<game::TableScene>("Scene");
            board->scene->table = table;
            board->scene->board = board;
        }
        void TearDown() override
        {
            log.Stop();
            CardRigTest::TearDown();
        }
        // The pieces start empty (kNone), so a test fills in just the codes it cares about.
        Ref<PieceGroup> MakeGroup(int32_t count)
        {
            Ref<PieceGroup> group = AddScript<PieceGroup>("Group");
            for (int32_t i = 0; i < count; ++i)
            {
                Ref<game::CardMesh> card = MakeCard(Ref<game::MeshUVGrid>(), "Tile");
                Ref<PieceView> piece = AddScriptTo<PieceView>(card->get_gameObject());
                piece->value = PieceView::kNone;
                // With no renderers listed, the card mesh is where a tint can be seen, and Tint
                // reads it there.
                piece->renderers = Array<Ref<MorvaEngine::Renderer>>::New(0);
                piece->cardMesh = card;
                group->pieces->Add(piece);
            }
            return group;
        }
        Ref<PieceView> Piece(int32_t seat, int32_t group, int32_t k) { return board->get_Seats()->at(seat)->groups->at(group)->pieces->get_Item(k); }
        static Color Tint(Ref<PieceView> piece) { return piece->cardMesh->get_Color(); }
        // Writes the pieces' values only. The round's hand list is left alone, so the test of the
        // own hand fills that list instead.
        void SetHand(int32_t seat, Codes values, int8_t drawn)
        {
            for (int32_t k = 0; k < kHandPieces; ++k)
                Piece(seat, TileBoard::kHand, k)->value = values[k];
            Piece(seat, TileBoard::kDrawn, 0)->value = drawn;
        }
        // Paints every piece so that a write of white shows.
        void PaintAll(Color colour)
        {
            for (int32_t seat = 0; seat < 4; ++seat)
                for (int32_t g = 0; g < 7; ++g)
                    for (Ref<PieceView> piece : *board->get_Seats()->at(seat)->groups->at(g)->pieces)
                        piece->SetTint(colour);
        }
        int32_t PickSounds() { return log.Count(game::board_texts::kPickSound); }
        Codes Sorted(Codes codes, Codes wild)
        {
            Ref<System::Collections::Generic::List<int8_t>> list = New<System::Collections::Generic::List<int8_t>>();
            for (int8_t c : codes)
                list->Add(c);
            board->SortHand(list, Bytes(wild));
            return CodesOf(list);
        }

        Ref<TileBoard> board;
        Ref<game::MahjongTable> table;
        mahjong136_test::LevelLogLines log;
    };

    TEST_F(TileBoardTintsTest, AHighlightLightsItsCodeOnEveryGroupAndNoHighlightClearsEveryTint)
    {
        // Code 25 sits at two seats in two kinds of group, while the neighbouring code 26 shows
        // that a near match stays white.
        Piece(0, TileBoard::kHand, 1)->value = 25;
        Piece(2, TileBoard::kDiscards, 0)->value = 25;
        Piece(3, TileBoard::kMelds, 1)->value = 26;
        board->SetHighlightCode(25);
        EXPECT_EQ(25, board->get_HighlightCode());
        EXPECT_TRUE(Same(kLit, Tint(Piece(0, TileBoard::kHand, 1))));
        EXPECT_TRUE(Same(kLit, Tint(Piece(2, TileBoard::kDiscards, 0))));
        EXPECT_TRUE(Same(kWhite, Tint(Piece(3, TileBoard::kMelds, 1))));

        // 255 is the clearing value: all pieces turn white, the two lit ones included.
        board->SetHighlightCode(255);
        for (int32_t seat = 0; seat < 4; ++seat)
            for (int32_t g = 0; g < 7; ++g)
                for (Ref<PieceView> piece : *board->get_Seats()->at(seat)->groups->at(g)->pieces)
                    EXPECT_TRUE(Same(kWhite, Tint(piece))) << seat << "," << g;

        // The same code again changes nothing: a tint painted meanwhile stays.
        PaintAll(kWild);
        board->SetHighlightCode(255);
        EXPECT_TRUE(Same(kWild, Tint(Piece(1, TileBoard::kWall, 0))));
        board->SetHighlightCode(-1);  // its low byte is 255 too
        EXPECT_TRUE(Same(kWild, Tint(Piece(1, TileBoard::kWall, 0))));
    }

    TEST_F(TileBoardTintsTest, TintPiecesFollowsTheHighlightAndStopsAtTheFirstNull)
    {
        // Set through the field, not SetHighlightCode, so that no repaint runs before TintPieces
        // is called.
        board->highlightCode = 31;
        Ref<System::Collections::Generic::List<Ref<PieceView>>> list = New<System::Collections::Generic::List<Ref<PieceView>>>();
        Ref<PieceView> a = Piece(1, TileBoard::kDiscards, 0), b = Piece(1, TileBoard::kDiscards, 1), after = Piece(1, TileBoard::kRow, 0);
        a->value = 31;
        b->value = 32;
        list->Add(a);
        list->Add(b);
        list->Add(Ref<PieceView>());
        // This piece would be repainted if the loop went on past the null, so finding kWild on it
        // proves the stop.
        list->Add(after);
        PaintAll(kWild);
        board->TintPieces(list);
        EXPECT_TRUE(Same(kLit, Tint(a)));
        EXPECT_TRUE(Same(kWhite, Tint(b)));
        EXPECT_TRUE(Same(kWild, Tint(after)));
        board->highlightCode = TileBoard::kNoHighlight;
        board->TintPieces(list);
        EXPECT_TRUE(Same(kWhite, Tint(a)));
    }

    TEST_F(TileBoardTintsTest, WildTintSkipsEmptyHandPiecesButNotTheDrawnPiece)
    {
        PaintAll(kLit);
        SetHand(0, { 11, -1, 35, 12 }, -1);
        board->TintWildSeat(Bytes({ 11, 35 }), 0);
        EXPECT_TRUE(Same(kWild, Tint(Piece(0, TileBoard::kHand, 0))));
        EXPECT_TRUE(Same(kLit, Tint(Piece(0, TileBoard::kHand, 1))));  // -1 left alone
        EXPECT_TRUE(Same(kWild, Tint(Piece(0, TileBoard::kHand, 2))));
        EXPECT_TRUE(Same(kWhite, Tint(Piece(0, TileBoard::kHand, 3))));
        // The drawn piece holds -1 as well, yet it is written: it goes from kLit to white, as -1
        // is not among the wild codes.
        EXPECT_TRUE(Same(kWhite, Tint(Piece(0, TileBoard::kDrawn, 0))));

        // Before the round's first event there are no wild codes: nothing is wild.
        board->TintWildSeat(Ref<Array<int8_t>>(), 0);
        // This piece was kWild a moment ago, so white shows that a null array still repaints the
        // hand and does not just return.
        EXPECT_TRUE(Same(kWhite, Tint(Piece(0, TileBoard::kHand, 0))));
    }

    TEST_F(TileBoardTintsTest, WildTintByKindAndForEverySeatWithAPlayer)
    {
        struct Case { int32_t kind; bool tinted; };
        // Kinds 0, 2 and 3 tint, while kinds 1 and 6 leave the pieces alone. In a tinted case the
        // drawn 11 turns wild and the hand's 12 turns white. Otherwise both keep kLit, so both
        // comparisons below give false.
        for (const Case& c : std::vector<Case>{ { 0, true }, { 1, false }, { 2, true }, { 3, true }, { 6, false } })
        {
            PaintAll(kLit);
            SetHand(0, { 11, 12, 13, 14 }, 11);
            board->TintWildForKind(c.kind, Bytes({ 11, 0 }));
            EXPECT_EQ(c.tinted, Same(kWild, Tint(Piece(0, TileBoard::kDrawn, 0)))) << c.kind;
            EXPECT_EQ(c.tinted, Same(kWhite, Tint(Piece(0, TileBoard::kHand, 1)))) << c.kind;
        }

        Ref<game::TileSeatBoard> panels = New<game::TileSeatBoard>();
        panels->seats = Array<Ref<game::SeatPlayer>>::New(4);
        panels->seats->at(2) = New<game::SeatPlayer>();
        table->seatPanels = panels;
        PaintAll(kLit);
        for (int32_t seat = 0; seat < 4; ++seat)
            SetHand(seat, { 11, 12, 13, 14 }, 15);
        board->TintWild(Bytes({ 11, 0 }), true);
        EXPECT_TRUE(Same(kWild, Tint(Piece(2, TileBoard::kHand, 0))));
        EXPECT_TRUE(Same(kLit, Tint(Piece(0, TileBoard::kHand, 0))));  // no player at slot 0
        // With true, the seats that have a player are tinted; with false, seat 0 is tinted without
        // needing one. Nothing is repainted between the two calls, so seat 0 still shows kLit
        // until this one.
        board->TintWild(Bytes({ 11, 0 }), false);
        EXPECT_TRUE(Same(kWild, Tint(Piece(0, TileBoard::kHand, 0))));
        EXPECT_TRUE(Same(kLit, Tint(Piece(1, TileBoard::kHand, 0))));
    }

    TEST_F(TileBoardTintsTest, TheCodeAndItsSuccessorAreTintedEverywhere)
    {
        // The codes are set at three different seats and groups. 12 is neither 19 nor its
        // successor, so it covers the white case.
        Piece(1, TileBoard::kWall, 0)->value = 19;
        Piece(3, TileBoard::kDiscards, 1)->value = 11;  // 19's successor wraps to 11
        Piece(0, TileBoard::kHand, 0)->value = 12;
        PaintAll(kLit);
        board->TintCodeAndNext(19);
        EXPECT_TRUE(Same(kWild, Tint(Piece(1, TileBoard::kWall, 0))));
        EXPECT_EQ(11, game::SeatUtil::NextTileCode(19));
        EXPECT_TRUE(Same(kWild, Tint(Piece(3, TileBoard::kDiscards, 1))));
        EXPECT_TRUE(Same(kWhite, Tint(Piece(0, TileBoard::kHand, 0))));
    }

    TEST_F(TileBoardTintsTest, SelectingALiveTileRaisesItAloneWithOneThrottledPickSound)
    {
        SetHand(0, { 11, 12, 13, 14 }, 15);
        // The rest positions differ in x alone (0, 1, 2 and 3) and have y 0, so a raised tile is
        // expected at y 0.08.
        for (int32_t k = 0; k < kHandPieces; ++k)
            Piece(0, TileBoard::kHand, k)->restPosition = Vector3((float)k, 0.0f, 0.0f);
        Ref<PieceView> first = Piece(0, TileBoard::kHand, 1), second = Piece(0, TileBoard::kHand, 3);
        first->get_transform()->set_localPosition(first->restPosition);

        board->SelectHandTile(first);
        EXPECT_FLOAT_EQ(first->restPosition.y + 0.08f, first->get_transform()->get_localPosition().y);
        EXPECT_EQ(1, PickSounds());

        board->SelectHandTile(second);
        EXPECT_FLOAT_EQ(0.08f, second->get_transform()->get_localPosition().y);
        EXPECT_TRUE(first->get_transform()->get_localPosition() == first->restPosition);
        EXPECT_EQ(1, PickSounds());  // within half a second of the first

        // An empty piece does nothing at all; null lowers every own tile without a sound.
        Ref<PieceView> empty = Piece(0, TileBoard::kHand, 0);
        // This replaces the 11 that SetHand wrote, so the piece counts as empty by its value while
        // it is still part of the hand.
        empty->value = PieceView::kNone;
        board->SelectHandTile(empty);
        EXPECT_FLOAT_EQ(0.08f, second->get_transform()->get_localPosition().y);
        board->SelectHandTile(Ref<PieceView>());
        EXPECT_TRUE(second->get_transform()->get_localPosition() == second->restPosition);
        EXPECT_EQ(1, PickSounds());
    }

    TEST_F(TileBoardTintsTest, HandsSortDescendingWithTheWildTilesLast)
    {
        EXPECT_EQ(Codes({ 71, 35, 11, 11 }), Sorted({ 11, 35, 11, 71 }, { 11, 0 }));
        // With 35 and 11 both wild, 71 leads and the wild part is itself descending: 35, 11, 11.
        EXPECT_EQ(Codes({ 71, 35, 11, 11 }), Sorted({ 11, 35, 11, 71 }, { 35, 11 }));
        // Here the wild part breaks the plain descending order: 98, 41 and 12 come first, then the
        // wild 37 and 25, though 37 is greater than 12.
        EXPECT_EQ(Codes({ 98, 41, 12, 37, 25 }), Sorted({ 25, 12, 98, 37, 41 }, { 37, 25 }));
        EXPECT_EQ(Codes({}), Sorted({}, { 11, 0 }));
    }

    TEST_F(TileBoardTintsTest, TheOwnHandSortsAndShufflesInPlace)
    {
        // This is the list the board itself works on, so its changes show up through this
        // reference.
        Ref<System::Collections::Generic::List<int8_t>> hand = board->round->get_SeatTiles()->at(0)->hand;
        for (int8_t c : Codes({ 12, 45, 33, 45, 91 }))
            hand->Add(c);
        board->SortOwnHand();
        EXPECT_EQ(Codes({ 91, 45, 45, 33, 12 }), CodesOf(hand));

        game::BaseFun::SeedRandom(7);
        board->ShuffleOwnHand();
        const Codes first = CodesOf(hand);
        // Sorting again restores the starting order, since the same seed repeats a shuffle only
        // from the same start.
        board->SortOwnHand();
        game::BaseFun::SeedRandom(7);
        board->ShuffleOwnHand();
        Codes again = CodesOf(hand);
        EXPECT_EQ(first, again);  // the shared generator decides
        // An ascending sort takes the order out of the comparison, which then checks that no code
        // was lost, added or changed, the double 45 included.
        std::sort(again.begin(), again.end());
        EXPECT_EQ(Codes({ 12, 33, 45, 45, 91 }), again);  // the same codes
    }
}
