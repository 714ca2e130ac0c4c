#pragma once
// [SECTION] LobbySignIn: the lobby's sign-in step on a game server. First cut: Start. When
// the connection is up it checks the server id text and continues; otherwise it leaves
// itself as the connection's pending callback (run once the server has accepted the
// session) and connects. OnTableJoined, the continuation after the table-entry reply, is a
// first cut that records "LobbySignIn.OnTableJoined()".

#include "Game/GameImages.h"

namespace game
{
    class LobbySignIn final : public System::Object
    {
        QUORAX_CLASS(LobbySignIn, "", "LobbySignIn", System::Object)

    public:
        QUORAX_CLASS_FLAGS(kStaticClassFlags)
        static void Start(Ref<System::String> serverId);
        static void OnTableJoined();
    };
}
