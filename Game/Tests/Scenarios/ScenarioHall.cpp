// The lobby hall end to end in the headless player against the loopback game server and the
// HTTP test server's frame gate:
//   - the hall is the client's own "Hall" scene of the built content, opened through the
//     panel registry as the scene switch after the sign-in opens it: its controller's start
//     attaches the hall screen, and the registry's open hook enters it (hall entry 0);
//   - the entry sends the first-entry service (60039) and the daily information (60025) to
//     the gate, and logs in on the game server (the entry's package callback), whose
//     table-entry reply (5002) brings six levels: the hall page shows them as two level rows
//     of three;
//   - a click on the first level row (action 23) joins its level (5001); a click on the entry
//     of game 1 (action 18) counts its use and asks the platform bridge to enter the game;
//   - scene 2 opens the "RoomList" scene: the hall again, in mode 1 (the hall page).
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "Classes/ShellEngine/ShellWebRequests.h"
#include "Game/Common/GameImage.h"
#include "Game/Common/GameRoot.h"
#include "Game/Common/GameUi.h"
#include "Game/Common/MessageBoxArgs.h"
#include "Game/Common/ListView.h"
#include "Game/Common/LobbyTexts.h"
#include "Game/Lobby/RoomTiers.h"
#include "Game/Common/Services/GuideHooks.h"
#include "Game/Common/SettingsMenu.h"
#include "Game/Common/ToggleItem.h"
#include "Game/Common/UiItem.h"
#include "Game/Lobby/VersionedFileCache.h"
#include "Game/Common/baseFun/BaseFun.h"
#include "Game/Common/effect_param/ParamNode.h"
#include "Game/Lobby/Hall/HallController.h"
#include "Game/Lobby/Hall/HallScreen.h"
#include "Game/Lobby/PlatformBridge.h"
#include "Game/Session/PlayerInfo.h"
#include "Game/Requests/HttpApi.h"
#include "Game/Requests/RequestApi.h"
#include "Game/Requests/RoomOrderStore.h"
#include "Game/Requests/Tests/Support/GateRequests.h"
#include "Game/Session/MessageRouter.h"
#include "Game/Session/Pack/PackRecords.h"
#include "Game/Session/Pack/PackUtil.h"
#include "Game/Session/SocketClient.h"
#include "Game/Tests/Scenarios/GameScenarioSupport.h"
#include "Game/Tests/Scenarios/HallScene.h"
#include "Game/Lobby/LobbyPanels.h"
#include "Game/Common/PanelRegistry.h"
#include "Managed/Api/UI/Canvas.h"
#include "Managed/UI/Widgets/Image.h"
#include "Managed/UI/Widgets/InputField.h"
#include "Managed/UI/Widgets/Text.h"
#include "Managed/UI/Widgets/Toggle.h"
#include "Platform/ClassLibrary/Collections/List.h"
#include "Runtime/Scripting/Tests/Scenarios/PlayerScenarioSupport.h"
#include "Tools/HttpTestServer/HttpTestServer.h"
#include "Tools/LoopbackGameServer/LoopbackGameServer.h"

using quorax::Array;
using quorax::Ref;
using scenario::Frame;
using scenario::Utf8;
using GameObjectRef = Ref<MorvaEngine::GameObject>;
namespace hall = game::lobby_texts::hall;

namespace
{
    constexpr int32_t kGame = 1;            // the game-list entry's id and its game
    constexpr int32_t kMessageGame = 12;    // the game id its messages are formed from
    constexpr int32_t kBase = kMessageGame * 10000;
    constexpr int32_t kLevels = 6;
    constexpr const char* kRoomListScene = "RoomList";  // scenes 2 and 3

    using game_scenario::S;

    // [SECTION] The servers
    // Six levels of one variant each (variant 4 + level), coins [1000 i, 1000 (i + 1)).
    std::string SixLevels()
    {
        std::string levels;
        for (int32_t i = 0; i < kLevels; ++i)
            levels += std::string(i ? "," : "") + "{\"rate\":1,\"fee\":0,\"minCoins\":" + std::to_string(1000 * i) + ",\"maxCoins\":" +
                      std::to_string(1000 * (i + 1)) + ",\"openCode\":1,\"baseAmount\":10,\"variantIds\":[" + std::to_string(4 + i) + "]}";
        return "{\"levelMode\":0,\"levelRecords\":[" + levels +
               "],\"roomCount\":0,\"entryCount\":0,\"tableValue\":0,\"ruleText\":\"1\",\"variants\":[{\"count\":0,\"name\":\"V\"}],"
               "\"layoutKind\":0,\"gameId\":" + std::to_string(kGame) + ",\"excludeLastLevel\":0}";
    }

    template<class F>
    bool Until(F done)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!done())
        {
            if (std::chrono::steady_clock::now() > end)
                return false;
            Frame();
            game::SocketClient::get_Instance()->DispatchReceived();
            usleep(2000);
        }
        return true;
    }

    // [SECTION] The play
    void Play(const std::string& bundle, int argc, char** argv)
    {
        // The engine's web requests run over the shell's HTTP connections, as in the program.
        InstallShellWebInterface();
        game_scenario::StartHallPlayer(bundle, argc, argv);
        game_scenario::UseResourcesMode();
        CHECK(game::GameRoot::get_Instance().Get() != nullptr);
        CHECK(game::PlatformBridge::get_Instance().Get() != nullptr);

        // The web host: the gate, HttpApi's one good host.
        httptest::HttpTestServer gate;
        gate.SetGate({ game::HttpApi::kPath });
        CHECK(gate.Start());
        game_scenario::UseWebGate(gate);

        // The game server: the session start, then the game login answered with six levels.
        loopback::ServerOptions options;
        options.maxSeconds = 60;
        loopback::LoopbackGameServer server(options);
        server.AddScripts(loopback::SessionStartScripts());
        server.AddScript(loopback::Script::OnMessage(kBase + game::lobby_texts::kGameLoginCode, { loopback::Step::Send({ kBase + 5002, SixLevels() }) }));
        CHECK(server.Start());
        game_scenario::UseLoopbackGameServer(server.Port(), kMessageGame);
        Ref<game::SocketClient> client = game::SocketClient::get_Instance();
        client->BinaryFrames = true;
        client->add_MessageReceived(game::SocketClient::MessageHandler::Create(&game::MessageRouter::OnMessage));

        // Signed in: the player, game 1 chosen, the hall entered from the sign-in scene.
        Ref<game::RequestApi> api = game::RequestApi::get_Instance();
        api->myPlayer = quorax::New<game::PlayerInfo>();
        api->myPlayer->UserId = 321;
        api->myPlayer->set_Coins(1500);
        Ref<game::GameEntry> entry = quorax::New<game::GameEntry>();
        entry->GameId = kGame;
        entry->MessageGameId = kMessageGame;
        api->gameEntries->Add(entry);
        api->SelectGameEntry(entry);
        api->previousScene = 0;
        api->sceneIndex = hall::kMainKind;

        Ref<game::HallController> controller = game_scenario::OpenHall();
        CHECK(controller.Get() != nullptr);
        if (controller.Get() == nullptr)
            return;
        Ref<game::HallScreen> screen = quorax::As<game::HallScreen>(controller->screen);
        CHECK(screen.Get() != nullptr);
        if (screen.Get() == nullptr)
            return;
        CHECK(game::HallScreen::Instance.Get() == screen.Get());
        CHECK(controller->mainRoot->get_activeSelf());

        // The first entry's requests at the gate, the login on the game server, its levels as
        // two rows of three on the hall page.
        CHECK(Until([&] { return game_test::GateReceived(gate, hall::kFirstEntryServiceId) && game_test::GateReceived(gate, hall::kDailyInfoId); }));
        CHECK(Until([&] { return api->get_TableConfig().Get() != nullptr; }));
        CHECK(!server.Frames().empty());
        Ref<game::ListView> rooms = controller->roomListView;
        CHECK(Until([&] { return rooms->items->get_Count() == kLevels / 3; }));
        CHECK(controller->hallRoot->get_activeSelf());
        CHECK(!controller->mainRoot->get_activeSelf());
        CHECK(controller->levelHeader->get_activeSelf());
        Ref<game::tiers::RoomTier> first;
        for (int32_t i = 0; i < rooms->items->get_Count(); ++i)
        {
            Ref<game::tiers::RoomTier> row = quorax::As<game::tiers::RoomTier>(quorax::Cast<game::ListEntry>(rooms->items->get_Item(i))->data);
            CHECK(row.Get() != nullptr && row->Level == i + 1);
            CHECK(row.Get() != nullptr && row->Entries->at(2)->MinCoins == 1000 * (3 * i + 2));
            if (i == 0)
                first = row;
        }

        // A click on the first row: the player's 1500 coins fit its second level (index 1).
        const size_t joinsBefore = server.Frames().size();
        screen->OnClick(game_scenario::HallItem("LevelRow", 23, first), nullptr);
        CHECK(Until([&] {
            for (const loopback::Frame& f : server.Frames())
                if (f.msgId == kBase + hall::kJoinCode)
                    return true;
            return false;
        }));
        for (const loopback::Frame& f : server.Frames())
            if (f.msgId == kBase + hall::kJoinCode)
            {
                Ref<game::ReqG5001> join = game::PackUtil::FromJson<game::ReqG5001>(S(f.body));
                CHECK(join.Get() != nullptr && join->level == 1 && join->mode == 5 && join->extra == -1);
            }
        CHECK(server.Frames().size() > joinsBefore);

        // A click on game 1's entry of the game list: one use more, and the bridge enters it.
        Ref<game::RoomEntry> gameOne = quorax::New<game::RoomEntry>();
        gameOne->Id = kGame;
        gameOne->kind = 1;
        api->currentEntry = nullptr;
        screen->OnClick(game_scenario::HallItem("GameEntry", 18, gameOne), nullptr);
        CHECK(api->currentEntry.Get() == entry.Get());
        CHECK(Utf8(game::RoomOrderStore::get_Instance()->GetEntryText(gameOne, nullptr)).size() >= 2);
        // This build carries no package of game 1: the bridge says so in its box.
        bool boxed = false;
        Ref<game::PanelRegistry::RecordList> panels = game::PanelRegistry::GetPanels();
        for (int32_t i = 0; i < panels->get_Count(); ++i)
            boxed = boxed || quorax::As<game::MessageBoxArgs>(panels->get_Item(i)->Payload).Get() != nullptr;
        CHECK(boxed);

        scenario::Print("requests at the gate", game_test::GateRequestArgs(gate));
        game::PanelRegistry::Close(game::PanelRegistry::Find(S(hall::kHallObject)), -1);
        Frame();
        CHECK(game::HallScreen::Instance.Get() == nullptr);

        // Scenes 2 and 3 are the room list, a scene of its own: the hall again, in mode 1 (the
        // hall page), opened as the switch to scene 2 opens it.
        CHECK(Utf8(api->GetSceneName(hall::kRoomListKinds[0])) == kRoomListScene);
        CHECK(Utf8(api->GetSceneName(hall::kRoomListKinds[1])) == kRoomListScene);
        api->previousScene = hall::kMainKind;
        api->sceneIndex = hall::kRoomListKinds[0];
        Ref<game::HallController> roomList = game_scenario::OpenHall(kRoomListScene);
        CHECK(roomList.Get() != nullptr);
        if (roomList.Get() != nullptr)
        {
            Ref<game::HallScreen> list = quorax::As<game::HallScreen>(roomList->screen);
            CHECK(list.Get() != nullptr && list->get_Mode() == 1);
            CHECK(Utf8(roomList->get_gameObject()->get_name()) == kRoomListScene);
            CHECK(roomList->hallRoot->get_activeSelf());
            CHECK(!roomList->mainRoot->get_activeSelf());
        }
        game::PanelRegistry::Close(game::PanelRegistry::Find(S(kRoomListScene)), -1);
        Frame();
        CHECK(game::HallScreen::Instance.Get() == nullptr);
        client->Close(false);
        Frame();
        server.Stop();
        gate.Stop();
    }
}

int main(int argc, char** argv)
{
    return scenario::Run(argc, argv, { "morva_hall", [] { return game_scenario::HallPlayerOptions(false); }, &Play, "hall scenario passed" });
}
