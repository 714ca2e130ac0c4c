/*
 * Builds a fresh Game 5 table for each test and lets the test drive it from both ends. SetUp
 * resets the shared state, makes the players, the rules and the view, then BuildScene fills the
 * view's references. A test then calls StartTable for the hand-card pool, feeds state in through
 * Deal or Receive, and reads results from the scene objects or, through SentAt, from the bytes the
 * rules sent. The fixture's references are static, as are several of the game's own, so TearDown
 * has to let go of them before the next test.
 */
#pragma once
// Game 5's table scene built in code: a Game5TableView with every scene reference it reads (5
// seats of played-card slots, face-up rows, grade effects, markers, play animators, banners,
// panels, chat input, camera, the hand-card prefab with its collider) and five players
// with the user at seat 3. The rules object is a sending one: what it sends is kept.

#include <string>
#include <vector>

#include "Game/Tests/CallLog.h"
#include "Game/Common/CardMesh.h"
#include "Game/Common/GameUtil.h"
#include "Game/Session/ItemList.h"
#include "Game/Common/ItemPanelBase.h"
#include "Game/Session/SeatView.h"
#include "Game/Common/TableItem.h"
#include "Game/Common/UiItem.h"
#include "Game/Common/Tests/Support/CardRig.h"
#include "Game/Games/CardGame5/Game5Rules.h"
#include "Game/Games/CardGame5/Game5TableView.h"
#include "Game/Games/CardGame5/HandCard.h"
#include "Game/Games/CardGame5/Tests/Support/Game5RoundScript.h"
#include "Game/Session/PlayerInfo.h"
#include "Game/Requests/RequestApi.h"
#include "Game/Session/Room/SessionController.h"
#include "Game/Tests/GameTestSupport.h"
#include "Managed/Api/Animation/Animator.h"
#include "Managed/Api/Components/Components.h"
#include "Managed/Api/Physics/Physics.h"
#include "Managed/Api/Rendering/Camera.h"
#include "Managed/Api/Tests/FakeEngine/CallRecorder.h"
#include "Managed/Api/Tests/FakeEngine/ScriptedAnimator.h"
#include "Managed/Api/Tests/FakeEngine/SettingsFakes.h"
#include "Managed/UI/Widgets/InputField.h"
#include "Managed/UI/Widgets/Text.h"
#include "Platform/ClassLibrary/Collections/List.h"
#include "Platform/ClassLibrary/Convert.h"

namespace game5_scene_fixture
{
    using namespace game_test;
    using game::cardgame5::Game5Rules;
    using game::cardgame5::Game5TableView;
    using game::cardgame5::HandCard;
    using Bytes = Ref<Array<uint8_t>>;

    // The rules with what they send kept, not put on the wire.
    class KeptSendRules : public Game5Rules
    {
        QUORAX_CLASS(KeptSendRules, "CardGame5Tests", "KeptSendRules", Game5Rules)

    public:
        KeptSendRules() {}
        // Static, so a test reaches it without casting the rules object, which the fixture holds
        // as plain Game5Rules. It outlives each rules object, and SetUp empties it so that index 0
        // is the first record of the current test.
        static inline std::vector<std::vector<uint8_t>> sent;

    protected:
        // Copies the whole byte range into a vector of its own, so later changes to the managed
        // array don't alter what was kept. One call adds one entry, in send order; an array of
        // length zero still adds an empty entry.
        void SendRecordBytes(Bytes bytes) override { sent.emplace_back(bytes->data(), bytes->data() + bytes->get_Length()); }
    };

    constexpr const char* kRandomInt = "MorvaEngine.Random::RandomRangeInt(System.Int32,System.Int32)";
    // The call name under which StartTable queues the recorder's results; it has to match the
    // engine's clone call exactly, signature included, for the queued objects to be handed out.
    constexpr const char* kClone = "MorvaEngine.Object::Internal_CloneSingle(MorvaEngine.Object)";
    // Slots per seat, used for both the played-card rows and the face-up rows.
    constexpr int32_t kRowSlots = 16;

    // Test base that owns the table. Seats count from 1 in the rules (the user is 3) while the
    // player list and the view's arrays built here count from 0, so keep the two apart when
    // indexing.
    class Game5SceneTest : public CardRigTest
    {
    protected:
        using N = game::cardgame5::Game5ViewNumbers;
        using GameObjectRef = Ref<MorvaEngine::GameObject>;
        using ObjectRow = Ref<Array<GameObjectRef>>;

        void SetUp() override
        {
            CardRigTest::SetUp();
            // BuildScene makes its cards from this atlas, so it has to exist before that call.
            // ImageOf turns a mesh's row and column on it into one number: row 2, column 5 gives 2
            // * 13 + 5 = 31.
            atlas = MakeAtlas(game::CardMesh::kThirteenColumns, 13, 5);
            fake_engine::SettingsFakes::Get().Install();
            fake_engine::ScriptedAnimator::Get().Install();
            fake_engine::ScriptedAnimator::Get().Reset();
            // Reset comes before the scene is built and before StartTable queues its clones; a
            // reset after the queueing would lose them.
            fake_engine::Recorder().Reset();
            game_test::CallLog::Clear();
            KeptSendRules::sent.clear();
            game::SessionController::Instance = AddScript<game::SessionController>("Session");
            api = game::RequestApi::get_Instance();
            api->players = New<game::RequestApi::PlayerList>();
            for (int32_t i = 0; i < N::kSeats; ++i)
            {
                Ref<game::PlayerInfo> p = New<game::PlayerInfo>();
                // Place, UserId and Nickname all follow the zero-based index, so the user at index
                // 2 has Place 2, UserId 102 and the name "player2".
                p->Place = i;
                p->UserId = 100 + i;
                p->Nickname = Str(("player" + std::to_string(i)).c_str());
                api->players->Add(p);
            }
            api->myPlayer = api->players->get_Item(2);  // seat 3
            // These statics belong to the game and can carry values over from an earlier test, so
            // they are cleared before the new rules object is installed.
            game::GameBase::registrationCount = 0;
            game::GameBase::current = nullptr;
            Game5Rules::SetCurrent(New<KeptSendRules>());
            // Read back through the getter, so tests act on the same object that the game code
            // gets from get_Current.
            rules = Game5Rules::get_Current();
            view = AddScript<Game5TableView>("Game5Table");
            BuildScene();
        }
        // Undoes SetUp's global state. The fields of api are cleared while api is still set, and
        // the base class is torn down last, after the fixture has dropped its references to scene
        // objects.
        void TearDown() override
        {
            Game5Rules::SetCurrent(nullptr);
            game::SessionController::Instance = nullptr;
            game::GameBase::registrationCount = 0;
            game::GameBase::current = nullptr;
            api->myPlayer = nullptr;
            api->tableView = nullptr;
            // An empty list, not null, is left behind, so code that walks the players between
            // tests finds none.
            api->players = New<game::RequestApi::PlayerList>();
            view = nullptr;
            rules = nullptr;
            api = nullptr;
            prefab = nullptr;
            game_test::CallLog::Clear();
            atlas = nullptr;
            game::UiEventHub::Current = nullptr;  // a started view's click handler goes with the hub
            CardRigTest::TearDown();
        }

        // Starts switched off, so a test that finds the object active knows the code under test
        // turned it on.
        GameObjectRef Hidden(const char* name)
        {
            GameObjectRef go = Engine().CreateGameObject(name);
            go->SetActive(false);
            return go;
        }
        // Each entry is an object of its own, but all share one name, so tell them apart by index
        // and not by name.
        ObjectRow Objects(const char* name, int32_t n)
        {
            ObjectRow row = Array<GameObjectRef>::New(n);
            for (int32_t i = 0; i < n; ++i)
                row->at(i) = Hidden(name);
            return row;
        }
        // Each card gets its own local position, with x equal to its index: slot 4 sits at (4, 1,
        // 0.5). A card that has moved, or gone back to its place, can thus be told from its
        // neighbours. All start inactive.
        Ref<Array<Ref<game::CardMesh>>> Meshes(const char* name, int32_t n)
        {
            Ref<Array<Ref<game::CardMesh>>> row = Array<Ref<game::CardMesh>>::New(n);
            for (int32_t i = 0; i < n; ++i)
            {
                row->at(i) = MakeCard(atlas, name);
                row->at(i)->get_transform()->set_localPosition(MorvaEngine::Vector3((float)i, 1.0f, 0.5f));
                row->at(i)->get_gameObject()->SetActive(false);
            }
            return row;
        }
        // The key serves as both the object's name and its actionName. The Text goes on the same
        // object because TextOf looks for it there with GetComponent.
        Ref<game::UiItem> Item(const char* key, const char* state = "0")
        {
            Ref<game::UiItem> item = AddScript<game::UiItem>(key);
            item->actionName = Str(key);
            item->stateText = Str(state);
            Engine().AddComponent(item->get_gameObject(), ClassOf<MorvaEngine::UI::Text>());
            return item;
        }
        // The text an item shows.
        static std::string TextOf(const Ref<game::UiItem>& item)
        {
            // An item without a Text gives "<no label>", which keeps a missing component apart
            // from a label whose text is empty.
            Ref<MorvaEngine::UI::Text> label = item->GetComponent<MorvaEngine::UI::Text>();
            return label.Get() != nullptr ? Utf8(label->get_text()) : std::string("<no label>");
        }
        Ref<HandCard> NewHandCard()
        {
            GameObjectRef go = Engine().CreateGameObject("HandCard");
            // The collider is added first, so it is already on the object when HandCard is added.
            Engine().AddComponent(go, ClassOf<MorvaEngine::Collider>());
            return Cast<HandCard>(Engine().AddComponent(go, ClassOf<HandCard>()));
        }

        // Needs view and atlas to be set, and fills the view before StartTable is called on it.
        void BuildScene()
        {
            prefab = NewHandCard()->get_gameObject();
            view->handCardPrefab = prefab;
            view->handCardParent = Engine().CreateGameObject("Hand")->get_transform();
            view->playedSlotRows = Array<Ref<Array<Ref<game::CardMesh>>>>::New(N::kSeats);
            view->seatCardRows = Array<Ref<Array<Ref<game::CardMesh>>>>::New(N::kSeats);
            view->playAnimObjects = Array<Ref<MorvaEngine::Animator>>::New(N::kSeats);
            for (int32_t s = 0; s < N::kSeats; ++s)
            {
                view->playedSlotRows->at(s) = Meshes("Slot", kRowSlots);
                view->seatCardRows->at(s) = Meshes("FaceUp", kRowSlots);
                GameObjectRef anim = Hidden("PlayAnim");
                // The x position is the seat index, so each seat's animator has a distinct
                // starting place.
                anim->get_transform()->set_localPosition(MorvaEngine::Vector3((float)s, 0.0f, 0.0f));
                view->playAnimObjects->at(s) = Cast<MorvaEngine::Animator>(Engine().AddComponent(anim, ClassOf<MorvaEngine::Animator>()));
            }
            view->seatMarkerObjects = Objects("Marker", N::kSeats);
            for (int32_t s = 0; s < N::kSeats; ++s)
                Engine().AddComponent(view->seatMarkerObjects->at(s), ClassOf<MorvaEngine::Animator>());
            view->gradeEffects1 = Objects("Grade1", N::kSeats);
            view->gradeEffects2 = Objects("Grade2", N::kSeats);
            view->gradeEffects3 = Objects("Grade3", N::kSeats);
            view->gradeEffects4 = Objects("Grade4", N::kSeats);
            view->seatFlags = Objects("Flag", N::kSeats);
            // Two objects for the whole table, not one per seat.
            view->resultHideObjects = Objects("HideOnResult", 2);
            view->seatAnchors = Objects("SeatAnchor", N::kSeats);
            view->seatInfoAnchors = Objects("SeatInfo", N::kSeats);
            view->seatAnchorsTop = Objects("SeatTop", N::kSeats);
            view->seatAnchorsTilt = Objects("SeatTilt", N::kSeats);
            view->seatInfoTop = Objects("InfoTop", N::kSeats);
            view->seatInfoTilt = Objects("InfoTilt", N::kSeats);
            for (int32_t s = 0; s < N::kSeats; ++s)
            {
                // Position encodes the source: x is ten times the seat index and y names the set,
                // 1 and 2 for the seat anchors (top, tilt), 3 and 4 for the info anchors (top,
                // tilt). An object found at (20, 4, 0) was therefore placed from seatInfoTilt at
                // index 2. The plain seatAnchors and seatInfoAnchors get no position here.
                view->seatAnchorsTop->at(s)->get_transform()->set_position(MorvaEngine::Vector3(10.0f * s, 1.0f, 0.0f));
                view->seatAnchorsTilt->at(s)->get_transform()->set_position(MorvaEngine::Vector3(10.0f * s, 2.0f, 0.0f));
                view->seatInfoTop->at(s)->get_transform()->set_position(MorvaEngine::Vector3(10.0f * s, 3.0f, 0.0f));
                view->seatInfoTilt->at(s)->get_transform()->set_position(MorvaEngine::Vector3(10.0f * s, 4.0f, 0.0f));
            }
            view->rulesObjects = Objects("RulesObject", N::kRulesObjects);
            view->winBanner = Hidden("Win");
            view->loseBanner = Hidden("Lose");
            view->resultPanel = Hidden("ResultPanel");
            view->resultLabel = Hidden("ResultLabel");
            view->autoPlayOverlay = Hidden("AutoPlay");
            view->chatLogPanel = Hidden("ChatLog");
            view->phrasePanel = Hidden("Phrases");
            // Left as created, not switched off like the panels around it, so a test can see it
            // being hidden.
            view->delayHideObject = Engine().CreateGameObject("DelayHide");
            view->extraToggleTarget = Hidden("Extra");
            // Made without a Text, unlike the toggle items below, so TextOf is of no use on it.
            view->confirmButton = AddScript<game::UiItem>("Confirm");
            view->chatToggleItem = Item("ChatToggle");
            view->phraseToggleItem = Item("PhraseToggle");
            view->extraToggleItem = Item("ExtraToggle");
            view->chatInput = Cast<MorvaEngine::UI::InputField>(
                Engine().AddComponent(Engine().CreateGameObject("ChatInput"), ClassOf<MorvaEngine::UI::InputField>()));
            view->drawCard = MakeCard(atlas, "DrawCard");
            view->drawCard->get_gameObject()->SetActive(false);
            view->tableCamera = Cast<MorvaEngine::Camera>(Engine().AddComponent(Engine().CreateGameObject("Camera"), ClassOf<MorvaEngine::Camera>()));
            view->seatTextStacks = Array<Ref<game::UiItem>>::New(N::kSeats);
            for (int32_t s = 0; s < N::kSeats; ++s)
                view->seatTextStacks->at(s) = Item("SeatText");
            Ref<game::ItemList> items = AddScript<game::ItemList>("TableItem");
            // TableItem sits on the same object as the ItemList, and the list holds a single view
            // with a single child object.
            Engine().AddComponent(items->get_gameObject(), ClassOf<game::TableItem>());
            items->items = Array<Ref<game::SeatView>>::New(1);
            items->items->at(0) = AddScript<game::SeatView>("TableItemView");
            items->items->at(0)->objects = Objects("TableItemChild", 1);
            view->tableItems = items;
        }

        // The pool made from the prefab's clones and bound, as the table start does.
        void StartTable()
        {
            // Queues one new HandCard object per pool entry. This must come before
            // view->StartTable(), which makes the clones, and it gives every pool entry a separate
            // object with its own collider.
            for (int32_t i = 0; i < N::kHandCards; ++i)
                fake_engine::Recorder().QueueObjectResult(kClone, NewHandCard()->get_gameObject().GetObject());
            view->StartTable();
        }

        // A deal of my hand: cards of the given ids in my hand (location 0, seat 3).
        void Deal(std::initializer_list<std::pair<int32_t, int32_t>> idsAndRanks)
        {
            for (auto [id, rank] : idsAndRanks)
            {
                // Ids start at 1 and the record lies at id - 1, so id 14 fills index 13. An id
                // given twice overwrites its first record, and records not named here keep what an
                // earlier Deal put in them.
                game::Game5CardRecord& card = rules->Cards.Cards->at(id - 1);
                card.Id = id;
                card.Rank = (uint8_t)rank;
                card.Owner = 3;
                card.Location = Game5Rules::kInHand;
                // The suit is worked out from the id, while the rank is whatever the caller
                // passed, so a test may pair an id with any rank that fits in a byte.
                card.Suit = (uint8_t)Game5Rules::CardSuit(id);
            }
            // Set before LayOutHand, which takes no arguments and works from the state of the
            // rules; the seat matches the Owner given to the cards above.
            rules->MySeat = 3;
            rules->LayOutHand();
        }

        static game::Game5TableState TableState(int32_t phase, int32_t cardsLeft) { return game5_round_script::State(phase, cardsLeft); }
        static void SetPlay(game::Game5TableState& state, int32_t seat, const char* ids, int32_t level, int32_t rank)
        {
            game5_round_script::SetPlay(state, seat, ids, level, rank);
        }
        // A record as the session hands it over: a Base64 table message.
        template<class R>
        static void Receive(const R& record)
        {
            // Packs the record and encodes it as text, so the rules' own decoding runs too instead
            // of being bypassed.
            rules->OnTableMessage(System::Convert::ToBase64String(game::GameUtil::StructToBytes(record)));
        }
        // The index-th record the rules sent.
        template<class R>
        static R SentAt(size_t index)
        {
            // Counts from 0; at() throws std::out_of_range when fewer records were sent, so a
            // missing send fails the test instead of reading stray memory. R must be the type that
            // was sent, as nothing here checks it.
            const std::vector<uint8_t>& bytes = KeptSendRules::sent.at(index);
            Bytes array = Array<uint8_t>::New((int32_t)bytes.size());
            for (size_t i = 0; i < bytes.size(); ++i)
                array->at((int32_t)i) = bytes[i];
            return game::GameUtil::BytesToStruct<R>(array);
        }

        // Static so that static helpers such as Receive can use them; they hold their objects
        // until TearDown sets them to null.
        static inline Ref<game::RequestApi> api;
        static inline Ref<Game5Rules> rules;
        static inline Ref<Game5TableView> view;
        static inline GameObjectRef prefab;
        static inline Ref<game::MeshUVGrid> atlas;

        // The card image a mesh shows (13 columns a row).
        static int32_t ImageOf(const Ref<game::CardMesh>& mesh) { return mesh->get_Row() * game::CardMesh::kSuitColumns + mesh->get_Column(); }
    };
}
