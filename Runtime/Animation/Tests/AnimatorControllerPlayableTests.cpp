// The animator controller playable: the layer sub-graph it builds, its records, the per-frame
// update (trigger reset only for triggers a transition used, layer 0 always at weight 1),
// controller changes, invalid controllers and recorder playback.
#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <vector>

#include "Managed/Api/Animation/StateMachineBehaviour.h"
#include "Managed/Api/Core/Attributes.h"
#include "Runtime/Animation/Animator/AvatarPlayback.h"
#include "Runtime/Animation/Components/Animator.h"
#include "Runtime/Animation/Data/AnimatorController.h"
#include "Runtime/Animation/Evaluation/AnimatorBindingContext.h"
#include "Runtime/Animation/Evaluation/AvatarEvaluationSet.h"
#include "Runtime/Animation/Kinetra/AvatarConstant.h"
#include "Runtime/Animation/Kinetra/ClipBindingSet.h"
#include "Runtime/Animation/Playables/AnimationClipPlayable.h"
#include "Runtime/Animation/Kinetra/BlendTreeConstant.h"
#include "Runtime/Animation/Kinetra/ControllerConstant.h"
#include "Runtime/Animation/Kinetra/ControllerRecords.h"
#include "Runtime/Animation/Kinetra/ValueArray.h"
#include "Runtime/Animation/Playables/AnimationLayerMixerPlayable.h"
#include "Runtime/Animation/Playables/AnimationPosePlayable.h"
#include "Runtime/Animation/Playables/AnimationStateMachineMixerPlayable.h"
#include "Runtime/Animation/Playables/AnimatorControllerPlayable.h"
#include "Runtime/Animation/Tests/ControllerTestBuilder.h"
#include "Runtime/Animation/Tests/DirectorTestSupport.h"
#include "Runtime/Core/Objects/DestroyRules.h"
#include "Runtime/Objects/Tests/ObjectsTestEnvironment.h"
#include "Runtime/Scripting/Behaviour/ManagedBehaviour.h"
#include "Runtime/Scripting/Tests/ScriptingTestSupport.h"

namespace animator_controller_playable_tests
{
namespace ControllerBehaviourTest
{
    // Base class of the lookup test. The controller there holds an OwnDerived and no plain Own, so
    // asking for Own finds something only if FindBehaviour accepts derived classes.
    class Own : public MorvaEngine::StateMachineBehaviour
    {
        QUORAX_CLASS(Own, "ControllerBehaviourTest", "Own", MorvaEngine::StateMachineBehaviour)
    };
    class OwnDerived : public Own
    {
        QUORAX_CLASS(OwnDerived, "ControllerBehaviourTest", "OwnDerived", Own)
    };
    // Same shape as Own. The attribute given to it at registration is what makes the playable use
    // the controller's instance directly instead of cloning it.
    class Shared : public MorvaEngine::StateMachineBehaviour
    {
        QUORAX_CLASS(Shared, "ControllerBehaviourTest", "Shared", MorvaEngine::StateMachineBehaviour)
    };
}
}  // namespace animator_controller_playable_tests

QUORAX_REGISTER(animator_controller_playable_tests::ControllerBehaviourTest::Own, "Game.dll") {}
QUORAX_REGISTER(animator_controller_playable_tests::ControllerBehaviourTest::OwnDerived, "Game.dll") {}
QUORAX_REGISTER(animator_controller_playable_tests::ControllerBehaviourTest::Shared, "Game.dll")
{
    // Without this attribute Shared would be cloned like OwnDerived, and the clone test's check
    // that list entry 1 keeps the original's instance ID would fail.
    QUORAX_CLASS_ATTRIBUTE(MorvaEngine::SharedBetweenAnimatorsAttribute);
}

namespace animator_controller_playable_tests
{
using namespace kinetra;

namespace
{
    // Parameter IDs, which are separate from storage slots. Slots count per value type: triggers
    // and bools share the bool array, so they take bool slots 0, 1 and 2, while the float and the
    // int each start at slot 0 of their own array.
    enum : uint32_t
    {
        kUsedTrigger = 1,    // bool slot 0: the transition A -> B
        kUnusedTrigger = 2,  // bool slot 1
        kSpeedFloat = 10,    // float slot 0, default 0.25
        kCountInt = 11,      // int slot 0
        kFlagBool = 12,      // bool slot 2
        // Build gives no parameter this ID, so every call with it has to answer
        // kParameterDoesNotExist.
        kMissing = 123,
    };
    // Differs from the values the tests set or animate (2, 3, 4, 9, 0.75), so reading 0.25 shows
    // that a reset to the default took place.
    const float kSpeedDefault = 0.25f;

    // A two-layer controller in the controller's blob: layer 0 (stored weight 0.3) plays
    // A -> B on the used trigger with a zero-length transition, layer 1 (weight 0.5) one state.
    struct ControllerBuilder : animtest::ControllerTestBuilder
    {
        using ControllerTestBuilder::ControllerTestBuilder;

        // Everything is allocated in the blob the builder was constructed with, so nothing here is
        // freed one by one. A new parameter, state or layer also changes the counts and the curve
        // map the tests expect.
        ControllerConstant* Build()
        {
            ControllerConstant* constant = New<ControllerConstant>();
            // State A is index 0 and the default; the transition's first argument, 1, is the index
            // of state B. Only kUsedTrigger appears as a condition, which leaves kUnusedTrigger
            // unread by any transition.
            StateMachineConstant* first =
                Machine({State(0, 100, {TriggerTransition(1, kUsedTrigger)}), State(1, 200)});
            // A single state without transitions: this layer stays in state 0, so the event test
            // can rely on its input 0 being the current state.
            StateMachineConstant* second = Machine({State(1, 300)});
            Links(constant->m_StateMachineArray, constant->m_StateMachineCount, {first, second});
            // A stored 0.3 on layer 0 makes the forced weight of 1 visible; had it been stored as
            // 1, the layer weight test would pass without any override.
            Links(constant->m_LayerArray, constant->m_LayerCount, {Layer(0, 0.3f), Layer(1, 0.5f)});
            // The order of this list matters as well as the IDs. The curve map is indexed by
            // position here, so kSpeedFloat is entry 2 and kCountInt entry 3.
            ValueArray* defaults = Parameters(*constant, { Parameter(kUsedTrigger, kValueTypeTrigger, 0),
                                                           Parameter(kUnusedTrigger, kValueTypeTrigger, 1),
                                                           Parameter(kSpeedFloat, kValueTypeFloat, 0),
                                                           Parameter(kCountInt, kValueTypeInt, 0),
                                                           Parameter(kFlagBool, kValueTypeBool, 2) });
            // Parameters returns the array of default values, so defaults can only be filled in
            // after that call. Parameters not written here are expected to start at 0.
            defaults->m_FloatValues[0] = kSpeedDefault;
            return constant;
        }
    };

    // Gives each test one playable in a fresh graph without a controller; the test chooses the
    // controller. Controllers made on the way are kept in a list and destroyed at the end.
    class AnimatorControllerPlayableTest : public directortest::DirectorTest
    {
    protected:
        void SetUp() override
        {
            DirectorTest::SetUp();
            graph = NewGraph();
            playable = AnimatorControllerPlayable::Create(*graph);
        }
        void TearDown() override
        {
            // The base teardown comes first, so whatever it releases can still reach the
            // controllers. They are destroyed only after it.
            DirectorTest::TearDown();
            for (AnimatorController* controller : controllers)
                DestroyObjectImmediate(controller);
        }
        // Makes a new controller object on each call, even with the same content. With valid false
        // its constant is null, which is the case the playable must refuse. The fixture owns the
        // result, so tests do not destroy it.
        AnimatorController* NewController(bool valid = true)
        {
            AnimatorController* controller = CreateTestObject<AnimatorController>();
            controller->SetName("Dealer");
            // Two empty references, one for each clip the states use. The sub-graph still gets its
            // clip playables, so most tests need no real clips.
            controller->GetAnimationClips().push_back(PPtr<AnimationClip>());
            controller->GetAnimationClips().push_back(PPtr<AnimationClip>());
            ControllerBuilder build(controller->GetBlobAllocator());
            controller->SetControllerConstant(valid ? build.Build() : nullptr, 64);
            controllers.push_back(controller);
            return controller;
        }
        // Fetches the pointer anew on each call, because a controller change or CompactMemory can
        // replace the block. Do not keep the reference across such a call, and use it only while a
        // valid controller is set.
        ControllerMemory& Memory() const { return *playable->GetControllerMemory(); }
        StateMachineMemory& Machine(uint32_t i) const { return *Memory().m_StateMachineMemory[i]; }
        // Raw slots, not parameter IDs: 0 is the used trigger, 1 the unused one, 2 the flag.
        // Writing here skips the type and curve checks of the Set calls.
        uint8_t* Bools() const { return Memory().m_Values->m_BoolValues.Get(); }

        // It is a fixture member because memory the playable took from it is still in use when a
        // test body ends; an allocator local to the body would be gone before TearDown.
        kinetra::memory::KinetraAllocator recorderAllocator{ kMemAnimation };  // outlives the playable
        PlayableGraph* graph = nullptr;
        AnimatorControllerPlayable* playable = nullptr;
        // NewController adds to this list by itself; a test that creates a controller directly has
        // to push it here, or nothing destroys it.
        std::vector<AnimatorController*> controllers;
    };
}

TEST_F(AnimatorControllerPlayableTest, SubGraphHasAStateMachineMixerPerLayer)
{
    playable->SetController(NewController());
    ASSERT_TRUE(playable->IsInitialized());
    EXPECT_FALSE(playable->HasFlag(kPlayableTraverseInputs));
    EXPECT_TRUE(playable->IsDirty());
    AnimationLayerMixerPlayable* layers = playable->GetLayerMixer();
    ASSERT_NE(layers, nullptr);
    ASSERT_EQ(playable->GetInputCount(), 1);
    EXPECT_EQ(playable->GetInput(0).peer, layers);
    ASSERT_EQ(layers->GetInputCount(), 2);
    for (uint32_t i = 0; i < 2; ++i)
    {
        const StateMachineMixerList* list = playable->GetStateMachineMixers(i);
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(list->m_Count, 1u);
        AnimationStateMachineMixerPlayable* machine = list->m_Mixers[0];
        EXPECT_EQ(layers->GetInput((int)i).peer, machine);
        EXPECT_EQ(machine->GetMode(), AnimationStateMachineMixerPlayable::kModeNormal);
        // Inputs 0 and 1 are the state branches, looked into below. Before any transition the
        // whole weight is on input 0, the current state.
        ASSERT_EQ(machine->GetInputCount(), 3);
        EXPECT_EQ(machine->GetInputWeight(0), 1.0f);
        EXPECT_EQ(machine->GetInputWeight(1), 0.0f);
        EXPECT_EQ(machine->GetInputWeight(2), 0.0f);
        // Both branches have their playables from the start, before any transition has needed the
        // second one.
        for (int branch = 0; branch < 2; ++branch)
        {
            Playable* state = machine->GetInput(branch).peer;
            ASSERT_EQ(state->GetInputCount(), 2) << "one clip for the one-leaf trees, then the pose";
            EXPECT_NE(dynamic_cast<AnimationClipPlayable*>(state->GetInput(0).peer), nullptr);
            EXPECT_NE(dynamic_cast<AnimationPosePlayable*>(state->GetInput(1).peer), nullptr);
            EXPECT_EQ(state->GetInputWeight(1), 0.0f);
        }
    }
    // With two layers the valid indices are 0 and 1; the first index past the end answers null.
    EXPECT_EQ(playable->GetStateMachineMixers(2), nullptr);
    EXPECT_EQ(playable->GetControllerInput()->m_SpeedFactor, 1.0f);
}

TEST_F(AnimatorControllerPlayableTest, LayerZeroMixesFullyWhateverItsStoredWeight)
{
    playable->SetController(NewController());
    playable->Update(0.1f);
    AnimationLayerMixerPlayable* layers = playable->GetLayerMixer();
    // The stored weight stays 0.3 in the memory. Only the mixer input and the layer record get 1,
    // whereas layer 1 carries its own 0.5 into both.
    EXPECT_FLOAT_EQ(Memory().m_LayerWeights[0], 0.3f);
    EXPECT_EQ(layers->GetInputWeight(0), 1.0f);
    EXPECT_EQ(layers->GetLayerRecord(0)->m_Weight, 1.0f);
    EXPECT_FLOAT_EQ(layers->GetInputWeight(1), 0.5f);
    EXPECT_FLOAT_EQ(layers->GetLayerRecord(1)->m_Weight, 0.5f);
}

TEST_F(AnimatorControllerPlayableTest, OnlyTriggersATransitionUsedAreReset)
{
    playable->SetController(NewController());
    playable->Update(0.1f);
    EXPECT_EQ(Machine(0).m_CurrentStateIndex, 0u);
    // One update with a non-zero delta moves the memory out of the never-evaluated state. It goes
    // no further until FinishFirstEvaluation is called.
    EXPECT_EQ(Memory().m_FirstEval, kControllerFirstEvaluation);

    // Arms only the trigger that no condition reads. It must survive this update and also the next
    // one, in which the other trigger is consumed.
    Bools()[1] = 1;
    playable->Update(0.1f);
    EXPECT_EQ(Bools()[1], 1) << "no transition reads it";
    EXPECT_FALSE(Machine(0).m_InTransition);

    Bools()[0] = 1;
    playable->Update(0.1f);
    EXPECT_EQ(Bools()[0], 0) << "used by A -> B";
    EXPECT_EQ(Bools()[1], 1);
    // Either outcome is right: after one update the zero-length transition may still be marked as
    // running or may already have arrived in state 1.
    EXPECT_TRUE(Machine(0).m_InTransition || Machine(0).m_CurrentStateIndex == 1u);
}

// Walks through the three stages: never evaluated, first evaluation, evaluated. An update with
// delta 0 does not count as an evaluation.
TEST_F(AnimatorControllerPlayableTest, FirstEvaluationNeedsANonZeroDelta)
{
    playable->SetController(NewController());
    playable->Update(0.0f);
    EXPECT_EQ(Memory().m_FirstEval, kControllerNeverEvaluated);
    // Called too early on purpose: finishing acts only on a first evaluation in progress and
    // leaves the never-evaluated stage alone.
    playable->FinishFirstEvaluation();
    EXPECT_EQ(Memory().m_FirstEval, kControllerNeverEvaluated);
    playable->Update(0.1f);
    playable->FinishFirstEvaluation();
    EXPECT_EQ(Memory().m_FirstEval, kControllerEvaluated);
}

TEST_F(AnimatorControllerPlayableTest, SameControllerKeepsEverythingAnotherRebuilds)
{
    AnimatorController* first = NewController();
    playable->SetController(first);
    AnimationLayerMixerPlayable* layers = playable->GetLayerMixer();
    ControllerMemory* memory = playable->GetControllerMemory();
    // Takes layer 0 out of its default state, so that the later return to state 0 can be seen as
    // the work of the rebuild.
    Bools()[0] = 1;
    playable->Update(0.1f);
    playable->Update(0.1f);
    ASSERT_TRUE(Machine(0).m_InTransition || Machine(0).m_CurrentStateIndex == 1u);

    // Setting the controller already in use keeps the same mixer and memory, and with them the
    // running state.
    playable->SetController(first);
    EXPECT_EQ(playable->GetLayerMixer(), layers);
    EXPECT_EQ(playable->GetControllerMemory(), memory);

    // This controller has the same content but is another object, so it is identity and not
    // content that decides on a rebuild.
    playable->SetController(NewController());
    // From here on the old mixer pointer serves only for comparison and must not be dereferenced.
    EXPECT_NE(playable->GetLayerMixer(), layers);
    ASSERT_EQ(playable->GetInputCount(), 1);
    EXPECT_EQ(playable->GetInput(0).peer, playable->GetLayerMixer());
    EXPECT_EQ(Machine(0).m_CurrentStateIndex, 0u) << "every layer starts again in its default state";
    EXPECT_FALSE(Machine(0).m_InTransition);
    // Bools reads through to the new memory here, so this arms the trigger of the second
    // controller, not of the first.
    Bools()[0] = 1;
    playable->Update(0.1f);
    EXPECT_EQ(Bools()[0], 0) << "the rebuilt graph updates";

    playable->SetController(nullptr);
    EXPECT_FALSE(playable->IsInitialized());
    EXPECT_EQ(playable->GetLayerMixer(), nullptr);
    EXPECT_EQ(playable->GetController(), nullptr);
}

TEST_F(AnimatorControllerPlayableTest, InvalidControllerWarnsOnceAndBuildsNothing)
{
    // Has to exist before the first SetController, since the warning is logged there.
    serializetest::LogCapture log;
    AnimatorController* invalid = NewController(false);
    playable->SetController(invalid);
    // The second call with the same invalid controller must stay silent: the count below is 1
    // after two calls.
    playable->SetController(invalid);
    EXPECT_EQ(log.Count("The Animator Controller (Dealer) you have used is not valid. Animations will not play"), 1);
    EXPECT_FALSE(playable->IsInitialized());
    EXPECT_EQ(playable->GetInputCount(), 0);
    EXPECT_EQ(playable->GetLayerMixer(), nullptr);
    // Both update calls must cope with a playable that has no layer mixer, and must not initialise
    // it.
    playable->Update(0.1f);
    playable->UpdateStateMachines(0.1f);
    EXPECT_FALSE(playable->IsInitialized());
}

TEST_F(AnimatorControllerPlayableTest, PlaybackKeepsTheRecordedMemory)
{
    playable->SetController(NewController());
    // Set by hand in place of a real restore. The same trigger and update would otherwise leave
    // state A; in playback the trigger stays armed and even the evaluation stage does not advance.
    Memory().m_InPlayback = true;
    Bools()[0] = 1;
    playable->Update(0.1f);
    EXPECT_EQ(Bools()[0], 1);
    EXPECT_EQ(Machine(0).m_CurrentStateIndex, 0u);
    EXPECT_FALSE(Machine(0).m_InTransition);
    EXPECT_EQ(Memory().m_FirstEval, kControllerNeverEvaluated);
}

// The controller has no behaviours here, yet the message record names this playable and may send.
// Being a sender therefore does not depend on having behaviours of its own.
TEST_F(AnimatorControllerPlayableTest, CollectsItselfAndSendsAsItsOwnSender)
{
    playable->SetController(NewController());
    dynamic_array<AnimatorControllerPlayable*> found(kMemTempAlloc);
    playable->CollectControllerPlayables(found);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0], playable);
    EXPECT_EQ(playable->GetBehaviourMessageRecord().m_ControllerPlayable, playable);
    EXPECT_TRUE(CanSendBehaviourMessages(playable->GetBehaviourMessageRecord()));
    EXPECT_FALSE(playable->HasBehaviours());
    EXPECT_NE(playable->GetBehaviourDescription(), nullptr);
}

namespace
{
    // Stands in for the sub-graph's clips: writes one float slot and records what it was given.
    class CurveWriter : public AnimationPlayable
    {
    public:
        // Reads the slot before writing it, so a test can tell what the controller playable had
        // put there ahead of its inputs.
        void EvaluateAnimation(const AnimatorBindingContext&, const AnimationEvaluationInput& input,
                               AnimationOutputView& view) override
        {
            // Keeps the pointer and not the values, because the test checks that the very
            // evaluation array of the playable was handed down.
            seenDefaults = input.m_DefaultValues;
            seenBeforeWrite = view.m_Values->m_FloatValues[slot];
            view.m_Values->m_FloatValues[slot] = written;
        }
        // Adds one entry per visit, so the size of the list shows whether this input was asked and
        // the entry shows the weight it was given.
        void CollectEvents(AnimationClipEventList&, float weight) override { eventWeights.push_back(weight); }

        // Float slot 1 is the speed curve in CurveContext, the one curve that drives a parameter.
        uint32_t slot = 1;
        float written = 0.75f;
        float seenBeforeWrite = -1.0f;
        const ValueArray* seenDefaults = nullptr;
        std::vector<float> eventWeights;
    };

    // A clip set over three float curves: an Animator curve on no parameter, an Animator curve
    // on the speed parameter, and another class's curve carrying the int parameter's ID.
    struct CurveContext
    {
        // A curve drives a parameter only when its class is Animator and its attribute equals the
        // parameter ID. Binding 0 fails on the attribute, binding 2 on the class, and only binding
        // 1 meets both.
        explicit CurveContext(memory::Allocator& allocator) : allocator(allocator)
        {
            bindings[0].classID = Animator::kClassID;
            bindings[0].attribute = 999;
            bindings[1].classID = Animator::kClassID;
            bindings[1].attribute = kSpeedFloat;
            bindings[2].classID = 23;
            bindings[2].attribute = kCountInt;
            set.m_FloatBindingCount = 3;
            set.m_FloatBindings = bindings;
            constant = CreateValueArrayConstant(kValueTypeFloat, 3, allocator);
            for (uint32_t i = 0; i < 3; ++i)
                constant->m_ValueArray[i].m_ID = bindings[i].attribute;
            defaults = CreateValueArray(*constant, allocator);
            // Gives the defaults 0.5, 0.6 and 0.7. After binding, slots 0 and 2 still show theirs,
            // while slot 1 shows the current parameter value in place of 0.6.
            for (uint32_t i = 0; i < 3; ++i)
                defaults->m_FloatValues[i] = 0.5f + 0.1f * (float)i;
            // The context and the clip set point into this object's own members, so it must stay
            // where it was built and outlive the binding.
            context.m_ValueConstant = constant;
            context.m_DefaultValues = defaults;
            context.m_ClipSet = &set;
        }
        // Both blocks go back to the allocator they came from, which therefore has to be declared
        // before this object in a test.
        ~CurveContext()
        {
            DestroyValueArray(defaults, allocator);
            DestroyValueArrayConstant(constant, allocator);
        }

        memory::Allocator& allocator;
        GenericBinding bindings[3];
        ClipBindingSet set = {};
        ValueArrayConstant* constant = nullptr;
        ValueArray* defaults = nullptr;
        AnimatorBindingContext context;
    };
}

TEST_F(AnimatorControllerPlayableTest, ParameterCallsAnswerResultCodes)
{
    playable->SetController(NewController());
    struct Row
    {
        const char* what;
        std::function<int32_t()> call;
        int32_t result;
    };
    float f = -1.0f;
    int32_t i = -1;
    uint8_t b = 9;
    // The rows run in order and share state: the lambdas capture f and i by reference, and later
    // rows see what earlier ones set. Bools and triggers accept each other's calls because they
    // share storage; other type mixes are refused.
    const Row rows[] = {
        { "set float", [&] { return playable->SetFloat(kSpeedFloat, 2.0f); }, kParameterSucceeded },
        { "get float", [&] { return playable->GetFloat(kSpeedFloat, f); }, kParameterSucceeded },
        { "int on a float", [&] { return playable->SetInteger(kSpeedFloat, 3); }, kParameterTypeMismatch },
        { "get int of a float", [&] { return playable->GetInteger(kSpeedFloat, i); }, kParameterTypeMismatch },
        { "set int", [&] { return playable->SetInteger(kCountInt, 7); }, kParameterSucceeded },
        { "trigger on an int", [&] { return playable->SetTrigger(kCountInt); }, kParameterTypeMismatch },
        { "float on a bool", [&] { return playable->SetFloat(kFlagBool, 1.0f); }, kParameterTypeMismatch },
        { "trigger on a bool", [&] { return playable->SetTrigger(kFlagBool); }, kParameterSucceeded },
        { "bool on a trigger", [&] { return playable->SetBool(kUnusedTrigger, 1); }, kParameterSucceeded },
        { "missing get", [&] { return playable->GetFloat(kMissing, f); }, kParameterDoesNotExist },
        { "missing set", [&] { return playable->SetBool(kMissing, 1); }, kParameterDoesNotExist },
        { "not animated", [&] { return playable->IsParameterControlledByCurve(kSpeedFloat); }, kParameterSucceeded },
    };
    for (const Row& row : rows)
        EXPECT_EQ(row.call(), row.result) << row.what;
    // The second row read 2 into f, then the refused get of kMissing overwrote it with 0. The
    // parameter itself still holds 2, as the next lines show.
    EXPECT_EQ(f, 0.0f) << "a refused get writes 0";
    EXPECT_EQ(playable->GetFloat(kSpeedFloat, f), kParameterSucceeded);
    EXPECT_EQ(f, 2.0f);
    EXPECT_EQ(playable->GetInteger(kCountInt, i), kParameterSucceeded);
    // Still 7, so the refused trigger call on the int changed nothing.
    EXPECT_EQ(i, 7);
    EXPECT_EQ(playable->GetBool(kFlagBool, b), kParameterSucceeded);
    // The 1 comes from SetTrigger on the bool; the SetFloat before it was refused.
    EXPECT_EQ(b, 1);
    EXPECT_EQ(Bools()[1], 1) << "the trigger is armed";
    EXPECT_EQ(playable->ResetTrigger(kUnusedTrigger), kParameterSucceeded);
    EXPECT_EQ(Bools()[1], 0);
}

TEST_F(AnimatorControllerPlayableTest, UninitialisedParameterCallsAnswerNotInitialised)
{
    playable->SetController(NewController(false));
    // All three outputs start at 5, so the zeros below prove that a refused get overwrites its
    // output.
    float f = 5.0f;
    int32_t i = 5;
    uint8_t b = 5;
    EXPECT_EQ(playable->GetFloat(kSpeedFloat, f), kParameterNotInitialized);
    EXPECT_EQ(playable->GetInteger(kCountInt, i), kParameterNotInitialized);
    EXPECT_EQ(playable->GetBool(kFlagBool, b), kParameterNotInitialized);
    EXPECT_EQ(f, 0.0f);
    EXPECT_EQ(i, 0);
    EXPECT_EQ(b, 0);
    EXPECT_EQ(playable->SetTrigger(kUsedTrigger), kParameterNotInitialized);
    EXPECT_EQ(playable->IsParameterControlledByCurve(kSpeedFloat), kParameterNotInitialized);
}

TEST_F(AnimatorControllerPlayableTest, CurveControlledParametersFollowTheirCurves)
{
    playable->SetController(NewController());
    // Set before Bind, so that binding has a value other than the default to carry into the
    // evaluation values.
    ASSERT_EQ(playable->SetFloat(kSpeedFloat, 3.0f), kParameterSucceeded);
    kinetra::memory::KinetraAllocator allocator(kMemAnimation);
    CurveContext curves(allocator);
    playable->Bind(curves.context);
    ASSERT_TRUE(playable->IsBound());
    EXPECT_FALSE(playable->IsDirty());
    const int32_t* map = playable->GetCurveMap();
    ASSERT_NE(map, nullptr);
    // One entry per parameter in Build order, holding the index of its curve or -1. Entry 2, the
    // speed, has curve 1. Entry 3, the int, stays -1 although curve 2 carries its ID, because that
    // curve belongs to another class.
    const int32_t expected[] = { -1, -1, 1, -1, -1 };
    for (int p = 0; p < 5; ++p)
        EXPECT_EQ(map[p], expected[p]) << "parameter " << p;
    const ValueArray* evaluation = playable->GetEvaluationValues();
    ASSERT_NE(evaluation, nullptr);
    EXPECT_FLOAT_EQ(evaluation->m_FloatValues[0], 0.5f);
    EXPECT_FLOAT_EQ(evaluation->m_FloatValues[1], 3.0f) << "the current parameter value";
    EXPECT_FLOAT_EQ(evaluation->m_FloatValues[2], 0.7f);

    // While a curve drives the parameter, a set is refused with a code of its own, distinct from a
    // missing parameter or a wrong type.
    EXPECT_EQ(playable->SetFloat(kSpeedFloat, 4.0f), kParameterControlledByCurve);
    EXPECT_EQ(playable->IsParameterControlledByCurve(kSpeedFloat), kParameterControlledByCurve);
    EXPECT_EQ(playable->IsParameterControlledByCurve(kCountInt), kParameterSucceeded);
    EXPECT_EQ(playable->IsParameterControlledByCurve(kMissing), kParameterDoesNotExist);

    CurveWriter* writer = graph->CreatePlayable<CurveWriter>();
    ASSERT_TRUE(Playable::Connect(writer, playable, -1, -1));
    ValueArray* values = CreateValueArray(*curves.constant, curves.allocator);
    ValueArrayMask* mask = CreateValueArrayMask(*curves.constant, curves.allocator);
    // A stale value the writer must not see. The speed slot goes from 9 to the default 0.25 before
    // the inputs run, then to 0.75 by the writer, and that result is copied back into the
    // parameter.
    values->m_FloatValues[1] = 9.0f;
    AnimationOutputView view;
    view.m_Values = values;
    view.m_ValueMask = mask;
    AvatarEvaluationInput avatar;
    avatar.m_TargetIndex = 3;
    AnimationEvaluationInput input;
    input.m_AvatarInput = &avatar;
    playable->EvaluateAnimation(curves.context, input, view);
    EXPECT_FLOAT_EQ(writer->seenBeforeWrite, kSpeedDefault) << "reset to the controller's default first";
    EXPECT_EQ(writer->seenDefaults, evaluation);
    float f = 0.0f;
    EXPECT_EQ(playable->GetFloat(kSpeedFloat, f), kParameterSucceeded);
    EXPECT_FLOAT_EQ(f, 0.75f) << "the animated value";
    // No transition has completed yet, so the first evaluation must leave the target index at 3.
    EXPECT_EQ(avatar.m_TargetIndex, 3);

    // Stands for a transition that has just completed; this flag is the only difference from the
    // evaluation above, so it alone accounts for the index becoming -1.
    Machine(0).m_CleanAfterTransition = true;
    playable->EvaluateAnimation(curves.context, input, view);
    EXPECT_EQ(avatar.m_TargetIndex, -1) << "a completed transition restarts the target match";

    // Must come before the curve context leaves scope. Unbinding drops the map and the evaluation
    // values, after which the speed can be set by hand again.
    playable->Unbind();
    EXPECT_EQ(playable->GetCurveMap(), nullptr);
    EXPECT_EQ(playable->GetEvaluationValues(), nullptr);
    EXPECT_EQ(playable->SetFloat(kSpeedFloat, 4.0f), kParameterSucceeded);
    DestroyValueArrayMask(mask, curves.allocator);
    DestroyValueArray(values, curves.allocator);
}

TEST_F(AnimatorControllerPlayableTest, EventsWeighLayerStateAndClipInputs)
{
    playable->SetController(NewController());
    playable->Update(0.1f);
    // Layer 1's current-state mixer gets a probe in place of its clip.
    AnimationStateMachineMixerPlayable* machine = playable->GetStateMachineMixers(1)->m_Mixers[0];
    // Layer 1 is the useful one here: its 0.5 shows up in the product, whereas layer 0 mixes at 1
    // and a forgotten layer weight would go unnoticed.
    Playable* current = machine->GetInput(0).peer;
    // Input 0 has to be freed first, because the probe is connected to that same input.
    current->DisconnectInputAndSource(0);
    CurveWriter* probe = graph->CreatePlayable<CurveWriter>();
    ASSERT_TRUE(Playable::Connect(probe, current, -1, 0));
    current->SetInputWeight(0, 0.8f);

    AnimationClipEventList events(kMemTempAlloc);
    playable->CollectEvents(events, 2.0f);
    ASSERT_EQ(probe->eventWeights.size(), 1u);
    // Comes to 0.8. The branch factor is 1 because layer 1 has no transition and its current state
    // holds the full weight.
    EXPECT_FLOAT_EQ(probe->eventWeights[0], 0.5f * 2.0f * 1.0f * 0.8f) << "layer weight x caller x branch x input";

    current->SetInputWeight(0, 0.0f);
    playable->CollectEvents(events, 2.0f);
    EXPECT_EQ(probe->eventWeights.size(), 1u) << "an input at weight 0 is not asked";

    // Restores the weight, so that only the mode change can explain why the probe is skipped next.
    current->SetInputWeight(0, 0.8f);
    machine->SetMode(AnimationStateMachineMixerPlayable::kModeInterrupted);
    playable->CollectEvents(events, 2.0f);
    EXPECT_EQ(probe->eventWeights.size(), 1u) << "the interrupted mixer's input 0 is skipped";
}

TEST_F(AnimatorControllerPlayableTest, RecorderMemoryCompactsAndPlaysBack)
{
    playable->SetController(NewController());
    Bools()[0] = 1;
    playable->Update(0.1f);
    playable->Update(0.1f);
    ASSERT_TRUE(Machine(0).m_InTransition || Machine(0).m_CurrentStateIndex == 1u);

    kinetra::memory::KinetraAllocator& allocator = recorderAllocator;
    size_t size = 0;
    // The copy is one block, as the single Deallocate at the end shows, and its size is returned
    // for the later restore.
    ControllerMemory* recorded = CopyControllerMemory(Memory(), allocator, size);
    ASSERT_NE(recorded, nullptr);

    // Goes back to state 0, so that the recorded state, when it returns, can only come from the
    // restore.
    playable->SetController(NewController());
    ASSERT_EQ(Machine(0).m_CurrentStateIndex, 0u);
    playable->CompactMemory(allocator);
    ControllerMemory* compact = playable->GetControllerMemory();
    EXPECT_EQ(Machine(0).m_CurrentStateIndex, 0u) << "the copy keeps the state";
    playable->CompactMemory(allocator);
    EXPECT_EQ(playable->GetControllerMemory(), compact) << "compact once";

    // Both controllers come from the same builder, so the recorded block is as large as the
    // compacted one and is copied into it without a new allocation.
    playable->RestoreRecordedMemory(*recorded, size, allocator);
    EXPECT_EQ(playable->GetControllerMemory(), compact) << "same size: in place";
    EXPECT_TRUE(Memory().m_InPlayback);
    // Compared with the recording and not with a fixed index, since the recorded frame may still
    // be in transition.
    EXPECT_EQ(Machine(0).m_CurrentStateIndex, recorded->m_StateMachineMemory[0]->m_CurrentStateIndex);
    Bools()[1] = 1;
    playable->Update(0.1f);
    EXPECT_EQ(Bools()[1], 1) << "playback: updates do nothing";
    // The test still owns the recorded block: restoring copied its content and did not take it
    // over.
    allocator.Deallocate(recorded);
}

TEST_F(AnimatorControllerPlayableTest, ARecordedFrameRestoresTheStatesItRecorded)
{
    playable->SetController(NewController());
    playable->Update(0.1f);
    AvatarPlayback recorder(kMemAnimation);
    recorder.SetFrameCapacity(4);
    const AvatarEvaluationMemory avatar;
    recorder.RecordFrame(avatar, &Memory(), 0.1f);  // state A
    Bools()[0] = 1;
    playable->Update(0.1f);
    playable->Update(0.1f);
    recorder.RecordFrame(avatar, &Memory(), 0.1f);
    // Remembered for the end of the test, because the second frame may hold either state index,
    // depending on whether the transition has finished.
    const uint32_t later = Machine(0).m_CurrentStateIndex;
    ASSERT_TRUE(Machine(0).m_InTransition || later == 1u);

    AvatarEvaluationMemory* avatarCopy = nullptr;
    ControllerMemory* controllerCopy = nullptr;
    size_t size = 0;
    // The frames lie at 0 and 0.1, so 0.05 falls before the second one. The seek picks the first
    // and returns its time, 0, not the time asked for.
    EXPECT_EQ(recorder.SeekFrame(0.05f, avatarCopy, controllerCopy, size), 0.0f);
    ASSERT_NE(controllerCopy, nullptr);
    ASSERT_NE(size, 0u);
    // Each machine in the copy is marked to reset its playable graph, since the live mixers may be
    // bound to other states than the recorded ones.
    for (uint32_t i = 0; i < controllerCopy->m_StateMachineCount; ++i)
        EXPECT_TRUE(controllerCopy->m_StateMachineMemory[i]->m_ResetPlayableGraph) << "rebinds on restore, machine " << i;
    EXPECT_FALSE(Machine(0).m_ResetPlayableGraph) << "the live memory is not touched";

    // CompactMemory was not called first here, so this restores over the memory as the controller
    // set it up.
    playable->RestoreRecordedMemory(*controllerCopy, size, recorderAllocator);
    EXPECT_TRUE(Memory().m_InPlayback);
    EXPECT_EQ(Machine(0).m_CurrentStateIndex, 0u) << "state A again";
    EXPECT_FALSE(Machine(0).m_InTransition);

    recorder.SeekFrame(0.1f, avatarCopy, controllerCopy, size);
    playable->RestoreRecordedMemory(*controllerCopy, size, recorderAllocator);
    EXPECT_EQ(Machine(0).m_CurrentStateIndex, later) << "the second frame's state";
}

TEST_F(AnimatorControllerPlayableTest, RefreshClipsRebindsTheBoundStatesAndCollectsTheControllersClips)
{
    AnimationClip* clips[2] = { CreateTestObject<AnimationClip>(), CreateTestObject<AnimationClip>() };
    AnimatorController* controller = CreateTestObject<AnimatorController>();
    // This controller is not made by NewController, so it is added by hand for TearDown to
    // destroy.
    controllers.push_back(controller);
    for (AnimationClip* clip : clips)
        controller->GetAnimationClips().push_back(PPtr<AnimationClip>(clip));
    ControllerBuilder build(controller->GetBlobAllocator());
    controller->SetControllerConstant(build.Build(), 64);
    // Has to follow the clips and the constant, and come before SetController.
    controller->AwakeAfterLoad(0);  // builds the shared clip set
    playable->SetController(controller);

    AnimationStateMachineMixerPlayable* machine = playable->GetStateMachineMixers(0)->m_Mixers[0];
    // Goes from the current branch to its clip input, then past any pass-through playables to the
    // clip playable itself.
    AnimationClipPlayable* current = FollowPassThrough(machine->GetInput(0).peer->GetInput(0).peer)->AsClipPlayable();
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(current->GetAnimationClip(), clips[0]) << "state A plays clip 0";
    // Clears the clip, so that finding clip 0 again proves the refresh assigned it.
    current->SetClip(nullptr);
    playable->RefreshClips(controller);
    EXPECT_EQ(current->GetAnimationClip(), clips[0]);
    EXPECT_TRUE(current->GetNeedsRebindFlag());

    // In this mode input 0 does not stand for a state, so the refresh must leave the cleared clip
    // empty.
    machine->SetMode(AnimationStateMachineMixerPlayable::kModeInterrupted);
    current->SetClip(nullptr);
    playable->RefreshClips(controller);
    EXPECT_EQ(current->GetAnimationClip(), nullptr) << "input 0 of an interrupted mixer is not a state";
    machine->SetMode(AnimationStateMachineMixerPlayable::kModeNormal);

    dynamic_array<AnimationClip*> collected(kMemTempAlloc);
    playable->CollectClips(collected);
    // Three states in two layers, but two entries: the clips are the controller's own list, in its
    // order, and not one per state.
    ASSERT_EQ(collected.size(), 2u);
    EXPECT_EQ(collected[0], clips[0]);
    EXPECT_EQ(collected[1], clips[1]);

    // The playable lets go of the controller and its sub-graph before the clips are destroyed,
    // since the graph itself lasts until TearDown.
    playable->SetController(nullptr);
    for (AnimationClip* clip : clips)
        DestroyObjectImmediate(clip);
}

TEST_F(AnimatorControllerPlayableTest, OnlyUnsharedBehavioursAreClonedAndDestroyed)
{
    // Declared first, so that it outlives every managed behaviour the test creates and destroys.
    scripting_test::ManagedManagerScope manager;
    manager.Start();
    std::vector<ManagedBehaviour*> originals;
    AnimatorController* controller = NewController();
    for (ScriptingClassPtr klass : { scripting_test::ManagedClassOf<ControllerBehaviourTest::OwnDerived>(),
                                     scripting_test::ManagedClassOf<ControllerBehaviourTest::Shared>() })
    {
        ManagedBehaviour* behaviour = CreateTestObject<ManagedBehaviour>();
        behaviour->SetScriptClass(klass);
        behaviour->FinishCreation(true);
        originals.push_back(behaviour);
        controller->GetBehaviours().push_back(PPtr<ManagedBehaviour>(behaviour));
    }
    // The empty entry keeps its place in the playable's list, so the indices there match those of
    // the controller.
    controller->GetBehaviours().push_back(PPtr<ManagedBehaviour>());  // a missing reference stays as it is

    playable->SetController(controller);
    ASSERT_TRUE(playable->HasBehaviours());
    const dynamic_array<PPtr<ManagedBehaviour>>& list = *playable->GetBehaviours();
    ASSERT_EQ(list.size(), 3u);
    ManagedBehaviour* clone = list[0];
    ASSERT_NE(clone, nullptr);
    EXPECT_NE(clone, originals[0]);
    EXPECT_EQ(clone->GetClass(), originals[0]->GetClass());
    EXPECT_EQ(clone->GetHideFlags(), kClonedBehaviourHideFlags);
    EXPECT_EQ(list[1].GetInstanceID(), originals[1]->GetInstanceID()) << "shared: no copy";
    EXPECT_EQ(list[2].GetInstanceID(), kInstanceIDNone);

    // Only Own is asked for, yet the answer is the OwnDerived clone, and it is the clone rather
    // than the controller's original.
    EXPECT_EQ(playable->FindBehaviour(scripting_test::ManagedClassOf<ControllerBehaviourTest::Own>()), clone) << "a derived class";
    EXPECT_EQ(playable->FindBehaviour(scripting_test::ManagedClassOf<ControllerBehaviourTest::Shared>()), originals[1]);
    EXPECT_EQ(playable->FindBehaviour(nullptr), nullptr);

    // Taken while the clone is alive. After the controller is removed the pointer is no longer
    // usable, and only a lookup by ID can show that the object is gone.
    const InstanceID cloneID = clone->GetInstanceID();
    playable->SetController(nullptr);
    EXPECT_FALSE(playable->HasBehaviours());
    EXPECT_EQ(PPtr<ManagedBehaviour>::FromInstanceID(cloneID).Get(), nullptr) << "the clone is destroyed";
    EXPECT_NE(PPtr<ManagedBehaviour>::FromInstanceID(originals[0]->GetInstanceID()).Get(), nullptr);
    EXPECT_NE(PPtr<ManagedBehaviour>::FromInstanceID(originals[1]->GetInstanceID()).Get(), nullptr) << "the shared one stays";
    // Removing the controller destroyed just the clone, so the originals are still the test's to
    // destroy.
    for (ManagedBehaviour* behaviour : originals)
        DestroyObjectImmediate(behaviour);
}

}  // namespace animator_controller_playable_tests
