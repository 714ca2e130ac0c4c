/*
 * Runs the client's session between the start scene, the lobby and a table: which server to
 * connect to, which room and game are chosen, which scene is shown and how the user gets back out.
 * GetServerEndPoint prefers the entered room's own server to the shared list, and NextServer steps
 * through that list. ChangeScene updates the scene fields, and OnDisconnected uses it to return to
 * scene 1. The player list is shared by the lookups, the score methods and Tick, which runs the
 * countdowns. Small hook objects connect other modules to the one shared instance.
 */
#include "Game/Requests/RequestApi.h"
#include "Game/Common/GameText.h"

#include "Game/SignInBuildSettings.h"

#include "Game/Requests/ClientConfig.h"
#include "Game/Common/CardFaces.h"
#include "Game/Session/GameBase.h"
#include "Game/Common/GameRoot.h"
#include "Game/Common/GameUi.h"
#include "Game/Common/GameUtil.h"
#include "Game/Common/SettingsMenu.h"
#include "Game/Common/baseFun/BaseFun.h"
#include "Game/Common/debug/LevelLog.h"
#include "Game/Common/ClientData.h"
#include "Game/Session/RecordScreen.h"
#include "Game/Common/Services/NoticeService.h"
#include "Game/Session/PlayerInfo.h"
#include "Game/Requests/RoomOrderStore.h"
#include "Game/Requests/TableViewBase.h"
#include "Game/Session/Pack/PackHead.h"
#include "Game/Session/Pack/PackRecords.h"
#include "Game/Session/Pack/PackTables.h"
#include "Game/Session/Room/RoomSession.h"
#include "Game/Session/Room/SessionController.h"
#include "Game/Common/SessionTexts.h"
#include "Game/Session/SocketClient.h"
#include "Game/Common/DataTables.h"
#include "Game/Requests/RegionChoice.h"
#include "Managed/Api/Logging/Debug.h"
#include "Platform/ClassLibrary/Action.h"
#include "Platform/ClassLibrary/Collections/List.h"
#include "Platform/ClassLibrary/Net/IPAddress.h"
#include "Platform/ClassLibrary/NumberFormat.h"

namespace game
{
    using MorvaEngine::Debug;
    using System::String;

    namespace
    {
        // Scene names by index (2 and 3 share one, so do 5 and 7: the club list's return and the
        // hall's club command reach the same screen; 1 is 8's or 2's by the build setting; 4 is
        // the room's table scene).
        constexpr const char* kSceneNames[9] = { "Start", nullptr, "RoomList", "RoomList", nullptr, "Clubs", "Records", "Clubs", "Hall" };
        // The text twin of kDefaultAttrs below: GetAttrText and GetAttrArray fall back to the same
        // four zeros, so a change to one needs the same change to the other.
        constexpr const char* kNoAttrText = "0,0,0,0";
        constexpr int32_t kDefaultAttrs[4] = { 0, 0, 0, 0 };
        constexpr const char* kBoxTitle = "Notice";
        constexpr const char* kTooPoorText = "You have too few coins for every table; visit the shop first.";
        constexpr const char* kTooRichText = "You have too many coins for these tables.";
        constexpr const char* kCannotLeaveRoomText = "The room cannot be left now.";
        constexpr const char* kLeaveRoomText = "Leaving asks the other players to end the room.";
        constexpr const char* kOwnerLeaveText = "You own the room: leaving ends it for everybody.";
        constexpr const char* kClosedRoomText = "The room is closed.";
        constexpr const char* kGameRunningText = "A game is running; you cannot leave the table now.";

        // False before a session controller exists as well as for a controller without a seat, so
        // callers need no null test of their own.
        bool SeatedInRoom()
        {
            Ref<SessionController> controller = SessionController::Instance;
            return controller.Get() != nullptr && controller->get_IsSeated();
        }

        // A missing list counts as empty, which lets the loops below run without a null test;
        // single entries can still be null and are tested inside the loops.
        int32_t Count(const Ref<RequestApi::PlayerList>& players) { return players.Get() != nullptr ? players->get_Count() : 0; }

        // The session's state is this class's instance, made on first use from either side.
        struct SessionStateMaker
        {
            // This runs during static initialisation but only stores the function; the instance is
            // made when the function is called. The hook objects below work the same way.
            SessionStateMaker() { SessionState::makeInstance = [] { TypeInit<RequestApi>(); }; }
        } s_SessionStateMaker;

        // The shared menu's leave keeps the server choice.
        struct SettingsMenuLeave
        {
            SettingsMenuLeave() { SettingsMenu::leaveScene = [] { RequestApi::get_Instance()->LeaveScene(false); }; }
        } s_SettingsMenuLeave;

        // The tables' shared helpers (GameUtil) find room entries and send table requests here.
        struct TableRequestHooks
        {
            TableRequestHooks()
            {
                // An unknown kind gives a null text, and FindRoomEntryByKind has logged a warning
                // by then.
                GameUtil::requestHooks.tableEntryText = [](int32_t roomKind) {
                    Ref<RoomEntry> entry = RequestApi::get_Instance()->FindRoomEntryByKind(roomKind);
                    return entry.Get() != nullptr ? entry->text : Ref<String>();
                };
                GameUtil::requestHooks.sendTableRequest = [](Ref<String> data, int32_t number) {
                    Ref<ReqG5030> body = New<ReqG5030>();
                    body->Int1 = number;
                    body->Ref1 = data;
                    RequestApi::get_Instance()->SendTableRequest(body);
                };
            }
        } s_TableRequestHooks;

        // The card faces pick the code form by the session's game.
        struct CardFaceGame
        {
            // The id is read at each call and not stored here, so the form follows EnterRoom,
            // SelectGameEntry and ClearRoom.
            CardFaceGame() { CardCodeGames::currentGameId = [] { return RequestApi::get_Instance()->gameId; }; }
        } s_CardFaceGame;
    }

    // The four texts come from the build settings, so changing them takes a new build.
    void SignInSettings::StaticConstructor()
    {
        testAccount = Text(MORVA_SIGNIN_TEST_ACCOUNT);
        testPassword = Text(MORVA_SIGNIN_TEST_PASSWORD);
        guestAccount = Text(MORVA_SIGNIN_GUEST_ACCOUNT);
        guestPassword = Text(MORVA_SIGNIN_GUEST_PASSWORD);
    }

    // s_Instance is set first because the session state and the disconnect handler are both given
    // it. The handler is bound here and not in the constructor, so another object of the class
    // would not add a second one.
    void RequestApi::StaticConstructor()
    {
        s_Instance = New<RequestApi>();
        SessionState::Install(s_Instance);
        SocketClient::get_Instance()->add_Disconnected(System::Action<>::Bind<&RequestApi::OnDisconnected>(s_Instance));
    }

    // In serverIndex, roomMode and sameEntryId -1 means nothing chosen: ChooseServer then draws an
    // index, QuickJoin logs an error, and SelectGameEntry finds no match for an ordinary entry id.
    // Each object made adds its own Tick handler.
    RequestApi::RequestApi()
    {
        TypeInit<RequestApi>();
        configName = Text(kDefaultConfigName);
        serverIndex = -1;
        roomMode = -1;
        rooms = New<RoomEntryList>();
        sameEntryId = -1;
        GameRoot::add_Tick(System::Action<>::Bind<&RequestApi::Tick>(Ref<RequestApi>(this)));
    }

    // TypeInit sees to it that the static constructor has filled s_Instance, so any caller may be
    // the first.
    Ref<RequestApi> RequestApi::get_Instance()
    {
        TypeInit<RequestApi>();
        return s_Instance;
    }

    void RequestApi::AddTextHandler(Ref<TextHandler> handler) { textEvent.Add(handler); }
    void RequestApi::RemoveTextHandler(Ref<TextHandler> handler) { textEvent.Remove(handler); }
    void RequestApi::add_SceneChanged(Ref<SceneHandler> handler) { SceneChanged.Add(handler); }
    void RequestApi::remove_SceneChanged(Ref<SceneHandler> handler) { SceneChanged.Remove(handler); }

    // [SECTION] Server choice
    Ref<ServerEntry> RequestApi::ChooseServer()
    {
        // The choice sticks until currentServer is cleared, as NextServer does; putting a new list
        // into servers does not change it by itself.
        if (currentServer.Get() != nullptr)
            return currentServer;
        const int32_t count = servers.Get() != nullptr ? servers->get_Length() : 0;
        // An index still in range is kept, which is how the step made by NextServer takes effect.
        // The start value -1, or an index beyond the end of a shorter list, is replaced by a
        // random one.
        if ((serverIndex < 0 || serverIndex >= count) && count > 0)
        {
            serverIndex = BaseFun::RandomRange(0, count);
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
        // The range is tested again because an empty list skips the draw and leaves the index as
        // it was. The answer is then null, as it is for a null entry at the index.
        if (serverIndex >= 0 && serverIndex < count)
            currentServer = servers->at(serverIndex);
        return currentServer;
    }

    // Builds the end point for the next connection. roomServer, set by EnterRoom, goes before the
    // shared list, and ChooseServer is not even asked while it is there.
    Ref<System::Net::IPEndPoint> RequestApi::GetServerEndPoint()
    {
        // Each server record carries two ports, and the socket client's frame form picks between
        // them, so BinaryFrames has to be settled before this call.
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
            // With nothing to connect to the call throws instead of answering null, so callers
            // have to expect the exception while the server list is empty.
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

    // Speaks of the shared choice alone: -1 until ChooseServer has picked an entry and again after
    // NextServer, with no regard to roomServer.
    int32_t RequestApi::GetCurrentServerId() { return currentServer.Get() != nullptr ? currentServer->id : -1; }

    // Steps to the following shared server, leaving a room's own server if one is in use. With
    // three servers index 2 becomes 3 and wraps to 0, and the start value -1 becomes 0. The entry
    // itself is looked up later by ChooseServer, which needs currentServer cleared for that.
    void RequestApi::NextServer()
    {
        if (currentRoom.Get() != nullptr)
        {
            // The room is played on the shared servers from now on.
            failedRoomKind = currentRoom->kind;
            // ClearRoom drops currentRoom, so the kind has to be saved before this call.
            ClearRoom();
        }
        const int32_t count = servers.Get() != nullptr ? servers->get_Length() : 0;
        serverIndex += 1;
        if (count > 0 && serverIndex >= count)
            serverIndex = 0;
        currentServer = nullptr;
        Debug::Log(String::Concat(QUORAX_STR("Next game server index: "), System::ToString(serverIndex)));
    }

    // Chooses a room and with it the server of the next connection; a null room means leaving the
    // present one. One failed kind is remembered at a time, so when NextServer records another,
    // the former kind gets its own server again.
    void RequestApi::EnterRoom(Ref<RoomEntry> room)
    {
        if (room.Get() == nullptr)
        {
            ClearRoom();
            return;
        }
        Debug::Log(String::Concat(QUORAX_STR("Entering the room of kind "), System::ToString(room->kind)));
        if (room->kind == failedRoomKind)
        {
            // This kind's own server was given up, and a null roomServer makes GetServerEndPoint
            // use the shared list. ClearRoom also resets the three fields filled below, so those
            // lines must stay behind it.
            ClearRoom();
        }
        else
        {
            roomServer = New<ServerAddress>();
            roomServer->host = room->host;
            roomServer->port = room->port;
            roomServer->binaryPort = room->binaryPort;
        }
        currentRoomKind = room->kind;
        gameId = room->gameId;
        currentRoom = room;
    }

    // Besides the room itself this drops its server, so the next connection goes to the shared
    // list. failedRoomKind is kept: a kind that was given up stays so after the room is left.
    void RequestApi::ClearRoom()
    {
        roomServer = nullptr;
        currentRoomKind = 0;
        gameId = 0;
        Debug::Log(QUORAX_STR("The room is cleared."));
        currentRoom = nullptr;
    }

    // [SECTION] Queries

    Ref<RoomEntry> RequestApi::FindRoomById(int32_t id)
    {
        // The first match wins. A miss is silent here, unlike in the search by kind, and
        // FollowTableEntry goes on when an id has no room entry.
        for (int32_t i = 0; rooms.Get() != nullptr && i < rooms->get_Count(); ++i)
        {
            Ref<RoomEntry> room = rooms->get_Item(i);
            if (room.Get() != nullptr && room->Id == id)
                return room;
        }
        return Ref<RoomEntry>();
    }

    Ref<RoomEntry> RequestApi::FindRoomEntryByKind(int32_t kind)
    {
        for (int32_t i = 0; rooms.Get() != nullptr && i < rooms->get_Count(); ++i)
        {
            Ref<RoomEntry> room = rooms->get_Item(i);
            if (room.Get() != nullptr && room->kind == kind)
                return room;
        }
        Debug::LogWarning(String::Concat(QUORAX_STR("No room entry of kind "), System::ToString(kind)));
        return Ref<RoomEntry>();
    }

    // An index outside the table gives null, a negative one included, and so does a configuration
    // that is not there yet. AddScore relies on this to refuse a player's bad LevelIndex.
    Ref<LevelRecord> RequestApi::GetLevelRecord(int32_t index)
    {
        if (index < 0 || tableConfig.Get() == nullptr || tableConfig->levelRecords.Get() == nullptr ||
            index >= tableConfig->levelRecords->get_Length())
            return Ref<LevelRecord>();
        return tableConfig->levelRecords->at(index);
    }

    bool RequestApi::HasEntries() { return tableConfig.Get() != nullptr && tableConfig->entryCount > 0; }
    bool RequestApi::HasRoomList() { return tableConfig.Get() != nullptr && tableConfig->roomCount > 0; }

    // Null means there is no table configuration, an empty text means one without title parts.
    // Otherwise the parts are joined in list order with nothing between them.
    Ref<String> RequestApi::GetTitle()
    {
        if (tableConfig.Get() == nullptr)
            return Ref<String>();
        Ref<String> title = String::Empty();
        for (int32_t i = 0; tableConfig->titleParts.Get() != nullptr && i < tableConfig->titleParts->get_Count(); ++i)
            title = String::Concat(title, tableConfig->titleParts->get_Item(i)->part);
        return title;
    }

    // Reads one digit of the configuration's rule text. The code must begin with 10, and its
    // second number is the position: with the text "3150", the code {10, 2} picks '5', and 53 - 48
    // answers 5. A code of another form gives -1 without a log.
    int32_t RequestApi::GetRuleDigit(Ref<Array<int32_t>> code)
    {
        if (code.Get() == nullptr)
        {
            Debug::LogError(QUORAX_STR("A rule digit was asked without a code."));
            return -1;
        }
        if (code->get_Length() < 2 || code->at(0) != 10)
            return -1;
        if (tableConfig.Get() == nullptr)
        {
            Debug::LogError(QUORAX_STR("A rule digit was asked without the table configuration."));
            return -1;
        }
        return (int32_t)tableConfig->ruleText->get_Chars(code->at(1)) - 48;
    }

    // Indexes 1 and 4 are null in the name table and must be answered before it is read. Index 1
    // depends on the registered lobby hook, and index 4 is the room kind plus 10000 as text, so
    // kind 25 gives "10025".
    Ref<String> RequestApi::GetSceneName(int32_t index)
    {
        if (index == 1)
        {
            if (lobbyHooks.hallIsHome == nullptr)
                LevelLog::Error(QUORAX_STR("Nothing registered tells the lobby's home scene: the room list."));
            return Text(lobbyHooks.hallIsHome != nullptr && lobbyHooks.hallIsHome() ? kSceneNames[8] : kSceneNames[2]);
        }
        if (index == 4)
            return System::ToString(currentRoomKind + 10000);
        if (index >= 0 && index <= 8)
            return Text(kSceneNames[index]);
        Debug::LogError(String::Concat(QUORAX_STR("No scene has the index "), System::ToString(index)));
        return String::Empty();
    }

    // Table scenes answer false: their names are numbers made by GetSceneName, and their slot in
    // the name table is null.
    bool RequestApi::IsSceneName(Ref<String> name)
    {
        for (const char* scene : kSceneNames)
            if (scene != nullptr && String::op_Equality(name, Text(scene)))
                return true;
        return false;
    }

    Ref<PlayerInfo> RequestApi::FindPlayerByUserId(int32_t id)
    {
        for (int32_t i = 0; i < Count(players); ++i)
        {
            Ref<PlayerInfo> player = players->get_Item(i);
            if (player.Get() != nullptr && player->UserId == id)
                return player;
        }
        return Ref<PlayerInfo>();
    }

    // PlayerId is a separate field from the UserId searched above, so the two lookups cannot stand
    // in for each other.
    Ref<PlayerInfo> RequestApi::FindPlayerById(int32_t playerId)
    {
        for (int32_t i = 0; i < Count(players); ++i)
        {
            Ref<PlayerInfo> player = players->get_Item(i);
            if (player.Get() != nullptr && player->PlayerId == playerId)
                return player;
        }
        return Ref<PlayerInfo>();
    }

    // The kind goes first, and the Id serves when the kind is 0. Without a room the answer is 0.
    int32_t RequestApi::GetCurrentTableNumber()
    {
        if (currentRoom.Get() == nullptr)
            return 0;
        return currentRoom->kind != 0 ? currentRoom->kind : currentRoom->Id;
    }

    // The counter grows at each call with true, even when the flag is already up, so a reader that
    // compares counts notices a change after somebody else has cleared the flag.
    void RequestApi::set_GameListDirty(bool value)
    {
        gameListDirty = value;
        if (value)
            ++gameListChanges;
    }

    // Compares each player's Place, so the order of the list does not matter here, unlike in
    // GetPlayerAtView.
    Ref<PlayerInfo> RequestApi::FindPlayerBySeat(int32_t seat)
    {
        for (int32_t i = 0; i < Count(players); ++i)
        {
            Ref<PlayerInfo> player = players->get_Item(i);
            if (player.Get() != nullptr && player->Place == seat)
                return player;
        }
        return Ref<PlayerInfo>();
    }

    namespace
    {
        // The server seat of a view position (0 the user's own place, -1 the one before it).
        int32_t SeatAtView(int32_t position, int32_t mySeat, int32_t seatCount)
        {
            // Refusing a seat count of zero here also keeps the remainder below from dividing by
            // zero.
            if (position < -1 || position >= seatCount || seatCount <= 0)
                return -1;
            // The seat count is added first so that position -1 cannot make the remainder
            // negative: with 4 seats and own place 0, position -1 is 3 % 4 = seat 3. With own
            // place 3, position 2 is 9 % 4 = seat 1.
            return (position + mySeat + seatCount) % seatCount;
        }
    }

    // Turns the view position into a seat and uses the seat as the list index, so the players have
    // to stand in the list in seat order. A null entry at a valid index is answered as null
    // without a log; the log is for a seat outside the list.
    Ref<PlayerInfo> RequestApi::GetPlayerAtView(int32_t position, int32_t seatCount, bool logMissing)
    {
        if (players.Get() == nullptr)
            return Ref<PlayerInfo>();
        const int32_t seat = SeatAtView(position, myPlayer->Place, seatCount);
        if (seat >= 0 && seat < players->get_Count())
            return players->get_Item(seat);
        if (logMissing)
            Debug::LogError(String::Format(QUORAX_STR("No player at seat {0} (view position {1})"), Box(seat), Box(position)));
        return Ref<PlayerInfo>();
    }

    // Asks with logging on, so testing a position whose seat lies outside the list writes an
    // error.
    bool RequestApi::HasPlayerAtView(int32_t position, int32_t seatCount) { return GetPlayerAtView(position, seatCount, true).Get() != nullptr; }

    Ref<String> RequestApi::GetAttrText() { return myPlayer.Get() != nullptr ? myPlayer->GetAttrText() : Text(kNoAttrText); }

    // Makes a new array of four at each call, so a caller may change it without touching the
    // player record.
    Ref<Array<int32_t>> RequestApi::GetAttrArray()
    {
        Ref<Array<int32_t>> values = Array<int32_t>::New(4);
        for (int32_t i = 0; i < 4; ++i)
            values->at(i) = kDefaultAttrs[i];
        if (myPlayer.Get() != nullptr)
        {
            values->at(0) = myPlayer->AttrA;
            values->at(1) = myPlayer->AttrB;
            values->at(2) = myPlayer->AttrC;
            values->at(3) = myPlayer->AttrD;
        }
        return values;
    }


    // Counts columns, not characters: a code unit from 128 up takes two. "ab" followed by one
    // Chinese character makes 4.
    int32_t RequestApi::DisplayWidth(Ref<String> text)
    {
        if (text.Get() == nullptr)
            return 0;
        int32_t width = 0;
        for (int32_t i = 0; i < text->get_Length(); ++i)
            width += text->get_Chars(i) >= 128 ? 2 : 1;
        return width;
    }

    // Keeps the longest beginning that fits, measured as in DisplayWidth. With width 4, "a" and
    // two Chinese characters add up to 1, 3 and 5, so the last one is cut and one column stays
    // free. A null text comes back empty, not null.
    Ref<String> RequestApi::CutToWidth(Ref<String> text, int32_t width)
    {
        if (text.Get() == nullptr || text->get_Length() == 0)
            return String::Empty();
        int32_t used = 0;
        for (int32_t i = 0; i < text->get_Length(); ++i)
        {
            used += text->get_Chars(i) >= 128 ? 2 : 1;
            if (used > width)
                return text->Substring(0, i);
        }
        return text;
    }

    // Finds the highest level that the user's coins fit. A range includes its minimum and excludes
    // its maximum: with levels 0 to 1000 and 1000 to 5000, 999 coins give level 0, 1000 give level
    // 1 and 5000 give -2. QuickJoin reads -2 as too many coins and -1 as too few.
    int32_t RequestApi::ChooseRoomLevel()
    {
        if (tableConfig.Get() == nullptr || myPlayer.Get() == nullptr || tableConfig->levelRecords.Get() == nullptr)
            return -1;
        Ref<Array<Ref<LevelRecord>>> levels = tableConfig->levelRecords;
        // In levelMode 1 the last level takes no part: of four rows, index 2 is the top. An empty
        // table makes top negative, and the test below answers -1 before a row is read.
        const int32_t top = levels->get_Length() - (tableConfig->levelMode == 1 ? 2 : 1);
        const int64_t coins = myPlayer->Coins;
        if (top < 0)
            return -1;
        if (coins >= (int64_t)levels->at(top)->maxCoins)
            return -2;
        // Going down, a level whose maximum is already reached is passed over, which happens when
        // the coins fall into a gap between two ranges. If no range holds them, the loop ends in
        // -1.
        for (int32_t i = top; i >= 0; --i)
        {
            if (coins >= (int64_t)levels->at(i)->maxCoins)
                continue;
            if (coins >= (int64_t)levels->at(i)->minCoins)
                return i;
        }
        return -1;
    }

    // [SECTION] Players
    void RequestApi::MarkPlayerAtSeat(int32_t seat)
    {
        for (int32_t i = 0; i < Count(players); ++i)
            if (Ref<PlayerInfo> player = players->get_Item(i); player.Get() != nullptr)
                player->IsCurrentSeat = seat >= 0 && player->Place == seat;  // -1 clears them all, a seatless record too
    }

    // A value for one seat stops the clocks of the others: a player at another Place gets -1,
    // which Tick skips.
    void RequestApi::SetSeatCountdown(int32_t seat, int32_t value)
    {
        for (int32_t i = 0; i < Count(players); ++i)
            if (Ref<PlayerInfo> player = players->get_Item(i); player.Get() != nullptr)
                player->Countdown = player->Place == seat ? value : -1;
    }

    // Uses the same seat arithmetic as GetPlayerAtView, but the seat is then matched against Place
    // and not used as a list index.
    void RequestApi::SetPlayerValueAtView(int32_t position, int32_t value, int32_t seatCount)
    {
        if (players.Get() == nullptr)
            return;
        SetSeatCountdown(SeatAtView(position, myPlayer->Place, seatCount), value);
    }

    // Changes one player's coins, found by list index and not by seat. Kinds 2 and 3 multiply the
    // amount by the level's rate, so 5 at rate 20 adds 100; other kinds add it as it is. A bad
    // index or level leaves the coins untouched.
    void RequestApi::AddScore(int32_t playerIndex, int32_t amount, int32_t kind)
    {
        if (players.Get() == nullptr || playerIndex < 0 || playerIndex >= players->get_Count())
            return;
        Ref<PlayerInfo> player = players->get_Item(playerIndex);
        if (player.Get() == nullptr)
        {
            Debug::LogError(String::Concat(QUORAX_STR("No player to score at index "), System::ToString(playerIndex)));
            return;
        }
        Ref<LevelRecord> level = GetLevelRecord(player->LevelIndex);
        if (level.Get() == nullptr)
        {
            Debug::LogError(String::Concat(QUORAX_STR("The player's level index is not valid: "), System::ToString(player->LevelIndex)));
            return;
        }
        const int32_t multiplier = kind == 2 || kind == 3 ? level->rate : 1;
        // Multiplied as unsigned because signed overflow is undefined in C++. The cast back keeps
        // the sign right: -5 at rate 20 still takes 100 coins away.
        player->Coins += (int32_t)((uint32_t)amount * (uint32_t)multiplier);
    }

    // The user's own level sets the fee for everybody, whatever LevelIndex the others carry, so
    // myPlayer and its level record have to be there before the call.
    void RequestApi::ChargeFee()
    {
        Ref<LevelRecord> level = GetLevelRecord(myPlayer->LevelIndex);
        for (int32_t i = 0; i < Count(players); ++i)
            if (Ref<PlayerInfo> player = players->get_Item(i); player.Get() != nullptr)
                player->Coins -= level->fee;
    }

    // [SECTION] Navigation
    void RequestApi::ChangeScene(int32_t index, int32_t)
    {
        Debug::Log(String::Concat(QUORAX_STR("Scene change to "), System::ToString(index)));
        const StringRef name = GetSceneName(index);
        // Two indexes can share one name, as 2 and 3 do. Nothing is loaded then, but the index
        // fields below still move and the handlers still hear of the change.
        if (!String::op_Equality(name, sceneName))
        {
            Debug::Log(String::Concat(QUORAX_STR("Loading the scene "), name));
            GameRoot::LoadScene(name, 0, StringRef());
            Debug::Log(String::Concat(QUORAX_STR("Loaded the scene "), name));
        }
        sceneName = name;
        // previousScene has to take the old index before sceneIndex is overwritten; the handlers
        // are given both.
        previousScene = sceneIndex;
        sceneIndex = index;
        Ref<Array<Ref<System::Object>>> line = Array<Ref<System::Object>>::New(8);
        line->at(0) = QUORAX_STR("Scene ");
        line->at(1) = System::ToString(previousScene);
        line->at(2) = QUORAX_STR(" -> ");
        line->at(3) = System::ToString(sceneIndex);
        line->at(4) = QUORAX_STR(": ");
        line->at(5) = name;
        line->at(6) = QUORAX_STR(" / ");
        line->at(7) = sceneName;
        Debug::Log(String::Concat(line));
        // Showing scene 1 ends the game connection. sceneIndex is already 1 here, so an
        // OnDisconnected that follows does not change the scene a second time.
        if (index == 1)
        {
            Debug::LogError(QUORAX_STR("The hall closes the game connection."));
            SocketClient::get_Instance()->Close(false);
        }
        // Handlers come last, when the scene fields are final and, for scene 1, the close has been
        // asked for.
        if (SceneChanged)
            SceneChanged.Invoke(previousScene, sceneIndex);
    }

    void RequestApi::Connect() { ClientConfig::FetchConfig(); }

    // Switches the chosen entry to another GameId of the same MessageGameId. False means nothing
    // changed: no entry is chosen, the id is the current one, the entry list is absent, both ids
    // lead to rooms of one kind, or no entry fits both numbers.
    bool RequestApi::FollowTableEntry(int32_t gameId)
    {
        Ref<GameEntry> current = currentEntry;
        if (current.Get() == nullptr || current->GameId == gameId || gameEntries.Get() == nullptr)
            return false;
        // The kinds are compared when both ids have a room entry; if either has none, the search
        // through the game entries decides.
        Ref<RoomEntry> room = FindRoomById(gameId), currentRoomEntry = FindRoomById(current->GameId);
        if (room.Get() != nullptr && currentRoomEntry.Get() != nullptr && room->kind == currentRoomEntry->kind)
            return false;
        for (int32_t i = 0; i < gameEntries->get_Count(); ++i)
        {
            Ref<GameEntry> entry = gameEntries->get_Item(i);
            if (entry.Get() != nullptr && entry->GameId == gameId && entry->MessageGameId == current->MessageGameId)
            {
                SelectGameEntry(entry);
                return true;
            }
        }
        return false;
    }

    void RequestApi::SelectGameEntry(Ref<GameEntry> entry)
    {
        Debug::Log(String::Concat(QUORAX_STR("Game entry chosen; none: "), System::ToString(entry.Get() == nullptr)));
        if (entry.Get() == nullptr)
        {
            Debug::LogError(QUORAX_STR("No game entry to choose: nothing changes."));
            return;
        }
        // The entry whose id equals sameEntryId goes without parameters, and those of an earlier
        // entry are dropped; any other entry gets a new set.
        if (entry->GameId == sameEntryId)
            ResetEntryState();
        else
            entryParams = New<GameEntryParams>((int64_t)entry->QueryValue, entry->GameId, entry->MessageGameId);
        // The kind field now holds the entry's GameId, where EnterRoom stores the room's kind.
        // currentRoom and roomServer are not touched by this choice.
        currentRoomKind = entry->GameId;
        gameId = entry->MessageGameId;
        currentEntry = entry;
    }

    void RequestApi::ResetEntryState() { entryParams = nullptr; }

    // Without a registered hook the code goes to the log and the caller carries on.
    void RequestApi::ReportError(int32_t code)
    {
        if (lobbyHooks.reportError != nullptr)
            lobbyHooks.reportError(code);
        else
            LevelLog::Error(String::Concat(QUORAX_STR("Nothing registered hears the sign-in error "), System::ToString(code)));
    }

    void RequestApi::GoBack() { LeaveScene(true); }

    // Handles going back from whatever scene is shown. The user's State is asked first: a negative
    // one ignores the request, a positive one leads to a lobby scene or to LeaveTable, and 0 lets
    // a seat in a room and then the scene decide. myPlayer must be set.
    void RequestApi::LeaveScene(bool chooseServerAgain)
    {
        const int32_t state = myPlayer->State;
        Debug::Log(String::Concat(QUORAX_STR("Back from state "), System::ToString(state), QUORAX_STR(" in scene "), System::ToString(sceneIndex)));
        if (state != 0)
        {
            if (state < 0)
                return;
            switch (sceneIndex)
            {
                case 5:
                    Debug::Log(QUORAX_STR("Back from the shop."));
                    return ChangeScene(1, -1);
                case 7:
                    return ChangeScene(2, -1);
                case 4:
                    Debug::Log(String::Concat(QUORAX_STR("Back from the table in state "), System::ToString(state)));
                    // State 1 goes straight to the room list; the higher states have to pass the
                    // checks in LeaveTable.
                    if (state == 1)
                        return ChangeScene(2, -1);
                    return LeaveTable();
                default:
                    Debug::Log(QUORAX_STR("Back: leaving the table."));
                    return LeaveTable();
            }
        }
        Debug::LogError(String::Concat(QUORAX_STR("Back without a table from scene "), System::ToString(sceneIndex)));
        // State 0 does not rule out a seat in a room, so the controller is asked before the scene
        // decides.
        if (SeatedInRoom())
        {
            Debug::Log(QUORAX_STR("Back: seated in a room."));
            return LeaveTable();
        }
        switch (sceneIndex)
        {
            case 5:
                Debug::Log(QUORAX_STR("Back from the shop."));
                return ChangeScene(1, -1);
            case 6:
                Debug::Log(QUORAX_STR("Back from the records."));
                ChangeScene(1, -1);
                if (Ref<RecordScreen> records = RecordScreen::get_Instance(); records.Get() != nullptr)
                    records->EmptyHook();
                return;
            case 7:
                return ChangeScene(1, -1);
            default:
                Debug::Log(QUORAX_STR("Back to the start."));
                // The scene becomes 0 before the socket is closed below, so a disconnect that
                // follows does not lead to scene 1.
                ChangeScene(0, -1);
                myPlayer->State = 0;
                if (lobbyHooks.forgetLobbyState != nullptr)
                    lobbyHooks.forgetLobbyState();
                else
                    LevelLog::Error(QUORAX_STR("Nothing registered forgets the lobby's state."));
                // The game chosen goes with the session: the next sign-in's hall entry would
                // log in to it again, with the game id the disconnect clears.
                currentEntry = nullptr;
                ResetEntryState();
                SocketClient::get_Instance()->Close(false);
                if (chooseServerAgain)
                    serverIndex = 0;
                return;
        }
    }

    // Decides what leaving means here. In a room it refuses or shows a question, and changes the
    // scene itself when all rounds are played. Outside a room a State below 3 sends the leave
    // request, while 3 and above are told that a game is running.
    void RequestApi::LeaveTable()
    {
        Ref<String> title = Text(kBoxTitle);
        if (SeatedInRoom())
        {
            Ref<RoomInfo> room = RoomSession::get_Instance()->CurrentRoom;
            const int32_t planned = room->Rules.Get() != nullptr ? room->Rules->TotalRounds : 0;
            // A room that has begun, has expired or has a vote open is not simply left. The
            // exception is a room played to its end: 8 finished of 8 planned rounds returns to the
            // lobby, 3 of 8 shows the refusal. Without rules the plan counts as 0 rounds.
            if (room->FinishedRounds != 0 || SessionController::IsRoomExpired() || room->VoteOpen)
            {
                if (room->FinishedRounds == planned)
                {
                    Debug::Log(QUORAX_STR("Every round of the room is played: back to the lobby."));
                    ChangeScene(1, -1);
                    myPlayer->State = 0;
                }
                else
                {
                    GameUtil::ShowMessageBox(Ref<String>(), title, Text(kCannotLeaveRoomText), 2, 0, nullptr);
                }
                return;
            }
            Ref<Array<Ref<System::Object>>> none = Array<Ref<System::Object>>::New(0);
            // The closed state is tested before ownership, so the owner of a closed room is shown
            // the closed text too.
            if (room->State != 0)
            {
                GameUi::ShowMessageBox(Ref<String>(), title, Text(kClosedRoomText), 0, 2, none);
            }
            else if (room->OwnerId == myPlayer->UserId)
            {
                Debug::Log(QUORAX_STR("The room's owner asks to leave."));
                GameUi::ShowMessageBox(Ref<String>(), title, Text(kOwnerLeaveText), 0, 2, none);
            }
            else
            {
                GameUi::ShowMessageBox(Ref<String>(), title, Text(kLeaveRoomText), 0, 2, none);
            }
            return;
        }
        if (myPlayer->State < 3)
            return SendLeave();
        GameUtil::ShowMessageBox(Ref<String>(), title, Text(kGameRunningText), 2, 0, nullptr);
    }

    // myPlayer is dropped before the scene changes, so handlers of SceneChanged have to cope with
    // a null player here.
    void RequestApi::Disconnect()
    {
        SocketClient::get_Instance()->Close(false);
        myPlayer = nullptr;
        ChangeScene(0, -1);
    }

    // Changes no scene itself; that is left to OnDisconnected when the socket reports the end.
    void RequestApi::CloseWithMessage()
    {
        SocketClient::get_Instance()->Close(false);
        GameUi::ShowMessageBox(Ref<String>(), session_texts::BoxTitle(), session_texts::ConnectionEnded(), -1, 2, nullptr);
    }

    // Resets the session after the connection has ended. It has to work without a player record,
    // since Disconnect drops myPlayer.
    void RequestApi::OnDisconnected()
    {
        GameRoot::get_Instance()->ReportConnectionState();
        sessionText = nullptr;
        Debug::Log(String::Concat(QUORAX_STR("Disconnected in scene "), System::ToString(sceneIndex)));
        // Scenes 0 and 1 can stay without a connection; the others lead to scene 1. The change
        // comes before the resets below, so its handlers still see the old State and room.
        if (sceneIndex != 0 && sceneIndex != 1)
            ChangeScene(1, -1);
        if (myPlayer.Get() != nullptr)
            myPlayer->State = 0;
        else
            Debug::Log(QUORAX_STR("Disconnected without a player record."));
        currentRoom = nullptr;
        currentRoomKind = 0;
        gameId = 0;
        Ref<SocketClient> client = SocketClient::get_Instance();
        // A reconnect asked for during the ended session must not be acted on later, so its flag
        // is cleared here.
        if (client->ReconnectRequested)
        {
            client->ReconnectRequested = false;
            Debug::Log(QUORAX_STR("The pending reconnect is dropped."));
        }
    }

    void RequestApi::QuickJoin()
    {
        if (roomMode < 0)
            Debug::LogError(QUORAX_STR("Quick join without a room mode."));
        // A level from 0 up is joined, -2 shows the notice about too many coins, and -1 shows the
        // box about too few. Both refusals go to scene 1 first, which also closes the connection,
        // and then show their text there.
        const int32_t level = ChooseRoomLevel();
        if (level >= 0)
        {
            JoinRoom(level, roomMode, -1);
            Debug::Log(String::Format(QUORAX_STR("Quick join at level {0}"), Box(level)));
        }
        else if (level == -2)
        {
            ChangeScene(1, -1);
            NoticeService::get_Instance()->Show(Text(kTooRichText));
        }
        else
        {
            ChangeScene(1, -1);
            GameUi::ShowMessageBox(Ref<String>(), Text(kBoxTitle), Text(kTooPoorText), 0, 1, nullptr);
        }
    }

    // Runs the periodic location refresh and the players' countdowns. A countdown of 2 goes to 1,
    // 0 and -1, so it expires at the third tick; the step to -1 is what gets reported, and later
    // ticks skip the player.
    void RequestApi::Tick()
    {
        tickCount += 1;
        if (tickCount == kPeriodicTicks)
        {
            tickCount = 0;
            // Only a bridge woken in the scene can start the address fetch; the detached one
            // get_Instance makes before that would raise, and the countdowns after it would stop.
            if (lobbyHooks.refreshLocation == nullptr || !lobbyHooks.refreshLocation())
                LevelLog::Warning(Text(kNoBridgeForLocation));
        }
        // The count is taken anew at each pass, so a list shortened by the expiry call is not read
        // past its end.
        for (int32_t i = 0; i < Count(players); ++i)
        {
            Ref<PlayerInfo> player = players->get_Item(i);
            if (player.Get() == nullptr || player->Countdown < 0)
                continue;
            player->Countdown -= 1;
            // The table is told the list index, not the player's Place.
            if (player->Countdown < 0 && currentTable.Get() != nullptr)
                currentTable->OnCountdownExpired(i);
        }
    }

    void RequestApi::RaiseClientDataEvent(int32_t value) { ClientData::get_Instance()->Raise(value); }
    void RequestApi::ReloadClientData(int32_t code) { ClientData::get_Instance()->Reload(code); }
    void RequestApi::RefreshTable()
    {
        // The current-seat marks are cleared before the view is refreshed, so the view does not
        // find an old one; -1 stands for no seat in the first call.
        MarkPlayerAtSeat(-1);
        if (MorvaEngine::Object::op_Implicit(tableView))
            tableView->RefreshSeat(-1);
    }

    // The second text is searched within the row found for the first, so row has to be filled
    // before column. GetRegionGameIds takes a negative value in either as a miss.
    void RequestApi::LookupTable(StringRef first, StringRef second, int32_t& row, int32_t& column)
    {
        row = PackTables::RowOf(first);
        column = PackTables::IndexInRow(row, second);
    }

    namespace
    {
        constexpr int32_t kRegionGameTable = 184;
        constexpr int32_t kRegionGameColumn = 2;

        // The positive numbers of the row's cell, split at '_'; a row without a cell adds none.
        void AddRegionGameIds(int32_t row, Ref<System::Collections::Generic::List<int32_t>> ids)
        {
            const Ref<String> cell = DataTables::GetTextAt(kRegionGameTable, kRegionGameColumn, row);
            if (cell.Get() == nullptr)
                return;
            Ref<Array<Ref<String>>> parts = cell->Split(u'_');
            for (int32_t i = 0; i < parts->get_Length(); ++i)
            {
                int32_t id = 0;
                // Parts that are no number, zero or negative are dropped: "12_0_x_7" adds 12 and
                // 7. Repeated ids are kept.
                if (System::TryParse<int32_t>(parts->at(i), id) && id > 0)
                    ids->Add(id);
            }
        }
    }

    // Collects the game ids of the user's region: those of its own row first, then those of the
    // row that PackTables gives as the second. An id present in both cells appears twice in the
    // list.
    Ref<System::Collections::Generic::List<int32_t>> RequestApi::GetRegionGameIds()
    {
        RegionChoice pair = RoomOrderStore::get_Instance()->GetRegionPair();
        int32_t row = -1, column = -1;
        LookupTable(pair.Province, pair.City, row, column);
        // If either text is unknown the whole pair is replaced by the default one and looked up
        // again, so province and city stay a matching pair.
        if (row < 0 || column < 0)
        {
            pair = RoomOrderStore::DefaultRegionPair();
            LookupTable(pair.Province, pair.City, row, column);
        }
        Ref<Array<Ref<System::Object>>> parts = Array<Ref<System::Object>>::New(3);
        parts->at(0) = pair.Province;
        parts->at(1) = pair.City;
        parts->at(2) = Box(row);
        Debug::Log(String::Format(QUORAX_STR("Region {0} {1}: row {2}"), parts));
        Ref<System::Collections::Generic::List<int32_t>> ids = New<System::Collections::Generic::List<int32_t>>();
        AddRegionGameIds(row, ids);
        Debug::Log(String::Concat(QUORAX_STR("Region game ids: "), System::ToString(ids->get_Count())));
        const int32_t second = PackTables::SecondRow(row);
        Debug::Log(String::Concat(QUORAX_STR("Region second row: "), System::ToString(second)));
        // Appends to the same list, so the difference between the two logged counts is what the
        // second row added.
        AddRegionGameIds(second, ids);
        Debug::Log(String::Concat(QUORAX_STR("Region game ids with the second row: "), System::ToString(ids->get_Count())));
        return ids;
    }

}

// The constructor's types stand in the order in which SelectGameEntry passes them: the query
// value, the entry's GameId and its MessageGameId.
QUORAX_REGISTER(game::GameEntryParams, game::kGameImage)
{
    QUORAX_FIELD(value);
    QUORAX_FIELD(id);
    QUORAX_FIELD(messageGameId);
    QUORAX_CONSTRUCTOR(int64_t, int32_t, int32_t);
}

// No constructor is listed: the values are filled by StaticConstructor and read through the
// getters.
QUORAX_REGISTER(game::SignInSettings, game::kGameImage)
{
    QUORAX_FIELD(testAccount);
    QUORAX_FIELD(testPassword);
    QUORAX_FIELD(guestAccount);
    QUORAX_FIELD(guestPassword);
    QUORAX_METHOD(get_TestAccount);
    QUORAX_METHOD(get_TestPassword);
    QUORAX_METHOD(get_GuestAccount);
    QUORAX_METHOD(get_GuestPassword);
}

// EnterRoom makes this object empty and then copies the room's host and both ports into it.
QUORAX_REGISTER(game::ServerAddress, game::kGameImage)
{
    QUORAX_FIELD(host);
    QUORAX_FIELD(port);
    QUORAX_FIELD(binaryPort);
    QUORAX_CONSTRUCTOR();
}

// players, myPlayer, sceneIndex and gameId, which the methods above use, are not among the fields
// registered in this block.
QUORAX_REGISTER(game::RequestApi, game::kGameImage)
{
    QUORAX_FIELD(configName);
    QUORAX_FIELD(rooms);
    QUORAX_FIELD(currentRoom);
    QUORAX_FIELD(servers);
    QUORAX_FIELD(serverIndex);
    QUORAX_FIELD(currentServer);
    QUORAX_FIELD(currentRoomKind);
    QUORAX_FIELD(tableConfig);
    QUORAX_FIELD(listEntries);
    QUORAX_FIELD(listGroups);
    QUORAX_FIELD(listNotice);
    QUORAX_FIELD(roomServer);
    QUORAX_FIELD(failedRoomKind);
    QUORAX_FIELD(roomMode);
    QUORAX_FIELD(lobbyCallback);
    QUORAX_FIELD(lobbyEvent, QUORAX_PRIVATE);
    QUORAX_FIELD(lobbyFlagA);
    QUORAX_FIELD(lobbyStamp);
    QUORAX_FIELD(lobbyFlagB);
    QUORAX_FIELD(codeLogOn);
    QUORAX_FIELD(accountName);
    QUORAX_FIELD(password);
    QUORAX_FIELD(externalKind);
    QUORAX_FIELD(externalId);
    QUORAX_FIELD(externalName);
    QUORAX_FIELD(noticeTextA);
    QUORAX_FIELD(noticeTextB);
    QUORAX_FIELD(loginName);
    QUORAX_FIELD(userId);
    // Marked private: handlers come and go through AddTextHandler and RemoveTextHandler.
    // SceneChanged below is treated the same way with its own pair of methods.
    QUORAX_FIELD(textEvent, QUORAX_PRIVATE);
    QUORAX_FIELD(previousScene);
    QUORAX_FIELD(signInPlayer);
    QUORAX_FIELD(lobbyObject);
    QUORAX_FIELD(textA);
    QUORAX_FIELD(textB);
    QUORAX_FIELD(tickCount);
    QUORAX_FIELD(identityText);
    QUORAX_FIELD(modeText);
    QUORAX_FIELD(tableView);
    QUORAX_FIELD(roundSlot);
    QUORAX_FIELD(sceneName);
    QUORAX_FIELD(SceneChanged, QUORAX_PRIVATE);
    QUORAX_FIELD(sameEntryId);
    QUORAX_FIELD(entryParams);
    QUORAX_FIELD(locationSentAt);
    QUORAX_FIELD(guestLogin);
    QUORAX_FIELD(registeredAccount);
    QUORAX_FIELD(registeredPassword);
    QUORAX_FIELD(platformCode);
    QUORAX_FIELD(gameListDirty);
    QUORAX_FIELD(gameListChanges);
    QUORAX_FIELD(sessionCounter);
    QUORAX_FIELD(dailyRecords);
    // Marked private because get_Instance is the way in: it runs the type's set-up before it reads
    // the field.
    QUORAX_FIELD(s_Instance, QUORAX_PRIVATE);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(get_Instance);
    QUORAX_METHOD(get_TableConfig);
    QUORAX_METHOD(get_RoomTable);
    QUORAX_METHOD(set_TableConfig);
    QUORAX_METHOD(get_LobbyStamp);
    QUORAX_METHOD(set_LobbyStamp);
    QUORAX_METHOD(set_ExternalId);
    QUORAX_METHOD(get_ExternalName);
    QUORAX_METHOD(set_ExternalName);
    QUORAX_METHOD(set_NoticeTextA);
    QUORAX_METHOD(set_NoticeTextB);
    QUORAX_METHOD(get_LoginName);
    QUORAX_METHOD(set_LoginName);
    QUORAX_METHOD(get_UserCode);
    QUORAX_METHOD(get_ClientText);
    QUORAX_METHOD(get_UserId);
    QUORAX_METHOD(set_UserId);
    QUORAX_METHOD(get_PreviousScene);
    QUORAX_METHOD(set_PreviousScene);
    QUORAX_METHOD(get_TextA);
    QUORAX_METHOD(set_TextA);
    QUORAX_METHOD(get_TextB);
    QUORAX_METHOD(set_TextB);
    QUORAX_METHOD(set_IdentityText);
    QUORAX_METHOD(set_ModeText);
    QUORAX_METHOD(AddTextHandler);
    QUORAX_METHOD(RemoveTextHandler);
    QUORAX_METHOD(add_SceneChanged);
    QUORAX_METHOD(remove_SceneChanged);
    QUORAX_METHOD(get_Account);
    QUORAX_METHOD(set_Account);
    QUORAX_METHOD(get_Password);
    QUORAX_METHOD(set_Password);
    QUORAX_METHOD(get_GuestLogin);
    QUORAX_METHOD(set_GuestLogin);
    QUORAX_METHOD(get_RegisteredAccount);
    QUORAX_METHOD(get_RegisteredPassword);
    QUORAX_METHOD(FindPlayerBySeat);
    QUORAX_METHOD(Connect);
    QUORAX_METHOD(SelectGameEntry);
    QUORAX_METHOD(ResetEntryState);
    QUORAX_METHOD(LoadSavedAccount);
    QUORAX_METHOD(LoadSavedPassword);
    QUORAX_METHOD(ForgetSavedPassword);
    QUORAX_METHOD(ReportError);
    QUORAX_METHOD(SendGameLogin);
    QUORAX_METHOD(SendLocation);
    QUORAX_METHOD(SendAccountCheck);
    QUORAX_METHOD(Register);
    QUORAX_METHOD(FindRoomById);
    QUORAX_METHOD(FindRoomEntryByKind);
    QUORAX_METHOD(GetLevelRecord);
    QUORAX_METHOD(HasEntries);
    QUORAX_METHOD(HasRoomList);
    QUORAX_METHOD(GetTitle);
    QUORAX_METHOD(GetRuleDigit);
    QUORAX_METHOD(GetSceneName);
    QUORAX_METHOD(IsSceneName);
    QUORAX_METHOD(FindPlayerByUserId);
    QUORAX_METHOD(FindPlayerById);
    QUORAX_METHOD(GetPlayerAtView);
    QUORAX_METHOD(HasPlayerAtView);
    QUORAX_METHOD(GetAttrText);
    QUORAX_METHOD(GetAttrArray);
    QUORAX_METHOD(GetServerEndPoint);
    QUORAX_METHOD(GetCurrentServerId);
    QUORAX_METHOD(DisplayWidth);
    QUORAX_METHOD(CutToWidth);
    QUORAX_METHOD(ChooseRoomLevel);
    QUORAX_METHOD(LookupTable);
    QUORAX_METHOD(GetRegionGameIds);
    QUORAX_METHOD(EnterRoom);
    QUORAX_METHOD(ClearRoom);
    QUORAX_METHOD(NextServer);
    QUORAX_METHOD(MarkPlayerAtSeat);
    QUORAX_METHOD(SetSeatCountdown);
    QUORAX_METHOD(SetPlayerValueAtView);
    QUORAX_METHOD(AddScore);
    QUORAX_METHOD(ChargeFee);
    QUORAX_METHOD(EmptyHook);
    QUORAX_METHOD(SecondEmptyHook);
    QUORAX_METHOD(GetCurrentTableNumber);
    QUORAX_METHOD(get_GameListDirty);
    QUORAX_METHOD(set_GameListDirty);
    QUORAX_METHOD(get_GameListChanges);
    QUORAX_METHOD(get_DailyRecords);
    QUORAX_METHOD(set_DailyRecords);
    QUORAX_METHOD(GoBack);
    QUORAX_METHOD(LeaveScene);
    QUORAX_METHOD(LeaveTable);
    QUORAX_METHOD(Disconnect);
    QUORAX_METHOD(CloseWithMessage);
    QUORAX_METHOD(OnDisconnected);
    QUORAX_METHOD(QuickJoin);
    QUORAX_METHOD(Tick);
    QUORAX_METHOD(ChangeScene);
    QUORAX_METHOD(SaveCredentials);
    QUORAX_METHOD(RaiseClientDataEvent);
    QUORAX_METHOD(ReloadClientData100);
    QUORAX_METHOD(ReloadClientData200);
    QUORAX_METHOD(ReloadClientData);
    QUORAX_METHOD(RefreshTable);
    QUORAX_METHOD(NewHead);
    QUORAX_METHOD(SendLogin);
    QUORAX_METHOD(JoinRoom);
    QUORAX_METHOD(SendLeave);
    QUORAX_METHOD(SendLeaveLogged);
    QUORAX_METHOD(SendTableText);
    QUORAX_METHOD(SendTableQuery);
    QUORAX_METHOD(SendTableRequest);
    QUORAX_METHOD(SendWithReply);
    QUORAX_METHOD(SendAutoPlay);
    QUORAX_METHOD(SendOption);
    QUORAX_METHOD(SendService1);
    QUORAX_METHOD(SendService3);
    QUORAX_METHOD(SendServiceInt);
    QUORAX_METHOD(SendService39);
    QUORAX_METHOD(Login);
    QUORAX_METHOD(LoginByAccount);
}
