#pragma once
// [SECTION] LobbyScreen: the lobby's screen type, with the date from which its old offers end
// (20 September 2018). The room rules read the date (a room's offer ends from it on), so the
// type sits with them, below the lobby.

#include "Game/GameImages.h"
#include "Managed/Api/Components/Components.h"
#include "Platform/ClassLibrary/DateTime.h"

namespace game
{
    class LobbyScreen final : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(LobbyScreen, "", "LobbyScreen", MorvaEngine::ManagedBehaviour)

    public:
        LobbyScreen() {}
        static inline System::DateTime CutOffDate{ 2018, 9, 20 };
    };
}
