// Card table game 5, one whole round in the headless player (one frame = 1/30 s on the virtual
// clock) against the loopback game server playing the kept table script
// (Game/Games/CardGame5/Tests/Fixtures/round.tablescript):
//   - the data folder (Tools/DataFolderBuilder): "level0" holds the game's root and the table's
//     root, stored inactive, with its Game5TableView; the script assets of the table's
//     components. The round wires the view's scene references from code under that root (as
//     card game 1's scenario builds its table scene) and activates it: the view's Awake makes
//     the rules, clones the 88 hand cards from the prefab, binds the rules and starts the
//     one-second tick; its Start makes the view the table view;
//   - the client connects, the table entry's scripts answer, the router hands the table texts to
//     the rules through the view;
//   - the seat record brings the deal, my turn and the first-player draw (20 faces, then the
//     deal's face); the nine picked and played, seat 4's ten; the delayed pass after 1 s; seat
//     2's fours and the hint's fives raised by a click and played; a typed chat and a phrase;
//     automatic play on and off; the round's end with the coin result, the result panel, the
//     14-second countdown on the view's tick and the next deal's reset;
//   - every 5004 the client sends is the script's expected record byte for byte and none is off
//     the script; the chat and the phrase read back as the table requests 5030.
// The run fails on an error log line it does not expect; any wait fails past its frame budget.
// The animator's internal calls are stand-ins (not bound in the player yet), and the hand cards
// carry no collider (the box collider has not landed): the driver clicks them directly.
#include <map>
#include <string>
#include <vector>

#include "Game/Common/CardMesh.h"
#include "Game/Common/GameRoot.h"
#include "Game/Common/ItemList.h"
#include "Game/Common/MeshUVGrid.h"
#include "Game/Common/SeatView.h"
#include "Game/Common/TableItem.h"
#include "Game/Common/UiItem.h"
#include "Game/Games/CardGame5/Game5Rules.h"
#include "Game/Games/CardGame5/Game5TableView.h"
#include "Game/Games/CardGame5/HandCard.h"
#include "Game/Games/CardGame5/Tests/Support/Game5RoundScript.h"
#include "Game/Lobby/PlatformBridge.h"
#include "Game/Lobby/PlayerInfo.h"
#include "Game/Requests/RequestApi.h"
#include "Game/Session/MessageRouter.h"
#include "Game/Session/Pack/PackRecords.h"
#include "Game/Session/Pack/PackUtil.h"
#include "Game/Session/Room/SessionController.h"
#include "Game/Session/SocketClient.h"
#include "Game/Tests/Scenarios/GameScenarioSupport.h"
#include "Managed/Api/Animation/Animator.h"
#include "Managed/Api/Application/Application.h"
#include "Managed/Api/Components/Components.h"
#include "Managed/Api/Core/Time.h"
#include "Managed/Api/Physics/Physics.h"
#include "Managed/Api/Rendering/Camera.h"
#include "Managed/Api/Rendering/Mesh.h"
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
    constexpr int32_t kRoundSlots = 16;
    constexpr int32_t kRoundAtlasColumns = 13, kRoundAtlasRows = 5, kRoundCellPixels = 10;
    constexpr const char* kRoundTableRoot = "Game5Table";  // in "level0", with the view
    constexpr int kRoundViewScript = 8;                    // its index in the data folder's scripts

    // The error lines this run makes on purpose: the data folder has no seat group, table item
    // or sound clips; the landed session code logs as errors the player's level index (none is
    // chosen at this table) and the connection's close at the end.
    constexpr const char* kRoundExpectedErrors[] = { "TableViewBase: no seat group",
                                                     "Game5TableView: the table item has no item list",
                                                     "AssetLoader: no asset",
                                                     "GameSound: no sound clip",
                                                     "The player's level index is not valid: ",
                                                     "Closing the game connection; lost: False",
                                                     "GameRoot: disconnected, state " };

    DataFolderOptions RoundOptions()
    {
        DataFolderOptions options = game_scenario::TableFolder({
            { "", game::kGameImage, { "SessionController", "UiItem", "ItemList", "SeatView", "TableItem", "CardMesh", "MeshUVGrid" } },
            { "CardGame5", game::kGameImage, { "Game5TableView", "HandCard" } },
            { "MorvaEngine.UI", MorvaEngine::UI::kUiImage, { "Text", "InputField" } }
        });
        static_assert(kRoundViewScript == 8, "the view's script follows the root's and the seven shared ones");
        game_scenario::AddInactiveTable(options, kRoundTableRoot, kRoundViewScript);
        return options;
    }

    // Frames of 1/30 s with the socket client's main-thread work until done (GameScenarioSupport.h).
    template<class F>
    bool RoundUntil(F done)
    {
        return game_scenario::Until(done);
    }

    // [SECTION] The table scene
    Ref<MorvaEngine::Mesh> RoundQuad(bool atlasUvs) { return game_scenario::QuadMesh(atlasUvs); }

    struct RoundScene
    {
        GameObjectRef root;
        Ref<Game5TableView> view;
        Ref<game::MeshUVGrid> atlas;

        Ref<game::CardMesh> Card(const std::string& name, const GameObjectRef& parent)
        {
            GameObjectRef go = game_scenario::NamedObject(name, parent);
            Ref<MorvaEngine::MeshFilter> filter = quorax::Cast<MorvaEngine::MeshFilter>(go->AddComponent(quorax::TypeOf<MorvaEngine::MeshFilter>()));
            filter->set_mesh(RoundQuad(false));
            Ref<game::CardMesh> card = go->AddComponent<game::CardMesh>();
            card->atlas = atlas;
            return card;
        }
        Ref<Array<Ref<game::CardMesh>>> Cards(const char* name, int32_t n)
        {
            Ref<Array<Ref<game::CardMesh>>> row = Array<Ref<game::CardMesh>>::New(n);
            for (int32_t i = 0; i < n; ++i)
            {
                row->at(i) = Card(name + std::to_string(i), root);
                row->at(i)->get_transform()->set_localPosition(Vector3((float)i, 1.0f, 0.5f));
            }
            return row;
        }
        Ref<Array<GameObjectRef>> Objects(const char* name, int32_t n)
        {
            Ref<Array<GameObjectRef>> row = Array<GameObjectRef>::New(n);
            for (int32_t i = 0; i < n; ++i)
                row->at(i) = game_scenario::NamedObject(name + std::to_string(i), root);
            return row;
        }
        // A clickable item (its text stays inactive: the player binds no white texture).
        Ref<game::UiItem> Item(const char* key, const char* state = "0")
        {
            GameObjectRef go = game_scenario::NamedObject(key, root);
            Ref<game::UiItem> item = go->AddComponent<game::UiItem>();
            item->actionName = game_scenario::Text(key);
            item->stateText = game_scenario::Text(state);
            go->AddComponent<MorvaEngine::UI::Text>();
            return item;
        }

        // The references of the view that "level0" holds on root.
        static RoundScene Build(const GameObjectRef& root)
        {
            RoundScene scene;
            scene.root = root;
            // The card atlas: 13 columns of 5 rows.
            Ref<game::MeshUVGridSettings> settings = quorax::New<game::MeshUVGridSettings>();
            settings->textureWidth = kRoundAtlasColumns * kRoundCellPixels;
            settings->textureHeight = kRoundAtlasRows * kRoundCellPixels;
            settings->cellWidth = kRoundCellPixels;
            settings->cellHeight = kRoundCellPixels;
            settings->mesh = RoundQuad(true);
            scene.atlas = game_scenario::NamedObject("Atlas", nullptr, true)->AddComponent<game::MeshUVGrid>();
            scene.atlas->settings = settings;
            scene.atlas->mode = game::CardMesh::kThirteenColumns;
            scene.atlas->Init();

            Ref<Game5TableView> v = scene.view = root->GetComponent<Game5TableView>();
            if (v.Get() == nullptr)
                return scene;
            // The hand-card prefab (without its collider: the box collider has not landed; the
            // driver clicks the cards as the raycast would hand them over).
            GameObjectRef prefab = game_scenario::NamedObject("HandCard", nullptr);
            prefab->AddComponent<HandCard>();
            v->handCardPrefab = prefab;
            v->handCardParent = game_scenario::NamedObject("Hand", scene.root, true)->get_transform();
            v->playedSlotRows = Array<Ref<Array<Ref<game::CardMesh>>>>::New(N::kSeats);
            v->seatCardRows = Array<Ref<Array<Ref<game::CardMesh>>>>::New(N::kSeats);
            v->playAnimObjects = Array<Ref<MorvaEngine::Animator>>::New(N::kSeats);
            for (int32_t s = 0; s < N::kSeats; ++s)
            {
                v->playedSlotRows->at(s) = scene.Cards(("Slot" + std::to_string(s) + "_").c_str(), kRoundSlots);
                v->seatCardRows->at(s) = scene.Cards(("FaceUp" + std::to_string(s) + "_").c_str(), kRoundSlots);
                GameObjectRef anim = game_scenario::NamedObject("PlayAnim" + std::to_string(s), scene.root);
                anim->get_transform()->set_localPosition(Vector3((float)s, 0.0f, 0.0f));
                v->playAnimObjects->at(s) = quorax::Cast<MorvaEngine::Animator>(anim->AddComponent(quorax::TypeOf<MorvaEngine::Animator>()));
            }
            v->seatMarkerObjects = scene.Objects("Marker", N::kSeats);
            for (int32_t s = 0; s < N::kSeats; ++s)
                v->seatMarkerObjects->at(s)->AddComponent(quorax::TypeOf<MorvaEngine::Animator>());
            v->gradeEffects1 = scene.Objects("Grade1_", N::kSeats);
            v->gradeEffects2 = scene.Objects("Grade2_", N::kSeats);
            v->gradeEffects3 = scene.Objects("Grade3_", N::kSeats);
            v->gradeEffects4 = scene.Objects("Grade4_", N::kSeats);
            v->seatFlags = scene.Objects("Flag", N::kSeats);
            v->resultHideObjects = scene.Objects("HideOnResult", 2);
            v->seatAnchors = scene.Objects("SeatAnchor", N::kSeats);
            v->seatInfoAnchors = scene.Objects("SeatInfo", N::kSeats);
            v->seatAnchorsTop = scene.Objects("SeatTop", N::kSeats);
            v->seatAnchorsTilt = scene.Objects("SeatTilt", N::kSeats);
            v->seatInfoTop = scene.Objects("InfoTop", N::kSeats);
            v->seatInfoTilt = scene.Objects("InfoTilt", N::kSeats);
            v->rulesObjects = scene.Objects("RulesObject", N::kRulesObjects);
            v->winBanner = game_scenario::NamedObject("Win", scene.root);
            v->loseBanner = game_scenario::NamedObject("Lose", scene.root);
            v->resultPanel = game_scenario::NamedObject("ResultPanel", scene.root);
            v->resultLabel = game_scenario::NamedObject("ResultLabel", scene.root);
            v->autoPlayOverlay = game_scenario::NamedObject("AutoPlay", scene.root);
            v->chatLogPanel = game_scenario::NamedObject("ChatLog", scene.root);
            v->phrasePanel = game_scenario::NamedObject("Phrases", scene.root);
            v->delayHideObject = game_scenario::NamedObject("DelayHide", scene.root, true);
            v->extraToggleTarget = game_scenario::NamedObject("Extra", scene.root);
            v->confirmButton = game_scenario::NamedObject("Confirm", scene.root)->AddComponent<game::UiItem>();
            v->chatToggleItem = scene.Item("ChatToggle");
            v->phraseToggleItem = scene.Item("PhraseToggle");
            v->extraToggleItem = scene.Item("ExtraToggle");
            v->chatInput = game_scenario::NamedObject("ChatInput", scene.root)->AddComponent<MorvaEngine::UI::InputField>();
            v->drawCard = scene.Card("DrawCard", scene.root);
            v->tableCamera = quorax::Cast<MorvaEngine::Camera>(game_scenario::NamedObject("Camera", scene.root, true)->AddComponent(quorax::TypeOf<MorvaEngine::Camera>()));
            // The table item the view loads from its prefab (which this data folder lacks).
            GameObjectRef tableItem = game_scenario::NamedObject("TableItem", scene.root);
            Ref<game::ItemList> items = tableItem->AddComponent<game::ItemList>();
            tableItem->AddComponent<game::TableItem>();
            items->items = Array<Ref<game::SeatView>>::New(1);
            items->items->at(0) = game_scenario::NamedObject("TableItemView", tableItem)->AddComponent<game::SeatView>();
            items->items->at(0)->objects = scene.Objects("TableItemChild", 1);
            v->tableItems = items;
            v->seatTextStacks = Array<Ref<game::UiItem>>::New(N::kSeats);
            for (int32_t s = 0; s < N::kSeats; ++s)
                v->seatTextStacks->at(s) = scene.Item("SeatText");
            return scene;
        }
    };

    // The scene's objects: static storage is a root for the collector.
    RoundScene& TheRoundScene()
    {
        static RoundScene scene;
        return scene;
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
        game_scenario::InstallAnimatorStandIns();  // before "level0" makes the view
        scenario::StartPlayer(bundle, argc, argv);
        game_scenario::CaptureErrorLines();
        scenario::Frame(game_scenario::kFrame);
        CHECK(game::GameRoot::get_Instance().Get() != nullptr);

        // The game server: the table entry's scripts, then the kept round.
        loopback::TableScript script;
        CHECK(game_scenario::ReadKeptScript(std::string(GAME5_FIXTURE_DIR) + "/" + round::kFile, &script));
        loopback::ServerOptions serverOptions;
        serverOptions.maxSeconds = 120;
        loopback::LoopbackGameServer server(serverOptions);
        CHECK(game_scenario::ServeTableScript(server, script, "s-5", round::kGameId));

        // Five players, I am seat 3, at the table.
        Ref<game::RequestApi> api = game::RequestApi::get_Instance();
        game_scenario::SeatPlayers(round::kSeats, round::kMySeat - 1, kRoundTableState, [](const Ref<game::PlayerInfo>& p, int32_t i) {
            p->Nickname = game_scenario::Text("player" + std::to_string(i));
        });
        GameObjectRef services = game_scenario::NamedObject("Services", nullptr);
        game::SessionController::Instance = services->AddComponent<game::SessionController>();
        Ref<game::SocketClient> client = game::SocketClient::get_Instance();
        client->BinaryFrames = true;
        game::MessageRouter::Install();
        client->Connect();
        CHECK(client->get_IsConnected());

        // The table scene: the data folder's root and view, its references wired, woken by the engine.
        GameObject* tableRoot = scenario::FindGameObject(kRoundTableRoot);
        CHECK(tableRoot != nullptr && !tableRoot->IsSelfActive());
        if (tableRoot == nullptr)
            return;
        RoundScene& scene = TheRoundScene();
        scene = RoundScene::Build(GameObjectRef::FromObject(reinterpret_cast<QuoraxObject*>(GetOrCreateManagedWrapper(tableRoot))));
        CHECK(scene.view.Get() != nullptr);
        if (scene.view.Get() == nullptr)
            return;
        scene.root->SetActive(true);
        scenario::Frame(game_scenario::kFrame);
        Ref<Game5TableView> view = scene.view;
        Ref<Game5Rules> rules = Game5Rules::get_Current();
        CHECK(rules.Get() != nullptr);
        if (rules.Get() == nullptr)
            return;
        CHECK(api->tableView.Get() == static_cast<game::TableViewBase*>(view.Get()));
        CHECK(rules->HandCards.Get() != nullptr && rules->HandCards->get_Length() == N::kHandCards);
        rules->MySeat = round::kMySeat;
        // The last-place pictures are the rules' own scene references: nothing in the view binds them.
        rules->FinishPictures = scene.Objects("Finish", N::kSeats);

        // The seat record; the deal and my turn come back with the first-player draw.
        view->OnClick(scene.Item("g5_seat_record"), nullptr);
        CHECK(game_scenario::Until([&] { return rules->State.Phase == round::kPlayPhase && rules->State.TurnSeat == round::kMySeat; }));
        CHECK(RoundShown(rules->HandCards->at(2)->get_gameObject()) && !RoundShown(rules->HandCards->at(3)->get_gameObject()));
        CHECK(RoundShown(view->drawCard->get_gameObject()));
        game_scenario::Frames(3.1f);
        CHECK(view->drawCard->get_Row() * game::CardMesh::kSuitColumns + view->drawCard->get_Column() == round::kDealCount - 1);
        // The flight's end (a tween completion in the scene; no tween runs the flight here).
        view->EndFirstPlayerDraw(1);
        CHECK(RoundShown(rules->ActionBar));

        // The nine picked and played; seat 4's ten comes back; the pass after a second.
        Ref<HandCard> nine;
        for (int32_t i = 0; i < 3; ++i)
            if (rules->HandCards->at(i)->cardId == round::kNineId)
                nine = rules->HandCards->at(i);
        CHECK(nine.Get() != nullptr);
        if (nine.Get() == nullptr)
            return;
        view->OnHandCardClicked(nine);
        view->OnClick(scene.Item("g5_play"), nullptr);
        CHECK(game_scenario::Until([&] { return rules->State.LastPlay.Seat == round::kTenSeat; }));
        CHECK(RoundSent(server, round::kTableText) == 2);
        // Its play animation runs to its end: the ten lies at column 7 of seat 4's row.
        CHECK(game_scenario::Until([&] { return System::String::IsNullOrEmpty(view->playText); }));
        Ref<game::CardMesh> column7 = rules->SlotGrid->at(1)->at(7);
        CHECK(column7->get_Row() * game::CardMesh::kSuitColumns + column7->get_Column() == round::kTenId - 1);
        game_scenario::Frames(1.2f);
        CHECK(game_scenario::Until([&] { return RoundSent(server, round::kTableText) == 3; }));

        // Seat 2's fours: the hint's fives, raised by a click on one, played by the play key.
        CHECK(game_scenario::Until([&] { return rules->State.LastPlay.Seat == round::kPairSeat && rules->State.TurnSeat == round::kMySeat; }));
        const game::Game5Play hint = rules->FindHint(round::kMySeat);
        CHECK(round::Wire(hint) == round::Wire(round::Play(round::kMySeat, round::kFives, round::kPair, round::kFive)));
        Ref<HandCard> offered;
        for (int32_t i = 0; i < rules->HandCards->get_Length() && offered.Get() == nullptr; ++i)
            if (rules->HandCards->at(i)->cardId != 0)
                offered = rules->HandCards->at(i);
        CHECK(offered.Get() != nullptr);
        if (offered.Get() == nullptr)
            return;
        view->OnHandCardClicked(offered);
        int32_t raised = 0;
        for (int32_t i = 0; i < rules->HandCards->get_Length(); ++i)
            raised += rules->HandCards->at(i)->cardId != 0 && rules->HandCards->at(i)->selected == 1 ? 1 : 0;
        CHECK(raised == round::kPair);
        view->OnClick(scene.Item("g5_play"), nullptr);
        CHECK(game_scenario::Until([&] { return RoundSent(server, round::kTableText) == 4; }));

        // A typed chat and a phrase.
        view->chatInput->set_text(game_scenario::Text("well/played"));
        view->OnClick(scene.Item("g5_chat_send"), nullptr);
        rules->ChatCooldown = 0;
        view->OnClick(scene.Item("g5_phrase", "4"), nullptr);

        // Automatic play on and off; the round's end and the coin result.
        view->OnClick(scene.Item("g5_auto_on"), nullptr);
        view->OnClick(scene.Item("g5_auto_off"), nullptr);
        CHECK(game_scenario::Until([&] { return rules->State.Phase == round::kResultPhase; }));
        CHECK(rules->GameResultShown);
        CHECK(RoundShown(view->resultPanel));
        CHECK(rules->ResultLines->at(0).Get() != nullptr);

        // The countdown on the view's own tick, into the next deal's reset.
        CHECK(game_scenario::Until([&] { return rules->Countdown; }));
        CHECK(game_scenario::Until([&] { return !rules->GameResultShown && rules->State.Phase == 0; }));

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
