// The bull betting table, one whole round in the headless player (one frame = 1/30 s on the
// virtual clock) against the loopback game server playing the kept table script
// (Game/Games/CardGame3/Tests/Fixtures/round.tablescript, its generator
// Game/Games/CardGame3/Tests/Support/BullRoundScript.h):
//   - the data folder (Tools/DataFolderBuilder): "level0" holds the game's root and the table's
//     root, stored inactive, with its CardGame3View;
//   - three players, the user at seat 3: the run wires the view's scene from code and wakes
//     it; its start makes the rules, binds them and becomes the table view; then the client
//     connects and the first snapshot opens the betting;
//   - the user picks a chip, bets on area 1 through the area's pick object and on area 2
//     through its button, and turns the automatic bet on once (with the auto-play switch);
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
#include "Game/Lobby/PlayerInfo.h"
#include "Game/Lobby/TextLabel.h"
#include "Game/Requests/RequestApi.h"
#include "Game/Session/MessageRouter.h"
#include "Game/Session/Room/SessionController.h"
#include "Game/Session/SocketClient.h"
#include "Game/Tests/Scenarios/GameScenarioSupport.h"
#include "Game/UI/ChipVisual.h"
#include "Managed/Api/Animation/Animator.h"
#include "Managed/Api/Application/Application.h"
#include "Managed/Api/Components/Components.h"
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
    using MorvaEngine::Vector3;
    using Objects = CardGame3View::Objects;
    using Transforms = CardGame3View::Transforms;

    constexpr int32_t kBullTableState = 4;  // the router hands table texts over in this player state
    constexpr const char* kBullTableRoot = "BullTable";  // in "level0", with the view
    constexpr int kBullViewScript = 13;                  // its index in the data folder's scripts
    constexpr uint32_t kBullSeed = 209;

    // The error lines this run makes on purpose: the data folder has no sprites, textures,
    // seat prefab or sound clips, and the player's level index and the connection's close are
    // logged as errors by the session code.
    // The result panel is still up when the round's end follows the settlement: the table
    // timer logs it and hides it.
    constexpr const char* kBullExpectedErrors[] = { "AssetLoader: no asset",
                                                    "CardGame3Rules.TimerTick: result panel shown outside settlement",
                                                    "GameSound: no sound clip",
                                                    "TextLabel: no character sprites",
                                                    "The player's level index is not valid: ",
                                                    "Closing the game connection; lost: False",
                                                    "GameRoot: disconnected, state " };

    DataFolderOptions BullOptions()
    {
        DataFolderOptions options = game_scenario::TableFolder({
            { "", game::kGameImage, { "SessionController", "UiItem", "TextLabel", "ListComponent", "ChipVisual" } },
            { "CardGame3", game::kGameImage, { "BetChip", "DealCardMover" } },
            { "MorvaEngine.UI", MorvaEngine::UI::kUiImage, { "Text", "InputField", "Toggle", "Selectable", "Graphic" } },
            { "", game::kGameImage, { "CardGame3View" } }
        });
        static_assert(kBullViewScript == 13, "the view's script follows the root's, seven of the game's and five UI ones");
        game_scenario::AddInactiveTable(options, kBullTableRoot, kBullViewScript);
        return options;
    }

    // [SECTION] The table scene
    struct BullScene
    {
        GameObjectRef root;
        Ref<CardGame3View> view;

        GameObjectRef Object(const std::string& name, bool active = false) { return game_scenario::NamedObject(name, root, active); }
        Objects Row(const std::string& name, int32_t n, bool active = false)
        {
            Objects row = Array<GameObjectRef>::New(n);
            for (int32_t i = 0; i < n; ++i)
                row->at(i) = Object(name + std::to_string(i), active);
            return row;
        }
        Objects Animated(const std::string& name, int32_t n)
        {
            Objects row = Row(name, n);
            for (int32_t i = 0; i < n; ++i)
                row->at(i)->AddComponent(quorax::TypeOf<MorvaEngine::Animator>());
            return row;
        }
        Transforms Places(const std::string& name, int32_t n)
        {
            Transforms row = Array<Ref<MorvaEngine::Transform>>::New(n);
            for (int32_t i = 0; i < n; ++i)
            {
                row->at(i) = Object(name + std::to_string(i), true)->get_transform();
                row->at(i)->set_localPosition(Vector3((float)i, 1.0f, 0.0f));
            }
            return row;
        }
        Ref<Array<Ref<game::TextLabel>>> Labels(const std::string& name, int32_t n)
        {
            Ref<Array<Ref<game::TextLabel>>> row = Array<Ref<game::TextLabel>>::New(n);
            for (int32_t i = 0; i < n; ++i)
                row->at(i) = Object(name + std::to_string(i))->AddComponent<game::TextLabel>();
            return row;
        }
        template<class T> Ref<T> Ui(const std::string& name) { return Object(name, true)->AddComponent<T>(); }

        static BullScene Build(const GameObjectRef& root)
        {
            BullScene s;
            s.root = root;
            Ref<CardGame3View> v = s.view = root->GetComponent<CardGame3View>();
            if (v.Get() == nullptr)
                return s;
            v->handCards1 = s.Row("HandA", 5), v->handCards2 = s.Row("HandB", 5), v->handCards3 = s.Row("HandC", 5);
            v->handCards4 = s.Row("HandD", 5), v->handCards5 = s.Row("HandE", 5);
            Transforms* closed[5] = { &v->cardAnchorsClosed1, &v->cardAnchorsClosed2, &v->cardAnchorsClosed3, &v->cardAnchorsClosed4, &v->cardAnchorsClosed5 };
            Transforms* open[5] = { &v->cardAnchorsOpen1, &v->cardAnchorsOpen2, &v->cardAnchorsOpen3, &v->cardAnchorsOpen4, &v->cardAnchorsOpen5 };
            for (int32_t h = 0; h < 5; ++h)
            {
                *closed[h] = s.Places("Closed" + std::to_string(h), 5);
                *open[h] = s.Places("Open" + std::to_string(h), 5);
            }
            Objects* faces[10] = { &v->faceCards1, &v->faceCards2, &v->faceCards3, &v->faceCards4, &v->faceCards5,
                                   &v->peekCards1, &v->peekCards2, &v->peekCards3, &v->peekCards4, &v->peekCards5 };
            for (int32_t i = 0; i < 10; ++i)
                *faces[i] = s.Row("Face" + std::to_string(i) + "_", 7);
            v->handPanels = s.Animated("HandPanel", 5);
            v->resultObjects = s.Row("Result", 5);
            v->diceObjects = s.Row("Die", 4);
            v->dealFlyCard = s.Object("FlyCard");
            v->dealFlyCard->AddComponent<game::cardgame3::DealCardMover>();
            v->viewRefL = s.Object("DiceSpot", true)->get_transform();
            v->viewRefN = s.Places("DealerSpot", 2);
            v->viewRefO = s.Object("Dealer", true);
            v->countdownViews = s.Row("Countdown", 2);
            v->countdownViews->at(1)->AddComponent<game::TextLabel>();
            v->countdownPanelB = s.Object("CountdownB");
            v->countdownDigitsB = s.Labels("Digit", 2);
            v->chipPrefab = s.Object("Chip");
            v->chipPrefab->AddComponent<game::cardgame3::BetChip>();
            v->chipPrefab->AddComponent<game::ChipVisual>();
            v->chipParent = s.Object("Chips", true)->get_transform();
            v->chipButtonParent = s.Object("ChipButtons", true)->get_transform();
            v->chipButtons = s.Row("ChipButton", CardGame3Rules::kChipButtons);
            v->chipBar = s.Object("ChipBar");
            v->areaMarkers = s.Row("AreaMarker", 5);
            v->areaTotalLabels = s.Labels("AreaTotal", 4);
            v->betAreaObjects = s.Row("BetArea", 4, true);
            v->areaChipMarksA = s.Row("MarkA", 4);
            v->areaChipMarksB = s.Row("MarkB", 4);
            v->areaChipSlots = s.Row("SlotA", 4);
            v->areaChipSlots2 = s.Row("SlotB", 4);
            v->betErrorBanners = s.Row("BetError", 3);
            v->tabMarks = s.Row("TabMark", 4);
            v->autoBetAmountField = s.Ui<MorvaEngine::UI::InputField>("AutoBetAmount");
            v->autoBetToggle = s.Ui<MorvaEngine::UI::Toggle>("AutoBetToggle");
            v->autoPlayToggle = s.Ui<MorvaEngine::UI::Toggle>("AutoPlayToggle");
            v->noticeLabel = s.Ui<MorvaEngine::UI::Text>("Notice");
            v->viewRefE = s.Object("Review");
            v->viewRefF = s.Object("Trend");
            v->viewRefG = s.Object("AutoBetPanel");
            v->viewRefH = s.Row("AutoBetArea", 4, true);
            v->viewRefT = s.Row("ReviewPart", 2);
            v->viewRefU = s.Row("ReviewType", 5);
            v->viewRefA = s.Row("Shown", 2);
            v->viewRefC = s.Object("TakeAll");
            v->viewRefD = s.Object("BankerPanel");
            v->viewRefW = s.Object("BankerPanel2");
            v->offerPanel = s.Object("Offer");
            v->resultPanel = s.Object("ResultPanel");
            v->resultImages = s.Animated("ResultImage", 6);
            v->resetObjectA = s.Object("ResetA");
            v->resetObjectC = s.Object("ResetC");
            v->resetObjectD = s.Object("ResetD");
            v->resetObjectE = s.Object("Waiting");
            v->resetObjectList = s.Row("ResetList", 2);
            v->timedObjectA = s.Object("TimedA");
            v->timedObjectB = s.Object("TimedB");
            v->cardGridRow1 = s.Row("GridA", 5), v->cardGridRow2 = s.Row("GridB", 5), v->cardGridRow3 = s.Row("GridC", 5);
            v->cardGridRow4 = s.Row("GridD", 5), v->cardGridRow5 = s.Row("GridE", 5);
            v->diceStage1 = s.Animated("DiceStage", 1)->at(0);
            v->diceStage2 = s.Animated("DiceStageB", 1)->at(0);
            v->diceStage3 = s.Animated("DiceStageC", 1)->at(0);
            v->peekObjectsA = s.Animated("PeekA", 4);
            v->peekObjectsB = s.Animated("PeekB", 4);
            v->peekObjectA5 = s.Animated("PeekA5_", 1)->at(0);
            v->peekObjectB5 = s.Animated("PeekB5_", 1)->at(0);
            v->resultSignPrefabs = s.Animated("SignPrefab", 3);
            v->resultSignAnchors = s.Places("SignSpot", 5);
            v->markerObject = s.Object("Marker");
            v->markerSpotA = s.Object("MarkerSpotA", true)->get_transform();
            v->markerSpotB = s.Object("MarkerSpotB", true)->get_transform();
            v->viewMarker = s.Object("BetHint");
            v->slidePanel = s.Object("Slide");
            v->slidePanel->AddComponent<game::ListComponent>();
            v->playerListPanel = s.Object("Players");
            v->autoPlaySign = s.Object("AutoPlaySign");
            v->autoPlayMarks = s.Places("AutoPlayMark", 2);
            v->dropPanel = s.Object("Drop");
            v->infoPanel = s.Object("Info");
            v->sidePanel = s.Object("Side");
            return s;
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

        // The table scene, wired, woken and started by the engine: the view makes and binds the
        // rules and becomes the table view.
        GameObject* tableRoot = scenario::FindGameObject(kBullTableRoot);
        CHECK(tableRoot != nullptr && !tableRoot->IsSelfActive());
        if (tableRoot == nullptr)
            return;
        BullScene& scene = TheBullScene();
        scene = BullScene::Build(GameObjectRef::FromObject(reinterpret_cast<QuoraxObject*>(GetOrCreateManagedWrapper(tableRoot))));
        CHECK(scene.view.Get() != nullptr);
        if (scene.view.Get() == nullptr)
            return;
        Ref<CardGame3View> view = scene.view;
        scene.root->SetActive(true);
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

        // A chip, a bet through the pick object and one through the area's button.
        view->SelectChip(round::kChipKind);
        CardGame3View::OnPickAction(1);
        CHECK(game_scenario::Until([&] { return BullSent(server, round::kTableText) == 1; }));
        view->OnClick(scene.Clicked("btn_bet_2"), nullptr);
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
