#include "Game/Requests/RequestApi.h"

#include "Game/Common/CallRecord.h"
#include "Game/Common/GameUi.h"
#include "Game/Lobby/PlayerInfo.h"
#include "Game/Requests/TableViewBase.h"
#include "Game/Session/Room/SessionTexts.h"
#include "Game/Session/Pack/PackHead.h"
#include "Game/Session/Pack/PackRecords.h"
#include "Game/Session/SocketClient.h"
#include "Managed/Api/Logging/Debug.h"
#include "Platform/ClassLibrary/Collections/List.h"
#include "Platform/ClassLibrary/Net/IPAddress.h"
#include "Platform/ClassLibrary/NumberFormat.h"
#include "Platform/ClassLibrary/Random.h"

namespace game
{
    using MorvaEngine::Debug;
    using System::String;

    void RequestApi::StaticConstructor()
    {
        s_Random = New<System::Random>();
        s_Instance = New<RequestApi>();
    }

    RequestApi::RequestApi()
    {
        TypeInit<RequestApi>();
        serverIndex = -1;
        pendingMessages = New<MessageList>();
        players = New<PlayerList>();
        gameEntries = New<GameEntryList>();
        rooms = New<RoomEntryList>();
    }

    Ref<RequestApi> RequestApi::get_Instance()
    {
        TypeInit<RequestApi>();
        return s_Instance;
    }

    Ref<ServerEntry> RequestApi::ChooseServer()
    {
        if (currentServer.Get() != nullptr)
            return currentServer;
        const int32_t count = servers.Get() != nullptr ? servers->get_Length() : 0;
        if ((serverIndex < 0 || serverIndex >= count) && count > 0)
        {
            serverIndex = s_Random->Next(0, count);
            Debug::Log(String::Concat(QUORAX_STR("Game server index chosen: "), System::ToString(serverIndex)));
        }
        Debug::Log(String::Concat(QUORAX_STR("Game servers listed: "), System::ToString(count)));
        for (int32_t i = 0; i < count; ++i)
        {
            Ref<ServerEntry> entry = servers->at(i);
            if (entry.Get() == nullptr)
                continue;
            Ref<Array<Ref<System::Object>>> parts = Array<Ref<System::Object>>::New(4);
            parts->at(0) = Box(i);
            parts->at(1) = entry->host;
            parts->at(2) = Box(entry->port);
            parts->at(3) = Box(entry->binaryPort);
            Debug::Log(String::Format(QUORAX_STR("Game server {0}: {1} ports {2}/{3}"), parts));
        }
        if (serverIndex >= 0 && serverIndex < count)
            currentServer = servers->at(serverIndex);
        return currentServer;
    }

    Ref<System::Net::IPEndPoint> RequestApi::GetServerEndPoint()
    {
        const bool binary = SocketClient::get_Instance()->BinaryFrames;
        Ref<System::Net::IPAddress> address;
        int32_t port;
        if (roomServer.Get() != nullptr)
        {
            address = System::Net::IPAddress::Parse(roomServer->host);
            port = binary ? roomServer->binaryPort : roomServer->port;
        }
        else
        {
            Ref<ServerEntry> server = ChooseServer();
            if (server.Get() == nullptr)
                ThrowInvalidOperation("No game server is listed.");
            Debug::Log(String::Format(QUORAX_STR("Game server chosen: {0} binary port {1}"), server->host, Box(server->binaryPort)));
            address = System::Net::IPAddress::Parse(server->host);
            port = binary ? server->binaryPort : server->port;
        }
        Ref<System::Net::IPEndPoint> endPoint = New<System::Net::IPEndPoint>(address, port);
        Debug::Log(String::Concat(QUORAX_STR("Game server end point: "), endPoint->ToString()));
        return endPoint;
    }

    void RequestApi::NextServer()
    {
        if (roomServer.Get() != nullptr)
        {
            // The room is played on the shared servers from now on.
            roomServer = nullptr;
            gameId = 0;
        }
        const int32_t count = servers.Get() != nullptr ? servers->get_Length() : 0;
        serverIndex += 1;
        if (count > 0 && serverIndex >= count)
            serverIndex = 0;
        currentServer = nullptr;
        Debug::Log(String::Concat(QUORAX_STR("Next game server index: "), System::ToString(serverIndex)));
    }
}

namespace game
{
    Ref<GameEntry> RequestApi::FindGameEntry(int32_t id)
    {
        for (int32_t i = 0; i < gameEntries->get_Count(); ++i)
        {
            Ref<GameEntry> entry = gameEntries->get_Item(i);
            if (entry.Get() != nullptr && entry->GameId == id)
                return entry;
        }
        Debug::LogWarning(String::Concat(QUORAX_STR("No game entry for game "), System::ToString(id)));
        return Ref<GameEntry>();
    }

    Ref<RoomEntry> RequestApi::FindRoomById(int32_t id)
    {
        for (int32_t i = 0; i < rooms->get_Count(); ++i)
        {
            Ref<RoomEntry> room = rooms->get_Item(i);
            if (room.Get() != nullptr && room->Id == id)
                return room;
        }
        return Ref<RoomEntry>();
    }

    void RequestApi::ChangeScene(int32_t index, int32_t value)
    {
        sceneIndex = index;
        CallRecord::Add(String::Concat(QUORAX_STR("RequestApi.ChangeScene("), System::ToString(index), QUORAX_STR(","),
                                       String::Concat(System::ToString(value), QUORAX_STR(")"))));
    }

    void RequestApi::SendLogin()
    {
        const int32_t id = get_IdBase() + 5000;
        SocketClient::get_Instance()->SendMessage(New<MsgHead>(id), pendingJoin);
        Debug::Log(String::Concat(QUORAX_STR("Enter-game request sent: "), System::ToString(id)));
    }

    void RequestApi::SendSessionStart()
    {
        Debug::Log(QUORAX_STR("Session start sent."));
        SocketClient::get_Instance()->SendMessage(New<MsgHead>(30001), Ref<System::Object>());
    }

    void RequestApi::CloseWithNotice()
    {
        SocketClient::get_Instance()->Close(false);
        GameUi::ShowMessageBox(Ref<String>(), session_texts::BoxTitle(), session_texts::ConnectionEnded(), 0, 2, nullptr);
    }

    void RequestApi::CloseToStart()
    {
        SocketClient::get_Instance()->Close(false);
        currentTable = nullptr;
        ChangeScene(0, -1);
    }

    void RequestApi::RefreshTable() { CallRecord::Add(QUORAX_STR("RequestApi.RefreshTable()")); }

    System::DateTime RequestApi::GetNow() { return System::DateTime::get_Now(); }
}

QUORAX_REGISTER(game::GameEntry, game::kGameImage)
{
    QUORAX_FIELD(QueryValue);
    QUORAX_FIELD(GameId);
    QUORAX_FIELD(Name);
    QUORAX_FIELD(Mode);
    QUORAX_FIELD(ScoreUnit);
    QUORAX_FIELD(RoundAction);
    QUORAX_FIELD(OptionText);
    QUORAX_FIELD(Rules);
    QUORAX_CONSTRUCTOR();
}

QUORAX_REGISTER(game::RoomEntry, game::kGameImage)
{
    QUORAX_FIELD(Id);
    QUORAX_FIELD(Name);
    QUORAX_CONSTRUCTOR();
}

QUORAX_REGISTER(game::ServerAddress, game::kGameImage)
{
    QUORAX_FIELD(host);
    QUORAX_FIELD(port);
    QUORAX_FIELD(binaryPort);
    QUORAX_CONSTRUCTOR();
}

QUORAX_REGISTER(game::RequestApi, game::kGameImage)
{
    QUORAX_FIELD(servers);
    QUORAX_FIELD(serverIndex);
    QUORAX_FIELD(currentServer);
    QUORAX_FIELD(sessionText);
    QUORAX_FIELD(pendingMessages);
    QUORAX_FIELD(roomServer);
    QUORAX_FIELD(gameId);
    QUORAX_FIELD(sceneIndex);
    QUORAX_FIELD(myPlayer);
    QUORAX_FIELD(players);
    QUORAX_FIELD(currentTable);
    QUORAX_FIELD(tableView);
    QUORAX_FIELD(gameEntries);
    QUORAX_FIELD(currentEntry);
    QUORAX_FIELD(rooms);
    QUORAX_FIELD(pendingJoin);
    QUORAX_FIELD(roundSlot);
    QUORAX_FIELD(s_Instance, QUORAX_PRIVATE);
    QUORAX_FIELD(s_Random, QUORAX_PRIVATE);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(get_Instance);
    QUORAX_METHOD(get_IdBase);
    QUORAX_METHOD(get_MyPlayer);
    QUORAX_METHOD(set_MyPlayer);
    QUORAX_METHOD(get_SceneIndex);
    QUORAX_METHOD(set_SceneIndex);
    QUORAX_METHOD(GetServerEndPoint);
    QUORAX_METHOD(NextServer);
    QUORAX_METHOD(get_Players);
    QUORAX_METHOD(set_Players);
    QUORAX_METHOD(FindGameEntry);
    QUORAX_METHOD(FindRoomById);
    QUORAX_METHOD(ChangeScene);
    QUORAX_METHOD(SendLogin);
    QUORAX_METHOD(SendSessionStart);
    QUORAX_METHOD(CloseWithNotice);
    QUORAX_METHOD(CloseToStart);
    QUORAX_METHOD(RefreshTable);
    QUORAX_METHOD(GetNow);
}
