// The club screen's two roads from the hall and back, in the headless player on the client's
// own built scenes ("Hall", "Clubs", "ClubLoading") against the loopback game server:
//   - the hall's club entry (HallScreen.ConnectServer) connects and sends 70027; the server's
//     70027 brings the club list's return: 70005 and 70015 go out and scene 5 opens "Clubs"
//     in place of the hall, whose wait cover goes once the list and the counts are there;
//   - the club screen's back button returns to "Hall" (scene 1);
//   - the hall's club command opens scene 7, the same "Clubs", with "ClubLoading" over it,
//     which closes itself once the club screen is open;
//   - back in the hall there is one hall screen, and a 60041 answer shows one box.
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "Classes/ShellEngine/ShellWebRequests.h"
#include "Game/Common/GameRoot.h"
#include "Game/Common/GameUi.h"
#include "Game/Common/LobbyTexts.h"
#include "Game/Common/MessageBoxArgs.h"
#include "Game/Requests/AppEvents.h"
#include "Game/Common/UiItem.h"
#include "Game/Lobby/Club/ClubController.h"
#include "Game/Lobby/Club/ClubListModel.h"
#include "Game/Lobby/Club/ClubScreen.h"
#include "Game/Lobby/Hall/HallController.h"
#include "Game/Lobby/Hall/HallScreen.h"
#include "Game/Lobby/PlatformBridge.h"
#include "Game/Session/PlayerInfo.h"
#include "Game/Requests/HttpApi.h"
#include "Game/Requests/RequestApi.h"
#include "Game/Session/MessageRouter.h"
#include "Game/Session/Pack/PackHead.h"
#include "Game/Session/SocketClient.h"
#include "Game/Tests/Scenarios/GameScenarioSupport.h"
#include "Game/Tests/Scenarios/HallScene.h"
#include "Game/Common/PanelRegistry.h"
#include "Game/Common/ScreenLoader.h"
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
namespace club = game::lobby_texts::club;

namespace
{
    constexpr int32_t kGame = 1;
    constexpr int32_t kMessageGame = 12;
    constexpr int32_t kOpenState = 2;
    constexpr const char kClubsScene[] = "Clubs";
    constexpr const char kLoadingScene[] = "ClubLoading";
    constexpr int32_t kFormCode = 2;  // "the application was sent": a box of its own

    using game_scenario::S;

    template<class F>
    bool Until(F done)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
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

    bool IsOpen(const char* name)
    {
        Ref<game::PanelRecord> record = game::PanelRegistry::Find(S(name));
        return record.Get() != nullptr && record->State == kOpenState;
    }

    template<class T>
    int32_t Count()
    {
        return MorvaEngine::Object::FindObjectsOfType(quorax::TypeOf<T>())->get_Length();
    }

    // The club screen, once its scene is open and its controller attached it.
    Ref<game::ClubScreen> OpenClubScreen()
    {
        Ref<game::ClubScreen> screen;
        const bool open = Until([&] {
            screen = quorax::As<game::ClubScreen>(game::ClubListModel::currentView);
            return IsOpen(kClubsScene) && screen.Get() != nullptr;
        });
        CHECK(open);
        return screen;
    }

    int32_t Boxes()
    {
        int32_t n = 0;
        Ref<game::PanelRegistry::RecordList> panels = game::PanelRegistry::GetPanels();
        for (int32_t i = 0; i < panels->get_Count(); ++i)
            n += quorax::As<game::MessageBoxArgs>(panels->get_Item(i)->Payload).Get() != nullptr ? 1 : 0;
        return n;
    }

    Ref<game::HallScreen> OpenHallScreen()
    {
        CHECK(Until([] { return IsOpen(hall::kHallObject) && game::HallScreen::Instance.Get() != nullptr; }));
        return game::HallScreen::Instance;
    }

    size_t Sent(const loopback::LoopbackGameServer& server, int32_t id)
    {
        size_t n = 0;
        for (const loopback::Frame& f : server.Frames())
            n += f.msgId == id ? 1 : 0;
        return n;
    }

    void Play(const std::string& bundle, int argc, char** argv)
    {
        InstallShellWebInterface();
        game_scenario::StartHallPlayer(bundle, argc, argv);
        game_scenario::UseResourcesMode();
        // The scene switches go through the root's screen loader, as the launch scene sets it.
        GameObjectRef loaderObject = game_scenario::NewObject("Loader", nullptr);
        MorvaEngine::Object::DontDestroyOnLoad(loaderObject);
        game::GameRoot::screenLoader = loaderObject->AddComponent<game::ScreenLoader>();
        game::GameRoot::topScreen = S(hall::kHallObject);

        httptest::HttpTestServer gate;
        gate.SetGate({ game::HttpApi::kPath });
        CHECK(gate.Start());
        game_scenario::UseWebGate(gate);

        // The game server: the session start, the club entry's return and an empty club list.
        loopback::ServerOptions options;
        options.maxSeconds = 90;
        loopback::LoopbackGameServer server(options);
        server.AddScripts(loopback::SessionStartScripts());
        server.AddScript(loopback::Script::OnMessage(club::kEnterClubs, { loopback::Step::Send({ club::kEnterClubs, "" }) }));
        server.AddScript(loopback::Script::OnMessage(club::kClubList, { loopback::Step::Send({ club::kClubList, "{\"Clubs\":[]}" }) }));
        server.AddScript(loopback::Script::OnMessage(club::kCounts, { loopback::Step::Send({ club::kCounts, "{\"Version\":1,\"First\":[],\"Second\":[]}" }) }));
        CHECK(server.Start());
        game_scenario::UseLoopbackGameServer(server.Port(), kMessageGame);
        Ref<game::SocketClient> client = game::SocketClient::get_Instance();
        client->BinaryFrames = true;
        client->add_MessageReceived(game::SocketClient::MessageHandler::Create(&game::MessageRouter::OnMessage));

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
        api->sceneName = S(hall::kHallObject);

        CHECK(game_scenario::OpenHall().Get() != nullptr);
        Ref<game::HallScreen> hallScreen = OpenHallScreen();
        if (hallScreen.Get() == nullptr)
            return;

        // [SECTION] Scene 5: the hall's club entry, the server's return, the club screen.
        hallScreen->ConnectServer();
        Ref<game::ClubScreen> clubs = OpenClubScreen();
        if (clubs.Get() == nullptr)
            return;
        CHECK(api->sceneIndex == club::kClubScene);
        CHECK(Utf8(api->sceneName) == kClubsScene);
        CHECK(Sent(server, club::kEnterClubs) == 1);
        CHECK(Until([&] { return Sent(server, club::kClubList) >= 1 && Sent(server, club::kCounts) >= 1; }));
        // The hall went with the switch; the wait cover goes once the list and counts came.
        CHECK(Until([] { return game::HallScreen::Instance.Get() == nullptr && game::PanelRegistry::Find(S(hall::kHallObject)).Get() == nullptr; }));
        Ref<game::ClubController> controller = clubs->get_Controller();
        CHECK(Until([&] { return !controller->waitIndicator->get_activeSelf(); }));
        CHECK(controller->homePanel->get_activeSelf());  // no club yet: the home
        CHECK(Count<game::ClubScreen>() == 1);

        // Back to the hall with the club screen's back button.
        GameObjectRef back = game_scenario::FindPath("Clubs/Screen/TopBar/btnBack");
        CHECK(MorvaEngine::Object::op_Implicit(back));
        if (!MorvaEngine::Object::op_Implicit(back))
            return;
        clubs->OnClick(back->GetComponent<game::UiItem>(), nullptr);
        hallScreen = OpenHallScreen();
        if (hallScreen.Get() == nullptr)
            return;
        CHECK(api->sceneIndex == club::kHallScene);
        CHECK(Until([] { return game::PanelRegistry::Find(S(kClubsScene)).Get() == nullptr; }));

        // [SECTION] Scene 7: the hall's club command, the loading overlay over the same screen.
        hallScreen->RunCommand(S(hall::kCommandNames[5]));
        clubs = OpenClubScreen();
        if (clubs.Get() == nullptr)
            return;
        CHECK(api->sceneIndex == hall::kClubScene);
        CHECK(Utf8(api->sceneName) == kClubsScene);
        // The overlay closes itself over the open club screen, which stays.
        CHECK(Until([] { return game::PanelRegistry::Find(S(kLoadingScene)).Get() == nullptr; }));
        CHECK(IsOpen(kClubsScene));
        CHECK(Utf8(game::GameRoot::topScreen) == kClubsScene);

        // Back again: one hall screen, and a 60041 answer is handled once (one box).
        api->ChangeScene(club::kHallScene, -1);
        hallScreen = OpenHallScreen();
        if (hallScreen.Get() == nullptr)
            return;
        CHECK(Until([] { return game::PanelRegistry::Find(S(kClubsScene)).Get() == nullptr; }));
        CHECK(Count<game::HallScreen>() == 1);
        CHECK(Count<game::ClubScreen>() == 0);
        const int32_t before = Boxes();
        Ref<game::PackHead> answer = quorax::New<game::PackHead>();
        answer->Args = Array<int32_t>::New(1);
        answer->Args->at(0) = kFormCode;
        game::AppEvents::Reply60041.Invoke(answer);
        Frame();
        CHECK(Boxes() == before + 1);

        scenario::Print("club frames", { std::to_string(server.Frames().size()) });
        game::PanelRegistry::Close(game::PanelRegistry::Find(S(hall::kHallObject)), -1);
        Frame();
        client->Close(false);
        Frame();
        server.Stop();
        gate.Stop();
    }

    DataFolderOptions ClubsPlayerOptions()
    {
        DataFolderOptions options = game_scenario::HallPlayerOptions(false);
        options.m_Scripts.push_back(DataFolderScript{ "ClubScreen", "", game::kGameImage, 0 });
        return options;
    }
}

int main(int argc, char** argv)
{
    return scenario::Run(argc, argv, { "morva_clubs", &ClubsPlayerOptions, &Play, "clubs scenario passed" });
}
