// The bull betting table, one whole round in the headless player (one frame = 1/30 s on the
// virtual clock) against the loopback game server playing the kept table script
// (Game/Games/CardGame3/Tests/Fixtures/round.tablescript, its generator
// Game/Games/CardGame3/Tests/Support/BullRoundScript.h):
//   - the table is the client's own content: its scene "10005" (the hall's entry 5 + 10000),
//     loaded beside level 0 as the screen loader loads it; the view's start makes the rules,
//     binds them and becomes the table view; three players, the user at seat 3; then the client
//     connects and the first snapshot opens the betting;
//   - the user picks a chip by the chip bar's button, bets on area 1 through the area's pick
//     action and on area 2 by its area's button (both buttons pressed as a finger does: their
//     item's channel 1, which the game's event hub hands to the view), and turns the automatic
//     bet on once with the scene's amount field and switches;
//   - the dealing snapshot: the dice start at hand 2, 25 cards on the view's 0.3 s dealing
//     call, the five reveals on its tick; the user sends a quick text;
//   - the settlement: areas 1 and 3 win, my coins move by the script's score; then the end;
//   - every 5004, 5030 and 5031 the client sends is the script's, byte for byte.
// The run fails on an error log line it does not expect; any wait fails past its frame budget.
// The engine's random numbers are seeded. The animator's internal calls are stand-ins.
#include <string>
#include <vector>

#include "Game/Common/GameRoot.h"
#include "Game/Common/ListComponent.h"
#include "Game/Common/SeatState.h"
#include "Game/Common/UiItem.h"
#include "Game/Common/debug/LevelLog.h"
#include "Game/Games/CardGame3/CardGame3Rules.h"
#include "Game/Games/CardGame3/CardGame3View.h"
#include "Game/Games/CardGame3/Tests/Support/BullRoundScript.h"
#include "Game/Lobby/PlatformBridge.h"
#include "Game/Session/PlayerInfo.h"
#include "Game/Common/TextLabel.h"
#include "Game/Requests/RequestApi.h"
#include "Game/Session/MessageRouter.h"
#include "Game/Session/Room/SessionController.h"
#include "Game/Session/SocketClient.h"
#include "Game/Tests/Scenarios/GameScenarioSupport.h"
#include "Game/Tests/Scenarios/HallScene.h"
#include "Game/UI/ChipVisual.h"
#include "Managed/Api/Animation/Animator.h"
#include "Managed/Api/Application/Application.h"
#include "Managed/Api/Components/Components.h"
#include "Managed/Api/Scenes/SceneManager.h"
#include "Managed/UI/UICommon.h"
#include "Managed/UI/Widgets/InputField.h"
#include "Managed/UI/Widgets/Text.h"
#include "Managed/UI/Widgets/Toggle.h"
#include "Platform/ClassLibrary/Collections/List.h"
#include "Runtime/Core/Math/Random.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Scripting/ManagedWrappers.h"
#include "Runtime/Scripting/Tests/Scenarios/PlayerScenarioSupport.h"
#include "Tools/LoopbackGameServer/LoopbackGameServer.h"
#include "Tools/LoopbackGameServer/TableScript.h"

using quorax::Array;
using quorax::Ref;
using scenario::Utf8;
using GameObjectRef = Ref<MorvaEngine::GameObject>;

namespace
{
    namespace round = bull_round_script;
    using game::CardGame3View;
    using game::cardgame3::CardGame3Rules;

    constexpr int32_t kBullTableState = 4;  // the router hands table texts over in this player state
    constexpr const char* kBullScene = "10005";  // hall entry 5 + 10000
    constexpr uint32_t kBullSeed = 209;

    // The error lines this run makes on purpose: the run's data folder holds the scenes but not
    // the resource prefabs and sound clips the asset loader reads (no seat prefab), and the
    // player's level index and the connection's close are logged as errors by the session code.
    // The result panel is still up when the round's end follows the settlement: the table
    // timer logs it and hides it.
    constexpr const char* kBullExpectedErrors[] = { "AssetLoader: no asset",
                                                    "CardGame3Rules.TimerTick: result panel shown outside settlement",
                                                    "GameSound: no sound clip",
                                                    "The player's level index is not valid: ",
                                                    "Closing the game connection; lost: False",
                                                    "GameRoot: disconnected, state " };

    DataFolderOptions BullOptions()
    {
        DataFolderOptions options = game_scenario::TableFolder({
            { "", game::kGameImage, { "SessionController", "UiItem", "TextLabel", "TextLabelSprites", "ListComponent", "CardMesh", "MeshUVGrid" } },
            { "CardGame3", game::kGameImage, { "BetChip", "DealCardMover" } },
            { "MorvaEngine.UI", MorvaEngine::UI::kUiImage, { "Text", "Image", "InputField", "Toggle", "Selectable", "Graphic" } },
            { "", game::kGameImage, { "CardGame3View" } }
        });
        // The client's content: the table is its scene "10005", loaded by the run.
        options.contentFolder = DefaultContentFolder();
        options.contentFirstScene = false;
        return options;
    }

    // [SECTION] The table scene
    struct BullScene
    {
        GameObjectRef root;
        Ref<CardGame3View> view;

        GameObjectRef Object(const std::string& name, bool active = false) { return game_scenario::NamedObject(name, root, active); }

        // The content's table scene, loaded next to level 0 as the screen loader loads it;
        // empty past the frame budget.
        static BullScene Load()
        {
            BullScene s;
            MorvaEngine::SceneManagement::SceneManager::LoadSceneAsync(game_scenario::Text(kBullScene), MorvaEngine::SceneManagement::LoadSceneMode::Additive);
            game_scenario::Until([&] {
                s.root = game_scenario::FindPath(kBullScene);
                return s.root.Get() != nullptr;
            });
            if (s.root.Get() != nullptr)
                s.view = s.root->GetComponent<CardGame3View>();
            return s;
        }

        // A shown button of the scene pressed as its button does: its item's channel 1.
        bool Press(const std::string& path)
        {
            GameObjectRef button = game_scenario::FindPath(std::string(kBullScene) + "/" + path);
            if (button.Get() == nullptr || !button->get_activeInHierarchy())
                return false;
            button->GetComponent<game::UiItem>()->OnChannel1(nullptr);
            return true;
        }

        Ref<game::UiItem> Clicked(const char* name, const char* state = "0")
        {
            Ref<game::UiItem> item = Object(name)->AddComponent<game::UiItem>();
            item->actionName = game_scenario::Text(name);
            item->stateText = game_scenario::Text(state);
            return item;
        }
    };

    BullScene& TheBullScene()
    {
        static BullScene scene;
        return scene;
    }

    size_t BullSent(const loopback::LoopbackGameServer& server, int32_t id)
    {
        size_t n = 0;
        for (const loopback::Frame& f : server.Frames())
            n += f.msgId == id ? 1 : 0;
        return n;
    }

    bool BullShown(const GameObjectRef& object) { return object.Get() != nullptr && object->get_activeSelf(); }

    // [SECTION] The round
    void PlayBullRound(const std::string& bundle, int argc, char** argv)
    {
        game_scenario::InstallAnimatorStandIns();  // before "level0" makes the view
        scenario::StartPlayer(bundle, argc, argv);
        GetGlobalRandomGenerator().SetSeed(kBullSeed);
        game_scenario::CaptureErrorLines();
        game::LevelLog::sink = game::LevelLogSink::Create([](int32_t level, Ref<System::String> text) { game::LevelLog::EngineSink(level, text); });
        scenario::Frame(game_scenario::kFrame);
        CHECK(game::GameRoot::get_Instance().Get() != nullptr);

        Ref<game::RequestApi> api = game::RequestApi::get_Instance();
        api->players = quorax::New<game::RequestApi::PlayerList>();
        for (int32_t i = 0; i < round::kSeats; ++i)
        {
            Ref<game::PlayerInfo> p = quorax::New<game::PlayerInfo>();
            p->Place = i;
            p->UserId = round::kFirstUserId + i;
            p->SecondaryId = 1;
            p->State = kBullTableState;
            p->set_Coins(round::kCoins);
            p->Nickname = game_scenario::Text(round::PlayerName(i + 1));
            api->players->Add(p);
        }
        api->myPlayer = api->players->get_Item(round::kMySeat - 1);
        api->myPlayer->Experience = 1;
        // The user's level record: its rate is the user's seat value (GameBase.GetMySeatValue).
        api->tableConfig = quorax::New<game::TableConfig>();
        api->tableConfig->levelRecords = Array<Ref<game::LevelRecord>>::New(1);
        api->tableConfig->levelRecords->at(0) = quorax::New<game::LevelRecord>();
        api->tableConfig->levelRecords->at(0)->rate = round::kMySeat;

        loopback::TableScript script;
        CHECK(game_scenario::ReadKeptScript(std::string(CARDGAME3_FIXTURE_DIR) + "/" + round::kFile, &script));
        loopback::ServerOptions serverOptions;
        serverOptions.maxSeconds = 120;
        loopback::LoopbackGameServer server(serverOptions);
        CHECK(game_scenario::ServeTableScript(server, script, "s-bull", round::kGameId));
        GameObjectRef services = game_scenario::NamedObject("Services", nullptr);
        game::SessionController::Instance = services->AddComponent<game::SessionController>();
        api->tableView = nullptr;
        api->pendingMessages->Clear();

        // The table scene, loaded and started by the engine: the view makes and binds the rules
        // and becomes the table view.
        BullScene& scene = TheBullScene();
        scene = BullScene::Load();
        CHECK(scene.view.Get() != nullptr);
        if (scene.view.Get() == nullptr)
            return;
        Ref<CardGame3View> view = scene.view;
        scenario::Frame(game_scenario::kFrame);
        Ref<CardGame3Rules> rules = CardGame3Rules::get_Current();
        CHECK(rules.Get() != nullptr);
        if (rules.Get() == nullptr)
            return;
        CHECK(rules->get_View().Get() == view.Get());
        CHECK(api->tableView.Get() == static_cast<game::TableViewBase*>(view.Get()));

        // The first snapshot opens the betting.
        Ref<game::SocketClient> client = game::SocketClient::get_Instance();
        client->BinaryFrames = true;
        game::MessageRouter::Install();
        client->Connect();
        CHECK(client->get_IsConnected());
        CHECK(game_scenario::Until([&] { return rules->snapshotApplied && rules->State().phase == round::kBetting; }));
        CHECK(rules->MyIndex() == round::kMySeat);
        CHECK(rules->roundFlag == 2);

        // A chip by its button, a bet through the pick action and one by the area's button.
        CHECK(scene.Press("Table/Chip" + std::to_string(round::kChipKind)));
        CHECK(rules->selectedChipKind == round::kChipKind);
        CardGame3View::OnPickAction(1);
        CHECK(game_scenario::Until([&] { return BullSent(server, round::kTableText) == 1; }));
        CHECK(scene.Press("Table/Area2"));
        CHECK(game_scenario::Until([&] { return rules->State().areaTotals->at(0) == round::kChipAmount + 500; }));

        // The automatic bet on area 3, once, with the auto-play switch on.
        view->OnClick(scene.Clicked("btn_auto_bet_3"), nullptr);
        rules->autoBetAmountField->set_text(game_scenario::Text(std::to_string(round::kAutoAmount)));
        rules->autoBetToggle->set_isOn(true);
        rules->autoPlayToggle->set_isOn(true);
        view->OnClick(scene.Clicked("btn_auto_bet_start"), nullptr);
        CHECK(rules->autoBetOn);

        // Dealing: hand 2 first, 25 cards, then the five reveals one every three ticks.
        CHECK(game_scenario::Until([&] { return rules->State().phase == round::kDealing; }));
        CHECK(rules->dealStartRow == round::kFirstHand);
        CHECK(game_scenario::Until([&] { return !rules->dealingActive; }));
        Ref<game::cardgame3::DealCardMover> mover = rules->dealFlyCard->GetComponent<game::cardgame3::DealCardMover>();
        CHECK(mover->cardNo == 5 && Utf8(mover->cardText) == "10000");  // the last card went out face down
        CHECK(game_scenario::Until([&] { return view->revealCounter > 5; }));
        CHECK(view->handValues->at(1) == 8);  // 13 13 13 4 4
        CHECK(view->handValues->at(4) == 10);  // 13 13 13 5 5

        // A quick text; the settlement answers it.
        const int64_t coins = api->myPlayer->get_Coins();
        view->OnClick(scene.Clicked("btn_quick_text", "4"), nullptr);
        CHECK(game_scenario::Until([&] { return rules->State().phase == round::kRoundEnd; }));
        CHECK(api->myPlayer->get_Coins() == coins + round::kScore);
        CHECK(rules->roundFlagB);  // settled once
        CHECK(rules->phaseDisplayMode == 0);
        CHECK(!BullShown(rules->handCards2->at(0)));  // the round's end cleared the hands
        game_scenario::Frames(2.0f);

        // The client's frames, byte for byte.
        const std::vector<std::string> off = loopback::CheckExpected(script, server.Frames());
        CHECK(off.empty());
        if (!off.empty())
        {
            scenario::Print("client frames off the script", off);
            std::vector<std::string> sent;
            for (const loopback::Frame& f : server.Frames())
                sent.push_back(std::to_string(f.msgId) + " " + f.body.substr(0, 120));
            scenario::Print("client frames", sent);
        }
        CHECK(BullSent(server, round::kTableText) == 3);
        CHECK(BullSent(server, round::kAutoPlay) == 1);
        CHECK(BullSent(server, round::kTableRequest) == 1);

        MorvaEngine::Object::Destroy(scene.root);
        scenario::Frame(game_scenario::kFrame);
        CHECK(api->tableView.Get() == nullptr);
        scene = BullScene();
        game_scenario::EndTableRun(client, server, kBullExpectedErrors);
    }
}

int main(int argc, char** argv)
{
    return scenario::Run(argc, argv, { "morva_bull_round", &BullOptions, &PlayBullRound, "Bull round scenario passed" });
}
