/*
 * Records a call to the resource check, and closes the panel held for later.
 */
#include "Game/Common/GameResources.h"

#include "Game/Common/CallRecord.h"
#include "Game/UI/PanelRegistry.h"

namespace game
{
    void GameResources::CheckCurrent() { CallRecord::Add(QUORAX_STR("GameResources.CheckCurrent()")); }

    void PendingPanel::Close()
    {
        Ref<PanelRecord> pending = record;
        if (pending.Get() == nullptr)
            return;
        // Cleared before the close, so a Close made again from inside the registry finds nothing
        // to do.
        record = nullptr;
        PanelRegistry::Close(pending, -1);
    }
}

QUORAX_REGISTER(game::GameResources, game::kGameImage) { QUORAX_METHOD(CheckCurrent); }

QUORAX_REGISTER(game::PendingPanel, game::kGameImage)
{
    QUORAX_FIELD(record);
    QUORAX_METHOD(Close);
}
