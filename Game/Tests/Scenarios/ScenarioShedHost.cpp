// Card table game 1 from the sign-in, a whole hand of each variant played by the client's own
// game code, in the headless player (one frame = 1/30 s on the virtual clock) on the client's
// own built content (the launch scene, "Start", "Hall" and the table scenes "<entry id +
// 10000>" as the data builder writes them), against the local platform's table host: its game
// server in play mode with the session start and the table host (card game 1's host rules,
// bots at a short think time, a fixed seed), over accounts of this program that hold the
// signed-in user:
//   - scene 0: the launch hands over to "Start", whose sign-in button signs in by account and
//     password at the HTTP test server's gate; the switch opens the "Hall" scene;
//   - the hall: game 1's entry of the variant, the game login (5000) answered by the host's
//     levels (5002, every variant offered); the level row's join shows the variant chooser,
//     the variant's entry sends 5001 {level 0, the variant, -1}; the host seats the player
//     with bots and deals, and its sign-in reply of type 2 opens the table scene through the
//     game's UI service;
//   - every turn of mine as a player clicks it: the hint, then play when the hint raised a
//     play (it passes by itself when nothing beats); once automatic play on, the host playing
//     my turn, and off again;
//   - no message of the client is refused by the host: both sides judge alike;
//   - the round's end: the banner, then the settlement: my coins, at the client and in the
//     host's accounts, changed by my delta; the countdown 10s..2s and closed; the waiting table
//     (phase 0); the leave (5003) answered with the reply to the hall (a new "Hall" scene).
// From the first frame on the run fails on an error log line it does not expect, and on any
// missing asset; any wait fails past its budget.
#include <time.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Classes/ShellEngine/ShellWebRequests.h"
#include "Game/Session/AppServices.h"
#include "Game/Common/CardItem.h"
#include "Game/Common/GameRoot.h"
#include "Game/Common/GameUi.h"
#include "Game/Common/ListView.h"
#include "Game/Common/LobbyTexts.h"
#include "Game/Lobby/RoomTiers.h"
#include "Game/Requests/TableRulesBase.h"
#include "Game/Common/UiItem.h"
#include "Game/Requests/VariantChoice.h"
#include "Game/Session/ResumeState.h"
#include "Game/Games/CardGame1/ShedTableView.h"
#include "Game/Games/CardGame1/Tests/Support/ShedTableScene.h"
#include "Game/Lobby/Hall/HallController.h"
#include "Game/Lobby/Hall/HallScreen.h"
#include "Game/Lobby/LoginScreen.h"
#include "Game/Lobby/Tests/Support/ShellStandIn.h"
#include "Game/Lobby/PlatformBridge.h"
#include "Game/Session/PlayerInfo.h"
#include "Game/Requests/HttpApi.h"
#include "Game/Requests/RequestApi.h"
#include "Game/Session/TickRelay.h"
#include "Game/Requests/Tests/Support/GateRequests.h"
#include "Game/Session/Room/SessionController.h"
#include "Game/Session/SocketClient.h"
#include "Game/Tests/Scenarios/GameScenarioSupport.h"
#include "Game/Tests/Scenarios/HallScene.h"
#include "Game/Common/PanelRegistry.h"
#include "Game/Common/ScreenLoader.h"
#include "Managed/Api/Application/Application.h"
#include "Managed/Api/Components/Components.h"
#include "Managed/UI/Widgets/Text.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Scripting/Tests/Scenarios/PlayerScenarioSupport.h"
#include "Tools/HttpTestServer/HttpTestServer.h"
#include "Tools/LocalPlatform/Features.h"
#include "Tools/LocalPlatform/Registry.h"
#include "Tools/LocalPlatform/TableHost/TableHost.h"
#include "Tools/LoopbackGameServer/LoopbackGameServer.h"

using quorax::Ref;
using scenario::Utf8;
using GameObjectRef = Ref<MorvaEngine::GameObject>;
namespace hall = game::lobby_texts::hall;

namespace shed_host_scenario
{
    constexpr double kFrame = 1.0 / 30.0;
    constexpr int kFrameBudget = 30 * 60;      // one minute of play for any one wait
    constexpr double kRealBudgetSeconds = 60;  // waits on the host's own clock
    constexpr int32_t kIdleLimitSeconds = 3600;  // longer than any run of the scenario
    // The settlement's countdown runs on the virtual clock and the host's on the real one: it
    // steps in quarter seconds (each second's label still shows), and the client's received
    // messages rest meanwhile, so that on a machine under load, slower than the host's clock,
    // the host's waiting table still comes after the countdown's end.
    constexpr double kCountdownFrame = 0.25;
    constexpr int32_t kThreeSeatEntry = 1;
    constexpr int32_t kTwoSeatEntry = 2;
    constexpr int32_t kMessageGame = 1;
    constexpr int32_t kMyUserId = 1001;
    constexpr int64_t kStartCoins = 1000;
    constexpr int32_t kJoinId = kMessageGame * 10000 + 5001;
    constexpr int32_t kLeaveId = kMessageGame * 10000 + 5003;
    constexpr int32_t kTableId = kMessageGame * 10000 + 5004;
    constexpr int32_t kLevelAction = 21;     // a variant's entry in the chooser
    constexpr int32_t kLevelRowAction = 23;  // a level row's join
    constexpr uint64_t kHostSeed = 20260115;
    // The host's catalogue: both variants of game 1 at a row of levels; the turn clock long enough
    // that the player's own turns are always the player's.
    constexpr const char kCatalogue[] =
        "{\"tables\":[{\"entry\":1,\"messageGame\":1,\"rules\":\"shed\",\"name\":\"三人\",\"seats\":3,\"turnSeconds\":60,"
        "\"bots\":[\"阿福\",\"小梅\"],\"levels\":[{\"stake\":10,\"minCoins\":0,\"maxCoins\":100000},{\"stake\":50,\"minCoins\":100000,\"maxCoins\":500000},{\"stake\":200,\"minCoins\":500000,\"maxCoins\":5000000}]},"
        "{\"entry\":2,\"messageGame\":1,\"rules\":\"shed\",\"name\":\"两人\",\"seats\":2,\"turnSeconds\":60,"
        "\"bots\":[\"阿福\"],\"levels\":[{\"stake\":10,\"minCoins\":0,\"maxCoins\":100000},{\"stake\":50,\"minCoins\":100000,\"maxCoins\":500000},{\"stake\":200,\"minCoins\":500000,\"maxCoins\":5000000}]}]}";

    // The error lines this run writes on purpose: the two-seat view logs its seat count, the
    // tables have no sound clip, the picture index answered here does not read, the hall its
    // close of the game connection.
    constexpr const char* kExpectedErrors[] = { "ShedTableView: seats ",
                                                "GameSound: no sound clip",
                                                "PictureCatalog: the index does not read: ",
                                                "Sign-in of kind ",
                                                "Sign-in result of kind ",
                                                "The hall closes the game connection.",
                                                // Right after the sign-in no game server is
                                                // listed yet for the hall's entry.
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
    // key (the items under "Buttons" and "AutoPlayState"). Static storage is a root for the
    // collector.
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
    // build's scenes and prefabs (the table scenes among them). Every load leaves the table
    // scene, as a single scene load does.
    class SceneHost final : public game::PanelRegistry
    {
        QUORAX_CLASS(SceneHost, "", "ScenarioShedHostSceneHost", game::PanelRegistry)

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

    // The host's accounts: the signed-in user of this run, its coins as the host pays them.
    class ScenarioAccounts final : public tablehost::TableAccounts
    {
    public:
        bool FindSignedIn(int32_t userId, std::string* account, std::string* playerJson) const override
        {
            std::lock_guard<std::mutex> guard(m_Lock);
            if (userId != kMyUserId)
                return false;
            *account = "me";
            *playerJson = "{\"UserId\":" + std::to_string(kMyUserId) + ",\"Nickname\":\"Me\",\"Coins\":" + std::to_string(m_Coins) +
                          ",\"Experience\":1}";
            return true;
        }
        bool ApplyCoins(std::vector<CoinChange>* changes) override
        {
            std::lock_guard<std::mutex> guard(m_Lock);
            for (CoinChange& c : *changes)
            {
                m_Coins = m_Coins + c.delta < 0 ? 0 : m_Coins + c.delta;
                c.after = m_Coins;
            }
            ++m_Writes;
            return true;
        }
        int64_t Coins() const
        {
            std::lock_guard<std::mutex> guard(m_Lock);
            return m_Coins;
        }
        void SetCoins(int64_t coins)
        {
            std::lock_guard<std::mutex> guard(m_Lock);
            m_Coins = coins;
        }
        int Writes() const
        {
            std::lock_guard<std::mutex> guard(m_Lock);
            return m_Writes;
        }

    private:
        mutable std::mutex m_Lock;
        int64_t m_Coins = kStartCoins;
        int m_Writes = 0;
    };
}

QUORAX_REGISTER(shed_host_scenario::SceneHost, "ScenarioScripts.dll") { QUORAX_CONSTRUCTOR(); }

namespace
{
    using namespace shed_host_scenario;
    using shed_scene::Name;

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

    // The animation area's internal calls are not bound in the player yet; any stable number
    // does for the one parameter id the view asks for.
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

    double NowSeconds()
    {
        timespec t;
        clock_gettime(CLOCK_MONOTONIC, &t);
        return (double)t.tv_sec + (double)t.tv_nsec * 1e-9;
    }

    // Frames of 1/30 s with the socket client's main-thread work (unless told to let it rest)
    // until done; false past the frame budget, or past the real seconds given (for waits on the
    // host's clock).
    template<class F>
    bool Until(F done, int budget = kFrameBudget, double realSeconds = 0.0, double frameSeconds = kFrame, bool dispatch = true)
    {
        const double end = realSeconds > 0.0 ? NowSeconds() + realSeconds : 0.0;
        for (int frame = 0; !done(); ++frame)
        {
            if (realSeconds > 0.0 ? NowSeconds() > end : frame > budget)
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
    constexpr const char* kStartScene = "Start";
    constexpr const char* kButtonFolder = "Start/Screen/Panel/";
    std::string SignInReply()
    {
        return "{\"Player\":{\"UserId\":" + std::to_string(kMyUserId) + ",\"Coins\":" + std::to_string(kStartCoins) +
               ",\"Experience\":1,\"Nickname\":\"Me\"}}";
    }

    // The "Start" scene the launch hands over to: account and password typed, its sign-in
    // button clicked as its Button component clicks it (through its UiItem and the screen's
    // panel); the switch closes it and opens the "Hall" scene.
    void SignIn()
    {
        Ref<game::RequestApi> api = game::RequestApi::get_Instance();
        CHECK(api->sceneIndex == 0);
        Ref<game::LoginController> controls;
        for (int frame = 0; frame < kFrameBudget; ++frame)
        {
            const GameObjectRef root = MorvaEngine::GameObject::Find(Name(kStartScene));
            controls = MorvaEngine::Object::op_Implicit(root) ? root->GetComponent<game::LoginController>() : Ref<game::LoginController>();
            if (controls.Get() != nullptr && quorax::As<game::LoginView>(controls->screen).Get() != nullptr)
                break;
            scenario::Frame(kFrame);
        }
        CHECK(controls.Get() != nullptr);
        if (controls.Get() == nullptr)
            return;
        controls->accountInput->set_text(Name("player1"));
        controls->passwordInput->set_text(Name("secret99"));
        GameObjectRef button = game_scenario::FindPath(std::string(kButtonFolder) + texts::kSignInButton);
        Ref<game::UiItem> item = MorvaEngine::Object::op_Implicit(button) ? button->GetComponent<game::UiItem>() : Ref<game::UiItem>();
        CHECK(item.Get() != nullptr && MorvaEngine::Object::op_Implicit(item->ownerPanel));
        if (item.Get() == nullptr)
            return;
        item->OnChannel1(nullptr);
        // The launch scene's tick relay hands the socket's messages over meanwhile (the switch
        // closes the game connection): this program's own dispatch waits for the hall.
        CHECK(Until([&] { return api->sceneIndex == 1; }, kFrameBudget, 0.0, kFrame, false));
        CHECK(api->get_MyPlayer().Get() != nullptr && api->get_MyPlayer()->UserId == kMyUserId);
        CHECK(Until([&] {
            return !MorvaEngine::Object::op_Implicit(MorvaEngine::GameObject::Find(Name(kStartScene))) &&
                   MorvaEngine::Object::op_Implicit(game::HallController::get_Instance());
        }, kFrameBudget, 0.0, kFrame, false));
    }

    // [SECTION] One hand of one variant
    template<int32_t N>
    void PlayHand(int32_t entryId, const httptest::HttpTestServer& gate, bool firstEntry, loopback::LoopbackGameServer& server,
                  tablehost::TableHost& host, ScenarioAccounts& accounts)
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
        game_scenario::UseLoopbackGameServer(server.Port(), kMessageGame);
        Ref<game::RequestApi> api = game::RequestApi::get_Instance();
        CHECK(api->myPlayer.Get() != nullptr);
        if (api->myPlayer.Get() == nullptr)
            return;
        api->myPlayer->set_Coins(kStartCoins);
        api->myPlayer->State = 0;
        accounts.SetCoins(kStartCoins);
        const int64_t refusalsBefore = host.Refusals();
        const int writesBefore = accounts.Writes();
        Ref<game::GameEntry> entry = quorax::New<game::GameEntry>();
        entry->GameId = entryId;
        entry->MessageGameId = kMessageGame;
        api->gameEntries->Add(entry);
        api->SelectGameEntry(entry);
        api->tableConfig = nullptr;
        api->previousScene = 0;
        api->sceneIndex = hall::kMainKind;
        Ref<game::HallScreen> screen = quorax::As<game::HallScreen>(hallController->screen);
        CHECK(screen.Get() != nullptr);
        if (screen.Get() == nullptr)
            return;
        screen->OnOpen();
        if (firstEntry)
            CHECK(Until([&] { return game_test::GateReceived(gate, hall::kFirstEntryServiceId) && game_test::GateReceived(gate, hall::kDailyInfoId); }));
        // The host's levels: one row; its join shows the chooser of the two variants.
        CHECK(Until([&] { return api->get_TableConfig().Get() != nullptr; }));
        Ref<game::ListView> rooms = hallController->roomListView;
        CHECK(Until([&] { return rooms->items->get_Count() == 1; }));
        if (rooms->items->get_Count() < 1)
            return;
        Ref<game::tiers::RoomTier> row = quorax::As<game::tiers::RoomTier>(quorax::Cast<game::ListEntry>(rooms->items->get_Item(0))->data);
        CHECK(row.Get() != nullptr);
        const size_t joins = Sent(server, kJoinId);
        screen->OnClick(game_scenario::HallItem("LevelRow", kLevelRowAction, row), nullptr);
        Ref<game::ListView> chooser = hallController->chooserAnchor->template GetComponentInChildren<game::ListView>(true);
        CHECK(Until([&] { return chooser.Get() != nullptr && chooser->items->get_Count() == 2; }));
        Ref<game::VariantEntry> variant;
        for (int32_t i = 0; chooser.Get() != nullptr && i < chooser->items->get_Count(); ++i)
            if (Ref<game::VariantEntry> v = quorax::As<game::VariantEntry>(quorax::Cast<game::ListEntry>(chooser->items->get_Item(i))->data);
                v.Get() != nullptr && v->variantId == entryId)
                variant = v;
        CHECK(variant.Get() != nullptr);
        if (variant.Get() == nullptr)
            return;
        screen->OnClick(game_scenario::HallItem("Level", kLevelAction, variant), nullptr);
        CHECK(Until([&] { return Sent(server, kJoinId) == joins + 1; }));

        // Seated, dealt and at the table.
        CHECK(Until([&] { return Scene<N>().view.Get() != nullptr && api->get_CurrentTable().Get() != nullptr; }));
        shed_scene::ShedTableScene<N>& scene = Scene<N>();
        if (scene.view.Get() == nullptr)
            return;
        CHECK(SceneLoads().back() == std::to_string(game::lobby_texts::shed_table::kSceneBase + entryId));
        Ref<Rules> rules = Rules::get_Instance();
        CHECK(rules.Get() != nullptr);
        if (rules.Get() == nullptr)
            return;
        CHECK(api->get_Players()->get_Count() == N);
        CHECK(Until([&] { return rules->handLaidOut; }));
        const int32_t mySeat = 1;  // the first player at a new table

        // My turns as I click them, until the round's end.
        bool autoPlayed = false, emptiedSeen = false;
        int hinted = 0;
        auto myTurn = [&] {
            return rules->state.turnSeat == mySeat && (rules->state.phase == 1 || rules->state.phase == 2) && !rules->roundOver;
        };
        auto roundEnded = [&] { return rules->roundOver || rules->state.phase >= 3 || Shown(rules->settlementPanel); };
        for (int turn = 0; turn < 64 && !roundEnded(); ++turn)
        {
            CHECK(Until([&] { return myTurn() || roundEnded(); }, 0, kRealBudgetSeconds));
            if (roundEnded())
                break;
            const size_t tables = Sent(server, kTableId);
            if (!autoPlayed)
            {
                // Automatic play on: the host plays my turn; then off again.
                Click(scene, key(game::ShedClick::AutoPlayOn));
                CHECK(Shown(rules->get_StateObject()));
                CHECK(Until([&] { return Sent(server, kTableId) == tables + 1; }));
                CHECK(Until([&] { return rules->state.turnSeat != mySeat || roundEnded(); }, 0, kRealBudgetSeconds));
                Click(scene, key(game::ShedClick::AutoPlayOff));
                CHECK(!Shown(rules->get_StateObject()));
                CHECK(Until([&] { return Sent(server, kTableId) == tables + 2; }));
                autoPlayed = true;
                continue;
            }
            // The hint: it raises a play that beats, or passes by itself when none does.
            std::vector<std::string> situation;
            situation.push_back("to beat: " + Utf8(rules->state.lastPlay.cardsText) + ", my hand's digits " + Utf8(rules->GetSeatHistogram(mySeat)));
            Click(scene, key(game::ShedClick::Hint));
            const std::string raised = Utf8(rules->GetRaisedCardsText());
            if (!raised.empty())
                Click(scene, key(game::ShedClick::Play));
            CHECK(Until([&] { return Sent(server, kTableId) == tables + 1; }));
            ++hinted;
            // The host's answer: the turn moves on, or the hand is over; a refusal is a
            // difference of the two sides' rules.
            CHECK(Until([&] { return !myTurn() || roundEnded() || host.Refusals() != refusalsBefore; }, 0, kRealBudgetSeconds));
            if (host.Refusals() != refusalsBefore)
            {
                situation.push_back(raised.empty() ? std::string("a pass") : raised);
                scenario::Print("the host refused the client's play", situation);
                break;
            }
        }
        CHECK(Until([&] {
            if (rules->roundOver && !Shown(rules->settlementPanel) && (Shown(scene.view->winBanner) || Shown(scene.view->loseBanner)))
                emptiedSeen = true;
            return Shown(rules->settlementPanel);
        }, 0, kRealBudgetSeconds));
        CHECK(emptiedSeen);
        CHECK(autoPlayed && hinted >= 1);
        CHECK(host.Refusals() == refusalsBefore);

        // The settlement: my coins at the client and in the host's accounts, alike.
        const int32_t myDelta = rules->state.scoreDelta->at(mySeat - 1);
        CHECK(accounts.Writes() == writesBefore + 1);
        CHECK(accounts.Coins() == kStartCoins + myDelta);
        Ref<game::PlayerInfo> me = api->get_Players()->get_Item(mySeat - 1);
        CHECK(me.Get() != nullptr && me->Coins == kStartCoins + myDelta);
        int32_t sum = 0;
        for (int32_t i = 0; i < N; ++i)
            sum += rules->state.scoreDelta->at(i);
        CHECK(sum == 0);
        CHECK(Shown(myDelta >= 0 ? scene.view->settlementExtraA : scene.view->settlementExtraB));
        // The scene's tick relay hands received messages over each frame: it rests with the
        // dispatch here until the countdown is over.
        Ref<game::TickRelay> relay = game::TickRelay::get_Instance();
        const bool relayed = MorvaEngine::Object::op_Implicit(relay) && relay->get_enabled();
        if (relayed)
            relay->set_enabled(false);
        std::vector<std::string> countdown;
        CHECK(Until([&] {
            const std::string now = Utf8(rules->countdownLabel->get_text());
            if (Shown(rules->settlementPanel) && !now.empty() && (countdown.empty() || countdown.back() != now))
                countdown.push_back(now);
            return !Shown(rules->settlementPanel);
        }, kFrameBudget, 0.0, kCountdownFrame, false));
        if (relayed)
            relay->set_enabled(true);
        std::vector<std::string> expected;
        for (int32_t s = 10; s >= 2; --s)
            expected.push_back(std::to_string(s) + "s");
        CHECK(countdown == expected);
        if (countdown != expected)
            scenario::Print("countdown", countdown);

        // The waiting table, then the leave: the reply to the hall.
        // The waiting table: the host's seat records put me back to seated (state 2), from which
        // the leave is allowed (it is refused while a hand runs).
        constexpr int32_t kSeatedState = 2;
        CHECK(Until([&] { return rules->state.phase == 0 && !Shown(rules->settlementPanel) && api->get_MyPlayer()->State == kSeatedState; }, 0,
                    kRealBudgetSeconds));
        Frames(3);
        const size_t leaves = Sent(server, kLeaveId);
        Click(scene, key(game::ShedClick::LeaveBack));
        CHECK(Until([&] { return Sent(server, kLeaveId) == leaves + 1; }));
        CHECK(Until([&] { return api->sceneIndex == 1 && Scene<N>().root.Get() == nullptr; }));
        Frames(3);
        CHECK(api->get_CurrentTable().Get() == nullptr);
        CHECK(game::TableRulesBase::get_Current().Get() == nullptr);
        game::SocketClient::get_Instance()->Close(false);
        Frames(5);
    }

    void Play(const std::string& bundle, int argc, char** argv)
    {
        InstallShellWebInterface();
        lobby_test::ShellStandIn shell;
        shell.SetInstalled(true);

        httptest::HttpTestServer gate;
        gate.SetGate({ game::HttpApi::kPath });
        gate.ScriptGate(texts::kConfigId, { httptest::GateAnswer::Reply(texts::kConfigId, kPictureIndexAnswer) });
        gate.ScriptGate(kSignInRequest, { httptest::GateAnswer::Reply(kSignInReplyId, SignInReply()) });
        CHECK(gate.Start());
        gate.AddRoute(httptest::MakeRoute(kPublicAddressPath, 200, kPublicAddress));

        // The platform's game server with the session start and the table host.
        tablehost::TableCatalogue catalogue;
        std::string error;
        CHECK(tablehost::ReadTableCatalogue(kCatalogue, &catalogue, &error));
        ScenarioAccounts accounts;
        tablehost::TableHostOptions options;
        options.seed = kHostSeed;
        options.botDelay = 0.02;
        options.roundEndSeconds = 1.0;  // the round's end banner shows for frames before the settlement
        options.settleSeconds = 2.0;    // the waiting table rests at the client until its countdown ends
        options.nextHandSeconds = 600;  // the player leaves before another deal
        localplatform::Registry registry;
        localplatform::RegisterSession(registry, localplatform::PlatformContext());
        std::shared_ptr<tablehost::TableHost> host;
        loopback::ServerOptions serverOptions;
        serverOptions.playMode = true;
        loopback::LoopbackGameServer server(serverOptions);

        game_scenario::StartHallPlayer(bundle, argc, argv, [&] {
            MorvaEngine::Application::add_logMessageReceived(MorvaEngine::Application::LogCallback::Create(
                [](Ref<System::String> text, Ref<System::String>, MorvaEngine::LogType type) {
                    if (type == MorvaEngine::LogType::Error || type == MorvaEngine::LogType::Exception || type == MorvaEngine::LogType::Assert)
                        ErrorLines().push_back(Utf8(text));
                }));
            game_scenario::UseWebGate(gate);
            game::PlatformBridge::publicAddressUrl = Name(gate.BaseUrl() + kPublicAddressPath);
        });
        std::vector<std::string> hostLog;
        std::mutex hostLogLock;
        options.log = [&](const std::string& line) {
            std::lock_guard<std::mutex> guard(hostLogLock);
            hostLog.push_back(line);
        };
        host = std::make_shared<tablehost::TableHost>(catalogue, localplatform::TableRulesKinds(), accounts, options);
        localplatform::AttachTableHost(registry, host);
        server.SetFrameHandler(&registry.GameHandler());
        CHECK(server.Start());

        Ref<game::RequestApi> api = game::RequestApi::get_Instance();
        gate.AddRoute(httptest::MakeRoute(std::string(game::HttpApi::kPath) + texts::kConnectPath + Utf8(api->configName), 200,
                                          "{\"configName\":\"" + Utf8(api->configName) + "\"}"));
        QuoraxAddInternalCall("MorvaEngine.Animator::StringToHash(System.String)", reinterpret_cast<const void*>(&StandInStringToHash));
        // This program's panel host; the launch scene's session controller as the session's.
        game::PanelRegistry::Host = quorax::New<SceneHost>();
        CHECK(game::GameRoot::screenLoader.Get() != nullptr);
        game::SessionController::Instance = game_scenario::FindPath("Services")->GetComponent<game::SessionController>();
        game::SocketClient::get_Instance()->BinaryFrames = true;
        // The idle rule (30 s of wall time without a send of the player's, then the hall) is
        // not this scenario's: a sanitizer build on a loaded machine passes 30 s while the
        // bots and the host's clocks play, and the hall would take the table away mid-hand.
        game::SocketClient::get_Instance()->IdleLimit = kIdleLimitSeconds;
        // The launch scene's services routed the messages when they woke.
        CHECK(game::AppServices::get_IsSetUp());

        SignIn();
        PlayHand<3>(kThreeSeatEntry, gate, true, server, *host, accounts);
        PlayHand<2>(kTwoSeatEntry, gate, false, server, *host, accounts);

        // The last hand's way back opened the hall: closed once its scene has bound its view.
        Ref<game::PanelRecord> hallRecord;
        CHECK(Until([&] {
            hallRecord = game::PanelRegistry::Find(Name(hall::kHallObject));
            return hallRecord.Get() != nullptr && hallRecord->State == 2;
        }));
        if (hallRecord.Get() != nullptr)
            game::PanelRegistry::Close(hallRecord, -1);
        scenario::Frame(kFrame);
        server.Stop();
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
        {
            std::lock_guard<std::mutex> guard(hostLogLock);
            scenario::Print("table host", hostLog);
        }
        scenario::Print("scene loads", SceneLoads());
        game::GameRoot::screenLoader = nullptr;
        game::SessionController::Instance = nullptr;
    }
}

int main(int argc, char** argv)
{
    return scenario::Run(argc, argv, { "morva_shed_host", &ScenarioOptions, &Play, "shed host scenario passed" });
}
