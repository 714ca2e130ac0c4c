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
// Main thread only.

#include "Game/GameImages.h"

namespace game
{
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

        TileTally();  // four empty seat entries

        int32_t tileCode;
        int32_t titleNumber;
        Ref<Array<Ref<SeatTally>>> seats;
    };
}
