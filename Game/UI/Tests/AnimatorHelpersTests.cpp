// The animator helpers on the fake engine's scripted animator: state events found by
// reflection on the scripts beside the dispatcher, the hide-at-the-end component, the integer
// reset, and the transform player's start, points, leaving and delay.
#include "Game/Tests/GameTestSupport.h"

#include <string>
#include <vector>

#include "Game/UI/AnimatorHelpers.h"
#include "Game/Common/DeploymentTexts.h"
#include "Managed/Api/Animation/Animator.h"
#include "Managed/Api/Tests/FakeEngine/CallRecorder.h"
#include "Managed/Api/Tests/FakeEngine/ScriptedAnimator.h"
#include "Managed/Api/Tests/FakeEngine/SpatialFakes.h"
#include "Platform/ClassLibrary/Collections/Dictionary.h"

namespace animator_helpers_tests
{

using namespace game_test;
using fake_engine::ScriptedAnimator;

namespace anim_test
{
    // What the tagged methods saw: plain values only.
    inline std::vector<std::string>& Seen()
    {
        // One list for both scripts and every test in this namespace. It outlives a test, so SetUp
        // has to clear it.
        static std::vector<std::string> seen;
        return seen;
    }

    // Each method adds its own line to Seen, so the list shows which handlers ran and in what
    // order. The letter A tells these lines from SecondScript's B.
    class DealScript final : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(DealScript, "", "AnimTestDealScript", MorvaEngine::ManagedBehaviour)

    public:
        DealScript() {}
        void EnterDeal() { Seen().push_back("A enter deal"); }
        void BothWays() { Seen().push_back("A both"); }
        void StayDeal() { Seen().push_back("A stay deal"); }
        void EnterWithArgument(int32_t) { Seen().push_back("A argument"); }
        void EnterDice() { Seen().push_back("A enter dice"); }
    };

    // Stands beside DealScript on the same object and handles the same two states, which makes the
    // order between components visible.
    class SecondScript final : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(SecondScript, "", "AnimTestSecondScript", MorvaEngine::ManagedBehaviour)

    public:
        SecondScript() {}
        void EnterDealToo() { Seen().push_back("B enter deal"); }
        void Throws()
        {
            // Throws before it writes its line, so a failed call leaves no trace in Seen.
            if (fail)
                Throw(New<System::InvalidOperationException>(QUORAX_STR("handler failed")));
            Seen().push_back("B enter dice");
        }
        // Static, so a test can switch it without holding the script. The value would carry over
        // to the next test if SetUp did not put it back.
        static inline bool fail = false;
    };
}

QUORAX_REGISTER(anim_test::DealScript, "GameTests.dll")
{
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(EnterDeal, QUORAX_ATTRIBUTE(game::AnimStateEnterAttribute, "Base.chupai01"));
    // Two attributes on one method: it runs when the state is entered and again when it is left,
    // and both calls write the same line.
    QUORAX_METHOD(BothWays, QUORAX_ATTRIBUTE(game::AnimStateEnterAttribute, "Base.chupai01"),
                  QUORAX_ATTRIBUTE(game::AnimStateExitAttribute, "Base.chupai01"));
    QUORAX_METHOD(StayDeal, QUORAX_ATTRIBUTE(game::AnimStateStayAttribute, "Base.chupai01"));
    // Tagged like the others but takes an argument. No expected list contains "A argument", so a
    // handler must have no parameters to be called.
    QUORAX_METHOD(EnterWithArgument, QUORAX_ATTRIBUTE(game::AnimStateEnterAttribute, "Base.chupai01"));
    QUORAX_METHOD(EnterDice, QUORAX_ATTRIBUTE(game::AnimStateEnterAttribute, "Base.sezi01"));
}
QUORAX_REGISTER(anim_test::SecondScript, "GameTests.dll")
{
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(EnterDealToo, QUORAX_ATTRIBUTE(game::AnimStateEnterAttribute, "Base.chupai01"));
    QUORAX_METHOD(Throws, QUORAX_ATTRIBUTE(game::AnimStateEnterAttribute, "Base.sezi01"));
}

namespace
{
    using anim_test::Seen;
    Ref<System::String> S(const char* text) { return Ref<System::String>(QuoraxStringNew(text)); }
    // The hash the animator itself uses for a state path. LastState, StateNames and the progress
    // table are keyed or compared by it, not by the text.
    int32_t Hash(const char* path) { return MorvaEngine::Animator::StringToHash(S(path)); }

    class AnimatorHelpersTest : public GameTest
    {
    protected:
        void SetUp() override
        {
            GameTest::SetUp();
            // Has to follow the base SetUp, and comes before any test makes an animator.
            ScriptedAnimator::Get().Install();
            Seen().clear();
            anim_test::SecondScript::fail = false;
        }
        void TearDown() override
        {
            ScriptedAnimator::Get().Reset();
            GameTest::TearDown();
        }
        Ref<MorvaEngine::Animator> NewAnimator(Ref<MorvaEngine::GameObject> go)
        {
            return Cast<MorvaEngine::Animator>(Engine().AddComponent(go, ClassOf<MorvaEngine::Animator>()));
        }
        // Sets the state the scripted animator reports for a layer. The time is normalized: 0.5 is
        // halfway through, 1.0 the end of one play. Nothing is dispatched here; the component
        // under test notices the state in its next Update.
        void Current(const Ref<MorvaEngine::Animator>& animator, const char* path, float time = 0.5f, int32_t layer = 0)
        {
            ScriptedAnimator::Get().SetState(animator, layer, ScriptedAnimator::State(path, time));
        }
    };

    // [SECTION] State events
    class StateEventsTest : public AnimatorHelpersTest
    {
    protected:
        // Both scripts are on the table before Collect runs, since Collect looks for handlers on
        // the components beside the dispatcher. DealScript is added first, and the tests expect
        // its handlers first. The animator sits on another object, so a test can switch that
        // object off and leave the table active.
        void SetUp() override
        {
            AnimatorHelpersTest::SetUp();
            Ref<MorvaEngine::GameObject> table = Engine().CreateGameObject("Table");
            AddScriptTo<anim_test::DealScript>(table);
            AddScriptTo<anim_test::SecondScript>(table);
            events = AddScriptTo<game::AnimatorStateEvents>(table);
            events->TargetAnimator = NewAnimator(Engine().CreateGameObject("Dealer"));
            events->Active = true;
            events->Collect();
        }
        void TearDown() override
        {
            // The reference is static and would otherwise keep the component past the end of the
            // test's engine objects.
            events = nullptr;
            AnimatorHelpersTest::TearDown();
        }
        // Static, so that a lambda without captures, as in the throwing test, can use it.
        static inline Ref<game::AnimatorStateEvents> events;
    };

    TEST_F(StateEventsTest, EnterStayAndExitInComponentThenMethodOrder)
    {
        // Collect in SetUp has only gathered the handlers; none has been called.
        EXPECT_EQ(Seen(), std::vector<std::string>());
        Current(events->TargetAnimator, "Base.chupai01");
        events->Update();  // the first tick: enter and stay only
        // Enter handlers run first, component by component and in method order within each, then
        // the stay handlers. "A both" appears once, for entering: on the first tick there is no
        // earlier state to leave.
        EXPECT_EQ(Seen(), (std::vector<std::string>{ "A enter deal", "A both", "B enter deal", "A stay deal" }));
        Seen().clear();
        events->Update();  // the same state: stay only
        EXPECT_EQ(Seen(), (std::vector<std::string>{ "A stay deal" }));
        Seen().clear();
        Current(events->TargetAnimator, "Base.sezi01");
        events->Update();
        // A change runs the exit handlers of the old state before the enter handlers of the new
        // one. "A both" is here the exit call, and the stay handler is silent because it names
        // only the old state.
        EXPECT_EQ(Seen(), (std::vector<std::string>{ "A both", "A enter dice", "B enter dice" }));
        EXPECT_EQ(events->LastState, Hash("Base.sezi01"));
        // The names of the states the handlers name.
        EXPECT_EQ(events->StateNames->get_Count(), 2);
        EXPECT_EQ(Utf8(events->StateNames->get_Item(Hash("Base.sezi01"))), "Base.sezi01");
    }

    // Tries three ways to be idle: the Active flag off, the animator's object inactive, and no
    // animator at all. In the first two LastState is checked to stay 0, so the state is not marked
    // as seen while the dispatcher is idle.
    TEST_F(StateEventsTest, NothingRunsWhileInactive)
    {
        Current(events->TargetAnimator, "Base.chupai01");
        events->Active = false;
        events->Update();
        EXPECT_TRUE(Seen().empty());
        EXPECT_EQ(events->LastState, 0);
        events->Active = true;
        events->TargetAnimator->get_gameObject()->SetActive(false);
        events->Update();
        EXPECT_TRUE(Seen().empty());
        EXPECT_EQ(events->LastState, 0);
        events->TargetAnimator->get_gameObject()->SetActive(true);
        // A null animator must be passed over quietly; an exception here would fail the test.
        events->TargetAnimator = nullptr;
        events->Update();
        EXPECT_TRUE(Seen().empty());
    }

    // The exception leaves Update before LastState is set. The next tick therefore takes the state
    // for a new one and calls all its enter handlers again, also "A enter dice", which had already
    // run. An enter handler must bear being called twice when a later one can throw.
    TEST_F(StateEventsTest, AThrowingHandlerEndsTheTickAndEnterRepeats)
    {
        anim_test::SecondScript::fail = true;
        Current(events->TargetAnimator, "Base.sezi01");
        EXPECT_TRUE(Raises<System::Exception>([] { events->Update(); }));
        EXPECT_EQ(Seen(), (std::vector<std::string>{ "A enter dice" }));
        EXPECT_EQ(events->LastState, 0);
        anim_test::SecondScript::fail = false;
        Seen().clear();
        events->Update();
        EXPECT_EQ(Seen(), (std::vector<std::string>{ "A enter dice", "B enter dice" }));
    }

    // The limit is strict: at exactly 1.0 the object stays visible, at 1.01 it is switched off.
    // The component acts on the object it shares with the animator.
    TEST_F(AnimatorHelpersTest, HideWhenTheAnimationHasPlayedPastItsEnd)
    {
        Ref<MorvaEngine::GameObject> go = Engine().CreateGameObject("Effect");
        Ref<MorvaEngine::Animator> animator = NewAnimator(go);
        Ref<game::HideWhenAnimationEnds> hide = AddScriptTo<game::HideWhenAnimationEnds>(go);
        Current(animator, "Base.xipaida", 1.0f);
        hide->Update();
        EXPECT_TRUE(go->get_activeSelf());
        Current(animator, "Base.xipaida", 1.01f);
        hide->Update();
        EXPECT_FALSE(go->get_activeSelf());
    }

    TEST_F(AnimatorHelpersTest, ResetIntClearsItsParameterOnExit)
    {
        Ref<MorvaEngine::Animator> animator = NewAnimator(Engine().CreateGameObject("Dice"));
        // Called directly with an empty state info, as the reset needs only the animator.
        New<game::ResetIntOnState>()->OnStateExit(animator, MorvaEngine::AnimatorStateInfo{}, 0);
        // The recorder keeps the arguments as text, with strings in quotes. Looking for the quoted
        // parameter name followed by ", 0" checks name and value together and leaves the animator
        // argument out of it.
        const std::string args = fake_engine::Recorder().Last("MorvaEngine.Animator::SetIntegerString(System.String,System.Int32)")->args;
        EXPECT_NE(args.find("\"" + std::string(game::deployment::kResetIntParameter) + "\", 0"), std::string::npos) << args;
    }

    // [SECTION] The transform player
    class TransformPlayerTest : public AnimatorHelpersTest
    {
    protected:
        // The player sits on the parent and the animator on its child, so each has a transform of
        // its own to move. Two layers are set so that a play on every layer can be told from a
        // play on the first. The callbacks turn each event into a line of s_Calls, and the clock
        // starts at 10 so that a start time differs from an unset 0.
        void SetUp() override
        {
            AnimatorHelpersTest::SetUp();
            fake_engine::SpatialFakes::Get().Install();
            Ref<MorvaEngine::GameObject> go = Engine().CreateGameObject("Dice");
            player = AddScriptTo<game::AnimatorTransformPlayer>(go);
            Ref<MorvaEngine::GameObject> child = Engine().CreateGameObject("DiceModel");
            child->get_transform()->SetParent(go->get_transform());
            player->AnimatorChild = NewAnimator(child);
            ScriptedAnimator::Get().SetLayerCount(player->AnimatorChild, 2);
            s_Calls.clear();
            player->OnStateStarted = game::AnimStateCallback::Create([](int32_t h) { s_Calls.push_back("start " + std::to_string(h)); });
            player->OnStatePoint = game::AnimPointCallback::Create([](int32_t, int32_t p) { s_Calls.push_back("point " + std::to_string(p)); });
            player->OnStateLeaving = game::AnimStateCallback::Create([](int32_t h) { s_Calls.push_back("leave " + std::to_string(h)); });
            Engine().realtimeSinceStartup = 10.0f;
        }
        void TearDown() override
        {
            // Released before the fakes are reset, since the static reference would outlive them.
            player = nullptr;
            Engine().realtimeSinceStartup = 0.0f;
            fake_engine::SpatialFakes::Get().Reset();
            AnimatorHelpersTest::TearDown();
        }
        Ref<Array<int32_t>> Points(std::vector<int32_t> values)
        {
            Ref<Array<int32_t>> points = Array<int32_t>::New((int32_t)values.size());
            for (size_t i = 0; i < values.size(); ++i)
                points->at((int32_t)i) = values[i];
            return points;
        }
        static inline Ref<game::AnimatorTransformPlayer> player;
        // The callbacks capture nothing, so the list they write to has to be static; SetUp clears
        // it for each test.
        static inline std::vector<std::string> s_Calls;
    };

    TEST_F(TransformPlayerTest, PointsAreReportedOnceAndLeavingOnce)
    {
        const int32_t deal = Hash("Base.sezi01");
        // Layer 1 is the one whose transition later gives the leaving call. Measured against the
        // 100 given here, time 0.6 is 60, past point 50 and short of point 100.
        player->AddStateEvents(S("Base.sezi01"), 1, 100, Points({ 50, 100 }));
        player->Play(S("Base.sezi01"));
        player->Update();  // no delay: plays at once, on both layers
        const std::vector<ScriptedAnimator::Play>& plays = ScriptedAnimator::Get().Plays(player->AnimatorChild);
        ASSERT_EQ(plays.size(), 2u);
        EXPECT_EQ(plays[0].hash, deal);
        EXPECT_EQ(plays[1].layer, 1);
        // The start time is negative infinity, not 0. isinf alone would also accept positive
        // infinity, hence the sign check.
        EXPECT_TRUE(isinf(plays[0].normalizedTime) && plays[0].normalizedTime < 0);
        EXPECT_TRUE(s_Calls.empty());
        // Already current on the first started update: started, then points as time passes.
        Current(player->AnimatorChild, "Base.sezi01", 0.6f);
        player->Update();
        EXPECT_EQ(s_Calls, (std::vector<std::string>{ "start " + std::to_string(deal), "point 50" }));
        Current(player->AnimatorChild, "Base.sezi01", 1.0f);
        player->Update();
        // Time stands still at 1.0 for two updates, yet point 100 is added once: two calls before,
        // three after.
        player->Update();
        EXPECT_EQ(s_Calls.size(), 3u);
        EXPECT_EQ(s_Calls[2], "point 100");
        // Layer 1's transition out: leaving once, however long it lasts.
        ScriptedAnimator::Get().SetInTransition(player->AnimatorChild, 1, true);
        player->Update();
        player->Update();
        EXPECT_EQ(s_Calls.size(), 4u);
        EXPECT_EQ(s_Calls[3], "leave " + std::to_string(deal));
        // Leaving is noted in the request's progress as kLeft, and the second update in the same
        // transition adds no call.
        EXPECT_EQ(player->Request->progress->get_Item(deal), game::AnimatorTransformPlayer::kLeft);
    }

    // Play is called at 10, but the count starts at the first update, at 50. At 51.9 only 1.9 s
    // have passed and nothing plays; at 52.0 the full 2 s are reached, which is enough. The two
    // plays are one for each layer.
    TEST_F(TransformPlayerTest, TheDelayCountsRealTimeFromTheFirstUpdateAfterPlay)
    {
        player->Play(S("Base.sezi02"), 2.0f);
        Engine().realtimeSinceStartup = 50.0f;  // time before the first update does not count
        player->Update();
        Engine().realtimeSinceStartup = 51.9f;
        player->Update();
        EXPECT_TRUE(ScriptedAnimator::Get().Plays(player->AnimatorChild).empty());
        Engine().realtimeSinceStartup = 52.0f;
        player->Update();
        EXPECT_EQ(ScriptedAnimator::Get().Plays(player->AnimatorChild).size(), 2u);
    }

    // Progress goes up by one for each reported point, so a state with 100 points reaches 100 by
    // counting alone. With two points, as in the test above, it stays far below that and the
    // leaving call is still sent.
    TEST_F(TransformPlayerTest, ManyPointsEndTheProgressByCounting)
    {
        std::vector<int32_t> many;
        for (int32_t i = 1; i <= 100; ++i)
            many.push_back(i);
        player->AddStateEvents(S("Base.xipaixiao"), 0, 100, Points(many));
        player->Play(S("Base.xipaixiao"));
        player->Update();
        Current(player->AnimatorChild, "Base.xipaixiao", 0.985f);
        player->Update();
        // Time 0.985 is 98.5 of 100, so points 1 to 98 have been reported and 99 is not yet due.
        EXPECT_EQ(player->Request->progress->get_Item(Hash("Base.xipaixiao")), 98);
        Current(player->AnimatorChild, "Base.xipaixiao", 1.0f);
        // Set together with the end time, so a single update finds both the last points due and a
        // transition under way.
        ScriptedAnimator::Get().SetInTransition(player->AnimatorChild, 0, true);
        s_Calls.clear();
        player->Update();
        // The last points bring the count to 100: no leaving call for it any more.
        EXPECT_EQ(s_Calls, (std::vector<std::string>{ "point 99", "point 100" }));
        player->Update();
        EXPECT_EQ(s_Calls.size(), 2u);
    }

    // The rest pose is (1, 2, 3); the move to (9, 9, 9) comes after the capture and must not
    // count. The first two keys act on the player's own object and add up: x is 1 + 1 = 2, y is 2
    // + 2 = 4. The third acts on the animator's child, whose z becomes 5.
    TEST_F(TransformPlayerTest, KeyframesPlaceTheObjectsFromTheRestPose)
    {
        player->get_transform()->set_localPosition(MorvaEngine::Vector3(1, 2, 3));
        player->CapturePose();
        player->get_transform()->set_localPosition(MorvaEngine::Vector3(9, 9, 9));
        Ref<Array<game::TransformKeyframe>> keys = Array<game::TransformKeyframe>::New(3);
        keys->at(0) = game::TransformKeyframe{ 1, 1, 0, 0, true, false };
        keys->at(1) = game::TransformKeyframe{ 1, 0, 2, 0, true, false };
        keys->at(2) = game::TransformKeyframe{ 0, 5, 5, 5, true, true };
        player->Play(S("Base.sezi03"), keys);
        const MorvaEngine::Vector3 rest = player->get_transform()->get_localPosition();
        EXPECT_EQ(rest.x, 1.0f);  // restored by Play
        player->Update();
        const MorvaEngine::Vector3 moved = player->get_transform()->get_localPosition();
        EXPECT_EQ(moved.x, 2.0f);
        EXPECT_EQ(moved.y, 4.0f);
        EXPECT_EQ(player->AnimatorChild->get_transform()->get_localPosition().z, 5.0f);
        // Without the animator nothing plays.
        Ref<game::AnimatorTransformPlayer> bare = AddScript<game::AnimatorTransformPlayer>("Bare");
        // This player has no AnimatorChild. Play gives up before it makes a request or captures a
        // pose, so both fields keep their empty values.
        bare->Play(S("Base.sezi03"));
        EXPECT_EQ(bare->Request.Get(), nullptr);
        EXPECT_FALSE(bare->Captured);
    }
}

}  // namespace animator_helpers_tests
