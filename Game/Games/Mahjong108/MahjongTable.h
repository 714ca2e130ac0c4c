#pragma once
// [SECTION] MahjongTable, first cut: the current 136-tile table object, or null. The table
// sets itself current while it lives; its own behaviour comes with the tile games.

#include "Game/GameImages.h"
#include "Managed/Api/Components/Components.h"

namespace game
{
    class MahjongTable : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(MahjongTable, "", "MahjongTable", MorvaEngine::ManagedBehaviour)

    public:
        MahjongTable() {}
        static Ref<MahjongTable> get_Current() { return s_Current; }
        static void set_Current(Ref<MahjongTable> table) { s_Current = table; }

    private:
        static inline Ref<MahjongTable> s_Current;
    };
}
