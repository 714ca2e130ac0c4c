// The two-deck table, one whole hand in the headless player (one frame = 1/30 s on the virtual
// clock) against the loopback game server playing the kept table script
// (Game/Games/TwoDeck/Tests/Fixtures/hand.tablescript, its generator
// Game/Games/TwoDeck/Tests/Support/TwoDeckHandScript.h):
//   - the table is the client's own content: its scene "10006" (the hall's entry 6 + 10000)
//     with its card art and the four-seat group, loaded beside level 0 once the players and
//     the session are set up (on the client's platform folder, whose panel prefix names the
//     seat group): Awake makes the rules, clones the 36 hand cards, makes the scene's picker
//     current and binds the rules; Start opens the top-down camera and makes the view the
//     table view;
//   - four players, the user at seat 1 and the declarer: the seat sync, the deal and the
//     bidding prompt on connecting; the bid buttons (raise stops at the limit, lower once,
//     send), the trump button, eight cards raised through the card picker and buried, the
//     user's lead raised and played by a right click, the history browsed once, the eight
//     raised and played by a right click; the reveal and the result with its outcome effect;
//   - every 5004 the client sends is the script's expected record byte for byte.
// The run fails on an error log line it does not expect; any wait fails past its frame budget.
// The animator's internal calls are stand-ins (not bound in the player yet).
#include <map>
#include <string>
#include <vector>

#include "Game/Common/AssetNames.h"
#include "Game/Common/baseFun/BundleManager.h"
#include "Game/Common/CardItem.h"
#include "Game/Common/CardMesh.h"
#include "Game/UI/CardPicker.h"
#include "Game/Common/GameRoot.h"
#include "Game/Session/ItemList.h"
#include "Game/Session/SeatView.h"
#include "Game/Common/UiItem.h"
#include "Game/Common/baseFun/BaseFun.h"
#include "Game/Games/TwoDeck/Tests/Support/TwoDeckHandScript.h"
#include "Game/Games/TwoDeck/TwoDeckRules.h"
#include "Game/Games/TwoDeck/TwoDeckTableView.h"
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
#include "Game/Session/SeatViewGroup.h"
#include "Managed/Api/Animation/Animator.h"
#include "Managed/Api/Application/Application.h"
#include "Managed/Api/Components/Components.h"
#include "Managed/Api/Core/Time.h"
#include "Managed/Api/Assets/Resources.h"
#include "Managed/Api/Rendering/Camera.h"
#include "Managed/Api/Scenes/SceneManager.h"
#include "Managed/UI/UICommon.h"
#include "Managed/UI/Widgets/InputField.h"
#include "Managed/UI/Widgets/Selectable.h"
#include "Managed/UI/Widgets/Text.h"
#include "Platform/ClassLibrary/Collections/List.h"
#include "Runtime/Core/Managers/InputManager.h"
#include "Runtime/Core/Managers/KeyNames.h"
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
    namespace hand = two_deck_hand_script;
    using game::twodeck::TwoDeckRules;
    using game::twodeck::TwoDeckTableView;
    using MorvaEngine::Vector3;
    using Components = TwoDeckRules::Components;
    using Objects = TwoDeckRules::Objects;

    constexpr int32_t kHandTableState = 4;     // the router hands table texts over in this player state
    constexpr const char* kHandScene = "10006";  // hall entry 6 + 10000

    // The error lines this run makes on purpose: the data folder has no sound clips (nor
    // other assets the table asks for); the bid proposal is logged at error level; the play phase's panel move in the
    // top-down camera is logged at error level; the landed session code logs as errors the
    // player's level index and the connection's close at the end.
    constexpr const char* kHandExpectedErrors[] = { "AssetLoader: no asset",
                                                    "GameSound: no sound clip",
                                                    "TwoDeckRules: proposed bid ",
                                                    "TwoDeckTableView: the panel moved for the top view",
                                                    "The player's level index is not valid: ",
                                                    "Closing the game connection; lost: False",
                                                    "GameRoot: disconnected, state " };

    DataFolderOptions HandOptions()
    {
        DataFolderOptions options = game_scenario::TableFolder({
            { "", game::kGameImage, { "SessionController", "UiItem", "ItemList", "SeatView", "PlayerSeatView", "CardItem", "CardPicker", "TextLabel",
                                       "TextLabelSprites", "CardMesh", "MeshUVGrid", "SettingsMenu", "ScreenBase", "TableViewBase" } },
            { "TwoDeck", game::kGameImage, { "TwoDeckTableView", "ActorFocus" } },
            { "MorvaEngine.UI", MorvaEngine::UI::kUiImage, { "Text", "Image", "Selectable", "Button", "InputField" } }
        });
        // The client's content: the table is its scene, loaded by the run once it is set up.
        // The build makes the view's instance (its constructor asks for the animator hash).
        game_scenario::InstallAnimatorStandIns();
        options.contentFolder = DefaultContentFolder();
        options.contentFirstScene = false;
        return options;
    }

    // A right click: the button held for one frame, released on the next.
    void RightClick()
    {
        GetInputManager().RecordKey(kKeyCodeMouse0 + TwoDeckTableView::kRightButton, true);
        game_scenario::Frames(2.0f / 30.0f);
        GetInputManager().RecordKey(kKeyCodeMouse0 + TwoDeckTableView::kRightButton, false);
        game_scenario::Frames(2.0f / 30.0f);
    }

    // [SECTION] The table scene

    struct HandScene
    {
        GameObjectRef root;
        Ref<TwoDeckTableView> view;

        // A click's sender.
        Ref<game::UiItem> Item(const char* key, const char* state = "0")
        {
            GameObjectRef go = quorax::New<MorvaEngine::GameObject>(game_scenario::Text(key));
            go->get_transform()->SetParent(root->get_transform(), false);
            Ref<game::UiItem> item = go->AddComponent<game::UiItem>();
            item->actionName = game_scenario::Text(key);
            item->stateText = game_scenario::Text(state);
            return item;
        }

        // The content's table scene, loaded next to level 0 as the screen loader loads it;
        // false past the frame budget.
        bool Load()
        {
            MorvaEngine::SceneManagement::SceneManager::LoadSceneAsync(game_scenario::Text(kHandScene), MorvaEngine::SceneManagement::LoadSceneMode::Additive);
            game_scenario::Until([&] {
                root = game_scenario::FindPath(kHandScene);
                return root.Get() != nullptr;
            });
            if (root.Get() != nullptr)
                view = root->GetComponent<TwoDeckTableView>();
            return view.Get() != nullptr;
        }
    };

    HandScene& TheHandScene()
    {
        static HandScene scene;
        return scene;
    }

    size_t HandSent(const loopback::LoopbackGameServer& server, int32_t id)
    {
        size_t n = 0;
        for (const loopback::Frame& f : server.Frames())
            n += f.msgId == id ? 1 : 0;
        return n;
    }

    bool HandShown(const GameObjectRef& go) { return go.Get() != nullptr && go->get_activeSelf(); }

    // The user's hand cards showing this card, in hand order.
    std::vector<Ref<game::CardItem>> CardsOf(const Ref<TwoDeckRules>& rules, int32_t suit, int32_t face)
    {
        std::vector<Ref<game::CardItem>> found;
        for (int32_t i = 0; i < rules->handCardItems->get_Length(); ++i)
        {
            Ref<game::CardItem> item = rules->handCardItems->at(i);
            if (item->get_gameObject()->get_activeSelf() && item->Suit == suit && item->Face == face)
                found.push_back(item);
        }
        return found;
    }
    int32_t RaisedCount(const Ref<TwoDeckRules>& rules)
    {
        int32_t n = 0;
        for (int32_t i = 0; i < rules->handCardItems->get_Length(); ++i)
            n += rules->handCardItems->at(i)->IsRaised && rules->handCardItems->at(i)->get_gameObject()->get_activeSelf() ? 1 : 0;
        return n;
    }
    // A press and a release on the card through the card picker, as a tap on the card does.
    void Tap(const Ref<game::CardPicker>& picker, const Ref<game::CardItem>& card)
    {
        const int32_t index = picker->All->IndexOf(card);
        picker->BeginAt(false, index);
        picker->EndAt(false, index);
    }

    // [SECTION] The hand
    void PlayTwoDeckHand(const std::string& bundle, int argc, char** argv)
    {
        game_scenario::InstallAnimatorStandIns();  // before "level0" makes the view
        scenario::StartPlayer(bundle, argc, argv);
        game_scenario::CaptureErrorLines();
        scenario::Frame(game_scenario::kFrame);
        CHECK(game::GameRoot::get_Instance().Get() != nullptr);

        loopback::TableScript script;
        CHECK(game_scenario::ReadKeptScript(std::string(TWODECK_FIXTURE_DIR) + "/" + hand::kFile, &script));
        loopback::ServerOptions serverOptions;
        serverOptions.maxSeconds = 120;
        loopback::LoopbackGameServer server(serverOptions);
        CHECK(game_scenario::ServeTableScript(server, script, "s-td", hand::kGameId));

        // Four players, I am seat 1 (Place 0), at a server table (attribute 12 positive).
        Ref<game::RequestApi> api = game::RequestApi::get_Instance();
        game_scenario::SeatPlayers(hand::kSeats, hand::kMySeat - 1, kHandTableState, [](const Ref<game::PlayerInfo>& p, int32_t i) {
            p->SecondaryId = 1;
            p->Nickname = game_scenario::Text("player" + std::to_string(i + 1));
        });
        api->currentRoomKind = TwoDeckRules::kFourPlayerKind;
        // The open table's seat count: the level's title part (level 0).
        api->tableConfig = quorax::New<game::TableConfig>();
        api->tableConfig->titleParts = quorax::New<System::Collections::Generic::List<Ref<game::TitlePart>>>();
        Ref<game::TitlePart> level = quorax::New<game::TitlePart>();
        level->valueB = hand::kSeats;
        api->tableConfig->titleParts->Add(level);
        // The user's seat value is the level record's rate (GameBase.GetMySeatValue).
        api->tableConfig->levelRecords = Array<Ref<game::LevelRecord>>::New(1);
        api->tableConfig->levelRecords->at(0) = quorax::New<game::LevelRecord>();
        api->tableConfig->levelRecords->at(0)->rate = hand::kMySeat;
        GameObjectRef services = game_scenario::NamedObject("Services", nullptr);
        game::SessionController::Instance = services->AddComponent<game::SessionController>();

        // The seat-group prefab comes from the data folder's resources.
        game::BundleManager::loadMode = 0;
        game::BundleManager::useResourceLoader = true;
        game::BundleManager::resourceLoader = game::ResourceLoader::Create(
            [](int32_t, Ref<System::String> name, Ref<System::String>, Ref<System::String>) -> Ref<MorvaEngine::Object> {
                if (name.Get() == nullptr)
                    return nullptr;
                return MorvaEngine::Resources::Load(name, quorax::TypeOf<MorvaEngine::Object>());
            });

        // The table scene of the client's content, woken as it loads; on the client's platform
        // folder, whose panel prefix names the content's seat groups.
        game::BaseFun::platformTag = game_scenario::Text(game::asset_names::kThirdPlatform);
        HandScene& scene = TheHandScene();
        CHECK(scene.Load());
        if (scene.view.Get() == nullptr)
            return;
        scenario::Frame(game_scenario::kFrame);
        Ref<TwoDeckTableView> view = scene.view;
        Ref<TwoDeckRules> rules = TwoDeckRules::get_Current();
        CHECK(rules.Get() != nullptr);
        if (rules.Get() == nullptr)
            return;
        CHECK(api->tableView.Get() == static_cast<game::TableViewBase*>(view.Get()));
        CHECK(view->topView);  // a new table opens in the top-down camera
        CHECK(view->seatGroup.Get() != nullptr && view->seatGroup->get_Count() == hand::kSeats);
        // An open table's ready mark (without one the view logs its absence every frame).
        CHECK(view->readyMarkUnseated.Get() != nullptr);
        // The seat list: one item a view position, each with its result mark first.
        CHECK(view->seatItems.Get() != nullptr && view->seatItems->get_Count() == hand::kSeats);
        CHECK(rules->handCardItems.Get() != nullptr && rules->handCardItems->get_Length() == TwoDeckTableView::kHandCards);
        if (rules->handCardItems.Get() == nullptr)
            return;
        Ref<game::CardPicker> picker = game::CardPicker::Current;
        CHECK(picker.Get() != nullptr && picker->get_transform()->IsChildOf(scene.root->get_transform()));
        CHECK(view->historyCardObjects.Get() != nullptr && view->historyCardObjects->get_Length() == hand::kSeats);

        Ref<game::SocketClient> client = game::SocketClient::get_Instance();
        client->BinaryFrames = true;
        game::MessageRouter::Install();
        client->Connect();
        CHECK(client->get_IsConnected());

        // The deal and my bidding prompt: the proposal 95 stays below the bid's 100, 90 is sent.
        CHECK(game_scenario::Until([&] { return rules->record.recordType == hand::kBidding && rules->record.turnSeat == hand::kMySeat; }));
        CHECK(HandShown(rules->bidPanel));
        // Every seat's plate is up with its player's name (where the plates lie on the screen
        // the play's pictures show).
        for (int32_t k = 0; view->seatGroup.Get() != nullptr && k < view->seatGroup->get_Count(); ++k)
        {
            Ref<game::PlayerSeatView> seat = quorax::As<game::PlayerSeatView>(view->seatGroup->Views->at(k));
            CHECK(seat.Get() != nullptr && seat->get_gameObject()->get_activeInHierarchy());
            if (seat.Get() != nullptr)
                CHECK(seat->nameLabel.Get() != nullptr && !Utf8(seat->nameLabel->get_text()).empty());
        }
        CHECK(view->selectedBid == hand::kOpeningBid - TwoDeckRules::kBidStep);
        view->OnClick(scene.Item("td_bid_up"), nullptr);
        CHECK(view->selectedBid == hand::kOpeningBid - TwoDeckRules::kBidStep);
        view->OnClick(scene.Item("td_bid_down"), nullptr);
        CHECK(view->selectedBid == hand::kMyBid);
        view->OnClick(scene.Item("td_bid_send"), nullptr);

        // The trump choice.
        CHECK(game_scenario::Until([&] { return rules->record.recordType == hand::kTrumpChoice; }));
        CHECK(HandShown(rules->trumpPanel));
        view->OnClick(scene.Item("td_trump", "1"), nullptr);

        // The burial: the eight sixes raised through the picker, then buried.
        CHECK(game_scenario::Until([&] { return rules->record.recordType == hand::kBurial; }));
        const std::vector<Ref<game::CardItem>> sixes = CardsOf(rules, 4, 6);
        CHECK(sixes.size() == (size_t)TwoDeckRules::kKittySize);
        for (const Ref<game::CardItem>& six : sixes)
            Tap(picker, six);
        CHECK(RaisedCount(rules) == TwoDeckRules::kKittySize);
        CHECK(rules->HasEightRaised());
        view->OnClick(scene.Item("td_bury"), nullptr);

        // My lead: the pair raised and played by a right click.
        CHECK(game_scenario::Until([&] { return rules->record.recordType == hand::kPlay && rules->record.turnSeat == hand::kMySeat; }));
        for (int32_t i = 0; i < rules->handCardItems->get_Length(); ++i)
            if (rules->handCardItems->at(i)->IsRaised)
                Tap(picker, rules->handCardItems->at(i));
        const std::vector<Ref<game::CardItem>> pair = CardsOf(rules, 2, 4);
        CHECK(pair.size() == 2u);
        for (const Ref<game::CardItem>& card : pair)
            Tap(picker, card);
        CHECK(RaisedCount(rules) == 2);
        RightClick();

        // The first trick and seat 2's lead come back; the history shows the first trick.
        CHECK(game_scenario::Until([&] { return rules->record.recordType == hand::kPlay && rules->record.turnSeat == hand::kMySeat && rules->record.leadCount == 1; }));
        CHECK(rules->trickIndex == 1);
        view->OnClick(scene.Item("td_history_back"), nullptr);
        CHECK(rules->historyPage == 0);
        CHECK(HandShown(view->historyPanel));
        CHECK(view->historyCardObjects->at(1)->at(0)->get_gameObject()->get_activeSelf());  // seat 2's pair
        view->OnClick(scene.Item("td_history_end"), nullptr);
        CHECK(rules->historyPage == -1 && !HandShown(view->historyPanel));

        // My follow: a single lead suggests nothing; the eight raised by a tap, played by a right click.
        CHECK(RaisedCount(rules) == 0);
        const std::vector<Ref<game::CardItem>> eight = CardsOf(rules, 3, 8);
        CHECK(eight.size() == 1u);
        if (eight.size() == 1u)
            Tap(picker, eight[0]);
        CHECK(RaisedCount(rules) == 1);
        RightClick();

        // The reveal and the result.
        CHECK(game_scenario::Until([&] { return rules->record.recordType == hand::kResult; }));
        game_scenario::Frames(4.0f);
        // The seat results: the declarer made the contract, the totals sum to zero.
        int32_t sum = 0;
        for (int32_t k = 0; k < hand::kSeats; ++k)
            sum += rules->dealTotals->at(k);
        CHECK(sum == 0);
        CHECK(rules->dealTotals->at(0) > 0);
        // The outcome effect of a made contract under 40 points: the two-part effect's marker.
        CHECK(HandShown(view->extraObjects->at(0)) && !HandShown(view->extraObjects->at(1)));
        // The hand-end sequence of an open table: the hand state ended and the result shown.
        CHECK(rules->clearSeatMarks);
        CHECK(!rules->autoPlay);
        CHECK(HandShown(view->tableRoot) && rules->waitingPanel.Get() == view->tableRoot.Get());
        CHECK(HandShown(view->fourthSeatObject));
        // A won hand shows the player's result mark of the seat list, and no other seat's.
        for (int32_t k = 0; view->seatItems.Get() != nullptr && k < view->seatItems->get_Count(); ++k)
            CHECK(HandShown(view->seatItems->items->at(k)->objects->at(0)) == (k == 0));

        // The client's records, byte for byte.
        const std::vector<std::string> off = loopback::CheckExpected(script, server.Frames());
        CHECK(off.empty());
        if (!off.empty())
            scenario::Print("client records off the script", off);

        CHECK(HandSent(server, hand::kTableText) == script.expected.size());

        // The table goes: the view is no longer the table view.
        MorvaEngine::Object::Destroy(scene.root);
        scenario::Frame(game_scenario::kFrame);
        CHECK(api->tableView.Get() == nullptr);
        scene = HandScene();
        game_scenario::EndTableRun(client, server, kHandExpectedErrors);
    }
}

int main(int argc, char** argv)
{
    return scenario::Run(argc, argv, { "morva_two_deck_hand", &HandOptions, &PlayTwoDeckHand, "two-deck hand scenario passed" });
}
