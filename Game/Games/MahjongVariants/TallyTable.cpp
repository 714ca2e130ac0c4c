/*
 * Sweeps the tile kinds of a table for heavy ones and reveals a tally for each, and moves chosen
 * pieces of a seat to its discard row. The sweep is a coroutine that walks the kind table in
 * order; the room's first option byte decides whether it also writes a log line per kind or ends
 * with a notice. PickSeatPieces returns the board's own piece views, not copies, so when its list
 * goes to PlaceSeatPieces, the pieces on the board change.
 */
#include "Game/Games/MahjongVariants/TallyTable.h"

#include "Game/Common/PieceGroupSet.h"
#include "Game/Common/SeatTiles.h"
#include "Game/Common/baseFun/BaseFun.h"
#include "Game/Games/Mahjong136/Board/TileBoard.h"
#include "Game/Games/Mahjong136/PieceGroup.h"
#include "Game/Games/Mahjong136/Table/TableController.h"
#include "Game/Games/Mahjong136/Ui/NoticeService.h"
#include "Game/Games/MahjongVariants/TileTally.h"
#include "Game/Session/Pack/PackRecords.h"
#include "Game/Session/Room/RoomSession.h"
#include "Managed/Api/Application/Application.h"
#include "Managed/Api/Core/YieldInstruction.h"
#include "Game/UI/MahjongRoundState.h"
#include "Platform/ClassLibrary/Collections/List.h"
#include "Platform/ClassLibrary/Iterator.h"
#include "Platform/ClassLibrary/NumberFormat.h"
#include "Platform/ClassLibrary/String.h"

namespace game
{
    namespace
    {
        // Three number suits of nine, the four winds, the three dragons.
        constexpr uint8_t kTallyKindCodes[TallyTable::kTileKinds] = {
            11, 12, 13, 14, 15, 16, 17, 18, 19,  //
            21, 22, 23, 24, 25, 26, 27, 28, 29,  //
            31, 32, 33, 34, 35, 36, 37, 38, 39,  //
            71, 72, 73, 74, 77, 78, 79,
        };
    }

    TallyTable::TallyTable()
    {
        // The index in this table is the position that SweepKinds starts from and logs: 0 is code
        // 11, 9 is 21, 27 is 71 and 33 is 79.
        kindTable = Array<uint8_t>::New(kTileKinds);
        for (int32_t i = 0; i < kTileKinds; ++i)
            kindTable->at(i) = kTallyKindCodes[i];
    }

    Ref<MorvaEngine::ManagedBehaviour> TallyTable::GetCoroutineHost() { return Ref<MorvaEngine::ManagedBehaviour>(this); }

    Ref<System::Collections::IEnumerator> TallyTable::PlayOpening(Ref<DoneFlag> done)
    {
        // There is no opening to play, so the flag is raised at once and a caller waiting on it
        // can go on.
        done->done = true;
        co_return;
    }

    // [SECTION] The kind sweep
    Ref<System::Collections::IEnumerator> TallyTable::RevealTally(Ref<TileTally> tally, bool flag)
    {
        (void)tally, (void)flag;
        co_return;
    }

    // Missing or empty room options count as mode 0.
    uint8_t TallyTable::SweepMode() { return roomOptions.Get() != nullptr && roomOptions->get_Length() > 0 ? roomOptions->at(0) : 0; }

    void TallyTable::WriteSweepLine(int32_t position)
    {
        using System::String;
        auto text = [](const char* value) { return Ref<String>(QuoraxStringNew(value)); };
        Ref<RoomSession> rooms = RoomSession::get_Instance();
        Ref<RoomInfo> room = rooms.Get() != nullptr ? rooms->CurrentRoom : Ref<RoomInfo>();
        Ref<Array<Ref<String>>> parts = Array<Ref<String>>::New(5);
        // Without a current room the line still gets written, with an empty key and 0 for the hour
        // and the round.
        parts->at(0) = room.Get() != nullptr ? room->RoomKey : String::Empty();
        parts->at(1) = System::ToString(room.Get() != nullptr ? room->StartTime.get_Hour() : 0);
        parts->at(2) = System::ToString(room.Get() != nullptr ? room->CurrentRound : 0);
        parts->at(3) = text(kSweepLogLiteral);
        parts->at(4) = System::ToString(position);
        Ref<String> path = String::Concat(MorvaEngine::Application::get_persistentDataPath(), text(kSweepLogSeparator), extraText);
        // The five parts are joined with nothing between them: hour 14 and round 3 read "143"
        // after the key.
        BaseFun::WriteFile(path, String::Concat(parts));
    }

    Ref<System::Collections::IEnumerator> TallyTable::SweepKinds(int32_t start)
    {
        // Holds a reference to the table in the coroutine's frame while the sweep is suspended
        // between kinds.
        Ref<TallyTable> self(this);
        bool found = false;
        // A start at or past the table's end finds nothing, and found covers only the kinds from
        // start on, not those skipped before it.
        for (int32_t p = start; p < kindTable->get_Length(); ++p)
        {
            const int32_t code = kindTable->at(p);
            if (!HasHeavyTile(code, false))
                continue;
            found = true;
            // The mode is read again for each kind, since the room options may change while the
            // sweep is suspended.
            const bool logging = SweepMode() == kSweepLogMode;
            if (logging)
                WriteSweepLine(p);
            // Waits for the reveal to end before looking at the next kind, so the reveals run one
            // after another.
            co_yield StartCoroutine(RevealTally(TallyTile(code, kSweepTitle, false), logging));
        }
        if (SweepMode() != kSweepNoticeMode)
            co_return;
        // The wait below lasts as long as the notice, so the sweep is not over while the notice is
        // due to be shown.
        NoticeService::get_Instance()->ShowTimed(Ref<System::String>(QuoraxStringNew(found ? kSweepFoundText : kSweepNoneText)), kSweepNoticeSeconds);
        co_yield New<MorvaEngine::WaitForSeconds>(kSweepNoticeSeconds);
    }

    // [SECTION] Seat pieces
    bool TallyTable::Contains(Ref<Array<int32_t>> values, int32_t value)
    {
        // A null list contains nothing, so PickSeatPieces with null codes returns an empty list.
        for (int32_t i = 0; values.Get() != nullptr && i < values->get_Length(); ++i)
            if (values->at(i) == value)
                return true;
        return false;
    }

    Ref<TallyTable::PieceList> TallyTable::PickSeatPieces(int32_t seat, Ref<Array<int32_t>> codes, bool shuffle)
    {
        Ref<TileBoard> board = GetScene()->board;
        // Seat 0 keeps its order even when a shuffle is asked for.
        if (seat != 0 && shuffle)
        {
            Ref<System::Collections::Generic::List<int8_t>> hand = get_TileState()->get_SeatTiles()->at(seat)->hand;
            const int32_t n = hand->get_Count();
            for (int32_t i = 0; i < kShuffleSwaps; ++i)
            {
                // The swaps work on the hand list in the tile state itself. They change only the
                // order, so the hand keeps the same tiles; p equal to q leaves it as it was.
                const int32_t p = BaseFun::RandomRange(0, n);
                const int32_t q = BaseFun::RandomRange(0, n);
                const int8_t held = hand->get_Item(p);
                hand->set_Item(p, hand->get_Item(q));
                hand->set_Item(q, held);
            }
            // Comes before the pieces are read below, because the match goes by the values on the
            // board's pieces, not by the hand list.
            board->RefreshSeat(0, seat);
        }
        Ref<PieceList> picked = New<PieceList>();
        Ref<Array<Ref<PieceGroup>>> groups = board->get_Seats()->at(seat)->groups;
        Ref<PieceList> handPieces = groups->at(TileBoard::kHand)->pieces;
        for (int32_t i = 0; i < handPieces->get_Count(); ++i)
            if (Contains(codes, handPieces->get_Item(i)->GetValue()))
                picked->Add(handPieces->get_Item(i));
        Ref<PieceList> extra = groups->at(TileBoard::kDrawn)->pieces;
        // Only the first drawn piece is looked at, and it goes after the matches from the hand.
        if (extra->get_Count() > 0 && Contains(codes, extra->get_Item(0)->GetValue()))
            picked->Add(extra->get_Item(0));
        return picked;
    }

    void TallyTable::PlaceSeatPieces(int32_t seat, Ref<PieceList> pieces)
    {
        const int32_t n = pieces->get_Count();
        for (int32_t i = 0; i < n; ++i)
        {
            // Selection sort by value, done in the caller's list: 23, 11, 15 becomes 11, 23, 15
            // and then 11, 15, 23. It has to finish before the loop below, which wipes the values
            // it compares.
            int32_t least = i;
            for (int32_t j = i + 1; j < n; ++j)
                if (pieces->get_Item(j)->GetValue() < pieces->get_Item(least)->GetValue())
                    least = j;
            Ref<PieceView> held = pieces->get_Item(i);
            pieces->set_Item(i, pieces->get_Item(least));
            pieces->set_Item(least, held);
        }
        Ref<PieceList> row = GetScene()->board->get_Seats()->at(seat)->groups->at(TileBoard::kDiscards)->pieces;
        for (int32_t j = 0; j < n; ++j)
        {
            // The first kRowSlots pieces fill slots from 0; the next one goes to kSecondRowSlot,
            // the one after it a slot further. From piece 2 * kRowSlots on, the second row's slots
            // are used again.
            const int32_t slot = j < kRowSlots ? j : j % kRowSlots + kSecondRowSlot;
            // Only values move; the row must already have a piece view at the slot. The value is
            // copied before the source piece is set to -1.
            row->get_Item(slot)->SetValue(pieces->get_Item(j)->GetValue());
            pieces->get_Item(j)->SetValue(-1);
        }
    }
}

QUORAX_REGISTER(game::TallyTable, game::kGameImage)
{
    QUORAX_FIELD(kindTable);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(GetCoroutineHost);
    QUORAX_METHOD(PlayOpening);
    QUORAX_METHOD(HasHeavyTile);
    QUORAX_METHOD(SweepKinds);
    QUORAX_METHOD(RevealTally);
    QUORAX_METHOD(Contains);
    QUORAX_METHOD(PickSeatPieces);
    QUORAX_METHOD(PlaceSeatPieces);
}
