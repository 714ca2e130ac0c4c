/*
 * Works out from a round's dice and dealer seat where the mahjong wall is broken, and marks the
 * slots whose tiles have left it; it also offers small readers for the round's seat and option
 * data. The dice become a matrix of three pairs, whose sums give the break side, the wall start
 * and the tail position, and MarkDealtSlots marks the wall sides from there. The matrix and the
 * wall start are cached, so changed inputs count only after ClearDerived. Positions number the
 * tiles around the whole wall and may run past its end until MarkPosition wraps them.
 */
#include "Game/Common/MahjongRoundState.h"

#include "Game/Common/SeatTiles.h"
#include "Game/Common/debug/LevelLog.h"
#include "Game/Common/SeatUtil.h"
#include "Game/Common/DeploymentTexts.h"
#include "Platform/ClassLibrary/Collections/List.h"
#include "Platform/ClassLibrary/NumberFormat.h"

namespace game
{
    namespace
    {
        // The first pair picks the side to break, the first two (or the lower die of the first)
        // place the wall start, and the third places the tail.
        constexpr int32_t kPairs = 3;
        constexpr int32_t kDealtPerPlayer = 13;

        // Brings a value into 0..modulus-1 even when it is negative: -7 with modulus 4 leaves -3,
        // which becomes 1.
        int32_t NonNegative(int32_t value, int32_t modulus)
        {
            const int32_t r = Rem(value, modulus);
            return r < 0 ? r + modulus : r;
        }
        int32_t Abs(int32_t value) { return value < 0 ? -value : value; }
    }

    MahjongRoundState::MahjongRoundState()
    {
        // Only the array is made here, not the four sides; they must be in place before
        // MarkPosition or AnySideHasEntries runs.
        WallSides = Array<Ref<MahjongWallSide>>::New(4);
        // GetWallStart takes any value from 0 up as already computed, so the empty state has to be
        // negative.
        WallStartCache = -1;
        DiceSplitTable = Array<int32_t>::New(deployment::kDiceSplitCount);
        for (int32_t i = 0; i < deployment::kDiceSplitCount; ++i)
            DiceSplitTable->at(i) = deployment::kDiceSplitTable[i];
    }

    Ref<Array<Ref<Array<int32_t>>>> MahjongRoundState::GetDiceMatrix()
    {
        if (DiceMatrixCache.Get() != nullptr)
            return DiceMatrixCache;
        // Dice told as ready faces are used only while m_DiceValues is null; when both are set,
        // m_DiceValues wins. The faces are copied, so the cached matrix does not share its rows
        // with DealDice.
        if (m_DiceValues.Get() == nullptr && DealDice.Get() != nullptr)
        {
            Ref<Array<Ref<Array<int32_t>>>> told = Array<Ref<Array<int32_t>>>::New(kPairs);
            for (int32_t i = 0; i < kPairs; ++i)
            {
                Ref<Array<int32_t>> pair = Array<int32_t>::New(2);
                pair->at(0) = DealDice->at(i)->at(0);
                pair->at(1) = DealDice->at(i)->at(1);
                told->at(i) = pair;
            }
            DiceMatrixCache = told;
            return told;
        }
        Ref<Array<int16_t>> v = m_DiceValues;
        Ref<Array<Ref<Array<int32_t>>>> matrix = Array<Ref<Array<int32_t>>>::New(kPairs);
        for (int32_t i = 0; i < 2; ++i)
        {
            Ref<Array<int32_t>> pair = Array<int32_t>::New(2);
            // The first face comes from the next value and the second makes up the rest, so the
            // two normally add up to v[i] + 1. With v = {7, 8, 5}, the first pair is 3 and 5 (sum
            // 8) and the second is 6 and 3 (sum 9).
            pair->at(0) = Rem((int32_t)v->at(i + 1), 6) + 1;
            const int32_t second = Abs(v->at(i) - pair->at(0)) + 1;
            // The difference can exceed a die face: v[i] = 9 with a first face of 3 gives 7, which
            // is cut to 6, and the sum is then 9 instead of 10.
            pair->at(1) = second >= 7 ? 6 : second;
            matrix->at(i) = pair;
        }
        Ref<Array<int32_t>> third = Array<int32_t>::New(2);
        // The third pair has a total of its own, used as it is without the added 1. The last dice
        // value only chooses where the split table is entered, so the same inputs give the same
        // faces.
        third->at(0) = SplitDiceTotal(m_ThirdDiceTotal, v->at(2));
        third->at(1) = m_ThirdDiceTotal - third->at(0);
        matrix->at(2) = third;
        DiceMatrixCache = matrix;
        return matrix;
    }

    // An index outside the three pairs counts as 0 and does not build the matrix.
    int32_t MahjongRoundState::GetDicePairSum(int32_t pair)
    {
        if (pair < 0 || pair >= kPairs)
            return 0;
        Ref<Array<int32_t>> faces = GetDiceMatrix()->at(pair);
        return faces->at(0) + faces->at(1);
    }

    // Returns one face of a pair that adds up to total; the caller subtracts it to get the other.
    // The table is scanned from the hint to its end, then backwards from just before the hint, so
    // each entry is tried at most once.
    int32_t MahjongRoundState::SplitDiceTotal(int32_t total, int32_t hint)
    {
        // A negative hint starts the scan at its non-negative remainder (index -1 would raise).
        const int32_t length = DiceSplitTable->get_Length();
        const int32_t start = NonNegative(hint, 6);
        // An entry fits when its distance from the total is a die face and so is what remains. For
        // total 7, entry 3 gives 4 and 3 and fits, while entry 7 gives 0 and does not.
        auto fits = [total](int32_t t, int32_t& face) {
            const int32_t r = Abs(total - t);
            face = r;
            return r >= 1 && r <= 6 && total - r >= 1 && total - r <= 6;
        };
        int32_t face = 0;
        for (int32_t i = start; i < length; ++i)
            if (fits(DiceSplitTable->at(i), face))
                return face;
        // With a table shorter than the start index the first loop does nothing, and this one
        // begins at the last entry.
        for (int32_t i = (start < length ? start : length) - 1; i >= 0; --i)
            if (fits(DiceSplitTable->at(i), face))
                return face;
        // Reached when no entry fits, as for a total outside 2..12; a total of 0 gives 0 for both
        // faces.
        return total / 2;
    }

    // Returns the same side as GetBreakSide and also hands out the two faces in order, since wall
    // mode 1 needs the lower one alone.
    int32_t MahjongRoundState::GetBreakFromFirstPair(int32_t& high, int32_t& low)
    {
        Ref<Array<int32_t>> faces = GetDiceMatrix()->at(0);
        high = faces->at(0) > faces->at(1) ? faces->at(0) : faces->at(1);
        low = faces->at(0) < faces->at(1) ? faces->at(0) : faces->at(1);
        return NonNegative(m_DealerSeat - low - high + 1, 4);
    }

    // Counts sides downwards with the dealer's own as 1, so a sum of 1, 5 or 9 lands on the
    // dealer. For dealer seat 0 and a sum of 8, -7 wraps to side 1.
    int32_t MahjongRoundState::GetBreakSide() { return NonNegative(m_DealerSeat - GetDicePairSum(0) + 1, 4); }

    // Gives the position of the first dealt tile. A side holds stacks of two tiles, hence the
    // factor 2. With 34 tiles per side, side 1 and a lower die of 3, mode 1 gives 34 + 6 = 40. In
    // mode 0, sums of 8 and 9 on side 1 give 34 + 34 = 68. For any other mode the cache stays
    // negative and that value is returned.
    int32_t MahjongRoundState::GetWallStart()
    {
        if (WallStartCache >= 0)
            return WallStartCache;
        const int32_t perSide = SeatUtil::TilesPerSide();
        if (WallMode == 1)
        {
            int32_t high = 0, low = 0;
            const int32_t side = GetBreakFromFirstPair(high, low);
            WallStartCache = side * perSide + 2 * low;
            LevelLog::Error(System::String::Concat(Ref<System::String>(QuoraxStringNew(deployment::kWallStartLogPrefix)),
                                                   System::ToString(WallStartCache)));
        }
        else if (WallMode == 0)
            WallStartCache = GetBreakSide() * perSide + 2 * (GetDicePairSum(0) + GetDicePairSum(1));
        // Not wrapped: side 3 with high sums can pass the last tile of the wall, so code that
        // indexes by it must wrap it first.
        return WallStartCache;
    }

    // Goes back from the wall start by two tiles for each point of the third pair; modes other
    // than 1 go back one stack more. With 34 tiles per side, side 1, a lower die of 3 and a third
    // sum of 7, mode 1 gives 34 - 8 = 26.
    int32_t MahjongRoundState::GetTailPosition()
    {
        const int32_t perSide = SeatUtil::TilesPerSide();
        int32_t position;
        if (WallMode == 1)
        {
            int32_t high = 0, low = 0;
            const int32_t side = GetBreakFromFirstPair(high, low);
            position = side * perSide + 2 * (low - GetDicePairSum(2));
        }
        else
            position = GetBreakSide() * perSide + 2 * (GetDicePairSum(0) + GetDicePairSum(1) - GetDicePairSum(2)) - 2;
        // Only a negative result is wrapped. On side 0 the same dice give -8, which is 128 in a
        // wall of 136 tiles.
        return position < 0 ? position + SeatUtil::get_wallTileCount() : position;
    }

    // Inclusive, and not wrapped. With start 40, four players and one extra tile it is 40 + 1 + 52
    // - 1 = 92; MarkDealtSlots ends its loop one past this.
    int32_t MahjongRoundState::GetLastDealtPosition()
    {
        return GetWallStart() + m_ExtraDealtCount + SeatUtil::get_playerCount() * kDealtPerPlayer - 1;
    }

    // Counts n from 1 and takes the stacks before the wall start backwards, the lower position of
    // each stack first. For start 40, n = 1, 2, 3, 4 gives 38, 39, 36, 37. The result is not
    // wrapped.
    int32_t MahjongRoundState::GetTailSlot(int32_t n) { return GetWallStart() - n + (n % 2 == 1 ? -1 : 1); }

    // Takes any position, also a negative one or one past the end. With 136 tiles and 34 per side,
    // 150 becomes side 0, slot 14.
    void MahjongRoundState::MarkPosition(int32_t position)
    {
        const int32_t total = SeatUtil::get_wallTileCount();
        const int32_t perSide = SeatUtil::TilesPerSide();
        const int32_t side = Div(NonNegative(position, total), perSide);
        // The slot is taken from the unwrapped position, which matches the side above as long as
        // the tile count is a multiple of the tiles per side.
        WallSides->at(side)->Slots->at(NonNegative(position, perSide)) = -1;
    }

    void MahjongRoundState::MarkDealtSlots()
    {
        // No dice thrown yet (the server sent none): no wall start, nothing dealt to mark.
        if (!HasDice())
            return;
        const int32_t start = GetWallStart();
        const int32_t end = start + m_ExtraDealtCount + SeatUtil::get_playerCount() * kDealtPerPlayer;
        for (int32_t p = start; p < end; ++p)
            MarkPosition(p);
        for (int32_t k = 0; k < m_TailDrawCount; ++k)
        {
            // Same order as GetTailSlot(k + 1), here with k counted from 0: for start 40 it visits
            // 38, 39, 36, 37.
            int32_t position = start - 2 - k + (k % 2 == 1 ? 2 : 0);
            if (position < 0)
                position += SeatUtil::get_wallTileCount();
            MarkPosition(position);
        }
    }

    bool MahjongRoundState::AnySideHasEntries()
    {
        for (int32_t i = 0; i < WallSides->get_Length(); ++i)
            if (WallSides->at(i)->Entries->get_Count() > 0)
                return true;
        return false;
    }

    // Unlike WinOffered, which makes the same test, this needs m_FlagBytes to be set and not
    // empty.
    bool MahjongRoundState::FirstFlagIsOne() { return m_FlagBytes->at(0) == 1; }

    namespace
    {
        template<class E>
        E EntryOr0(Ref<Array<E>> values, int32_t index)
        {
            // A null array, a negative index and one past the end all read as 0, so the readers
            // below work before their data has arrived.
            return values.Get() != nullptr && index >= 0 && index < values->get_Length() ? values->at(index) : E(0);
        }
    }

    // Limits the stored count to the rows that exist, so a loop up to this result stays inside the
    // array. A count of 5 with three rows gives 3, and a negative one gives 0.
    int32_t MahjongRoundState::SequenceOptionCount()
    {
        if (m_Pairs.Get() == nullptr || m_Pairs->Pairs.Get() == nullptr)
            return 0;
        const int32_t count = m_Pairs->Count;
        return count < 0 ? 0 : count > m_Pairs->Pairs->get_Length() ? m_Pairs->Pairs->get_Length() : count;
    }

    // Makes no checks: option must be below SequenceOptionCount, and column is 0 or 1 for the rows
    // BytePairRecord creates.
    int8_t MahjongRoundState::SequenceTile(int32_t option, int32_t column) { return m_Pairs->Pairs->at(option)->at(column); }

    int32_t MahjongRoundState::QuadOptionCount() { return m_NumberPairs.Get() != nullptr ? m_NumberPairs->get_Count() : 0; }

    bool MahjongRoundState::WinOffered() { return EntryOr0(m_FlagBytes, 0) == 1; }

    bool MahjongRoundState::HandLocked() { return EntryOr0(m_SeatBytesA, 0) != 0; }

    // The count and the list are separate values, so the smaller one is used; a null list gives 0.
    int32_t MahjongRoundState::HintCount()
    {
        const int32_t listed = m_Entries.Get() != nullptr ? m_Entries->get_Count() : 0;
        return m_EntryCount < 0 ? 0 : m_EntryCount > listed ? listed : m_EntryCount;
    }

    // The index must be below HintCount, as the list is read without a null check.
    int8_t MahjongRoundState::HintTile(int32_t index) { return static_cast<int8_t>(m_Entries->get_Item(index)->first); }

    uint8_t MahjongRoundState::DeclareBlocked() { return EntryOr0(m_SeatBytesC, 0); }

    uint8_t MahjongRoundState::DeclareCount() { return EntryOr0(m_SeatBytesH, 0); }

    int32_t MahjongRoundState::DeclareCode() { return EntryOr0(m_DeclareCodes, 0); }

    int16_t MahjongRoundState::SeatCode(int32_t index) { return EntryOr0(m_Shorts20, index); }

    int8_t MahjongRoundState::MarkedSuit(int32_t position) { return EntryOr0(m_SeatBytesB, position); }

    // Clearing is needed because a matrix or wall start built from earlier dice would otherwise
    // still be returned.
    void MahjongRoundState::SetDealDice(Ref<Array<Ref<Array<int32_t>>>> throws)
    {
        DealDice = throws;
        ClearDerived();
    }

    // Both go together, since the wall start is computed from the matrix. The wall start also
    // depends on WallMode and m_DealerSeat, so a change to either shows only after this has run.
    void MahjongRoundState::ClearDerived()
    {
        DiceMatrixCache = nullptr;
        WallStartCache = -1;
    }

    BytePairRecord::BytePairRecord()
    {
        // Creating the rows up front lets SequenceTile read a column without checking the row for
        // null.
        Pairs = Array<Ref<Array<int8_t>>>::New(3);
        for (int32_t i = 0; i < 3; ++i)
            Pairs->at(i) = Array<int8_t>::New(2);
    }
}

QUORAX_REGISTER(game::MahjongWallSide, game::kGameImage)
{
    QUORAX_CONSTRUCTOR();
    // MarkPosition writes -1 here for a tile that has left the wall.
    QUORAX_FIELD(Slots);
    QUORAX_FIELD(Entries);
}

QUORAX_REGISTER(game::MahjongRoundState, game::kGameImage)
{
    QUORAX_CONSTRUCTOR();
    QUORAX_FIELD(m_SeatMarks, QUORAX_PRIVATE);
    QUORAX_FIELD(m_Codes, QUORAX_PRIVATE);
    QUORAX_FIELD(m_SpecialTiles, QUORAX_PRIVATE);
    QUORAX_FIELD(m_WildTiles, QUORAX_PRIVATE);
    QUORAX_FIELD(WallSides);
    QUORAX_FIELD(m_DealerSeat, QUORAX_PRIVATE);
    QUORAX_FIELD(m_IsServerEvent, QUORAX_PRIVATE);
    QUORAX_FIELD(m_BasePosition, QUORAX_PRIVATE);
    QUORAX_FIELD(m_ActPosition, QUORAX_PRIVATE);
    QUORAX_FIELD(m_SeatTiles, QUORAX_PRIVATE);
    QUORAX_FIELD(m_DrawPosition, QUORAX_PRIVATE);
    QUORAX_FIELD(m_TurnPosition, QUORAX_PRIVATE);
    QUORAX_FIELD(m_Pairs, QUORAX_PRIVATE);
    QUORAX_FIELD(m_NumberPairs, QUORAX_PRIVATE);
    QUORAX_FIELD(m_SeatBytesA, QUORAX_PRIVATE);
    QUORAX_FIELD(m_FlagBytes, QUORAX_PRIVATE);
    QUORAX_FIELD(m_SeatBytesB, QUORAX_PRIVATE);
    QUORAX_FIELD(m_SeatBytesC, QUORAX_PRIVATE);
    QUORAX_FIELD(m_DiceValues, QUORAX_PRIVATE);
    // Mode 1 places the wall start by the lower die of the first pair, mode 0 by the sum of the
    // first two pairs.
    QUORAX_FIELD(WallMode);
    QUORAX_FIELD(WallStartCache);
    QUORAX_FIELD(DiceSplitTable);
    QUORAX_FIELD(DiceMatrixCache);
    QUORAX_FIELD(DealDice);
    QUORAX_FIELD(extraTileCode);
    QUORAX_FIELD(m_ActTile, QUORAX_PRIVATE);
    QUORAX_FIELD(m_DrawnTile, QUORAX_PRIVATE);
    QUORAX_FIELD(m_FlagA, QUORAX_PRIVATE);
    QUORAX_FIELD(m_FlagB, QUORAX_PRIVATE);
    QUORAX_FIELD(m_ShortValue, QUORAX_PRIVATE);
    // Tiles dealt beyond the 13 per player; they lengthen the run that MarkDealtSlots marks from
    // the wall start.
    QUORAX_FIELD(m_ExtraDealtCount, QUORAX_PRIVATE);
    // Number of tiles taken from the tail, marked backwards from the wall start.
    QUORAX_FIELD(m_TailDrawCount, QUORAX_PRIVATE);
    QUORAX_FIELD(m_ThirdDiceTotal, QUORAX_PRIVATE);
    QUORAX_FIELD(m_FlagC, QUORAX_PRIVATE);
    QUORAX_FIELD(m_HoldBeforeDiscard, QUORAX_PRIVATE);
    QUORAX_FIELD(m_WallTiles, QUORAX_PRIVATE);
    QUORAX_FIELD(m_EchoPending, QUORAX_PRIVATE);
    QUORAX_FIELD(m_EntryCount, QUORAX_PRIVATE);
    QUORAX_FIELD(m_SeatCountValue, QUORAX_PRIVATE);
    QUORAX_FIELD(m_Shorts20, QUORAX_PRIVATE);
    QUORAX_FIELD(m_TableCounts, QUORAX_PRIVATE);
    QUORAX_FIELD(m_Entries, QUORAX_PRIVATE);
    QUORAX_FIELD(m_Counters, QUORAX_PRIVATE);
    QUORAX_FIELD(m_Bytes5, QUORAX_PRIVATE);
    QUORAX_FIELD(m_IntValue, QUORAX_PRIVATE);
    QUORAX_FIELD(m_Bytes4, QUORAX_PRIVATE);
    QUORAX_FIELD(m_SeatBytesF, QUORAX_PRIVATE);
    QUORAX_FIELD(m_SeatBytesH, QUORAX_PRIVATE);
    QUORAX_FIELD(m_DeclareCodes, QUORAX_PRIVATE);
    QUORAX_METHOD(get_SeatMarks);
    QUORAX_METHOD(set_SeatMarks);
    QUORAX_METHOD(get_Codes);
    QUORAX_METHOD(set_Codes);
    QUORAX_METHOD(get_SpecialTiles);
    QUORAX_METHOD(set_SpecialTiles);
    QUORAX_METHOD(get_WildTiles);
    QUORAX_METHOD(set_WildTiles);
    QUORAX_METHOD(get_DealerSeat);
    QUORAX_METHOD(set_DealerSeat);
    QUORAX_METHOD(get_IsServerEvent);
    QUORAX_METHOD(set_IsServerEvent);
    QUORAX_METHOD(get_BasePosition);
    QUORAX_METHOD(set_BasePosition);
    QUORAX_METHOD(get_ActPosition);
    QUORAX_METHOD(set_ActPosition);
    QUORAX_METHOD(get_SeatTiles);
    QUORAX_METHOD(set_SeatTiles);
    QUORAX_METHOD(get_DrawPosition);
    QUORAX_METHOD(set_DrawPosition);
    QUORAX_METHOD(get_TurnPosition);
    QUORAX_METHOD(set_TurnPosition);
    QUORAX_METHOD(get_Pairs);
    QUORAX_METHOD(set_Pairs);
    QUORAX_METHOD(get_NumberPairs);
    QUORAX_METHOD(set_NumberPairs);
    QUORAX_METHOD(get_SeatBytesA);
    QUORAX_METHOD(set_SeatBytesA);
    QUORAX_METHOD(get_FlagBytes);
    QUORAX_METHOD(set_FlagBytes);
    QUORAX_METHOD(get_SeatBytesB);
    QUORAX_METHOD(set_SeatBytesB);
    QUORAX_METHOD(get_SeatBytesC);
    QUORAX_METHOD(set_SeatBytesC);
    QUORAX_METHOD(get_DiceValues);
    QUORAX_METHOD(set_DiceValues);
    QUORAX_METHOD(get_ActTile);
    QUORAX_METHOD(set_ActTile);
    QUORAX_METHOD(get_DrawnTile);
    QUORAX_METHOD(set_DrawnTile);
    QUORAX_METHOD(get_FlagA);
    QUORAX_METHOD(set_FlagA);
    QUORAX_METHOD(get_FlagB);
    QUORAX_METHOD(set_FlagB);
    QUORAX_METHOD(get_ShortValue);
    QUORAX_METHOD(set_ShortValue);
    QUORAX_METHOD(get_ExtraDealtCount);
    QUORAX_METHOD(set_ExtraDealtCount);
    QUORAX_METHOD(get_TailDrawCount);
    QUORAX_METHOD(set_TailDrawCount);
    QUORAX_METHOD(get_ThirdDiceTotal);
    QUORAX_METHOD(set_ThirdDiceTotal);
    QUORAX_METHOD(get_FlagC);
    QUORAX_METHOD(set_FlagC);
    QUORAX_METHOD(get_HoldBeforeDiscard);
    QUORAX_METHOD(set_HoldBeforeDiscard);
    QUORAX_METHOD(get_WallTiles);
    QUORAX_METHOD(set_WallTiles);
    QUORAX_METHOD(get_EchoPending);
    QUORAX_METHOD(set_EchoPending);
    QUORAX_METHOD(get_EntryCount);
    QUORAX_METHOD(set_EntryCount);
    QUORAX_METHOD(get_SeatCountValue);
    QUORAX_METHOD(set_SeatCountValue);
    QUORAX_METHOD(get_Shorts20);
    QUORAX_METHOD(set_Shorts20);
    QUORAX_METHOD(get_TableCounts);
    QUORAX_METHOD(set_TableCounts);
    QUORAX_METHOD(get_Entries);
    QUORAX_METHOD(set_Entries);
    QUORAX_METHOD(get_Counters);
    QUORAX_METHOD(set_Counters);
    QUORAX_METHOD(get_Bytes5);
    QUORAX_METHOD(set_Bytes5);
    QUORAX_METHOD(get_IntValue);
    QUORAX_METHOD(set_IntValue);
    QUORAX_METHOD(get_Bytes4);
    QUORAX_METHOD(set_Bytes4);
    QUORAX_METHOD(get_SeatBytesF);
    QUORAX_METHOD(set_SeatBytesF);
    QUORAX_METHOD(get_SeatBytesH);
    QUORAX_METHOD(set_SeatBytesH);
    QUORAX_METHOD(get_DeclareCodes);
    QUORAX_METHOD(set_DeclareCodes);
    QUORAX_METHOD(WinOffered);
    QUORAX_METHOD(HandLocked);
    QUORAX_METHOD(HintCount);
    QUORAX_METHOD(GetDiceMatrix);
    QUORAX_METHOD(GetDicePairSum);
    QUORAX_METHOD(SplitDiceTotal);
    QUORAX_METHOD(GetBreakFromFirstPair);
    QUORAX_METHOD(GetBreakSide);
    QUORAX_METHOD(GetWallStart);
    QUORAX_METHOD(GetTailPosition);
    QUORAX_METHOD(GetLastDealtPosition);
    QUORAX_METHOD(GetTailSlot);
    QUORAX_METHOD(MarkDealtSlots);
    QUORAX_METHOD(AnySideHasEntries);
    QUORAX_METHOD(FirstFlagIsOne);
    QUORAX_METHOD(ClearDerived);
    QUORAX_METHOD(SetDealDice);
    QUORAX_METHOD(HasDice);
}

QUORAX_REGISTER(game::BytePairRecord, game::kGameImage)
{
    QUORAX_CONSTRUCTOR();
    QUORAX_FIELD(Pairs);
    // Set independently of the length of Pairs, which is why SequenceOptionCount limits it.
    QUORAX_FIELD(Count);
}

QUORAX_REGISTER(game::RoundEntry, game::kGameImage)
{
    QUORAX_CONSTRUCTOR();
    QUORAX_FIELD(first);
    QUORAX_FIELD(second);
    QUORAX_FIELD(bytes);
}

QUORAX_REGISTER(game::NumberPair, game::kGameImage)
{
    QUORAX_CONSTRUCTOR();
    QUORAX_FIELD(first);
    QUORAX_FIELD(second);
}
