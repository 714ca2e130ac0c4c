// The landlord table, one whole wild round in the headless player (one frame = 1/30 s on the
// virtual clock) against the loopback game server playing the kept table script
// (Game/Games/Landlord/Tests/Fixtures/round.tablescript):
//   - the table's scene is built from code under an inactive root (the controller with the
//     scene references the view reads; the graphics stay on inactive objects of their own, as
//     the player binds no white texture) and woken: the controller attaches the view, whose
//     Awake makes its router the current game and whose Start binds it as the table;
//   - the client connects; with no table view the router hands every table text to the bound
//     router, which dispatches it to the view;
//   - the deal with the +30 prompt (its value button after the three-second delay), the +10
//     prompt's bid, the naming of the client as the landlord with the bottoms and the wild
//     six, the answer; the lead by hint and play, a wild reading picked in the chooser, a pass
//     and the last card by hint and play; the server's result 0 ends the round: the result
//     panel's rows, the banner and the restart entries;
//   - every 5004 the client sends is the script's expected action byte for byte, and none is
//     off the script.
// The run fails on an error log line it does not expect; any wait fails past its frame budget.
// The table has no effect sequencer: a play lands in the centre row (the path animation's
// animator calls are not bound in the player yet).
#include <string>
#include <vector>

#include "Game/Common/CardMesh.h"
#include "Game/Common/CardView.h"
#include "Game/Common/GameBase.h"
#include "Game/Common/GameImage.h"
#include "Game/Common/GameRoot.h"
#include "Game/Common/MeshUVGrid.h"
#include "Game/Common/Panels/EffectPanel.h"
#include "Game/Common/UiItem.h"
#include "Game/Games/Landlord/CardImageRow.h"
#include "Game/Games/Landlord/LandlordResultPanel.h"
#include "Game/Games/Landlord/LandlordRules.h"
#include "Game/Games/Landlord/WildCardController.h"
#include "Game/Games/Landlord/WildCardRouter.h"
#include "Game/Games/Landlord/WildCardTableView.h"
#include "Game/Games/Landlord/WildComboPanel.h"
#include "Game/Games/Landlord/WildLandlordRules.h"
#include "Game/Lobby/PlatformBridge.h"
#include "Game/Lobby/PlayerInfo.h"
#include "Game/Requests/RequestApi.h"
#include "Game/Requests/SeatPanel.h"
#include "Game/Session/MessageRouter.h"
#include "Game/Session/Pack/PackRecords.h"
#include "Game/Session/Room/RoomSession.h"
#include "Game/Session/Room/SessionController.h"
#include "Game/Session/SocketClient.h"
#include "Game/Tests/Scenarios/GameScenarioSupport.h"
#include "Game/UI/ResultRowItem.h"
#include "Game/UI/ScrollingTextList.h"
#include "Game/UI/TablePanel.h"
#include "Managed/Api/Application/Application.h"
#include "Managed/Api/Components/Components.h"
#include "Managed/Api/Rendering/Mesh.h"
#include "Managed/Api/Rendering/Sprite.h"
#include "Managed/UI/UICommon.h"
#include "Managed/UI/Widgets/Image.h"
#include "Managed/UI/Widgets/Selectable.h"
#include "Managed/UI/Widgets/Text.h"
#include "Platform/ClassLibrary/Collections/List.h"
#include "Runtime/Core/Threads/Thread.h"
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
    using game::landlord::WildCardController;
    using game::landlord::WildCardTableView;
    using MorvaEngine::Vector3;

    constexpr double kLandlordFrame = 1.0 / 30.0;
    constexpr int kLandlordFrameBudget = 30 * 30;  // thirty seconds of play for any one wait
    constexpr int32_t kLandlordGameId = 12;
    constexpr int32_t kLandlordTableText = kLandlordGameId * 10000 + 5004;
    constexpr int32_t kLandlordTableState = 4;  // the router hands table texts over in this player state
    constexpr int32_t kLandlordSeats = 3;
    constexpr int32_t kLandlordMySeat = 0;
    constexpr int32_t kLandlordAreaCards = 20;
    constexpr int32_t kLandlordEntries = 6;
    constexpr int32_t kLandlordValueButtons = 8;
    constexpr int32_t kLandlordEffects = 7;
    constexpr int32_t kLandlordResultRows = 4;
    constexpr int32_t kLandlordAtlasColumns = 13, kLandlordAtlasRows = 5, kLandlordCellPixels = 10;
    constexpr const char* kLandlordRuleKey = "0001";  // character 3: the wild variant, three players
    constexpr int32_t kLandlordRounds = 8;            // the room goes on: no room-end timer
    constexpr const char* kLandlordFixture = "round.tablescript";
    constexpr int32_t kLandlordChosenRow = 1;   // three nines and a six
    constexpr int32_t kLandlordFourWeight = 3;

    // The error lines this run makes on purpose: the landed session code logs the
    // connection's close at the end as errors.
    constexpr const char* kLandlordExpectedErrors[] = { "Closing the game connection; lost: False", "GameRoot: disconnected, state " };

    std::vector<std::string>& LandlordErrorLines()
    {
        static std::vector<std::string> lines;
        return lines;
    }

    Ref<System::String> LandlordText(const std::string& text) { return Ref<System::String>(QuoraxStringNew(text.c_str())); }

    DataFolderOptions LandlordOptions()
    {
        DataFolderOptions options = game_scenario::TableFolder({
            { "", game::kGameImage, { "SessionController", "UiItem", "CardMesh", "MeshUVGrid", "ClickCardView", "CardView", "SeatStatusView", "SeatPanel", "GameImage", "OutcomeIndicator", "EffectPanel", "SeatResultBadge", "ResultRowItem", "LandlordResultPanel", "CardImageRow", "WildComboPanel", "TablePanel", "ControllerBase", "WildCardController", "ScreenBase", "CardViewBase", "WildCardTableView" } },
            { "", game::kBaseUiImage, { "TipBubble", "TableChatPanel" } },
            { "MorvaEngine.UI", MorvaEngine::UI::kUiImage, { "Text", "Image", "Selectable" } }
        });
        return options;
    }

    bool LandlordExpected(const std::string& line) { return game_scenario::HoldsAny(line, kLandlordExpectedErrors); }

    // Frames of 1/30 s with the socket client's main-thread work until done; false past the
    // frame budget.
    template<class F>
    bool LandlordUntil(F done)
    {
        return game_scenario::PumpFrames(done, kLandlordFrame, kLandlordFrameBudget);
    }

    size_t LandlordSent(const loopback::LoopbackGameServer& server)
    {
        size_t n = 0;
        for (const loopback::Frame& f : server.Frames())
            n += f.msgId == kLandlordTableText ? 1 : 0;
        return n;
    }

    // [SECTION] The table scene
    GameObjectRef LandlordObject(const std::string& name, const GameObjectRef& parent = GameObjectRef(), bool active = false)
    {
        return game_scenario::NamedObject(name, parent, active);
    }

    // A graphic on an inactive object of its own: the view writes it and never shows it.
    template<class T>
    Ref<T> LandlordGraphic(const char* name)
    {
        return LandlordObject(name)->AddComponent<T>();
    }

    Ref<MorvaEngine::Mesh> LandlordQuad(bool atlasUvs) { return game_scenario::QuadMesh(atlasUvs); }

    struct LandlordScene
    {
        GameObjectRef root;
        Ref<WildCardController> table;
        Ref<game::MeshUVGrid> atlas;

        // A card object, awake (its view finds its mesh then), left active when asked.
        Ref<game::CardView> Card(const std::string& name, bool active = false)
        {
            GameObjectRef go = LandlordObject(name, GameObjectRef(), true);
            Ref<MorvaEngine::MeshFilter> filter = quorax::Cast<MorvaEngine::MeshFilter>(go->AddComponent(quorax::TypeOf<MorvaEngine::MeshFilter>()));
            filter->set_mesh(LandlordQuad(false));
            go->AddComponent<game::CardMesh>()->atlas = atlas;
            Ref<game::CardView> card = go->AddComponent<game::CardView>();
            go->SetActive(active);
            return card;
        }
        Ref<WildCardController::CardObjects> Row(const std::string& name, int32_t n)
        {
            Ref<WildCardController::CardObjects> row = quorax::New<WildCardController::CardObjects>();
            for (int32_t i = 0; i < n; ++i)
                row->Add(Card(name + std::to_string(i)));
            return row;
        }
        Ref<game::SeatPanel> Seat(int32_t i)
        {
            Ref<game::SeatPanel> panel = LandlordObject("SeatPanel" + std::to_string(i), root, true)->AddComponent<game::SeatPanel>();
            panel->amountLabel = LandlordGraphic<MorvaEngine::UI::Text>("Amount");
            panel->nameLabel = LandlordGraphic<MorvaEngine::UI::Text>("Name");
            panel->countLabel = LandlordGraphic<MorvaEngine::UI::Text>("Count");
            panel->pictureImage = LandlordObject("Picture")->AddComponent<game::GameImage>();
            panel->stateMarker = LandlordObject("State", root);
            panel->stateFlagMarker = LandlordObject("StateFlag", root);
            panel->activeMarker = LandlordObject("Turn", root);
            panel->landlordMark = LandlordObject("LandlordMark", root);
            GameObjectRef bubbleObject = game_scenario::RectObject(("Bubble" + std::to_string(i)).c_str(), root->get_transform(), MorvaEngine::Vector2(80, 20));
            bubbleObject->SetActive(false);
            Ref<game::TipBubble> bubble = bubbleObject->AddComponent<game::TipBubble>();
            bubble->Background = game_scenario::RectObject("BubbleBack", nullptr, MorvaEngine::Vector2(80, 20))->AddComponent<MorvaEngine::UI::Image>();
            bubble->Background->get_gameObject()->SetActive(false);
            bubble->Label = game_scenario::RectObject("BubbleLabel", nullptr, MorvaEngine::Vector2(80, 20))->AddComponent<MorvaEngine::UI::Text>();
            bubble->Label->get_gameObject()->SetActive(false);
            panel->bubble = bubble;
            return panel;
        }
        Ref<game::EffectPanel> Effects()
        {
            Ref<game::EffectPanel> effects = LandlordObject("Effects", root, true)->AddComponent<game::EffectPanel>();
            effects->effects = Array<GameObjectRef>::New(kLandlordEffects);
            for (int32_t i = 0; i < kLandlordEffects; ++i)
                effects->effects->at(i) = LandlordObject("Effect" + std::to_string(i), root);
            effects->sprites = Array<Ref<MorvaEngine::Sprite>>::New(8);
            for (const char* name : { "Main", "Sub" })
            {
                Ref<MorvaEngine::SpriteRenderer> renderer =
                    quorax::Cast<MorvaEngine::SpriteRenderer>(LandlordObject(name, root)->AddComponent(quorax::TypeOf<MorvaEngine::SpriteRenderer>()));
                (std::string(name) == "Main" ? effects->mainRenderer : effects->subRenderer) = renderer;
            }
            effects->subObject = LandlordObject("SubObject", root);
            effects->frameObject = LandlordObject("Frame", root);
            effects->choiceImage = LandlordGraphic<MorvaEngine::UI::Image>("Banner");
            return effects;
        }
        Ref<game::landlord::LandlordResultPanel> Result()
        {
            Ref<game::landlord::LandlordResultPanel> result = LandlordObject("Result", root)->AddComponent<game::landlord::LandlordResultPanel>();
            result->seatRows = Array<Ref<game::ResultRowItem>>::New(kLandlordResultRows);
            for (int32_t i = 0; i < kLandlordResultRows; ++i)
            {
                Ref<game::ResultRowItem> row = LandlordObject("Row" + std::to_string(i), root)->AddComponent<game::ResultRowItem>();
                row->Icon = LandlordGraphic<MorvaEngine::UI::Image>("Icon");
                row->AmountText = LandlordGraphic<MorvaEngine::UI::Text>("RowAmount");
                row->ScoreText = LandlordGraphic<MorvaEngine::UI::Text>("RowScore");  // a seated room shows the totals and names
                row->NameText = LandlordGraphic<MorvaEngine::UI::Text>("RowName");
                result->seatRows->at(i) = row;
            }
            result->winObject = LandlordObject("Win", root);
            result->loseObject = LandlordObject("Lose", root);
            result->winImage = LandlordGraphic<MorvaEngine::UI::Image>("WinImage");
            result->loseImage = LandlordGraphic<MorvaEngine::UI::Image>("LoseImage");
            for (Ref<MorvaEngine::UI::Text>* text : { &result->amountText, &result->detailText0, &result->detailText1, &result->detailText2,
                                                       &result->detailText3, &result->detailText4 })
                *text = LandlordGraphic<MorvaEngine::UI::Text>("Detail");
            return result;
        }
        Ref<game::landlord::WildComboPanel> Chooser()
        {
            using game::landlord::CardImageRow;
            using game::landlord::WildComboPanel;
            Ref<WildComboPanel> chooser = LandlordObject("Chooser", root, true)->AddComponent<WildComboPanel>();
            chooser->panelObject = LandlordObject("ChooserPanel", root);
            chooser->wildLabel = LandlordGraphic<MorvaEngine::UI::Text>("WildLabel");
            chooser->cardSprites = Array<Ref<MorvaEngine::Sprite>>::New(54);
            // The wild variant builds its rows from the row prefab and the card image prefab.
            GameObjectRef rowPrefab = LandlordObject("ChooserRowPrefab");
            Ref<CardImageRow> row = rowPrefab->AddComponent<CardImageRow>();
            row->chooserItem = LandlordObject("combo_row", rowPrefab)->AddComponent<game::UiItem>();
            row->imageParent = LandlordObject("Images", rowPrefab)->get_transform();
            chooser->rowPrefab = rowPrefab;
            chooser->cardImagePrefab = LandlordObject("CardImage");
            chooser->cardImagePrefab->AddComponent<MorvaEngine::UI::Image>();
            return chooser;
        }
        Ref<MorvaEngine::UI::Selectable> Button(const char* name) { return LandlordGraphic<MorvaEngine::UI::Selectable>(name); }

        // The scene references of the controller, on root (inactive until the round wakes it).
        static LandlordScene Build()
        {
            LandlordScene scene;
            scene.root = LandlordObject("LandlordTable");
            Ref<game::MeshUVGridSettings> settings = quorax::New<game::MeshUVGridSettings>();
            settings->textureWidth = kLandlordAtlasColumns * kLandlordCellPixels;
            settings->textureHeight = kLandlordAtlasRows * kLandlordCellPixels;
            settings->cellWidth = kLandlordCellPixels;
            settings->cellHeight = kLandlordCellPixels;
            settings->mesh = LandlordQuad(true);
            scene.atlas = LandlordObject("Atlas", GameObjectRef(), true)->AddComponent<game::MeshUVGrid>();
            scene.atlas->settings = settings;
            scene.atlas->mode = game::CardMesh::kThirteenColumns;
            scene.atlas->Init();

            Ref<WildCardController> t = scene.table = scene.root->AddComponent<WildCardController>();
            t->cardPrefab = scene.Card("CardPrefab", true)->get_gameObject();  // its clones wake as they are made
            t->cardRoot = LandlordObject("CardRoot", scene.root, true);
            t->seatPanels = Array<Ref<game::SeatPanel>>::New(kLandlordSeats);
            t->seatAreas = Array<Ref<game::SeatArea>>::New(kLandlordSeats);
            for (int32_t i = 0; i < kLandlordSeats; ++i)
            {
                t->seatPanels->at(i) = scene.Seat(i);
                Ref<game::SeatArea> area = quorax::New<game::SeatArea>();
                area->cards = scene.Row("Area" + std::to_string(i) + "_", kLandlordAreaCards);
                area->throwHeight = 12.0f;
                area->anchor = LandlordObject("Anchor" + std::to_string(i), scene.root)->get_transform();
                t->seatAreas->at(i) = area;
            }
            t->actionButtons = Array<GameObjectRef>::New(kLandlordEntries);
            for (int32_t i = 0; i < kLandlordEntries; ++i)
                t->actionButtons->at(i) = LandlordObject("Entry" + std::to_string(i), scene.root);
            t->bidButtons = Array<Ref<MorvaEngine::UI::Selectable>>::New(kLandlordValueButtons);
            for (int32_t i = 0; i < kLandlordValueButtons; ++i)
                t->bidButtons->at(i) = scene.Button("Value");
            t->hintButton = scene.Button("Hint");
            t->passButton = scene.Button("Pass");
            t->playButton = scene.Button("Play");
            t->centreRow = scene.Row("Centre", kLandlordAreaCards);
            t->spinCard = scene.Card("Spin");
            t->tablePanel = LandlordObject("TablePanel")->AddComponent<game::TablePanel>();  // its chat lists are not built here
            t->tablePanel->panelA = LandlordObject("ThreePlayers", scene.root);
            t->effectPanel = scene.Effects();
            t->resultPanel = scene.Result();
            t->comboPanel = scene.Chooser();
            return scene;
        }
    };

    // The scene's objects: static storage is a root for the collector.
    LandlordScene& TheLandlordScene()
    {
        static LandlordScene scene;
        return scene;
    }

    bool LandlordShown(const GameObjectRef& go) { return go.Get() != nullptr && go->get_activeSelf(); }

    // A click on an item of that name, as the scene's buttons hand it to the view.
    void LandlordClick(const Ref<WildCardTableView>& view, const char* name)
    {
        view->OnClick(LandlordObject(name)->AddComponent<game::UiItem>(), nullptr);
    }

    // The weight of the first card of the play to beat; -1 when there is none.
    int32_t LandlordLastWeight(const Ref<WildCardTableView>& view)
    {
        Ref<game::PlayerHand> last = view->rules->lastPlay;
        if (last.Get() == nullptr || last->PlayedCards.Get() == nullptr || last->PlayedCards->size == 0)
            return -1;
        return game::ItemAt(last->PlayedCards, 0)->Value;
    }

    std::string LandlordRowAmount(const Ref<game::landlord::LandlordResultPanel>& result, int32_t row)
    {
        return Utf8(result->seatRows->at(row)->AmountText->get_text());
    }

    // [SECTION] The round
    void PlayLandlordRound(const std::string& bundle, int argc, char** argv)
    {
        scenario::StartPlayer(bundle, argc, argv);
        MorvaEngine::Application::add_logMessageReceived(MorvaEngine::Application::LogCallback::Create(
            [](Ref<System::String> text, Ref<System::String>, MorvaEngine::LogType type) {
                if (type == MorvaEngine::LogType::Error || type == MorvaEngine::LogType::Exception || type == MorvaEngine::LogType::Assert)
                    LandlordErrorLines().push_back(Utf8(text));
            }));
        scenario::Frame(kLandlordFrame);
        CHECK(game::GameRoot::get_Instance().Get() != nullptr);

        // The game server: the table entry's scripts, then the kept round.
        loopback::TableScript script;
        std::string error;
        CHECK(loopback::ReadTableScriptFile(std::string(LANDLORD_FIXTURE_DIR) + "/" + kLandlordFixture, &script, &error));
        if (!error.empty())
            scenario::Print("table script", { error });
        loopback::ServerOptions serverOptions;
        serverOptions.maxSeconds = 120;
        loopback::LoopbackGameServer server(serverOptions);
        server.AddScripts(loopback::TableEntryScripts(0, "s-12"));
        server.AddScripts(script.scripts);
        CHECK(server.Start());
        game_scenario::UseLoopbackGameServer(server.Port(), kLandlordGameId);
        // The public address was just fetched: the request API's periodic refresh starts no fetch.
        game::PlatformBridge::get_Instance()->locationStamp = System::DateTime::get_UtcNow();

        // Three players, I am seat 0, at the table of a seated room of the wild variant.
        Ref<game::RequestApi> api = game::RequestApi::get_Instance();
        api->players = quorax::New<game::RequestApi::PlayerList>();
        for (int32_t i = 0; i < kLandlordSeats; ++i)
        {
            Ref<game::PlayerInfo> p = quorax::New<game::PlayerInfo>();
            p->Place = i;
            p->UserId = 300 + i;
            p->PlayerId = 300 + i;
            p->AvatarKind = i + 1;
            p->Nickname = LandlordText("player" + std::to_string(i));
            api->players->Add(p);
        }
        api->myPlayer = api->players->get_Item(kLandlordMySeat);
        api->myPlayer->State = kLandlordTableState;
        api->myPlayer->Experience = 1;  // table messages are handled for a player record with experience
        GameObjectRef services = LandlordObject("Services");  // inactive: its Start wants the room screen
        game::SessionController::Instance = services->AddComponent<game::SessionController>();
        game::SessionController::Instance->set_IsSeated(true);
        Ref<game::RoomInfo> room = quorax::New<game::RoomInfo>();
        room->Rules = quorax::New<game::RoomRule>();
        room->Rules->RuleKey = LandlordText(kLandlordRuleKey);
        room->Rules->TotalRounds = kLandlordRounds;
        room->Members = Array<Ref<game::RoomMember>>::New(kLandlordSeats);
        room->MemberSeats = Array<int32_t>::New(kLandlordSeats);
        for (int32_t i = 0; i < kLandlordSeats; ++i)
        {
            room->Members->at(i) = quorax::New<game::RoomMember>();
            room->MemberSeats->at(i) = i;
        }
        game::RoomSession::get_Instance()->CurrentRoom = room;

        // The table: built, woken (the view attached, its router current), started (bound).
        LandlordScene& scene = TheLandlordScene();
        scene = LandlordScene::Build();
        scene.root->SetActive(true);
        scenario::Frame(kLandlordFrame);
        scenario::Frame(kLandlordFrame);
        Ref<WildCardTableView> view = quorax::As<WildCardTableView>(scene.table->screen);
        CHECK(view.Get() != nullptr);
        Ref<game::landlord::WildCardRouter> router = game::landlord::WildCardRouter::get_Current();
        CHECK(router.Get() != nullptr);
        if (view.Get() == nullptr || router.Get() == nullptr)
            return;
        CHECK(api->tableView.Get() == nullptr);
        CHECK(api->get_CurrentTable().Get() == static_cast<game::GameBase*>(router.Get()));
        CHECK(quorax::As<game::landlord::WildLandlordRules>(view->rules).Get() != nullptr);

        Ref<game::SocketClient> client = game::SocketClient::get_Instance();
        client->BinaryFrames = true;
        game::MessageRouter::Install();
        client->Connect();
        CHECK(client->get_IsConnected());
        Ref<WildCardController> table = scene.table;
        auto entry = [&](int32_t i) { return LandlordShown(table->actionButtons->at(i)); };

        // The deal: three cards, the +30 prompt's value entry after the delay; a value bid.
        CHECK(LandlordUntil([&] { return view->handCards->get_Count() == 3 && entry(WildCardTableView::kScoreBidEntry); }));
        CHECK(view->turnCode == kLandlordMySeat + WildCardTableView::kScoreBidPrompt);
        LandlordClick(view, "score_bid#1");
        // The others' calls and the +10 prompt; a bid of 2 names me the landlord.
        CHECK(LandlordUntil([&] { return entry(WildCardTableView::kBidEntry); }));
        LandlordClick(view, "bid#2");
        CHECK(LandlordUntil([&] { return entry(WildCardTableView::kAnswerEntry); }));
        CHECK(view->handCards->get_Count() == 6);
        CHECK(view->rules->wildWeight == 5);
        CHECK(view->rules->landlord.Get() != nullptr && view->rules->landlord->Seat == kLandlordMySeat);
        CHECK(LandlordShown(table->seatPanels->at(0)->landlordMark));
        LandlordClick(view, "answer#1");

        // My lead: the hint raises the lowest card, the play key sends it.
        CHECK(LandlordUntil([&] { return view->turnCode == kLandlordMySeat && entry(WildCardTableView::kPlayEntry); }));
        LandlordClick(view, "hint");
        LandlordClick(view, "play");
        // Both others pass: my lead again, the two nines and the two wild sixes raised; two
        // readings open the chooser, which sends the one picked.
        CHECK(LandlordUntil([&] { return LandlordSent(server) == 4 && view->turnCode == kLandlordMySeat && view->handCards->get_Count() == 5; }));
        for (int32_t i = 0; i < view->handCards->get_Count(); ++i)
            if (view->handCards->get_Item(i)->info->Value != game::landlord::kAceWeight)
                view->handCards->get_Item(i)->ToggleRaised();
        LandlordClick(view, "play");
        CHECK(LandlordShown(table->comboPanel->panelObject));
        CHECK(LandlordSent(server) == 4);
        view->OnClick(table->comboPanel->rows->at(kLandlordChosenRow)->chooserItem, nullptr);
        CHECK(!LandlordShown(table->comboPanel->panelObject));
        // Seat 1's two beats the ace: a pass.
        CHECK(LandlordUntil([&] { return view->turnCode == kLandlordMySeat && LandlordLastWeight(view) == game::landlord::kTwoWeight; }));
        LandlordClick(view, "pass");
        // Seat 1's four: the ace by hint and play, my last card.
        CHECK(LandlordUntil([&] { return view->turnCode == kLandlordMySeat && LandlordLastWeight(view) == kLandlordFourWeight; }));
        LandlordClick(view, "hint");
        LandlordClick(view, "play");

        // The settlement: the result panel after 1.5 s, the landlord's row first (3 for each
        // farmer), the win banner and the result effect, then the restart entries.
        Ref<game::landlord::LandlordResultPanel> result = table->resultPanel;
        CHECK(LandlordUntil([&] { return LandlordShown(result->get_gameObject()); }));
        const std::vector<std::string> rows = { LandlordRowAmount(result, 0), LandlordRowAmount(result, 1), LandlordRowAmount(result, 2) };
        CHECK((rows == std::vector<std::string>{ "+6", "-3", "-3" }));
        if (rows != std::vector<std::string>{ "+6", "-3", "-3" })
            scenario::Print("result rows", rows);
        CHECK(LandlordShown(result->winObject) && !LandlordShown(result->loseObject));
        CHECK(view->handCards->get_Count() == 0);
        CHECK(LandlordShown(table->effectPanel->effects->at(game::EffectPanel::kResultEffect)));
        CHECK(LandlordUntil([&] { return entry(WildCardTableView::kRestartEntry) && entry(WildCardTableView::kRestartInfoEntry); }));
        CHECK(!LandlordShown(table->effectPanel->effects->at(game::EffectPanel::kResultEffect)));

        // The client's actions, byte for byte, and none off the script.
        const std::vector<std::string> off = loopback::CheckExpected(script, server.Frames());
        CHECK(off.empty());
        CHECK(LandlordSent(server) == script.expected.size());
        if (!off.empty() || LandlordSent(server) != script.expected.size())
        {
            std::vector<std::string> sent;
            for (const loopback::Frame& f : server.Frames())
                if (f.msgId == kLandlordTableText)
                    sent.push_back(f.body);
            scenario::Print("client actions off the script", off);
            scenario::Print("client actions", sent);
        }

        // The table goes: the router is no longer current.
        MorvaEngine::Object::Destroy(scene.root);
        scenario::Frame(kLandlordFrame);
        CHECK(game::landlord::WildCardRouter::get_Current().Get() == nullptr);
        scene = LandlordScene();
        client->Close(false);
        server.Stop();
        scenario::Frame(kLandlordFrame);

        std::vector<std::string> unexpected;
        for (const std::string& line : LandlordErrorLines())
            if (!LandlordExpected(line))
                unexpected.push_back(line);
        CHECK(unexpected.empty());
        if (!unexpected.empty())
            scenario::Print("unexpected error lines", unexpected);
        game::RoomSession::get_Instance()->CurrentRoom = nullptr;
        game::SessionController::Instance = nullptr;
    }
}

int main(int argc, char** argv)
{
    return scenario::Run(argc, argv, { "morva_landlord_round", &LandlordOptions, &PlayLandlordRound, "landlord round scenario passed" });
}
