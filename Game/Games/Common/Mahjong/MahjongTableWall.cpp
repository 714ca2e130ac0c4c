/*
 * Keeps the wall data of a Mahjong table: per-side slots in the round state, and one flat cell
 * array divided among the sides that are switched on. The flags in wallSegmentsOn decide that
 * division, so the layout is worked out again on each access instead of being stored. Seat and
 * offset are turned into a flat index for reading and writing, and writes end in SetWallCell,
 * which needs ResetWallCells to have supplied the array first.
 */
#include "Game/Games/Common/Mahjong/MahjongTable.h"

#include "Game/Common/debug/LevelLog.h"
#include "Game/Common/PieceGroupSet.h"
#include "Game/Games/Common/Mahjong/TileBoard.h"
#include "Game/Common/PieceGroup.h"
#include "Game/Games/Common/Mahjong/TableSupport.h"
#include "Game/Common/SeatUtil.h"
#include "Game/Common/MahjongRoundState.h"
#include "Platform/ClassLibrary/Collections/List.h"
#include "Platform/ClassLibrary/String.h"

namespace game
{
    using namespace table_texts;
    using System::String;

    namespace
    {
        constexpr int32_t kWallSideCount = 4;
        constexpr uint8_t kSideOn = 1;

        bool IsSeat(int32_t seat) { return seat >= 0 && seat < kWallSideCount; }
    }

    // Can be called repeatedly: a side whose Slots already have the current length keeps its
    // object and contents, and only a missing or wrongly sized side is replaced by an empty one.
    void MahjongTable::FillWallSides()
    {
        Ref<MahjongRoundState> round = GetRoundData();
        const int32_t perSide = SeatUtil::TilesPerSide();
        if (round->WallSides.Get() == nullptr || round->WallSides->get_Length() != kWallSideCount)
            round->WallSides = Array<Ref<MahjongWallSide>>::New(kWallSideCount);
        for (int32_t side = 0; side < kWallSideCount; ++side)
        {
            Ref<MahjongWallSide> wall = round->WallSides->at(side);
            if (wall.Get() != nullptr && wall->Slots.Get() != nullptr && wall->Slots->get_Length() == perSide)
                continue;
            wall = New<MahjongWallSide>();
            wall->Slots = Array<int8_t>::New(perSide);
            wall->Entries = New<System::Collections::Generic::List<int32_t>>();
            round->WallSides->at(side) = wall;
        }
    }

    Ref<Array<uint8_t>> MahjongTable::ResetWallCells()
    {
        s_WallCells = Array<uint8_t>::New(kWallCellCount);
        return s_WallCells;
    }

    void MahjongTable::SetWallCell(int32_t index, uint8_t value)
    {
        if (index < 0)
        {
            LevelLog::Error(String::Concat(TableText(kWallNegativeLog), ToText(index)));
            return;
        }
        // Until ResetWallCells has run there is no array, so the length counts as 0 and the write
        // ends in the error log.
        int32_t length = s_WallCells ? s_WallCells->get_Length() : 0;
        if (index < length)
        {
            s_WallCells->at(index) = value;
            return;
        }
        LevelLog::Error(String::Concat(TableText(kWallIndexLog), ToText(index), TableText(kWallLengthLog), ToText(length)));
    }

    int32_t MahjongTable::ActiveSideCount()
    {
        int32_t count = 0;
        for (int32_t seat = 0; seat < wallSegmentsOn->get_Length(); seat++)
            count += wallSegmentsOn->at(seat) == kSideOn ? 1 : 0;
        return count;
    }

    int32_t MahjongTable::SegmentLength()
    {
        int32_t sides = ActiveSideCount();
        // The integer division leaves any remainder unused at the end of the array, and having no
        // active side gives 0 instead of a division by zero.
        return sides == 0 ? 0 : kWallCellCount / sides;
    }

    void MahjongTable::EnableAllSides()
    {
        wallModelOn = true;
        for (int32_t seat = 0; seat < wallSegmentsOn->get_Length(); seat++)
            wallSegmentsOn->at(seat) = kSideOn;
    }

    // Only active sides take up room. With flags 1, 0, 1, 1, seat 3 has two sides before it, so
    // its cells begin at twice SegmentLength.
    int32_t MahjongTable::SidesBefore(int32_t seat)
    {
        if (seat >= kWallSideCount)
            return -1;
        int32_t count = 0;
        for (int32_t s = 0; s < seat; s++)
            count += wallSegmentsOn->at(s) == kSideOn ? 1 : 0;
        return count;
    }

    int32_t MahjongTable::CellIndex(int32_t seat, int32_t offset)
    {
        return offset + SegmentLength() * SidesBefore(seat);
    }

    void MahjongTable::SetSeatCell(int32_t seat, int32_t offset, uint8_t value)
    {
        // A negative seat is as bad as one above 3: it would index the side flags before their start.
        if (!IsSeat(seat))
        {
            LevelLog::Error(String::Concat(TableText(kWallSeatLog), ToText(seat)));
            return;
        }
        if (wallSegmentsOn->at(seat) != kSideOn)
        {
            LevelLog::Error(String::Concat(TableText(kWallSideOffLog), ToText(seat)));
            return;
        }
        // The side is known to be on here, so SegmentLength divides by at least one; the bound
        // keeps the write out of a neighbouring side's cells.
        if (offset < 0 || offset >= SegmentLength())
        {
            LevelLog::Error(String::Concat(TableText(kWallOffsetLog), ToText(offset)));
            return;
        }
        SetWallCell(CellIndex(seat, offset), value);
    }

    int32_t MahjongTable::GetSeatCell(int32_t seat, int32_t offset)
    {
        if (!IsSeat(seat) || !wallModelOn || wallSegmentsOn->at(seat) != kSideOn)
            return -1;
        return s_WallCells->at(CellIndex(seat, offset));
    }

    int32_t MahjongTable::HandFigure()
    {
        if (!isPlaying)
            return 0;
        Ref<TileBoard> board = GetScene()->board;
        Ref<PieceGroup> hand = board->get_Seats()->at(0)->groups->at(TileBoard::kHand);
        // With four players, 13 pieces in seat 0's hand and a first byte of 20, the result is 20 +
        // 4 * 13 = 72.
        return GetRoundData()->get_Bytes5()->at(0) + SeatUtil::get_playerCount() * hand->pieces->get_Count();
    }
}
