// The JSON card table, one whole game in the headless player (one frame = 1/30 s on the
// virtual clock) against the loopback game server playing the kept table script
// (Game/Games/JsonCardGame/Tests/Fixtures/game.tablescript):
//   - the table's scene is built from code under an inactive root (the controller with the
//     scene references; the card slot template and the face-up cards are card meshes over a
//     13-column atlas) and woken: the controller attaches the view at its Start, the view's
//     Awake registers the game object and its Start binds it as the table;
//   - the client connects; with no table view the router hands every table text to the bound
//     game object;
//   - the running state with the own turn and 16 cards (spread to handEnd); a touch on a card
//     (the shared selection takes it, the release redraws it raised by 20), the play click
//     sends [1,4]; the answer with the client as the last seat clears the selection and shows
//     15 cards 46.62 apart; the pass sends [1,0], the command button [2];
//   - the finished state ends the game: the hand is empty, the labels show the seat values and
//     the settlement takes 10 from each loser through the request API's seat score setter;
//   - every 5004 the client sends is the script's expected frame byte for byte, and none is
//     off the script.
// The run fails on an error log line it does not expect; any wait fails past its frame budget.
#include <string>
#include <vector>

#include "Game/Common/CardMesh.h"
#include "Game/Common/GameBase.h"
#include "Game/Common/GameRoot.h"
#include "Game/Common/MeshUVGrid.h"
#include "Game/Common/UiItem.h"
#include "Game/Games/JsonCardGame/JsonCardGame.h"
#include "Game/Games/JsonCardGame/JsonCardGameController.h"
#include "Game/Games/JsonCardGame/JsonCardGameTexts.h"
#include "Game/Games/JsonCardGame/JsonCardGameView.h"
#include "Game/Lobby/PlatformBridge.h"
#include "Game/Lobby/PlayerInfo.h"
#include "Game/Lobby/TextLabel.h"
#include "Game/Requests/RequestApi.h"
#include "Game/Session/MessageRouter.h"
#include "Game/Session/Pack/PackRecords.h"
#include "Game/Session/Room/SessionController.h"
#include "Game/Session/SocketClient.h"
#include "Game/Tests/Scenarios/GameScenarioSupport.h"
#include "Managed/Api/Application/Application.h"
#include "Managed/Api/Components/Components.h"
#include "Managed/Api/Rendering/Mesh.h"
#include "Platform/ClassLibrary/Collections/List.h"
#include "Runtime/Scripting/Tests/Scenarios/PlayerScenarioSupport.h"
#include "Runtime/Scripting/Tests/Scenarios/TouchScenarioShared.h"
#include "Tools/LoopbackGameServer/LoopbackGameServer.h"
#include "Tools/LoopbackGameServer/TableScript.h"

using quorax::Array;
using quorax::Ref;
using scenario::Utf8;
using GameObjectRef = Ref<MorvaEngine::GameObject>;

namespace
{
    using game::CardMesh;
    using game::jsoncard::JsonCardGame;
    using game::jsoncard::JsonCardGameController;
    using game::jsoncard::JsonCardGameView;
    using MorvaEngine::Vector3;
    namespace jtexts = game::jsoncard::texts;

    constexpr double kJsonFrame = 1.0 / 30.0;
    constexpr int kJsonFrameBudget = 30 * 30;  // thirty seconds of play for any one wait
    constexpr int32_t kJsonGameId = 31;
    constexpr int32_t kJsonTableText = kJsonGameId * 10000 + JsonCardGame::kTableMessageCode;
    constexpr int32_t kJsonTableState = 4;  // the router hands table texts over in this player state
    constexpr int32_t kJsonSeats = 4;
    constexpr int32_t kJsonMySeat = 0;
    constexpr int32_t kJsonCoins = 1000;
    constexpr int32_t kJsonTouchedSlot = 3;  // card 4 of the hand 1 .. 16
    constexpr int32_t kJsonAtlasColumns = 13, kJsonAtlasRows = 5, kJsonCellPixels = 10;
    constexpr int32_t kJsonViewWidth = 640, kJsonViewHeight = 480, kJsonFinger = 1;
    constexpr float kJsonStartX = -350.0f, kJsonEndX = 350.0f, kJsonStartY = -200.0f, kJsonStartZ = 2.0f;
    constexpr const char* kJsonFixture = "game.tablescript";

    // The error lines this run makes on purpose: the landed session code logs the connection's
    // close as errors, the scene has no seat-group prefab and the labels no character sprites.
    constexpr const char* kJsonExpectedErrors[] = { "Closing the game connection; lost: False", "GameRoot: disconnected, state ",
                                                    jtexts::kNoSeatGroupLog, game::TextLabel::kNoSpritesLog };

    std::vector<std::string>& JsonErrorLines()
    {
        static std::vector<std::string> lines;
        return lines;
    }

    Ref<System::String> JsonText(const std::string& text) { return Ref<System::String>(QuoraxStringNew(text.c_str())); }

    DataFolderOptions JsonOptions()
    {
        DataFolderOptions options = game_scenario::TableFolder({
            { "", game::kGameImage, { "SessionController", "UiItem", "CardMesh", "MeshUVGrid", "TextLabel", "ControllerBase", "JsonCardGameController", "ScreenBase", "JsonCardGameView" } }
        });
        return options;
    }

    template<class F>
    bool JsonUntil(F done)
    {
        return game_scenario::PumpFrames(done, kJsonFrame, kJsonFrameBudget);
    }

    std::vector<std::string> JsonSent(const loopback::LoopbackGameServer& server)
    {
        std::vector<std::string> sent;
        for (const loopback::Frame& f : server.Frames())
            if (f.msgId == kJsonTableText)
                sent.push_back(f.body);
        return sent;
    }

    GameObjectRef JsonObject(const std::string& name, const GameObjectRef& parent = GameObjectRef(), bool active = false)
    {
        return game_scenario::NamedObject(name, parent, active);
    }

    struct JsonScene
    {
        GameObjectRef root;
        Ref<JsonCardGameController> table;
        Ref<game::MeshUVGrid> atlas;

        Ref<CardMesh> Card(const std::string& name, const GameObjectRef& parent, bool active)
        {
            GameObjectRef go = JsonObject(name, parent, true);
            Ref<MorvaEngine::MeshFilter> filter = quorax::Cast<MorvaEngine::MeshFilter>(go->AddComponent(quorax::TypeOf<MorvaEngine::MeshFilter>()));
            filter->set_mesh(game_scenario::QuadMesh(false));
            Ref<CardMesh> card = go->AddComponent<CardMesh>();
            card->atlas = atlas;
            go->SetActive(active);
            return card;
        }

        static JsonScene Build()
        {
            JsonScene scene;
            scene.root = JsonObject("JsonCardTable");
            Ref<game::MeshUVGridSettings> settings = quorax::New<game::MeshUVGridSettings>();
            settings->textureWidth = kJsonAtlasColumns * kJsonCellPixels;
            settings->textureHeight = kJsonAtlasRows * kJsonCellPixels;
            settings->cellWidth = kJsonCellPixels;
            settings->cellHeight = kJsonCellPixels;
            settings->mesh = game_scenario::QuadMesh(true);
            scene.atlas = JsonObject("Atlas", GameObjectRef(), true)->AddComponent<game::MeshUVGrid>();
            scene.atlas->settings = settings;
            scene.atlas->mode = CardMesh::kThirteenColumns;
            scene.atlas->Init();

            Ref<JsonCardGameController> t = scene.table = scene.root->AddComponent<JsonCardGameController>();
            t->seatParent = JsonObject("Seats", scene.root, true)->get_transform();
            t->seatedObject = JsonObject("Seated", scene.root);
            t->idleObject = JsonObject("Idle", scene.root);
            t->waitObject = JsonObject("Wait", scene.root);
            t->seatLabels = Array<Ref<game::TextLabel>>::New(kJsonSeats);
            t->seatMarkers = Array<GameObjectRef>::New(kJsonSeats);
            t->shownCards = Array<Ref<CardMesh>>::New(kJsonSeats);
            for (int32_t i = 0; i < kJsonSeats; ++i)
            {
                const std::string n = std::to_string(i);
                t->seatLabels->at(i) = game_scenario::RectObject(("Label" + n).c_str(), scene.root->get_transform(), MorvaEngine::Vector2(60, 20))
                                           ->AddComponent<game::TextLabel>();
                t->seatMarkers->at(i) = JsonObject("Marker" + n, scene.root);
                t->shownCards->at(i) = scene.Card("Shown" + n, scene.root, false);
            }
            t->slotParent = JsonObject("Hand", scene.root, true)->get_transform();
            t->slotTemplate = scene.Card("SlotTemplate", GameObjectRef(), false)->get_gameObject();
            t->handStart = Vector3(kJsonStartX, kJsonStartY, kJsonStartZ);
            t->handEnd = Vector3(kJsonEndX, 0.0f, 0.0f);
            t->turnButton1 = JsonObject("Play", scene.root, true)->get_transform();
            t->turnButton2 = JsonObject("Pass", scene.root, true)->get_transform();
            t->doneMarker = JsonObject("Done", scene.root, true);
            return scene;
        }
    };

    // The scene's objects: static storage is a root for the collector.
    JsonScene& TheJsonScene()
    {
        static JsonScene scene;
        return scene;
    }

    bool JsonShown(const GameObjectRef& go) { return go.Get() != nullptr && go->get_activeSelf(); }
    bool JsonShown(const Ref<MorvaEngine::Component>& c) { return c.Get() != nullptr && c->get_gameObject()->get_activeSelf(); }

    int32_t JsonActiveSlots(const Ref<JsonCardGameView>& view)
    {
        int32_t n = 0;
        for (int32_t i = 0; i < view->cardSlots->get_Count(); ++i)
            n += JsonShown(view->cardSlots->get_Item(i)->get_gameObject()) ? 1 : 0;
        return n;
    }

    Vector3 JsonSlotAt(const Ref<JsonCardGameView>& view, int32_t i) { return view->cardSlots->get_Item(i)->get_transform()->get_localPosition(); }

    bool JsonNear(float a, float b) { return a - b < 0.001f && b - a < 0.001f; }

    // The hand's slots at handStart.x + step i, handStart.z - 0.1 i.
    bool JsonSpacedBy(const Ref<JsonCardGameView>& view, int32_t n, float step)
    {
        for (int32_t i = 0; i < n; ++i)
        {
            const Vector3 p = JsonSlotAt(view, i);
            if (!JsonNear(p.x, kJsonStartX + step * (float)i) || !JsonNear(p.z, kJsonStartZ - 0.1f * (float)i))
                return false;
        }
        return true;
    }

    void JsonClick(const Ref<JsonCardGameView>& view, const char* name)
    {
        view->OnClick(JsonObject(name)->AddComponent<game::UiItem>(), nullptr);
    }

    // A finger's press and release: the emulated mouse's button 0 goes up on the release.
    void JsonTouch(host::View* screen)
    {
        touchscenario::Finger(screen, kJsonFinger, host::kTouchPhaseBegan, host::kTouchesBegan, kJsonViewWidth / 2, kJsonViewHeight / 2);
        scenario::Frame(kJsonFrame);
        touchscenario::Finger(screen, kJsonFinger, host::kTouchPhaseEnded, host::kTouchesEnded, kJsonViewWidth / 2, kJsonViewHeight / 2);
        scenario::Frame(kJsonFrame);
    }

    // [SECTION] The game
    void PlayJsonCardGame(const std::string& bundle, int argc, char** argv)
    {
        scenario::StartPlayer(bundle, argc, argv);
        touchscenario::MainView screen(host::MakeRect(0, 0, kJsonViewWidth, kJsonViewHeight));
        SetTouchMainView(&screen);
        MorvaEngine::Application::add_logMessageReceived(MorvaEngine::Application::LogCallback::Create(
            [](Ref<System::String> text, Ref<System::String>, MorvaEngine::LogType type) {
                if (type == MorvaEngine::LogType::Error || type == MorvaEngine::LogType::Exception || type == MorvaEngine::LogType::Assert)
                    JsonErrorLines().push_back(Utf8(text));
            }));
        scenario::Frame(kJsonFrame);
        CHECK(game::GameRoot::get_Instance().Get() != nullptr);

        // The game server: the table entry's scripts, then the kept game.
        loopback::TableScript script;
        std::string error;
        CHECK(loopback::ReadTableScriptFile(std::string(JSON_CARD_FIXTURE_DIR) + "/" + kJsonFixture, &script, &error));
        if (!error.empty())
            scenario::Print("table script", { error });
        loopback::ServerOptions serverOptions;
        serverOptions.maxSeconds = 120;
        loopback::LoopbackGameServer server(serverOptions);
        server.AddScripts(loopback::TableEntryScripts(0, "s-31"));
        server.AddScripts(script.scripts);
        CHECK(server.Start());
        game_scenario::UseLoopbackGameServer(server.Port(), kJsonGameId);
        game::PlatformBridge::get_Instance()->locationStamp = System::DateTime::get_UtcNow();

        // Four players at level 0 (rate 1), I am seat 0.
        Ref<game::RequestApi> api = game::RequestApi::get_Instance();
        Ref<game::TableConfig> config = quorax::New<game::TableConfig>();
        config->levelRecords = Array<Ref<game::LevelRecord>>::New(1);
        config->levelRecords->at(0) = quorax::New<game::LevelRecord>();
        config->levelRecords->at(0)->rate = 1;
        api->set_TableConfig(config);
        api->players = quorax::New<game::RequestApi::PlayerList>();
        for (int32_t i = 0; i < kJsonSeats; ++i)
        {
            Ref<game::PlayerInfo> p = quorax::New<game::PlayerInfo>();
            p->Place = i;
            p->UserId = 400 + i;
            p->PlayerId = 400 + i;
            p->Nickname = JsonText("player" + std::to_string(i));
            p->set_Coins(kJsonCoins);
            api->players->Add(p);
        }
        api->myPlayer = api->players->get_Item(kJsonMySeat);
        api->myPlayer->State = kJsonTableState;
        api->myPlayer->Experience = 1;  // table messages are handled for a player record with experience
        GameObjectRef services = JsonObject("Services");  // inactive: its Start wants the room screen
        game::SessionController::Instance = services->AddComponent<game::SessionController>();
        game::SessionController::Instance->set_IsSeated(true);

        // The table: built, woken (the view attached and its game registered), started (bound).
        JsonScene& scene = TheJsonScene();
        scene = JsonScene::Build();
        scene.root->SetActive(true);
        for (int i = 0; i < 3; ++i)
            scenario::Frame(kJsonFrame);
        Ref<JsonCardGameView> view = quorax::As<JsonCardGameView>(scene.table->screen);
        CHECK(view.Get() != nullptr);
        Ref<JsonCardGame> game = JsonCardGame::get_Current();
        CHECK(game.Get() != nullptr);
        if (view.Get() == nullptr || game.Get() == nullptr)
            return;
        CHECK(api->get_CurrentTable().Get() == static_cast<game::GameBase*>(game.Get()));
        CHECK(view->cardSlots.Get() != nullptr && view->cardSlots->get_Count() == JsonCardGameView::kSlotCount);
        CHECK(!JsonShown(scene.table->turnButton1) && !JsonShown(scene.table->doneMarker));

        Ref<game::SocketClient> client = game::SocketClient::get_Instance();
        client->BinaryFrames = true;
        game::MessageRouter::Install();
        client->Connect();
        CHECK(client->get_IsConnected());
        Ref<JsonCardGameController> table = scene.table;

        // The running state: my turn, 16 cards spread to handEnd, the turn buttons.
        CHECK(JsonUntil([&] { return game->state.Get() != nullptr && JsonActiveSlots(view) == 16; }));
        CHECK(JsonSpacedBy(view, 16, (kJsonEndX - kJsonStartX) / 16.0f));
        CHECK(JsonShown(table->turnButton1) && JsonShown(table->turnButton2));
        CHECK(api->players->get_Item(kJsonMySeat)->IsCurrentSeat && api->players->get_Item(kJsonMySeat)->Countdown == JsonCardGameView::kTurnCountdown);
        // A touch on a card: selected, raised 20 at the release; the play sends it.
        Ref<CardMesh> touched = view->cardSlots->get_Item(kJsonTouchedSlot);
        game::CardSelection::ToggleSelected(touched);
        JsonTouch(&screen);
        CHECK(JsonNear(JsonSlotAt(view, kJsonTouchedSlot).y, kJsonStartY + JsonCardGameView::kSelectedRise));
        CHECK(JsonNear(JsonSlotAt(view, kJsonTouchedSlot + 1).y, kJsonStartY));
        JsonClick(view, jtexts::kPlayAction);

        // The answer: I am the last seat, the selection is cleared, 15 cards 46.62 apart.
        CHECK(JsonUntil([&] { return JsonActiveSlots(view) == 15; }));
        CHECK(game::CardSelection::Selected.Get() == nullptr);
        CHECK(JsonSpacedBy(view, 15, JsonCardGameView::kCardSpacing));
        CHECK(JsonNear(JsonSlotAt(view, kJsonTouchedSlot).y, kJsonStartY));
        CHECK(!JsonShown(table->turnButton1));
        CHECK(JsonShown(table->shownCards->at(0)->get_gameObject()));
        JsonClick(view, jtexts::kPassAction);
        CHECK(JsonUntil([&] { return JsonSent(server).size() == 2 && game->state.Get() != nullptr && game->state->lastSeat == 1; }));
        JsonClick(view, jtexts::kCommand2Action);

        // The finished state: no hand, no done marker, the seat values on the labels, and
        // 10 taken from each loser (seat 1 wins; its kind has no effect).
        CHECK(JsonUntil([&] { return game->state.Get() != nullptr && game->state->phase == game::jsoncard::JsonCardState::kFinishedPhase; }));
        CHECK(JsonActiveSlots(view) == 0);
        CHECK(!JsonShown(table->doneMarker));
        std::vector<std::string> labels;
        for (int32_t i = 0; i < kJsonSeats; ++i)
            labels.push_back(Utf8(table->seatLabels->at(i)->get_Tag()));
        CHECK((labels == std::vector<std::string>{ "-1", "7", "-2", "-3" }));
        if (labels != std::vector<std::string>{ "-1", "7", "-2", "-3" })
            scenario::Print("labels", labels);
        std::vector<std::string> coins;
        for (int32_t i = 0; i < kJsonSeats; ++i)
            coins.push_back(std::to_string(api->players->get_Item(i)->get_Coins()));
        CHECK((coins == std::vector<std::string>{ "990", "1000", "990", "990" }));
        if (coins != std::vector<std::string>{ "990", "1000", "990", "990" })
            scenario::Print("coins", coins);

        // The client's commands, byte for byte, and none off the script.
        const std::vector<std::string> off = loopback::CheckExpected(script, server.Frames());
        CHECK(off.empty());
        CHECK(JsonSent(server).size() == script.expected.size());
        if (!off.empty() || JsonSent(server).size() != script.expected.size())
        {
            scenario::Print("client commands off the script", off);
            scenario::Print("client commands", JsonSent(server));
        }

        // The table goes: its handler leaves the game object, the table is released.
        MorvaEngine::Object::Destroy(scene.root);
        scenario::Frame(kJsonFrame);
        CHECK(api->get_CurrentTable().Get() == nullptr);
        scene = JsonScene();
        client->Close(false);
        server.Stop();
        scenario::Frame(kJsonFrame);
        SetTouchMainView(nullptr);

        std::vector<std::string> unexpected;
        for (const std::string& line : JsonErrorLines())
            if (!game_scenario::HoldsAny(line, kJsonExpectedErrors))
                unexpected.push_back(line);
        CHECK(unexpected.empty());
        if (!unexpected.empty())
            scenario::Print("unexpected error lines", unexpected);
        game::SessionController::Instance = nullptr;
    }
}

int main(int argc, char** argv)
{
    return scenario::Run(argc, argv, { "morva_json_card_game", &JsonOptions, &PlayJsonCardGame, "json card game scenario passed" });
}
