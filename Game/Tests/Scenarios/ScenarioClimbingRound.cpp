// The climbing table, one whole round in the headless player (one frame = 1/30 s on the
// virtual clock) against the loopback game server playing the kept table script
// (Game/Games/CardGame4/Tests/Fixtures/round.tablescript, its generator
// Game/Games/CardGame4/Tests/Support/ClimbingRoundScript.h):
//   - the data folder (Tools/DataFolderBuilder): "level0" holds the game's root and the table's
//     root, stored inactive, with its CardGame4View; the round wires the view's scene references
//     from code and wakes it: Awake makes the rules and starts the tick; the table set-up's
//     by-name steps make the card pool and bind the rules; Start makes the view the table view;
//   - four players, I am seat 1, at a coin table (the default run) or seated in a room with the
//     options "100000011" (MORVA_CLIMBING_ROOM=1, the second test): the dealing snapshot with
//     the dealer draw (20 faces, the chosen card, then the flight, whose tween completion the
//     driver calls); my fives touched and played by the play key; seat 2's bomb and seat 3's
//     fifteen eights drawn in their rows (the fifteen on columns 0-14) and my pass a second
//     later; my free lead filled by auto-play at the coin table, by a touch and the play key in
//     the room (where auto-play refuses); the settlement with seat 4's joker pair in its row: the
//     coin lines, each seat's coin
//     change applied once, the win mark and the 14-tick countdown into the next deal's reset;
//     in the room the room lines over the baseline 125 and a click that ends the result;
//   - every 5004 the client sends is the script's expected record byte for byte and none is off
//     the script.
// The run fails on an error log line it does not expect; any wait fails past its frame budget.
// The animator's internal calls are stand-ins (not bound in the player yet), and the hand cards
// carry no collider (the box collider has not landed): the driver touches them directly.
#include <stdlib.h>

#include <string>
#include <vector>

#include "Game/Common/CardMesh.h"
#include "Game/Common/GameRoot.h"
#include "Game/Common/ItemList.h"
#include "Game/Common/MeshUVGrid.h"
#include "Game/Common/SeatView.h"
#include "Game/Common/UiItem.h"
#include "Game/Games/CardGame4/CardGame4HandCard.h"
#include "Game/Games/CardGame4/CardGame4Rules.h"
#include "Game/Games/CardGame4/CardGame4Texts.h"
#include "Game/Games/CardGame4/CardGame4View.h"
#include "Game/Games/CardGame4/Tests/Support/ClimbingRoundScript.h"
#include "Game/Lobby/PlatformBridge.h"
#include "Game/Lobby/PlayerInfo.h"
#include "Game/Lobby/TextLabel.h"
#include "Game/Session/Room/RoomPanels.h"
#include "Game/Session/Room/RoomRules.h"
#include "Game/Session/Room/RoomSession.h"
#include "Game/Requests/RequestApi.h"
#include "Game/Session/MessageRouter.h"
#include "Game/Session/Pack/PackRecords.h"
#include "Game/Session/Room/SessionController.h"
#include "Game/Session/SocketClient.h"
#include "Game/Tests/Scenarios/GameScenarioSupport.h"
#include "Game/UI/SeatViewGroup.h"
#include "Managed/Api/Animation/Animator.h"
#include "Managed/Api/Application/Application.h"
#include "Managed/Api/Components/Components.h"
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
    constexpr int32_t kClimbAtlasColumns = 13, kClimbAtlasRows = 5, kClimbCellPixels = 10;
    constexpr int64_t kClimbCoins = 5000;
    constexpr const char* kClimbTableRoot = "ClimbingTable";  // in "level0", with the view
    constexpr int kClimbViewScript = 8;                       // its index in the data folder's scripts
    constexpr const char* kClimbLevelError = "The player's level index is not valid: ";  // one per coin change

    // The error lines this run makes on purpose: the view logs the seated flag and the hand's
    // layout and the dealer draw at error level; the data folder has no seat group, seat list,
// sound clips or label sprites; the
    // landed session code logs the player's level index and the connection's close.
    constexpr const char* kClimbExpectedErrors[] = { vt::kSeatedLog,
                                                     "TextLabel: no character sprites",
                                                     vt::kDrawLog,
                                                     "CardGame4: laying out my hand",
                                                     vt::kNoSeatList,
                                                     "TableViewBase: no seat group",
                                                     "AssetLoader: no asset",
                                                     "GameSound: no sound clip",
                                                     kClimbLevelError,
                                                     "Closing the game connection; lost: False",
                                                     "GameRoot: disconnected, state " };

    DataFolderOptions ClimbOptions()
    {
        DataFolderOptions options = game_scenario::TableFolder({
            { "", game::kGameImage, { "SessionController", "UiItem", "ItemList", "SeatView", "TextLabel", "CardMesh", "MeshUVGrid" } },
            { "CardGame4", game::kGameImage, { "CardGame4View", "CardGame4HandCard" } },
            { "MorvaEngine.UI", MorvaEngine::UI::kUiImage, { "Text", "InputField" } }
        });
        static_assert(kClimbViewScript == 8, "the view's script follows the root's and the seven shared ones");
        game_scenario::AddInactiveTable(options, kClimbTableRoot, kClimbViewScript);
        return options;
    }

    // [SECTION] The table scene
    struct ClimbScene
    {
        GameObjectRef root;
        Ref<CardGame4View> view;
        Ref<game::MeshUVGrid> atlas;

        GameObjectRef Object(const std::string& name, bool active = false) { return game_scenario::NamedObject(name, root, active); }
        Ref<game::CardMesh> Card(const std::string& name)
        {
            GameObjectRef go = Object(name);
            Ref<MorvaEngine::MeshFilter> filter = quorax::Cast<MorvaEngine::MeshFilter>(go->AddComponent(quorax::TypeOf<MorvaEngine::MeshFilter>()));
            filter->set_mesh(game_scenario::QuadMesh(false));
            Ref<game::CardMesh> card = go->AddComponent<game::CardMesh>();
            card->atlas = atlas;
            return card;
        }
        CardGame4View::MeshRow Cards(const std::string& name)
        {
            CardGame4View::MeshRow row = Array<Ref<game::CardMesh>>::New(kClimbSlots);
            for (int32_t i = 0; i < kClimbSlots; ++i)
            {
                row->at(i) = Card(name + std::to_string(i));
                row->at(i)->get_transform()->set_localPosition(Vector3((float)i, 1.0f, 0.5f));
            }
            return row;
        }
        CardGame4View::Objects Objects(const std::string& name, int32_t n = 5)
        {
            CardGame4View::Objects row = Array<GameObjectRef>::New(n);
            for (int32_t i = 0; i < n; ++i)
                row->at(i) = Object(name + std::to_string(i));
            return row;
        }
        CardGame4View::Objects Labels(const std::string& name)
        {
            CardGame4View::Objects row = Objects(name);
            for (int32_t i = 0; i < row->get_Length(); ++i)
                row->at(i)->AddComponent<game::TextLabel>();
            return row;
        }
        Ref<MorvaEngine::Animator> Animated(const std::string& name)
        {
            return quorax::Cast<MorvaEngine::Animator>(Object(name)->AddComponent(quorax::TypeOf<MorvaEngine::Animator>()));
        }
        // A clickable item of that action name.
        Ref<game::UiItem> Item(const char* name, const char* state = "0")
        {
            Ref<game::UiItem> item = Object(name)->AddComponent<game::UiItem>();
            item->actionName = game_scenario::Text(name);
            item->stateText = game_scenario::Text(state);
            return item;
        }

        // The references of the view that "level0" holds on root.
        static ClimbScene Build(const GameObjectRef& root)
        {
            ClimbScene scene;
            scene.root = root;
            scene.atlas = game_scenario::CardAtlas(kClimbAtlasColumns, kClimbAtlasRows, kClimbCellPixels);

            Ref<CardGame4View> v = scene.view = root->GetComponent<CardGame4View>();
            if (v.Get() == nullptr)
                return scene;
            // The pooled card (without its collider: the box collider has not landed).
            GameObjectRef prefab = game_scenario::NamedObject("HandCard", nullptr);
            prefab->AddComponent<CardGame4HandCard>();
            v->cardPrefab = prefab;
            v->cardPoolParent = scene.Object("Pool", true)->get_transform();
            v->drawCard = scene.Card("DrawCard");
            CardGame4View::MeshRow* shown[] = { &v->shownCardsSeat0, &v->shownCardsSeat1, &v->shownCardsSeat2, &v->shownCardsSeat3, &v->shownCardsSeat4 };
            CardGame4View::MeshRow* slots[] = { &v->playSlotsSeat0, &v->playSlotsSeat1, &v->playSlotsSeat2, &v->playSlotsSeat3, &v->playSlotsSeat4 };
            v->throwAnimators = Array<Ref<MorvaEngine::Animator>>::New(5);
            for (int32_t r = 0; r < 5; ++r)
            {
                *shown[r] = scene.Cards("FaceUp" + std::to_string(r) + "_");
                *slots[r] = scene.Cards("Slot" + std::to_string(r) + "_");
                v->throwAnimators->at(r) = scene.Animated("Throw" + std::to_string(r));
            }
            v->seatEffectObjects = scene.Objects("SeatEffect");
            for (int32_t r = 0; r < 5; ++r)
                v->seatEffectObjects->at(r)->AddComponent(quorax::TypeOf<MorvaEngine::Animator>());
            v->winMark = scene.Object("Win");
            v->loseMark = scene.Object("Lose");
            v->cardsLeftLabels = scene.Labels("CardsLeft");
            v->cardsLeftAlerts = scene.Objects("Alert");
            v->readyMarks = scene.Objects("Ready");
            v->playButtons = scene.Object("PlayButtons")->get_transform();
            v->passMarks = scene.Objects("Pass");
            v->readyPanel = scene.Object("ReadyPanel");
            v->rankBadges = scene.Labels("Rank");
            v->seatFrames = Array<Ref<MorvaEngine::Component>>::New(5);
            for (int32_t r = 0; r < 5; ++r)
                v->seatFrames->at(r) = scene.Object("Frame" + std::to_string(r))->get_transform();
            v->effectIcons = scene.Objects("EffectIcon");
            v->handEffects1 = scene.Objects("Kind1_");
            v->handEffects2 = scene.Objects("Kind2_");
            v->handEffects3 = scene.Objects("Kind3_");
            v->handEffects4 = scene.Objects("Kind4_");
            v->seatStateMarks = scene.Objects("StateMark");
            v->settlePanel = scene.Object("SettlePanel");
            v->countdownLabel = scene.Object("Countdown")->AddComponent<game::TextLabel>();
            v->resultPanel = scene.Object("ResultPanel");
            game_scenario::NamedObject("ResultText", v->resultPanel, true)->AddComponent<game::TextLabel>();
            v->settleButton = scene.Object("Settle")->get_transform();
            v->autoPlayOverlay = scene.Object("AutoPlay");
            v->chatInput = scene.Object("ChatInput")->AddComponent<MorvaEngine::UI::InputField>();
            // The seat group the base loads from its prefab (which this data folder lacks): the
            // dealer draw flies to its seats.
            v->seatGroup = quorax::New<game::SeatViewGroup>();
            v->seatGroup->Views = Array<Ref<game::SeatView>>::New(5);
            for (int32_t r = 0; r < 5; ++r)
            {
                v->seatGroup->Views->at(r) = scene.Object("Seat" + std::to_string(r), true)->AddComponent<game::SeatView>();
                v->seatGroup->Views->at(r)->get_transform()->set_position(Vector3(100.0f * (float)r, 0.0f, 0.0f));
            }
            return scene;
        }

        // The seat list the view loads from its prefab (which this data folder lacks).
        Ref<game::ItemList> SeatList()
        {
            Ref<game::ItemList> list = Object("SeatList", true)->AddComponent<game::ItemList>();
            list->items = Array<Ref<game::SeatView>>::New(5);
            for (int32_t i = 0; i < 5; ++i)
            {
                list->items->at(i) = Object("SeatListItem" + std::to_string(i), true)->AddComponent<game::SeatView>();
                list->items->at(i)->objects = Objects("SeatListChild" + std::to_string(i) + "_", 1);
            }
            return list;
        }
    };

    // The scene's objects: static storage is a root for the collector.
    ClimbScene& TheClimbScene()
    {
        static ClimbScene scene;
        return scene;
    }

    size_t ClimbSent(const loopback::LoopbackGameServer& server) { return game_scenario::SentCount(server, round::kTableText); }

    bool ClimbShown(const GameObjectRef& go) { return go.Get() != nullptr && go->get_activeSelf(); }

    // [SECTION] The round
    void PlayClimbingRound(const std::string& bundle, int argc, char** argv)
    {
        game_scenario::InstallAnimatorStandIns();  // before "level0" makes the view
        scenario::StartPlayer(bundle, argc, argv);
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

        // The table scene: the data folder's root and view, its references wired, woken; the
        // table set-up's steps; the first frame starts it.
        GameObject* tableRoot = scenario::FindGameObject(kClimbTableRoot);
        CHECK(tableRoot != nullptr && !tableRoot->IsSelfActive());
        if (tableRoot == nullptr)
            return;
        ClimbScene& scene = TheClimbScene();
        scene = ClimbScene::Build(GameObjectRef::FromObject(reinterpret_cast<QuoraxObject*>(GetOrCreateManagedWrapper(tableRoot))));
        CHECK(scene.view.Get() != nullptr);
        if (scene.view.Get() == nullptr)
            return;
        Ref<CardGame4View> view = scene.view;
        scene.root->SetActive(true);
        view->seatList = scene.SeatList();
        CHECK(view->AllocCardPool()->get_Length() == CardGame4View::kPoolCards);
        view->CreateCardPool();
        Ref<CardGame4Rules> rules = view->BindRules();
        CHECK(rules.Get() != nullptr && rules.Get() == CardGame4Rules::get_Current().Get());
        if (rules.Get() == nullptr)
            return;
        scenario::Frame(game_scenario::kFrame);
        CHECK(api->tableView.Get() == static_cast<game::TableViewBase*>(view.Get()));
        CHECK(rules->handCards->get_Length() == CardGame4View::kPoolCards);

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
        view->OnCardTouched(five);
        int32_t raised = 0;
        for (int32_t i = 0; i < 3; ++i)
            raised += rules->handCards->at(i)->selected == 1 ? 1 : 0;
        CHECK(raised == 2);
        view->OnClick(scene.Item(vt::kClickNames[CardGame4View::kClickPlay]), nullptr);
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
        view->OnClick(scene.Item(vt::kClickNames[CardGame4View::kClickAutoOn]), nullptr);
        CHECK(rules->autoPlaying == !room);
        if (room)
        {
            Ref<CardGame4HandCard> nine = rules->handCards->at(0);
            CHECK(nine->cardId == round::kNineId);
            view->OnCardTouched(nine);
            CHECK(nine->selected == 1);
            view->OnClick(scene.Item(vt::kClickNames[CardGame4View::kClickPlay]), nullptr);
        }
        CHECK(game_scenario::Until([&] { return ClimbSent(server) == 3; }));

        // The settlement and the round's end: the result shown.
        CHECK(game_scenario::Until([&] { return rules->settlementShown; }));
        CHECK(ClimbShown(view->winMark) && !ClimbShown(view->loseMark));
        CHECK(ClimbShown(view->settlePanel));
        CHECK(!rules->autoPlaying);  // I have no cards left
        // Seat 4's joker pair in its row from column 8, the big joker's face read as 54.
        for (int32_t k : { 8, 9 })
            CHECK(ClimbShown(view->playSlotsSeat3->at(k)->get_gameObject()));
        auto face = [&](int32_t k) {
            Ref<game::CardMesh> slot = view->playSlotsSeat3->at(k);
            return slot->get_Row() * game::CardMesh::kSuitColumns + slot->get_Column() + 1;
        };
        CHECK(face(8) == 53 && face(9) == 54);
        if (face(8) != 53 || face(9) != 54)
            scenario::Print("joker faces", { std::to_string(face(8)), std::to_string(face(9)) });
        if (room)
        {
            // The room lines over the baseline: my 60 points and a tally three above the rest.
            CHECK(rules->baseline == round::kRoomBaseline);
            CHECK(rules->roomResults->at(0)->total == 60 + 90 - round::kRoomBaseline);
            CHECK(rules->roomResults->at(1)->total == 20 - 30 - round::kRoomBaseline);
            CHECK(rules->state.phase == CardGame4Rules::kWaiting);
            // Any click ends the result.
            view->OnClick(scene.Item(vt::kClickNames[CardGame4View::kClickNothing]), nullptr);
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
