// The animation playables: the base's rebind state, the output view's finish, the clip's
// start states and event codes, the clip without a constant, a bound clip's values, the
// event windows it collects, and the mixer's weighted mixing.
#include <gtest/gtest.h>

#include <math.h>
#include <string.h>

#include <deque>
#include <vector>

#include "Runtime/Animation/Evaluation/AnimatorBindingContext.h"
#include "Runtime/Animation/Evaluation/AvatarEvaluationSet.h"
#include "Runtime/Animation/Kinetra/Clip.h"
#include "Runtime/Animation/Kinetra/ClipBindingSet.h"
#include "Runtime/Animation/Kinetra/ControllerRecords.h"
#include "Runtime/Animation/Kinetra/MuscleClip.h"
#include "Runtime/Animation/Kinetra/ValueArray.h"
#include "Runtime/Animation/Playables/AnimationClipPlayable.h"
#include "Runtime/Animation/Evaluation/EvaluationOutputBuffers.h"
#include "Runtime/Animation/Kinetra/BlendTree.h"
#include "Runtime/Animation/Kinetra/BlendTreeConstant.h"
#include "Runtime/Animation/Kinetra/ControllerConstant.h"
#include "Runtime/Animation/Kinetra/StateMachine.h"
#include "Runtime/Animation/Playables/AnimationLayerMixerPlayable.h"
#include "Runtime/Animation/Playables/AnimationMixerPlayable.h"
#include "Runtime/Animation/Playables/AnimationPosePlayable.h"
#include "Runtime/Animation/Playables/AnimationStateMachineMixerPlayable.h"
#include "Runtime/Animation/Tests/AnimationObjectTestSupport.h"
#include "Runtime/Animation/Tests/ConstantBlobBuilder.h"
#include "Runtime/Animation/Tests/DirectorTestSupport.h"
#include "Runtime/Animation/Tests/KinetraTestSupport.h"

namespace animation_playables_tests
{
using namespace kinetra;

namespace
{
    // Three float slots with defaults 10, 20, 30, and a value source of 1, 2, 3.
    class ClipPlayableTest : public directortest::DirectorTest
    {
    protected:
        // Builds all arrays from one constant, so slot i means the same in the defaults, the
        // source, the values and the mask.
        void SetUp() override
        {
            DirectorTest::SetUp();
            constant = CreateValueArrayConstant(kValueTypeFloat, 3, allocator);
            defaults = CreateValueArray(*constant, allocator);
            source = CreateValueArray(*constant, allocator);
            values = CreateValueArray(*constant, allocator);
            mask = CreateValueArrayMask(*constant, allocator);
            for (uint32_t i = 0; i < 3; ++i)
            {
                // The two series tell where a result came from: 30 in slot 2 is the default, 3 is
                // the value source, anything else a clip.
                defaults->m_FloatValues[i] = 10.0f * (float)(i + 1);
                source->m_FloatValues[i] = (float)(i + 1);
            }
            context.m_ValueConstant = constant;
            context.m_DefaultValues = defaults;
            // The view points at the fixture's arrays, so Values() and Mask() show what an
            // evaluation wrote. Copies of the view share them too.
            view.m_Values = values;
            view.m_ValueMask = mask;
            graph = NewGraph();
        }
        // The arrays go before the constant they were built from, and the live count is read last,
        // so an array that is not given back fails the test.
        void TearDown() override
        {
            DestroyValueArrayMask(mask, allocator);
            DestroyValueArray(values, allocator);
            DestroyValueArray(source, allocator);
            DestroyValueArray(defaults, allocator);
            DestroyValueArrayConstant(constant, allocator);
            DirectorTest::TearDown();
            EXPECT_EQ(0, allocator.live);
        }

        // The flags are widened to int so that they compare with plain lists and print as numbers.
        std::vector<int> Mask() const
        {
            std::vector<int> flags;
            for (uint32_t i = 0; i < mask->m_FloatCount; ++i)
                flags.push_back(mask->m_FloatValues[i]);
            return flags;
        }
        std::vector<float> Values() const
        {
            return {values->m_FloatValues[0], values->m_FloatValues[1], values->m_FloatValues[2]};
        }

        kinetratest::CountingAllocator allocator;
        ValueArrayConstant* constant = nullptr;
        ValueArray* defaults = nullptr;
        ValueArray* source = nullptr;
        ValueArray* values = nullptr;
        ValueArrayMask* mask = nullptr;
        AnimatorBindingContext context;
        AnimationOutputView view;
        PlayableGraph* graph = nullptr;
    };

    // A playable of another type, passed through by animation playables.
    class ClipTestPassThrough : public directortest::RecordingPlayable
    {
    public:
        ClipTestPassThrough() : RecordingPlayable(nullptr) { SetPlayableType(1); }
    };

    // A clip of the given constant curves (length 1 s), its entry in a clip table binding
    // curve i to float slot i (slot 2 unbound), and one event at time 0.
    struct BoundClip
    {
        animationtest::Owned<AnimationClip> clip;
        // Indexed by float slot and holding the curve that feeds it; -1 leaves the slot without a
        // curve.
        int16_t floatIndex[3] = {0, 1, -1};
        ClipBindings entry = {};
        ClipSetBindings table = {};

        // The entry points at this object's index array and the table at its entry, so a BoundClip
        // has to stay where it was built. The floats and positionIndex arguments replace or add
        // index arrays, which the caller must keep alive.
        explicit BoundClip(const std::vector<float>& curves, bool loop = false, int16_t* positionIndex = nullptr,
                           int16_t* floats = nullptr)
        {
            // Everything the clip refers to comes from the clip's own allocator and so lives as
            // long as the clip.
            memory::ChainedAllocator& a = clip->m_ClipAllocator;
            ClipMuscleConstant* muscle =
                new (a.Allocate(sizeof(ClipMuscleConstant), alignof(ClipMuscleConstant))) ClipMuscleConstant();
            Clip* data = new (a.Allocate(sizeof(Clip), alignof(Clip))) Clip();
            float* constants = static_cast<float*>(a.Allocate(curves.size() * sizeof(float), alignof(float)));
            for (size_t i = 0; i < curves.size(); ++i)
                constants[i] = curves[i];
            data->m_ConstantClip.data.Set(constants);
            data->m_ConstantClip.dataSize = (uint32_t)curves.size();
            muscle->m_Clip.Set(data);
            // Start values 2, 3, ...: an additive clip subtracts them.
            ValueDelta* deltas = static_cast<ValueDelta*>(a.Allocate(curves.size() * sizeof(ValueDelta), alignof(ValueDelta)));
            // Curve i starts at 2 + i. With curves 7 and 8, an additive evaluation gives 7 - 2 = 5
            // and 8 - 3 = 5.
            for (size_t i = 0; i < curves.size(); ++i)
            {
                new (&deltas[i]) ValueDelta();
                deltas[i].m_Start = 2.0f + (float)i;
            }
            muscle->m_ValueArrayDelta.Set(deltas);
            muscle->m_ValueArrayDeltaCount = (uint32_t)curves.size();
            muscle->m_LoopTime = loop;
            clip->SetMuscleClip(muscle, sizeof(ClipMuscleConstant));
            clip->m_Events.emplace_back().functionName = "AtStart";

            // Bind finds the entry by this clip pointer; an entry naming another clip leaves the
            // playable without a constant.
            entry.m_Clip = clip.object;
            entry.m_CurveCount = (int32_t)curves.size();
            entry.m_FloatIndex = floats != nullptr ? floats : floatIndex;
            entry.m_PositionIndex = positionIndex;
            table.m_ClipCount = 1;
            table.m_Clips = &entry;
            // -1 says that no slot holds a gravity weight.
            table.m_GravityWeightIndex = -1;
        }
    };
}

// [SECTION] The base
TEST_F(ClipPlayableTest, ConnectingAnInputMakesEveryAncestorNeedARebindUntilPrepared)
{
    AnimationPlayable* root = graph->CreatePlayable<AnimationPlayable>();
    AnimationPlayable* middle = graph->CreatePlayable<AnimationPlayable>();
    AnimationClipPlayable* leaf = AnimationClipPlayable::Create(*graph);
    ASSERT_TRUE(Playable::Connect(middle, root, -1, -1));
    ASSERT_TRUE(Playable::Connect(leaf, middle, -1, -1));
    // Building the tree already marked it, so it is prepared once to start from a clean state.
    // Only then can the later connection be what sets the marks.
    root->PrepareLayer(context, nullptr);
    EXPECT_FALSE(root->NeedsRebind());

    AnimationClipPlayable* added = AnimationClipPlayable::Create(*graph);
    ASSERT_TRUE(Playable::Connect(added, middle, -1, -1));
    EXPECT_TRUE(middle->NeedsRebind());
    EXPECT_TRUE(root->NeedsRebind()) << "the change below reaches the root";
    // Having no parent does not make a plain animation playable an absolute root.
    EXPECT_FALSE(root->IsAbsoluteRoot());
    // Preparing the root is enough to clear the mark that came up from the middle.
    root->PrepareLayer(context, nullptr);
    EXPECT_FALSE(root->NeedsRebind());
}

// A clean answer is kept between asks; every way a tree below goes stale must still reach
// the root: a playable's own mark, a new input, and a port of a pass-through playable.
TEST_F(ClipPlayableTest, AKeptCleanAnswerGivesWayToEveryLaterChangeBelow)
{
    // The ways in which a tree below a clean root can go stale.
    enum Change
    {
        kMarkLeaf,
        kConnectBelowMiddle,
        kConnectBelowPassThrough,
    };
    // Each change gets its own tree, so a mark left by one cannot hide that another failed to
    // reach the root.
    for (Change change : {kMarkLeaf, kConnectBelowMiddle, kConnectBelowPassThrough})
    {
        SCOPED_TRACE(change);
        AnimationPlayable* root = graph->CreatePlayable<AnimationPlayable>();
        AnimationPlayable* middle = graph->CreatePlayable<AnimationPlayable>();
        ClipTestPassThrough* passThrough = graph->CreatePlayable<ClipTestPassThrough>();
        AnimationClipPlayable* leaf = AnimationClipPlayable::Create(*graph);
        ASSERT_TRUE(Playable::Connect(middle, root, -1, -1));
        ASSERT_TRUE(Playable::Connect(passThrough, middle, -1, -1));
        root->PrepareLayer(context, nullptr);
        EXPECT_FALSE(root->NeedsRebind());
        // The second ask makes sure a kept answer exists before the change, since it is the kept
        // answer that could go stale.
        EXPECT_FALSE(root->NeedsRebind()) << "asked again with nothing changed";

        // Only the pass-through case connects this one; it stays loose in the others.
        AnimationPlayable* below = graph->CreatePlayable<AnimationPlayable>();
        switch (change)
        {
            case kMarkLeaf:
                // Connecting the leaf marks the tree by itself, so the tree is prepared again
                // before the leaf's own mark is tested.
                ASSERT_TRUE(Playable::Connect(leaf, middle, -1, -1));
                root->PrepareLayer(context, nullptr);
                EXPECT_FALSE(root->NeedsRebind());
                leaf->MarkConnectionsChanged();
                break;
            case kConnectBelowMiddle:
                ASSERT_TRUE(Playable::Connect(leaf, middle, -1, -1));
                break;
            case kConnectBelowPassThrough:
                // The pass-through playable is no animation playable: its own port is all
                // that changes, and the newly reached input has never been bound.
                ASSERT_TRUE(Playable::Connect(leaf, below, -1, -1));
                // The leaf goes under its new parent first, so a whole unbound branch appears
                // below the pass-through port at once.
                ASSERT_TRUE(Playable::Connect(below, passThrough, -1, -1));
                break;
        }
        EXPECT_TRUE(root->NeedsRebind());
        root->PrepareLayer(context, nullptr);
        EXPECT_FALSE(root->NeedsRebind());
    }
}

TEST_F(ClipPlayableTest, PassThroughPlayablesAreWalkedToTheAnimationInput)
{
    AnimationPlayable* root = graph->CreatePlayable<AnimationPlayable>();
    ClipTestPassThrough* passThrough = graph->CreatePlayable<ClipTestPassThrough>();
    AnimationClipPlayable* leaf = AnimationClipPlayable::Create(*graph);
    ASSERT_TRUE(Playable::Connect(passThrough, root, -1, -1));
    ASSERT_TRUE(Playable::Connect(leaf, passThrough, -1, -1));
    // Connecting null still adds a port, so port 1 exists but is empty while port 2 does not exist
    // at all.
    ASSERT_TRUE(Playable::Connect(nullptr, root, -1, -1));
    EXPECT_EQ(leaf, root->FindAnimationInput(0));
    EXPECT_EQ(nullptr, root->FindAnimationInput(1)) << "an empty port";
    EXPECT_EQ(nullptr, root->FindAnimationInput(2)) << "a port that does not exist";

    dynamic_array<AnimationClipPlayable*> clips;
    // Collecting clips walks through the pass-through playable as well, and the empty port adds
    // nothing.
    root->CollectClipPlayables(clips);
    ASSERT_EQ(1u, clips.size());
    EXPECT_EQ(leaf, clips[0]);
}

TEST_F(ClipPlayableTest, FinishingAViewFillsUnwrittenValuesAndTurnsDeltasIntoVelocities)
{
    struct Case
    {
        float deltaTime;
        bool linear;
        float velocityX;
    };
    // A delta of 2 over 0.5 s becomes the velocity 4. At a delta time of 0 the result is 0 and
    // nothing is divided, and with linear velocity blending the 2 is kept as it is.
    const Case cases[] = {{0.5f, false, 4.0f}, {0.0f, false, 0.0f}, {0.5f, true, 2.0f}};
    for (const Case& c : cases)
    {
        MotionOutput motion;
        AnimatorBindingContext generic = context;
        // Generic root motion is switched on in a copy, so the fixture's context stays unchanged.
        generic.m_GenericRootMotion = 1;
        AnimationOutputView v = view;
        v.m_MotionOutput = &motion;
        // Has to clear the mask, because the round before left {1, 0, 1} in it. Without that,
        // slots 0 and 2 would count as written.
        BeginOutputView(generic, v);
        // Writes slot 1 by hand, value and flag, as a playable would. Slots 0 and 2 are left for
        // FinishOutputView to fill with 10 and 30.
        values->m_FloatValues[1] = 5.0f;
        mask->m_FloatValues[1] = 1;
        motion.m_Velocity.x = 2.0f;
        AvatarEvaluationInput avatarInput;
        avatarInput.m_DeltaTime = c.deltaTime;
        avatarInput.m_LinearVelocityBlending = c.linear;
        AnimationEvaluationInput input;
        input.m_AvatarInput = &avatarInput;
        FinishOutputView(generic, input, v);
        EXPECT_EQ((std::vector<float>{10.0f, 5.0f, 30.0f}), Values());
        // The flags change their meaning here: slot 1, which was written, ends at 0, and the two
        // filled slots end at 1.
        EXPECT_EQ((std::vector<int>{1, 0, 1}), Mask()) << "set for the values that took their default";
        EXPECT_EQ(c.deltaTime, motion.m_DeltaTime);
        EXPECT_FLOAT_EQ(c.velocityX, motion.m_Velocity.x) << c.deltaTime << " " << c.linear;
    }
}

// [SECTION] Start states and event codes
TEST_F(ClipPlayableTest, AdvancesMoveTheStartStateAndEventCode)
{
    AnimationClipPlayable* clip = AnimationClipPlayable::Create(*graph);
    struct Step
    {
        double delta;
        int32_t startState;
        int32_t eventCode;
    };
    // Zero advances leave the state at 0. The first moving one goes to state 1 with code 1, the
    // next to state 2 with code 128 again, and a later zero advance does not go back.
    const Step steps[] = {{0.0, 0, 128}, {0.0, 0, 128}, {0.1, 1, 1}, {0.1, 2, 128}, {0.0, 2, 128}};
    for (const Step& step : steps)
    {
        clip->AdvanceTime(step.delta);
        EXPECT_EQ(step.startState, clip->GetStartState()) << step.delta;
        EXPECT_EQ(step.eventCode, clip->GetEventCode()) << step.delta;
    }
}

TEST_F(ClipPlayableTest, SetTimeThenAdvanceKeepsTheTimeBeforeSetTime)
{
    AnimationClipPlayable* clip = AnimationClipPlayable::Create(*graph);
    clip->AdvanceTime(0.25);
    // Setting the time records the old one, 0.25, as the previous time.
    clip->SetTime(0.75);
    EXPECT_FLOAT_EQ(0.25f, clip->GetPreviousClipTime());
    // The advance right after SetTime is swallowed: the time stays 0.75 and does not become 0.85,
    // so the window from 0.25 to 0.75 survives it.
    clip->AdvanceTime(0.1);
    EXPECT_FLOAT_EQ(0.25f, clip->GetPreviousClipTime()) << "the set time stays, and so does the time before it";
    EXPECT_DOUBLE_EQ(0.75, clip->GetTime());
}

// [SECTION] Evaluation
TEST_F(ClipPlayableTest, WithoutAClipWriteDefaultsDecidesWhetherTheValueSourceIsWritten)
{
    AnimationClipPlayable* clip = AnimationClipPlayable::Create(*graph);
    clip->Bind(context);
    EXPECT_FALSE(clip->IsBound()) << "no clip, no binding";
    AnimationEvaluationInput input;
    input.m_ValueSource = source;

    // The mask starts full, so the zeros below prove that the evaluation cleared it and left every
    // slot to the defaults.
    FillMask(*mask, 1);
    clip->EvaluateAnimation(context, input, view);
    EXPECT_EQ((std::vector<int>{0, 0, 0}), Mask());

    // With write defaults off, the slots must not fall back to the defaults, so the incoming
    // values 1, 2, 3 are copied and flagged as written.
    clip->SetWriteDefaultValues(false);
    clip->EvaluateAnimation(context, input, view);
    EXPECT_EQ((std::vector<int>{1, 1, 1}), Mask());
    EXPECT_EQ((std::vector<float>{1.0f, 2.0f, 3.0f}), Values());
}

TEST_F(ClipPlayableTest, ABoundClipWritesItsCurvesAndTheRestByWriteDefaults)
{
    BoundClip bound({7.0f, 8.0f});
    context.m_ClipTable = &bound.table;
    struct Case
    {
        bool writeDefaults;
        bool additive;
        std::vector<float> values;
        std::vector<int> mask;
    };
    // In the first case slot 2 already holds its default 30 although its flag stays 0. In the
    // additive case the 30 is flagged too, and the curves lose their start values 2 and 3.
    const Case cases[] = {
        {true, false, {7.0f, 8.0f, 30.0f}, {1, 1, 0}},   // the unbound slot is left to the defaults
        {false, false, {7.0f, 8.0f, 3.0f}, {1, 1, 1}},   // the unbound slot takes the value source
        {false, true, {5.0f, 5.0f, 30.0f}, {1, 1, 1}},   // additive: the defaults, and the start subtracted
    };
    for (const Case& c : cases)
    {
        AnimationClipPlayable* clip = AnimationClipPlayable::Create(*graph);
        clip->SetClip(bound.clip.object);
        // Setting a clip asks for a rebind, and Bind answers it by looking the clip up in the
        // context's table.
        EXPECT_TRUE(clip->GetNeedsRebindFlag());
        clip->Bind(context);
        ASSERT_TRUE(clip->IsBound());
        EXPECT_FALSE(clip->GetNeedsRebindFlag());
        ASSERT_NE(nullptr, clip->GetClipConstant());
        clip->SetWriteDefaultValues(c.writeDefaults);
        AnimationEvaluationInput input;
        input.m_ValueSource = source;
        input.m_Additive = c.additive;
        clip->EvaluateAnimation(context, input, view);
        EXPECT_EQ(c.values, Values()) << c.writeDefaults << c.additive;
        EXPECT_EQ(c.mask, Mask()) << c.writeDefaults << c.additive;
        // An evaluated clip also reports its foot IK setting through the view.
        EXPECT_EQ(1, view.m_FootIK);
        // Unbinding lets go of the constant, so a playable of an earlier round keeps no hold on
        // it.
        clip->Unbind();
        EXPECT_EQ(nullptr, clip->GetClipConstant());
    }
}

TEST_F(ClipPlayableTest, AClipMissingFromTheTableBindsWithoutConstant)
{
    BoundClip bound({7.0f, 8.0f});
    animationtest::Owned<AnimationClip> other;
    // Renames the only entry to another clip, so the lookup by clip pointer finds nothing.
    bound.entry.m_Clip = other.object;
    context.m_ClipTable = &bound.table;
    AnimationClipPlayable* clip = AnimationClipPlayable::Create(*graph);
    clip->SetClip(bound.clip.object);
    clip->Bind(context);
    // Being bound and having a constant are separate: a clip without a table entry counts as bound
    // and has to be checked for a null constant.
    EXPECT_TRUE(clip->IsBound());
    EXPECT_EQ(nullptr, clip->GetClipConstant());
    // Evaluating without a constant writes nothing, which leaves all three slots to their
    // defaults.
    clip->EvaluateAnimation(context, AnimationEvaluationInput(), view);
    EXPECT_EQ((std::vector<int>{0, 0, 0}), Mask());
}

// [SECTION] Events
TEST_F(ClipPlayableTest, EventWindowsOpenOnTheFirstMovingAdvance)
{
    BoundClip bound({7.0f, 8.0f});
    context.m_ClipTable = &bound.table;
    AnimationClipPlayable* clip = AnimationClipPlayable::Create(*graph);
    clip->SetClip(bound.clip.object);
    clip->Bind(context);

    AnimationClipEventList events;
    // Even full weight collects nothing, because the clip has not moved yet and there is no time
    // window to search.
    clip->CollectEvents(events, 1.0f);
    EXPECT_TRUE(events.empty()) << "a new clip fires nothing";

    clip->AdvanceTime(0.25);
    // The first moving advance set the start code, and that code makes the clip collect whatever
    // its weight is.
    clip->CollectEvents(events, 0.0f);
    ASSERT_EQ(1u, events.size()) << "the start code collects even at weight 0";
    EXPECT_EQ(bound.clip.object, events[0].clip);
    EXPECT_FLOAT_EQ(0.25f, events[0].window.time);
    // The window opens just before 0. A window starting at exactly 0 would leave out an event
    // placed at 0, since it lies at the edge and not inside.
    EXPECT_FLOAT_EQ(-1e-6f, events[0].window.previousTime) << "an event at the start fires";
    EXPECT_TRUE(events[0].window.fireAtZeroInLastLoop);

    events.clear();
    // The second advance drops the start code, so from here on the weight decides again.
    clip->AdvanceTime(0.25);
    clip->CollectEvents(events, 0.0f);
    EXPECT_TRUE(events.empty()) << "weight 0 without a code";
    clip->CollectEvents(events, 0.5f);
    ASSERT_EQ(1u, events.size());
    // The windows join: the first ended at 0.25, and this one runs from 0.25 to 0.5.
    EXPECT_FLOAT_EQ(0.25f, events[0].window.previousTime);
    EXPECT_FLOAT_EQ(0.5f, events[0].window.time);
    EXPECT_FLOAT_EQ(0.5f, events[0].window.clipInfo.weight);
}

TEST_F(ClipPlayableTest, ALeavingClipFiresNoLaterThanTheEndOfItsTransition)
{
    BoundClip bound({7.0f, 8.0f}, true);
    context.m_ClipTable = &bound.table;
    AnimationClipPlayable* clip = AnimationClipPlayable::Create(*graph);
    clip->SetClip(bound.clip.object);
    clip->Bind(context);
    StateMachineMemory memory = {};
    // The transition is not a fixed one, so its duration is a part of the clip's length: 0.25 of 1
    // s, ending at 0.5 + 0.25 = 0.75.
    memory.m_TransitionStartTime = 0.5f;
    memory.m_TransitionDuration = 0.25f;
    memory.m_FixedTransition = false;
    clip->SetStateRecord(&memory);
    // Two advances bring the clip to 0.9 with 0.1 before it. The time 0.9 lies past the end of the
    // transition, so the window has to be cut.
    clip->AdvanceTime(0.1);
    clip->AdvanceTime(0.8);
    // The leaving code makes the clip collect at weight 0, which is the weight passed below.
    clip->SetEventCode(AnimationClipPlayable::kEventCodeLeaving);

    AnimationClipEventList events;
    clip->CollectEvents(events, 0.0f);
    ASSERT_EQ(1u, events.size());
    EXPECT_FLOAT_EQ(0.75f, events[0].window.time) << "start 0.5 plus 0.25 of the length";
    EXPECT_FLOAT_EQ(0.1f, events[0].window.previousTime);
}

// [SECTION] The mixer
TEST_F(ClipPlayableTest, MixerWeightsMixTheirInputsAndFillTheRestWithDefaults)
{
    BoundClip first({4.0f, 8.0f});
    BoundClip second({8.0f, 4.0f});
    // Each BoundClip has a table with only its own clip, so a joint one is made. The copied
    // entries still point at the index arrays inside first and second.
    ClipBindings entries[2] = {first.entry, second.entry};
    ClipSetBindings table = first.table;
    table.m_ClipCount = 2;
    table.m_Clips = entries;
    context.m_ClipTable = &table;

    struct Case
    {
        float firstWeight;
        float secondWeight;
        // Two views of one result: the values once FinishOutputView has filled the gaps, and the
        // flags as the mixer itself left them.
        std::vector<float> values;  // after the view's finish
        std::vector<int> written;   // before it
    };
    // With 0.7 and 0, slot 0 gives 0.7 * 4 + 0.3 * 10 = 5.8 and slot 1 gives 0.7 * 8 + 0.3 * 20 =
    // 11.6. Weights that already sum to 1 take nothing from the defaults in the written slots.
    const Case cases[] = {
        {0.5f, 0.5f, {6.0f, 6.0f, 30.0f}, {1, 1, 0}},   // the slot neither writes takes its default
        {0.7f, 0.0f, {5.8f, 11.6f, 30.0f}, {1, 1, 0}},  // the missing 0.3 from the defaults
        {1.0f, 0.0f, {4.0f, 8.0f, 30.0f}, {1, 1, 0}},   // straight into the view
        {0.0f, 0.0f, {10.0f, 20.0f, 30.0f}, {0, 0, 0}}, // nothing written
    };
    for (const Case& c : cases)
    {
        AnimationMixerPlayable* mixer = AnimationMixerPlayable::Create(*graph);
        AnimationClipPlayable* a = AnimationClipPlayable::Create(*graph);
        AnimationClipPlayable* b = AnimationClipPlayable::Create(*graph);
        a->SetClip(first.clip.object);
        b->SetClip(second.clip.object);
        ASSERT_TRUE(Playable::Connect(a, mixer, -1, -1));
        ASSERT_TRUE(Playable::Connect(b, mixer, -1, -1));
        mixer->SetInputWeight(0, c.firstWeight);
        mixer->SetInputWeight(1, c.secondWeight);
        // The clips are bound one by one, since this test leaves the mixer itself unbound.
        a->Bind(context);
        b->Bind(context);

        MotionOutput motion;
        // A velocity left over from before, so the 0 expected below proves that the mixer resets
        // or replaces it.
        motion.m_Velocity.x = 3.0f;
        AnimatorBindingContext generic = context;
        generic.m_GenericRootMotion = 1;
        AnimationOutputView v = view;
        v.m_MotionOutput = &motion;
        // Stale flags from the round before, or these ones, must not survive the mixer; every 0 in
        // the expected flags depends on that.
        FillMask(*mask, 1);
        AvatarEvaluationInput avatarInput;
        avatarInput.m_LinearVelocityBlending = 1;
        AnimationEvaluationInput input;
        input.m_AvatarInput = &avatarInput;
        mixer->EvaluateAnimation(generic, input, v);
        // Has to be read before FinishOutputView, which sets the flags of the slots that take
        // their default.
        EXPECT_EQ(c.written, Mask()) << c.firstWeight << " " << c.secondWeight;
        EXPECT_EQ(0.0f, motion.m_Velocity.x) << "root motion reset or summed from clips without any";
        FinishOutputView(generic, input, v);
        const std::vector<float> got = Values();
        for (size_t i = 0; i < got.size(); ++i)
            EXPECT_NEAR(c.values[i], got[i], 1e-5f) << c.firstWeight << " " << c.secondWeight << " slot " << i;
    }
}

// [SECTION] The layer mixer
namespace
{
    // Positions of paths 111 and 222 and one float (ID 5); clips writing all three with one
    // value each, through a layer mixer whose second layer masks path 111 out.
    class LayerMixerTest : public directortest::DirectorTest
    {
    protected:
        void SetUp() override
        {
            DirectorTest::SetUp();
            // Created without types; each entry gets its own below. The arrays are made only after
            // that, because their per-type lists are sized from the entries.
            constant = CreateValueArrayConstant(kValueTypeUnset, 3, allocator);
            // The index counts within one type, so the float has index 0 although it is the third
            // entry.
            const ValueConstant entries[3] = {Entry(111, kValueTypePosition, 0), Entry(222, kValueTypePosition, 1),
                                              Entry(5, kValueTypeFloat, 0)};
            for (uint32_t i = 0; i < 3; ++i)
                constant->m_ValueArray[i] = entries[i];
            defaults = CreateValueArray(*constant, allocator);
            values = CreateValueArray(*constant, allocator);
            mask = CreateValueArrayMask(*constant, allocator);
            context.m_ValueConstant = constant;
            context.m_DefaultValues = defaults;
            view.m_Values = values;
            view.m_ValueMask = mask;
            graph = NewGraph();

            // A controller with just what the layer mixer reads here: two layers, the second with
            // a skeleton mask. All of it lives in the blob allocator and needs no destroy call.
            controller = new (blob.Allocate(sizeof(ControllerConstant), 16)) ControllerConstant();
            OffsetPtr<LayerConstant>* array =
                static_cast<OffsetPtr<LayerConstant>*>(blob.Allocate(2 * sizeof(OffsetPtr<LayerConstant>), 8));
            for (int i = 0; i < 2; ++i)
            {
                new (&array[i]) OffsetPtr<LayerConstant>();
                array[i].Set(new (blob.Allocate(sizeof(LayerConstant), 16)) LayerConstant());
            }
            controller->m_LayerArray.Set(array);
            controller->m_LayerCount = 2;
            SkeletonMask* skeletonMask = new (blob.Allocate(sizeof(SkeletonMask), 16)) SkeletonMask();
            SkeletonMaskElement* elements =
                static_cast<SkeletonMaskElement*>(blob.Allocate(2 * sizeof(SkeletonMaskElement), 8));
            new (&elements[0]) SkeletonMaskElement();
            new (&elements[1]) SkeletonMaskElement();
            // Weight 0 takes path 111 out of the layer and weight 1 keeps path 222.
            elements[0].m_PathHash = 111;
            elements[0].m_Weight = 0.0f;
            elements[1].m_PathHash = 222;
            elements[1].m_Weight = 1.0f;
            skeletonMask->m_Data.Set(elements);
            skeletonMask->m_Count = 2;
            // Layer 0 gets no mask, so it can supply what layer 1 leaves out.
            array[1]->m_SkeletonMask.Set(skeletonMask);
        }
        void TearDown() override
        {
            DestroyValueArrayMask(mask, allocator);
            DestroyValueArray(values, allocator);
            DestroyValueArray(defaults, allocator);
            DestroyValueArrayConstant(constant, allocator);
            DirectorTest::TearDown();
        }
        static ValueConstant Entry(uint32_t id, uint32_t type, uint32_t index)
        {
            ValueConstant entry;
            entry.m_ID = id;
            entry.m_Type = type;
            entry.m_Index = index;
            return entry;
        }
        // A clip writing every slot with value v.
        BoundClip& Clip(float v)
        {
            // Seven curves: three for each of the two positions and one for the float. The deque
            // keeps earlier clips in place when it grows, so the returned references and the
            // pointers inside a BoundClip stay valid.
            return clips.emplace_back(std::vector<float>(7, v), false, positionIndex, floatIndex);
        }
        // Connects to a new port of the parent, so the order of the calls is the order of the
        // layers. Binding is left to the test, because the table has to be complete first.
        AnimationClipPlayable* Play(BoundClip& clip, AnimationPlayable& into)
        {
            AnimationClipPlayable* playable = AnimationClipPlayable::Create(*graph);
            playable->SetClip(clip.clip.object);
            EXPECT_TRUE(Playable::Connect(playable, &into, -1, -1));
            return playable;
        }
        // Rebuilds the table from every clip made so far. It has to run after the last Clip call
        // and before a Bind, since a clip made later would be missing from the table.
        void UseTable()
        {
            entries.clear();
            for (BoundClip& clip : clips)
                entries.push_back(clip.entry);
            table.m_ClipCount = (uint32_t)entries.size();
            table.m_Clips = entries.data();
            table.m_GravityWeightIndex = -1;
            context.m_ClipTable = &table;
        }
        float X(uint32_t position) const { return values->m_PositionValues[position].x; }

        kinetratest::CountingAllocator allocator;
        memory::ChainedAllocator blob{memory::ChainedAllocator::kDefaultBlockSize, kMemTest};
        ControllerConstant* controller = nullptr;
        ValueArrayConstant* constant = nullptr;
        ValueArray* defaults = nullptr;
        ValueArray* values = nullptr;
        ValueArrayMask* mask = nullptr;
        // A position takes three curves in a row, so the second one starts at curve 3 and the
        // float follows at curve 6.
        int16_t positionIndex[2] = {0, 3};
        int16_t floatIndex[1] = {6};
        std::deque<BoundClip> clips;
        std::vector<ClipBindings> entries;
        ClipSetBindings table = {};
        AnimatorBindingContext context;
        AnimationOutputView view;
        PlayableGraph* graph = nullptr;
    };
}

TEST_F(LayerMixerTest, SkeletonMasksLeaveMaskedPathsToTheLayersBelowButPassEveryFloat)
{
    AnimationLayerMixerPlayable* layers = AnimationLayerMixerPlayable::Create(*graph);
    // The masks are worked out from the controller during Bind, so it has to be set before that.
    layers->SetControllerConstant(controller);
    AnimationClipPlayable* base = Play(Clip(1.0f), *layers);
    AnimationClipPlayable* upper = Play(Clip(2.0f), *layers);
    UseTable();
    layers->Bind(context);
    base->Bind(context);
    upper->Bind(context);
    ASSERT_TRUE(layers->IsBound());

    const ValueArrayMask* upperMask = layers->GetLayerValueMask(1);
    ASSERT_NE(nullptr, upperMask);
    EXPECT_EQ(0, upperMask->m_PositionValues[0]) << "path 111 has weight 0";
    EXPECT_EQ(1, upperMask->m_PositionValues[1]);
    EXPECT_EQ(1, upperMask->m_FloatValues[0]) << "float curves pass every mask";
    EXPECT_TRUE(layers->GetLayerRootFlag(0)) << "no skeleton mask";
    EXPECT_FALSE(layers->GetLayerRootFlag(1)) << "a mask that does not name the root";
    // The record points into the controller's layer and does not hold a copy, so the controller
    // must outlive the binding.
    EXPECT_EQ(&controller->m_LayerArray[1]->m_BodyMask, layers->GetLayerRecord(1)->m_HumanPoseMask);

    // Layer 0 writes 1 everywhere. Layer 1 then puts its 2 on path 222 and on the float, while
    // path 111 is masked and keeps the 1.
    layers->EvaluateAnimation(context, AnimationEvaluationInput(), view);
    EXPECT_FLOAT_EQ(1.0f, X(0)) << "left to the base layer";
    EXPECT_FLOAT_EQ(2.0f, X(1));
    EXPECT_FLOAT_EQ(2.0f, values->m_FloatValues[0]);
    // Path 111 counts as written although the top layer skipped it, because the base layer
    // supplied it.
    EXPECT_EQ(1, mask->m_PositionValues[0]);
    EXPECT_EQ(1, mask->m_PositionValues[1]);
    // Unbinding drops the per-layer masks, so they can only be looked at while the mixer is bound.
    layers->Unbind();
    EXPECT_EQ(nullptr, layers->GetLayerValueMask(0));
}

TEST_F(LayerMixerTest, OnlyASingleOverrideLayerTakesTheDirectPath)
{
    struct Case
    {
        bool additive;
        float layerValue;  // what the clip left in layer 0's buffers
    };
    // The float is fed by curve 6, whose start value is 2 + 6 = 8, so the additive layer holds 3 -
    // 8 = -5 while the override layer holds the plain 3.
    const Case cases[] = {{false, 3.0f}, {true, -5.0f}};  // additive: the float curve's start 8 subtracted
    for (const Case& c : cases)
    {
        AnimationLayerMixerPlayable* layers = AnimationLayerMixerPlayable::Create(*graph);
        AnimationClipPlayable* clip = Play(Clip(3.0f), *layers);
        // The deque still holds the clip of the round before, so the table is rebuilt with both
        // and the new clip is found by its pointer.
        UseTable();
        // The record exists as soon as the input is connected, and the flag is set before anything
        // is bound or evaluated.
        layers->GetLayerRecord(0)->m_Additive = c.additive;
        layers->Bind(context);
        clip->Bind(context);
        layers->EvaluateAnimation(context, AnimationEvaluationInput(), view);
        const EvaluationOutputBuffers* buffers = layers->GetLayerBuffers(0);
        ASSERT_NE(nullptr, buffers);
        EXPECT_FLOAT_EQ(c.layerValue, buffers->m_Values->m_FloatValues[0]) << c.additive;
        layers->Unbind();
    }
}

TEST_F(LayerMixerTest, ANegativeLayerWeightIsKeptInTheRecordOnly)
{
    AnimationLayerMixerPlayable* layers = AnimationLayerMixerPlayable::Create(*graph);
    Play(Clip(1.0f), *layers);
    Play(Clip(2.0f), *layers);
    layers->SetInputWeight(1, 0.25f);
    // The input weight and the layer record take the same call differently: the input reads 1
    // afterwards, while the record keeps the raw -0.5.
    layers->SetInputWeight(0, -0.5f);
    EXPECT_FLOAT_EQ(1.0f, layers->GetInputWeight(0));
    EXPECT_FLOAT_EQ(-0.5f, layers->GetLayerRecord(0)->m_Weight);
    EXPECT_FLOAT_EQ(0.25f, layers->GetLayerRecord(1)->m_Weight);
    EXPECT_EQ(0, layers->GetLayerRecord(1)->m_Additive) << "new records start zero";
}

// [SECTION] Pose and state-machine mixer
TEST_F(LayerMixerTest, APosePlayableCapturesWhenAskedAndPlaysItBack)
{
    AnimationPosePlayable* pose = AnimationPosePlayable::Create(*graph);
    pose->Bind(context);
    EvaluationOutputBuffers* layer = CreateLayerBuffers(*constant, false, false, true, allocator);
    ASSERT_NE(nullptr, layer);
    layer->m_Values->m_FloatValues[0] = 9.0f;
    // Marks every value as written, so the capture takes the whole layer and not just some slots.
    FillMask(*layer->m_ValueMask, 1);

    // Preparing alone must not capture: the evaluation below still finds an empty pose and gives
    // 0.
    pose->PrepareLayer(context, layer);
    pose->EvaluateAnimation(context, AnimationEvaluationInput(), view);
    EXPECT_FLOAT_EQ(0.0f, values->m_FloatValues[0]) << "nothing captured without a request";

    pose->RequestCapture();
    // The request is served here and cleared, so one request captures one pose.
    pose->PrepareLayer(context, layer);
    EXPECT_FALSE(pose->IsCaptureRequested());
    // Overwriting the layer shows that the pose took a copy: it still plays back 9.
    layer->m_Values->m_FloatValues[0] = 1.0f;  // later changes stay out of the kept pose
    pose->EvaluateAnimation(context, AnimationEvaluationInput(), view);
    EXPECT_FLOAT_EQ(9.0f, values->m_FloatValues[0]);
    EXPECT_EQ(1, mask->m_FloatValues[0]);
    DestroyLayerBuffers(layer, allocator);
    pose->Unbind();
}

// A mixer reads a pose where it is kept; behind a plain playable the same pose is evaluated
// into a layer first. Both must give the same bits, with a partly masked input too.
TEST_F(LayerMixerTest, AMixerReadsKeptPosesAsItWouldTheirLayers)
{
    AnimationPosePlayable* poses[2] = {AnimationPosePlayable::Create(*graph), AnimationPosePlayable::Create(*graph)};
    EvaluationOutputBuffers* captured = CreateLayerBuffers(*constant, false, false, true, allocator);
    ASSERT_NE(nullptr, captured);
    for (int p = 0; p < 2; ++p)
    {
        poses[p]->Bind(context);
        // The two poses differ in most components, so a mix that swapped or dropped an input would
        // show.
        captured->m_Values->m_PositionValues[0] = float4(1.0f + p, 0.3f, -2.0f, 0.0f);
        captured->m_Values->m_PositionValues[1] = float4(0.7f, 5.0f - p, 0.1f, 0.0f);
        captured->m_Values->m_FloatValues[0] = 0.1f + 3.0f * p;
        FillMask(*captured->m_ValueMask, 1);
        // Position 1 is unwritten in pose 0 and written in pose 1, which makes the mixer weigh
        // that slot by one input only.
        captured->m_ValueMask->m_PositionValues[1] = (uint8_t)p;  // the first pose leaves it out
        poses[p]->RequestCapture();
        poses[p]->PrepareLayer(context, captured);
    }
    // The poses hold copies by now, so the buffers they were filled from can go.
    DestroyLayerBuffers(captured, allocator);
    const ValueArrayCounts counts = CountValueArrayTypes(*constant);
    const ValueArray* held = nullptr;
    const ValueArrayMask* heldMask = nullptr;
    // Held values can be lent only when the caller's lists have the same lengths and no generic
    // root motion is involved. The two refusals below change one of these conditions at a time.
    EXPECT_TRUE(poses[0]->GetHeldValues(context, counts, held, heldMask));
    AnimatorBindingContext moving = context;
    moving.m_GenericRootMotion = 1;
    EXPECT_FALSE(poses[0]->GetHeldValues(moving, counts, held, heldMask)) << "its motion output is copied by parts";
    ValueArrayCounts other = counts;
    other.floats += 1;
    EXPECT_FALSE(poses[0]->GetHeldValues(context, other, held, heldMask)) << "lists of other lengths";

    struct Result
    {
        std::vector<float> values;
        std::vector<int> flags;
    };
    // Mixes the two poses once, directly or each behind a plain playable, and returns everything
    // the mixer wrote. The poses are reused by the next call, so the connections are taken apart
    // before it returns.
    auto mix = [&](bool wrapped, float first, float second) {
        AnimationMixerPlayable* mixer = AnimationMixerPlayable::Create(*graph);
        std::vector<AnimationPlayable*> plains;
        for (AnimationPosePlayable* pose : poses)
        {
            Playable* input = pose;
            if (wrapped)
            {
                // The plain playable in between hides the pose from the mixer, which then has to
                // evaluate the input into a layer.
                plains.push_back(graph->CreatePlayable<AnimationPlayable>());
                EXPECT_TRUE(Playable::Connect(pose, plains.back(), -1, -1));
                input = plains.back();
            }
            EXPECT_TRUE(Playable::Connect(input, mixer, -1, -1));
        }
        mixer->SetInputWeight(0, first);
        mixer->SetInputWeight(1, second);
        mixer->Bind(context);
        mixer->EvaluateAnimation(context, AnimationEvaluationInput(), view);
        mixer->Unbind();
        // Frees the poses' outputs; otherwise the next mixer could not take them as clean inputs.
        for (int port = 0; port < mixer->GetInputCount(); ++port)
            mixer->DisconnectInputAndSource(port);
        for (AnimationPlayable* plain : plains)
            plain->DisconnectInputAndSource(0);
        Result result;
        for (uint32_t i = 0; i < values->m_PositionCount; ++i)
        {
            const float4& p = values->m_PositionValues[i];
            // All four components are kept, w included, so a difference in the unused lane shows
            // up too. Two positions fill places 0 to 7 and the float lands at 8.
            result.values.insert(result.values.end(), {p.x, p.y, p.z, p.w});
        }
        result.values.push_back(values->m_FloatValues[0]);
        for (uint32_t i = 0; i < mask->m_PositionCount; ++i)
            result.flags.push_back(mask->m_PositionValues[i]);
        result.flags.push_back(mask->m_FloatValues[0]);
        return result;
    };
    // Sums of 1, 0.75 and 1.3, so the exact, the short and the excess total weight are all
    // compared.
    const float weights[][2] = {{0.5f, 0.5f}, {0.25f, 0.5f}, {0.7f, 0.6f}};
    for (const auto& w : weights)
    {
        SCOPED_TRACE(w[0]);
        const Result kept = mix(false, w[0], w[1]);
        const Result layered = mix(true, w[0], w[1]);
        ASSERT_EQ(layered.values.size(), kept.values.size());
        // Compares bits and not numbers: an ordinary comparison would let 0 and -0 pass as equal.
        EXPECT_EQ(0, memcmp(layered.values.data(), kept.values.data(), kept.values.size() * sizeof(float)));
        EXPECT_EQ(layered.flags, kept.flags);
    }
    // The float was captured as 0.1 in pose 0 and 0.1 + 3 = 3.1 in pose 1, so half of each gives
    // 1.6.
    const Result half = mix(false, 0.5f, 0.5f);
    EXPECT_FLOAT_EQ(0.5f * 0.1f + 0.5f * 3.1f, half.values[8]) << "the float, both weights summed";
    for (AnimationPosePlayable* pose : poses)
        pose->Unbind();
}

TEST_F(LayerMixerTest, StateMachineMixerRotatesItsInputs)
{
    // Builds the input order the mixer expects: the current state at 0, the next state at 1 and
    // the pose at 2. The tests below track the three through each rotation.
    AnimationStateMachineMixerPlayable* machine = AnimationStateMachineMixerPlayable::Create(*graph);
    AnimationMixerPlayable* current = AnimationMixerPlayable::Create(*graph);
    AnimationMixerPlayable* next = AnimationMixerPlayable::Create(*graph);
    AnimationPosePlayable* pose = AnimationPosePlayable::Create(*graph);
    AnimationClipPlayable* clip = Play(Clip(1.0f), *current);
    AnimationPosePlayable* currentPose = AnimationPosePlayable::Create(*graph);
    // The pose goes in after the clip and so takes port 1 of the state mixer.
    ASSERT_TRUE(Playable::Connect(currentPose, current, -1, -1));
    for (Playable* input : {(Playable*)current, (Playable*)next, (Playable*)pose})
        ASSERT_TRUE(Playable::Connect(input, machine, -1, -1));
    auto inputs = [&] {
        return std::vector<Playable*>{machine->GetInput(0).peer, machine->GetInput(1).peer, machine->GetInput(2).peer};
    };

    // Inputs 0 and 2 trade places: the pose takes over as the source of the blend and the former
    // current state moves out to port 2. The second argument becomes the pose's foot IK.
    machine->SetInterrupted(true, 1);
    EXPECT_EQ(AnimationStateMachineMixerPlayable::kModeInterrupted, machine->GetMode());
    EXPECT_EQ((std::vector<Playable*>{pose, next, current}), inputs());
    EXPECT_EQ(1, pose->GetFootIK());
    EXPECT_EQ(pose, machine->GetPoseInput());
    EXPECT_FALSE(machine->HasConnectionsChangedSinceBind()) << "rewiring needs no rebind";
    // A repeated call has to be ignored as a whole. A second swap would put the pose back to port
    // 2, and the 0 would overwrite its foot IK.
    machine->SetInterrupted(true, 0);
    EXPECT_EQ((std::vector<Playable*>{pose, next, current}), inputs()) << "already interrupted: nothing";
    EXPECT_EQ(1, pose->GetFootIK());

    // Leaving the interruption turns the order {pose, next, current} into {next, current, pose},
    // so the pose is back at port 2 and the state that was next leads.
    machine->SetInterrupted(false, 0);
    EXPECT_EQ(AnimationStateMachineMixerPlayable::kModeNormal, machine->GetMode());
    EXPECT_EQ((std::vector<Playable*>{next, current, pose}), inputs());
    EXPECT_EQ(0, pose->GetFootIK());
    // Ports 0 and 1 are the two branches, so the one opposite port 1 is whatever stands at port 0.
    EXPECT_EQ(next, machine->GetOtherBranch(1));

    // Gives the incoming branch a weight, so the 0 after the transition proves a reset.
    machine->SetInputWeight(1, 0.5f);
    // Swaps ports 0 and 1, which makes the branch that was blending in the current one, and clears
    // the weights of the other two ports.
    machine->EndTransition();
    EXPECT_EQ((std::vector<Playable*>{current, next, pose}), inputs()) << "the next state became current";
    EXPECT_FLOAT_EQ(0.0f, machine->GetInputWeight(1));
    EXPECT_FLOAT_EQ(0.0f, machine->GetInputWeight(2));

    // This time the branch leaving port 0 is the one with a clip playable, so its clean-up can be
    // seen below.
    machine->EndTransition();
    EXPECT_EQ((std::vector<Playable*>{next, current, pose}), inputs());
    EXPECT_EQ(nullptr, clip->GetAnimationClip()) << "the state mixer that left loses its clips";
    EXPECT_TRUE(clip->GetNeedsRebindFlag());
    EXPECT_FLOAT_EQ(0.0f, current->GetInputWeight(0));
    EXPECT_FLOAT_EQ(1.0f, current->GetInputWeight(1)) << "its pose input stays";
}

// [SECTION] The state machine
namespace
{
    // The first four are the parameter IDs that the fixture gives its entries, counted from 1. The
    // last is a clip number that tells State to build no blend tree.
    enum : uint32_t
    {
        kFloatParameter = 1,
        kIntParameter = 2,
        kTriggerParameter = 3,
        kBoolParameter = 4,
        kNoMotion = 0xFFFFFFFFu,
    };

    // Constants built field by field in one block.
    struct OwnedBlob
    {
        memory::ChainedAllocator ownedBlob{memory::ChainedAllocator::kDefaultBlockSize, kMemTest};
    };
    // The allocator comes in through a base listed first. Bases are constructed in order and
    // before members, so it exists by the time ConstantBlobBuilder takes it; as a member it would
    // come too late.
    struct MachineBuilder : OwnedBlob, animtest::ConstantBlobBuilder
    {
        MachineBuilder() : ConstantBlobBuilder(ownedBlob) {}

        // A state playing clip (a one-leaf tree of duration 1), or no motion.
        StateConstant* State(uint32_t clip, std::vector<TransitionConstant*> transitions = {}, bool writeDefaults = true)
        {
            StateConstant* state = New<StateConstant>();
            state->m_WriteDefaultValues = writeDefaults;
            // A state is named after its clip, so state hash 1001 finds the state playing clip 1.
            // States sharing a clip share the name too, and kNoMotion wraps around to 999.
            state->m_NameID = 1000 + clip;
            Links(state->m_TransitionConstantArray, state->m_TransitionConstantCount, transitions);
            // One index for the single motion set: 0 picks the tree built below and -1 says the
            // state has no tree.
            int32_t* index = static_cast<int32_t*>(blob.Allocate(sizeof(int32_t), 4));
            *index = clip == kNoMotion ? -1 : 0;
            state->m_BlendTreeConstantIndexArray.Set(index);
            state->m_BlendTreeConstantIndexCount = 1;
            if (clip != kNoMotion)
            {
                BlendTreeNodeConstant* leaf = New<BlendTreeNodeConstant>();
                // The clip number is the position in the fixture's clip table, where 0 is clipA
                // and 1 is clipB.
                leaf->m_ClipID = clip;
                // With a duration of 1, seconds and loops are the same number, which keeps the
                // times in the tests easy to follow.
                leaf->m_Duration = 1.0f;
                BlendTreeConstant* tree = New<BlendTreeConstant>();
                Links(tree->m_NodeArray, tree->m_NodeCount, {leaf});
                Links(state->m_BlendTreeConstantArray, state->m_BlendTreeConstantCount, {tree});
            }
            return state;
        }
        // Builds a transition without an exit time. With no conditions either, such a transition
        // does not fire.
        TransitionConstant* Transition(uint32_t destination, std::vector<ConditionConstant*> conditions = {},
                                       float duration = 0.5f)
        {
            TransitionConstant* transition = New<TransitionConstant>();
            transition->m_DestinationState = destination;
            transition->m_TransitionDuration = duration;
            Links(transition->m_ConditionConstantArray, transition->m_ConditionConstantCount, conditions);
            return transition;
        }
        // Takes the default duration and no conditions, so the exit time alone decides when it
        // fires.
        TransitionConstant* ExitTimeTransition(uint32_t destination, float exitTime)
        {
            TransitionConstant* transition = Transition(destination);
            transition->m_HasExitTime = true;
            transition->m_ExitTime = exitTime;
            return transition;
        }
        // The parameter is looked up by ID, so an ID that no entry has builds a condition that
        // fails. The threshold matters only to modes that compare numbers.
        ConditionConstant* Condition(uint32_t mode, uint32_t parameter, float threshold = 0.0f)
        {
            ConditionConstant* condition = New<ConditionConstant>();
            condition->m_ConditionMode = mode;
            condition->m_EventID = parameter;
            condition->m_EventThreshold = threshold;
            return condition;
        }
        // The first state is the default one. The motion set count of 1 has to match the workspace
        // the fixture sets up.
        StateMachineConstant* Machine(std::vector<StateConstant*> states, std::vector<TransitionConstant*> anyState = {})
        {
            StateMachineConstant* machine = New<StateMachineConstant>();
            Links(machine->m_StateConstantArray, machine->m_StateConstantCount, states);
            Links(machine->m_AnyStateTransitionConstantArray, machine->m_AnyStateTransitionConstantCount, anyState);
            machine->m_MotionSetCount = 1;
            return machine;
        }
    };

    // One layer's sub-graph (a state-machine mixer over two one-clip state mixers and a pose),
    // two clips of length 1, and the parameters float 1, int 2, trigger 3, bool 4.
    class StateMachineTest : public directortest::DirectorTest
    {
    protected:
        void SetUp() override
        {
            DirectorTest::SetUp();
            graph = NewGraph();
            machineMixer = AnimationStateMachineMixerPlayable::Create(*graph);
            // Each state mixer gets its clip at port 0 and its pose at port 1, and the two mixers
            // become ports 0 and 1 of the machine mixer. Tests read the pose's weight by that port
            // number.
            for (int branch = 0; branch < 2; ++branch)
            {
                stateMixers[branch] = AnimationMixerPlayable::Create(*graph);
                clipPlayables[branch] = AnimationClipPlayable::Create(*graph);
                EXPECT_TRUE(Playable::Connect(clipPlayables[branch], stateMixers[branch], -1, -1));
                statePoses[branch] = AnimationPosePlayable::Create(*graph);
                EXPECT_TRUE(Playable::Connect(statePoses[branch], stateMixers[branch], -1, -1));
                EXPECT_TRUE(Playable::Connect(stateMixers[branch], machineMixer, -1, -1));
            }
            // Added last, so that the pose sits at port 2, where the interruption expects it.
            EXPECT_TRUE(Playable::Connect(AnimationPosePlayable::Create(*graph), machineMixer, -1, -1));
            mixers.m_Count = 1;
            mixers.m_Mixers = &machineMixer;
            output.m_Mixers = &mixers;
            // The codes start as none, so a code seen after a step was set by that step or by the
            // initialisation.
            output.m_CurrentCode = output.m_NextCode = output.m_InterruptionCode = kStateMachineCodeNone;

            // The order fixes the clip numbers used by State: clipA first, clipB second.
            for (BoundClip* clip : {&clipA, &clipB})
                entries.push_back(clip->entry);
            clipTable.m_ClipCount = 2;
            clipTable.m_Clips = entries.data();
            clipTable.m_GravityWeightIndex = -1;

            parameters = CreateValueArrayConstant(kValueTypeUnset, 4, allocator);
            const uint32_t types[4] = {kValueTypeFloat, kValueTypeInt, kValueTypeTrigger, kValueTypeBool};
            // The trigger and the bool share the bool list, the trigger at 0 and the bool at 1, so
            // these are the indices SetBool takes.
            const uint32_t indices[4] = {0, 0, 0, 1};
            for (uint32_t i = 0; i < 4; ++i)
            {
                parameters->m_ValueArray[i].m_ID = i + 1;
                parameters->m_ValueArray[i].m_Type = types[i];
                parameters->m_ValueArray[i].m_Index = indices[i];
            }
            // Made after the types are filled in, because each list is sized by counting the
            // entries of its type.
            values = CreateValueArray(*parameters, allocator);
            leaves = CreateBlendTreeLeafList(4, allocator);
            scratch = CreateBlendTreeScratch(4, allocator);
            // The workspace takes one pointer per motion set, so each single object is wrapped in
            // an array of length 1.
            blendInputs[0] = &blendInput;
            leafLists[0] = leaves;
            scratches[0] = scratch;
            motionSets.m_MotionSetCount = 1;
            motionSets.m_BlendInputs = blendInputs;
            motionSets.m_LeafLists = leafLists;
            motionSets.m_Scratch = scratches;
            workspace.m_MotionSets = &motionSets;
            workspace.m_ValueConstant = parameters;
            // One flag for each place in the bool list, so consumed[0] belongs to the trigger.
            workspace.m_ConsumedFlags = consumed;

            input.m_Clips = &clipTable;
            input.m_SpeedFactor = 1.0f;
            input.m_Values = values;
            input.m_MotionSetTimingWeights = timingWeights;
            input.m_GotoStateRequest = &request;
            input.m_FirstEval = kControllerEvaluated;
            input.m_Behaviours = &sender;
        }
        // A test whose loop ends by destroying the memory leaves the pointer null here. The live
        // count at the end catches a machine memory that was overwritten without being destroyed.
        void TearDown() override
        {
            DestroyStateMachineMemory(memory, allocator);
            DestroyBlendTreeScratch(scratch, allocator);
            DestroyBlendTreeLeafList(leaves, allocator);
            DestroyValueArray(values, allocator);
            DestroyValueArrayConstant(parameters, allocator);
            DirectorTest::TearDown();
            EXPECT_EQ(0, allocator.live);
        }

        // Creates new memory and overwrites the pointer, so a test that starts a second machine
        // has to destroy the first one's memory before. The graph and its playables are kept from
        // one machine to the next.
        void Start(StateMachineConstant* machine)
        {
            constant = machine;
            memory = CreateStateMachineMemory(*machine, allocator);
            ASSERT_NE(nullptr, memory);
            InitializeStateMachine(*constant, input, output, *memory, workspace);
        }
        // Changes only the time step; parameters, requests and flags stay as the test left them.
        // The constant is read anew each time, so a test may replace it between steps.
        void Step(float deltaTime)
        {
            input.m_DeltaTime = deltaTime;
            EvaluateStateMachine(*constant, input, output, *memory, workspace);
        }
        void SetBool(uint32_t index, bool on) { values->m_BoolValues[index] = on ? 1 : 0; }
        StateConstant* StateAt(uint32_t index) const { return constant->m_StateConstantArray[index].Get(); }

        MachineBuilder build;
        kinetratest::CountingAllocator allocator;
        PlayableGraph* graph = nullptr;
        AnimationStateMachineMixerPlayable* machineMixer = nullptr;
        AnimationMixerPlayable* stateMixers[2] = {};
        AnimationClipPlayable* clipPlayables[2] = {};
        AnimationPosePlayable* statePoses[2] = {};
        StateMachineMixerList mixers = {};
        BoundClip clipA{{1.0f}};
        BoundClip clipB{{2.0f}};
        std::vector<ClipBindings> entries;
        ClipSetBindings clipTable = {};
        ValueArrayConstant* parameters = nullptr;
        ValueArray* values = nullptr;
        BlendTreeLeafList* leaves = nullptr;
        BlendTreeScratch* scratch = nullptr;
        BlendTreeInput blendInput = {};
        BlendTreeInput* blendInputs[1] = {};
        BlendTreeLeafList* leafLists[1] = {};
        BlendTreeScratch* scratches[1] = {};
        MotionSetBlendWorkspace motionSets = {};
        uint8_t consumed[2] = {};
        float timingWeights[1] = {1.0f};
        GotoStateRequest request = {};
        StateMachineBehaviourSender sender = {};
        StateMachineWorkspace workspace = {};
        StateMachineInput input = {};
        StateMachineOutput output = {};
        StateMachineConstant* constant = nullptr;
        StateMachineMemory* memory = nullptr;
    };
}

TEST_F(StateMachineTest, AnyStateTransitionsComeFirstAndTheFirstPassingOneWins)
{
    SetBool(1, true);
    // With the bool on, the state's own transition to state 2 would pass as well. Of the any-state
    // list, entry 0 fails, entry 1 passes to state 1 and entry 2 would pass too late.
    Start(build.Machine({build.State(0, {build.Transition(2, {build.Condition(1, kBoolParameter)})}), build.State(1),
                         build.State(0)},
                        {build.Transition(1, {build.Condition(2, kBoolParameter)}),    // false
                         build.Transition(1, {build.Condition(1, kBoolParameter)}),    // passes
                         build.Transition(2, {build.Condition(1, kBoolParameter)})}));
    // Checked before the first step: initialising the machine already binds the clips.
    EXPECT_EQ(clipA.clip.object, clipPlayables[0]->GetAnimationClip()) << "the default state's clips are bound";
    Step(0.1f);
    EXPECT_TRUE(memory->m_InTransition);
    EXPECT_EQ(1u, memory->m_NextStateIndex);
    // The index counts within the any-state list, and the source index of -1 below is what tells
    // that list from a state's own.
    EXPECT_EQ(1, memory->m_TransitionIndex);
    EXPECT_EQ(-1, memory->m_TransitionSourceStateIndex) << "an any-state transition";
    EXPECT_EQ(clipB.clip.object, clipPlayables[1]->GetAnimationClip()) << "the next state's clips on branch 1";
    EXPECT_EQ(kStateEventCodeStart, output.m_NextCode);
}

TEST_F(StateMachineTest, ExitTimesFireOncePerLoopOrOnce)
{
    struct Case
    {
        float exitTime;
        float previous;
        float deltaTime;
        bool fires;
        float overshoot;  // where the next state starts
    };
    // From 0.7 by 0.5 the state reaches 1.2, passing 0.75 by 0.45. From 1.0 by 0.8 it reaches 1.8,
    // passing the second loop's 1.75 by 0.05. An exit time of 2.5 is passed between 2.0 and 2.6
    // and is not repeated at 3.5.
    const Case cases[] = {
        {0.75f, 0.7f, 0.5f, true, 0.45f},   // a jump over the loop's end still fires
        {0.75f, 1.0f, 0.8f, true, 0.05f},   // the second loop
        {0.75f, 1.8f, 0.1f, false, 0.0f},   // passed already in this loop
        {0.75f, 0.1f, 0.2f, false, 0.0f},
        {2.5f, 2.0f, 0.6f, true, 0.1f},     // above 1: once
        {2.5f, 2.6f, 0.5f, false, 0.0f},
    };
    for (const Case& c : cases)
    {
        Start(build.Machine({build.State(0, {build.ExitTimeTransition(1, c.exitTime)}), build.State(1)}));
        // Places the state in mid-play directly, so one step is enough to test any starting point.
        memory->m_CurrentStatePreviousTime = c.previous;
        Step(c.deltaTime);
        EXPECT_EQ(c.fires, memory->m_InTransition) << c.exitTime << " from " << c.previous;
        if (c.fires)
        {
            // The time beyond the exit point is carried over, so the next state does not lose the
            // rest of the frame.
            EXPECT_NEAR(c.overshoot, memory->m_NextStatePreviousTime, 1e-5f) << c.exitTime << " from " << c.previous;
        }
        // Start replaces the pointer in the next round, and the null keeps the tear-down from
        // destroying this memory twice.
        DestroyStateMachineMemory(memory, allocator);
        memory = nullptr;
    }
}

TEST_F(StateMachineTest, ConditionsReadParametersByType)
{
    // The int and the float both hold 3, so a different answer to the same mode and threshold
    // comes from the type alone.
    values->m_IntValues[0] = 3;
    values->m_FloatValues[0] = 3.0f;
    struct Case
    {
        std::vector<uint32_t> condition;  // mode, parameter
        float threshold;
        bool fires;
    };
    // Mode 3 lets 3 pass against 2.5, and mode 4 lets 3 pass against 3.5. Mode 6 with threshold 3
    // passes for the int and fails for the float, though both are 3.
    const Case cases[] = {
        {{3, kIntParameter}, 2.5f, true},     // int compared as float
        {{6, kIntParameter}, 3.0f, true},
        {{6, kFloatParameter}, 3.0f, false},  // equals never holds for a float
        {{4, kFloatParameter}, 3.5f, true},
        {{1, 99}, 0.0f, false},               // a missing parameter
        {{1, kTriggerParameter}, 0.0f, false},
    };
    for (const Case& c : cases)
    {
        Start(build.Machine(
            {build.State(0, {build.Transition(1, {build.Condition(c.condition[0], c.condition[1], c.threshold)})}),
             build.State(1)}));
        Step(0.1f);
        EXPECT_EQ(c.fires, memory->m_InTransition) << c.condition[0] << " on " << c.condition[1];
        DestroyStateMachineMemory(memory, allocator);
        memory = nullptr;
    }
    Start(build.Machine({build.State(0, {build.Transition(0)}), build.State(1)}));
    Step(0.1f);
    EXPECT_FALSE(memory->m_InTransition) << "no exit time and no condition never fires";
}

TEST_F(StateMachineTest, ATriggerThatFiresATransitionIsMarkedUsed)
{
    // Place 0 of the bool list is the trigger.
    SetBool(0, true);
    Start(build.Machine({build.State(0, {build.Transition(1, {build.Condition(1, kTriggerParameter)})}), build.State(1)}));
    Step(0.1f);
    EXPECT_TRUE(memory->m_InTransition);
    // The machine only notes the use; the value itself stays on, as the next check shows.
    EXPECT_EQ(1, consumed[0]);
    EXPECT_EQ(1, values->m_BoolValues[0]) << "reset later by the controller, after every layer";
}

TEST_F(StateMachineTest, InterruptionSourceNoneBlocksEveryTransitionWhileOneRuns)
{
    SetBool(1, true);
    // A duration of 1 keeps the transition running through both steps, and its interruption source
    // is left as constructed.
    Start(build.Machine({build.State(0, {build.Transition(1, {build.Condition(1, kBoolParameter)}, 1.0f)}), build.State(1),
                         build.State(0)},
                        {}));
    Step(0.1f);
    ASSERT_TRUE(memory->m_InTransition);
    // An any-state transition that would pass now.
    StateMachineConstant* withAny = build.Machine({StateAt(0), StateAt(1), StateAt(2)},
                                                  {build.Transition(2, {build.Condition(1, kBoolParameter)})});
    // The new constant lists the same states at the same places, so the indices in the memory stay
    // valid and only the any-state list differs.
    constant = withAny;
    Step(0.1f);
    EXPECT_EQ(1u, memory->m_NextStateIndex) << "nothing interrupts";
    EXPECT_FALSE(memory->m_InInterruptedTransition);
}

TEST_F(StateMachineTest, AZeroDurationTransitionCompletesInItsFirstFrame)
{
    SetBool(1, true);
    Start(build.Machine({build.State(0, {build.Transition(1, {build.Condition(1, kBoolParameter)}, 0.0f)}), build.State(1)}));
    // The transition starts and ends within this step: state 1 is current, state 0 is the one
    // left, and the clean-up is only flagged.
    Step(0.1f);
    EXPECT_FALSE(memory->m_InTransition);
    EXPECT_TRUE(output.m_TransitionCompleted);
    EXPECT_EQ(1u, memory->m_CurrentStateIndex);
    EXPECT_EQ(0u, memory->m_ExitStateIndex);
    EXPECT_TRUE(memory->m_CleanAfterTransition);
    EXPECT_EQ(kStateEventCodeLeave, output.m_CurrentCode);

    SetBool(1, false);
    // The mixer catches up here and not in the step before, so for one frame the memory names
    // state 1 while the branches are still in their old order.
    Step(0.1f);
    EXPECT_EQ(stateMixers[1], machineMixer->GetInput(0).peer) << "the branches swapped at the next evaluation";
    // Losing its clip shows that the branch went through the mixer's end of transition and not
    // just a swap.
    EXPECT_EQ(nullptr, clipPlayables[0]->GetAnimationClip()) << "the branch that left lost its clips";
    EXPECT_FLOAT_EQ(1.0f, machineMixer->GetInputWeight(0));
}

TEST_F(StateMachineTest, ATransitionToTheCurrentStateNeedsSelfTransitionsOrARunningOne)
{
    SetBool(1, true);
    for (bool toSelf : {false, true})
    {
        // The condition holds in both rounds, so the flag set below is the only thing that decides
        // whether state 0 may lead to itself.
        TransitionConstant* self = build.Transition(0, {build.Condition(1, kBoolParameter)});
        self->m_CanTransitionToSelf = toSelf;
        Start(build.Machine({build.State(0, {self})}));
        Step(0.1f);
        EXPECT_EQ(toSelf, memory->m_InTransition) << toSelf;
        DestroyStateMachineMemory(memory, allocator);
        memory = nullptr;
    }
}

TEST_F(StateMachineTest, AStateWithoutMotionKeepsThePoseUnlessItWritesDefaults)
{
    for (bool writeDefaults : {true, false})  // the capture request stays until the next layer pass
    {
        Start(build.Machine({build.State(kNoMotion, {}, writeDefaults)}));
        Step(0.1f);
        // Port 1 of the state mixer is its pose. Without write defaults the pose gets the full
        // weight, so the last values are held; with them it gets none.
        EXPECT_FLOAT_EQ(writeDefaults ? 0.0f : 1.0f, stateMixers[0]->GetInputWeight(1)) << writeDefaults;
        EXPECT_EQ(!writeDefaults, output.m_PoseUsed);
        // The reverse order of rounds would fail here: the request made without write defaults
        // would still stand in the round that expects none.
        EXPECT_EQ(!writeDefaults, statePoses[0]->IsCaptureRequested());
        DestroyStateMachineMemory(memory, allocator);
        memory = nullptr;
    }
}

TEST_F(StateMachineTest, APlayRequestStartsADynamicTransitionOnceItsStateIsFound)
{
    Start(build.Machine({build.State(0), build.State(1)}));
    // Sets the pending mark by hand, as the request itself only carries the target state.
    memory->m_ActiveGotoState = true;
    // The states here are named 1000 and 1001, so this hash matches neither.
    request.m_StateHash = 12345;
    Step(0.1f);
    EXPECT_TRUE(memory->m_ActiveGotoState) << "an unknown hash stays pending";
    EXPECT_FALSE(memory->m_InTransition);

    request.m_StateHash = 1001;  // state 1's name
    request.m_TransitionDuration = 0.5f;
    Step(0.1f);
    EXPECT_FALSE(memory->m_ActiveGotoState);
    EXPECT_TRUE(memory->m_InDynamicTransition);
    EXPECT_EQ(1u, memory->m_NextStateIndex);
    // The transition comes from the request and stands in no list, so it has no index.
    EXPECT_EQ(-1, memory->m_TransitionIndex);
    EXPECT_EQ(clipB.clip.object, clipPlayables[1]->GetAnimationClip());
}

TEST_F(StateMachineTest, AnInterruptionFreezesTheRunningBlendIntoThePose)
{
    SetBool(1, true);
    TransitionConstant* first = build.Transition(1, {build.Condition(1, kBoolParameter)}, 1.0f);
    // Without this the second transition could not cut in, however its condition reads.
    first->m_InterruptionSource = 1;  // the source state's transitions may interrupt
    TransitionConstant* second = build.Transition(2, {build.Condition(3, kIntParameter, 2.5f)}, 1.0f);
    // Ordered interruption: only transitions ahead of the running one in its list interrupt it.
    Start(build.Machine({build.State(0, {second, first}), build.State(1), build.State(0)}));
    // The int has not been set, so entry 0 fails and entry 1 starts the transition to state 1.
    Step(0.1f);
    ASSERT_TRUE(memory->m_InTransition);
    EXPECT_EQ(1, memory->m_TransitionIndex);

    // Now entry 0 passes, since 3 is above 2.5. It stands ahead of the running entry 1, so it may
    // interrupt it; in the order {first, second} it would have to wait.
    values->m_IntValues[0] = 3;
    Step(0.1f);
    EXPECT_TRUE(memory->m_InInterruptedTransition);
    // Three states are in play now: 0 is still the source, 1 was being blended in and becomes the
    // interrupted one, and 2 is the new destination.
    EXPECT_EQ(2u, memory->m_NextStateIndex);
    EXPECT_EQ(1u, memory->m_InterruptedStateIndex) << "the state the interrupted transition went to";
    EXPECT_EQ(kStateEventCodeLeave, output.m_InterruptionCode);
    EXPECT_EQ(AnimationStateMachineMixerPlayable::kModeInterrupted, machineMixer->GetMode());
    // The same rotation as in the mixer's own test: the pose moves to port 0 and holds the
    // unfinished blend, and the branch that stood there goes to port 2.
    EXPECT_EQ(stateMixers[0], machineMixer->GetInput(2).peer) << "the former current state at input 2";
}
}
