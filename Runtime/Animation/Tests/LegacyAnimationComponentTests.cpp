// The legacy Animation component: building states, the default clip, play modes, cross-fades,
// the queue, layer sync, the last frame of a stopped state, states of other components,
// culling by renderer visibility and the manager's two lists.
#include <gtest/gtest.h>

#include <math.h>

#include <string>

#include "Managed/Api/Components/Components.h"
#include "Runtime/Animation/Legacy/LegacyAnimationManager.h"
#include "Runtime/Animation/Tests/LegacyAnimationTestSupport.h"
#include "Runtime/Core/Managers/PlayerFrameFlags.h"
#include "Runtime/Core/Managers/TimeManager.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/GameManagers/GameManager.h"
#include "Runtime/Objects/Player/PlayerLoopSlots.h"
#include "Runtime/Renderers/Renderer.h"
#include "Runtime/Scripting/Behaviour/ManagedBehaviour.h"
#include "Runtime/Scripting/Tests/ScriptingTestSupport.h"

namespace legacy_animation_component_tests
{

namespace LegacyComponentEventTest
{
    // The game object the listener's event destroys.
    inline InstanceID& Victim()
    {
        // A function-local static in an inline function is one object for the whole program, so
        // the test that writes the ID and the listener that reads it share it. It outlives a test,
        // hence the reset to 0 at the end of the test that sets it.
        static InstanceID victim = 0;
        return victim;
    }

    // The script side of the destruction test: it is added to the game object of the animated
    // component, and an animation event calls its method by name in the middle of an update.
    class Destroyer : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(Destroyer, "LegacyComponentEventTest", "Destroyer", MorvaEngine::ManagedBehaviour)
    public:
        void DestroyVictim(float)
        {
            // At once, as a native caller would: the walk must survive it.
            const int restriction = SetCallbackRestrictionFlags(kCallbackRestrictionNone);
            // The victim is looked up by ID each time, not kept as a pointer. Once it has been
            // destroyed the lookup gives null, so a second firing of the event does nothing.
            if (::Object* victim = ::Object::IDToPointer(Victim()))
                DestroyObjectImmediate(victim);
            // The caller's restriction flags go back in place, since the event runs inside an
            // update that set them for its own callbacks.
            SetCallbackRestrictionFlags(restriction);
        }
    };
}

}  // namespace legacy_animation_component_tests

// Stands at global scope with the fully qualified name, which is why the namespace is closed
// before it and opened again after it.
QUORAX_REGISTER(legacy_animation_component_tests::LegacyComponentEventTest::Destroyer, "Game.dll")
{
    // The event holds only the string "DestroyVictim"; registering the method makes it reachable
    // under that name.
    QUORAX_METHOD(DestroyVictim);
}

namespace legacy_animation_component_tests
{
namespace
{
    using legacyanimationtest::AddPosition;
    using scripting_test::LogCapture;

    const char kNotAttached[] =
        "The animation state %s could not be played because it is not attached to the animation component!\n"
        "You have to provide an animation state that is attached to the same animation component.";

    std::string NotAttached(const std::string& name)
    {
        // Only the first %s is replaced, and the text must contain one: find would otherwise give
        // npos and replace would throw.
        std::string text = kNotAttached;
        text.replace(text.find("%s"), 2, name);
        return text;
    }

    // Common ground of the component tests: a child Arm whose local x shows what the animation
    // wrote. Clips have to be added before BuildStates, because a component that already has
    // states does not build again.
    class LegacyAnimationComponentTest : public ::testing::Test, public legacyanimationtest::LegacyAnimationFixture
    {
    protected:
        void SetUp() override
        {
            arm = hierarchy.Make("Arm", root);
            // The engine time at set-up is the zero point of UpdateAt, so the tests can speak of
            // seconds from 0.
            t0 = EngineTime();
        }
        // A clip moving Arm's x from a to b over [0, length].
        AnimationClip* MoveClip(const char* name, float a, float b, float length = 1.0f, int32_t wrapMode = kWrapModeDefault)
        {
            AnimationClip* clip = AddClip(name);
            // Two keys at the ends of the range: halfway through a clip from 0 to 10 the test
            // expects x = 5. With a equal to b the clip holds Arm still, which makes a constant
            // pose.
            AddPosition(*clip, "Arm", {{0.0f, Vector3f(a, 0.0f, 0.0f)}, {length, Vector3f(b, 0.0f, 0.0f)}});
            clip->m_WrapMode = wrapMode;
            return clip;
        }
        // Takes a moment counted from t0, not a step: UpdateAt(0.6) followed by UpdateAt(0.75)
        // moves the states on by 0.15.
        void UpdateAt(double seconds) { animation->UpdateAnimation(t0 + seconds); }
        float ArmX() const { return arm->GetLocalPosition().x; }

        Transform* arm = nullptr;
        double t0 = 0.0;
    };
}

TEST_F(LegacyAnimationComponentTest, ANonLegacyClipGivesNoStateAndOneWarningPerBuild)
{
    MoveClip("Walk", 0.0f, 1.0f);
    AddClip("Human", false);
    LogCapture log;
    animation->BuildStates();
    // Two clips were added, but only the legacy one becomes a state.
    ASSERT_EQ(1, animation->GetStateCount());
    EXPECT_EQ("Walk", animation->GetState(0)->GetName());
    const std::string warning = "The AnimationClip 'Human' used by the Animation component 'Root' must be marked as Legacy.";
    EXPECT_EQ(1, log.Count(warning));
    animation->BuildStates();
    EXPECT_EQ(1, log.Count(warning)) << "states exist: nothing is built again";
}

TEST_F(LegacyAnimationComponentTest, TheDefaultClip)
{
    AnimationClip* walk = MoveClip("Walk", 0.0f, 1.0f);
    // Made through clips alone and never added to the component, so it can be named as the default
    // clip without being in the component's list.
    AnimationClip* elsewhere = clips.Make("Elsewhere");
    LogCapture log;
    EXPECT_FALSE(animation->PlayDefault(kPlayStopAll)) << "no default clip";
    // Having no default clip is an ordinary case and stays silent; a default clip that is not in
    // the list logs a message.
    EXPECT_TRUE(log.entries.empty());

    animation->m_Animation = elsewhere;
    EXPECT_FALSE(animation->PlayDefault(kPlayStopAll));
    EXPECT_EQ(1, log.Count("Default clip could not be found in attached animations list."));
    EXPECT_FALSE(State("Walk")->IsEnabled());

    animation->m_Animation = walk;
    EXPECT_TRUE(animation->PlayDefault(kPlayStopAll));
    EXPECT_TRUE(State("Walk")->IsEnabled());
    EXPECT_EQ(1.0f, State("Walk")->GetWeight());

    // Awakes of a load (1), an activation (4) or an instantiation (8) play it.
    struct Case
    {
        int mode;
        bool playAutomatically;
        bool plays;
    };
    // Modes 2 and 16 leave the state stopped although automatic play is on, and mode 1 does so
    // once it is off: both the mode and the flag must allow it.
    for (const Case c : {Case{1, true, true}, Case{4, true, true}, Case{8, true, true}, Case{2, true, false},
                         Case{16, true, false}, Case{1, false, false}})
    {
        // Stopped before each case, or the play of an earlier case would still show as enabled.
        State("Walk")->Stop();
        animation->m_PlayAutomatically = c.playAutomatically;
        animation->AwakeAfterLoad(c.mode);
        EXPECT_EQ(c.plays, State("Walk")->IsEnabled()) << c.mode << " " << c.playAutomatically;
    }
}

TEST_F(LegacyAnimationComponentTest, PlayModesStopTheLayerOrEveryLayer)
{
    MoveClip("Walk", 0.0f, 1.0f);
    MoveClip("Wave", 0.0f, 1.0f);
    animation->BuildStates();
    for (int32_t mode : {kPlayStopSameLayer, kPlayStopAll})
    {
        // Wave is set up anew in layer 1 on each pass, with weight 1. Playing Walk in its own
        // layer leaves it alone under kPlayStopSameLayer, while kPlayStopAll reaches across
        // layers, disables it and takes its weight to 0.
        AnimationState& wave = Enable("Wave", 1.0f, 0.0, 1);
        animation->Play(*State("Walk"), mode);
        EXPECT_EQ(mode == kPlayStopSameLayer, wave.IsEnabled()) << mode;
        EXPECT_EQ(mode == kPlayStopSameLayer ? 1.0f : 0.0f, wave.GetWeight()) << mode;
        EXPECT_TRUE(State("Walk")->IsEnabled());
    }
}

TEST_F(LegacyAnimationComponentTest, CrossFadesOfAThousandthAreImmediate)
{
    MoveClip("Walk", 0.0f, 1.0f);
    MoveClip("Run", 0.0f, 1.0f);
    animation->BuildStates();
    struct Case
    {
        float fade;
        bool immediate;
    };
    // The two lengths lie on either side of the limit. At 0.001 Run has weight 1 and Walk is
    // stopped at once; at 0.0011 both are enabled and fading, and Run still has weight 0 because
    // no update has run since the call.
    for (const Case c : {Case{0.001f, true}, Case{0.0011f, false}})
    {
        AnimationState& walk = Enable("Walk", 1.0f);
        AnimationState& run = *State("Run");
        // The first case leaves Run enabled at weight 1, so it is put back to a stopped state of
        // weight 0 before each fade.
        run.Stop();
        run.SetWeight(0.0f);
        animation->CrossFade(run, kPlayStopSameLayer, true, c.fade);
        EXPECT_TRUE(run.IsEnabled()) << c.fade;
        EXPECT_EQ(c.immediate ? 1.0f : 0.0f, run.GetWeight()) << c.fade;
        EXPECT_EQ(!c.immediate, run.IsFading()) << c.fade;
        EXPECT_EQ(!c.immediate, walk.IsEnabled()) << c.fade;
        EXPECT_EQ(!c.immediate, walk.IsFading()) << c.fade;
        // The requested length is kept on the state in both cases, even when the fade itself is
        // skipped.
        EXPECT_EQ(c.fade, run.GetFadeOutLength());
    }
}

TEST_F(LegacyAnimationComponentTest, AQueuedCrossFadeWaitsForTheLayersRemainingTime)
{
    MoveClip("Walk", 0.0f, 1.0f, 1.0f, kWrapModeOnce);
    MoveClip("Run", 5.0f, 5.0f);
    animation->BuildStates();
    animation->Play(*State("Walk"), kPlayStopSameLayer);
    // What waits in the queue is a clone with a name of its own, not the Run state. The returned
    // pointer lets the test follow it.
    AnimationState* clone = animation->QueueCrossFade(*State("Run"), false, kPlayStopSameLayer, 0.3f);
    ASSERT_NE(nullptr, clone);
    EXPECT_EQ("Run - Queued Clone", clone->GetName());
    ASSERT_EQ(1u, animation->GetQueue().size());

    // The fade takes 0.3 seconds and starts once the playing state has no more than that left.
    // With 0.4 left the clone keeps waiting; with 0.25 left it starts, and Walk fades out beneath
    // it.
    UpdateAt(0.6);  // 0.4 left
    EXPECT_EQ(1u, animation->GetQueue().size());
    EXPECT_FALSE(clone->IsEnabled());
    UpdateAt(0.75);  // 0.25 left
    EXPECT_TRUE(animation->GetQueue().empty());
    EXPECT_TRUE(clone->IsEnabled());
    EXPECT_TRUE(clone->IsFading());
    EXPECT_TRUE(State("Walk")->IsFading());
}

TEST_F(LegacyAnimationComponentTest, ALoopingStateKeepsTheQueueWaiting)
{
    MoveClip("Walk", 0.0f, 1.0f, 1.0f, kWrapModeLoop);
    MoveClip("Run", 5.0f, 5.0f);
    animation->BuildStates();
    animation->Play(*State("Walk"), kPlayStopSameLayer);
    // Under kPlayQueued, Play does not start the state but puts it in the queue behind what is
    // playing.
    animation->Play(*State("Run"), kPlayQueued);
    // The last update is at 4.5, so a clip of length 1 has wrapped four times and stands at 0.5. A
    // looping state never runs out, so the queued entry finds no end to follow.
    for (double t = 0.5; t < 5.0; t += 0.5)
        UpdateAt(t);
    EXPECT_EQ(1u, animation->GetQueue().size());
    EXPECT_NEAR(0.5f, State("Walk")->GetWrappedTime(), 1e-4f);
}

TEST_F(LegacyAnimationComponentTest, SyncLayerGivesOneNormalisedTime)
{
    MoveClip("Short", 0.0f, 1.0f, 1.0f, kWrapModeLoop);
    MoveClip("Long", 0.0f, 1.0f, 2.0f, kWrapModeLoop);
    animation->BuildStates();
    AnimationState& shortState = Enable("Short", 0.5f, 0.25);
    AnimationState& longState = Enable("Long", 0.5f, 1.5);
    // The common normalised time is the weighted mean: Short is at 0.25 / 1 = 0.25 and Long at 1.5
    // / 2 = 0.75, with weights of 0.5 each, which gives 0.5. Scaled back to the lengths, that is
    // 0.5 for Short and 1.0 for Long.
    animation->SyncLayer(0);
    EXPECT_NEAR(0.5, shortState.GetTime(), 1e-5);
    EXPECT_NEAR(1.0, longState.GetTime(), 1e-5);
    EXPECT_NEAR(shortState.GetTime() / 1.0, longState.GetTime() / 2.0, 1e-5);
    // One normalised speed, (0.5 / 1 + 0.5 / 2) / 1, scaled to each length.
    EXPECT_NEAR(0.75f, shortState.GetEffectiveSpeed(), 1e-5f);
    EXPECT_NEAR(1.5f, longState.GetEffectiveSpeed(), 1e-5f);
}

// A clip whose range has no length holds its start: nothing divides by zero.
TEST_F(LegacyAnimationComponentTest, AZeroLengthClipGivesFiniteValues)
{
    AnimationClip* pose = AddClip("Pose");
    // A single key at 0 makes start and end the same, so wrapping and normalising both meet a
    // length of zero.
    AddPosition(*pose, "Arm", {{0.0f, Vector3f(3.0f, 0.0f, 0.0f)}});
    pose->m_WrapMode = kWrapModeLoop;
    MoveClip("Walk", 0.0f, 1.0f, 1.0f, kWrapModeLoop);
    animation->BuildStates();
    AnimationState& state = *State("Pose");
    // Pose is played before Walk is enabled: kPlayStopSameLayer would stop a Walk already running
    // in the same layer, and the blend below needs both.
    animation->Play(state, kPlayStopSameLayer);
    Enable("Walk", 1.0f);
    animation->SyncLayer(0);
    for (double t = 0.25; t < 2.0; t += 0.25)
        UpdateAt(t);
    EXPECT_EQ(0.0f, state.GetWrappedTime());
    EXPECT_TRUE(isfinite(state.GetTime()));
    EXPECT_TRUE(isfinite(ArmX()));
    // The last update is at 1.75, where Walk has wrapped to 0.75. With equal weights the blend is
    // (3 + 0.75) / 2 = 1.875.
    EXPECT_NEAR(1.875f, ArmX(), 1e-4f) << "Pose at 3 and Walk at 0.75, by halves";
}

TEST_F(LegacyAnimationComponentTest, AStoppedOnceStateLeavesItsLastFrameOnlyWhenAlone)
{
    MoveClip("Reach", 0.0f, 10.0f, 1.0f, kWrapModeOnce);
    MoveClip("Hold", 0.0f, 0.0f, 1.0f, kWrapModeLoop);
    animation->BuildStates();
    AnimationState& reach = *State("Reach");
    animation->Play(reach, kPlayStopSameLayer);
    UpdateAt(0.5);
    EXPECT_NEAR(5.0f, ArmX(), 1e-4f);
    // The clip ends at 1, so this update passes its end. The state is already disabled with weight
    // 0 when the call returns, yet Arm stands at the clip's last value and not at 5, where the
    // previous update left it.
    UpdateAt(1.5);
    EXPECT_FALSE(reach.IsEnabled());
    EXPECT_EQ(0.0f, reach.GetWeight());
    EXPECT_NEAR(10.0f, ArmX(), 1e-4f);

    // Under a playing state of weight 1 the last frame is only a trace.
    animation->Play(reach, kPlayStopSameLayer);
    AnimationState& hold = *State("Hold");
    // Enabled directly and not through Play, which would stop Reach in the same layer before it
    // could end by itself.
    hold.SetEnabled(true);
    hold.SetWeight(1.0f);
    UpdateAt(1.5);
    EXPECT_FALSE(reach.IsEnabled());
    // Hold keeps x at 0 with weight 1, and Reach adds its last value 10 with weight 0.0001001.
    // Divided by the sum of the weights, that comes to about 0.001.
    EXPECT_NEAR(10.0f * 0.0001001f / 1.0001001f, ArmX(), 1e-5f);
    EXPECT_GT(ArmX(), 0.0f);
}

TEST_F(LegacyAnimationComponentTest, StatesOfAnotherComponentAreRefused)
{
    MoveClip("Walk", 0.0f, 1.0f);
    animation->BuildStates();
    Transform* other = hierarchy.Make("Other", nullptr, "Animation");
    Animation* otherAnimation = other->GetGameObject().QueryComponent<Animation>();
    AnimationClip* jump = clips.Make("Jump");
    // Put straight into the other component's list, so Jump becomes a state there and nowhere
    // else.
    otherAnimation->m_Animations.push_back(PPtr<AnimationClip>(jump));
    otherAnimation->BuildStates();
    AnimationState& foreign = *otherAnimation->GetState(0);

    LogCapture log;
    animation->Play(foreign, kPlayStopSameLayer);
    EXPECT_EQ(1, log.Count(NotAttached("Jump")));
    // Queueing refuses the foreign state as Play does: it logs the same warning, returns null and
    // makes no clone, so the state count stays at 1.
    EXPECT_EQ(nullptr, animation->QueueCrossFade(foreign, true, kPlayStopSameLayer, 0.5f));
    EXPECT_EQ(2, log.Count(NotAttached("Jump")));
    EXPECT_EQ(1, animation->GetStateCount());
    EXPECT_FALSE(foreign.IsEnabled());
}

TEST_F(LegacyAnimationComponentTest, DeactivationStopsStatesAndDropsTheBindings)
{
    MoveClip("Walk", 0.0f, 1.0f, 1.0f, kWrapModeLoop);
    animation->BuildStates();
    animation->Play(*State("Walk"), kPlayStopSameLayer);
    // Queueing Walk behind itself adds a clone, a second state that deactivation has to remove
    // along with the queue entry.
    animation->Play(*State("Walk"), kPlayQueued);
    UpdateAt(0.5);
    // The update has to come first: this makes sure there are bindings for the deactivation to
    // drop.
    ASSERT_FALSE(animation->GetBoundCurves().empty());
    root->GetGameObject().SetActive(false);
    EXPECT_FALSE(State("Walk")->IsEnabled());
    EXPECT_TRUE(animation->GetQueue().empty());
    EXPECT_TRUE(animation->GetBoundCurves().empty());
    EXPECT_FALSE(animation->IsInManagerList());
    root->GetGameObject().SetActive(true);
    UpdateAt(0.6);
    EXPECT_EQ(1, animation->GetStateCount()) << "the queued clone went";
}

// [SECTION] Culling and the manager
TEST_F(LegacyAnimationComponentTest, CullingByRenderersLeavesAndRejoinsTheList)
{
    // Hangs below Arm, so the renderer that decides visibility belongs to the animated hierarchy
    // and not to the component's own game object.
    Transform* body = hierarchy.Make("Body", arm, "MeshRenderer");
    Renderer* renderer = body->GetGameObject().QueryComponent<Renderer>();
    MoveClip("Hold", 5.0f, 5.0f, 1.0f, kWrapModeLoop);
    // Set before BuildStates, since the check after it expects the renderer to have been gathered
    // by then.
    animation->m_CullingType = kAnimationBasedOnRenderers;
    animation->BuildStates();
    ASSERT_EQ(1u, animation->GetCullingRenderers().size());
    EXPECT_FALSE(animation->IsVisible());
    EXPECT_FALSE(animation->IsInManagerList());
    animation->Play(*State("Hold"), kPlayStopSameLayer);
    // Play is accepted while nothing is visible, but the pose is not written, and Arm stays at its
    // rest position.
    EXPECT_EQ(0.0f, ArmX());

    renderer->BecameVisible();
    EXPECT_TRUE(animation->IsVisible());
    EXPECT_TRUE(animation->IsInManagerList());
    EXPECT_EQ(5.0f, ArmX()) << "updated in the same call";

    renderer->BecameInvisible();
    EXPECT_FALSE(animation->IsInManagerList());
    // A renderer going away leaves the list.
    renderer->BecameVisible();
    DestroyObjectImmediate(renderer);
    EXPECT_TRUE(animation->GetCullingRenderers().empty());
    EXPECT_FALSE(animation->IsVisible());
    EXPECT_FALSE(animation->IsInManagerList());
}

TEST_F(LegacyAnimationComponentTest, CullingByRenderersWithoutAnyRendererNeverAnimates)
{
    MoveClip("Hold", 5.0f, 5.0f, 1.0f, kWrapModeLoop);
    animation->m_CullingType = kAnimationBasedOnRenderers;
    animation->BuildStates();
    animation->Play(*State("Hold"), kPlayStopSameLayer);
    EXPECT_FALSE(animation->IsInManagerList());
    animation->SetEnabled(false);
    // Enabling is another way onto the list, and it too must respect the culling type: with no
    // renderer, nothing can ever report visibility.
    animation->SetEnabled(true);
    EXPECT_FALSE(animation->IsInManagerList());
    GetLegacyAnimationManager()->Update();
    EXPECT_EQ(0.0f, ArmX());
}

namespace
{
    // The time manager takes a plain function pointer, which can carry no state, so the current
    // time lives at namespace scope.
    double s_LegacyClockNow = 0.0;
    double LegacyTestClock() { return s_LegacyClockNow; }

    // A time manager of the test's own on a test clock, the module's entries in the slots.
    class LegacyManagerTest : public LegacyAnimationComponentTest
    {
    protected:
        void SetUp() override
        {
            // The base takes t0 before the test's time manager is installed. UpdateAt therefore
            // does not follow the test clock, and the tests of this fixture advance time with
            // Frame.
            LegacyAnimationComponentTest::SetUp();
            // The clock gets its value before the manager is created and reset, so a time left by
            // an earlier test cannot get in.
            s_LegacyClockNow = 10.0;
            TimeManager::SetRealTimeFunction(&LegacyTestClock);
            m_Time = static_cast<TimeManager*>(
                Object::CreateInstanceOfType(TypeOf<TimeManager>(), kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
            m_Time->Reset();
            m_Time->ResetClocks(true);
            // The manager found in the slot, which may be null, is kept so that TearDown can put
            // it back; the playing flag is saved the same way.
            m_PreviousTime = GetGameManagerIfExists(kTimeManagerSlot);
            SetGameManager(kTimeManagerSlot, m_Time);
            m_WasPlaying = g_IsWorldPlayingThisFrame;
            g_IsWorldPlayingThisFrame = true;
        }
        void TearDown() override
        {
            g_IsWorldPlayingThisFrame = m_WasPlaying;
            // The slot is given back before m_Time is deleted, so it never holds a pointer to a
            // deleted manager.
            SetGameManager(kTimeManagerSlot, m_PreviousTime);
            DeleteObjectInternal(m_Time);
            TimeManager::SetRealTimeFunction(nullptr);
        }
        // One frame of seconds: the fixed steps each run slot 39, then slot 61 runs.
        int Frame(double seconds)
        {
            // The clock moves before Update reads it. The fixed steps that have come due run next
            // and the frame slot last; the count returned tells a test whether any fixed step
            // happened.
            s_LegacyClockNow += seconds;
            m_Time->Update();
            int steps = 0;
            PlayerLoopFunction* slots = GetPlayerLoopSlots().slots;
            while (m_Time->AdvanceFixedClock())
            {
                ++steps;
                slots[kLegacyAnimationFixedStepSlot]();
            }
            slots[kLegacyAnimationSlot]();
            return steps;
        }

        TimeManager* m_Time = nullptr;
        GameManager* m_PreviousTime = nullptr;
        bool m_WasPlaying = false;
    };
}

TEST_F(LegacyManagerTest, AnimatePhysicsUpdatesOnlyInFixedStepsWithTheFixedTime)
{
    MoveClip("Walk", 0.0f, 100.0f, 100.0f, kWrapModeLoop);
    animation->m_AnimatePhysics = true;
    animation->BuildStates();
    ASSERT_NE(nullptr, GetPlayerLoopSlots().slots[kLegacyAnimationSlot]);
    EXPECT_EQ(&animation->GetManagerNode(), GetLegacyAnimationManager()->GetFixedList().front());
    // These frames run before the start times are read, so whatever the first frames do to the
    // clocks does not enter the differences below.
    Frame(0.5);
    Frame(0.5);
    animation->Play(*State("Walk"), kPlayStopSameLayer);
    const double start = m_Time->GetFixedState().time;
    const double startFrame = m_Time->GetTime();

    // Less than a fixed step: no fixed step, no update.
    EXPECT_EQ(0, Frame(0.005));
    EXPECT_EQ(0.0, State("Walk")->GetTime());
    const int steps = Frame(0.1);
    ASSERT_GT(steps, 0);
    // The state has moved exactly as far as the fixed clock. That clock advances in whole steps,
    // so it trails the frame time, which the two frames moved by 0.005 + 0.1.
    EXPECT_NEAR(m_Time->GetFixedState().time - start, State("Walk")->GetTime(), 1e-6);
    EXPECT_LT(State("Walk")->GetTime(), m_Time->GetTime() - startFrame);

    // A frame component is updated after Update with the frame time.
    animation->m_AnimatePhysics = false;
    // Files the component by the flag's present value, which takes its node from the fixed list to
    // the frame list.
    animation->AddToManager();
    EXPECT_EQ(&animation->GetManagerNode(), GetLegacyAnimationManager()->GetFrameList().front());
    const double before = State("Walk")->GetTime();
    // The same 0.005 seconds that gave no update in fixed steps is enough here, since frame
    // components do not wait for a step.
    Frame(0.005);
    EXPECT_GT(State("Walk")->GetTime(), before);
}

TEST_F(LegacyManagerTest, AComponentDestroyingAnotherDuringTheUpdateKeepsTheWalk)
{
    scripting_test::ManagedManagerScope managed;
    // The managed side must be running before a component of a managed class is added.
    managed.Start();
    AddComponent(root->GetGameObject(), ::TypeOf<ManagedBehaviour>(),
                 scripting_test::ManagedClassOf<LegacyComponentEventTest::Destroyer>());
    AnimationClip* walk = MoveClip("Walk", 0.0f, 1.0f, 1.0f, kWrapModeLoop);
    AnimationEvent& event = walk->m_Events.emplace_back();
    event.time = 0.5f;
    event.functionName = "DestroyVictim";

    // Two more components in the frame list behind the one whose event destroys the first.
    std::vector<Animation*> others;
    for (const char* name : {"First", "Second"})
    {
        Transform* t = hierarchy.Make(name, nullptr, "Animation");
        Animation* other = t->GetGameObject().QueryComponent<Animation>();
        AnimationClip* clip = clips.Make(name);
        // The empty path binds the curve to the component's own transform, so the root of each of
        // the two objects moves.
        AddPosition(*clip, "", {{0.0f, Vector3f(0.0f, 0.0f, 0.0f)}, {1.0f, Vector3f(1.0f, 0.0f, 0.0f)}});
        clip->m_WrapMode = kWrapModeLoop;
        other->m_Animations.push_back(PPtr<AnimationClip>(clip));
        other->BuildStates();
        others.push_back(other);
    }
    // Built after the other two so that it comes to the front of the list. Its event then fires
    // while both others are still waiting for their turn in the same walk.
    animation->BuildStates();
    Frame(0.5);
    Frame(0.5);
    animation->Play(*State("Walk"), kPlayStopSameLayer);
    for (Animation* other : others)
        other->Play(*other->GetState(0), kPlayStopSameLayer);
    // The front of the list is updated first: the last one built.
    ASSERT_EQ(&animation->GetManagerNode(), GetLegacyAnimationManager()->GetFrameList().front());
    Transform* secondRoot = others[1]->GetGameObject().QueryTransform();
    LegacyComponentEventTest::Victim() = others[0]->GetGameObject().GetInstanceID();
    // Both IDs are read while the objects are alive, because others[0] dangles after the event.
    // The victim is the game object; the component's own ID shows afterwards that it went too.
    const InstanceID firstID = others[0]->GetInstanceID();

    Frame(0.3);
    Frame(0.3);  // past the event at 0.5 (a frame moves at most a third of a second)
    EXPECT_GT(secondRoot->GetLocalPosition().x, 0.0f);
    EXPECT_EQ(nullptr, Object::IDToPointer(firstID)) << "destroyed during the walk";
    // One more full walk after the destruction shows that the list is still whole.
    Frame(0.1);
    EXPECT_TRUE(animation->IsInManagerList());
    LegacyComponentEventTest::Victim() = 0;
}

}  // namespace legacy_animation_component_tests
