// The animator controller playable: the layer sub-graph it builds, its records, the per-frame
// update (trigger reset only for triggers a transition used, layer 0 always at weight 1),
// controller changes, invalid controllers and recorder playback.
#include <gtest/gtest.h>

#include <new>
#include <vector>

#include "Runtime/Animation/Data/AnimatorController.h"
#include "Runtime/Animation/Kinetra/BlendTreeConstant.h"
#include "Runtime/Animation/Kinetra/ControllerConstant.h"
#include "Runtime/Animation/Kinetra/ControllerRecords.h"
#include "Runtime/Animation/Kinetra/ValueArray.h"
#include "Runtime/Animation/Playables/AnimationLayerMixerPlayable.h"
#include "Runtime/Animation/Playables/AnimationStateMachineMixerPlayable.h"
#include "Runtime/Animation/Playables/AnimatorControllerPlayable.h"
#include "Runtime/Animation/Tests/ConstantBlobBuilder.h"
#include "Runtime/Animation/Tests/DirectorTestSupport.h"
#include "Runtime/Core/Objects/DestroyRules.h"
#include "Runtime/Objects/Tests/ObjectsTestEnvironment.h"

namespace animator_controller_playable_tests
{
using namespace kinetra;

namespace
{
    enum : uint32_t
    {
        kUsedTrigger = 1,    // bool slot 0: the transition A -> B
        kUnusedTrigger = 2,  // bool slot 1
        kConditionIf = 1,
    };

    // A two-layer controller in the controller's blob: layer 0 (stored weight 0.3) plays
    // A -> B on the used trigger with a zero-length transition, layer 1 (weight 0.5) one state.
    struct ControllerBuilder : animtest::ConstantBlobBuilder
    {
        using ConstantBlobBuilder::ConstantBlobBuilder;

        StateConstant* State(uint32_t clip, uint32_t nameID, std::vector<TransitionConstant*> transitions = {})
        {
            StateConstant* state = New<StateConstant>();
            state->m_WriteDefaultValues = true;
            state->m_NameID = nameID;
            state->m_FullPathID = nameID;
            Links(state->m_TransitionConstantArray, state->m_TransitionConstantCount, transitions);
            int32_t* index = static_cast<int32_t*>(blob.Allocate(sizeof(int32_t), 4));
            *index = 0;
            state->m_BlendTreeConstantIndexArray.Set(index);
            state->m_BlendTreeConstantIndexCount = 1;
            BlendTreeNodeConstant* leaf = New<BlendTreeNodeConstant>();
            leaf->m_ClipID = clip;
            leaf->m_Duration = 1.0f;
            BlendTreeConstant* tree = New<BlendTreeConstant>();
            Links(tree->m_NodeArray, tree->m_NodeCount, {leaf});
            Links(state->m_BlendTreeConstantArray, state->m_BlendTreeConstantCount, {tree});
            return state;
        }
        TransitionConstant* TriggerTransition(uint32_t destination, uint32_t trigger)
        {
            ConditionConstant* condition = New<ConditionConstant>();
            condition->m_ConditionMode = kConditionIf;
            condition->m_EventID = trigger;
            TransitionConstant* transition = New<TransitionConstant>();
            transition->m_DestinationState = destination;
            transition->m_TransitionDuration = 0.0f;
            Links(transition->m_ConditionConstantArray, transition->m_ConditionConstantCount, {condition});
            return transition;
        }
        StateMachineConstant* Machine(std::vector<StateConstant*> states)
        {
            StateMachineConstant* machine = New<StateMachineConstant>();
            Links(machine->m_StateConstantArray, machine->m_StateConstantCount, states);
            machine->m_MotionSetCount = 1;
            return machine;
        }
        LayerConstant* Layer(uint32_t machine, float weight)
        {
            LayerConstant* layer = New<LayerConstant>();
            layer->m_StateMachineIndex = machine;
            layer->m_DefaultWeight = weight;
            return layer;
        }
        ControllerConstant* Build()
        {
            ControllerConstant* constant = New<ControllerConstant>();
            StateMachineConstant* first =
                Machine({State(0, 100, {TriggerTransition(1, kUsedTrigger)}), State(1, 200)});
            StateMachineConstant* second = Machine({State(1, 300)});
            Links(constant->m_StateMachineArray, constant->m_StateMachineCount, {first, second});
            Links(constant->m_LayerArray, constant->m_LayerCount, {Layer(0, 0.3f), Layer(1, 0.5f)});
            ValueArrayConstant* values = CreateValueArrayConstant(kValueTypeUnset, 2, blob);
            for (uint32_t i = 0; i < 2; ++i)
            {
                values->m_ValueArray[i].m_ID = i + 1;
                values->m_ValueArray[i].m_Type = kValueTypeTrigger;
                values->m_ValueArray[i].m_Index = i;
            }
            constant->m_Values.Set(values);
            constant->m_DefaultValues.Set(CreateValueArray(*values, blob));
            return constant;
        }
    };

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
            DirectorTest::TearDown();
            for (AnimatorController* controller : controllers)
                DestroyObjectImmediate(controller);
        }
        AnimatorController* NewController(bool valid = true)
        {
            AnimatorController* controller = CreateTestObject<AnimatorController>();
            controller->SetName("Dealer");
            controller->GetAnimationClips().push_back(PPtr<AnimationClip>());
            controller->GetAnimationClips().push_back(PPtr<AnimationClip>());
            ControllerBuilder build(controller->GetBlobAllocator());
            controller->SetControllerConstant(valid ? build.Build() : nullptr, 64);
            controllers.push_back(controller);
            return controller;
        }
        ControllerMemory& Memory() const { return *playable->GetControllerMemory(); }
        StateMachineMemory& Machine(uint32_t i) const { return *Memory().m_StateMachineMemory[i]; }
        uint8_t* Bools() const { return Memory().m_Values->m_BoolValues.Get(); }

        PlayableGraph* graph = nullptr;
        AnimatorControllerPlayable* playable = nullptr;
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
        ASSERT_EQ(machine->GetInputCount(), 3);
        EXPECT_EQ(machine->GetInputWeight(0), 1.0f);
        EXPECT_EQ(machine->GetInputWeight(1), 0.0f);
        EXPECT_EQ(machine->GetInputWeight(2), 0.0f);
        for (int branch = 0; branch < 2; ++branch)
        {
            Playable* state = machine->GetInput(branch).peer;
            ASSERT_EQ(state->GetInputCount(), 2) << "one clip for the one-leaf trees, then the pose";
            EXPECT_NE(dynamic_cast<AnimationClipPlayable*>(state->GetInput(0).peer), nullptr);
            EXPECT_NE(dynamic_cast<AnimationPosePlayable*>(state->GetInput(1).peer), nullptr);
            EXPECT_EQ(state->GetInputWeight(1), 0.0f);
        }
    }
    EXPECT_EQ(playable->GetStateMachineMixers(2), nullptr);
    EXPECT_EQ(playable->GetControllerInput()->m_SpeedFactor, 1.0f);
}

TEST_F(AnimatorControllerPlayableTest, LayerZeroMixesFullyWhateverItsStoredWeight)
{
    playable->SetController(NewController());
    playable->Update(0.1f);
    AnimationLayerMixerPlayable* layers = playable->GetLayerMixer();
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
    EXPECT_EQ(Memory().m_FirstEval, kControllerFirstEvaluation);

    Bools()[1] = 1;
    playable->Update(0.1f);
    EXPECT_EQ(Bools()[1], 1) << "no transition reads it";
    EXPECT_FALSE(Machine(0).m_InTransition);

    Bools()[0] = 1;
    playable->Update(0.1f);
    EXPECT_EQ(Bools()[0], 0) << "used by A -> B";
    EXPECT_EQ(Bools()[1], 1);
    EXPECT_TRUE(Machine(0).m_InTransition || Machine(0).m_CurrentStateIndex == 1u);
}

TEST_F(AnimatorControllerPlayableTest, FirstEvaluationNeedsANonZeroDelta)
{
    playable->SetController(NewController());
    playable->Update(0.0f);
    EXPECT_EQ(Memory().m_FirstEval, kControllerNeverEvaluated);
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
    Bools()[0] = 1;
    playable->Update(0.1f);
    playable->Update(0.1f);
    ASSERT_TRUE(Machine(0).m_InTransition || Machine(0).m_CurrentStateIndex == 1u);

    playable->SetController(first);
    EXPECT_EQ(playable->GetLayerMixer(), layers);
    EXPECT_EQ(playable->GetControllerMemory(), memory);

    playable->SetController(NewController());
    EXPECT_NE(playable->GetLayerMixer(), layers);
    ASSERT_EQ(playable->GetInputCount(), 1);
    EXPECT_EQ(playable->GetInput(0).peer, playable->GetLayerMixer());
    EXPECT_EQ(Machine(0).m_CurrentStateIndex, 0u) << "every layer starts again in its default state";
    EXPECT_FALSE(Machine(0).m_InTransition);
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
    serializetest::LogCapture log;
    AnimatorController* invalid = NewController(false);
    playable->SetController(invalid);
    playable->SetController(invalid);
    EXPECT_EQ(log.Count("The Animator Controller (Dealer) you have used is not valid. Animations will not play"), 1);
    EXPECT_FALSE(playable->IsInitialized());
    EXPECT_EQ(playable->GetInputCount(), 0);
    EXPECT_EQ(playable->GetLayerMixer(), nullptr);
    playable->Update(0.1f);
    playable->UpdateStateMachines(0.1f);
    EXPECT_FALSE(playable->IsInitialized());
}

TEST_F(AnimatorControllerPlayableTest, PlaybackKeepsTheRecordedMemory)
{
    playable->SetController(NewController());
    Memory().m_InPlayback = true;
    Bools()[0] = 1;
    playable->Update(0.1f);
    EXPECT_EQ(Bools()[0], 1);
    EXPECT_EQ(Machine(0).m_CurrentStateIndex, 0u);
    EXPECT_FALSE(Machine(0).m_InTransition);
    EXPECT_EQ(Memory().m_FirstEval, kControllerNeverEvaluated);
}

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

}  // namespace animator_controller_playable_tests
