// Card table game 1 from the sign-in, one whole round of each variant, in the headless player
// (one frame = 1/30 s on the virtual clock) on the client's own built content (the launch
// scene, "Start", "Hall", the boxes and notices) against the HTTP test server's gate and the
// loopback game server playing the kept table scripts (Game/Games/CardGame1/Tests/Fixtures):
//   - the launch: the bridge on "G_instance" asks for the picture index (60006 [10005]),
//     answered "87"; the start-up form hands over to the "Start" scene, whose sign-in button
//     (its UiItem, through the screen's panel) signs in by account and password, then (after a
//     sign-out, which switches back to "Start") its messaging button by the messaging app (the
//     shell's stand-in; its 8-part answer to "G_instance"): each time the connection document,
//     the sign-in (50001) answered by my record (50004) and SceneChanged(0, 1) with the socket
//     closed, "Start" gone and the "Hall" scene in its place; no asset is missing on the way;
//   - the hall of the "Hall" scene; game 1's entry of the variant chosen and entered:
//     the first entry's requests at the gate (60039, 60025), the game login (5000) answered by
//     a row of three levels (5002);
//   - the row's join (action 23) sends 5001 {level, variant, -1}; the server seats the player
//     (5005 kind 2), deals before the table exists and sends the sign-in reply of type 2: the
//     scene "<entry id + 10000>" opens through the root's screen loader (the content's table
//     scene, loaded by the game's UI service through this program's panel host), the view binds the rules and the early deal is replayed
//     once the table is ready and resumed: my whole hand shows;
//   - on each of my turns the driver clicks as a player would: sort, hint, the named hand cards
//     (raised as the card picker will raise them) and play, or pass; the auto-play switch on
//     and off, the chat twice within its cool-down; every 5004 the client sends is the script's
//     expected record byte for byte and none is off the script;
//   - the emptied hand: the round over, the banner (won with three seats, lost with two), the
//     turn controls hidden; the round's end opens the settlement: won or lost again, coins
//     changed by the deltas, the countdown 10s..2s on nine ticks and closed on the tenth;
//   - the seat views (one per seat, built here in place of the content's seat group)
//     show each player's name and coins; the round's end (5008) comes with the settlement and
//     its refresh shows every seat's coins changed by the deltas; the player-state message
//     (5010) with the waiting table shows the named seat's ready mark (badge one);
//   - the waiting table (phase 0) after the settlement; the leave sends 5003, the reply of
//     type 0 switches to the hall (a new "Hall" scene) and the table goes: no current table,
//     table view or rules object, no deal index.
// From the first frame on the run fails on an error log line it does not expect; any wait
// fails past its frame budget.
#include <algorithm>
#include <string>
#include <vector>

#include "Classes/ShellEngine/ShellWebRequests.h"
#include "Game/Common/CardItem.h"
#include "Game/Session/SeatView.h"
#include "Game/Common/ListView.h"
#include "Game/Lobby/RoomTiers.h"
#include "Game/Session/AppServices.h"
#include "Game/Common/GameRoot.h"
#include "Game/Common/GameUi.h"
#include "Game/Common/LobbyTexts.h"
#include "Game/Requests/TableRulesBase.h"
#include "Game/Common/UiItem.h"
#include "Game/Session/ResumeState.h"
#include "Game/Games/CardGame1/ShedTableView.h"
#include "Game/Games/CardGame1/Tests/Support/ShedDeals.h"
#include "Game/Games/CardGame1/Tests/Support/ShedTableScene.h"
#include "Game/Common/Services/NoticeService.h"
#include "Game/Lobby/Hall/HallController.h"
#include "Game/Lobby/Hall/HallScreen.h"
#include "Game/Lobby/LoginScreen.h"
#include "Game/Lobby/SavedLogin.h"
#include "Game/Lobby/Tests/Support/ShellStandIn.h"
#include "Game/Lobby/PlatformBridge.h"
#include "Game/Session/PlayerInfo.h"
#include "Game/Requests/HttpApi.h"
#include "Game/Requests/RequestApi.h"
#include "Game/Session/TickRelay.h"
#include "Game/Requests/Tests/Support/GateRequests.h"
#include "Game/Session/MessageRouter.h"
#include "Game/Session/Pack/PackRecords.h"
#include "Game/Session/Pack/PackUtil.h"
#include "Game/Session/Room/SessionController.h"
#include "Game/Session/SocketClient.h"
#include "Game/Tests/Scenarios/GameScenarioSupport.h"
#include "Game/Tests/Scenarios/HallScene.h"
#include "Game/Common/PanelRegistry.h"
#include "Game/Common/ScreenLoader.h"
#include "Game/Session/SeatViewGroup.h"
#include "Managed/Api/Application/Application.h"
#include "Managed/Api/Components/Components.h"
#include "Managed/UI/UICommon.h"
#include "Managed/UI/Widgets/InputField.h"
#include "Managed/UI/Widgets/Text.h"
#include "Managed/UI/Widgets/Toggle.h"
#include "Platform/ClassLibrary/Collections/List.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Scripting/Tests/Scenarios/PlayerScenarioSupport.h"
#include "Tools/HttpTestServer/HttpTestServer.h"
#include "Tools/LoopbackGameServer/LoopbackGameServer.h"
#include "Tools/LoopbackGameServer/TableScript.h"

using quorax::Ref;
using scenario::Utf8;
using GameObjectRef = Ref<MorvaEngine::GameObject>;
namespace hall = game::lobby_texts::hall;

namespace shed_game_scenario
{
    constexpr double kFrame = 1.0 / 30.0;
    // The settlement's frames: its ten seconds of countdown in few frames (each second's text
    // still seen), before the server's waiting table comes in real time.
    constexpr double kSettlementFrame = 0.2;
    constexpr int kFrameBudget = 30 * 60;  // one minute of play for any one wait
    constexpr int32_t kThreeSeatEntry = 1;
    constexpr int32_t kTwoSeatEntry = 2;
    constexpr int32_t kRowLevels = 3;       // the hall shows levels in rows of three
    constexpr int64_t kLevelCoins = 100000;  // each level's purse range
    // The table-entry reply's switch: table messages pass without moving the player to the
    // table state (0 drops them, 1 moves the player there); the scripts' player stays seated.
    constexpr int32_t kTablesPass = 2;
    constexpr int32_t kChatRequest = shed_deals::kMessageGame * 10000 + 5030;

    // The error lines this run writes on purpose: the two-seat view logs its seat count, the
    // tables have no sound clip, the picture index answered here does not read, the messaging sign-in logs its steps and the
    // hall its close of the game connection.
    constexpr const char* kExpectedErrors[] = { "ShedTableView: seats ",
                                                "GameSound: no sound clip",
                                                "PictureCatalog: the index does not read: ",
                                                "Sign-in of kind ",
                                                "Sign-in result of kind ",
                                                "The hall closes the game connection.",
                                                // The hall's entries this program serves no game
                                                // server for: right after the sign-in (none listed
                                                // yet) and on the return from a round (stopped).
                                                "Could not connect to the game server: ",
                                                // Steps the landed code logs as errors: the engine
                                                // version read, the session check and the
                                                // connection's close.
                                                "engine version: ",
                                                "The server asks for the session.",
                                                "Closing the game connection; lost: False",
                                                "GameRoot: disconnected, state delayed action" };
    // What the built content provides: from the launch through the sign-in and the hall to the
    // table, no asset is missing.
    constexpr const char* kMissingAsset = "AssetLoader: no";

    std::vector<std::string>& ErrorLines()
    {
        static std::vector<std::string> lines;
        return lines;
    }
    std::vector<std::string>& SceneLoads()
    {
        static std::vector<std::string> loads;
        return loads;
    }

    // The table scene of the content, once loaded: its root, its view and its click items by
    // key (the items under "Buttons" and "AutoPlayState", and the hand cards' key). Static storage is a root for
    // the collector.
    template<int32_t S>
    shed_scene::ShedTableScene<S>& Loaded()
    {
        static shed_scene::ShedTableScene<S> scene;
        return scene;
    }
    std::string& PendingTable()
    {
        static std::string name;
        return name;
    }
    template<int32_t S>
    shed_scene::ShedTableScene<S>& Scene()
    {
        shed_scene::ShedTableScene<S>& scene = Loaded<S>();
        const std::string name = std::to_string(game::lobby_texts::shed_table::kSceneBase + (S == 3 ? kThreeSeatEntry : kTwoSeatEntry));
        if (scene.view.Get() != nullptr || PendingTable() != name)
            return scene;
        const GameObjectRef root = game_scenario::FindPath(name);
        if (root.Get() == nullptr)
            return scene;
        scene.view = root->template GetComponent<game::ShedTableView<S>>();
        if (scene.view.Get() == nullptr)
            return scene;
        scene.root = root;
        using Items = typename shed_scene::ShedTableScene<S>::Items;
        scene.buttons = quorax::New<Items>();
        // The switch off of automatic play sits with the automatic-play mark, the rest under Buttons.
        for (const char* holder : { "/Buttons", "/AutoPlayState" })
        {
            const GameObjectRef buttons = game_scenario::FindPath(name + holder);
            Ref<quorax::Array<Ref<game::UiItem>>> items =
                buttons.Get() != nullptr ? buttons->template GetComponentsInChildren<game::UiItem>(true) : Ref<quorax::Array<Ref<game::UiItem>>>();
            for (int32_t i = 0; items.Get() != nullptr && i < items->get_Length(); ++i)
                scene.buttons->set_Item(items->at(i)->get_gameObject()->get_name(), items->at(i));
        }
        PendingTable().clear();
        return scene;
    }

    // The panel host of this program: every name is the game's UI service's, which loads the
    // build's scenes and prefabs (the table scenes "<entry id + 10000>" among them). Every load
    // leaves the table scene, as a single scene load does.
    class SceneHost final : public game::PanelRegistry
    {
        QUORAX_CLASS(SceneHost, "", "ScenarioShedSceneHost", game::PanelRegistry)

    public:
        SceneHost() {}
        void LoadPanel(StringRef sceneName, Ref<game::LoadResult> data, int32_t mode) override
        {
            const std::string name = Utf8(sceneName);
            SceneLoads().push_back(name);
            Leave<3>();
            Leave<2>();
            const bool three = name == std::to_string(game::lobby_texts::shed_table::kSceneBase + kThreeSeatEntry);
            const bool two = name == std::to_string(game::lobby_texts::shed_table::kSceneBase + kTwoSeatEntry);
            PendingTable() = three || two ? name : std::string();
            game::GameUi::get_Instance()->LoadPanel(sceneName, data, mode);
        }
        void OnPanelOpened(Ref<game::PanelView> view) override { game::GameUi::get_Instance()->OnPanelOpened(view); }
        void SetObjectShown(Ref<MorvaEngine::GameObject> gameObject, bool shown) override
        {
            game::GameUi::get_Instance()->SetObjectShown(gameObject, shown);
        }

    private:
        template<int32_t S>
        static void Leave()
        {
            if (Loaded<S>().root.Get() != nullptr)
                MorvaEngine::Object::Destroy(Loaded<S>().root);
            Loaded<S>() = shed_scene::ShedTableScene<S>();
        }
    };

}

QUORAX_REGISTER(shed_game_scenario::SceneHost, "ScenarioScripts.dll") { QUORAX_CONSTRUCTOR(); }

namespace
{
    using namespace shed_game_scenario;
    using shed_scene::Name;

    // The client's content from its launch scene on, and the scripts of the table scenes this
    // program builds.
    DataFolderOptions ScenarioOptions()
    {
        DataFolderOptions options = game_scenario::HallPlayerOptions(true);
        options.m_Scripts.push_back(DataFolderScript{ "ShedTableView", "Shed3", game::kGameImage, 0 });
        options.m_Scripts.push_back(DataFolderScript{ "ShedTableView", "Shed2", game::kGameImage, 0 });
        for (const char* name : { "CardItem", "GameImage", "UiItem", "ParamNode", "ListView" })
            options.m_Scripts.push_back(DataFolderScript{ name, "", name == std::string("ParamNode") ? game::kEffectParamImage : game::kGameImage, 0 });
        for (const char* name : { "Selectable", "Text", "Image", "Toggle" })
            options.m_Scripts.push_back(DataFolderScript{ name, "MorvaEngine.UI", MorvaEngine::UI::kUiImage, 0 });
        return options;
    }

    // The animation area's internal calls are not bound in the player yet; the view's
    // constructor asks for one parameter id, any stable number does here.
    int32_t StandInStringToHash(QuoraxObject* name)
    {
        uint32_t hash = 2166136261u;
        for (char c : name != nullptr ? Utf8(Ref<System::String>::FromObject(name)) : std::string())
            hash = (hash ^ static_cast<uint8_t>(c)) * 16777619u;
        return static_cast<int32_t>(hash);
    }

    bool Expected(const std::string& line)
    {
        for (const char* text : kExpectedErrors)
            if (line.find(text) != std::string::npos)
                return true;
        return false;
    }

    // Frames (of 1/30 s unless told) with the socket client's main-thread work until done;
    // false past the frame budget.
    template<class F>
    bool Until(F done, bool dispatch = true, int budget = kFrameBudget, double frameSeconds = kFrame)
    {
        for (int frame = 0; !done(); ++frame)
        {
            if (frame > budget)
                return false;
            scenario::Frame(frameSeconds);
            if (dispatch)
                game::SocketClient::get_Instance()->DispatchReceived();
            ::Thread::Sleep(0.001);
        }
        return true;
    }
    void Frames(int count)
    {
        int left = count;
        Until([&] { return left-- <= 0; });
    }

    size_t Sent(const loopback::LoopbackGameServer& server, int32_t id)
    {
        size_t n = 0;
        for (const loopback::Frame& f : server.Frames())
            n += f.msgId == id ? 1 : 0;
        return n;
    }

    // The table-entry reply of game 1 with one row of three levels of the variant; the
    // scripts' purse fits the first.
    std::string LevelRow(int32_t variant)
    {
        std::string levels;
        for (int32_t i = 0; i < kRowLevels; ++i)
            levels += std::string(i ? "," : "") + "{\"rate\":1,\"fee\":0,\"minCoins\":" + std::to_string(kLevelCoins * i) + ",\"maxCoins\":" +
                      std::to_string(kLevelCoins * (i + 1)) + ",\"openCode\":1,\"baseAmount\":10,\"variantIds\":[" + std::to_string(variant) + "]}";
        return "{\"levelMode\":0,\"levelRecords\":[" + levels + "],\"roomCount\":0,\"entryCount\":0,\"tableValue\":0,"
               "\"ruleText\":\"1\",\"variants\":[{\"count\":0,\"name\":\"V\"}],\"layoutKind\":0,\"gameId\":" + std::to_string(variant) +
               ",\"excludeLastLevel\":0,\"tableSwitch\":" + std::to_string(kTablesPass) + "}";
    }

    // False for an object destroyed with its scene (a wait then fails instead of throwing).
    bool Shown(const GameObjectRef& go) { return MorvaEngine::Object::op_Implicit(go) && go->get_activeSelf(); }

    template<int32_t N>
    void Click(const shed_scene::ShedTableScene<N>& scene, const char* key)
    {
        scene.view->OnClick(scene.Button(key), nullptr);
    }

    // [SECTION] Sign-in
    namespace texts = game::lobby_texts;
    constexpr int32_t kSignInRequest = 50001;  // the account's sign-in at the web host
    constexpr int32_t kSignInReplyId = 50004;  // its answer: the player's record
    constexpr const char* kPictureIndexAnswer = "87";
    constexpr const char* kPublicAddressPath = "/ip";
    constexpr const char* kPublicAddress = "203.0.113.5";
    // The web host's sign-in reply: my record, signed in with one experience point.
    std::string SignInReply()
    {
        return "{\"Player\":{\"UserId\":" + std::to_string(shed_deals::kMyUserId) + ",\"Coins\":" + std::to_string(shed_deals::kStartCoins) +
               ",\"Experience\":1,\"Nickname\":\"Me\"}}";
    }
    // What the messaging app hands back for a granted sign-in: id, name, number, four more
    // parts and the sign-in text.
    constexpr const char* kMessagingAnswer = "open-id|Me|42|a|b|c|d|granted";

    // The sign-in screen of scene 0 as the built content carries it: the "Start" scene the
    // launch hands over to (and a sign-out switches back to), its controller with its
    // references, the view added when it wakes.
    struct SignInScreen
    {
        GameObjectRef root;
        Ref<game::LoginController> controls;
        Ref<game::LoginView> view;
    };
    constexpr const char* kStartScene = "Start";
    constexpr const char* kButtonFolder = "Start/Screen/Panel/";
    SignInScreen WaitForSignIn()
    {
        SignInScreen screen;
        for (int frame = 0; frame < kFrameBudget && screen.view.Get() == nullptr; ++frame)
        {
            screen.root = MorvaEngine::GameObject::Find(Name(kStartScene));
            if (MorvaEngine::Object::op_Implicit(screen.root))
            {
                screen.controls = screen.root->GetComponent<game::LoginController>();
                if (screen.controls.Get() != nullptr)
                    screen.view = quorax::As<game::LoginView>(screen.controls->screen);
            }
            scenario::Frame(kFrame);
        }
        return screen;
    }
    // A button of the sign-in screen, clicked as its Button component clicks it: through its
    // UiItem and the screen's panel.
    void ClickButton(const std::string& path)
    {
        GameObjectRef button = game_scenario::FindPath(path);
        CHECK(MorvaEngine::Object::op_Implicit(button));
        if (!MorvaEngine::Object::op_Implicit(button))
            return;
        Ref<game::UiItem> item = button->GetComponent<game::UiItem>();
        CHECK(item.Get() != nullptr && MorvaEngine::Object::op_Implicit(item->ownerPanel));
        if (item.Get() != nullptr)
            item->OnChannel1(nullptr);
    }
    bool SignInGone() { return !MorvaEngine::Object::op_Implicit(MorvaEngine::GameObject::Find(Name(kStartScene))); }

    size_t GateCount(const httptest::HttpTestServer& gate, int32_t id)
    {
        size_t n = 0;
        for (const loopback::Frame& f : gate.GateFrames())
            n += f.msgId == id ? 1 : 0;
        return n;
    }

    // The body of the last sign-in the gate received.
    Ref<game::Req50001> LastSignIn(const httptest::HttpTestServer& gate)
    {
        Ref<game::Req50001> body;
        for (const loopback::Frame& f : gate.GateFrames())
            if (f.msgId == kSignInRequest)
                body = game::PackUtil::FromJson<game::Req50001>(Name(f.body));
        return body;
    }

    // One sign-in from scene 0 to the hall's scene: the web host's connection document, the
    // sign-in (50001) answered by the sign-in reply, SceneChanged(0, 1) with the socket closed.
    template<class Click>
    void SignIn(const httptest::HttpTestServer& gate, std::vector<std::pair<int32_t, int32_t>>& changes, Click click)
    {
        Ref<game::RequestApi> api = game::RequestApi::get_Instance();
        CHECK(api->sceneIndex == 0);
        SignInScreen screen = WaitForSignIn();
        CHECK(screen.view.Get() != nullptr);
        if (screen.view.Get() == nullptr)
            return;
        const size_t signIns = GateCount(gate, kSignInRequest);
        changes.clear();
        click(screen);
        CHECK(Until([&] { return api->sceneIndex == 1; }, false));
        CHECK(GateCount(gate, kSignInRequest) == signIns + 1);
        CHECK(changes == (std::vector<std::pair<int32_t, int32_t>>{ { 0, 1 } }));
        CHECK(!game::SocketClient::get_Instance()->get_IsConnected());
        Ref<game::PlayerInfo> me = api->get_MyPlayer();
        CHECK(me.Get() != nullptr && me->UserId == shed_deals::kMyUserId && me->Experience == 1);
        // The switch closed scene 0 and opened the hall's scene.
        CHECK(Until([&] { return SignInGone() && MorvaEngine::Object::op_Implicit(game::HallController::get_Instance()); }, false));
    }

    // [SECTION] One round of one variant
    template<int32_t N>
    void PlayRound(const shed_deals::Deal& deal, int32_t entryId, const char* fixture, const httptest::HttpTestServer& gate, bool firstEntry)
    {
        // The hall's scene, loaded by the last switch to the hall, its screen attached.
        CHECK(Until([&] {
            Ref<game::HallController> c = game::HallController::get_Instance();
            return MorvaEngine::Object::op_Implicit(c) && c->screen.Get() != nullptr;
        }));
        const Ref<game::HallController> hallController = game::HallController::get_Instance();
        if (!MorvaEngine::Object::op_Implicit(hallController))
            return;
        using View = game::ShedTableView<N>;
        using Rules = game::ShedGameRules<N>;
        const char* const* keys = N == 3 ? game::ShedClickKeys::kThree : game::ShedClickKeys::kTwo;
        auto key = [&](game::ShedClick click) {
            for (int32_t i = 0; i < 24; ++i)
                if (View::ClickOf(i) == click)
                    return keys[i];
            return "";
        };

        loopback::TableScript script;
        std::string error;
        CHECK(loopback::ReadTableScriptFile(std::string(SHED_FIXTURE_DIR) + "/" + fixture, &script, &error));
        if (!error.empty())
            scenario::Print("table script", { error });
        // The game server: the session start, the game login answered with a row of levels of
        // this variant, then the table script.
        loopback::ServerOptions options;
        options.maxSeconds = 120;
        loopback::LoopbackGameServer server(options);
        server.AddScripts(loopback::SessionStartScripts());
        server.AddScript(loopback::Script::OnMessage(shed_deals::kMessageGame * 10000 + game::lobby_texts::kGameLoginCode,
                                                     { loopback::Step::Send({ shed_deals::kMessageGame * 10000 + 5002, LevelRow(entryId) }) }));
        server.AddScripts(script.scripts);
        CHECK(server.Start());
        game_scenario::UseLoopbackGameServer(server.Port(), shed_deals::kMessageGame);

        // Game 1's entry of this variant chosen, the hall entered.
        Ref<game::RequestApi> api = game::RequestApi::get_Instance();
        // Signed in: my record; each round starts with the same purse.
        CHECK(api->myPlayer.Get() != nullptr);
        if (api->myPlayer.Get() == nullptr)
            return;
        api->myPlayer->set_Coins(shed_deals::kStartCoins);
        api->myPlayer->State = 0;
        Ref<game::GameEntry> entry = quorax::New<game::GameEntry>();
        entry->GameId = entryId;
        entry->MessageGameId = shed_deals::kMessageGame;
        api->gameEntries->Add(entry);
        api->SelectGameEntry(entry);
        api->tableConfig = nullptr;
        api->previousScene = 0;
        api->sceneIndex = hall::kMainKind;
        Ref<game::HallScreen> screen = quorax::As<game::HallScreen>(hallController->screen);
        CHECK(screen.Get() != nullptr);
        if (screen.Get() == nullptr)
            return;
        screen->OnOpen();  // entered again with the variant chosen, as the registry enters it
        if (firstEntry)
            CHECK(Until([&] { return game_test::GateReceived(gate, hall::kFirstEntryServiceId) && game_test::GateReceived(gate, hall::kDailyInfoId); }));
        // The login on the game server, its levels as one row of the hall.
        CHECK(Until([&] { return api->get_TableConfig().Get() != nullptr; }));
        CHECK(Sent(server, shed_deals::kMessageGame * 10000 + game::lobby_texts::kGameLoginCode) == 1);
        Ref<game::ListView> rooms = hallController->roomListView;
        CHECK(Until([&] { return rooms->items->get_Count() == 1; }));
        if (rooms->items->get_Count() < 1)
            return;
        Ref<game::tiers::RoomTier> row = quorax::As<game::tiers::RoomTier>(quorax::Cast<game::ListEntry>(rooms->items->get_Item(0))->data);
        CHECK(row.Get() != nullptr);

        // The row's join (action 23): 5001 {level, variant, -1}; seated, dealt and switched to the
        // table scene.
        screen->OnClick(game_scenario::HallItem("LevelRow", 23, row), nullptr);
        CHECK(Until([&] { return Sent(server, shed_deals::kJoinLevel) == 1; }));
        for (const loopback::Frame& f : server.Frames())
            if (f.msgId == shed_deals::kJoinLevel)
            {
                Ref<game::ReqG5001> join = game::PackUtil::FromJson<game::ReqG5001>(Name(f.body));
                CHECK(join.Get() != nullptr && join->level == 0 && join->mode == entryId && join->extra == -1);
            }
        Ref<game::SocketClient> client = game::SocketClient::get_Instance();
        CHECK(Until([&] { return Scene<N>().view.Get() != nullptr && api->get_CurrentTable().Get() != nullptr; }));
        shed_scene::ShedTableScene<N>& scene = Scene<N>();
        if (scene.view.Get() == nullptr)
            return;
        CHECK(SceneLoads().back() == std::to_string(game::lobby_texts::shed_table::kSceneBase + entryId));
        CHECK(api->sceneIndex == 4);
        Ref<Rules> rules = Rules::get_Instance();
        CHECK(rules.Get() != nullptr && api->get_CurrentTable().Get() == rules.Get());
        CHECK(game::TableRulesBase::get_Current().Get() == rules.Get());
        CHECK(View::get_Current().Get() == scene.view.Get());
        CHECK(api->get_Players()->get_Count() == N);
        // Not seated in a room: the seat value shows.
        CHECK(Shown(scene.view->seatValueLabel->get_gameObject()));
        CHECK(Utf8(scene.view->seatValueLabel->get_text()).rfind(View::kSeatValuePrefix, 0) == 0);
        // The early deal, replayed.
        CHECK(Until([&] { return rules->handLaidOut; }));
        auto handShown = [&] {
            int32_t n = 0;
            for (int32_t i = 0; i < rules->handCards->get_Length(); ++i)
                n += Shown(rules->handCards->at(i)->get_gameObject()) ? 1 : 0;
            return n;
        };
        // The replayed deal stays laid out through the table's resume: my whole hand shows.
        CHECK(handShown() == game::ShedViewNumbers::kHandCards);

        // The seat views: a name and an amount label and a ready badge each, slot s showing
        // server seat s + 1 (my seat is the first).
        Ref<game::SeatViewGroup> seats = quorax::New<game::SeatViewGroup>();
        seats->Views = quorax::Array<Ref<game::SeatView>>::New(N);
        for (int32_t slot = 0; slot < N; ++slot)
        {
            GameObjectRef seatObject = shed_scene::Child("Seat" + std::to_string(slot), scene.root);
            Ref<game::PlayerSeatView> seatView = seatObject->template AddComponent<game::PlayerSeatView>();
            seatView->nameLabel = shed_scene::Child("Name", seatObject)->template AddComponent<MorvaEngine::UI::Text>();
            seatView->amountLabel = shed_scene::Child("Amount", seatObject)->template AddComponent<MorvaEngine::UI::Text>();
            seatView->badgeOne = shed_scene::Child("Ready", seatObject)->template AddComponent<MorvaEngine::UI::Text>();
            seats->Views->at(slot) = seatView;
        }
        scene.view->seatGroup = seats;
        auto seatView = [&seats](int32_t seat) { return quorax::Cast<game::PlayerSeatView>(seats->Views->at(seat - 1)); };
        auto showsSeat = [&](int32_t seat, int64_t coins) {
            Ref<game::PlayerSeatView> v = seatView(seat);
            return Utf8(v->nameLabel->get_text()) == "seat" + std::to_string(seat) && Utf8(v->amountLabel->get_text()) == std::to_string(coins);
        };
        CHECK(Until([&] {
            for (int32_t seat = 1; seat <= N; ++seat)
                if (!showsSeat(seat, shed_deals::kStartCoins) || seatView(seat)->badgeOne->get_enabled())
                    return false;
            return true;
        }));

        // The steps of the deal, as the player clicks them.
        // The emptied hand, before the round's end: the round over, my result's banner, the
        // turn controls hidden, no settlement yet.
        const bool won = deal.deltas[0] >= 0;
        const GameObjectRef banner = won ? scene.view->winBanner : scene.view->loseBanner;
        const GameObjectRef otherBanner = won ? scene.view->loseBanner : scene.view->winBanner;
        bool emptiedSeen = false;
        bool chatted = false, sorted = false, hinted = false;
        auto watch = [&] {
            if (rules->roundOver && !Shown(rules->settlementPanel) && Shown(banner))
                emptiedSeen = emptiedSeen || (!Shown(otherBanner) && !Shown(rules->turnControls));
        };
        for (size_t i = 0; i < deal.steps.size(); ++i)
        {
            const shed_deals::ClientStep& step = deal.steps[i];
            const bool myTurnNeeded = step.act == shed_deals::Act::Play || step.act == shed_deals::Act::Pass;
            if (myTurnNeeded)
                CHECK(Until([&] { return rules->state.turnSeat == shed_deals::kMySeat; }));
            if (!chatted)
            {
                // Two chats within the cool-down: the first goes out, the second shows the
                // notice, and both empty the input.
                const size_t before = Sent(server, kChatRequest);
                Ref<game::NoticeService::TextList> notices = game::NoticeService::get_ShownTexts();
                const int32_t noticesBefore = notices->get_Count();
                scene.view->chatInput->set_text(Name("hello"));
                Click(scene, key(game::ShedClick::Chat));
                CHECK(Utf8(scene.view->chatInput->get_text()).empty());
                CHECK(Until([&] { return Sent(server, kChatRequest) == before + 1; }));
                scene.view->chatInput->set_text(Name("again"));
                Click(scene, key(game::ShedClick::Chat));
                CHECK(Utf8(scene.view->chatInput->get_text()).empty());
                CHECK(notices->get_Count() == noticesBefore + 1);
                Frames(10);
                CHECK(Sent(server, kChatRequest) == before + 1);
                chatted = true;
            }
            if (myTurnNeeded && !sorted)
            {
                // The sort switch both ways lays the hand out again: still my whole hand.
                const int32_t order = rules->sortByCount;
                Click(scene, key(game::ShedClick::Sort));
                CHECK(rules->sortByCount != order);
                Click(scene, key(game::ShedClick::Sort));
                CHECK(rules->sortByCount == order);
                CHECK(handShown() == game::ShedViewNumbers::kHandCards);
                sorted = true;
            }
            const size_t tablesBefore = Sent(server, shed_deals::kTableMessage);
            switch (step.act)
            {
                case shed_deals::Act::Play:
                {
                    if (!hinted)
                    {
                        // The hint raises a play that may follow.
                        Click(scene, key(game::ShedClick::Hint));
                        CHECK(!Utf8(rules->GetRaisedCardsText()).empty());
                        hinted = true;
                    }
                    // The named cards raised, re-evaluated by a hand-card click, then played.
                    const std::vector<int32_t> named = shed_deals::DealScript<N>::Values(step.cards);
                    Ref<game::CardItem> anyCard;
                    for (int32_t c = 0; c < rules->handCards->get_Length(); ++c)
                    {
                        Ref<game::CardItem> card = rules->handCards->at(c);
                        card->IsRaised = Shown(card->get_gameObject()) && std::count(named.begin(), named.end(), card->Value) > 0;
                        if (card->IsRaised)
                            anyCard = card;
                    }
                    CHECK(Utf8(rules->GetRaisedCardsText()) == step.cards);
                    if (anyCard.Get() != nullptr)
                        scene.view->OnClick(anyCard->template GetComponent<game::UiItem>(), nullptr);
                    Click(scene, key(game::ShedClick::Play));
                    break;
                }
                case shed_deals::Act::Pass: Click(scene, key(game::ShedClick::Pass)); break;
                case shed_deals::Act::AutoOn:
                    Click(scene, key(game::ShedClick::AutoPlayOn));
                    CHECK(Shown(rules->get_StateObject()));
                    break;
                case shed_deals::Act::AutoOff:
                    Click(scene, key(game::ShedClick::AutoPlayOff));
                    CHECK(!Shown(rules->get_StateObject()));
                    break;
            }
            CHECK(Until([&] { watch(); return Sent(server, shed_deals::kTableMessage) == tablesBefore + 1; }));
            Frames(5);
            watch();
        }

        // The round's end and the settlement's countdown.
        CHECK(Until([&] { watch(); return Shown(rules->settlementPanel); }));
        CHECK(emptiedSeen);
        // The settlement: won or lost as my delta says, the banner gone.
        CHECK(Shown(won ? scene.view->settlementExtraA : scene.view->settlementExtraB));
        CHECK(!Shown(won ? scene.view->settlementExtraB : scene.view->settlementExtraA));
        CHECK(!Shown(scene.view->winBanner) && !Shown(scene.view->loseBanner));
        for (int32_t seat = 1; seat <= N; ++seat)
        {
            Ref<game::PlayerInfo> player = api->get_Players()->get_Item(seat - 1);
            CHECK(player.Get() != nullptr && player->Coins == shed_deals::kStartCoins + deal.deltas[seat - 1]);
        }
        // The round's end: every seat's record playing (kind 4), its view redrawn with the
        // coins after the deltas, no ready mark.
        CHECK(Until([&] {
            for (int32_t seat = 1; seat <= N; ++seat)
                if (api->get_Players()->get_Item(seat - 1)->Kind != 4 || !showsSeat(seat, shed_deals::kStartCoins + deal.deltas[seat - 1]) ||
                    seatView(seat)->badgeOne->get_enabled())
                    return false;
            return true;
        }));
        // The server's waiting table comes a while after the round's end; the virtual clock
        // runs the settlement's ten seconds faster than that while, so the client's queue holds
        // it until the settlement is over.
        // The scene's tick relay hands received messages over each frame: it rests meanwhile,
        // so that a machine under load, slower than the server's clock, still holds them.
        Ref<game::TickRelay> relay = game::TickRelay::get_Instance();
        const bool relayed = MorvaEngine::Object::op_Implicit(relay) && relay->get_enabled();
        if (relayed)
            relay->set_enabled(false);
        std::vector<std::string> countdown;
        CHECK(Until(
            [&] {
                const std::string now = Utf8(rules->countdownLabel->get_text());
                if (Shown(rules->settlementPanel) && !now.empty() && (countdown.empty() || countdown.back() != now))
                    countdown.push_back(now);
                return !Shown(rules->settlementPanel);
            },
            false, kFrameBudget, kSettlementFrame));
        if (relayed)
            relay->set_enabled(true);
        std::vector<std::string> expected;
        for (int32_t s = 10; s >= 2; --s)
            expected.push_back(std::to_string(s) + "s");
        CHECK(countdown == expected);
        if (countdown != expected)
            scenario::Print("countdown", countdown);

        // Every 5004 the client sent is the script's, and none more.
        const std::vector<std::string> differences = loopback::CheckExpected(script, server.Frames());
        CHECK(differences.empty());
        if (!differences.empty())
            scenario::Print("client records off the script", differences);
        CHECK(Sent(server, shed_deals::kTableMessage) == deal.steps.size());

        // The waiting table: phase 0. The leave goes through the request API's way back: the
        // player is seated (state 2), so 5003; the reply of type 0 switches to the hall, which
        // takes the table with its scene.
        CHECK(Until([&] { return rules->state.phase == 0; }));
        CHECK(api->get_MyPlayer()->State == shed_deals::kPlayerState);
        // The player-state message: the named seat ready (kind 1), its view shows the ready
        // mark with its name and coins; the other seats' marks stay off.
        CHECK(Until([&] { return seatView(shed_deals::kReadySeat)->badgeOne->get_enabled(); }));
        CHECK(api->get_Players()->get_Item(shed_deals::kReadySeat - 1)->Kind == shed_deals::kReadyKind);
        CHECK(showsSeat(shed_deals::kReadySeat, shed_deals::kStartCoins + deal.deltas[shed_deals::kReadySeat - 1]));
        for (int32_t seat = 1; seat <= N; ++seat)
            if (seat != shed_deals::kReadySeat)
                CHECK(!seatView(seat)->badgeOne->get_enabled());
        Click(scene, key(game::ShedClick::LeaveBack));
        CHECK(Until([&] { return Sent(server, shed_deals::kLeaveTable) == 1; }));
        CHECK(Until([&] { return api->sceneIndex == 1 && Scene<N>().root.Get() == nullptr; }));
        Frames(3);
        CHECK(api->get_CurrentTable().Get() == nullptr);
        CHECK(api->tableView.Get() == nullptr);
        CHECK(game::TableRulesBase::get_Current().Get() == nullptr);
        CHECK(game::ResumeState::get_Instance()->dealIndex == -1);
        CHECK(Sent(server, shed_deals::kTableMessage) == deal.steps.size());

        // The connection ends before the next round: its loss is handled here.
        client->Close(false);
        server.Stop();
        Frames(5);
    }

    void Play(const std::string& bundle, int argc, char** argv)
    {
        // The engine's web requests run over the shell's HTTP connections, as in the program;
        // the shell's own functions are the lobby's stand-in, the messaging app installed.
        InstallShellWebInterface();
        lobby_test::ShellStandIn shell;
        shell.SetInstalled(true);

        // The web host, up before scene 0 starts: the gate (HttpApi's one good host) answers
        // the picture index with "87", the connection document and the sign-in.
        httptest::HttpTestServer gate;
        gate.SetGate({ game::HttpApi::kPath });
        gate.ScriptGate(texts::kConfigId, { httptest::GateAnswer::Reply(texts::kConfigId, kPictureIndexAnswer) });
        gate.ScriptGate(kSignInRequest, { httptest::GateAnswer::Reply(kSignInReplyId, SignInReply()) });
        CHECK(gate.Start());
        gate.AddRoute(httptest::MakeRoute(kPublicAddressPath, 200, kPublicAddress));
        game_scenario::StartHallPlayer(bundle, argc, argv, [&] {
            // From the first frame on, every error line counts.
            MorvaEngine::Application::add_logMessageReceived(MorvaEngine::Application::LogCallback::Create(
                [](Ref<System::String> text, Ref<System::String>, MorvaEngine::LogType type) {
                    if (type == MorvaEngine::LogType::Error || type == MorvaEngine::LogType::Exception || type == MorvaEngine::LogType::Assert)
                        ErrorLines().push_back(Utf8(text));
                }));
            game_scenario::UseWebGate(gate);
            game::PlatformBridge::publicAddressUrl = Name(gate.BaseUrl() + kPublicAddressPath);
        });
        Ref<game::RequestApi> api = game::RequestApi::get_Instance();
        // The platform's configuration document names itself; its lists stay the ones set up here.
        gate.AddRoute(httptest::MakeRoute(std::string(game::HttpApi::kPath) + texts::kConnectPath + Utf8(api->configName), 200,
                                          "{\"configName\":\"" + Utf8(api->configName) + "\"}"));
        QuoraxAddInternalCall("MorvaEngine.Animator::StringToHash(System.String)", reinterpret_cast<const void*>(&StandInStringToHash));
        CHECK(game::GameRoot::get_Instance().Get() != nullptr);
        CHECK(game::PlatformBridge::get_Instance().Get() != nullptr);

        // This program's panel host; the launch scene's session controller as the session's.
        game::PanelRegistry::Host = quorax::New<SceneHost>();
        CHECK(game::GameRoot::screenLoader.Get() != nullptr);
        game::SessionController::Instance = game_scenario::FindPath("Services")->GetComponent<game::SessionController>();
        Ref<game::SocketClient> client = game::SocketClient::get_Instance();
        client->BinaryFrames = true;
        // The launch scene's services routed the messages when they woke.
        CHECK(game::AppServices::get_IsSetUp());

        // Scene 0: the bridge on "G_instance" asked for the picture index.
        CHECK(Until([&] {
            const std::vector<std::string> asked = game_test::GateRequestArgs(gate);
            return std::count(asked.begin(), asked.end(), std::to_string(texts::kConfigId) + ":[" + std::to_string(texts::kPictureIndexKey) + "]") == 1;
        }, false));
        std::vector<std::pair<int32_t, int32_t>> changes;
        Ref<game::RequestApi::SceneHandler> sceneProbe =
            game::RequestApi::SceneHandler::Create([&](int32_t from, int32_t to) { changes.push_back({ from, to }); });
        api->add_SceneChanged(sceneProbe);
        // Signed in by account and password, signed out, then by the messaging app.
        SignIn(gate, changes, [&](SignInScreen& screen) {
            screen.controls->accountInput->set_text(Name("player1"));
            screen.controls->passwordInput->set_text(Name("secret99"));
            ClickButton(std::string(kButtonFolder) + texts::kSignInButton);
        });
        Ref<game::Req50001> sent = LastSignIn(gate);
        CHECK(sent.Get() != nullptr && Utf8(sent->account) == "player1" && Utf8(sent->password) == "secret99" && sent->externalKind == 0);
        api->Disconnect();
        CHECK(api->sceneIndex == 0 && api->get_MyPlayer().Get() == nullptr);
        SignIn(gate, changes, [&](SignInScreen& screen) {
            const size_t asked = shell.Count("wxLogin");
            CHECK(screen.controls->wxButton->get_activeSelf());
            ClickButton(std::string("Start/Screen/") + texts::kWxLoginButton);
            CHECK(shell.Count("wxLogin") == asked + 1);
            // The app's answer comes back to "G_instance" a frame later.
            scenario::Frame(kFrame);
            game::PlatformBridge::get_Instance()->wx_login_state(Name(kMessagingAnswer));
        });
        sent = LastSignIn(gate);
        CHECK(sent.Get() != nullptr && sent->externalKind == texts::kWxSignIn && Utf8(sent->externalId) == "open-id");
        api->remove_SceneChanged(sceneProbe);

        // The hall the sign-in switched to; each round returns to a new one.
        PlayRound<3>(shed_deals::ThreeSeatDeal(), kThreeSeatEntry, "shed3.tablescript", gate, true);
        PlayRound<2>(shed_deals::TwoSeatDeal(), kTwoSeatEntry, "shed2.tablescript", gate, false);

        // The last round's way back opened the hall: closed once its scene has bound its view.
        Ref<game::PanelRecord> hallRecord;
        CHECK(Until(
            [&] {
                hallRecord = game::PanelRegistry::Find(Name(hall::kHallObject));
                return hallRecord.Get() != nullptr && hallRecord->State == 2;
            },
            false));
        if (hallRecord.Get() != nullptr)
            game::PanelRegistry::Close(hallRecord, -1);
        scenario::Frame(kFrame);
        gate.Stop();
        std::vector<std::string> unexpected;
        for (const std::string& line : ErrorLines())
            if (!Expected(line))
                unexpected.push_back(line);
        for (const std::string& line : ErrorLines())
            CHECK(line.find(kMissingAsset) == std::string::npos);
        CHECK(unexpected.empty());
        if (!unexpected.empty())
            scenario::Print("unexpected error lines", unexpected);
        scenario::Print("scene loads", SceneLoads());
        game::GameRoot::screenLoader = nullptr;
        game::SessionController::Instance = nullptr;
    }
}

int main(int argc, char** argv)
{
    return scenario::Run(argc, argv, { "morva_shed_game", &ScenarioOptions, &Play, "shed game scenario passed" });
}
