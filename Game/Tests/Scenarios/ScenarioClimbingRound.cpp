// The climbing table, one whole round in the headless player (one frame = 1/30 s on the
// virtual clock) against the loopback game server playing the kept table script
// (Game/Games/CardGame4/Tests/Fixtures/round.tablescript, its generator
// Game/Games/CardGame4/Tests/Support/ClimbingRoundScript.h):
//   - the table is the client's own content: its scene "10008" (the climbing rooms' kind 8 +
//     10000) is loaded next to level 0; as it wakes the view makes the rules and its card pool
//     (80 clones of the scene's card prefab, each with a box collider) and binds the scene's
//     objects; Start makes the view the table view;
//   - four players, I am seat 1, at a coin table (the default run) or seated in a room with the
//     options "100000011" (MORVA_CLIMBING_ROOM=1, the second test): the dealing snapshot with
//     the dealer draw (20 faces, the chosen card, then the flight, whose tween completion the
//     driver calls); my fives picked by a ray from the table camera at a five (the picked card
//     raises its group) and played by the scene's play key; seat 2's bomb and seat 3's
//     fifteen eights drawn in their rows (the fifteen on columns 0-14) and my pass a second
//     later; my free lead filled by auto-play at the coin table, by a picked card and the play
//     key in the room (where auto-play refuses); the settlement with seat 4's joker pair in its
//     row: the coin lines, each seat's coin change applied once, the win mark and the 14-tick
//     countdown into the next deal's reset; in the room the room lines over the baseline 125
//     and a click that ends the result;
//   - every click is the scene's own item under its path, raised as its button raises it and
//     handed to the view by the game's event hub;
//   - every 5004 the client sends is the script's expected record byte for byte and none is off
//     the script.
// The run fails on an error log line it does not expect; any wait fails past its frame budget.
// The animator's internal calls are stand-ins (not bound in the player yet); the scene shows
// the top view, whose plays are laid out at once.
#include <math.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "Game/Common/CardMesh.h"
#include "Game/Common/GameRoot.h"
#include "Game/Session/ItemList.h"
#include "Game/Common/MeshUVGrid.h"
#include "Game/Session/SeatView.h"
#include "Game/Common/UiItem.h"
#include "Game/Games/CardGame4/CardGame4HandCard.h"
#include "Game/Games/CardGame4/CardGame4Rules.h"
#include "Game/Games/CardGame4/CardGame4Texts.h"
#include "Game/Games/CardGame4/CardGame4View.h"
#include "Game/Games/CardGame4/Tests/Support/ClimbingRoundScript.h"
#include "Game/Lobby/PlatformBridge.h"
#include "Game/Session/PlayerInfo.h"
#include "Game/Common/TextLabel.h"
#include "Game/Session/Room/RoomPanels.h"
#include "Game/Session/Room/RoomRules.h"
#include "Game/Session/Room/RoomSession.h"
#include "Game/Requests/RequestApi.h"
#include "Game/Session/MessageRouter.h"
#include "Game/Session/Pack/PackRecords.h"
#include "Game/Session/Room/SessionController.h"
#include "Game/Session/SocketClient.h"
#include "Game/Tests/Scenarios/GameScenarioSupport.h"
#include "Game/Tests/Scenarios/HallScene.h"
#include "Game/Session/SeatViewGroup.h"
#include "Managed/Api/Animation/Animator.h"
#include "Managed/Api/Application/Application.h"
#include "Managed/Api/Components/Components.h"
#include "Managed/Api/Physics/Physics.h"
#include "Managed/Api/Scenes/SceneManager.h"
#include "Managed/Api/Rendering/Mesh.h"
#include "Managed/UI/UICommon.h"
#include "Managed/UI/Widgets/Image.h"
#include "Managed/UI/Widgets/InputField.h"
#include "Managed/UI/Widgets/Text.h"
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
    namespace round = climbing_round_script;
    namespace vt = game::cardgame4::view_texts;
    using game::cardgame4::CardGame4HandCard;
    using game::cardgame4::CardGame4Rules;
    using game::cardgame4::CardGame4View;
    using MorvaEngine::Vector3;

    constexpr int32_t kClimbTableState = 4;  // the router hands table texts over in this player state
    constexpr int32_t kClimbSlots = 15;
    constexpr int64_t kClimbCoins = 5000;
    constexpr int32_t kClimbDeckFaces = 54;  // a pack's faces: a card's face is its id mod 54
    constexpr const char* kClimbScene = "10008";  // the climbing rooms' kind 8 + 10000
    constexpr const char* kClimbCameraPath = "TableCamera";
    constexpr const char* kClimbPlayKey = "Buttons/Turn/climb_play";
    constexpr const char* kClimbAutoOnKey = "Buttons/climb_auto_on";
    constexpr const char* kClimbLevelError = "The player's level index is not valid: ";  // one per coin change

    // The error lines this run makes on purpose: the view logs the seated flag and the hand's
    // layout and the dealer draw at error level; the player has no panel prefix for the seat
    // group's prefab and the content no sound clips; the landed session code logs the player's
    // level index and the connection's close.
    constexpr const char* kClimbExpectedErrors[] = { vt::kSeatedLog,
                                                     vt::kDrawLog,
                                                     "CardGame4: laying out my hand",
                                                     "TableViewBase: no seat group",
                                                     "AssetLoader: no asset",
                                                     "GameSound: no sound clip",
                                                     kClimbLevelError,
                                                     "Closing the game connection; lost: False",
                                                     "GameRoot: disconnected, state " };

    DataFolderOptions ClimbOptions()
    {
        DataFolderOptions options = game_scenario::TableFolder({
            { "", game::kGameImage, { "SessionController", "UiItem", "ItemList", "SeatView", "TextLabel", "TextLabelSprites", "CardMesh", "MeshUVGrid" } },
            { "CardGame4", game::kGameImage, { "CardGame4View", "CardGame4HandCard" } },
            { "MorvaEngine.UI", MorvaEngine::UI::kUiImage, { "Text", "Image", "Selectable", "InputField" } }
        });
        // The build makes the view, whose constructor asks for hashes.
        game_scenario::InstallAnimatorStandIns();
        // The client's content: the table is its scene "10008", loaded by the run.
        options.contentFolder = DefaultContentFolder();
        options.contentFirstScene = false;
        return options;
    }

    // [SECTION] The table scene
    // The content's table scene, loaded next to level 0 as the screen loader loads it; its
    // root once it is there (null past the frame budget). As it wakes, the view makes the
    // rules and its card pool and binds the scene's objects; it starts on the next frame.
    GameObjectRef LoadClimbScene()
    {
        MorvaEngine::SceneManagement::SceneManager::LoadSceneAsync(game_scenario::Text(kClimbScene), MorvaEngine::SceneManagement::LoadSceneMode::Additive);
        GameObjectRef root;
        game_scenario::Until([&] {
            root = game_scenario::FindPath(kClimbScene);
            return root.Get() != nullptr;
        });
        return root;
    }

    GameObjectRef ClimbObject(const std::string& path) { return game_scenario::FindPath(std::string(kClimbScene) + "/" + path); }

    struct ClimbScene
    {
        GameObjectRef root;
        Ref<CardGame4View> view;

        GameObjectRef Object(const std::string& name, bool active = false) { return game_scenario::NamedObject(name, root, active); }
        CardGame4View::Objects Objects(const std::string& name, int32_t n = 5)
        {
            CardGame4View::Objects row = Array<GameObjectRef>::New(n);
            for (int32_t i = 0; i < n; ++i)
                row->at(i) = Object(name + std::to_string(i));
            return row;
        }

        // The seat group the view loads from its prefab by the platform's panel prefix, which
        // this player lacks: the dealer draw flies to its seats.
        void AddSeatGroup()
        {
            view->seatGroup = quorax::New<game::SeatViewGroup>();
            view->seatGroup->Views = Array<Ref<game::SeatView>>::New(5);
            for (int32_t r = 0; r < 5; ++r)
            {
                view->seatGroup->Views->at(r) = Object("Seat" + std::to_string(r), true)->AddComponent<game::SeatView>();
                view->seatGroup->Views->at(r)->get_transform()->set_position(Vector3(100.0f * (float)r, 0.0f, 0.0f));
            }
        }
    };

    // The scene's objects: static storage is a root for the collector.
    ClimbScene& TheClimbScene()
    {
        static ClimbScene scene;
        return scene;
    }

    // A click on the item at that path below the root, as its button raises it (the hub hands
    // it to the view); false when there is no such item.
    bool ClimbClick(const std::string& path)
    {
        GameObjectRef go = ClimbObject(path);
        Ref<game::UiItem> item = go.Get() != nullptr ? go->GetComponent<game::UiItem>() : Ref<game::UiItem>();
        if (item.Get() == nullptr)
        {
            scenario::Print("no clickable item", { path });
            return false;
        }
        item->OnChannel1(nullptr);
        return true;
    }

    // The hand card a ray from the table camera through the world point (x, y) hits first (an
    // orthographic camera's ray runs along its forward axis); null when it hits no hand card.
    Ref<CardGame4HandCard> ClimbCardAt(float x, float y)
    {
        GameObjectRef cameraObject = ClimbObject(kClimbCameraPath);
        if (cameraObject.Get() == nullptr)
            return nullptr;
        const Vector3 from = cameraObject->get_transform()->get_position();
        MorvaEngine::RaycastHit hit {};
        if (!MorvaEngine::Physics::Raycast(Vector3(x, y, from.z), Vector3(0.0f, 0.0f, 1.0f), hit, INFINITY, MorvaEngine::Physics::DefaultRaycastLayers))
            return nullptr;
        return hit.get_collider()->get_gameObject()->GetComponent<CardGame4HandCard>();
    }

    // A touch on the card: the ray through its middle picks the card there (the card or a later
    // one of its group, which stands nearer) and the view takes it as a touch.
    Ref<CardGame4HandCard> ClimbTouch(const Ref<CardGame4HandCard>& card)
    {
        const Vector3 at = card->get_transform()->get_position();
        Ref<CardGame4HandCard> picked = ClimbCardAt(at.x, at.y);
        if (picked.Get() == nullptr)
        {
            scenario::Print("no hand card under the touch", { std::to_string(at.x), std::to_string(at.y) });
            return nullptr;
        }
        TheClimbScene().view->OnCardTouched(picked);
        return picked;
    }

    size_t ClimbSent(const loopback::LoopbackGameServer& server) { return game_scenario::SentCount(server, round::kTableText); }

    bool ClimbShown(const GameObjectRef& go) { return go.Get() != nullptr && go->get_activeSelf(); }

    // [SECTION] The round
    void PlayClimbingRound(const std::string& bundle, int argc, char** argv)
    {
        game_scenario::InstallAnimatorStandIns();  // before the scene makes the view
        // A screen of the layout's size: the scene's chat input reads it.
        constexpr int kClimbScreenWidth = 1280, kClimbScreenHeight = 720;
        scenario::StartPlayerOnScreen(bundle, argc, argv, kClimbScreenWidth, kClimbScreenHeight);
        // Sprites by name come from the build's resources, as the launch scene sets it.
        game_scenario::UseResourcesMode();
        game_scenario::CaptureErrorLines();
        scenario::Frame(game_scenario::kFrame);
        CHECK(game::GameRoot::get_Instance().Get() != nullptr);

        // The game server: the table entry's scripts, then the kept round.
        loopback::TableScript script;
        CHECK(game_scenario::ReadKeptScript(std::string(CARDGAME4_FIXTURE_DIR) + "/" + round::kFile, &script));
        loopback::ServerOptions serverOptions;
        serverOptions.maxSeconds = 120;
        loopback::LoopbackGameServer server(serverOptions);
        CHECK(game_scenario::ServeTableScript(server, script, "s-4", round::kGameId));

        // Four players at a coin table, I am seat 1.
        Ref<game::RequestApi> api = game::RequestApi::get_Instance();
        game_scenario::SeatPlayers(round::kPlayers, round::kMySeat - 1, kClimbTableState, [](const Ref<game::PlayerInfo>& p, int32_t i) {
            p->PlayerId = 100 + i;
            p->Nickname = game_scenario::Text("player" + std::to_string(i));
            p->set_Coins(kClimbCoins);
        });
        api->myPlayer->Slots = Array<int32_t>::New(4);  // the round's end reads one
        GameObjectRef services = game_scenario::NamedObject("Services", nullptr);
        game::SessionController::Instance = services->AddComponent<game::SessionController>();
        const char* roomRun = getenv("MORVA_CLIMBING_ROOM");
        const bool room = roomRun != nullptr && std::string(roomRun) == "1";
        if (room)
        {
            // Seated in a room whose option text is its number; the round's end refreshes its
            // status item.
            game::SessionController::Instance->set_IsSeated(true);
            Ref<game::RoomInfo> info = quorax::New<game::RoomInfo>();
            info->RoomNumber = game_scenario::Text(round::kRoomOptions);
            info->Rules = quorax::New<game::RoomRule>();
            game::RoomSession::get_Instance()->CurrentRoom = info;
            Ref<game::RoomStatusItem> status = game_scenario::NamedObject("RoomStatus", nullptr)->AddComponent<game::RoomStatusItem>();
            status->InRoomGroup = game_scenario::NamedObject("InRoom", nullptr);
            status->CardText = game_scenario::NamedObject("CardText", nullptr)->AddComponent<MorvaEngine::UI::Text>();
            game::SessionController::Instance->RoomStatusItem = status;
        }

        // The table scene, loaded: woken (the rules made, the card pool made, the scene's
        // objects bound), then started by the engine.
        ClimbScene& scene = TheClimbScene();
        scene.root = LoadClimbScene();
        CHECK(scene.root.Get() != nullptr);
        if (scene.root.Get() == nullptr)
            return;
        scene.view = scene.root->GetComponent<CardGame4View>();
        CHECK(scene.view.Get() != nullptr);
        if (scene.view.Get() == nullptr)
            return;
        Ref<CardGame4View> view = scene.view;
        scene.AddSeatGroup();
        // The seat list is the content's prefab, under the result canvas.
        CHECK(view->seatList.Get() != nullptr && view->seatList->get_Count() == CardGame4View::kSeats);
        Ref<CardGame4Rules> rules = CardGame4Rules::get_Current();
        CHECK(rules.Get() != nullptr && rules->get_View().Get() == view.Get());
        if (rules.Get() == nullptr)
            return;
        CHECK(view->cardPool.Get() != nullptr && view->cardPool->get_Length() == CardGame4View::kPoolCards);
        CHECK(rules->handCards->get_Length() == CardGame4View::kPoolCards);
        // Every pooled card can be picked: its collider came with the prefab.
        int32_t colliders = 0;
        for (int32_t i = 0; i < rules->handCards->get_Length(); ++i)
            colliders += rules->handCards->at(i)->get_gameObject()->GetComponent<MorvaEngine::Collider>().Get() != nullptr ? 1 : 0;
        CHECK(colliders == CardGame4View::kPoolCards);
        CHECK(rules->playedCardSlots.Get() != nullptr && rules->playedCardSlots->at(0)->get_Length() == kClimbSlots);
        scenario::Frame(game_scenario::kFrame);
        CHECK(api->tableView.Get() == static_cast<game::TableViewBase*>(view.Get()));

        Ref<game::SocketClient> client = game::SocketClient::get_Instance();
        client->BinaryFrames = true;
        game::MessageRouter::Install();
        client->Connect();
        CHECK(client->get_IsConnected());

        // The dealing snapshot: my hand laid out, the dealer draw for my seat.
        CHECK(game_scenario::Until([&] { return rules->state.turnMode == 1 && ClimbShown(view->drawCard->get_gameObject()); }));
        int32_t inHand = 0;
        for (int32_t i = 0; i < rules->handCards->get_Length(); ++i)
            inHand += ClimbShown(rules->handCards->at(i)->get_gameObject()) ? 1 : 0;
        CHECK(inHand == 3);
        // Each shown card's face mesh is on its face's cell (face = id mod 54, its index face - 1).
        for (int32_t i = 0; i < inHand; ++i)
        {
            Ref<CardGame4HandCard> card = rules->handCards->at(i);
            Ref<game::CardMesh> mesh = card->get_gameObject()->GetComponentInChildren<game::CardMesh>(true);
            CHECK(mesh.Get() != nullptr);
            if (mesh.Get() == nullptr)
                continue;
            const int32_t face = (card->cardId - 1) % kClimbDeckFaces + 1;
            CHECK(mesh->get_Row() * game::CardMesh::kGridColumns + mesh->get_Column() == game::CardIndex::ToGrid16(face - 1));
        }
        game_scenario::Frames(3.2f);
        // The flight's end (a tween completion in the scene; no tween runs the flight here).
        view->DealerDrawDone(round::kMySeat);
        CHECK(rules->state.turnMode == 0);
        CHECK(ClimbShown(view->playButtons->get_gameObject()));

        // My fives: one touched raises its group, the play key sends them.
        Ref<CardGame4HandCard> five;
        for (int32_t i = 0; i < 3 && five.Get() == nullptr; ++i)
            if (rules->handCards->at(i)->groupRank == round::kFive)
                five = rules->handCards->at(i);
        CHECK(five.Get() != nullptr);
        if (five.Get() == nullptr)
            return;
        Ref<CardGame4HandCard> picked = ClimbTouch(five);
        CHECK(picked.Get() != nullptr && picked->groupRank == round::kFive);
        int32_t raised = 0;
        for (int32_t i = 0; i < 3; ++i)
            raised += rules->handCards->at(i)->selected == 1 ? 1 : 0;
        CHECK(raised == 2);
        CHECK(ClimbShown(ClimbObject(kClimbPlayKey)));
        CHECK(ClimbClick(kClimbPlayKey));
        CHECK(game_scenario::Until([&] { return ClimbSent(server) == 1; }));

        // Seat 2's bomb and seat 3's fifteen eights land in their rows; my nine cannot beat them:
        // the pass a second later.
        CHECK(game_scenario::Until([&] { return rules->state.lead.count == round::kLongCount; }));
        CHECK(game_scenario::Until([&] {
            for (int32_t k = 0; k < kClimbSlots; ++k)
                if (!ClimbShown(view->playSlotsSeat2->at(k)->get_gameObject()))
                    return false;
            return true;
        }));
        for (int32_t k = 0; k < kClimbSlots; ++k)  // the bomb: four cards from column 7
            CHECK(ClimbShown(view->playSlotsSeat1->at(k)->get_gameObject()) == (k >= 7 && k < 7 + round::kBombCount));
        CHECK(ClimbSent(server) == 1);
        CHECK(game_scenario::Until([&] { return ClimbSent(server) == 2; }));

        // My free lead: auto-play on plays the nine at the next tick; seated it refuses, and the
        // nine is touched and played.
        CHECK(game_scenario::Until([&] { return rules->state.lead.count == 0 && rules->state.play.seat == round::kPassSeat; }));
        CHECK(ClimbClick(kClimbAutoOnKey));
        CHECK(rules->autoPlaying == !room);
        if (room)
        {
            Ref<CardGame4HandCard> nine = rules->handCards->at(0);
            CHECK(nine->cardId == round::kNineId);
            CHECK(ClimbTouch(nine).Get() == nine.Get());
            CHECK(nine->selected == 1);
            CHECK(ClimbClick(kClimbPlayKey));
        }
        CHECK(game_scenario::Until([&] { return ClimbSent(server) == 3; }));

        // The settlement and the round's end: the result shown.
        CHECK(game_scenario::Until([&] { return rules->settlementShown; }));
        CHECK(ClimbShown(view->winMark) && !ClimbShown(view->loseMark));
        CHECK(ClimbShown(view->settlePanel));
        CHECK(!rules->autoPlaying);  // I have no cards left
        // Seat 4's joker pair in its row from column 8, on the jokers' cells of the card faces
        // (the small joker's and the big one's, the 14th and 15th of the first row).
        for (int32_t k : { 8, 9 })
            CHECK(ClimbShown(view->playSlotsSeat3->at(k)->get_gameObject()));
        constexpr int32_t kSmallJokerCell = 13, kBigJokerCell = 14;
        auto face = [&](int32_t k) {
            Ref<game::CardMesh> slot = view->playSlotsSeat3->at(k);
            return slot->get_Row() * game::CardMesh::kGridColumns + slot->get_Column();
        };
        CHECK(face(8) == kSmallJokerCell && face(9) == kBigJokerCell);
        if (face(8) != kSmallJokerCell || face(9) != kBigJokerCell)
            scenario::Print("joker faces", { std::to_string(face(8)), std::to_string(face(9)) });
        if (room)
        {
            // The room lines over the baseline: my 60 points and a tally three above the rest.
            CHECK(rules->baseline == round::kRoomBaseline);
            CHECK(rules->roomResults->at(0)->total == 60 + 90 - round::kRoomBaseline);
            CHECK(rules->roomResults->at(1)->total == 20 - 30 - round::kRoomBaseline);
            CHECK(rules->state.phase == CardGame4Rules::kWaiting);
            // Any click ends the result: the automatic-play key's.
            CHECK(ClimbClick(kClimbAutoOnKey));
            CHECK(!rules->settlementShown);
        }
        else
        {
            CHECK(rules->state.phase == CardGame4Rules::kSettlement);
            CHECK(rules->coinResults->at(0)->total >= 0);
            for (int32_t i = 0; i < round::kPlayers; ++i)
                CHECK(rules->state.scored->at(i) == 1);
            CHECK(game_scenario::Until([&] { return rules->countdownRunning; }));
            CHECK(game_scenario::Until([&] { return !rules->settlementShown && rules->state.phase == CardGame4Rules::kWaiting; }));
            // Each seat's coin change went to its player record once (the records have no level here).
            size_t changes = 0;
            for (const std::string& line : game_scenario::ErrorLines())
                changes += line.find(kClimbLevelError) != std::string::npos ? 1 : 0;
            CHECK(changes == (size_t)round::kPlayers);
        }
        CHECK(!ClimbShown(view->settlePanel));

        // The client's records, byte for byte, and none off the script.
        const std::vector<std::string> off = loopback::CheckExpected(script, server.Frames());
        CHECK(off.empty());
        if (!off.empty())
            scenario::Print("client records off the script", off);
        CHECK(ClimbSent(server) == script.expected.size());

        // The table goes: the view is no longer the table view.
        MorvaEngine::Object::Destroy(scene.root);
        scenario::Frame(game_scenario::kFrame);
        CHECK(api->tableView.Get() == nullptr);
        scene = ClimbScene();
        game_scenario::EndTableRun(client, server, kClimbExpectedErrors);
        game::RoomSession::get_Instance()->CurrentRoom = nullptr;
    }
}

int main(int argc, char** argv)
{
    return scenario::Run(argc, argv, { "morva_climbing_round", &ClimbOptions, [](const std::string& b, int c, char** v) { try { PlayClimbingRound(b, c, v); } catch (const QuoraxExceptionWrapper& w) { printf("DEBUGEXC %s\n", Utf8(w.Exception()->ToString()).c_str()); throw; } }, "climbing round scenario passed" });
}
