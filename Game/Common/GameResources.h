#pragma once
// [SECTION] GameResources and PendingPanel. First cuts:
//   - GameResources.CheckCurrent: the check of the current game's resources; records
//     "GameResources.CheckCurrent()" until the resource update lands.
//   - PendingPanel: the panel record a screen left open to close later; Close closes it
//     through the panel registry and forgets it (nothing without one).
// Main thread only.
// No filed issue completes the first cuts in this file.

#include "Game/GameImages.h"

namespace game
{
    class PanelRecord;

    class GameResources final : public System::Object
    {
        QUORAX_CLASS(GameResources, "", "GameResources", System::Object)

    public:
        QUORAX_CLASS_FLAGS(kStaticClassFlags)
        static void CheckCurrent();
    };

    class PendingPanel final : public System::Object
    {
        QUORAX_CLASS(PendingPanel, "", "PendingPanel", System::Object)

    public:
        QUORAX_CLASS_FLAGS(kStaticClassFlags)
        static void Close();

        static inline Ref<PanelRecord> record;
    };
}
