// The AI card table, two deals in a row in the headless player (one frame = 1/30 s on the virtual
// clock) against the loopback game server playing the kept table script
// (Game/Games/CardAiGame/Tests/Fixtures/deal.tablescript, its generator
// Game/Games/CardAiGame/Tests/Support/AiCardDealScript.h):
//   - the data folder (Tools/DataFolderBuilder): "level0" holds the game's root and the table's
//     root, stored inactive, with its AiCardGameView;
//   - three players, the user at seat 1: the client connects before the table is there, so the
//     waiting record and the bidding's start wait in the request API's queue; the run then
//     wires the view's scene from code (hand cards and played rows with card meshes on one
//     atlas) and wakes it: Awake makes the rules, BindRules binds them (as the table set-up will;
//     it has not landed), and Start replays the two records and makes the view the table view;
//   - the user bids 3, says yes to the choice, plays the card 1 (the card's click marks it, the
//     picker's press and release raise it, the play button sends it) and passes; the server's
//     quick phrase with a voice part that is no number is dropped;
//   - the result: the landlord (the user) lost; the scores by the room's rate, the lose banner,
//     the match's end and the deal-end display (the ready panel, the lost display, the close
//     countdown on the view's own tick, 14 down to 0);
//   - the countdown's end closes the deal-end display and asks the table for the next deal
//     (5007); its bidding starts on my turn and I bid 3 again;
//   - every 5004 the client sends is the script's expected record byte for byte.
// The run fails on an error log line it does not expect; any wait fails past its frame budget.
// The engine's random numbers are seeded.
// The animator's internal calls are stand-ins (not bound in the player yet), and the hand cards
// carry no collider: the run picks them as a touch would hand them over.
#include <string>
#include <vector>

#include "Game/Common/CardItem.h"
#include "Game/Common/CardMesh.h"
#include "Game/Common/CardPicker.h"
#include "Game/Common/GameRoot.h"
#include "Game/Common/MeshUVGrid.h"
#include "Game/Common/UiItem.h"
#include "Game/Common/debug/LevelLog.h"
#include "Game/Games/CardAiGame/AiCardGameRules.h"
#include "Game/Games/CardAiGame/AiCardGameView.h"
#include "Game/Games/CardAiGame/AiCardTexts.h"
#include "Game/Games/CardAiGame/Tests/Support/AiCardDealScript.h"
#include "Game/Lobby/PlatformBridge.h"
#include "Game/Lobby/PlayerInfo.h"
#include "Game/Lobby/TextLabel.h"
#include "Game/Requests/RequestApi.h"
#include "Game/Session/MessageRouter.h"
#include "Game/Session/Room/SessionController.h"
#include "Game/Session/SocketClient.h"
#include "Game/Tests/Scenarios/GameScenarioSupport.h"
#include "Managed/Api/Animation/Animator.h"
#include "Managed/Api/Application/Application.h"
#include "Managed/Api/Components/Components.h"
#include "Managed/Api/Rendering/Mesh.h"
#include "Managed/UI/UICommon.h"
#include "Managed/UI/Widgets/Selectable.h"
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
    namespace deal = ai_card_deal_script;
    namespace texts = game::aicard::texts;
    namespace view_texts = game::aicard::view_texts;
    using game::aicard::AiCardClick;
    using game::aicard::AiCardGameRules;
    using game::aicard::AiCardGameView;
    using MorvaEngine::Vector3;
    using ComponentRef = AiCardGameView::ComponentRef;
    using Components = AiCardGameView::Components;

    constexpr int32_t kDealTableState = 4;  // the router hands table texts over in this player state
    constexpr int32_t kDealRowSlots = 20;
    constexpr int32_t kDealBidButtons = 4;
    constexpr int32_t kDealAtlasColumns = 13, kDealAtlasRows = 5, kDealCellPixels = 10;
    constexpr const char* kDealTableRoot = "AiCardTable";  // in "level0", with the view
    constexpr int kDealViewScript = 9;                     // its index in the data folder's scripts
    constexpr uint32_t kDealSeed = 205;                    // the engine's random numbers (the cards' jitter, the voice draw)

    // The error lines this run makes on purpose: the data folder has no seat group, seat list,
    // sprites, label sprites or sound clips; the rules log the table's start and the bid's
    // check at error level;
    // the landed session code logs as errors the player's level index and the connection's
    // close at the end.
    constexpr const char* kDealExpectedErrors[] = { "TableViewBase: no seat group",
                                                    "AssetLoader: no asset",
                                                    "GameSound: no sound clip",
                                                    "TextLabel: no character sprites",
                                                    texts::kTableStartError,
                                                    texts::kTableStarted,
                                                    texts::kBidCheck[0],
                                                    "The player's level index is not valid: ",
                                                    "Closing the game connection; lost: False",
                                                    "GameRoot: disconnected, state " };

    std::vector<std::string>& DealInfoLines()
    {
        static std::vector<std::string> lines;
        return lines;
    }

    DataFolderOptions DealOptions()
    {
        DataFolderOptions options = game_scenario::TableFolder({
            { "", game::kGameImage, { "SessionController", "UiItem", "CardItem", "CardPicker", "TextLabel", "CardMesh", "MeshUVGrid" } },
            { "MorvaEngine.UI", MorvaEngine::UI::kUiImage, { "Selectable" } },
            { "AiCard", game::kGameImage, { "AiCardGameView" } }
        });
        static_assert(kDealViewScript == 9, "the view's script follows the root's, the seven shared ones and the selectable");
        game_scenario::AddInactiveTable(options, kDealTableRoot, kDealViewScript);
        return options;
    }

    // [SECTION] The table scene
    struct DealScene
    {
        GameObjectRef root;
        Ref<AiCardGameView> view;
        Ref<game::CardPicker> picker;
        Ref<game::MeshUVGrid> atlas;

        GameObjectRef Object(const std::string& name, bool active = false) { return game_scenario::NamedObject(name, root, active); }
        ComponentRef Part(const std::string& name) { return Object(name)->get_transform(); }
        Components Parts(const std::string& name, int32_t n)
        {
            Components row = Array<ComponentRef>::New(n);
            for (int32_t i = 0; i < n; ++i)
                row->at(i) = Part(name + std::to_string(i));
            return row;
        }
        // A card object: a quad mesh drawn from the atlas.
        Ref<game::CardMesh> Card(const std::string& name)
        {
            GameObjectRef go = Object(name);
            Ref<MorvaEngine::MeshFilter> filter = quorax::Cast<MorvaEngine::MeshFilter>(go->AddComponent(quorax::TypeOf<MorvaEngine::MeshFilter>()));
            filter->set_mesh(game_scenario::QuadMesh(false));
            Ref<game::CardMesh> card = go->AddComponent<game::CardMesh>();
            card->atlas = atlas;
            return card;
        }
        // A played row: card slots side by side (their places are the row's homes).
        Components Row(const std::string& name, float z)
        {
            Components row = Array<ComponentRef>::New(kDealRowSlots);
            for (int32_t i = 0; i < kDealRowSlots; ++i)
            {
                Ref<game::CardMesh> card = Card(name + std::to_string(i));
                card->get_transform()->set_localPosition(Vector3((float)i, 0.0f, z));
                row->at(i) = card->get_transform();
            }
            return row;
        }
        Ref<game::CardItem> CardItem(const std::string& name)
        {
            Ref<game::CardMesh> mesh = Card(name);
            Ref<game::CardItem> item = mesh->get_gameObject()->AddComponent<game::CardItem>();
            item->Mesh = mesh;
            item->SelectionIndex = -1;
            return item;
        }
        Ref<game::TextLabel> Label(const std::string& name) { return Object(name)->AddComponent<game::TextLabel>(); }
        Ref<game::UiItem> Item(const std::string& name) { return Object(name)->AddComponent<game::UiItem>(); }
        // A clicked item: its action name and state.
        Ref<game::UiItem> Clicked(AiCardClick action, const char* state = "0")
        {
            const char* name = view_texts::kClickNames[(int32_t)action];
            Ref<game::UiItem> item = Item(name);
            item->actionName = game_scenario::Text(name);
            item->stateText = game_scenario::Text(state);
            return item;
        }

        static DealScene Build(const GameObjectRef& root)
        {
            DealScene s;
            s.root = root;
            Ref<game::MeshUVGridSettings> settings = quorax::New<game::MeshUVGridSettings>();
            settings->textureWidth = kDealAtlasColumns * kDealCellPixels;
            settings->textureHeight = kDealAtlasRows * kDealCellPixels;
            settings->cellWidth = kDealCellPixels;
            settings->cellHeight = kDealCellPixels;
            settings->mesh = game_scenario::QuadMesh(true);
            s.atlas = game_scenario::NamedObject("Atlas", nullptr, true)->AddComponent<game::MeshUVGrid>();
            s.atlas->settings = settings;
            s.atlas->mode = game::CardMesh::kThirteenColumns;
            s.atlas->Init();
            s.picker = game_scenario::NamedObject("Picker", nullptr, true)->AddComponent<game::CardPicker>();
            s.picker->MakeCurrent();

            Ref<AiCardGameView> v = s.view = root->GetComponent<AiCardGameView>();
            if (v.Get() == nullptr)
                return s;
            for (int32_t i = 0; i < AiCardGameView::kHandCards; ++i)
            {
                Ref<game::CardItem> card = s.CardItem("Hand" + std::to_string(i));
                card->get_transform()->set_localPosition(Vector3((float)i, -1.0f, 0.0f));
                v->handCardObjects->at(i) = card->get_gameObject();
            }
            v->bottomCardItems = Array<Ref<game::CardItem>>::New(3);
            for (int32_t i = 0; i < 3; ++i)
                v->bottomCardItems->at(i) = s.CardItem("Bottom" + std::to_string(i));
            v->playedRowSelf = s.Row("Self", 0.0f);
            v->playedRowNext = s.Row("Next", 1.0f);
            v->playedRowPrev = s.Row("Prev", 2.0f);
            v->throwAnimObjects = Array<GameObjectRef>::New(AiCardGameView::kSeats);
            for (int32_t i = 0; i < AiCardGameView::kSeats; ++i)
            {
                v->throwAnimObjects->at(i) = s.Object("Throw" + std::to_string(i));
                v->throwAnimObjects->at(i)->AddComponent(quorax::TypeOf<MorvaEngine::Animator>());
            }
            v->winPanel = s.Object("WinPanel");
            v->losePanel = s.Object("LosePanel");
            v->specialResultPanel = s.Object("SpecialPanel");
            v->winPanelImage = s.Item("WinImage");
            v->losePanelImage = s.Item("LoseImage");
            v->specialResultImageA = s.Item("SpecialA");
            v->specialResultImageB = s.Item("SpecialB");
            v->autoPlayOverlay = s.Object("AutoPlay");
            v->redealNotice = s.Object("Redeal");
            v->closeLabelStart = s.Label("CloseLabel");
            v->choiceButtonYes = s.Part("Yes");
            v->choiceButtonNo = s.Part("No");
            v->passButton = s.Part("Pass");
            v->playButton = s.Part("Play");
            v->actionItemHint = s.Part("Hint");
            v->landlordMarks = s.Parts("Landlord", AiCardGameView::kSeats);
            v->roleIcons = s.Parts("RoleIcon", AiCardGameView::kSeats);
            v->seatLabels = Array<Ref<game::TextLabel>>::New(AiCardGameView::kSeats);
            for (int32_t i = 0; i < AiCardGameView::kSeats; ++i)
                v->seatLabels->at(i) = s.Label("SeatLabel" + std::to_string(i));
            v->bidButtons = Array<ComponentRef>::New(kDealBidButtons);
            for (int32_t i = 0; i < kDealBidButtons; ++i)
                v->bidButtons->at(i) = s.Object("Bid" + std::to_string(i))->AddComponent<MorvaEngine::UI::Selectable>();
            v->readyPanel = s.Object("Ready");
            v->playPhaseObjects = s.Parts("PlayPhase", 2);
            v->handEffectObjects = Array<GameObjectRef>::New(AiCardGameView::kSeats);
            v->seatStatusItems = Array<GameObjectRef>::New(AiCardGameView::kSeats);
            for (int32_t i = 0; i < AiCardGameView::kSeats; ++i)
            {
                v->handEffectObjects->at(i) = s.Object("HandEffect" + std::to_string(i));
                v->seatStatusItems->at(i) = s.Item("SeatStatus" + std::to_string(i))->get_gameObject();
            }
            v->bannerEffect = s.Object("Banner");
            v->handEffect4 = s.Object("HandEffect4");
            v->handEffect5 = s.Object("HandEffect5");
            v->myStateMark = s.Part("MyState");
            v->standbyMark = s.Part("Standby");
            v->standHint = s.Part("StandHint");
            v->wonObject = s.Object("Won");
            v->lostObject = s.Object("Lost");
            v->closeLabelWon = s.Label("CloseLabelWon");
            v->closeLabelLost = s.Label("CloseLabelLost");
            return s;
        }
    };

    DealScene& TheDealScene()
    {
        static DealScene scene;
        return scene;
    }

    size_t DealSent(const loopback::LoopbackGameServer& server, int32_t id)
    {
        size_t n = 0;
        for (const loopback::Frame& f : server.Frames())
            n += f.msgId == id ? 1 : 0;
        return n;
    }

    bool DealShown(ComponentRef c) { return c.Get() != nullptr && c->get_gameObject()->get_activeSelf(); }
    bool DealShown(GameObjectRef go) { return go.Get() != nullptr && go->get_activeSelf(); }
    int32_t DealShownCount(const Components& row)
    {
        int32_t n = 0;
        for (int32_t i = 0; i < row->get_Length(); ++i)
            n += DealShown(row->at(i)) ? 1 : 0;
        return n;
    }

    size_t DealLines(const std::vector<std::string>& lines, const std::string& text)
    {
        size_t n = 0;
        for (const std::string& line : lines)
            n += line.find(text) != std::string::npos ? 1 : 0;
        return n;
    }
    size_t DealInfos(const char* text) { return DealLines(DealInfoLines(), text); }
    // The sounds asked for by name (the data folder has none: each is an error line).
    size_t DealSounds(const std::string& name) { return DealLines(game_scenario::ErrorLines(), "GameSound: no sound clip named " + name); }

    // [SECTION] The deal
    void PlayAiCardDeal(const std::string& bundle, int argc, char** argv)
    {
        game_scenario::InstallAnimatorStandIns();  // before "level0" makes the view
        scenario::StartPlayer(bundle, argc, argv);
        GetGlobalRandomGenerator().SetSeed(kDealSeed);
        game_scenario::CaptureErrorLines();
        // The game's levelled log goes to the engine's log (the player has no resource service
        // to install it); its information and warning lines are kept too (the dropped phrase is one).
        game::LevelLog::sink = game::LevelLogSink::Create([](int32_t level, Ref<System::String> text) { game::LevelLog::EngineSink(level, text); });
        MorvaEngine::Application::add_logMessageReceived(MorvaEngine::Application::LogCallback::Create(
            [](Ref<System::String> text, Ref<System::String>, MorvaEngine::LogType type) {
                if (type == MorvaEngine::LogType::Log || type == MorvaEngine::LogType::Warning)
                    DealInfoLines().push_back(Utf8(text));
            }));
        scenario::Frame(game_scenario::kFrame);
        CHECK(game::GameRoot::get_Instance().Get() != nullptr);

        loopback::TableScript script;
        CHECK(game_scenario::ReadKeptScript(std::string(AI_CARD_FIXTURE_DIR) + "/" + deal::kFile, &script));
        loopback::ServerOptions serverOptions;
        serverOptions.maxSeconds = 120;
        loopback::LoopbackGameServer server(serverOptions);
        CHECK(game_scenario::ServeTableScript(server, script, "s-ai", deal::kGameId));

        // Three players, I am seat 1 (Place 0), at a server table (attribute 12 positive).
        Ref<game::RequestApi> api = game::RequestApi::get_Instance();
        game_scenario::SeatPlayers(deal::kSeats, deal::kMySeat - 1, kDealTableState, [](const Ref<game::PlayerInfo>& p, int32_t i) {
            p->SecondaryId = 1;
            p->set_Coins(1000 * (i + 1));
            p->Nickname = game_scenario::Text("player" + std::to_string(i + 1));
        });
        // The user's level record: its rate is the user's seat value (GameBase.GetMySeatValue)
        // and the room's rate.
        api->tableConfig = quorax::New<game::TableConfig>();
        api->tableConfig->levelRecords = Array<Ref<game::LevelRecord>>::New(1);
        api->tableConfig->levelRecords->at(0) = quorax::New<game::LevelRecord>();
        api->tableConfig->levelRecords->at(0)->rate = deal::kMySeat;
        GameObjectRef services = game_scenario::NamedObject("Services", nullptr);
        game::SessionController::Instance = services->AddComponent<game::SessionController>();
        api->tableView = nullptr;
        api->pendingMessages->Clear();

        // The client connects before the table is there: the first two records wait.
        Ref<game::SocketClient> client = game::SocketClient::get_Instance();
        client->BinaryFrames = true;
        game::MessageRouter::Install();
        client->Connect();
        CHECK(client->get_IsConnected());
        CHECK(game_scenario::Until([&] { return api->pendingMessages->get_Count() == 2; }));

        // The table scene, wired, woken, bound as the table set-up will, started by the engine.
        GameObject* tableRoot = scenario::FindGameObject(kDealTableRoot);
        CHECK(tableRoot != nullptr && !tableRoot->IsSelfActive());
        if (tableRoot == nullptr)
            return;
        DealScene& scene = TheDealScene();
        scene = DealScene::Build(GameObjectRef::FromObject(reinterpret_cast<QuoraxObject*>(GetOrCreateManagedWrapper(tableRoot))));
        CHECK(scene.view.Get() != nullptr);
        if (scene.view.Get() == nullptr)
            return;
        Ref<AiCardGameView> view = scene.view;
        scene.root->SetActive(true);
        Ref<AiCardGameRules> rules = AiCardGameRules::get_Current();
        CHECK(rules.Get() != nullptr);
        if (rules.Get() == nullptr)
            return;
        view->BindRules();
        CHECK(rules->handItems.Get() != nullptr && rules->handItems->get_Length() == AiCardGameView::kHandCards);
        CHECK(scene.picker->All->get_Count() == AiCardGameView::kHandCards);
        scenario::Frame(game_scenario::kFrame);

        // Started: the two queued records replayed, the bidding on my turn.
        CHECK(api->tableView.Get() == static_cast<game::TableViewBase*>(view.Get()));
        CHECK(api->pendingMessages->get_Count() == 0);
        CHECK(rules->state.header.phase == deal::kBidding);
        CHECK(rules->state.header.turnSeat == deal::kMySeat);
        CHECK(DealShown(rules->bidButtons->at(deal::kBid)));

        view->OnClick(scene.Clicked(AiCardClick::Bid, "3"), nullptr);
        CHECK(game_scenario::Until([&] { return rules->state.header.phase == deal::kChoice; }));
        CHECK(DealShown(rules->choiceButtonYes));

        view->OnClick(scene.Clicked(AiCardClick::ChoiceYes), nullptr);
        CHECK(game_scenario::Until([&] { return rules->state.header.phase == deal::kPlaying; }));
        CHECK(game_scenario::Until([&] { return DealInfos(texts::kPhraseDropped) == 1; }));
        CHECK(DealShown(rules->playButton));
        // The bottom cards show their values; my hand is the sixteen and the bottom three.
        for (int32_t i = 0; i < 3; ++i)
            CHECK(DealShown(rules->bottomCardItems->at(i)) && rules->bottomCardItems->at(i)->Value == 49 + i);
        int32_t shown = 0;
        Ref<game::CardItem> one;
        for (int32_t i = 0; i < rules->handItems->get_Length(); ++i)
            if (DealShown(rules->handItems->at(i)))
            {
                ++shown;
                if (rules->handItems->at(i)->Value == deal::kMyCard)
                    one = rules->handItems->at(i);
            }
        CHECK(shown == deal::kHand + 3);
        CHECK(one.Get() != nullptr);
        if (one.Get() == nullptr)
            return;

        // A touch on my 1: the card's click marks it, the picker's press and release raise it.
        Ref<game::UiItem> face = one->get_gameObject()->AddComponent<game::UiItem>();
        face->actionName = game_scenario::Text("card");
        face->parameters = Array<Ref<System::String>>::New(1);
        face->parameters->at(0) = game_scenario::Text(view_texts::kHandCardTag);
        view->OnClick(face, nullptr);
        CHECK(one->Touched == 1);
        scene.picker->BeginAt(false, one->Index);
        scene.picker->EndAt(false, one->Index);
        CHECK(one->get_IsRaised());
        view->OnClick(scene.Clicked(AiCardClick::Play), nullptr);

        // My 1 lies on my row; seat 2's 17 on the next seat's; seat 3 passes.
        CHECK(game_scenario::Until([&] { return rules->state.header.play.seat == 3 && rules->state.header.turnSeat == deal::kMySeat; }));
        CHECK(Utf8(rules->state.header.lead.cards).substr(1) == "17");
        // One card of the next seat's row: the middle slot, drawn with the 17's atlas cell.
        CHECK(DealShownCount(rules->playedRowNext) == 1);
        CHECK(DealShown(rules->playedRowNext->at(AiCardGameView::PlayedSlot(1, 0, 1))));
        Ref<game::CardMesh> seventeen = rules->playedRowNext->at(AiCardGameView::PlayedSlot(1, 0, 1))->GetComponent<game::CardMesh>();
        const int32_t cell = AiCardGameRules::CardImageIndex(deal::kSeat2Card);
        CHECK(seventeen->get_Row() == cell / game::CardMesh::kSuitColumns && seventeen->get_Column() == cell % game::CardMesh::kSuitColumns);
        CHECK(DealShown(rules->passButton));

        view->OnClick(scene.Clicked(AiCardClick::Pass), nullptr);
        CHECK(game_scenario::Until([&] { return rules->state.header.phase == deal::kResult; }));
        CHECK(game_scenario::Until([&] { return DealSent(server, deal::kTableText) == (size_t)deal::kPassSent; }));
        // The scores by the room's rate, by view position.
        for (int32_t i = 0; i < deal::kSeats; ++i)
            CHECK(rules->roundScores->at(i) == deal::kScores[i]);

        // On the view's tick: the lose banner of the landlord, the match's end, the close
        // countdown run out.
        CHECK(game_scenario::Until([&] { return rules->resultShown; }));
        CHECK(view->losePanel->get_activeSelf() && !view->winPanel->get_activeSelf() && !view->specialResultPanel->get_activeSelf());
        // The two other seats' remaining hands, at most fifteen each (seat 2 kept 15, seat 3 16).
        CHECK(DealShownCount(rules->playedRowNext) == AiCardGameRules::kShownResultCards);
        CHECK(DealShownCount(rules->playedRowPrev) == AiCardGameRules::kShownResultCards);
        CHECK(game_scenario::Until([&] { return rules->matchOver; }));
        CHECK(DealSounds(texts::kLoseSound) == 2);  // the banner's and the match end's
        CHECK(DealSounds(texts::kWinSound) == 0);
        CHECK(DealSounds(texts::kPhraseHead) == 0);  // the dropped phrase plays nothing
        // The deal-end display: the ready panel, the lost display, the lost close label counting.
        CHECK(DealShown(view->readyPanel) && DealShown(view->lostObject) && !DealShown(view->wonObject));
        CHECK(rules->closeCountdownLabel.Get() == view->closeLabelLost.Get());
        CHECK(!DealShown(view->playPhaseObjects->at(0)));
        std::vector<int32_t> counted;
        CHECK(game_scenario::Until([&] {
            if (rules->matchOver && (counted.empty() || counted.back() != rules->closeCountdown))
                counted.push_back(rules->closeCountdown);
            return !rules->matchOver;
        }));
        std::vector<int32_t> expectedCount;
        for (int32_t n = AiCardGameRules::kCloseCountdown; n >= 0; --n)
            expectedCount.push_back(n);
        CHECK(counted == expectedCount);

        // The countdown's end: the deal-end display closed, the deal reset, the next deal asked
        // for and started, my bid sent.
        CHECK(!DealShown(view->readyPanel) && !DealShown(view->lostObject));
        // The deal is reset, unless the server (on its own thread) already answered the next
        // deal's query within the same frame.
        CHECK(rules->state.header.phase == 0 || DealSent(server, deal::kTableQuery) == 1);
        CHECK(rules->closeCountdownLabel.Get() == view->closeLabelStart.Get());
        CHECK(game_scenario::Until([&] { return DealSent(server, deal::kTableQuery) == 1; }));
        CHECK(game_scenario::Until([&] { return rules->state.header.phase == deal::kBidding && rules->state.header.turnSeat == deal::kMySeat; }));
        CHECK(DealShown(rules->bidButtons->at(deal::kBid)));
        view->OnClick(scene.Clicked(AiCardClick::Bid, "3"), nullptr);
        CHECK(game_scenario::Until([&] { return DealSent(server, deal::kTableText) == script.expected.size(); }));
        CHECK(DealSent(server, deal::kTableQuery) == 1);

        // The client's records, byte for byte.
        const std::vector<std::string> off = loopback::CheckExpected(script, server.Frames());
        CHECK(off.empty());
        if (!off.empty())
            scenario::Print("client records off the script", off);
        CHECK(DealSent(server, deal::kTableText) == script.expected.size());

        // The table goes: the view is no longer the table view, the rules are released.
        MorvaEngine::Object::Destroy(scene.root);
        scenario::Frame(game_scenario::kFrame);
        CHECK(api->tableView.Get() == nullptr);
        CHECK(AiCardGameRules::get_Current().Get() == nullptr);
        scene = DealScene();
        game_scenario::EndTableRun(client, server, kDealExpectedErrors);
    }
}

int main(int argc, char** argv)
{
    return scenario::Run(argc, argv, { "morva_ai_card_deal", &DealOptions, &PlayAiCardDeal, "AI card deal scenario passed" });
}
