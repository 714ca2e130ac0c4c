// The AI card table, two deals in a row in the headless player (one frame = 1/30 s on the virtual
// clock) against the loopback game server playing the kept table script
// (Game/Games/CardAiGame/Tests/Fixtures/deal.tablescript, its generator
// Game/Games/CardAiGame/Tests/Support/AiCardDealScript.h):
//   - the table is the client's own content: its scene "10007" (the hall's entry 7 + 10000)
//     is loaded next to level 0; as it wakes the view makes the rules, makes the scene's card
//     picker current and binds the scene's objects (the 20 hand cards with their colliders,
//     the played rows, the buttons, marks, labels and banners), and Start replays the
//     records queued before it was there and makes the view the table view;
//   - three players, the user at seat 1: the client connects before the table is there, so the
//     waiting record and the bidding's start wait in the request API's queue;
//   - the user bids 3, says yes to the choice, plays the card 1 (a ray at its uncovered edge
//     hits its collider, the picker's press and release raise it, the play button sends it)
//     and passes; the server's quick phrase with a voice part that is no number is dropped;
//     every click is the scene's own item under its path, raised as its button raises it and
//     handed to the view by the game's event hub; after the two plays the scene's card counter
//     is shown and its bound digits give 3 for the two faces played, 4 for another;
//   - the result: the landlord (the user) lost; the scores by the room's rate, the lose banner,
//     the match's end and the deal-end display (the ready panel, the lost display, the close
//     countdown on the view's own tick, 14 down to 0);
//   - the countdown's end closes the deal-end display and asks the table for the next deal
//     (5007); its bidding starts on my turn and I bid 3 again;
//   - every 5004 the client sends is the script's expected record byte for byte.
// The run fails on an error log line it does not expect; any wait fails past its frame budget.
// The engine's random numbers are seeded.
// The animator's internal calls are stand-ins (not bound in the player yet); the scene shows
// the top view, whose plays are laid out at once.
#include <math.h>

#include <string>
#include <vector>

#include "Game/Common/CardItem.h"
#include "Game/Common/CardMesh.h"
#include "Game/UI/CardPicker.h"
#include "Game/Common/GameRoot.h"
#include "Game/Common/UiItem.h"
#include "Game/Common/debug/LevelLog.h"
#include "Game/Games/CardAiGame/AiCardGameRules.h"
#include "Game/Games/CardAiGame/AiCardGameView.h"
#include "Game/Games/CardAiGame/AiCardTexts.h"
#include "Game/Games/CardAiGame/Tests/Support/AiCardDealScript.h"
#include "Game/Lobby/PlatformBridge.h"
#include "Game/Session/PlayerInfo.h"
#include "Game/Common/TextLabel.h"
#include "Game/Requests/RequestApi.h"
#include "Game/Session/MessageRouter.h"
#include "Game/Session/Room/SessionController.h"
#include "Game/Session/SocketClient.h"
#include "Game/Tests/Scenarios/GameScenarioSupport.h"
#include "Game/Tests/Scenarios/HallScene.h"
#include "Managed/Api/Animation/Animator.h"
#include "Managed/Api/Application/Application.h"
#include "Managed/Api/Components/Components.h"
#include "Managed/Api/Physics/Physics.h"
#include "Managed/Api/Scenes/SceneManager.h"
#include "Managed/UI/UICommon.h"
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
    constexpr const char* kDealScene = "10007";  // hall entry 7 + 10000
    constexpr const char* kDealCameraPath = "TableCamera";
    constexpr int32_t kDealUnplayedCard = 13;  // a face neither play holds (the kings)
    constexpr int32_t kDealPickLayer = 0;      // the hand cards' colliders, as the scene's picker casts
    constexpr float kDealHandHalfWidth = 40.0f;  // a hand card's half width in world units
    constexpr float kDealPickInset = 6.0f;     // a point this far inside a hand card's left edge shows that card
    constexpr uint32_t kDealSeed = 205;        // the engine's random numbers (the cards' jitter, the voice draw)

    // The error lines this run makes on purpose: the content has no seat group, no seat list
    // prefab and no sound clips; the rules log the table's start and the bid's check at error
    // level; the landed session code logs the connection's close at the end as errors.
    constexpr const char* kDealExpectedErrors[] = { "TableViewBase: no seat group",
                                                    "AssetLoader: no asset aicard_seatlist_1",
                                                    "GameSound: no sound clip",
                                                    texts::kTableStartError,
                                                    texts::kTableStarted,
                                                    texts::kBidCheck[0],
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
            { "", game::kGameImage, { "SessionController", "UiItem", "CardItem", "CardPicker", "TextLabel", "TextLabelSprites", "CardMesh", "MeshUVGrid" } },
            { "MorvaEngine.UI", MorvaEngine::UI::kUiImage, { "Text", "Image", "Selectable" } },
            { "AiCard", game::kGameImage, { "AiCardGameView" } }
        });
        // The build makes the view, whose constructor asks for hashes.
        game_scenario::InstallAnimatorStandIns();
        // The client's content: the table is its scene "10007", loaded by the run.
        options.contentFolder = DefaultContentFolder();
        options.contentFirstScene = false;
        return options;
    }

    // [SECTION] The table scene
    // The content's table scene, loaded next to level 0 as the screen loader loads it; its
    // root once it is there (null past the frame budget). As it wakes, the view makes the
    // rules, makes the scene's picker current and binds the scene's objects; it starts on the
    // next frame.
    GameObjectRef LoadDealScene()
    {
        MorvaEngine::SceneManagement::SceneManager::LoadSceneAsync(game_scenario::Text(kDealScene), MorvaEngine::SceneManagement::LoadSceneMode::Additive);
        GameObjectRef root;
        game_scenario::Until([&] {
            root = game_scenario::FindPath(kDealScene);
            return root.Get() != nullptr;
        });
        return root;
    }

    // The scene's objects the run keeps: static storage is a root for the collector.
    struct DealScene
    {
        GameObjectRef root;
        Ref<AiCardGameView> view;
    };

    GameObjectRef DealObject(const std::string& path) { return game_scenario::FindPath(std::string(kDealScene) + "/" + path); }

    // A click on the scene's item at that path below the root, as its button raises it (a
    // programmatic click: the hub hands it to the view); false when the scene has no such item.
    bool DealClick(const std::string& path)
    {
        GameObjectRef go = DealObject(path);
        Ref<game::UiItem> item = go.Get() != nullptr ? go->GetComponent<game::UiItem>() : Ref<game::UiItem>();
        if (item.Get() == nullptr)
        {
            scenario::Print("no clickable item", { path });
            return false;
        }
        item->OnChannel1(nullptr);
        return true;
    }

    // The card a ray from the table camera through the world point (x, y) hits first, as the
    // picker casts it for a pointer there (an orthographic camera's ray runs along its
    // forward axis); null when it hits no card.
    Ref<game::CardItem> DealCardAt(float x, float y)
    {
        GameObjectRef cameraObject = DealObject(kDealCameraPath);
        if (cameraObject.Get() == nullptr)
            return nullptr;
        const Vector3 from = cameraObject->get_transform()->get_position();
        MorvaEngine::RaycastHit hit {};
        if (!MorvaEngine::Physics::Raycast(Vector3(x, y, from.z), Vector3(0.0f, 0.0f, 1.0f), hit, INFINITY, 1 << kDealPickLayer))
            return nullptr;
        return hit.get_collider()->get_gameObject()->GetComponent<game::CardItem>();
    }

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
        // Sprites by name come from the build's resources, as the launch scene sets it.
        game_scenario::UseResourcesMode();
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

        // The table scene, loaded: woken (the rules made, the scene's picker current, its
        // objects bound), then started by the engine.
        DealScene& scene = TheDealScene();
        scene.root = LoadDealScene();
        CHECK(scene.root.Get() != nullptr);
        if (scene.root.Get() == nullptr)
            return;
        scene.view = scene.root->GetComponent<AiCardGameView>();
        CHECK(scene.view.Get() != nullptr);
        if (scene.view.Get() == nullptr)
            return;
        Ref<AiCardGameView> view = scene.view;
        Ref<AiCardGameRules> rules = AiCardGameRules::get_Current();
        CHECK(rules.Get() != nullptr);
        if (rules.Get() == nullptr)
            return;
        CHECK(rules->handItems.Get() != nullptr && rules->handItems->get_Length() == AiCardGameView::kHandCards);
        Ref<game::CardPicker> picker = game::CardPicker::Current;
        CHECK(picker.Get() != nullptr && picker->get_gameObject()->get_transform()->IsChildOf(scene.root->get_transform()));
        if (picker.Get() == nullptr)
            return;
        CHECK(picker->All->get_Count() == AiCardGameView::kHandCards);
        scenario::Frame(game_scenario::kFrame);

        // Started: the two queued records replayed, the bidding on my turn.
        CHECK(api->tableView.Get() == static_cast<game::TableViewBase*>(view.Get()));
        CHECK(api->pendingMessages->get_Count() == 0);
        CHECK(rules->state.header.phase == deal::kBidding);
        CHECK(rules->state.header.turnSeat == deal::kMySeat);
        CHECK(DealShown(rules->bidButtons->at(deal::kBid)));

        CHECK(DealClick("Buttons/Bid/ai_bid#3"));
        CHECK(game_scenario::Until([&] { return rules->state.header.phase == deal::kChoice; }));
        CHECK(DealShown(rules->choiceButtonYes));

        CHECK(DealClick("Buttons/ai_yes"));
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

        // A touch on my 1: a ray at its uncovered edge picks it (the card after it stands
        // nearer and covers the rest), the picker's press and release raise it.
        const Vector3 onePlace = one->get_transform()->get_position();
        Ref<game::CardItem> picked = DealCardAt(onePlace.x - kDealHandHalfWidth + kDealPickInset, onePlace.y);
        CHECK(picked.Get() == one.Get());
        // The middle of a covered card shows the next one.
        if (one->Index + 1 < shown)
            CHECK(DealCardAt(onePlace.x + kDealHandHalfWidth - kDealPickInset, onePlace.y).Get() == rules->handItems->at(one->Index + 1).Get());
        picker->BeginAt(false, one->Index);
        picker->EndAt(false, one->Index);
        CHECK(one->get_IsRaised());
        CHECK(DealClick("Buttons/ai_play"));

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
        // The scene's card counter, shown in the play, its digits bound to the counter: one
        // card off each of the two faces played, none off a face no one played.
        CHECK(DealShown(DealObject("Counter/Panel")));
        auto counterShows = [&](int32_t card) {
            const int32_t index = AiCardGameRules::CounterIndex(AiCardGameRules::CardImageIndex(card) + 1);
            Ref<game::UiItem> item = DealObject("Counter/Panel/Count" + std::to_string(index))->GetComponent<game::UiItem>();
            return item.Get() != nullptr && item->spriteName.Get() != nullptr ? Utf8(item->spriteName) : std::string();
        };
        const std::string digit = game::aicard::view_texts::kDigitPrefix;
        CHECK(counterShows(deal::kMyCard) == digit + "3");
        CHECK(counterShows(deal::kSeat2Card) == digit + "3");
        CHECK(counterShows(kDealUnplayedCard) == digit + "4");

        CHECK(DealClick("Buttons/ai_pass"));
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
        CHECK(DealClick("Buttons/Bid/ai_bid#3"));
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
