#include "Game/Lobby/LobbySignIn.h"

#include "Game/Common/CallRecord.h"

#include "Game/Session/SocketClient.h"
#include "Managed/Api/Logging/Debug.h"
#include "Platform/ClassLibrary/Action.h"
#include "Platform/ClassLibrary/NumberFormat.h"

namespace game
{
    using MorvaEngine::Debug;

    void LobbySignIn::Start(Ref<System::String> serverId)
    {
        Ref<SocketClient> client = SocketClient::get_Instance();
        if (client->get_IsConnected())
        {
            int32_t id = 0;
            if (!System::TryParse<int32_t>(serverId, id))
            {
                Debug::LogError(QUORAX_STR("Sign-in: the server id is not a number."));
                return;
            }
            Debug::Log(System::String::Concat(QUORAX_STR("Sign-in continues on game server "), serverId));
            return;
        }
        client->PendingCallback = System::Action<>::Create([serverId] { LobbySignIn::Start(serverId); });
        Debug::Log(QUORAX_STR("Sign-in waits for the connection to the game server."));
        client->Connect();
    }
}

namespace game
{
    void LobbySignIn::OnTableJoined() { CallRecord::Add(QUORAX_STR("LobbySignIn.OnTableJoined()")); }
}

QUORAX_REGISTER(game::LobbySignIn, game::kGameImage)
{
    QUORAX_METHOD(Start);
    QUORAX_METHOD(OnTableJoined);
}
