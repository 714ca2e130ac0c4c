// MahjongTable: applying the head event to the round state, the conversions it uses, the
// local echo of the user's discard, and the order of the bottom hand.
#include "Game/Games/Common/Mahjong/MahjongTable.h"

#include <vector>

#include "Game/Common/SeatTiles.h"
#include "Game/Common/debug/LevelLog.h"
#include "Game/Session/ResumeState.h"
#include "Game/Games/Common/Mahjong/TileBoard.h"
#include "Game/Games/Common/Mahjong/TableSupport.h"
#include "Game/Common/SeatUtil.h"
#include "Game/Common/MahjongRoundState.h"
#include "Platform/ClassLibrary/Collections/List.h"
#include "Platform/ClassLibrary/Collections/Queue.h"
#include "Platform/ClassLibrary/NumberFormat.h"
#include "Platform/ClassLibrary/String.h"

namespace game
{
    using System::String;
    using namespace table_texts;

    namespace
    {
        constexpr int32_t kSeats = 4;
        constexpr int32_t kPlayersTwo = 2;

        // In C++ the remainder takes the sign of the dividend, so -1 % 4 is -1 and needs the
        // correction to 3. 5 gives 1 and -4 gives 0.
        int32_t Wrap4(int32_t value)
        {
            const int32_t r = value % kSeats;
            return r < 0 ? r + kSeats : r;
        }

        // With two players the server sends records 0 and 1, which stand for table seats 0 and 2.
        // Code that reads records must convert the seat first.
        bool TwoPlayers() { return SeatUtil::get_playerCount() == kPlayersTwo; }

        constexpr int32_t kDiceThrows = 3, kLowestFace = 1, kHighestFace = 6;

        // Builds three throws of {1, 1}, new on each call, so no two rounds share the arrays.
        Ref<Array<Ref<Array<int32_t>>>> LeastDice()
        {
            Ref<Array<Ref<Array<int32_t>>>> dice = Array<Ref<Array<int32_t>>>::New(kDiceThrows);
            for (int32_t row = 0; row < kDiceThrows; ++row)
            {
                Ref<Array<int32_t>> faces = Array<int32_t>::New(2);
                faces->at(0) = faces->at(1) = kLowestFace;
                dice->at(row) = faces;
            }
            return dice;
        }

        // Gives the round state an array of its own, so later writes to the event's array do not
        // reach it. Null stays null; an empty array gives a new empty one.
        template<class E>
        Ref<Array<E>> CopyOf(Ref<Array<E>> source)
        {
            if (source.Get() == nullptr)
                return nullptr;
            Ref<Array<E>> copy = Array<E>::New(source->get_Length());
            for (int32_t i = 0; i < source->get_Length(); ++i)
                copy->at(i) = source->at(i);
            return copy;
        }

        // Creates the array on first use and stores it in the state, so entries written by the
        // callers are kept there. The entries themselves may still be null until a seat is built.
        Ref<Array<Ref<SeatTiles>>> PositionsOf(Ref<MahjongRoundState> state)
        {
            Ref<Array<Ref<SeatTiles>>> positions = state->get_SeatTiles();
            if (positions.Get() == nullptr)
            {
                positions = Array<Ref<SeatTiles>>::New(kSeats);
                state->set_SeatTiles(positions);
            }
            return positions;
        }
    }

    Ref<String> ToText(int32_t value) { return System::ToString(value); }

    // Counts come with the event while the arrays have their own length, so each count is cut to
    // what can be read. With limit 14, 15 becomes 14 and -1 becomes 0, both with a warning; 0 to
    // 14 pass silently.
    int32_t ClampCount(int32_t count, int32_t limit, const char* what)
    {
        if (count >= 0 && count <= limit)
            return count;
        LevelLog::Warning(String::Concat(TableText(kCountClampedLog), TableText(what), ToText(count)));
        return count < 0 ? 0 : limit;
    }

    // On false, value is left untouched, so callers set their default first. Only the upper end is
    // checked: index must not be negative.
    bool TryCode(Ref<Array<int32_t>> codes, int32_t index, int32_t& value)
    {
        if (codes.Get() == nullptr || index >= codes->get_Length())
            return false;
        value = codes->at(index);
        return true;
    }

    // A missing code equals nothing, so even a test for 0 or -1 fails when the codes are null or
    // short.
    bool CodeIs(Ref<Array<int32_t>> codes, int32_t index, int32_t expected)
    {
        int32_t value = 0;
        return TryCode(codes, index, value) && value == expected;
    }

    bool IsStageRestart(Ref<Array<int32_t>> codes)
    {
        return CodeIs(codes, 0, MahjongTable::kEventStage) && CodeIs(codes, 1, MahjongTable::kStageRestart);
    }

    // [SECTION] Applying an event
    int32_t MahjongTable::ToPosition(int32_t serverSeat)
    {
        return SeatUtil::RelativeSeat(serverSeat, viewSeat);
    }

    void MahjongTable::ApplyHeadEvent()
    {
        // Only looks at the head; DrainEvents removes it later, also when this method raises.
        TableEvent event = eventQueue->Peek();
        Ref<MahjongRoundState> state = GetRoundData();
        state->set_SeatCountValue(GetSeatCountValue());
        // An echo carries just its codes and this marker. It has to return before the server
        // branch, which would read seats and arrays that an echo does not have.
        if (event.actTile == kEchoTile)
        {
            state->set_IsServerEvent(false);
            state->set_Codes(event.codes);
            holdBeforeDiscard = false;
            state->set_ActPosition(0);
            int32_t tile = -1;
            TryCode(event.codes, 2, tile);
            state->set_ActTile((int8_t)tile);
            Ref<Array<Ref<SeatTiles>>> positions = PositionsOf(state);
            if (positions->at(0).Get() == nullptr)
                positions->at(0) = New<SeatTiles>();
            Ref<SeatTiles> bottom = positions->at(0);
            bottom->tableTiles->Add((uint8_t)tile);
            // The drawn tile joins the hand before the discard is taken out, so either may be
            // thrown. Hand 3, 5 with 7 drawn: discarding 5 leaves 3, 7, and discarding 7 leaves 3,
            // 5.
            if (bottom->drawnTile != kNoTile)
                bottom->hand->Add((int8_t)bottom->drawnTile);
            bottom->drawnTile = kNoTile;
            // Remove takes out one tile, so a duplicate stays in the hand. If none matches, it is
            // only logged: the tile already lies on the table and the hand keeps the rest.
            if (!bottom->hand->Remove((int8_t)tile))
                LevelLog::Error(String::Concat(TableText(kEchoMissingLog), ToText(tile)));
            return;
        }

        state->set_IsServerEvent(true);
        state->set_Codes(event.codes);
        state->set_BasePosition((int8_t)ToPosition((int8_t)event.baseSeat));
        // A game without wild tiles fills the list with -1, which ArrangeWithWilds treats as
        // naming no tile.
        Ref<Array<int8_t>> wilds = Array<int8_t>::New(mahjong136::TableEvent::kWildTileCount);
        for (int32_t i = 0; i < wilds->get_Length(); ++i)
            wilds->at(i) = HasNoWildTiles() ? (int8_t)-1 : (int8_t)event.wildTiles->at(i);
        state->set_WildTiles(wilds);
        RebuildSeats(event);
        // Per-seat arrays arrive in server order and are rotated by viewSeat, so the round state
        // can be indexed by position.
        state->set_SeatMarks(SeatUtil::RotateBySeat(event.seatMarks, viewSeat));
        // Needs the codes, wild tiles, rebuilt hands and seat marks already in the state, since
        // the sorting reads all of them. Moving it up would sort the old hand or use the old
        // marks.
        ArrangeAfterEvent();
        state->set_ActTile((int8_t)event.actTile);
        state->set_ActPosition((int8_t)ToPosition(event.actSeat));
        state->set_Pairs(ToPairTable(event.pairs));
        // The deal tells its dice in its pairs; a round that has none (a deal that told none,
        // a table joined mid-hand) throws the least, so the wall still has a break to count from.
        Ref<Array<Ref<Array<int32_t>>>> dice = IsStageRestart(event.codes) ? ToDealDice(event.pairs) : nullptr;
        // A restart without usable dice takes the least throw even if an earlier hand's dice are
        // still stored. Any other event takes it only when the state has no dice at all; otherwise
        // dice stays null and the stored throw is kept.
        if (dice.Get() == nullptr && IsStageRestart(event.codes))
        {
            LevelLog::Error(TableText(kNoDiceLog));
            dice = LeastDice();
        }
        else if (dice.Get() == nullptr && !state->HasDice())
        {
            LevelLog::Info(TableText(kNoDiceLog));
            dice = LeastDice();
        }
        if (dice.Get() != nullptr)
            state->SetDealDice(dice);
        state->set_FlagA((int8_t)event.flagA);
        state->set_FlagB((int8_t)event.flagB);
        state->set_NumberPairs(ToNumberPairList(event.numberPairs));
        state->set_SeatBytesA(SeatUtil::RotateBySeat(event.seatBytesA, viewSeat));
        state->set_SeatBytesB(SeatUtil::RotateBySeat(event.seatBytesB, viewSeat));
        state->set_SeatBytesC(SeatUtil::RotateBySeat(event.seatBytesC, viewSeat));
        state->set_FlagBytes(SeatUtil::RotateBySeat(event.seatBytesD, viewSeat));
        state->set_DeclareCodes(SeatUtil::RotateBySeat(event.seatNumbers, viewSeat));
        state->set_Counters(event.counters);
        state->set_DrawnTile((int8_t)event.drawnTile);
        state->set_DrawPosition((int8_t)ToPosition((int8_t)event.drawSeat));
        state->set_FlagC((int8_t)event.flagC);
        state->set_Bytes4(event.bytes4);
        state->set_WallTiles(event.wallTiles);
        state->set_TurnPosition((int8_t)ToPosition(event.turnSeat));
        // Once the turn is at the bottom seat, no echo is outstanding any more. A seat signal does
        // not count as such a turn and leaves the flag alone.
        if (state->get_TurnPosition() == 0 && !CodeIs(event.codes, 0, kEventSeatSignal))
            echoPending = false;

        state->set_ShortValue(event.shortValue);
        state->set_Bytes5(CopyOf(event.bytes5));
        GetScene()->board->set_ActorSeat(state->get_BasePosition());
        // The serial that DrainEvents copies to eventSerial and sends back in the acknowledgement.
        state->set_IntValue(event.intValue);
        state->set_EntryCount(ClampCount(event.entryCount, event.entries->get_Length(), kEntryCountName));
        state->set_SeatBytesH(SeatUtil::RotateBySeat(event.seatBytesH, viewSeat));
        state->set_Shorts20(event.shorts20);
        state->set_TableCounts(ToTableCounts(event));
        state->set_SpecialTiles(event.specialTiles);
        // The count was already clamped above, so the second clamp inside finds it in range and
        // logs no second warning.
        state->set_Entries(ToEntryList(state->get_EntryCount(), event.entries));
        state->set_SeatBytesF(SeatUtil::RotateBySeat(event.seatBytesF, viewSeat));
    }

    void MahjongTable::RebuildSeats(TableEvent& event)
    {
        for (int32_t seat = 0; seat < kSeats; ++seat)
            RebuildSeat(event, seat);
    }

    // Refills one seat's tiles from the event. It runs for all four seats even with two players,
    // so every position ends up with a SeatTiles object and readers find no null among them.
    void MahjongTable::RebuildSeat(TableEvent& event, int32_t seat)
    {
        Ref<Array<Ref<SeatTiles>>> positions = PositionsOf(GetRoundData());
        // Positions count backwards from the viewed seat: with viewSeat 1, seat 1 is at 0, seat 0
        // at 1, seat 3 at 2 and seat 2 at 3.
        const int32_t position = Wrap4(viewSeat - seat + kSeats);
        const bool restart = IsStageRestart(event.codes);
        // Otherwise the object is reused, and what is not overwritten below, such as the wall
        // segment, lives on from event to event.
        if (positions->at(position).Get() == nullptr || restart || CodeIs(event.codes, 0, -1))
            positions->at(position) = New<SeatTiles>();
        Ref<SeatTiles> tiles = positions->at(position);
        if (tableState >= kStateInitial || restart)
            tiles->wallSegment = Array<int8_t>::New(SeatUtil::TilesPerSide());
        int32_t record = seat;
        if (TwoPlayers())
        {
            // Odd seats are unoccupied with two players and have no record, so they stop here,
            // after their object was made. Seat 2 goes on with record 1.
            if ((seat & 1) != 0)
                return;
            record = seat / 2;
        }
        mahjong136::SeatState& entry = event.seats->at(record);
        // Other hands are open only for a win, a stage event, a hand over or in playback. In all
        // other cases their tiles become hidden ones, while the number of tiles still matches the
        // record.
        const bool shown = seat == viewSeat || CodeIs(event.codes, 0, kEventWin) || CodeIs(event.codes, 0, kEventStage) ||
                           CodeIs(event.codes, 0, kEventHandOver) || ResumeState::get_Instance()->isPlayback;
        tiles->hand = ToHandList(entry, !shown);
        tiles->tableTiles = ToTableTileList(entry, record);
        tiles->melds = ToMeldList(entry, record);
        // The draw seat is compared with the record index, so with two players a value of 1 means
        // table seat 2. Everyone else has the drawn tile cleared.
        tiles->drawnTile = event.drawSeat == record ? event.drawnTile : kNoTile;
        tiles->extra = New<TileList>();
    }

    void MahjongTable::ArrangeAfterEvent()
    {
        Ref<Array<int32_t>> codes = GetRoundData()->get_Codes();
        // Stage events with sub code 1 or the restart code leave the bottom hand in the order
        // received; every other event, other stage codes included, has it sorted.
        if (!CodeIs(codes, 0, kEventStage) || !(CodeIs(codes, 1, 1) || CodeIs(codes, 1, kStageRestart)))
            ArrangeHand(0);
    }

    void MahjongTable::EchoLocalDiscard(Ref<Array<int32_t>> action)
    {
        // One queued event may be the one now playing, and the echo can follow right behind it.
        // With two or more, server events are still waiting, and the echo would show only after
        // them.
        if (eventQueue->get_Count() < 2)
        {
            // Everything but the codes and the marker keeps its initial value. ApplyHeadEvent
            // takes the discarded tile from index 2 of the action.
            TableEvent echo{};
            echo.codes = action;
            echo.actTile = kEchoTile;
            EnqueueEvent(echo);
            return;
        }
        LevelLog::Error(TableText(kEchoBusyLog));
        // ToArray makes a copy, so listing the waiting events does not disturb the queue.
        Ref<Array<TableEvent>> queued = eventQueue->ToArray();
        for (int32_t i = 0; i < queued->get_Length(); ++i)
        {
            int32_t kind = 0;
            TryCode(queued->at(i).codes, 0, kind);
            LevelLog::Error(String::Concat(TableText(kEchoQueuedLog), ToText(i), TableText(kEchoQueuedKindLog), ToText(kind)));
        }
        // No echo was queued, so none must be waited for.
        echoPending = false;
    }

    // [SECTION] Conversions
    Ref<BytePairRecord> MahjongTable::ToPairTable(mahjong136::TablePairList& pairs)
    {
        // The bytes are stored flat, two to a row: 1, 2, 3, 4 with count 2 become {1, 2} and {3,
        // 4}. The limit is therefore half the length, and an odd last byte is never read.
        const int32_t count = ClampCount(pairs.count, pairs.pairBytes->get_Length() / 2, kPairCountName);
        Ref<BytePairRecord> table = New<BytePairRecord>();
        table->Pairs = Array<Ref<Array<int8_t>>>::New(count);
        for (int32_t row = 0; row < count; ++row)
        {
            Ref<Array<int8_t>> cells = Array<int8_t>::New(2);
            cells->at(0) = (int8_t)pairs.pairBytes->at(2 * row);
            cells->at(1) = (int8_t)pairs.pairBytes->at(2 * row + 1);
            table->Pairs->at(row) = cells;
        }
        table->Count = count;
        return table;
    }

    // Reads the first three pairs as throws: 3, 5, 2, 2, 6, 1 give {3, 5}, {2, 2} and {6, 1};
    // further pairs are ignored. Null means no usable dice, and ApplyHeadEvent then chooses what
    // to do.
    Ref<Array<Ref<Array<int32_t>>>> MahjongTable::ToDealDice(mahjong136::TablePairList& pairs)
    {
        if (pairs.count < kDiceThrows || pairs.pairBytes.Get() == nullptr || pairs.pairBytes->get_Length() < 2 * kDiceThrows)
            return nullptr;
        Ref<Array<Ref<Array<int32_t>>>> dice = Array<Ref<Array<int32_t>>>::New(kDiceThrows);
        for (int32_t row = 0; row < kDiceThrows; ++row)
        {
            Ref<Array<int32_t>> faces = Array<int32_t>::New(2);
            for (int32_t i = 0; i < 2; ++i)
            {
                const int32_t face = pairs.pairBytes->at(2 * row + i);
                // One face outside 1 to 6 rejects all three throws, so pairs filled with zeros
                // count as no dice.
                if (face < kLowestFace || face > kHighestFace)
                    return nullptr;
                faces->at(i) = face;
            }
            dice->at(row) = faces;
        }
        return dice;
    }

    // Makes a new pair object for each entry, so the list does not point into the event's records.
    Ref<MahjongTable::NumberPairList> MahjongTable::ToNumberPairList(mahjong136::TableNumberPairList& pairs)
    {
        const int32_t count = ClampCount(pairs.count, pairs.items->get_Length(), kNumberPairCountName);
        Ref<NumberPairList> list = New<NumberPairList>();
        for (int32_t i = 0; i < count; ++i)
        {
            Ref<NumberPair> pair = New<NumberPair>();
            pair->first = pairs.items->at(i).first;
            pair->second = pairs.items->at(i).second;
            list->Add(pair);
        }
        return list;
    }

    Ref<Array<int32_t>> MahjongTable::ToTableCounts(TableEvent& event)
    {
        // The counts are shown only at positions with a seat model; without the seat panel
        // set there is none.
        Ref<Array<int32_t>> counts = Array<int32_t>::New(kSeats);
        if (seatPanels.Get() == nullptr)
            return counts;
        for (int32_t position = 0; position < kSeats; ++position)
        {
            // The same subtraction as in RebuildSeat, which is its own inverse: with viewSeat 1,
            // seat 2 is at position 3, and position 3 gives seat 2 again.
            const int32_t seat = Wrap4(viewSeat - position + kSeats);
            const int32_t record = TwoPlayers() ? seat / 2 : seat;
            mahjong136::SeatState& entry = event.seats->at(record);
            // This is the record's whole table count; ToTableTileList may return fewer tiles,
            // because it filters them by owner.
            counts->at(position) = ClampCount(entry.tableCount, entry.tableTiles->get_Length(), kTableCountName);
        }
        return counts;
    }

    Ref<MahjongTable::RoundEntryList> MahjongTable::ToEntryList(int32_t count, Ref<Array<mahjong136::TableEventEntry>> entries)
    {
        count = ClampCount(count, entries->get_Length(), kEntryCountName);
        Ref<RoundEntryList> list = New<RoundEntryList>();
        for (int32_t i = 0; i < count; ++i)
        {
            Ref<RoundEntry> entry = New<RoundEntry>();
            entry->first = entries->at(i).v0;
            entry->second = entries->at(i).v1;
            entry->bytes = entries->at(i).v2;
            list->Add(entry);
        }
        return list;
    }

    Ref<MahjongTable::HandList> MahjongTable::ToHandList(mahjong136::SeatState& seat, bool hidden)
    {
        const int32_t count = ClampCount(seat.handCount, seat.hand->get_Length(), kHandCountName);
        Ref<HandList> hand = New<HandList>();
        // The list is filled from the last tile to the first: 3, 5, 9 become 9, 5, 3. Game kinds
        // that ArrangeHand does not sort keep this order.
        for (int32_t i = count - 1; i >= 0; --i)
            hand->Add(hidden ? kHiddenTile : (int8_t)seat.hand->at(i));
        return hand;
    }

    Ref<MahjongTable::TileList> MahjongTable::ToTableTileList(mahjong136::SeatState& seat, int32_t owner)
    {
        const int32_t count = ClampCount(seat.tableCount, seat.tableTiles->get_Length(), kTableCountName);
        Ref<TileList> tiles = New<TileList>();
        // Tiles and owners run in parallel, and the owner is a record index: for owner 0, tiles 5,
        // 7, 9 with owners 0, 1, 0 yield 5 and 9.
        for (int32_t k = 0; k < count; ++k)
            if (seat.tableOwners->at(k) == owner)
                tiles->Add(seat.tableTiles->at(k));
        return tiles;
    }

    Ref<MahjongTable::MeldList> MahjongTable::ToMeldList(mahjong136::SeatState& seat, int32_t owner)
    {
        const int32_t count = ClampCount(seat.meldCount, seat.melds->get_Length(), kMeldCountName);
        Ref<MeldList> melds = New<MeldList>();
        for (int32_t k = 0; k < count; ++k)
            melds->Add(ToMeldView(seat.melds->at(k), owner));
        return melds;
    }

    Ref<MeldView> MahjongTable::ToMeldView(mahjong136::MeldRecord& meld, int32_t owner)
    {
        Ref<MeldView> view = New<MeldView>();
        view->kind = meld.kind;
        view->sourceSeat = meld.sourceSeat;
        view->third = meld.third;
        view->tiles = meld.tiles;
        view->trailing = meld.trailing;
        // Relative to the meld's owner, not to the viewer: owner 0 with source 1 gives 3, owner 2
        // with source 1 gives 1, and the owner itself gives 0. A source above 3 is no seat and is
        // passed on unchanged.
        view->sourcePosition = meld.sourceSeat > 3 ? meld.sourceSeat : Wrap4(owner - meld.sourceSeat);
        return view;
    }

    // [SECTION] Hand order
    void MahjongTable::ArrangeHand(int32_t position)
    {
        // Game kinds not named here keep the order that ToHandList produced.
        const int32_t kind = GetGameKind();
        if (kind == kKindWilds || kind == kKindWildsB || kind == kKindWildsC)
            ArrangeWithWilds(position);
        else if (kind == kKindSetAside)
            ArrangeWithSetAsideSuit(position);
    }

    namespace
    {
        // The tiles to move to the end are lowered by the offset for a descending selection
        // sort (the first of equal values wins) and raised again afterwards. Only the lowered
        // ones are raised, tracked by index: a tile that was negative before ("no tile")
        // stays as it was.
        template<class ShouldLower>
        void SortLowering(Ref<MahjongTable::HandList> hand, int32_t offset, ShouldLower shouldLower)
        {
            const int32_t n = hand->get_Count();
            // Held as int32 because a lowered value may not fit the int8 of the hand. With offset
            // 100 and 12 to be lowered, 12, 5, 28 become -88, 5, 28, sort to 28, 5, -88 and end as
            // 28, 5, 12. The offset must exceed the spread of tile values, or a lowered tile could
            // stay among the others.
            std::vector<int32_t> values(n);
            std::vector<bool> lowered(n, false);
            for (int32_t i = 0; i < n; ++i)
            {
                values[i] = hand->get_Item(i);
                lowered[i] = shouldLower(values[i]);
                if (lowered[i])
                    values[i] -= offset;
            }
            // Written as i + 1 < n, so a hand of none or one is left without a pass.
            for (int32_t i = 0; i + 1 < n; ++i)
            {
                int32_t m = i;
                for (int32_t j = i + 1; j < n; ++j)
                    if (values[j] > values[m])
                        m = j;
                if (m != i)
                {
                    std::swap(values[i], values[m]);
                    // The flag has to travel with its value, or the wrong tile would be raised at
                    // the end. It is swapped by hand because vector<bool> hands out proxies, not
                    // references to bool.
                    const bool low = lowered[i];
                    lowered[i] = lowered[m];
                    lowered[m] = low;
                }
            }
            for (int32_t i = 0; i < n; ++i)
                hand->set_Item(i, (int8_t)(lowered[i] ? values[i] + offset : values[i]));
        }

        // Returns the live list of the round state, so sorting it changes the state directly. Null
        // stands for a missing array, a position out of range or a seat not yet built.
        Ref<MahjongTable::HandList> HandAt(Ref<MahjongRoundState> state, int32_t position)
        {
            Ref<Array<Ref<SeatTiles>>> positions = state->get_SeatTiles();
            if (positions.Get() == nullptr || position < 0 || position >= positions->get_Length() || positions->at(position).Get() == nullptr)
                return nullptr;
            return positions->at(position)->hand;
        }
    }

    void MahjongTable::ArrangeWithWilds(int32_t position)
    {
        Ref<MahjongRoundState> state = GetRoundData();
        Ref<HandList> hand = HandAt(state, position);
        if (hand.Get() == nullptr)
            return;
        // With no wild tiles, or only entries of -1, nothing is lowered and the hand is simply
        // sorted in descending order.
        Ref<Array<int8_t>> wilds = state->get_WildTiles();
        // A wild entry below 0 names no tile; two equal entries lower a tile once.
        SortLowering(hand, wildSortOffset, [&](int32_t tile) {
            for (int32_t k = 0; wilds.Get() != nullptr && k < wilds->get_Length(); ++k)
                if (wilds->at(k) >= 0 && tile == wilds->at(k))
                    return true;
            return false;
        });
    }

    void MahjongTable::ArrangeWithSetAsideSuit(int32_t position)
    {
        Ref<MahjongRoundState> state = GetRoundData();
        Ref<HandList> hand = HandAt(state, position);
        Ref<Array<uint8_t>> marks = state->get_SeatMarks();
        if (hand.Get() == nullptr || marks.Get() == nullptr || position < 0 || position >= marks->get_Length())
            return;
        // The marks were rotated in ApplyHeadEvent, so they are indexed by position like the
        // hands. A mark outside 1 to 9 names no suit, and the hand then keeps its order unsorted.
        const int32_t suit = marks->at(position);
        if (suit < 1 || suit > 9)
            return;
        // The tens digit is the suit: with mark 2, tile 24 gives 24 / 10 = 2 and goes to the end,
        // while 31 stays in front.
        SortLowering(hand, wildSortOffset, [suit](int32_t tile) { return tile >= 0 && tile / 10 == suit; });
    }
}
