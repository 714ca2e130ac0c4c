#include "Game/Games/MahjongVariants/TallyTable.h"

#include "Game/Games/Mahjong136/Table/TableController.h"
#include "Platform/ClassLibrary/Iterator.h"

namespace game
{
    TallyTable::TallyTable() { tileKinds = Array<int32_t>::New(kTileKinds); }

    Ref<MorvaEngine::ManagedBehaviour> TallyTable::GetCoroutineHost() { return Ref<MorvaEngine::ManagedBehaviour>(this); }

    Ref<System::Collections::IEnumerator> TallyTable::PlayOpening(Ref<DoneFlag> done)
    {
        done->done = true;
        co_return;
    }
}

QUORAX_REGISTER(game::TallyTable, game::kGameImage)
{
    QUORAX_FIELD(tileKinds);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(GetCoroutineHost);
    QUORAX_METHOD(PlayOpening);
}
