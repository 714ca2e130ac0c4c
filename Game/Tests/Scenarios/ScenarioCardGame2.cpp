// Card table game 2, one whole hand in the headless player (one frame = 1/30 s on the virtual
// clock) against the loopback game server playing the kept table script
// (Game/Games/CardGame2/Tests/Fixtures/hand.tablescript, written by its generator
// Tests/Support/CardGame2HandScript.h):
//   - the data folder (Tools/DataFolderBuilder; "--build <folder>" writes it alone, for a manual
//     run): "level0" holds the game's root and the whole table scene under the table's root,
//     stored inactive: the row parents, 4 x 12 play slots, the reveal rows, the deck cards, the
//     seat animators, panels, badges, buttons, the chat input and the card prefab with its
//     HandCard, every one of them stored in the view's fields; "resources.assets" the table
//     prefab with its item list and the four-seat group of seat views. The hand checks that the
//     loaded view holds every reference, gives the card meshes their art (a quad each and an
//     atlas: the folder has no mesh asset) and activates the root: Awake loads both prefabs,
//     makes the rules and clones the 316 card objects, OnEnable binds the rules, Start makes the
//     view the table view;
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
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "Game/Common/AssetLoader.h"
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
    // Indexes in the data folder's scripts.
    constexpr int kHandUiItemScript = 2, kHandItemListScript = 3, kHandSeatViewScript = 4, kHandCardMeshScript = 5;
    constexpr int kHandHandCardScript = 7, kHandViewScript = 8;
    constexpr int kHandTextScript = 9, kHandInputFieldScript = 10, kHandButtonScript = 11;
    constexpr int32_t kHandPrefabKind = 3;  // the asset kind the view and its base load prefabs as
    // The seat group the table view's base loads for four seats.
    const std::string kHandSeatGroup = std::string(game::TableViewBase::kSeatGroupFirst) + "4" + game::TableViewBase::kSeatGroupLast;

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

    // The table prefab the view loads: its root with the item list.
    DataFolderResource HandTablePrefab()
    {
        DataFolderResource prefab;
        prefab.path = texts::kTablePrefab;
        prefab.m_RectObjects.push_back({ "cg2_table", 0, 0, 100, 100 });
        prefab.m_ScriptComponents.push_back(scenario::ScriptComponent("cg2_table", kHandItemListScript));
        return prefab;
    }

    // The seat group the table view's base loads for four seats: four seat views under its root.
    DataFolderResource HandSeatGroupPrefab()
    {
        DataFolderResource prefab;
        Ref<System::String> path = HandText(kHandSeatGroup);
        game::AssetLoader::ResolveName(path, kHandPrefabKind);  // the name the base asks the loader for
        prefab.path = Utf8(path).c_str();
        prefab.m_RectObjects.push_back({ kHandSeatGroup.c_str(), 0, 0, 100, 100 });
        for (int32_t i = 0; i < CardGame2View::kSeatCount; ++i)
        {
            const std::string seat = kHandSeatGroup + "/Seat" + std::to_string(i);
            prefab.m_RectObjects.push_back({ seat.c_str(), 0, 0, 10, 10 });
            prefab.m_ScriptComponents.push_back(scenario::ScriptComponent(seat.c_str(), kHandSeatViewScript));
        }
        return prefab;
    }

    // [SECTION] The table scene of "level0": every object under the table's root, stored inactive
    // (a run sets up its server and resources first, then wakes it); the view's setter wires its
    // scene references to them, so the folder alone holds the whole scene.
    std::map<std::string, GameObject*>& HandMade()
    {
        static std::map<std::string, GameObject*> made;
        return made;
    }
    std::deque<std::string>& HandNames()  // the setters' user data: stable addresses
    {
        static std::deque<std::string> names;
        return names;
    }
    void HandKeepShown(GameObject& go, void* name) { HandMade()[*static_cast<std::string*>(name)] = &go; }
    void HandKeepHidden(GameObject& go, void* name)
    {
        HandKeepShown(go, name);
        go.SetActive(false);
    }

    struct HandSceneWriter
    {
        DataFolderOptions& options;

        // A game object under the table's root ("" the root itself) with native components.
        void Node(const std::string& path, bool active, std::vector<core::string> natives = {}, Vector3 at = Vector3(0.0f, 0.0f, 0.0f))
        {
            DataFolderNativeObject node;
            node.path = Full(path).c_str();
            node.x = at.x, node.y = at.y, node.z = at.z;
            node.components = std::move(natives);
            node.setFields = active ? &HandKeepShown : &HandKeepHidden;
            HandNames().push_back(Full(path));
            node.userData = &HandNames().back();
            options.m_NativeObjects.push_back(node);
        }
        void Script(const std::string& path, int script) { options.m_ScriptComponents.push_back(scenario::ScriptComponent(Full(path).c_str(), script)); }
        // name0 .. name(n - 1), hidden.
        void Row(const std::string& name, int32_t n, bool active = false)
        {
            for (int32_t i = 0; i < n; ++i)
                Node(name + std::to_string(i), active);
        }
        // A card row: slot i at (i, 1, 0.5), each a mesh filter with its card mesh.
        void Cards(const std::string& name, int32_t n)
        {
            for (int32_t i = 0; i < n; ++i)
            {
                Node(name + std::to_string(i), false, { "MeshFilter" }, Vector3((float)i, 1.0f, 0.5f));
                Script(name + std::to_string(i), kHandCardMeshScript);
            }
        }
        // A holder with its text item on a hidden child (the seat badges, the badge panel).
        void Badge(const std::string& name)
        {
            Node(name, true);
            Node(name + "/" + name + "Text", false);  // a text wakes without a canvas
            Script(name + "/" + name + "Text", kHandUiItemScript);
            Script(name + "/" + name + "Text", kHandTextScript);
        }
        static std::string Full(const std::string& path) { return path.empty() ? kHandTableRoot : std::string(kHandTableRoot) + "/" + path; }
    };

    void WriteHandScene(DataFolderOptions& options)
    {
        HandSceneWriter w{ options };
        w.Node("", false);
        for (const char* name : { "PrefabParent", texts::kMyCardParent, texts::kPartnerCardParent, "PrevSeatCards", "NextSeatCards", "Bonus1", "Bonus2",
                                  "Bonus3", "Bonus4", "DeckRoot", "TeamA", "TeamB", "TeamC", "PanelA", "PanelB", "PanelC", "PanelD", "PlayHolder",
                                  "PassHolder", "StateTwoMark", "ColourPanel" })
            w.Node(name, true);
        for (int32_t r = 1; r <= CardGame2View::kSeatCount; ++r)
        {
            w.Cards("Slot" + std::to_string(r) + "_", kHandSlots);
            w.Cards("Reveal" + std::to_string(r) + "_", kHandSlots);
        }
        w.Cards("Deck", CardGame2View::kSeatCount);
        w.Node("DeckBadge", false);
        w.Node("DeckBadge/DeckBadgeText", true);
        w.Script("DeckBadge/DeckBadgeText", kHandUiItemScript);
        for (int32_t i = 0; i < CardGame2View::kSeatCount; ++i)
        {
            const std::string n = std::to_string(i);
            w.Node("SeatAnim" + n, false, { "Animator" });
            w.Node("BonusPanel" + n, false);
            w.Node("BonusPanel" + n + "/BonusText", false);
            w.Script("BonusPanel" + n + "/BonusText", kHandTextScript);
            w.Badge("SeatBadge" + n);
        }
        w.Row("Anchor", CardGame2View::kSeatCount, true);
        for (const char* row : { "Combo1_", "Combo2_", "Combo34_", "Timer", "OpenMark" })
            w.Row(row, CardGame2View::kSeatCount);
        w.Badge("BadgePanel");
        for (const char* name : { "PlayButton", "ResultA", "ResultB", "ChatPanel", "Phrases", "ChatInput", "HandCard" })
            w.Node(name, false);
        w.Script("PlayButton", kHandButtonScript);
        // Hidden: the input field wakes with no text component of its own.
        w.Script("ChatInput", kHandInputFieldScript);
        w.Script("HandCard", kHandHandCardScript);
    }

    GameObjectRef HandObject(const std::string& path)
    {
        GameObject* go = HandMade()[HandSceneWriter::Full(path)];
        return go != nullptr ? GameObjectRef::FromObject(reinterpret_cast<QuoraxObject*>(GetOrCreateManagedWrapper(go))) : GameObjectRef();
    }
    Ref<MorvaEngine::Transform> HandTransform(const std::string& path) { return HandObject(path)->get_transform(); }
    Ref<MorvaEngine::Component> HandHolder(const std::string& path) { return HandTransform(path); }
    Ref<Array<GameObjectRef>> HandObjects(const std::string& name, int32_t n)
    {
        Ref<Array<GameObjectRef>> row = Array<GameObjectRef>::New(n);
        for (int32_t i = 0; i < n; ++i)
            row->at(i) = HandObject(name + std::to_string(i));
        return row;
    }
    Ref<Array<Ref<game::CardMesh>>> HandCards(const std::string& name, int32_t n)
    {
        Ref<Array<Ref<game::CardMesh>>> row = Array<Ref<game::CardMesh>>::New(n);
        for (int32_t i = 0; i < n; ++i)
            row->at(i) = HandObject(name + std::to_string(i))->GetComponent<game::CardMesh>();
        return row;
    }

    // The view's scene references, as the folder stores them.
    void SetHandViewFields(ScriptingObjectPtr instance, void*)
    {
        Ref<CardGame2View> v = Ref<CardGame2View>::FromObject(reinterpret_cast<QuoraxObject*>(instance));
        v->cardPrefab = HandObject("HandCard");
        v->prefabParent = HandObject("PrefabParent");
        v->myHandParent = HandTransform(texts::kMyCardParent);
        v->partnerHandParent = HandTransform(texts::kPartnerCardParent);
        v->prevSeatHandParent = HandTransform("PrevSeatCards");
        v->nextSeatHandParent = HandTransform("NextSeatCards");
        v->bonusCardParent1 = HandTransform("Bonus1");
        v->bonusCardParent2 = HandTransform("Bonus2");
        v->bonusCardParent3 = HandTransform("Bonus3");
        v->bonusCardParent4 = HandTransform("Bonus4");
        v->playSlots1 = HandCards("Slot1_", kHandSlots);
        v->playSlots2 = HandCards("Slot2_", kHandSlots);
        v->playSlots3 = HandCards("Slot3_", kHandSlots);
        v->playSlots4 = HandCards("Slot4_", kHandSlots);
        v->revealRow1 = HandCards("Reveal1_", kHandSlots);
        v->revealRow2 = HandCards("Reveal2_", kHandSlots);
        v->revealRow3 = HandCards("Reveal3_", kHandSlots);
        v->revealRow4 = HandCards("Reveal4_", kHandSlots);
        v->deckCards = HandCards("Deck", CardGame2View::kSeatCount);
        v->deckRoot = HandTransform("DeckRoot");
        v->deckCountBadge = HandObject("DeckBadge");
        v->seatAnimators = Array<Ref<MorvaEngine::Animator>>::New(CardGame2View::kSeatCount);
        v->seatBadges = Array<Ref<MorvaEngine::Component>>::New(CardGame2View::kSeatCount);
        for (int32_t i = 0; i < CardGame2View::kSeatCount; ++i)
        {
            v->seatAnimators->at(i) = quorax::Cast<MorvaEngine::Animator>(
                HandObject("SeatAnim" + std::to_string(i))->GetComponent(quorax::TypeOf<MorvaEngine::Animator>()));
            v->seatBadges->at(i) = HandHolder("SeatBadge" + std::to_string(i));
        }
        v->bonusPanels = HandObjects("BonusPanel", CardGame2View::kSeatCount);
        v->seatDealAnchors = HandObjects("Anchor", CardGame2View::kSeatCount);
        v->comboEffects1 = HandObjects("Combo1_", CardGame2View::kSeatCount);
        v->comboEffects2 = HandObjects("Combo2_", CardGame2View::kSeatCount);
        v->comboEffects34 = HandObjects("Combo34_", CardGame2View::kSeatCount);
        v->seatTimers = HandObjects("Timer", CardGame2View::kSeatCount);
        v->openHandMarks = HandObjects("OpenMark", CardGame2View::kSeatCount);
        v->teamButtonA = HandHolder("TeamA");
        v->teamButtonB = HandHolder("TeamB");
        v->teamButtonC = HandHolder("TeamC");
        v->panelA = HandHolder("PanelA");
        v->panelB = HandHolder("PanelB");
        v->panelC = HandHolder("PanelC");
        v->panelD = HandHolder("PanelD");
        v->badgePanel = HandHolder("BadgePanel");
        v->playButtonRef = HandHolder("PlayHolder");
        v->passButton = HandHolder("PassHolder");
        v->playButton = HandObject("PlayButton")->GetComponent<MorvaEngine::UI::Button>();
        v->stateTwoMark = HandObject("StateTwoMark");
        v->colourPanel = HandObject("ColourPanel");
        v->resultObjectA = HandObject("ResultA");
        v->resultObjectB = HandObject("ResultB");
        v->chatInput = HandObject("ChatInput");
        v->chatPanel = HandObject("ChatPanel");
        v->phrasePanel = HandObject("Phrases");
    }

    DataFolderOptions HandOptions()
    {
        DataFolderOptions options;
        options.m_Scripts.push_back(DataFolderScript{ "GameRoot", "", game::kGameImage, 0 });
        for (const char* name : { "SessionController", "UiItem", "ItemList", "SeatView", "CardMesh", "MeshUVGrid", "HandCard" })
            options.m_Scripts.push_back(DataFolderScript{ name, "", game::kGameImage, 0 });
        static_assert(kHandUiItemScript == 2 && kHandItemListScript == 3 && kHandSeatViewScript == 4 && kHandCardMeshScript == 5 &&
                          kHandHandCardScript == 7 && kHandViewScript == 8,
                      "the shared scripts in this order, the view after them");
        options.m_Scripts.push_back(DataFolderScript{ "CardGame2View", "CardGame2", game::kGameImage, 0 });
        static_assert(kHandTextScript == 9 && kHandInputFieldScript == 10 && kHandButtonScript == 11, "the UI scripts last");
        for (const char* name : { "Text", "InputField", "Button" })
            options.m_Scripts.push_back(DataFolderScript{ name, "MorvaEngine.UI", MorvaEngine::UI::kUiImage, 0 });
        options.m_ScriptComponents.push_back(scenario::ScriptComponent("Root", 0));
        WriteHandScene(options);
        // The view last: its setter refers to the components before it. The build makes the
        // view's instance (its constructor asks for the animator hash).
        InstallHandAnimator();
        options.m_ScriptComponents.push_back(scenario::ScriptComponent(kHandTableRoot, kHandViewScript, &SetHandViewFields));
        options.m_Resources.push_back(HandTablePrefab());
        options.m_Resources.push_back(HandSeatGroupPrefab());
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

        // The references "level0" stored on the view; false when one is missing.
        bool Stored() const
        {
            const CardGame2View& v = *view.Get();
            bool ok = v.cardPrefab.Get() != nullptr && v.cardPrefab->GetComponent<HandCard>().Get() != nullptr && v.prefabParent.Get() != nullptr;
            for (const auto& parent : { v.myHandParent, v.partnerHandParent, v.prevSeatHandParent, v.nextSeatHandParent, v.bonusCardParent1,
                                        v.bonusCardParent2, v.bonusCardParent3, v.bonusCardParent4, v.deckRoot })
                ok = ok && parent.Get() != nullptr;
            for (const auto& row : { v.playSlots1, v.playSlots2, v.playSlots3, v.playSlots4, v.revealRow1, v.revealRow2, v.revealRow3, v.revealRow4 })
                ok = ok && row.Get() != nullptr && row->get_Length() == kHandSlots && row->at(kHandSlots - 1).Get() != nullptr;
            ok = ok && v.deckCards.Get() != nullptr && v.deckCards->get_Length() == CardGame2View::kSeatCount;
            ok = ok && v.seatAnimators.Get() != nullptr && v.seatAnimators->at(CardGame2View::kSeatCount - 1).Get() != nullptr;
            ok = ok && v.seatBadges.Get() != nullptr && v.seatBadges->at(0).Get() != nullptr;
            for (const auto& row : { v.bonusPanels, v.seatDealAnchors, v.comboEffects1, v.comboEffects2, v.comboEffects34, v.seatTimers, v.openHandMarks })
                ok = ok && row.Get() != nullptr && row->get_Length() == CardGame2View::kSeatCount && row->at(0).Get() != nullptr;
            for (const auto& holder : { v.teamButtonA, v.teamButtonB, v.teamButtonC, v.panelA, v.panelB, v.panelC, v.panelD, v.badgePanel, v.playButtonRef,
                                        v.passButton })
                ok = ok && holder.Get() != nullptr;
            for (const auto& object : { v.deckCountBadge, v.stateTwoMark, v.colourPanel, v.resultObjectA, v.resultObjectB, v.chatInput, v.chatPanel, v.phrasePanel })
                ok = ok && object.Get() != nullptr;
            return ok && v.playButton.Get() != nullptr && v.chatInput->GetComponent<MorvaEngine::UI::InputField>().Get() != nullptr;
        }

        // The card art: a quad on every card mesh of the view's rows, over one atlas.
        void AddArt()
        {
            Ref<game::MeshUVGridSettings> settings = quorax::New<game::MeshUVGridSettings>();
            settings->textureWidth = kHandAtlasColumns * kHandCellPixels;
            settings->textureHeight = kHandAtlasRows * kHandCellPixels;
            settings->cellWidth = kHandCellPixels;
            settings->cellHeight = kHandCellPixels;
            settings->mesh = game_scenario::QuadMesh(true);
            atlas = HandChild("Atlas", nullptr)->AddComponent<game::MeshUVGrid>();
            atlas->settings = settings;
            atlas->mode = game::CardMesh::kThirteenColumns;
            atlas->Init();
            for (const auto& row : { view->playSlots1, view->playSlots2, view->playSlots3, view->playSlots4, view->revealRow1, view->revealRow2,
                                     view->revealRow3, view->revealRow4, view->deckCards })
                for (int32_t i = 0; i < row->get_Length(); ++i)
                {
                    quorax::Cast<MorvaEngine::MeshFilter>(row->at(i)->GetComponent(quorax::TypeOf<MorvaEngine::MeshFilter>()))->set_mesh(game_scenario::QuadMesh(false));
                    row->at(i)->atlas = atlas;
                }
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

        // The table scene as the data folder stores it, given its card art, woken by the engine.
        GameObject* tableRoot = scenario::FindGameObject(kHandTableRoot);
        CHECK(tableRoot != nullptr && !tableRoot->IsSelfActive());
        if (tableRoot == nullptr)
            return;
        HandScene& scene = TheHandScene();
        scene.root = GameObjectRef::FromObject(reinterpret_cast<QuoraxObject*>(GetOrCreateManagedWrapper(tableRoot)));
        scene.view = scene.root->GetComponent<CardGame2View>();
        CHECK(scene.view.Get() != nullptr);
        if (scene.view.Get() == nullptr)
            return;
        CHECK(scene.Stored());
        if (!scene.Stored())
            return;
        scene.AddArt();
        Ref<CardGame2View> view = scene.view;
        scene.root->SetActive(true);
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
