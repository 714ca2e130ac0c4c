// Card table game 1 from the hall against the local platform's table host, a whole hand of
// each variant played by the client's own game code, in the headless player (one frame = 1/30
// s on the virtual clock). The host is the platform's: its game server in play mode with the
// session start and the table host (card game 1's host rules, bots at a short think time,
// a fixed seed), over accounts of this program that hold the signed-in user:
//   - scene 0: signed in by account and password at the HTTP test server's gate;
//   - the hall: game 1's entry of the variant, the game login (5000) answered by the host's
//     levels (5002, every variant offered); the level row's join shows the variant chooser,
//     the variant's entry sends 5001 {level 0, the variant, -1}; the host seats the player
//     with bots and deals, and its sign-in reply of type 2 opens the table scene;
//   - every turn of mine as a player clicks it: the hint, then play when the hint raised a
//     play (it passes by itself when nothing beats); once automatic play on, the host playing
//     my turn, and off again;
//   - no message of the client is refused by the host: both sides judge alike;
//   - the round's end: the banner, then the settlement: my coins, at the client and in the
//     host's accounts, changed by my delta; the countdown 10s..2s and closed; the waiting table
//     (phase 0); the leave (5003) answered with the reply to the hall.
// From the first frame on the run fails on an error log line it does not expect; any wait
// fails past its budget.
#include <time.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Classes/ShellEngine/ShellWebRequests.h"
#include "Game/Common/CardItem.h"
#include "Game/Common/GameRoot.h"
#include "Game/Common/GameUi.h"
#include "Game/Common/ListView.h"
#include "Game/Common/LobbyTexts.h"
#include "Game/Common/RoomTiers.h"
#include "Game/Common/TableRulesBase.h"
#include "Game/Common/UiItem.h"
#include "Game/Common/VariantChoice.h"
#include "Game/Common/ResumeState.h"
#include "Game/Games/CardGame1/ShedTableView.h"
#include "Game/Games/CardGame1/Tests/Support/ShedTableScene.h"
#include "Game/Lobby/Hall/HallController.h"
#include "Game/Lobby/Hall/HallScreen.h"
#include "Game/Lobby/LoginScreen.h"
#include "Game/Lobby/Tests/Support/ShellStandIn.h"
#include "Game/Lobby/PlatformBridge.h"
#include "Game/Lobby/PlayerInfo.h"
#include "Game/Requests/HttpApi.h"
#include "Game/Requests/RequestApi.h"
#include "Game/Requests/Tests/Support/GateRequests.h"
#include "Game/Session/MessageRouter.h"
#include "Game/Session/Room/SessionController.h"
#include "Game/Session/SocketClient.h"
#include "Game/Tests/Scenarios/GameScenarioSupport.h"
#include "Game/Tests/Scenarios/CodeBuiltHall.h"
#include "Game/Tests/Scenarios/HallScene.h"
#include "Game/UI/PanelRegistry.h"
#include "Game/UI/ScreenLoader.h"
#include "Managed/Api/Application/Application.h"
#include "Managed/Api/Components/Components.h"
#include "Managed/UI/Widgets/InputField.h"
#include "Managed/UI/Widgets/Text.h"
#include "Managed/UI/Widgets/Toggle.h"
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
    // The settlement's countdown runs on the virtual clock and the host's on the real one: it
    // steps in quarter seconds (each second's label still shows), so that a machine under load
    // ends it well before the host's settlement does.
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

    // The error lines this run writes on purpose (the table scene built here has no seat group,
    // seat panel prefab or sound clip; the hall of this data folder its own gaps), as the card
    // game 1 scenario has them.
    constexpr const char* kExpectedErrors[] = { "ShedTableView: seats ",
                                                "TableViewBase: no seat group",
                                                "ShedTableView: no seat views",
                                                "AssetLoader: no asset",
                                                "GameSound: no sound clip",
                                                "PictureCatalog: the index does not read: ",
                                                "The hall closes the game connection.",
                                                "PanelRegistry: no loading panel for ItemPanel",
                                                "AssetLoader: no prefab ui/hall/",
                                                "ListViewBase: the viewport has no rect transform",
                                                "engine version: ",
                                                "The server asks for the session.",
                                                "Closing the game connection; lost: False",
                                                "GameRoot: disconnected, state delayed action" };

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

    // The built table scenes: static storage is a root for the collector.
    template<int32_t S>
    shed_scene::ShedTableScene<S>& Scene()
    {
        static shed_scene::ShedTableScene<S> scene;
        return scene;
    }

    // The panel host of this program: the table scene is built from code when its name is
    // opened; any other scene switch leaves the table scene.
    class SceneHost final : public game::PanelRegistry
    {
        QUORAX_CLASS(SceneHost, "", "ScenarioShedHostSceneHost", game::PanelRegistry)

    public:
        SceneHost() {}
        void LoadPanel(StringRef sceneName, Ref<game::LoadResult>, int32_t) override
        {
            const std::string name = Utf8(sceneName);
            SceneLoads().push_back(name);
            Leave<3>();
            Leave<2>();
            if (name == std::to_string(game::lobby_texts::shed_table::kSceneBase + kThreeSeatEntry))
                Open<3>(kThreeSeatEntry);
            else if (name == std::to_string(game::lobby_texts::shed_table::kSceneBase + kTwoSeatEntry))
                Open<2>(kTwoSeatEntry);
            Ref<RecordList> panels = GetPanels();
            for (int32_t i = 0; i < panels->get_Count(); ++i)
                if (panels->get_Item(i)->State == 1)
                    panels->get_Item(i)->State = 2;
        }

    private:
        template<int32_t S>
        static void Open(int32_t entry)
        {
            Scene<S>() = shed_scene::ShedTableScene<S>::Build(entry);
            Scene<S>().root->SetActive(true);
        }
        template<int32_t S>
        static void Leave()
        {
            if (Scene<S>().root.Get() != nullptr)
                MorvaEngine::Object::Destroy(Scene<S>().root);
            Scene<S>() = shed_scene::ShedTableScene<S>();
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
        DataFolderOptions options = code_built_hall::Options();
        options.m_Scripts.push_back(DataFolderScript{ "ShedTableView", "Shed3", game::kGameImage, 0 });
        options.m_Scripts.push_back(DataFolderScript{ "ShedTableView", "Shed2", game::kGameImage, 0 });
        for (const char* name : { "CardItem", "SessionController", "ScreenLoader", "LoginController", "LoginView" })
            options.m_Scripts.push_back(DataFolderScript{ name, "", game::kGameImage, 0 });
        options.m_Scripts.push_back(DataFolderScript{ "Selectable", "MorvaEngine.UI", MorvaEngine::UI::kUiImage, 0 });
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

    // Frames of 1/30 s with the socket client's main-thread work until done; false past the
    // frame budget, or past the real seconds given (for waits on the host's clock).
    template<class F>
    bool Until(F done, int budget = kFrameBudget, double realSeconds = 0.0, double frameSeconds = kFrame)
    {
        const double end = realSeconds > 0.0 ? NowSeconds() + realSeconds : 0.0;
        for (int frame = 0; !done(); ++frame)
        {
            if (realSeconds > 0.0 ? NowSeconds() > end : frame > budget)
                return false;
            scenario::Frame(frameSeconds);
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
    constexpr int32_t kSignInRequest = 50001;
    constexpr int32_t kSignInReplyId = 50004;
    constexpr const char* kPictureIndexAnswer = "87";
    constexpr const char* kPublicAddressPath = "/ip";
    constexpr const char* kPublicAddress = "203.0.113.5";
    std::string SignInReply()
    {
        return "{\"Player\":{\"UserId\":" + std::to_string(kMyUserId) + ",\"Coins\":" + std::to_string(kStartCoins) +
               ",\"Experience\":1,\"Nickname\":\"Me\"}}";
    }

    void SignIn()
    {
        using MorvaEngine::UI::InputField;
        using MorvaEngine::UI::Toggle;
        Ref<game::RequestApi> api = game::RequestApi::get_Instance();
        GameObjectRef root = game_scenario::NewObject("Login", nullptr);
        root->SetActive(false);
        Ref<game::LoginController> c = root->AddComponent<game::LoginController>();
        auto child = [&](const char* name) { return game_scenario::NewObject(name, root); };
        c->accountInput = child("Account")->AddComponent<InputField>();
        c->passwordInput = child("Password")->AddComponent<InputField>();
        c->serverToggles = code_built_hall::Many<Toggle>(child("Servers"), 2, "Server");
        c->rememberToggle = child("Remember")->AddComponent<Toggle>();
        c->registerForm = child("Register");
        c->registerInputs = code_built_hall::Many<InputField>(c->registerForm, 3, "RegisterInput");
        c->wxButton = child("Wx");
        c->registerChoices = code_built_hall::Many<Toggle>(c->registerForm, 1, "Choice");
        c->versionLabel = code_built_hall::Hidden<MorvaEngine::UI::Text>(child("Version"));
        c->waitMask = child("Mask");
        c->waitMask->SetActive(false);
        root->SetActive(true);
        scenario::Frame(kFrame);
        Ref<game::LoginView> view = quorax::As<game::LoginView>(c->screen);
        CHECK(view.Get() != nullptr);
        if (view.Get() == nullptr)
            return;
        c->accountInput->set_text(Name("player1"));
        c->passwordInput->set_text(Name("secret99"));
        view->OnClick(game_scenario::NewObject(texts::kSignInButton, nullptr)->AddComponent<game::UiItem>(), nullptr);
        CHECK(Until([&] { return api->sceneIndex == 1; }));
        CHECK(api->get_MyPlayer().Get() != nullptr && api->get_MyPlayer()->UserId == kMyUserId);
        MorvaEngine::Object::Destroy(root);
        scenario::Frame(kFrame);
    }

    // [SECTION] One hand of one variant
    template<int32_t N>
    void PlayHand(int32_t entryId, const Ref<game::HallController>& hallController, const httptest::HttpTestServer& gate, bool firstEntry,
                  loopback::LoopbackGameServer& server, tablehost::TableHost& host, ScenarioAccounts& accounts)
    {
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
            // This table scene has no card picker, which lowers the raised cards when a hand is
            // laid out again (the rules only lower through it): the player's hand starts flat.
            for (int32_t c = 0; c < rules->handCards->get_Length(); ++c)
                rules->handCards->at(c)->IsRaised = false;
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
        std::vector<std::string> countdown;
        CHECK(Until([&] {
            const std::string now = Utf8(rules->countdownLabel->get_text());
            if (Shown(rules->settlementPanel) && !now.empty() && (countdown.empty() || countdown.back() != now))
                countdown.push_back(now);
            return !Shown(rules->settlementPanel);
        }, kFrameBudget, 0.0, kCountdownFrame));
        std::vector<std::string> expected;
        for (int32_t s = 10; s >= 2; --s)
            expected.push_back(std::to_string(s) + "s");
        CHECK(countdown == expected);
        if (countdown != expected)
            scenario::Print("countdown", countdown);

        // The waiting table, then the leave: the reply to the hall.
        CHECK(Until([&] { return rules->state.phase == 0 && !Shown(rules->settlementPanel); }, 0, kRealBudgetSeconds));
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
        options.settleSeconds = 8.0;    // past the client's ten-second countdown, 40 frames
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
        game::PanelRegistry::Host = quorax::New<SceneHost>();
        GameObjectRef services = quorax::New<MorvaEngine::GameObject>(Name("Services"));
        services->SetActive(false);
        game::GameRoot::screenLoader = services->AddComponent<game::ScreenLoader>();
        game::SessionController::Instance = services->AddComponent<game::SessionController>();
        Ref<game::SocketClient> client = game::SocketClient::get_Instance();
        client->BinaryFrames = true;
        client->add_MessageReceived(game::SocketClient::MessageHandler::Create(&game::MessageRouter::OnMessage));

        SignIn();
        Ref<game::HallController> controller = code_built_hall::BuildHall();
        controller->get_gameObject()->SetActive(true);
        scenario::Frame(kFrame);
        scenario::Frame(kFrame);

        PlayHand<3>(kThreeSeatEntry, controller, gate, true, server, *host, accounts);
        PlayHand<2>(kTwoSeatEntry, controller, gate, false, server, *host, accounts);

        MorvaEngine::Object::Destroy(controller->get_gameObject());
        scenario::Frame(kFrame);
        server.Stop();
        gate.Stop();
        std::vector<std::string> unexpected;
        for (const std::string& line : ErrorLines())
            if (!Expected(line))
                unexpected.push_back(line);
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
