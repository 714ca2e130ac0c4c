// Legacy animation states: wrapping, the event windows of each wrap mode, stopping at the
// end, fades, unknown wrap modes, zero-length ranges, queued clones and the clip-change hook.
#include <gtest/gtest.h>

#include <math.h>

#include <limits>
#include <vector>

#include "Managed/Api/Components/Components.h"
#include "Runtime/Animation/Data/AnimationClip.h"
#include "Runtime/Animation/Legacy/AnimationState.h"
#include "Runtime/Core/Managers/TimeManager.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Objects/ComponentRules.h"
#include "Runtime/Core/Objects/DestroyRules.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Scripting/Behaviour/ManagedBehaviour.h"
#include "Runtime/Scripting/Tests/ScriptingTestSupport.h"

namespace animation_state_tests
{

namespace StateEventTest
{
    // A static list links the listener, which the engine creates, with the tests that read it. It
    // survives from test to test, so SetUp empties it.
    inline std::vector<float>& Heard()
    {
        static std::vector<float> heard;
        return heard;
    }
    // The state an event stops, when set.
    inline AnimationState*& Stopped()
    {
        static AnimationState* state = nullptr;
        return state;
    }

    class StateListener : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(StateListener, "StateEventTest", "StateListener", MorvaEngine::ManagedBehaviour)
    public:
        void Hear(float time) { Heard().push_back(time); }
        // Records the time before stopping, so the event that stops the state is itself counted.
        // The stop happens while the state is still inside its own Update.
        void StopState(float time)
        {
            Heard().push_back(time);
            if (Stopped() != nullptr)
                Stopped()->Stop();
        }
    };
}

}  // namespace animation_state_tests

QUORAX_REGISTER(animation_state_tests::StateEventTest::StateListener, "Game.dll")
{
    // Clip events name their target by string, so these two names have to match the function names
    // that the tests pass to MakeClip.
    QUORAX_METHOD(Hear);
    QUORAX_METHOD(StopState);
}

namespace animation_state_tests
{
namespace
{
    using scripting_test::LogCapture;
    using StateEventTest::Heard;

    const float kInf = std::numeric_limits<float>::infinity();

    // A clip over [0, 1] (one float curve) with events whose float parameter is their time.
    class AnimationStateTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            Heard().clear();
            StateEventTest::Stopped() = nullptr;
            m_Manager.Start();
            host = CreateGameObjectWithHideFlags("Host", true, 0, "Transform", nullptr);
            // The listener sits on the same object whose transform is handed to Update, which is
            // how fired events reach it.
            AddComponent(*host, ::TypeOf<ManagedBehaviour>(), scripting_test::ManagedClassOf<StateEventTest::StateListener>());
            transform = host->QueryTransform();
        }
        void TearDown() override
        {
            // The state goes before the host and before the clip, which still lists it among its
            // users.
            state.reset();
            DestroyObjectImmediate(host);
            StateEventTest::Stopped() = nullptr;
        }

        // Appends to the clip and does not clear it, so a test that builds several clips in a row
        // has to empty the curves and events first. Without a curve the range comes from the
        // events alone.
        void MakeClip(std::vector<float> events, bool withCurve = true, const char* function = "Hear")
        {
            if (withCurve)
            {
                FloatCurve& curve = clip.m_FloatCurves.emplace_back();
                curve.curve.AddKey(Keyframe<float>(0.0f, 0.0f));
                curve.curve.AddKey(Keyframe<float>(1.0f, 1.0f));
            }
            for (float time : events)
            {
                AnimationEvent& e = clip.m_Events.emplace_back();
                e.time = time;
                // The parameter repeats the event's time, so the list of heard values reads
                // directly as the times of the fired events.
                e.floatParameter = time;
                e.functionName = function;
            }
        }
        static double EngineTime()
        {
            const TimeManager* time = GetTimeManagerIfExists();
            return time != nullptr ? time->GetTime() : 0.0;
        }
        // A playing state at the given time.
        AnimationState& Play(int32_t mode, double time)
        {
            state.reset(new AnimationState());
            state->Init("Walk", &clip, mode, false, 0.0);
            state->SetEnabled(true);
            now = EngineTime();
            state->SetTime(time);
            return *state;
        }
        // Moves the test's own clock and leaves the engine's alone. The result is Update's: true
        // when the state stopped in this update, by reaching its end or by finishing a stopping
        // fade.
        bool Advance(float dt)
        {
            now += dt;
            return state->Update(*transform, now);
        }

        // Declared first and therefore destroyed last, after the clip and the state.
        scripting_test::ManagedManagerScope m_Manager;
        GameObject* host = nullptr;
        Transform* transform = nullptr;
        AnimationClip clip;
        std::unique_ptr<AnimationState> state;
        double now = 0.0;
    };
}

TEST(AnimationStateWrap, WrapTimeOfEachMode)
{
    struct Case
    {
        int32_t mode;
        float t;
        float expected;
    };
    // Looping treats the end as the start, so 1.0 gives 0.0, and -0.25 counts back from the end to
    // 0.75. Ping-pong mirrors: 1.25 becomes 2 - 1.25 = 0.75, 2.25 is one full period of 2 plus
    // 0.25, and -0.25 is reflected to 0.25. Mode 3 is unknown and returns the time unchanged.
    const Case cases[] = {
        {kWrapModeDefault, 1.5f, 1.5f},      {kWrapModeOnce, 1.5f, 1.0f},       {kWrapModeOnce, -0.5f, 0.0f},
        {kWrapModeClampForever, 2.0f, 1.0f}, {kWrapModeLoop, 1.25f, 0.25f},     {kWrapModeLoop, -0.25f, 0.75f},
        {kWrapModeLoop, 1.0f, 0.0f},         {kWrapModePingPong, 1.25f, 0.75f}, {kWrapModePingPong, 2.25f, 0.25f},
        {kWrapModePingPong, -0.25f, 0.25f},  {3, 1.5f, 1.5f},                   {kWrapModeOnce, 0.5f, 0.5f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(c.expected, WrapTime(0.0f, 1.0f, c.mode, c.t), 1e-6f) << c.mode << " " << c.t;
    // A zero-length range repeats nothing: its start.
    for (int32_t mode : {kWrapModeLoop, kWrapModePingPong})
        EXPECT_EQ(2.0f, WrapTime(2.0f, 2.0f, mode, 3.5f)) << mode;
}

TEST_F(AnimationStateTest, InitSetsRangeStopTimeAndFlags)
{
    MakeClip({0.5f});
    AnimationState s;
    s.Init("Walk", &clip, kWrapModeOnce, false, 4.0);
    EXPECT_EQ("Walk", s.GetName());
    EXPECT_EQ(0.0f, s.GetRangeStart());
    EXPECT_EQ(1.0f, s.GetRangeEnd());
    // Playing once stops at the end of the range. Switching to loop further down moves the stop
    // time to infinity without another Init.
    EXPECT_EQ(1.0f, s.GetStopTime());
    EXPECT_TRUE(s.HasFlag(AnimationState::kHasEvents));
    EXPECT_EQ(AnimationState::kEventSearch, s.GetFlags() & AnimationState::kEventPositionMask);
    EXPECT_EQ(AnimationState::kDirtyRebind | AnimationState::kDirtyResort, s.GetDirtyBits());
    // No event is chosen yet, which goes with the search position checked above.
    EXPECT_EQ(-1, s.GetNextEvent());
    EXPECT_FALSE(s.IsEnabled());
    // Init enters the state in the clip's list of users, through which later clip changes find it.
    ASSERT_EQ(1u, clip.GetUserStates().size());
    s.SetWrapMode(kWrapModeLoop);
    EXPECT_EQ(kInf, s.GetStopTime());
}

// Events fired by one update, in order, and where the state samples afterwards.
TEST_F(AnimationStateTest, EventWindowsOfEachWrapMode)
{
    struct Case
    {
        const char* name;
        int32_t mode;
        double from;
        float delta;
        std::vector<float> events;
        std::vector<float> heard;
        float wrapped;
    };
    // Looping from 0.9 by 0.7 reaches 1.6, which covers 0.9 to 1.0 and then 0 to 0.6, so 0.95 is
    // heard before 0.5. Ping-pong from 0.9 by 0.3 runs up to 1.0 and back to 0.8: 0.95 and 0.85
    // follow on the way down, while the event on the turning point fires once.
    const Case cases[] = {
        {"loop inside", kWrapModeLoop, 0.4, 0.2f, {0.5f}, {0.5f}, 0.6f},
        {"loop across the end", kWrapModeLoop, 0.9, 0.7f, {0.5f, 0.95f}, {0.95f, 0.5f}, 0.6f},
        {"ping-pong turning at the end", kWrapModePingPong, 0.9, 0.3f, {0.5f, 0.85f, 0.95f, 1.0f},
         {0.95f, 1.0f, 0.95f, 0.85f}, 0.8f},
        {"default", kWrapModeDefault, 0.2, 0.5f, {0.5f, 0.8f}, {0.5f}, 0.7f},
        {"once clamps", kWrapModeClampForever, 0.8, 0.5f, {0.5f, 0.9f, 1.0f}, {0.9f, 1.0f}, 1.0f},
    };
    for (const Case& c : cases)
    {
        // The clip is shared by the cases and MakeClip appends, so the previous case has to be
        // cleared away.
        clip.m_Events.clear();
        clip.m_FloatCurves.clear();
        MakeClip(c.events);
        Heard().clear();
        Play(c.mode, c.from);
        Advance(c.delta);
        EXPECT_EQ(c.heard, Heard()) << c.name;
        EXPECT_NEAR(c.wrapped, state->GetWrappedTime(), 1e-5f) << c.name;
        // Nothing fires twice on the way on.
        Heard().clear();
        // A step this small reaches no further event in these cases, so anything heard would be a
        // repeat, such as the event at 1.0 of the clamped state.
        Advance(0.01f);
        EXPECT_TRUE(Heard().empty()) << c.name;
    }
}

TEST_F(AnimationStateTest, OnceStopsAtTheEndInThatUpdate)
{
    MakeClip({});
    AnimationState& s = Play(kWrapModeOnce, 0.9);
    s.SetWeight(1.0f);
    // 0.95 is still short of the stop time 1.0. The next step reaches 1.05, which stops the state
    // in that same update and takes its weight away.
    EXPECT_FALSE(Advance(0.05f));
    EXPECT_EQ(1.0f, s.GetWeight());
    EXPECT_TRUE(Advance(0.1f));
    EXPECT_EQ(0.0f, s.GetWeight());
    EXPECT_FALSE(s.IsEnabled());
    // Stopping rewinds the time to 0, so the end position survives just in the saved stop time.
    EXPECT_EQ(1.0f, s.GetSavedStopTime());
    EXPECT_EQ(0.0, s.GetTime());
}

TEST_F(AnimationStateTest, ClampForeverNeverStops)
{
    MakeClip({});
    AnimationState& s = Play(kWrapModeClampForever, 0.9);
    s.SetWeight(1.0f);
    // The time runs on to 5.9 while the sampled time stays at the end of the range.
    for (int i = 0; i < 5; ++i)
        EXPECT_FALSE(Advance(1.0f));
    EXPECT_TRUE(s.IsEnabled());
    EXPECT_EQ(1.0f, s.GetWrappedTime());
    EXPECT_EQ(kInf, s.GetStopTime());
}

// Fading out over the last 0.5 s: the update that starts the fade advances it by the
// overshoot and then by its own step.
TEST_F(AnimationStateTest, CrossFadedInStateFadesOutBeforeItsEnd)
{
    MakeClip({});
    AnimationState& s = Play(kWrapModeDefault, 0.0);
    s.SetWeight(1.0f);
    s.SetFadeOutLength(0.5f);
    // The fade is due at 1.0 - 0.5 = 0.5, and landing exactly there does not start it yet.
    EXPECT_FALSE(Advance(0.5f));
    EXPECT_EQ(1.0f, s.GetWeight());
    EXPECT_FALSE(s.IsFading());
    EXPECT_FALSE(Advance(0.1f));
    // The fade speed is 1 / 0.5 = 2 per second. The overshoot of 0.1 takes the weight to 0.8 and
    // the step of 0.1 takes it to 0.6; the next update has no overshoot and drops it by 0.2.
    EXPECT_NEAR(0.6f, s.GetWeight(), 1e-5f);
    EXPECT_TRUE(s.HasFlag(AnimationState::kAutoFadeOutRunning));
    EXPECT_FALSE(Advance(0.1f));
    EXPECT_NEAR(0.4f, s.GetWeight(), 1e-5f);
    // 0.5 s at this speed would take off 1.0, more than the 0.4 left, so the fade completes and
    // stops the state.
    EXPECT_TRUE(Advance(0.5f));
    EXPECT_FALSE(s.IsEnabled());
    EXPECT_EQ(0.0f, s.GetWeight());
}

TEST_F(AnimationStateTest, FadeSpeeds)
{
    MakeClip({});
    AnimationState& s = Play(kWrapModeLoop, 0.0);
    // As short as 0.001 s: complete in one step of any length.
    s.SetFade(false, 1.0f, 0.001f);
    // Dividing by the length would give 1000, but so short a fade gets the fixed immediate speed.
    // A step of 0.0001 s then covers 10, far more than a weight needs, and the result is held at
    // the target.
    EXPECT_EQ(100000.0f, s.GetFadeSpeed());
    EXPECT_FALSE(s.UpdateFading(0.0001f));
    EXPECT_EQ(1.0f, s.GetWeight());
    EXPECT_FALSE(s.IsFading());

    s.SetWeight(0.0f);
    s.SetFade(false, 1.0f, 0.5f);
    // The speed is the distance to the target over the length: 1 / 0.5 = 2. With the target
    // unchanged, 1 / 2 = 0.5 loses against it and 1 / 0.25 = 4 wins.
    EXPECT_FLOAT_EQ(2.0f, s.GetFadeSpeed());
    s.SetFade(false, 1.0f, 2.0f);  // slower: the running speed stays
    EXPECT_FLOAT_EQ(2.0f, s.GetFadeSpeed());
    s.SetFade(false, 1.0f, 0.25f);  // faster: taken
    EXPECT_FLOAT_EQ(4.0f, s.GetFadeSpeed());
    s.SetWeight(1.0f);
    s.SetFade(false, 0.0f, 2.0f);  // another target: taken however slow
    // The sign gives the direction: (0 - 1) / 2 = -0.5.
    EXPECT_FLOAT_EQ(-0.5f, s.GetFadeSpeed());
    EXPECT_FLOAT_EQ(0.0f, s.GetFadeTarget());

    // Already at the target: a speed of zero becomes immediate.
    s.SetWeight(1.0f);
    // The distance is 0, and a fade at speed 0 would never finish.
    s.SetFade(false, 1.0f, 1.0f);
    EXPECT_EQ(100000.0f, s.GetFadeSpeed());

    // A fade to 0 that stops the state.
    s.SetWeight(1.0f);
    // The first argument asks for a stop at the end of the fade. At -1 per second the weight is
    // 0.5 after the first step; the second would pass 0, so it is held there and the update
    // returns true.
    s.SetFade(true, 0.0f, 1.0f);
    EXPECT_FALSE(s.UpdateFading(0.5f));
    EXPECT_TRUE(s.UpdateFading(0.6f));
    EXPECT_FALSE(s.IsEnabled());
    EXPECT_EQ(0.0f, s.GetWeight());
}

TEST_F(AnimationStateTest, ZeroSpeedMovesNothingButTheFade)
{
    // At normal speed the step from 0.25 to 0.75 would pass both events, so silence shows that the
    // time stood still.
    MakeClip({0.3f, 0.35f});
    AnimationState& s = Play(kWrapModeLoop, 0.25);
    s.SetEffectiveSpeed(0.0f);
    s.SetFade(false, 1.0f, 1.0f);
    Advance(0.5f);
    EXPECT_EQ(0.25, s.GetTime());
    EXPECT_EQ(0.25f, s.GetWrappedTime());
    EXPECT_TRUE(Heard().empty());
    // The fade runs on the real step, not on the scaled one: 0.5 s of a one-second fade.
    EXPECT_NEAR(0.5f, s.GetWeight(), 1e-6f);
}

TEST_F(AnimationStateTest, UnknownWrapModeLogsAndAdvancesUnwrapped)
{
    MakeClip({});
    for (int32_t mode : {3, 5, 7, 9})
    {
        // A new capture for each mode, so the count of 1 covers a single Play and Advance.
        LogCapture log;
        AnimationState& s = Play(mode, 0.75);
        Advance(0.5f);
        EXPECT_EQ(1, log.Count("Unknown wrapMode")) << mode;
        // 0.75 + 0.5 lies past the end at 1.0 and is neither clamped nor repeated.
        EXPECT_FLOAT_EQ(1.25f, s.GetWrappedTime()) << mode;
        EXPECT_TRUE(s.IsEnabled()) << mode;
    }
}

TEST_F(AnimationStateTest, ZeroLengthRangeHoldsItsStartAndFiresOncePerPlay)
{
    // With no curve and a single event at 0.5 the range is 0.5 to 0.5.
    MakeClip({0.5f}, false);
    for (int32_t mode : {kWrapModeLoop, kWrapModePingPong, kWrapModeClampForever})
    {
        Heard().clear();
        AnimationState& s = Play(mode, 0.0);
        ASSERT_EQ(0.0f, s.GetLength());
        for (int i = 0; i < 4; ++i)
        {
            Advance(0.25f);
            // Wrapping by a length of 0 could divide by zero and yield NaN, which would spread to
            // whatever is sampled.
            EXPECT_TRUE(isfinite(s.GetWrappedTime())) << mode;
            EXPECT_EQ(0.5f, s.GetWrappedTime()) << mode;
        }
        EXPECT_EQ(std::vector<float>{0.5f}, Heard()) << mode;
        s.Stop();
        s.SetEnabled(true);
        // The clock has run one second ahead by now. The re-enabled state counts from the engine
        // time again, so the clock goes back with it.
        now = EngineTime();
        for (int i = 0; i < 4; ++i)
            Advance(0.25f);
        // The list was not cleared in between, so the second play adds one more entry to the
        // first.
        EXPECT_EQ((std::vector<float>{0.5f, 0.5f}), Heard()) << mode;
    }
}

TEST_F(AnimationStateTest, EventThatStopsTheStateEndsTheWindow)
{
    MakeClip({0.3f, 0.4f}, true, "StopState");
    AnimationState& s = Play(kWrapModeLoop, 0.2);
    // Set after Play, which creates a new state each time.
    StateEventTest::Stopped() = &s;
    Advance(0.3f);
    // The window from 0.2 to 0.5 holds both events, but the stop at 0.3 keeps 0.4 from firing.
    EXPECT_EQ(std::vector<float>{0.3f}, Heard());
    EXPECT_FALSE(s.IsEnabled());
    // The rewind done by the stop has to survive the rest of the update; otherwise 0.5 would be
    // written back.
    EXPECT_EQ(0.0f, s.GetWrappedTime());
}

TEST_F(AnimationStateTest, QueuedCloneSharesCurvesAndLeavesTheClip)
{
    MakeClip({});
    AnimationState& s = Play(kWrapModeOnce, 0.0);
    s.SetLayer(2);
    // The state takes over these curves, so the test does not delete them.
    s.SetSampledCurves(MORVA_NEW(AnimationState::SampledCurves, kMemAnimation)(kMemAnimation));
    AnimationState* clone = s.CloneForQueue();
    EXPECT_EQ("Walk - Queued Clone", clone->GetName());
    EXPECT_EQ("Walk", clone->GetParentName());
    EXPECT_EQ(2, clone->GetLayer());
    EXPECT_EQ(kWrapModeOnce, clone->GetWrapMode());
    EXPECT_TRUE(clone->HasFlag(AnimationState::kIsClone));
    EXPECT_FALSE(clone->HasFlag(AnimationState::kOwnsCurves));
    EXPECT_EQ(s.GetSampledCurves(), clone->GetSampledCurves());
    // A state set up by Init starts with its rebind and resort bits set; the clone starts with
    // none.
    EXPECT_EQ(0, clone->GetDirtyBits());
    EXPECT_EQ(2u, clip.GetUserStates().size());
    // The clone belongs to the caller. Deleting it takes it off the clip's user list but leaves
    // the shared curves to the state that owns them.
    MORVA_DELETE(clone, kMemAnimation);
    EXPECT_EQ(1u, clip.GetUserStates().size());
    EXPECT_NE(nullptr, s.GetSampledCurves());
}

TEST_F(AnimationStateTest, ClipChangesReachTheStates)
{
    MakeClip({});
    AnimationState& s = Play(kWrapModeLoop, 0.0);
    // Reads and clears the bits set by Init, so that the checks below see just what the clip
    // change adds.
    s.TakeDirtyBits();
    AnimationClip::SetClipChangeHook(&AnimationState::OnClipChanged);
    clip.m_FloatCurves[0].curve.AddKey(Keyframe<float>(2.0f, 0.0f));
    AnimationEvent& e = clip.m_Events.emplace_back();
    e.time = 1.5f;
    // The curve and the event were edited directly in the clip's fields; this call is what passes
    // the change on to its states. The new key at 2.0 then becomes the end of the range.
    clip.AwakeAfterLoad(0);
    EXPECT_EQ(2.0f, s.GetRangeEnd());
    EXPECT_TRUE(s.HasFlag(AnimationState::kHasEvents));
    // The states need rebinding but no resorting.
    EXPECT_EQ(AnimationState::kDirtyRebind, s.TakeDirtyBits());

    // The clip goes away before its state, which must let go of the pointer and of the event flag.
    clip.CleanupBeforeDestroy();
    EXPECT_EQ(nullptr, s.GetClip());
    EXPECT_FALSE(s.HasFlag(AnimationState::kHasEvents));
    EXPECT_EQ(AnimationState::kDirtyRebind, s.TakeDirtyBits());
    AnimationClip::SetClipChangeHook(&AnimationState::OnClipChanged);
    // Without a clip the state still updates, firing nothing.
    Advance(0.5f);
    EXPECT_TRUE(Heard().empty());
}

}  // namespace animation_state_tests
