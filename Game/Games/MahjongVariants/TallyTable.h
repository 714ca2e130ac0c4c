#pragma once
// [SECTION] TallyTable: the variant table that keeps a count per tile kind, the parent of the
// revealed-hands table. First cut (issue 193 completes it), with what the 136-tile table's parts
// use: the 34-entry
// tile-kind table (zeroed by the constructor), the coroutine host (the table itself) and the
// opening coroutine, which marks its flag done. Main thread only.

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

        Ref<Array<int32_t>> tileKinds;
    };
}
