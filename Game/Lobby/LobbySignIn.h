#pragma once
// [SECTION] LobbySignIn: the lobby's continuation after the game server's table-entry reply
// (5002): the live hall (HallScreen.Instance) shows its hall page with the reply's levels;
// without a hall the reply is only logged. The sign-in on a game server itself is
// PlatformBridge.ConnectAndLogin.

#include "Game/GameImages.h"

namespace game
{
    class LobbySignIn final : public System::Object
    {
        QUORAX_CLASS(LobbySignIn, "", "LobbySignIn", System::Object)

    public:
        QUORAX_CLASS_FLAGS(kStaticClassFlags)
        static constexpr const char* kNoHallLog = "Table joined without a hall.";
        static void OnTableJoined();
    };
}
