#include "Game/Games/MahjongVariants/TallyTable.h"

#include "Game/Games/Mahjong136/Table/TableController.h"
#include "Platform/ClassLibrary/Iterator.h"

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
        kindTable = Array<uint8_t>::New(kTileKinds);
        for (int32_t i = 0; i < kTileKinds; ++i)
            kindTable->at(i) = kTallyKindCodes[i];
    }

    Ref<MorvaEngine::ManagedBehaviour> TallyTable::GetCoroutineHost() { return Ref<MorvaEngine::ManagedBehaviour>(this); }

    Ref<System::Collections::IEnumerator> TallyTable::PlayOpening(Ref<DoneFlag> done)
    {
        done->done = true;
        co_return;
    }
}

QUORAX_REGISTER(game::TallyTable, game::kGameImage)
{
    QUORAX_FIELD(kindTable);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(GetCoroutineHost);
    QUORAX_METHOD(PlayOpening);
    QUORAX_METHOD(HasHeavyTile);
}
