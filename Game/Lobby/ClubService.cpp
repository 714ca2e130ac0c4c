/*
 * Builds two club messages, each with a fresh header, and hands them to the shared SocketClient.
 * Nothing is stored between calls and no answer is awaited here.
 */
#include "Game/Lobby/ClubService.h"

#include "Game/Common/LobbyTexts.h"
#include "Game/Lobby/PlatformBridge.h"
#include "Game/Session/Pack/PackHead.h"
#include "Game/Session/Pack/PackRecords.h"
#include "Game/Session/SocketClient.h"
#include "Managed/Api/Logging/Debug.h"

namespace game
{
    void ClubService::SendLogin(Ref<ClubTableRecord> table)
    {
        // The table is read without a null check, so the caller must hold a record before calling.
        Ref<Req70008> body = New<Req70008>();
        body->Int1 = table->ClubId;
        body->Long1 = table->Long1;
        body->LocationInfo = PlatformBridge::get_location();
        SocketClient::get_Instance()->SendMessage(New<MsgHead>(lobby_texts::kClubLoginId), body);
    }

    void ClubService::EnterClubs()
    {
        MorvaEngine::Debug::Log(QUORAX_STR("ClubService: entering the clubs"));
        SocketClient::get_Instance()->SendMessage(New<MsgHead>(kEnterClubsId), nullptr);
    }
}

QUORAX_REGISTER(game::ClubService, game::kGameImage)
{
    QUORAX_METHOD(SendLogin);
    QUORAX_METHOD(EnterClubs);
}
