// Card table game 5, one whole round in the headless player (one frame = 1/30 s on the virtual
// clock) against the loopback game server playing the kept table script
// (Game/Games/CardGame5/Tests/Fixtures/round.tablescript):
//   - the table is the client's own content: its scene "10012" (the hall's entry 12 + 10000)
//     is loaded next to level 0; as it wakes the view makes the rules, clones the 88 hand cards
//     from the scene's template (each with its face and box collider), binds the scene's
//     objects and starts the one-second tick; its Start makes the view the table view;
//   - the client connects, the table entry's scripts answer, the router hands the table texts to
//     the rules through the view;
//   - the seat record brings the deal, my turn and the first-player draw (20 faces, then the
//     deal's face, and the flight to the leader); the nine picked by a ray from the touch
//     point (the root camera's, as the view casts it, through a point the table camera shows
//     the card at) and played by the scene's play key; seat 4's ten; the delayed pass after
//     1 s; seat 2's fours and the hint's fives raised by a ray on one of them and played; a
//     typed chat and a phrase; automatic play on and off by the scene's items; the round's end
//     with the coin result (the lines by the level's rate), the result panel's five lines, the
//     14-second countdown on the view's tick and the next deal's reset, the panel closed;
//   - every 5004 the client sends is the script's expected record byte for byte and none is off
//     the script; the chat and the phrase read back as the table requests 5030.
// The scene has no seat record key, chat input or phrase list: the run makes those items.
// The run fails on an error log line it does not expect; any wait fails past its frame budget.
// The animator's internal calls are stand-ins (not bound in the player yet).
#include <map>
#include <string>
#include <vector>

#include "Game/Common/CardMesh.h"
#include "Game/Common/GameRoot.h"
#include "Game/Session/ItemList.h"
#include "Game/Common/MeshUVGrid.h"
#include "Game/Session/SeatView.h"
#include "Game/Common/TableItem.h"
#include "Game/Common/UiItem.h"
#include "Game/Games/CardGame5/Game5Rules.h"
#include "Game/Games/CardGame5/Game5TableView.h"
#include "Game/Games/CardGame5/HandCard.h"
#include "Game/Games/CardGame5/Tests/Support/Game5RoundScript.h"
#include "Game/Lobby/PlatformBridge.h"
#include "Game/Session/PlayerInfo.h"
#include "Game/Requests/RequestApi.h"
#include "Game/Session/MessageRouter.h"
#include "Game/Session/Pack/PackRecords.h"
#include "Game/Session/Pack/PackUtil.h"
#include "Game/Session/Room/SessionController.h"
#include "Game/Session/SocketClient.h"
#include "Game/Tests/Scenarios/GameScenarioSupport.h"
#include "Game/Tests/Scenarios/HallScene.h"
#include "Managed/Api/Animation/Animator.h"
#include "Managed/Api/Application/Application.h"
#include "Managed/Api/Components/Components.h"
#include "Managed/Api/Core/Time.h"
#include "Managed/Api/Physics/Physics.h"
#include "Managed/Api/Rendering/Camera.h"
#include "Managed/Api/Rendering/Mesh.h"
#include "Managed/Api/Scenes/SceneManager.h"
#include "Managed/UI/UICommon.h"
#include "Managed/UI/Widgets/InputField.h"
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
    namespace round = game5_round_script;
    using game::cardgame5::Game5Rules;
    using game::cardgame5::Game5TableView;
    using game::cardgame5::HandCard;
    using N = game::cardgame5::Game5ViewNumbers;
    using MorvaEngine::Vector3;

    constexpr int32_t kRoundTableState = 4;    // the router hands table texts over in this player state
    constexpr int32_t kRoundTableRequest = round::kGameId * 10000 + 5030;
    constexpr const char* kRoundScene = "10012";  // hall entry 12 + 10000
    constexpr int32_t kRoundRate = 10;            // the user's level record: the round's rate
    constexpr float kRoundCardHalfWidth = 38.0f;  // a hand card's half width in the scene's units
    // A point this far inside a card's left edge shows that card: the strip the next group
    // leaves is wider, and the root camera's ray, which meets the cards a little behind the
    // plane where one unit is a pixel, lands up to about 1 % farther from the screen's centre.
    constexpr float kRoundPickInset = 6.0f;
    constexpr int kRoundScreenWidth = 1280, kRoundScreenHeight = 720;

    // The error lines this run makes on purpose: the seat group is looked up by the platform's
    // panel prefix, which this player has not; the data folder has no sound clips; the landed
    // session code logs as errors the player's level index (none is chosen at this table) and
    // the connection's close at the end.
    constexpr const char* kRoundExpectedErrors[] = { "TableViewBase: no seat group",
                                                     "GameSound: no sound clip",
                                                     "The player's level index is not valid: ",
                                                     "Closing the game connection; lost: False",
                                                     "GameRoot: disconnected, state " };

    DataFolderOptions RoundOptions()
    {
        DataFolderOptions options = game_scenario::TableFolder({
            { "", game::kGameImage, { "SessionController", "UiItem", "ItemList", "SeatView", "TableItem", "CardMesh", "MeshUVGrid" } },
            { "CardGame5", game::kGameImage, { "Game5TableView", "HandCard" } },
            { "MorvaEngine.UI", MorvaEngine::UI::kUiImage, { "Text", "Image", "Selectable", "InputField" } }
        });
        // The build makes the view, whose constructor asks for hashes.
        game_scenario::InstallAnimatorStandIns();
        // The client's content: the table is its scene "10012", loaded by the run.
        options.contentFolder = DefaultContentFolder();
        options.contentFirstScene = false;
        return options;
    }

    // [SECTION] The table scene
    // The content's table scene, loaded next to level 0 as the screen loader loads it; its root
    // once it is there (null past the frame budget).
    GameObjectRef LoadRoundScene()
    {
        MorvaEngine::SceneManagement::SceneManager::LoadSceneAsync(game_scenario::Text(kRoundScene), MorvaEngine::SceneManagement::LoadSceneMode::Additive);
        GameObjectRef root;
        game_scenario::Until([&] {
            root = game_scenario::FindPath(kRoundScene);
            return root.Get() != nullptr;
        });
        return root;
    }

    GameObjectRef RoundObject(const std::string& path) { return game_scenario::FindPath(std::string(kRoundScene) + "/" + path); }

    // The objects the run keeps: static storage is a root for the collector.
    struct RoundScene
    {
        GameObjectRef root;
        Ref<Game5TableView> view;
        Ref<MorvaEngine::Camera> rootCamera;
        GameObjectRef items;  // the run's own items, outside the scene

        // An item of the run (its text stays inactive: the player binds no white texture).
        Ref<game::UiItem> Item(const char* key, const char* state = "0")
        {
            GameObjectRef go = game_scenario::NamedObject(key, items);
            Ref<game::UiItem> item = go->AddComponent<game::UiItem>();
            item->actionName = game_scenario::Text(key);
            item->stateText = game_scenario::Text(state);
            go->AddComponent<MorvaEngine::UI::Text>();
            return item;
        }
    };

    RoundScene& TheRoundScene()
    {
        static RoundScene scene;
        return scene;
    }

    // A click on the scene's item at that path below the root, as its button raises it (a
    // programmatic click: the hub hands it to the view); false when the scene has no such item.
    bool RoundClick(const std::string& path)
    {
        GameObjectRef go = RoundObject(path);
        Ref<game::UiItem> item = go.Get() != nullptr ? go->GetComponent<game::UiItem>() : Ref<game::UiItem>();
        if (item.Get() == nullptr)
        {
            scenario::Print("no clickable item", { path });
            return false;
        }
        item->OnChannel1(nullptr);
        return true;
    }

    // The hand card a touch at the screen point where the table camera shows this world point
    // picks, as the view casts for it: a ray from the game root's camera through that point,
    // the first collider it meets; null when it meets no hand card.
    Ref<HandCard> RoundCardAt(const Vector3& world)
    {
        RoundScene& scene = TheRoundScene();
        Ref<MorvaEngine::Camera> table = scene.view->tableCamera;
        const Vector3 screen = table->ViewportToScreenPoint(table->WorldToViewportPoint(world));
        MorvaEngine::RaycastHit hit{};
        const MorvaEngine::Ray ray = scene.rootCamera->ScreenPointToRay(screen);
        if (!MorvaEngine::Physics::Raycast(ray, hit))
            return nullptr;
        return hit.get_collider()->get_gameObject()->GetComponent<HandCard>();
    }

    // A touch on the card's uncovered left strip (a later card stands nearer and covers the
    // rest), handed to the view as its left button hands the card the ray found; false when
    // the ray finds another object.
    bool RoundTouch(const Ref<HandCard>& card)
    {
        const Vector3 at = card->get_transform()->get_position();
        Ref<HandCard> picked = RoundCardAt(Vector3(at.x - kRoundCardHalfWidth + kRoundPickInset, at.y, at.z));
        if (picked.Get() != card.Get())
            return false;
        TheRoundScene().view->OnHandCardClicked(picked);
        return true;
    }

    // The cell a card mesh shows, as the content's 16-column card grid lays a card index out.
    bool RoundShows(const Ref<game::CardMesh>& mesh, int32_t cardIndex)
    {
        const int32_t cell = game::CardIndex::ToGrid16(cardIndex);
        return mesh->get_Row() == cell / game::CardMesh::kGridColumns && mesh->get_Column() == cell % game::CardMesh::kGridColumns;
    }

    std::string RoundText(const std::string& path)
    {
        GameObjectRef go = RoundObject(path);
        Ref<MorvaEngine::UI::Text> text = go.Get() != nullptr ? go->GetComponent<MorvaEngine::UI::Text>() : Ref<MorvaEngine::UI::Text>();
        return text.Get() != nullptr ? Utf8(text->get_text()) : std::string();
    }

    size_t RoundSent(const loopback::LoopbackGameServer& server, int32_t id)
    {
        size_t n = 0;
        for (const loopback::Frame& f : server.Frames())
            n += f.msgId == id ? 1 : 0;
        return n;
    }

    bool RoundShown(const GameObjectRef& go) { return go.Get() != nullptr && go->get_activeSelf(); }

    // [SECTION] The round
    void PlayGame5Round(const std::string& bundle, int argc, char** argv)
    {
        game_scenario::InstallAnimatorStandIns();  // before the scene makes the view
        // A screen of the content's size: the touch points are its pixels.
        scenario::StartPlayerOnScreen(bundle, argc, argv, kRoundScreenWidth, kRoundScreenHeight);
        // Sprites by name come from the build's resources, as the launch scene sets it.
        game_scenario::UseResourcesMode();
        game_scenario::CaptureErrorLines();
        scenario::Frame(game_scenario::kFrame);
        Ref<game::GameRoot> gameRoot = game::GameRoot::get_Instance();
        CHECK(gameRoot.Get() != nullptr);
        if (gameRoot.Get() == nullptr)
            return;
        RoundScene& scene = TheRoundScene();
        // The root's camera, as the launch scene has it: the one the view casts its picking ray from.
        scene.rootCamera = quorax::Cast<MorvaEngine::Camera>(game_scenario::NamedObject("RootCamera", nullptr, true)->AddComponent(quorax::TypeOf<MorvaEngine::Camera>()));
        gameRoot->uiCamera = scene.rootCamera;
        scene.items = game_scenario::NamedObject("RunItems", nullptr, true);

        // The game server: the table entry's scripts, then the kept round.
        loopback::TableScript script;
        CHECK(game_scenario::ReadKeptScript(std::string(GAME5_FIXTURE_DIR) + "/" + round::kFile, &script));
        loopback::ServerOptions serverOptions;
        serverOptions.maxSeconds = 120;
        loopback::LoopbackGameServer server(serverOptions);
        CHECK(game_scenario::ServeTableScript(server, script, "s-5", round::kGameId));

        // Five players, I am seat 3, at the table; my level's rate.
        Ref<game::RequestApi> api = game::RequestApi::get_Instance();
        game_scenario::SeatPlayers(round::kSeats, round::kMySeat - 1, kRoundTableState, [](const Ref<game::PlayerInfo>& p, int32_t i) {
            p->Nickname = game_scenario::Text("player" + std::to_string(i));
        });
        api->tableConfig = quorax::New<game::TableConfig>();
        api->tableConfig->levelRecords = Array<Ref<game::LevelRecord>>::New(1);
        api->tableConfig->levelRecords->at(0) = quorax::New<game::LevelRecord>();
        api->tableConfig->levelRecords->at(0)->rate = kRoundRate;
        GameObjectRef services = game_scenario::NamedObject("Services", nullptr);
        game::SessionController::Instance = services->AddComponent<game::SessionController>();
        Ref<game::SocketClient> client = game::SocketClient::get_Instance();
        client->BinaryFrames = true;
        game::MessageRouter::Install();
        client->Connect();
        CHECK(client->get_IsConnected());

        // The table scene, loaded: woken (the rules made, the hand cloned, the objects bound),
        // then started by the engine.
        scene.root = LoadRoundScene();
        CHECK(scene.root.Get() != nullptr);
        if (scene.root.Get() == nullptr)
            return;
        scene.view = scene.root->GetComponent<Game5TableView>();
        CHECK(scene.view.Get() != nullptr);
        if (scene.view.Get() == nullptr)
            return;
        scenario::Frame(game_scenario::kFrame);
        Ref<Game5TableView> view = scene.view;
        Ref<Game5Rules> rules = Game5Rules::get_Current();
        CHECK(rules.Get() != nullptr);
        if (rules.Get() == nullptr)
            return;
        CHECK(api->tableView.Get() == static_cast<game::TableViewBase*>(view.Get()));
        CHECK(rules->HandCards.Get() != nullptr && rules->HandCards->get_Length() == N::kHandCards);
        if (rules->HandCards.Get() == nullptr || rules->HandCards->get_Length() != N::kHandCards)
            return;
        // Every hand card is a clone of the scene's template, under the hand, with its collider.
        for (int32_t i = 0; i < N::kHandCards; ++i)
        {
            Ref<HandCard> card = rules->HandCards->at(i);
            CHECK(card->get_transform()->get_parent().Get() == view->handCardParent.Get());
            CHECK(card->GetComponent<MorvaEngine::Collider>().Get() != nullptr);
        }
        CHECK(rules->SlotGrid->get_Length() == N::kSeats && rules->SlotGrid->at(0)->get_Length() > N::kRowColumns);
        CHECK(rules->FinishPictures.Get() != nullptr && rules->FinishPictures->get_Length() == N::kSeats);
        rules->MySeat = round::kMySeat;
        view->chatInput = game_scenario::NamedObject("ChatInput", scene.items)->AddComponent<MorvaEngine::UI::InputField>();

        // The seat record; the deal and my turn come back with the first-player draw.
        view->OnClick(scene.Item("g5_seat_record"), nullptr);
        CHECK(game_scenario::Until([&] { return rules->State.Phase == round::kPlayPhase && rules->State.TurnSeat == round::kMySeat; }));
        CHECK(RoundShown(rules->HandCards->at(2)->get_gameObject()) && !RoundShown(rules->HandCards->at(3)->get_gameObject()));
        CHECK(RoundShown(view->drawCard->get_gameObject()));
        // The draw's end: the deal's face, then the flight to the leader, the card put back.
        game_scenario::Frames(3.1f);
        CHECK(RoundShows(view->drawCard, round::kDealCount - 1));
        CHECK(game_scenario::Until([&] { return !RoundShown(view->drawCard->get_gameObject()); }));
        CHECK(RoundShown(rules->ActionBar));

        // The nine picked by a touch on it and played by the play key; seat 4's ten comes
        // back; the pass after a second.
        Ref<HandCard> nine;
        for (int32_t i = 0; i < 3; ++i)
            if (rules->HandCards->at(i)->cardId == round::kNineId)
                nine = rules->HandCards->at(i);
        CHECK(nine.Get() != nullptr);
        if (nine.Get() == nullptr)
            return;
        CHECK(RoundShows(nine->GetComponent<game::CardMesh>(), Game5Rules::CardSpriteIndex(round::kNineId)));
        CHECK(RoundTouch(nine));
        CHECK(nine->selected == 1);
        CHECK(RoundClick("Buttons/ActionBar/g5_play"));
        CHECK(game_scenario::Until([&] { return rules->State.LastPlay.Seat == round::kTenSeat; }));
        CHECK(RoundSent(server, round::kTableText) == 2);
        // Its play animation runs to its end: the ten lies at column 7 of seat 4's row.
        CHECK(game_scenario::Until([&] { return System::String::IsNullOrEmpty(view->playText); }));
        CHECK(RoundShows(rules->SlotGrid->at(1)->at(7), round::kTenId - 1));
        game_scenario::Frames(1.2f);
        CHECK(game_scenario::Until([&] { return RoundSent(server, round::kTableText) == 3; }));

        // Seat 2's fours: the hint's fives, raised by a touch on one, played by the play key.
        CHECK(game_scenario::Until([&] { return rules->State.LastPlay.Seat == round::kPairSeat && rules->State.TurnSeat == round::kMySeat; }));
        const game::Game5Play hint = rules->FindHint(round::kMySeat);
        CHECK(round::Wire(hint) == round::Wire(round::Play(round::kMySeat, round::kFives, round::kPair, round::kFive)));
        // The last card of the hand lies on top of its group, whole.
        Ref<HandCard> offered;
        for (int32_t i = 0; i < rules->HandCards->get_Length(); ++i)
            if (rules->HandCards->at(i)->cardId != 0)
                offered = rules->HandCards->at(i);
        CHECK(offered.Get() != nullptr);
        if (offered.Get() == nullptr)
            return;
        CHECK(RoundTouch(offered));
        int32_t raised = 0;
        for (int32_t i = 0; i < rules->HandCards->get_Length(); ++i)
            raised += rules->HandCards->at(i)->cardId != 0 && rules->HandCards->at(i)->selected == 1 ? 1 : 0;
        CHECK(raised == round::kPair);
        CHECK(RoundClick("Buttons/ActionBar/g5_play"));
        CHECK(game_scenario::Until([&] { return RoundSent(server, round::kTableText) == 4; }));

        // A typed chat and a phrase.
        view->chatInput->set_text(game_scenario::Text("well/played"));
        view->OnClick(scene.Item("g5_chat_send"), nullptr);
        rules->ChatCooldown = 0;
        view->OnClick(scene.Item("g5_phrase", "4"), nullptr);

        // Automatic play on and off by the scene's items; the round's end and the coin result.
        CHECK(RoundClick("Buttons/g5_auto_on"));
        CHECK(RoundShown(view->autoPlayOverlay));
        CHECK(RoundClick("Buttons/AutoPlay/g5_auto_off"));
        CHECK(game_scenario::Until([&] { return rules->State.Phase == round::kResultPhase; }));
        CHECK(rules->GameResultShown);
        CHECK(RoundShown(view->resultPanel));
        // Each line by the level's rate: mine lost (the lose banner), and the panel's first line
        // shows it once the tick has filled the information items.
        bool anyScore = false;
        for (int32_t seat = 1; seat <= round::kSeats; ++seat)
        {
            const int32_t units = rules->State.RoundScore->at(seat - 1);
            anyScore = anyScore || units != 0;
            CHECK(rules->ResultLines->at(rules->SeatToView(seat) - 1)->Score == units * kRoundRate);
        }
        CHECK(anyScore);
        CHECK(rules->ResultLines->at(0)->Score == round::kMyRoundScore * kRoundRate);
        CHECK(RoundShown(view->loseBanner) && !RoundShown(view->winBanner));
        const std::string myScore = std::to_string(round::kMyRoundScore * kRoundRate);
        CHECK(game_scenario::Until([&] { return RoundText("Result/Panel/Line0/g5i_score") == myScore; }));

        // The countdown on the view's own tick, into the next deal's reset: the result closes.
        CHECK(game_scenario::Until([&] { return rules->Countdown; }));
        CHECK(game_scenario::Until([&] { return !rules->GameResultShown && rules->State.Phase == 0; }));
        CHECK(!RoundShown(view->resultPanel) && !RoundShown(view->loseBanner));

        // The client's records, byte for byte, and the two table requests.
        CHECK(game_scenario::Until([&] { return RoundSent(server, kRoundTableRequest) == 2; }));
        const std::vector<std::string> off = loopback::CheckExpected(script, server.Frames());
        CHECK(off.empty());
        if (!off.empty())
            scenario::Print("client records off the script", off);
        CHECK(RoundSent(server, round::kTableText) == script.expected.size());
        std::vector<std::string> requests;
        for (const loopback::Frame& f : server.Frames())
            if (f.msgId == kRoundTableRequest)
                if (Ref<game::ReqG5030> r = game::PackUtil::FromJson<game::ReqG5030>(game_scenario::Text(f.body)); r.Get() != nullptr)
                    requests.push_back(std::to_string(r->Int1) + " " + Utf8(quorax::As<System::String>(r->Ref1)));
        CHECK((requests == std::vector<std::string>{ "0 player2/wellplayed", "2 0/4/player2" }));
        if (requests.size() != 2)
            scenario::Print("table requests", requests);

        // The table goes: the view is no longer the table view.
        MorvaEngine::Object::Destroy(scene.root);
        scenario::Frame(game_scenario::kFrame);
        CHECK(api->tableView.Get() == nullptr);
        scene = RoundScene();
        game_scenario::EndTableRun(client, server, kRoundExpectedErrors);
    }
}

int main(int argc, char** argv)
{
    return scenario::Run(argc, argv, { "morva_game5_round", &RoundOptions, &PlayGame5Round, "game 5 round scenario passed" });
}
