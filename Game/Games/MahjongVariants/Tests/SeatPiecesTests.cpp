// A tally table's seat pieces (picked by code, shuffled only for other seats, placed sorted
// into the display row's two parts) and the marked-suit rule's hand check and order.
#include "Game/Games/Mahjong136/Tests/PlayFixture.h"

#include <algorithm>
#include <string>
#include <vector>

#include "Game/Common/Services/NoticeService.h"
#include "Game/Games/Common/Mahjong/TallyTable.h"
#include "Game/Games/MahjongVariants/VariantTables.h"
#include "Managed/Api/Tests/FakeEngine/CallRecorder.h"

namespace seat_pieces_tests
{
    // A tally table whose scene is a plain field: GetScene hands back what was put there, so the
    // calls under test work on the fixture's scene. A test that uses this class must have scene
    // filled before it calls a method that asks for it.
    class PieceTallyTable final : public game::TallyTable
    {
        QUORAX_CLASS(PieceTallyTable, "", "SeatPiecesTestTable", game::TallyTable)

    public:
        PieceTallyTable() {}
        quorax::Ref<game::TableScene> GetScene() override { return scene; }
        quorax::Ref<game::TableScene> scene;
    };
}

QUORAX_REGISTER(seat_pieces_tests::PieceTallyTable, "GameTests.dll") { QUORAX_CONSTRUCTOR(); }

namespace seat_pieces_tests
{
    using namespace mahjong136_test;
    using Values = std::vector<int32_t>;

    class SeatPiecesTest : public PlayFixture<PieceTallyTable>
    {
    protected:
        void SetUp() override
        {
            // The base set-up has to run first, because the loop below reaches through board,
            // which this class doesn't create.
            PlayFixture<PieceTallyTable>::SetUp();
            // Gives every seat a display row of 24 pieces. The placing test reads slots 18 and 19,
            // so a row of fewer than 20 would be too short for it.
            for (int32_t seat = 0; seat < 4; ++seat)
                board->get_Seats()->at(seat)->groups->at(game::TileBoard::kDiscards) = MakePlayGroup(24, "Row");
        }
        // Writes the codes in two places that must agree: the round's hand list, which holds
        // signed bytes, and the values of the hand pieces. A code therefore has to fit in an
        // int8_t, and there must be a hand piece for each code. Pieces past the last code keep
        // their former value.
        void ShowHand(int32_t seat, Values codes)
        {
            Round()->get_SeatTiles()->at(seat)->hand->Clear();
            for (int32_t code : codes)
                Round()->get_SeatTiles()->at(seat)->hand->Add((int8_t)code);
            for (size_t i = 0; i < codes.size(); ++i)
                Piece(seat, game::TileBoard::kHand, (int32_t)i)->SetValue(codes[i]);
        }
        // Copies the codes in order into the managed array that PickSeatPieces takes.
        static Ref<Array<int32_t>> Codes(Values values)
        {
            Ref<Array<int32_t>> codes = Array<int32_t>::New((int32_t)values.size());
            for (size_t i = 0; i < values.size(); ++i)
                codes->at((int32_t)i) = values[i];
            return codes;
        }
        // Reads the values the pieces show, in list order, so a comparison checks the order of a
        // pick as well as its content.
        static Values ValuesOf(Ref<game::TallyTable::PieceList> pieces)
        {
            Values values;
            for (int32_t i = 0; i < pieces->get_Count(); ++i)
                values.push_back(pieces->get_Item(i)->GetValue());
            return values;
        }
        // Reads the round's list and not the pieces, which is how a test sees whether a pick
        // reordered the hand data.
        Values Hand(int32_t seat)
        {
            Values values;
            Ref<System::Collections::Generic::List<int8_t>> hand = Round()->get_SeatTiles()->at(seat)->hand;
            for (int32_t i = 0; i < hand->get_Count(); ++i)
                values.push_back(hand->get_Item(i));
            return values;
        }
    };

    TEST_F(SeatPiecesTest, PickedPiecesShowTheCodesHandFirstThenTheExtraPiece)
    {
        // Picking 15 and 16 from this hand takes indices 0, 1 and 3 in hand order, giving 15, 16,
        // 15. The 12 and the 19 are passed over, and the result isn't grouped by code.
        ShowHand(1, { 15, 16, 12, 15, 19 });
        // The extra piece also matches a wanted code, so it comes fourth, after the hand's three.
        Piece(1, game::TileBoard::kDrawn, 0)->SetValue(16);
        EXPECT_EQ((Values{ 15, 16, 15, 16 }), ValuesOf(table->PickSeatPieces(1, Codes({ 15, 16 }), false)));
        EXPECT_EQ((Values{ 15, 16, 12, 15, 19 }), Hand(1));  // no shuffle asked
    }

    TEST_F(SeatPiecesTest, OnlyOtherSeatsAreShuffledAndOnlyWhenAsked)
    {
        // Nine different codes in ascending order: a swap of two equal tiles could not be seen,
        // and the sorted hand can be compared with this list directly.
        const Values codes{ 11, 12, 13, 14, 15, 16, 17, 18, 19 };
        ShowHand(0, codes);
        table->PickSeatPieces(0, Codes({ 11 }), true);
        EXPECT_EQ(codes, Hand(0));  // the own seat never
        ShowHand(2, codes);
        table->PickSeatPieces(2, Codes({ 11 }), true);
        // The inequality relies on the fixed seed. With another sequence, swaps could cancel each
        // other out and leave the hand as it was.
        Values shuffled = Hand(2);
        EXPECT_NE(codes, shuffled);  // five seeded swaps move something
        std::sort(shuffled.begin(), shuffled.end());
        EXPECT_EQ(codes, shuffled);  // the same tiles
    }

    TEST_F(SeatPiecesTest, PlacedPiecesAreSortedIntoTheRowsFirstSixThenFromSlotEighteen)
    {
        // The hand runs downwards, so the pieces are picked as 19 to 12 and the ascending row
        // below can come only from the sorting in PlaceSeatPieces.
        ShowHand(3, { 19, 18, 17, 16, 15, 14, 13, 12 });
        Ref<game::TallyTable::PieceList> picked = table->PickSeatPieces(3, Codes({ 12, 13, 14, 15, 16, 17, 18, 19 }), false);
        table->PlaceSeatPieces(3, picked);
        // Eight pieces fill slots 0 to 5 with 12 to 17, and the last two go on at slots 18 and 19.
        // There the expected code 12 + j equals the slot number by coincidence: j = 6 gives code
        // 18 in slot 18.
        const Values slots{ 0, 1, 2, 3, 4, 5, 18, 19 };
        for (size_t j = 0; j < slots.size(); ++j)
            EXPECT_EQ(12 + (int32_t)j, Piece(3, game::TileBoard::kDiscards, slots[j])->GetValue()) << slots[j];
        // Slot 6 stays empty, so the seventh piece jumped to the second part instead of following
        // the sixth.
        EXPECT_EQ(-1, Piece(3, game::TileBoard::kDiscards, 6)->GetValue());
        // All eight hand pieces were picked, so all eight must read -1 once their values are shown
        // in the row.
        for (int32_t i = 0; i < 8; ++i)
            EXPECT_EQ(-1, Piece(3, game::TileBoard::kHand, i)->GetValue()) << i;  // hidden
    }

    // [SECTION] The marked-suit rule
    class MarkedHandTest : public GameTest
    {
    protected:
        void SetUp() override
        {
            GameTest::SetUp();
            table = AddScript<game::VariantTableE>("Table");
            scene = AddScript<game::TableScene>("Scene");
            scene->board = AddScript<game::TileBoard>("Board");
            // The engine's search by type is answered with this one-element array, which lets the
            // table find the scene although no field of it is set here.
            Ref<Array<Ref<MorvaEngine::Object>>> found = Array<Ref<MorvaEngine::Object>>::New(1);
            found->at(0) = scene;
            fake_engine::Recorder().SetObjectResult("MorvaEngine.Object::FindObjectsOfType(System.Type)", found.GetObject());
            // Each seat needs its own SeatTiles object, since Hand and HandOf go straight to the
            // seat's list.
            Ref<Array<Ref<game::SeatTiles>>> seats = Array<Ref<game::SeatTiles>>::New(4);
            for (int32_t i = 0; i < 4; ++i)
                seats->at(i) = New<game::SeatTiles>();
            Round()->set_SeatTiles(seats);
            // The new array holds zeros, so no seat has a mark until a test writes one.
            Round()->set_SeatBytesB(Array<int8_t>::New(4));
            table->ruleCode = game::VariantTableE::kMarkedSuitRule;
        }
        Ref<game::MahjongRoundState> Round() { return scene->board->round; }
        // Sets the hand and the extra tile together. Leaving out extra resets it to kNoTile, so a
        // tile from an earlier call can't affect the next check.
        void Hand(int32_t seat, Values codes, uint8_t extra = game::SeatTiles::kNoTile)
        {
            Round()->get_SeatTiles()->at(seat)->hand->Clear();
            for (int32_t code : codes)
                Round()->get_SeatTiles()->at(seat)->hand->Add((int8_t)code);
            Round()->get_SeatTiles()->at(seat)->drawnTile = extra;
        }
        Values HandOf(int32_t seat)
        {
            Values values;
            Ref<System::Collections::Generic::List<int8_t>> hand = Round()->get_SeatTiles()->at(seat)->hand;
            for (int32_t i = 0; i < hand->get_Count(); ++i)
                values.push_back(hand->get_Item(i));
            return values;
        }

        Ref<game::VariantTableE> table;
        Ref<game::TableScene> scene;
    };

    TEST_F(MarkedHandTest, AMarkedTileMayLeaveOnlyWhenTheHandHoldsNoOtherSuit)
    {
        // Seat 0 marks group 2, and a tile's group is its tens digit: 22 / 10 = 2 is marked, 35 /
        // 10 = 3 is not.
        Round()->get_SeatBytesB()->at(0) = 2;
        Hand(0, { 21, 22, 35 });
        EXPECT_FALSE(table->CheckMarkedHand(22));
        EXPECT_TRUE(table->CheckMarkedHand(35));  // outside the marked group
        Hand(0, { 21, 22 }, 17);
        EXPECT_FALSE(table->CheckMarkedHand(21));  // the extra tile is of another group
        // The same list as before, but the default argument removes the 17, and the answer turns
        // to true.
        Hand(0, { 21, 22 });
        EXPECT_TRUE(table->CheckMarkedHand(21));
        // The tiles tried are 1 and 101, whose tens part equals the mark. Without a range check on
        // the mark they would count as marked, and the 35 in the hand would hold them back.
        for (int8_t mark : { 0, 10 })
        {
            Round()->get_SeatBytesB()->at(0) = mark;
            Hand(0, { 21, 35 });
            EXPECT_TRUE(table->CheckMarkedHand(mark * 10 + 1)) << (int)mark;  // no valid mark
        }
        // The mark is valid again and the hand is still 21 and 35 from the loop, so the changed
        // rule code alone makes the answer true.
        Round()->get_SeatBytesB()->at(0) = 2;
        table->ruleCode = 0;
        EXPECT_TRUE(table->CheckMarkedHand(21));  // another rule
    }

    TEST_F(MarkedHandTest, MarkHandPutsTheMarkedGroupFirstEachPartAscending)
    {
        // The two marks play different parts: seat 2's picks the group that goes first in its
        // hand, while seat 0's need only be set for the ordering to happen.
        Round()->get_SeatBytesB()->at(0) = 1;
        Round()->get_SeatBytesB()->at(2) = 9;
        // Group 9 gives 91, 97, 99 and the rest gives 12, 35, 71. A plain sort would have put the
        // nineties last.
        Hand(2, { 35, 97, 12, 91, 71, 99 });
        table->MarkHand(2);
        EXPECT_EQ((Values{ 91, 97, 99, 12, 35, 71 }), HandOf(2));
        Round()->get_SeatBytesB()->at(2) = 4;  // no tile of group 4: only sorted
        Hand(2, { 35, 12, 71 });
        table->MarkHand(2);
        EXPECT_EQ((Values{ 12, 35, 71 }), HandOf(2));
        Round()->get_SeatBytesB()->at(0) = 0;  // no own mark: nothing
        // Seat 2 still has its mark 4, yet the hand stays unsorted, so seat 0's missing mark stops
        // the sorting as well as the grouping.
        Hand(2, { 35, 12 });
        table->MarkHand(2);
        EXPECT_EQ((Values{ 35, 12 }), HandOf(2));
    }
}
