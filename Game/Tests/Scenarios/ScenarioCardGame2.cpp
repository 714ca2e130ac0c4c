// Card table game 2, one whole hand in the headless player (one frame = 1/30 s on the virtual
// clock) against the loopback game server playing the kept table script
// (Game/Games/CardGame2/Tests/Fixtures/hand.tablescript, written by its generator
// Tests/Support/CardGame2HandScript.h):
//   - the table is the client's own content: its scene "10009" (the hall's entry 9 + 10000)
//     with its card art, the table prefab with its item list and the four-seat group of seat
//     views, loaded beside level 0 once the players and the session are set up (on the
//     client's platform folder, whose panel prefix names the seat group): Awake loads both
//     prefabs, makes the rules and clones the 316 card objects, OnEnable binds the rules,
//     Start makes the view the table view; the run checks the seat group and the rows;
//   - the client connects, the table entry's scripts answer, the server deals and opens the
//     play; the router hands the table texts to the rules through the view;
//   - the driver plays by picks and clicks: a lead, a beat, a pass, a call, two chats (the second
//     refused), a phrase, auto-play on and off; the round's end won by my side shows the win clip
//     and result object B, and the countdown on the view's own tick starts the next round;
//   - every 5004 the client sends is the script's expected record byte for byte; the chat and
//     the phrase read back as the table requests 5030.
// The run fails on an error log line it does not expect; any wait fails past its frame budget.
// The animator's internal calls are stand-ins (not bound in the player yet; the scene shows
// plays at once); the driver picks the hand cards as the touch would hand them over.
#include <string>
#include <vector>

#include "Game/Common/CardMesh.h"
#include "Game/Common/GameRoot.h"
#include "Game/Common/HandCard.h"
#include "Game/Common/UiItem.h"
#include "Game/Common/AssetNames.h"
#include "Game/Common/baseFun/BaseFun.h"
#include "Game/Common/baseFun/BundleManager.h"
#include "Game/Games/CardGame2/CardGame2Rules.h"
#include "Game/Games/CardGame2/CardGame2Texts.h"
#include "Game/Games/CardGame2/CardGame2View.h"
#include "Game/Games/CardGame2/Tests/Support/CardGame2HandScript.h"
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
#include "Game/Session/SeatViewGroup.h"
#include "Managed/Api/Animation/Animator.h"
#include "Managed/Api/Application/Application.h"
#include "Managed/Api/Components/Components.h"
#include "Managed/Api/Core/Time.h"
#include "Managed/Api/Assets/Resources.h"
#include "Managed/Api/Scenes/SceneManager.h"
#include "Managed/UI/UICommon.h"
#include "Managed/UI/Widgets/Button.h"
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
    namespace hand = card_game2_hand_script;
    namespace texts = game::cardgame2::texts;
    using game::HandCard;
    using game::cardgame2::CardGame2Rules;
    using game::cardgame2::CardGame2View;
    using MorvaEngine::Vector3;

    constexpr double kHandFrame = 1.0 / 30.0;
    constexpr int kHandFrameBudget = 30 * 30;  // thirty seconds of play for any one wait
    constexpr int32_t kHandTableState = 4;    // the router hands table texts over in this player state
    constexpr int32_t kHandTableRequest = hand::kGameId * 10000 + 5030;
    constexpr const char* kHandScene = "10009";  // hall entry 9 + 10000
    // The error lines this run makes on purpose: the data folder has no sound clips
    // or assets but the two prefabs; the view logs its set-up as an error line; the landed
    // session code logs as errors the player's level index and the connection's close.
    constexpr const char* kHandExpectedErrors[] = { "AssetLoader: no asset",
                                                    "GameSound: no sound clip",
                                                    "CardGame2View: set up",
                                                    "CardGame2Rules: round end",
                                                    "The player's level index is not valid: ",
                                                    "Closing the game connection; lost: False",
                                                    "GameRoot: disconnected, state " };

    std::vector<std::string>& HandErrorLines()
    {
        static std::vector<std::string> lines;
        return lines;
    }


    Ref<System::String> HandText(const std::string& text) { return Ref<System::String>(QuoraxStringNew(text.c_str())); }

    // The animator's stand-ins (GameScenarioSupport.h), and a state play that does nothing
    // (the round end plays the result objects' states).
    void HandPlayState(QuoraxObject*, int32_t, int32_t, float) {}
    void InstallHandAnimator()
    {
        game_scenario::InstallAnimatorStandIns();
        QuoraxAddInternalCall("MorvaEngine.Animator::Play(System.Int32,System.Int32,System.Single)", reinterpret_cast<const void*>(&HandPlayState));
    }

    DataFolderOptions HandOptions()
    {
        DataFolderOptions options = game_scenario::TableFolder({
            { "", game::kGameImage, { "SessionController", "UiItem", "ItemList", "SeatView", "PlayerSeatView", "CardMesh", "MeshUVGrid", "HandCard",
                                       "SettingsMenu", "ScreenBase", "TableViewBase" } },
            { "CardGame2", game::kGameImage, { "CardGame2View" } },
            { "MorvaEngine.UI", MorvaEngine::UI::kUiImage, { "Text", "Image", "Selectable", "Button", "InputField" } }
        });
        // The client's content: the table is its scene, loaded by the run once it is set up.
        // The build makes the view's instance (its constructor asks for the animator hash).
        InstallHandAnimator();
        options.contentFolder = DefaultContentFolder();
        options.contentFirstScene = false;
        return options;
    }

    bool HandExpected(const std::string& line)
    {
        for (const char* text : kHandExpectedErrors)
            if (line.find(text) != std::string::npos)
                return true;
        return false;
    }

    // Frames of 1/30 s with the socket client's main-thread work until done; false past the
    // frame budget.
    template<class F>
    bool HandUntil(F done)
    {
        return game_scenario::PumpFrames(done, kHandFrame, kHandFrameBudget);
    }

    // [SECTION] The table scene
    GameObjectRef HandChild(const std::string& name, const GameObjectRef& parent, bool active = true)
    {
        GameObjectRef go = quorax::New<MorvaEngine::GameObject>(HandText(name));
        if (parent.Get() != nullptr)
            go->get_transform()->SetParent(parent->get_transform(), false);
        go->SetActive(active);
        return go;
    }

    // The stored table scene in the player, and the card art the folder has no asset for.
    struct HandScene
    {
        GameObjectRef root;
        Ref<CardGame2View> view;
        Ref<game::MeshUVGrid> atlas;

        // A click's sender.
        Ref<game::UiItem> Item(const char* key, const char* state = "0")
        {
            GameObjectRef go = HandChild(key, root);
            Ref<game::UiItem> item = go->AddComponent<game::UiItem>();
            item->actionName = HandText(key);
            item->stateText = HandText(state);
            return item;
        }

        // The content's table scene, loaded next to level 0 as the screen loader loads it;
        // false past the frame budget.
        bool Load()
        {
            MorvaEngine::SceneManagement::SceneManager::LoadSceneAsync(HandText(kHandScene), MorvaEngine::SceneManagement::LoadSceneMode::Additive);
            HandUntil([&] {
                root = game_scenario::FindPath(kHandScene);
                return root.Get() != nullptr;
            });
            if (root.Get() != nullptr)
                view = root->GetComponent<CardGame2View>();
            return view.Get() != nullptr;
        }
    };

    // The scene's objects: static storage is a root for the collector.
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

    Ref<HandCard> MyCard(const Ref<CardGame2Rules>& rules, int32_t code)
    {
        for (int32_t i = 0; i < rules->myHandCards->get_Length(); ++i)
            if (rules->myHandCards->at(i)->cardId == code)
                return rules->myHandCards->at(i);
        return nullptr;
    }

    // [SECTION] The hand
    void PlayCardGame2Hand(const std::string& bundle, int argc, char** argv)
    {
        InstallHandAnimator();  // before "level0" makes the view
        scenario::StartPlayer(bundle, argc, argv);
        MorvaEngine::Application::add_logMessageReceived(MorvaEngine::Application::LogCallback::Create(
            [](Ref<System::String> text, Ref<System::String>, MorvaEngine::LogType type) {
                if (type == MorvaEngine::LogType::Error || type == MorvaEngine::LogType::Exception || type == MorvaEngine::LogType::Assert)
                    HandErrorLines().push_back(Utf8(text));
            }));
        scenario::Frame(kHandFrame);
        CHECK(game::GameRoot::get_Instance().Get() != nullptr);

        // The game server: the table entry's scripts, then the kept hand.
        loopback::TableScript script;
        std::string error;
        CHECK(loopback::ReadTableScriptFile(std::string(CARDGAME2_FIXTURE_DIR) + "/" + hand::kFile, &script, &error));
        if (!error.empty())
            scenario::Print("table script", { error });
        loopback::ServerOptions serverOptions;
        serverOptions.maxSeconds = 120;
        loopback::LoopbackGameServer server(serverOptions);
        server.AddScripts(loopback::TableEntryScripts(0, "s-2"));
        server.AddScripts(script.scripts);
        CHECK(server.Start());
        game_scenario::UseLoopbackGameServer(server.Port(), hand::kGameId);
        game::PlatformBridge::get_Instance()->locationStamp = System::DateTime::get_UtcNow();

        // Four players, I am seat 1, at the table.
        Ref<game::RequestApi> api = game::RequestApi::get_Instance();
        api->players = quorax::New<game::RequestApi::PlayerList>();
        for (int32_t i = 0; i < 4; ++i)
        {
            Ref<game::PlayerInfo> p = quorax::New<game::PlayerInfo>();
            p->Place = i;
            p->UserId = hand::kMyUserId + i;
            p->Nickname = HandText("player" + std::to_string(i + 1));
            p->TableValue = 1;
            api->players->Add(p);
        }
        api->myPlayer = api->players->get_Item(hand::kMySeat - 1);
        api->myPlayer->State = kHandTableState;
        api->myPlayer->Experience = 1;
        api->myPlayer->Attr5 = 3;
        // Inactive: the hand needs the controller's seated flag, not its start.
        GameObjectRef services = HandChild("Services", nullptr, false);
        game::SessionController::Instance = services->AddComponent<game::SessionController>();

        // The table and seat-group prefabs come from the data folder's resources.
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
        game::BaseFun::platformTag = HandText(game::asset_names::kThirdPlatform);
        HandScene& scene = TheHandScene();
        CHECK(scene.Load());
        if (scene.view.Get() == nullptr)
            return;
        Ref<CardGame2View> view = scene.view;
        CHECK(view->seatGroup.Get() != nullptr && view->seatGroup->get_Count() == CardGame2View::kSeatCount);
        scenario::Frame(kHandFrame);
        Ref<CardGame2Rules> rules = CardGame2Rules::get_Current();
        CHECK(rules.Get() != nullptr);
        if (rules.Get() == nullptr)
            return;
        CHECK(api->tableView.Get() == static_cast<game::TableViewBase*>(view.Get()));
        CHECK(rules->myHandCards.Get() != nullptr && rules->myHandCards->get_Length() == CardGame2View::kHandRowLength);

        Ref<game::SocketClient> client = game::SocketClient::get_Instance();
        client->BinaryFrames = true;
        game::MessageRouter::Install();
        client->Connect();
        CHECK(client->get_IsConnected());

        // The deal, then my lead: my 9s; seat 2's 10s come back.
        CHECK(HandUntil([&] { return rules->state.phase == CardGame2Rules::kPlayPhase && rules->state.turnSeat == hand::kMySeat; }));
        Ref<HandCard> nine = MyCard(rules, 1);
        CHECK(nine.Get() != nullptr);
        if (nine.Get() == nullptr)
            return;
        view->PickMyCard(nine);
        CHECK(view->playButton->get_interactable());
        view->OnClick(scene.Item(texts::kClickNames[23]), nullptr);
        view->OnClick(scene.Item(texts::kClickNames[23]), nullptr);  // sent once until the answer
        CHECK(HandUntil([&] { return rules->state.lastPlay.seat == 2; }));

        // My queens beat them; seat 3's aces come back and I pass.
        Ref<HandCard> queen = MyCard(rules, 3);
        CHECK(queen.Get() != nullptr);
        if (queen.Get() == nullptr)
            return;
        view->PickMyCard(queen);
        view->OnClick(scene.Item(texts::kClickNames[23]), nullptr);
        CHECK(HandUntil([&] { return rules->state.lastPlay.seat == 3; }));
        view->OnClick(scene.Item(texts::kClickNames[25]), nullptr);
        CHECK(HandUntil([&] { return rules->state.turnSeat == 2; }));

        // A call, two chats (the second within the cooldown), a phrase, auto-play on and off.
        Ref<game::UiItem> call = scene.Item(texts::kClickNames[28]);
        call->parameters = Array<Ref<System::String>>::New(1);
        call->parameters->at(0) = HandText("6");
        view->OnClick(call, nullptr);
        Ref<MorvaEngine::UI::InputField> field = view->chatInput->GetComponent<MorvaEngine::UI::InputField>();
        field->set_text(HandText("good_game"));
        view->OnClick(scene.Item(texts::kClickNames[4]), nullptr);
        field->set_text(HandText("again"));
        view->OnClick(scene.Item(texts::kClickNames[4]), nullptr);
        rules->viewCooldown = 0;
        view->OnClick(scene.Item(texts::kClickNames[11], "2"), nullptr);
        view->OnClick(scene.Item(texts::kClickNames[18]), nullptr);
        view->OnClick(scene.Item(texts::kClickNames[19]), nullptr);

        // The round's end, won by my side; the countdown on the view's tick starts the next round.
        CHECK(HandUntil([&] { return rules->state.phase == CardGame2Rules::kResultPhase; }));
        CHECK(view->resultObjectB->get_activeSelf() && !view->resultObjectA->get_activeSelf());
        CHECK(rules->countdownRunning);
        CHECK(HandUntil([&] { return rules->state.phase == 0; }));

        // The client's records, byte for byte, and the two table requests.
        CHECK(HandUntil([&] { return HandSent(server, kHandTableRequest) == 2 && HandSent(server, hand::kTableText) >= script.expected.size(); }));
        const std::vector<std::string> off = loopback::CheckExpected(script, server.Frames());
        CHECK(off.empty());
        if (!off.empty())
            scenario::Print("client records off the script", off);
        CHECK(HandSent(server, hand::kTableText) == script.expected.size());
        std::vector<std::string> requests;
        for (const loopback::Frame& f : server.Frames())
            if (f.msgId == kHandTableRequest)
                if (Ref<game::ReqG5030> r = game::PackUtil::FromJson<game::ReqG5030>(HandText(f.body)); r.Get() != nullptr)
                    requests.push_back(std::to_string(r->Int1) + " " + Utf8(quorax::As<System::String>(r->Ref1)));
        CHECK((requests == std::vector<std::string>{ std::string("0 player1_goodgame") + texts::kChatClosing, "2 3_2_player1" }));
        if (requests.size() != 2)
            scenario::Print("table requests", requests);

        // The table goes: the view is no longer the table view.
        MorvaEngine::Object::Destroy(scene.root);
        scenario::Frame(kHandFrame);
        CHECK(api->tableView.Get() == nullptr);
        scene = HandScene();
        client->Close(false);
        server.Stop();
        scenario::Frame(kHandFrame);

        std::vector<std::string> unexpected;
        for (const std::string& line : HandErrorLines())
            if (!HandExpected(line))
                unexpected.push_back(line);
        CHECK(unexpected.empty());
        if (!unexpected.empty())
            scenario::Print("unexpected error lines", unexpected);
        game::SessionController::Instance = nullptr;
        game::BundleManager::resourceLoader = nullptr;
    }
}

int main(int argc, char** argv)
{
    return scenario::Run(argc, argv, { "morva_cardgame2_hand", &HandOptions, &PlayCardGame2Hand, "card game 2 hand scenario passed" });
}
