// Card table game 2, one whole hand in the headless player (one frame = 1/30 s on the virtual
// clock) against the loopback game server playing the kept table script
// (Game/Games/CardGame2/Tests/Fixtures/hand.tablescript, written by its generator
// Tests/Support/CardGame2HandScript.h):
//   - the data folder (Tools/DataFolderBuilder): "level0" holds the game's root and the table's
//     root, stored inactive, with its CardGame2View; "resources.assets" the table prefab with its
//     item list. The hand wires the view's scene references from code under that root and
//     activates it: Awake makes the rules, loads the prefab and clones the 316 card objects,
//     OnEnable binds the rules, Start makes the view the table view;
//   - the client connects, the table entry's scripts answer, the server deals and opens the
//     play; the router hands the table texts to the rules through the view;
//   - the driver plays by picks and clicks: a lead, a beat, a pass, a call, two chats (the second
//     refused), a phrase, auto-play on and off; the round's end won by my side shows the win clip
//     and result object B, and the countdown on the view's own tick starts the next round;
//   - every 5004 the client sends is the script's expected record byte for byte; the chat and
//     the phrase read back as the table requests 5030.
// The run fails on an error log line it does not expect; any wait fails past its frame budget.
// The animator's internal calls are stand-ins (not bound in the player yet), and the hand cards
// carry no collider: the driver picks them as the touch would hand them over.
#include <map>
#include <string>
#include <vector>

#include "Game/Common/CardMesh.h"
#include "Game/Common/GameRoot.h"
#include "Game/Common/HandCard.h"
#include "Game/Common/ItemList.h"
#include "Game/Common/MeshUVGrid.h"
#include "Game/Common/SeatView.h"
#include "Game/Common/UiItem.h"
#include "Game/Common/baseFun/BundleManager.h"
#include "Game/Games/CardGame2/CardGame2Rules.h"
#include "Game/Games/CardGame2/CardGame2Texts.h"
#include "Game/Games/CardGame2/CardGame2View.h"
#include "Game/Games/CardGame2/Tests/Support/CardGame2HandScript.h"
#include "Game/Lobby/PlatformBridge.h"
#include "Game/Lobby/PlayerInfo.h"
#include "Game/Requests/RequestApi.h"
#include "Game/Session/MessageRouter.h"
#include "Game/Session/Pack/PackRecords.h"
#include "Game/Session/Pack/PackUtil.h"
#include "Game/Session/Room/SessionController.h"
#include "Game/Session/SocketClient.h"
#include "Game/Tests/Scenarios/GameScenarioSupport.h"
#include "Game/UI/SeatViewGroup.h"
#include "Managed/Api/Animation/Animator.h"
#include "Managed/Api/Application/Application.h"
#include "Managed/Api/Components/Components.h"
#include "Managed/Api/Core/Time.h"
#include "Managed/Api/Rendering/Mesh.h"
#include "Managed/Api/Assets/Resources.h"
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
    constexpr int32_t kHandSlots = 12;
    constexpr int32_t kHandAtlasColumns = 13, kHandAtlasRows = 5, kHandCellPixels = 10;
    constexpr const char* kHandTableRoot = "CardGame2Table";  // in "level0", with the view
    constexpr int kHandItemListScript = 3;                    // indexes in the data folder's scripts
    constexpr int kHandViewScript = 8;

    // The error lines this run makes on purpose: the data folder has no seat group, sound clips
    // or assets but the table prefab; the view logs its set-up as an error line; the landed
    // session code logs as errors the player's level index and the connection's close.
    constexpr const char* kHandExpectedErrors[] = { "TableViewBase: no seat group",
                                                    "AssetLoader: no asset",
                                                    "GameSound: no sound clip",
                                                    "CardGame2View: set up",
                                                    "CardGame2View: the table has no seat views",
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

    // The table prefab the view loads: its root with the item list.
    DataFolderResource HandTablePrefab()
    {
        DataFolderResource prefab;
        prefab.path = texts::kTablePrefab;
        prefab.m_RectObjects.push_back({ "cg2_table", 0, 0, 100, 100 });
        prefab.m_ScriptComponents.push_back(scenario::ScriptComponent("cg2_table", kHandItemListScript));
        return prefab;
    }

    DataFolderOptions HandOptions()
    {
        DataFolderOptions options;
        options.m_Scripts.push_back(DataFolderScript{ "GameRoot", "", game::kGameImage, 0 });
        for (const char* name : { "SessionController", "UiItem", "ItemList", "SeatView", "CardMesh", "MeshUVGrid", "HandCard" })
            options.m_Scripts.push_back(DataFolderScript{ name, "", game::kGameImage, 0 });
        static_assert(kHandItemListScript == 3 && kHandViewScript == 8, "the item list is the third shared script, the view follows them");
        options.m_Scripts.push_back(DataFolderScript{ "CardGame2View", "CardGame2", game::kGameImage, 0 });
        for (const char* name : { "Text", "InputField", "Button" })
            options.m_Scripts.push_back(DataFolderScript{ name, "MorvaEngine.UI", MorvaEngine::UI::kUiImage, 0 });
        options.m_ScriptComponents.push_back(scenario::ScriptComponent("Root", 0));
        // The table's root with its view, stored inactive: the hand wires its scene and wakes it.
        // The build makes the view's instance (its constructor asks for the animator hash).
        InstallHandAnimator();
        options.m_ScriptComponents.push_back(scenario::ScriptComponent(kHandTableRoot, kHandViewScript));
        options.m_InactiveGameObjects.push_back(kHandTableRoot);
        options.m_Resources.push_back(HandTablePrefab());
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

    Ref<MorvaEngine::Mesh> HandQuad(bool atlasUvs) { return game_scenario::QuadMesh(atlasUvs); }

    struct HandScene
    {
        GameObjectRef root;
        Ref<CardGame2View> view;
        Ref<game::MeshUVGrid> atlas;

        Ref<game::CardMesh> Card(const std::string& name)
        {
            GameObjectRef go = HandChild(name, root, false);
            Ref<MorvaEngine::MeshFilter> filter = quorax::Cast<MorvaEngine::MeshFilter>(go->AddComponent(quorax::TypeOf<MorvaEngine::MeshFilter>()));
            filter->set_mesh(HandQuad(false));
            Ref<game::CardMesh> card = go->AddComponent<game::CardMesh>();
            card->atlas = atlas;
            return card;
        }
        Ref<Array<Ref<game::CardMesh>>> Cards(const std::string& name, int32_t n)
        {
            Ref<Array<Ref<game::CardMesh>>> row = Array<Ref<game::CardMesh>>::New(n);
            for (int32_t i = 0; i < n; ++i)
            {
                row->at(i) = Card(name + std::to_string(i));
                row->at(i)->get_transform()->set_localPosition(Vector3((float)i, 1.0f, 0.5f));
            }
            return row;
        }
        Ref<Array<GameObjectRef>> Objects(const std::string& name, int32_t n, bool active = false)
        {
            Ref<Array<GameObjectRef>> row = Array<GameObjectRef>::New(n);
            for (int32_t i = 0; i < n; ++i)
                row->at(i) = HandChild(name + std::to_string(i), root, active);
            return row;
        }
        Ref<MorvaEngine::Component> Holder(const std::string& name, bool active = true) { return HandChild(name, root, active)->get_transform(); }
        // A holder with its text item on a child (the seat badges, the badge panel).
        Ref<MorvaEngine::Component> Badge(const std::string& name)
        {
            GameObjectRef holder = HandChild(name, root);
            GameObjectRef text = HandChild(name + "Text", holder, false);  // a text wakes without a canvas
            text->AddComponent<game::UiItem>();
            text->AddComponent<MorvaEngine::UI::Text>();
            return holder->get_transform();
        }
        Ref<game::UiItem> Item(const char* key, const char* state = "0")
        {
            GameObjectRef go = HandChild(key, root);
            Ref<game::UiItem> item = go->AddComponent<game::UiItem>();
            item->actionName = HandText(key);
            item->stateText = HandText(state);
            return item;
        }

        // The references of the view that "level0" holds on root.
        static HandScene Build(const GameObjectRef& root)
        {
            HandScene scene;
            scene.root = root;
            Ref<game::MeshUVGridSettings> settings = quorax::New<game::MeshUVGridSettings>();
            settings->textureWidth = kHandAtlasColumns * kHandCellPixels;
            settings->textureHeight = kHandAtlasRows * kHandCellPixels;
            settings->cellWidth = kHandCellPixels;
            settings->cellHeight = kHandCellPixels;
            settings->mesh = HandQuad(true);
            scene.atlas = HandChild("Atlas", nullptr)->AddComponent<game::MeshUVGrid>();
            scene.atlas->settings = settings;
            scene.atlas->mode = game::CardMesh::kThirteenColumns;
            scene.atlas->Init();

            Ref<CardGame2View> v = scene.view = root->GetComponent<CardGame2View>();
            if (v.Get() == nullptr)
                return scene;
            GameObjectRef prefab = HandChild("HandCard", nullptr, false);
            prefab->AddComponent<HandCard>();
            v->cardPrefab = prefab;
            v->prefabParent = HandChild("PrefabParent", root);
            v->myHandParent = HandChild(texts::kMyCardParent, root)->get_transform();
            v->partnerHandParent = HandChild(texts::kPartnerCardParent, root)->get_transform();
            v->prevSeatHandParent = HandChild("PrevSeatCards", root)->get_transform();
            v->nextSeatHandParent = HandChild("NextSeatCards", root)->get_transform();
            v->bonusCardParent1 = HandChild("Bonus1", root)->get_transform();
            v->bonusCardParent2 = HandChild("Bonus2", root)->get_transform();
            v->bonusCardParent3 = HandChild("Bonus3", root)->get_transform();
            v->bonusCardParent4 = HandChild("Bonus4", root)->get_transform();
            v->playSlots1 = scene.Cards("Slot1_", kHandSlots);
            v->playSlots2 = scene.Cards("Slot2_", kHandSlots);
            v->playSlots3 = scene.Cards("Slot3_", kHandSlots);
            v->playSlots4 = scene.Cards("Slot4_", kHandSlots);
            v->revealRow1 = scene.Cards("Reveal1_", kHandSlots);
            v->revealRow2 = scene.Cards("Reveal2_", kHandSlots);
            v->revealRow3 = scene.Cards("Reveal3_", kHandSlots);
            v->revealRow4 = scene.Cards("Reveal4_", kHandSlots);
            v->deckCards = scene.Cards("Deck", 4);
            v->deckRoot = HandChild("DeckRoot", root)->get_transform();
            v->deckCountBadge = HandChild("DeckBadge", root, false);
            HandChild("DeckBadgeText", v->deckCountBadge)->AddComponent<game::UiItem>();
            v->seatAnimators = Array<Ref<MorvaEngine::Animator>>::New(4);
            v->bonusPanels = scene.Objects("BonusPanel", 4);
            for (int32_t i = 0; i < 4; ++i)
            {
                GameObjectRef anim = HandChild("SeatAnim" + std::to_string(i), root, false);
                v->seatAnimators->at(i) = quorax::Cast<MorvaEngine::Animator>(anim->AddComponent(quorax::TypeOf<MorvaEngine::Animator>()));
                HandChild("BonusText", v->bonusPanels->at(i), false)->AddComponent<MorvaEngine::UI::Text>();
            }
            v->seatDealAnchors = scene.Objects("Anchor", 4, true);
            v->comboEffects1 = scene.Objects("Combo1_", 4);
            v->comboEffects2 = scene.Objects("Combo2_", 4);
            v->comboEffects34 = scene.Objects("Combo34_", 4);
            v->teamButtonA = scene.Holder("TeamA");
            v->teamButtonB = scene.Holder("TeamB");
            v->teamButtonC = scene.Holder("TeamC");
            v->panelA = scene.Holder("PanelA");
            v->panelB = scene.Holder("PanelB");
            v->panelC = scene.Holder("PanelC");
            v->panelD = scene.Holder("PanelD");
            v->badgePanel = scene.Badge("BadgePanel");
            v->seatTimers = scene.Objects("Timer", 4);
            v->seatBadges = Array<Ref<MorvaEngine::Component>>::New(4);
            for (int32_t i = 0; i < 4; ++i)
                v->seatBadges->at(i) = scene.Badge("SeatBadge" + std::to_string(i));
            v->openHandMarks = scene.Objects("OpenMark", 4);
            v->playButtonRef = scene.Holder("PlayHolder");
            v->passButton = scene.Holder("PassHolder");
            v->playButton = HandChild("PlayButton", root, false)->AddComponent<MorvaEngine::UI::Button>();
            v->stateTwoMark = HandChild("StateTwoMark", root);
            v->colourPanel = HandChild("ColourPanel", root);
            v->resultObjectA = HandChild("ResultA", root, false);
            v->resultObjectB = HandChild("ResultB", root, false);
            // Inactive: the input field wakes with no text component of its own.
            v->chatInput = HandChild("ChatInput", root, false);
            v->chatInput->AddComponent<MorvaEngine::UI::InputField>();
            v->chatPanel = HandChild("ChatPanel", root, false);
            v->phrasePanel = HandChild("Phrases", root, false);
            return scene;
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

        // The table prefab comes from the data folder's resources.
        game::BundleManager::loadMode = 0;
        game::BundleManager::useResourceLoader = true;
        game::BundleManager::resourceLoader = game::ResourceLoader::Create(
            [](int32_t, Ref<System::String> name, Ref<System::String>, Ref<System::String>) -> Ref<MorvaEngine::Object> {
                if (name.Get() == nullptr || Utf8(name).find("cg2_table") == std::string::npos)
                    return nullptr;
                return MorvaEngine::Resources::Load(HandText(texts::kTablePrefab), quorax::TypeOf<MorvaEngine::Object>());
            });

        // The table scene: the data folder's root and view, its references wired, woken by the engine.
        GameObject* tableRoot = scenario::FindGameObject(kHandTableRoot);
        CHECK(tableRoot != nullptr && !tableRoot->IsSelfActive());
        if (tableRoot == nullptr)
            return;
        HandScene& scene = TheHandScene();
        scene = HandScene::Build(GameObjectRef::FromObject(reinterpret_cast<QuoraxObject*>(GetOrCreateManagedWrapper(tableRoot))));
        CHECK(scene.view.Get() != nullptr);
        if (scene.view.Get() == nullptr)
            return;
        Ref<CardGame2View> view = scene.view;
        scene.root->SetActive(true);
        // The seat views the data folder lacks, before the view's start.
        view->seatGroup = quorax::New<game::SeatViewGroup>();
        view->seatGroup->Views = Array<Ref<game::SeatView>>::New(4);
        for (int32_t i = 0; i < 4; ++i)
            view->seatGroup->Views->at(i) = HandChild("SeatView" + std::to_string(i), scene.root, false)->AddComponent<game::SeatView>();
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
