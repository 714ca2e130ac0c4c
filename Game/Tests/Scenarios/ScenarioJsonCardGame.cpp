// The JSON card table, one whole game in the headless player (one frame = 1/30 s on the
// virtual clock) against the loopback game server playing the kept table script
// (Game/Games/JsonCardGame/Tests/Fixtures/game.tablescript):
//   - the table is the client's own content: its scene "10014" (the hall's entry 14 + 10000),
//     loaded beside level 0 as the screen loader loads it: the controller attaches the view at
//     its Start, the view's Awake registers the game object and its Start binds it as the
//     table and clones the hand's 25 card slots;
//   - the client connects; with no table view the router hands every table text to the bound
//     game object;
//   - the running state with the own turn and 16 cards (spread to handEnd); a finger on a card
//     (the view's ray through the table camera picks its slot for the shared selection, the
//     release redraws it raised by 20), the play button's click sends [1,4]; the answer with
//     the client as the last seat clears the selection and shows 15 cards 46.62 apart; the
//     pass sends [1,0], the command button [2];
//   - the finished state ends the game: the hand is empty, the labels show the seat values and
//     the settlement takes 10 from each loser through the request API's seat score setter;
//   - every 5004 the client sends is the script's expected frame byte for byte, and none is
//     off the script.
// The run fails on an error log line it does not expect; any wait fails past its frame budget.
#include <string>
#include <vector>

#include "Game/Common/CardMesh.h"
#include "Game/Session/GameBase.h"
#include "Game/Common/GameRoot.h"
#include "Game/Common/MeshUVGrid.h"
#include "Game/Common/UiItem.h"
#include "Game/Games/JsonCardGame/JsonCardGame.h"
#include "Game/Games/JsonCardGame/JsonCardGameController.h"
#include "Game/Games/JsonCardGame/JsonCardGameTexts.h"
#include "Game/Games/JsonCardGame/JsonCardGameView.h"
#include "Game/Lobby/PlatformBridge.h"
#include "Game/Session/PlayerInfo.h"
#include "Game/Common/TextLabel.h"
#include "Game/Requests/RequestApi.h"
#include "Game/Session/MessageRouter.h"
#include "Game/Session/Pack/PackRecords.h"
#include "Game/Session/Room/SessionController.h"
#include "Game/Session/SocketClient.h"
#include "Game/Tests/Scenarios/GameScenarioSupport.h"
#include "Game/Tests/Scenarios/HallScene.h"
#include "Managed/Api/Application/Application.h"
#include "Managed/Api/Components/Components.h"
#include "Managed/Api/Rendering/Mesh.h"
#include "Managed/Api/Scenes/SceneManager.h"
#include "Managed/UI/UICommon.h"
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
    // The scene's table camera shows 720 units across the screen's height, centred on the
    // origin: on a 1280 x 720 screen a world unit is a pixel.
    constexpr int32_t kJsonViewWidth = 1280, kJsonViewHeight = 720, kJsonFinger = 1;
    constexpr float kJsonPixelsPerUnit = 1.0f;
    constexpr const char* kJsonScene = "10014";  // hall entry 14 + 10000
    constexpr const char* kJsonFixture = "game.tablescript";

    // The error lines this run makes on purpose: the landed session code logs the connection's
    // close as errors, and the run's data folder holds the scenes but not the resource prefabs
    // the asset loader reads (no seat group).
    constexpr const char* kJsonExpectedErrors[] = { "Closing the game connection; lost: False", "GameRoot: disconnected, state ", jtexts::kNoSeatGroupLog };

    std::vector<std::string>& JsonErrorLines()
    {
        static std::vector<std::string> lines;
        return lines;
    }

    Ref<System::String> JsonText(const std::string& text) { return Ref<System::String>(QuoraxStringNew(text.c_str())); }

    DataFolderOptions JsonOptions()
    {
        DataFolderOptions options = game_scenario::TableFolder({
            { "", game::kGameImage, { "SessionController", "UiItem", "CardMesh", "MeshUVGrid", "TextLabel", "TextLabelSprites", "SettingsMenu", "PlayerSeatView",
                                       "ControllerBase", "JsonCardGameController", "ScreenBase", "JsonCardGameView" } },
            { "MorvaEngine.UI", MorvaEngine::UI::kUiImage, { "Text", "Image", "Selectable" } }
        });
        // The client's content: the table is its scene "10014", loaded by the run.
        options.contentFolder = DefaultContentFolder();
        options.contentFirstScene = false;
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

        // The content's table scene, loaded next to level 0 as the screen loader loads it;
        // empty past the frame budget.
        static JsonScene Load()
        {
            JsonScene scene;
            MorvaEngine::SceneManagement::SceneManager::LoadSceneAsync(game_scenario::Text(kJsonScene), MorvaEngine::SceneManagement::LoadSceneMode::Additive);
            JsonUntil([&] {
                scene.root = game_scenario::FindPath(kJsonScene);
                return scene.root.Get() != nullptr;
            });
            if (scene.root.Get() != nullptr)
                scene.table = scene.root->GetComponent<JsonCardGameController>();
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
        const Vector3 start = view->get_Controller()->handStart;
        for (int32_t i = 0; i < n; ++i)
        {
            const Vector3 p = JsonSlotAt(view, i);
            if (!JsonNear(p.x, start.x + step * (float)i) || !JsonNear(p.z, start.z - 0.1f * (float)i))
                return false;
        }
        return true;
    }

    void JsonClick(const Ref<JsonCardGameView>& view, const char* name)
    {
        view->OnClick(JsonObject(name)->AddComponent<game::UiItem>(), nullptr);
    }

    // A shown button of the scene pressed as its button does: its item's channel 1, which the
    // game's event hub hands to the view.
    bool JsonPress(const char* name)
    {
        GameObjectRef button = game_scenario::FindPath(std::string(kJsonScene) + "/Buttons/" + name);
        if (button.Get() == nullptr || !button->get_activeInHierarchy())
            return false;
        button->GetComponent<game::UiItem>()->OnChannel1(nullptr);
        return true;
    }

    // A finger's press and release over a slot's face, a little inside its left edge (the part
    // the next card leaves uncovered): the emulated mouse's button 0 goes down on the press, up
    // on the release. The view's points count from the top left, the world's y upward.
    void JsonTouchSlot(host::View* screen, const Ref<CardMesh>& slot)
    {
        constexpr float kInsideLeftEdge = 10.0f;
        const Vector3 at = slot->get_transform()->get_position();
        const Vector3 size = slot->get_transform()->get_localScale();  // the hand and the table stand unscaled
        const double x = kJsonViewWidth / 2.0 + (at.x - size.x / 2.0f + kInsideLeftEdge) * kJsonPixelsPerUnit;
        const double y = kJsonViewHeight / 2.0 - at.y * kJsonPixelsPerUnit;
        touchscenario::Finger(screen, kJsonFinger, host::kTouchPhaseBegan, host::kTouchesBegan, x, y);
        scenario::Frame(kJsonFrame);
        touchscenario::Finger(screen, kJsonFinger, host::kTouchPhaseEnded, host::kTouchesEnded, x, y);
        scenario::Frame(kJsonFrame);
    }

    // [SECTION] The game
    void PlayJsonCardGame(const std::string& bundle, int argc, char** argv)
    {
        scenario::StartPlayerOnScreen(bundle, argc, argv, kJsonViewWidth, kJsonViewHeight);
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
        scene = JsonScene::Load();
        CHECK(scene.table.Get() != nullptr);
        if (scene.table.Get() == nullptr)
            return;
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
        CHECK(JsonSpacedBy(view, 16, (table->handEnd.x - table->handStart.x) / 16.0f));
        CHECK(JsonShown(table->turnButton1) && JsonShown(table->turnButton2));
        CHECK(api->players->get_Item(kJsonMySeat)->IsCurrentSeat && api->players->get_Item(kJsonMySeat)->Countdown == JsonCardGameView::kTurnCountdown);
        // A finger on a card: the view's ray picks its slot, raised 20 at the release; the play
        // button sends it.
        Ref<CardMesh> touched = view->cardSlots->get_Item(kJsonTouchedSlot);
        JsonTouchSlot(&screen, touched);
        CHECK(game::CardSelection::Selected.Get() == static_cast<MorvaEngine::Object*>(touched.Get()));
        CHECK(JsonNear(JsonSlotAt(view, kJsonTouchedSlot).y, table->handStart.y + JsonCardGameView::kSelectedRise));
        CHECK(JsonNear(JsonSlotAt(view, kJsonTouchedSlot + 1).y, table->handStart.y));
        CHECK(JsonPress(jtexts::kPlayAction));

        // The answer: I am the last seat, the selection is cleared, 15 cards 46.62 apart.
        CHECK(JsonUntil([&] { return JsonActiveSlots(view) == 15; }));
        CHECK(game::CardSelection::Selected.Get() == nullptr);
        CHECK(JsonSpacedBy(view, 15, JsonCardGameView::kCardSpacing));
        CHECK(JsonNear(JsonSlotAt(view, kJsonTouchedSlot).y, table->handStart.y));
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
