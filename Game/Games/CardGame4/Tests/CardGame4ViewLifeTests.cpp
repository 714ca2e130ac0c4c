// The climbing table view's construction, life cycle and per-frame input: the rules made once,
// the tick's schedule and its end, a start while standing, the chat send and its cooldown, the
// right-button play and the touch's ray cast.
#include "Game/Games/CardGame4/Tests/CardGame4TableRig.h"

#include "Game/Common/GameRoot.h"
#include "Game/Common/TableHelpers.h"
#include "Game/Common/Services/NoticeService.h"
#include "Game/Games/CardGame4/CardGame4Texts.h"
#include "Managed/Api/Animation/Animator.h"
#include "Managed/Api/Physics/Physics.h"
#include "Managed/Api/Rendering/Camera.h"
#include "Managed/Api/Tests/FakeEngine/CallRecorder.h"
#include "Managed/Api/Tests/FakeEngine/SettingsFakes.h"
#include "Managed/Api/Tests/FakeEngine/SpatialFakes.h"
#include "Managed/Api/Text/TextGenerator.h"
#include "Managed/UI/Widgets/InputField.h"

namespace card_game4_view_life_tests
{
    using namespace card_game4_rig;
    namespace vt = game::cardgame4::view_texts;
    using MorvaEngine::Vector3;

    // Records the chat requests, the notices and the touched cards.
    class LifeView : public RigView
    {
        QUORAX_CLASS(LifeView, "CardGame4Tests", "LifeView", RigView)

    public:
        LifeView() {}
        // The request is kept as text, bar and mode, so "p3:hip1|0" is a line sent with mode 0.
        void SendRequest(StringRef text, int32_t mode) override { sent.push_back(quorax_test::Utf8(text) + "|" + std::to_string(mode)); }
        void ShowTip(StringRef text) override { tips.push_back(quorax_test::Utf8(text)); }
        void OnCardTouched(Ref<CardGame4HandCard> card) override { touched.push_back(card.Get()); }
        std::vector<std::string> sent, tips;
        // These are bare pointers, used to compare identity with a card that the test itself still
        // holds.
        std::vector<CardGame4HandCard*> touched;

    protected:
        void Finalize() override
        {
            game_test::EndMembers(sent, tips, touched);
            RigView::Finalize();
        }
    };

    // Drives the view through Awake, Start, Update, Tick and OnDestroy by calling them directly,
    // with key states and ray hits supplied by the fake engine.
    class CardGame4ViewLifeTest : public CardGame4Test
    {
    protected:
        // Position of the first mouse button in the engine's key sets; a test adds the button's
        // number to it.
        static constexpr size_t kMouse0 = 323;
        void SetUp() override
        {
            CardGame4Test::SetUp();
            fake_engine::SettingsFakes::Get().Install();
            fake_engine::SpatialFakes::Get().Install();
            life = AddScript<LifeView>("LifeTable");
            rules->set_View(life);
        }
        void TearDown() override
        {
            // The key sets belong to the engine and not to this fixture, so they are cleared for
            // whatever test runs next.
            Engine().keysDown.reset();
            Engine().keysUp.reset();
            fake_engine::SpatialFakes::Get().Reset();
            // A root is held just when UseCamera has run. Its former camera is put back because
            // the root instance can outlive this test.
            if (root.Get() != nullptr)
                root->uiCamera = savedCamera;
            life = nullptr;
            root = nullptr;
            CardGame4Test::TearDown();
        }
        // Plays one frame with a single key going down, or up when down is false. Both sets are
        // cleared first, so the frame sees no other key, and again afterwards, so a later Update
        // does not see this one a second time.
        void Press(size_t key, bool down = true)
        {
            Engine().keysDown.reset();
            Engine().keysUp.reset();
            (down ? Engine().keysDown : Engine().keysUp).set(key);
            life->Update();
            Engine().keysDown.reset();
            Engine().keysUp.reset();
        }
        // Gives the game root a camera for the touch's ray. An existing root is reused and a new
        // one is made the instance only when there is none.
        void UseCamera()
        {
            root = game::GameRoot::get_Instance();
            if (!MorvaEngine::Object::op_Implicit(root))
            {
                root = AddScript<game::GameRoot>("Root");
                game::GameRoot::SetInstanceForTests(root);
            }
            // The old camera has to be saved before the next line overwrites it, because TearDown
            // restores from this copy.
            savedCamera = root->uiCamera;
            root->uiCamera = Cast<MorvaEngine::Camera>(Engine().AddComponent(Engine().CreateGameObject("Camera"), ClassOf<MorvaEngine::Camera>()));
        }
        Ref<MorvaEngine::Collider> ColliderOn(GameObjectRef object)
        {
            return Cast<MorvaEngine::Collider>(Engine().AddComponent(object, ClassOf<MorvaEngine::Collider>()));
        }
        // Looks for the text anywhere within a line, so a logged line may carry more than the
        // message.
        bool Logged(const std::vector<std::string>& lines, const char* text)
        {
            for (const std::string& line : lines)
                if (line.find(text) != std::string::npos)
                    return true;
            return false;
        }
        Ref<LifeView> life;
        Ref<game::GameRoot> root;
        Ref<MorvaEngine::Camera> savedCamera;
    };

    TEST_F(CardGame4ViewLifeTest, ANewViewHasFiveEmptySeatEffectAnimatorsItsDepthAndBothHashes)
    {
        auto hash = [](const char* name) { return MorvaEngine::Animator::StringToHash(Ref<System::String>(QuoraxStringNew(name))); };
        EXPECT_EQ(life->throwAnimParam, hash(CardGame4View::kThrowParameter));
        EXPECT_EQ(life->seatEffectParam, hash(CardGame4View::kSeatEffectParameter));
        // Two equal hashes would make the throw and the seat effect drive the same animator
        // parameter.
        EXPECT_NE(life->throwAnimParam, life->seatEffectParam);
        // The array itself exists from construction with five null entries, so code can index it
        // before any animator is assigned, but has to allow for null.
        ASSERT_EQ(life->seatEffectAnimators->get_Length(), 5);
        for (int32_t i = 0; i < 5; ++i)
            EXPECT_EQ(life->seatEffectAnimators->at(i).Get(), nullptr);
        // The starting depth lies one step of 0.1 above the first pool card, which the pool test
        // finds at 7.4.
        EXPECT_FLOAT_EQ(life->get_CardDepth(), 7.5f);
        EXPECT_EQ(life->PlayerCount(), 5);
        EXPECT_EQ(life->get_SeatCount(), 5);
    }

    TEST_F(CardGame4ViewLifeTest, ThePoolHoldsEightyCardsDownFromDepth7Point4AndLaterCardsWrapAt5Point5)
    {
        life->cardPrefab = Part("card prefab", true);
        // Each clone call takes one queued object: 80 go to the pool and the other 20 cover the
        // later cards, matching the bound of the loop below.
        for (int32_t i = 0; i < 100; ++i)  // the pool, then the later cards
        {
            GameObjectRef clone = Engine().CreateGameObject("Card(Clone)");
            clone->SetActive(true);
            AddScriptTo<CardGame4HandCard>(clone);
            fake_engine::Recorder().QueueObjectResult("MorvaEngine.Object::Internal_CloneSingle(MorvaEngine.Object)", clone.GetObject());
        }
        life->cardPoolParent = Part("pool", true)->get_transform();
        ASSERT_EQ(80, life->AllocCardPool()->get_Length());
        life->CreateCardPool();
        auto local = [&](int32_t i) { return life->cardPool->at(i)->get_transform()->get_localPosition(); };
        EXPECT_NEAR(7.4f, local(0).z, 1e-4f);
        // After 79 steps of 0.1 the depth is 7.4 - 7.9 = -0.5, still above the limit of -2 at
        // which the sequence starts again.
        EXPECT_NEAR(-0.5f, local(79).z, 1e-3f);  // one pool never wraps
        // The cards lie 25 apart from x = 0, so the last one is at 1975.
        EXPECT_FLOAT_EQ(25.0f * 79.0f, local(79).x);
        for (int32_t i : { 0, 40, 79 })
        {
            GameObjectRef card = life->cardPool->at(i);
            EXPECT_FALSE(Active(card)) << i;
            const Vector3 scale = card->get_transform()->get_localScale();
            EXPECT_FLOAT_EQ(38.0f, scale.x);
            EXPECT_FLOAT_EQ(33.5f, scale.y);
            // The home position is stored in world space, so it is compared with get_position and
            // not with the local position used above.
            const Vector3 home = card->GetComponent<CardGame4HandCard>()->homePosition;
            const Vector3 world = card->get_transform()->get_position();
            EXPECT_FLOAT_EQ(world.x, home.x) << i;
            EXPECT_FLOAT_EQ(world.z, home.z) << i;
        }
        // Later cards continue the sequence and start again at 5.5 below -2.
        GameObjectRef later;
        float previous = local(79).z;
        bool wrapped = false;
        // From -0.5 it takes about fifteen steps of 0.1 to reach -2, so twenty cards are enough to
        // see the wrap. The exact card depends on float rounding, which is why the loop looks for
        // the wrap instead of counting to it.
        for (int32_t n = 0; n < 20 && !wrapped; ++n)
        {
            life->CreatePoolCard(0, 0, 0, life->cardPoolParent, 0, later, 0.0f);
            const float z = later->get_transform()->get_localPosition().z;
            // The depth falls from card to card, so a rise can be nothing but the restart.
            wrapped = z > previous;
            if (wrapped)
                EXPECT_FLOAT_EQ(5.5f, z);
            else
                EXPECT_NEAR(previous - 0.1f, z, 1e-4f);
            previous = z;
        }
        EXPECT_TRUE(wrapped);
    }

    TEST_F(CardGame4ViewLifeTest, AwakeMakesTheRulesOnceTicksFromATenthOfASecondAndOnDestroyEndsBoth)
    {
        // Both statics are cleared first, so that the rules and the chat list found afterwards
        // must have been made by Awake.
        CardGame4Rules::SetCurrent(nullptr);
        CardGame4View::chatLines = nullptr;
        life->Awake();
        Ref<CardGame4Rules> made = CardGame4Rules::get_Current();
        ASSERT_NE(nullptr, made.Get());
        ASSERT_NE(nullptr, CardGame4View::chatLines.Get());
        EXPECT_EQ(0, CardGame4View::chatLines->get_Count());
        auto tick = fake_engine::Recorder().Last("MorvaEngine.ManagedBehaviour::InvokeRepeating(System.String,System.Single,System.Single)");
        ASSERT_TRUE(tick.has_value());
        // The recorder prints the float 0.1 as 0.100000001. The first tick comes after that delay
        // and the next ones a second apart, so the cooldowns count in seconds.
        EXPECT_NE(std::string::npos, tick->args.find("\"Tick\", 0.100000001, 1")) << tick->args;
        EXPECT_FALSE(Logged(Calls().errors, vt::kNoRules));

        Ref<LifeView> second = AddScript<LifeView>("Second");
        // A second Awake has to find the existing rules and keep them; replacing them would throw
        // away the state of the table in progress.
        second->Awake();
        EXPECT_EQ(made.Get(), CardGame4Rules::get_Current().Get());  // one rules object per table

        made->set_View(life);
        // One tick lowers the cooldown by one, from 3 to 2, which shows that the view's Tick
        // passes through to these rules.
        made->chatCooldown = 3;
        life->Tick();  // the tick reaches the current rules
        EXPECT_EQ(2, made->chatCooldown);
        life->OnDestroy();
        auto cancel = fake_engine::Recorder().Last("MorvaEngine.ManagedBehaviour::CancelInvoke(System.String)");
        ASSERT_TRUE(cancel.has_value());
        EXPECT_NE(std::string::npos, cancel->args.find("\"Tick\"")) << cancel->args;
        // The rules go with the first view although the second one still exists.
        EXPECT_EQ(nullptr, CardGame4Rules::get_Current().Get());  // torn down with the view
        // This view is destroyed when no current rules are left, so OnDestroy has to cope with
        // null.
        second->OnDestroy();
    }

    TEST_F(CardGame4ViewLifeTest, ATickWithoutRulesIsLoggedAndTheNextOneRunsThem)
    {
        CardGame4Rules::SetCurrent(nullptr);
        // A missing rules object is reported in the error log and the tick returns, so the
        // repeating schedule can go on.
        life->Tick();
        EXPECT_TRUE(Logged(Calls().errors, vt::kNoRules));
        CardGame4Rules::SetCurrent(rules);
        // The value 1 is the smallest that a single tick can visibly change, here to 0.
        rules->chatCooldown = 1;
        life->Tick();
        EXPECT_EQ(0, rules->chatCooldown);
    }

    TEST_F(CardGame4ViewLifeTest, StartingWhileStandingHidesTheVoiceButtonAndShowsMySeatOnTheLabel)
    {
        Bind();
        SeatInRoom(false);
        life->voiceButton = AddScriptTo<game::VoiceButton>(Part("voice", true));
        // The label is made without Part's second argument and the voice button with it, so each
        // starts in the opposite of the state expected after Start.
        life->seatNumberLabel = AddScriptTo<MorvaEngine::TextMesh>(Part("seatNumber"));
        // A result left showing must be cleared by Start; with the flag still set, the first click
        // would go to ending an old result.
        rules->settlementShown = true;
        life->Start();
        EXPECT_TRUE(rules->viewReady);
        EXPECT_FALSE(rules->settlementShown);
        EXPECT_FALSE(life->voiceButton->get_gameObject()->get_activeSelf());
        EXPECT_TRUE(life->seatNumberLabel->get_gameObject()->get_activeSelf());
        auto text = fake_engine::Recorder().Last("MorvaEngine.TextMesh::set_text(System.String)");
        ASSERT_TRUE(text.has_value());
        // The expected number is asked from the rules, so the check follows the rig's seating and
        // no fixed seat.
        const std::string expected = std::string(vt::kSeatLabelPrefix) + std::to_string(rules->GetMySeatValue());
        EXPECT_NE(std::string::npos, text->args.find(expected)) << text->args;
    }

    TEST_F(CardGame4ViewLifeTest, OnceStartedTheViewTakesTheTableTrafficUntilItGoes)
    {
        Bind();
        Ref<game::RequestApi> api = game::RequestApi::get_Instance();
        life->Start();
        // The api holds the view as its base type, so the pointer is cast to that type before the
        // two are compared.
        EXPECT_EQ(static_cast<game::TableViewBase*>(life.Get()), api->tableView.Get());
        game::CardGame4State s = State(CardGame4Rules::kWaiting);
        // The value 77 is a marker: it goes in through the encoded state, is decoded by
        // OnTableMessage and must arrive in the rules' own state.
        s.tableInfo1 = 77;
        life->OnTableMessage(Base64(s));
        EXPECT_EQ(77, rules->state.tableInfo1);
        life->OnDestroy();
        // Without this release the api would go on handing table messages to a destroyed view.
        EXPECT_EQ(nullptr, api->tableView.Get());
    }

    TEST_F(CardGame4ViewLifeTest, StartingSeatedKeepsTheVoiceButtonAndHidesTheSeatLabel)
    {
        Bind();
        SeatInRoom(true);
        life->voiceButton = AddScriptTo<game::VoiceButton>(Part("voice", true));
        // Unlike in the standing test, the label is made with Part's second argument, so that
        // Start has something to hide.
        life->seatNumberLabel = AddScriptTo<MorvaEngine::TextMesh>(Part("seatNumber", true));
        life->Start();
        EXPECT_TRUE(life->voiceButton->get_gameObject()->get_activeSelf());
        EXPECT_FALSE(life->seatNumberLabel->get_gameObject()->get_activeSelf());
    }

    TEST_F(CardGame4ViewLifeTest, ReturnSendsTheChatOnceAndASendWithinTheCooldownOnlyShowsTheNotice)
    {
        life->chatInput = AddScriptTo<MorvaEngine::UI::InputField>(Part("chat input"));
        life->chatSentObject = Part("chat sent");
        for (size_t key : { (size_t)CardGame4View::kReturnKey, (size_t)CardGame4View::kKeypadEnterKey })
        {
            // The second key repeats the whole sequence, so records and cooldown left by the first
            // key are cleared; with the cooldown still set, its first line would be refused.
            life->sent.clear();
            life->tips.clear();
            rules->chatCooldown = 0;
            life->chatInput->set_text(System::String::Empty());
            Press(key);
            EXPECT_TRUE(life->sent.empty()) << key;  // an empty input sends nothing
            EXPECT_TRUE(life->tips.empty()) << key;

            // A separator typed in the text cannot start a second name part.
            life->chatInput->set_text(S("hi:p1"));
            Press(key);
            ASSERT_EQ(1u, life->sent.size()) << key;
            // The colon separates the name from the text in a request, so it is taken out of the
            // typed part: "hi:p1" goes out as "hip1" behind "p3:".
            EXPECT_EQ("p3:hip1|0", life->sent[0]);
            EXPECT_EQ(CardGame4Rules::kChatCooldown, rules->chatCooldown);
            EXPECT_TRUE(System::String::IsNullOrEmpty(life->chatInput->get_text()));
            EXPECT_TRUE(life->chatSentObject->get_activeSelf());

            // No tick has run since the first line, so the cooldown still has its full value and
            // this line must be refused.
            life->chatInput->set_text(S("again"));
            Press(key);
            EXPECT_EQ(1u, life->sent.size()) << key;
            ASSERT_EQ(1u, life->tips.size()) << key;
            EXPECT_EQ(vt::kChatCooldownTip, life->tips[0]);
            EXPECT_TRUE(System::String::IsNullOrEmpty(life->chatInput->get_text())) << key;  // cleared all the same
        }
        Press((size_t)CardGame4View::kReturnKey + 1);  // another key sends nothing
        EXPECT_EQ(1u, life->sent.size());
    }

    TEST_F(CardGame4ViewLifeTest, ARightButtonReleasePlaysTheSelectionOnlyOnMyTurn)
    {
        Bind();
        rules->state = State(CardGame4Rules::kPlaying);
        Ref<CardGame4HandCard> card = rules->handCards->at(0);
        // One selected card with a rank and a count of 1 makes up a playable single, so the turn
        // and the button alone decide whether anything is sent.
        card->cardId = 10;
        card->groupRank = 12;
        card->groupCount = 1;
        card->selected = 1;
        // Both kinds of recorded call are added up, so the test does not depend on which one the
        // play uses.
        auto sends = [] { return Calls().records.size() + Calls().texts.size(); };
        const size_t before = sends();
        // Seats are numbered from 1 to 5, so the remainder is taken before adding 1: seat 3 gives
        // 4, and seat 5 wraps to 1.
        rules->state.currentSeat = (uint8_t)(rules->MySeat() % 5 + 1);  // the next seat's turn
        Press(kMouse0 + CardGame4View::kPlayButton, false);
        EXPECT_EQ(before, sends());
        rules->state.currentSeat = (uint8_t)rules->MySeat();
        Press(kMouse0 + CardGame4View::kPlayButton);  // a press is no release
        EXPECT_EQ(before, sends());
        Press(kMouse0 + CardGame4View::kPlayButton, false);
        // Exactly one more send than before shows that the two earlier attempts were dropped and
        // not held back for my turn.
        EXPECT_EQ(before + 1, sends());
        // The play was built from the selection, so its count equals the single selected card.
        EXPECT_EQ(1, rules->state.play.count);
    }

    TEST_F(CardGame4ViewLifeTest, ATouchReachesOnlyAHandCard)
    {
        UseCamera();
        GameObjectRef plain = Part("plain", true);
        // The collider belongs to an object without a hand card component, so the ray does hit
        // something and the view must still ignore it.
        fake_engine::SpatialFakes::Get().AddHit(Vector3(0, 0, 0), Vector3(0, 1, 0), 1.0f, ColliderOn(plain));
        Press(kMouse0 + CardGame4View::kTouchButton);
        EXPECT_TRUE(life->touched.empty());  // a hit without a hand card does nothing

        Ref<CardGame4HandCard> card = AddScriptTo<CardGame4HandCard>(Part("card", true));
        // The first hit has to go, or the ray could still find the plain object in place of the
        // card.
        fake_engine::SpatialFakes::Get().Reset();
        fake_engine::SpatialFakes::Get().AddHit(Vector3(0, 0, 0), Vector3(0, 1, 0), 1.0f, ColliderOn(card->get_gameObject()));
        Press(kMouse0 + CardGame4View::kTouchButton, false);  // a release is no touch
        EXPECT_TRUE(life->touched.empty());
        Press(kMouse0 + CardGame4View::kTouchButton);
        ASSERT_EQ(1u, life->touched.size());
        // The component found through the collider's object must be this very card, not merely
        // some card.
        EXPECT_EQ(card.Get(), life->touched[0]);
    }
}

// The registration stands at global scope, so it names the class with its namespace.
QUORAX_REGISTER(card_game4_view_life_tests::LifeView, "GameTests.dll") { QUORAX_CONSTRUCTOR(); }
