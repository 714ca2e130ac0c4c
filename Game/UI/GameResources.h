#pragma once
// [SECTION] GameResources and PendingPanel.
//   - GameResources.CheckCurrent: the check of the current game's resources (the request
//     API's current entry; its package is named by its game id in decimal): when the package
//     table lists that package and a part of it is missing or not ready, it starts opening the
//     package (ResourceService.OpenPackage), which loads the parts and reports to the lobby.
//     No entry, a game without a package, a complete package or another package being opened
//     leave everything as it is.
//   - PendingPanel: the panel record a screen left open to close later; Close closes it
//     through the panel registry and forgets it (nothing without one).
// Main thread only.

#include "Game/GameImages.h"

namespace game
{
    class PanelRecord;

    class GameResources final : public System::Object
    {
        QUORAX_CLASS(GameResources, "", "GameResources", System::Object)

    public:
        QUORAX_CLASS_FLAGS(kStaticClassFlags)
        // The part number whose load was started, or a negative answer: -1 nothing to do.
        static int32_t CheckCurrent();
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
