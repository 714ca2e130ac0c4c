#pragma once
// [SECTION] TallyTable: the variant table that keeps a tile code per tile kind (kindTable: the
// 34 kinds of the 136-tile set, each code once, a table of its own per instance), the parent of
// the revealed-hands table and of variants B and D. The table is its own coroutine host; the
// opening coroutine marks its flag done. HasHeavyTile is the kind sweep's test of a tile.
// Main thread only.

#include "Game/Games/Mahjong136/Table/MahjongTable.h"

namespace game
{
    class TallyTable : public MahjongTable
    {
        QUORAX_CLASS(TallyTable, "", "TallyTable", MahjongTable)

    public:
        static constexpr int32_t kTileKinds = 34;

        TallyTable();
        Ref<MorvaEngine::ManagedBehaviour> GetCoroutineHost();
        virtual Ref<System::Collections::IEnumerator> PlayOpening(Ref<DoneFlag> done);
        // Whether a seated seat (every seat while ResumeState.viewOnly) weighs the tile at the
        // heavy count: its hand and extra tile, or with wide its hand, first more tile, side
        // tiles and melds (TileTally.h's weights).
        bool HasHeavyTile(int32_t tileCode, bool wide);

        Ref<Array<uint8_t>> kindTable;
    };
}
