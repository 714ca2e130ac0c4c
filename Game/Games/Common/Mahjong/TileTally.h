#pragma once
// [SECTION] TileTally and SeatTally: how strongly each seat holds one tile code and the tile
// after it (SeatUtil.NextTileCode), turned into zero-sum totals. MahjongTable.TallyTile counts
// the seated seats of the table's tile state; the server sends the same figures as blocks of
// the hand result.
//   - Weights: the tallied code 2, its successor 1, every other tile 0; the first tile of a
//     kind-4 meld counts once more than the meld shows.
//   - A seat from kHeavyCount on: excess = count - kHeavyCount + 1, count = count x (count - 3).
//   - The one seat with a positive count (when only one has) is the single holder: its count
//     doubles. With bonus, the first seated seat holding all four copies of the code (index 0)
//     or of its successor (1) adds bonusValues[index]: a kind-4 meld of that tile always, four
//     spread over melds, hand, side, more and extra tiles only with fourCopiesRule 1.
//   - total = seat count x count - the sum of the counts, for the seated seats.
// A hand result carries tallies as 20-integer blocks, per seat column r (ResultPanel.Column):
//   [1] title number, [6 + r] excess, [10 + r] single holder (positive), [14] tile code
//   (non-zero: the block is present), [15 + r] the seat's total.
// FromBlock reads one for the seats of the seat-count mode seen from a local seat (two
// players: it and the seat opposite; three: all but the last). SeatCopies counts one seat's
// copies of a code over hand, table, extra and meld tiles and the drawn tile.
// Main thread only.

#include "Game/GameImages.h"

namespace game
{
    class SeatTiles;

    class SeatTally final : public System::Object
    {
        QUORAX_CLASS(SeatTally, "", "SeatTally", System::Object)

    public:
        SeatTally() {}
        int32_t excess;
        bool singleHolder;
        int32_t total;
    };

    class TileTally final : public System::Object
    {
        QUORAX_CLASS(TileTally, "", "TileTally", System::Object)

    public:
        static constexpr int32_t kSeats = 4;
        static constexpr int32_t kTileWeight = 2;
        static constexpr int32_t kSuccessorWeight = 1;
        static constexpr int32_t kHeavyCount = 5;
        static constexpr int32_t kCopies = 4;
        static constexpr uint8_t kBonusMeldKind = 4;  // its first tile counts once more

        static constexpr int32_t kBlockLength = 20;
        static constexpr int32_t kBlockTitle = 1;
        static constexpr int32_t kBlockExcess = 6;
        static constexpr int32_t kBlockHolder = 10;
        static constexpr int32_t kBlockCode = 14;
        static constexpr int32_t kBlockTotal = 15;

        TileTally();  // four empty seat entries
        // A block shorter than kBlockLength raises the array's index error.
        static Ref<TileTally> FromBlock(Ref<Array<int32_t>> block, int32_t localSeat);
        static int32_t SeatCopies(Ref<SeatTiles> seat, int32_t code);

        int32_t tileCode;
        int32_t titleNumber;
        Ref<Array<Ref<SeatTally>>> seats;
    };
}
