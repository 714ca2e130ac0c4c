// The Animator component: its graph and output, binding on demand, controller changes
// (same, none, override of the same base, override without base), speed, manual frames
// whose transform values follow two linear clips, and a second output mixed by weight.
#include <gtest/gtest.h>

#include <zlib.h>

#include <math.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Managed/Api/Animation/Animator.h"
#include "Managed/Api/Animation/StateMachineBehaviour.h"
#include "Managed/Api/Components/Components.h"
#include "Managed/Api/Core/Object.h"
#include "Runtime/Scripting/Behaviour/ManagedBehaviour.h"
#include "Platform/Quorax/Tests/QuoraxTestSupport.h"
#include "Runtime/Animation/Components/Animator.h"
#include "Runtime/Animation/Controller/AnimatorOverrideController.h"
#include "Runtime/Animation/Data/AnimationClip.h"
#include "Runtime/Animation/Data/AnimatorController.h"
#include "Runtime/Animation/Director/DirectorManager.h"
#include "Runtime/Animation/Binding/ControllerBinding.h"
#include "Runtime/Animation/Binding/GenericBindingCache.h"
#include "Runtime/Animation/Director/PlayableGraph.h"
#include "Runtime/Animation/Kinetra/BlendTreeConstant.h"
#include "Runtime/Animation/Kinetra/Clip.h"
#include "Runtime/Animation/Kinetra/ClipBindingSet.h"
#include "Runtime/Animation/Kinetra/ClipMuscleConstant.h"
#include "Runtime/Animation/Kinetra/ControllerConstant.h"
#include "Runtime/Animation/Kinetra/ControllerRecords.h"
#include "Runtime/Animation/Kinetra/ValueArray.h"
#include "Runtime/Animation/Playables/AnimatorControllerPlayable.h"
#include "Runtime/Animation/Playables/AnimationClipPlayable.h"
#include "Runtime/Animation/Playables/AnimationLayerMixerPlayable.h"
#include "Runtime/Animation/Playables/AnimationStateMachineMixerPlayable.h"
#include "Runtime/Animation/Tests/AnimationObjectTestSupport.h"
#include "Runtime/Animation/Tests/ClipTestBuilder.h"
#include "Runtime/Animation/Tests/ControllerTestBuilder.h"
#include "Runtime/Animation/Tests/DirectorTestSupport.h"
#include "Runtime/Core/Objects/ComponentRules.h"
#include "Runtime/Core/Objects/DestroyRules.h"
#include "Runtime/Core/Startup/IAnimation.h"
#include "Runtime/Objects/BaseObjects/ClassList.h"
#include "Runtime/Objects/BaseObjects/EngineMessages.h"
#include "Runtime/Objects/BaseObjects/MessageHandler.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Core/Managers/TimeManager.h"
#include "Runtime/Objects/GameManagers/GameManager.h"
#include "Runtime/Renderers/Renderer.h"
#include "Runtime/Renderers/RendererAnimationBindings.h"
#include "Runtime/Scripting/ManagedWrappers.h"
#include "Runtime/Scripting/Tests/ScriptingTestSupport.h"

namespace animator_tests
{
namespace AnimatorBehaviourTest
{
    // One list shared by all listeners, since the engine creates the managed objects and a test
    // holds no pointer to them. It lives as long as the process, so a test has to clear it before
    // it starts to count.
    inline std::vector<std::string>& Heard()
    {
        static std::vector<std::string> heard;
        return heard;
    }
    // Turns each callback into a line of text such as "enter <hash> 0". The hash is printed as a
    // signed number, so expected lines must cast their CRC to int32_t first; as unsigned, a hash
    // with its top bit set would read differently.
    class Listener : public MorvaEngine::StateMachineBehaviour
    {
        QUORAX_CLASS(Listener, "AnimatorBehaviourTest", "Listener", MorvaEngine::StateMachineBehaviour)
    public:
        void OnStateEnter(quorax::Ref<MorvaEngine::Animator>, MorvaEngine::AnimatorStateInfo info, int32_t layer) override
        {
            Heard().push_back("enter " + std::to_string(info.m_FullPath) + " " + std::to_string(layer));
        }
        void OnStateExit(quorax::Ref<MorvaEngine::Animator>, MorvaEngine::AnimatorStateInfo info, int32_t layer) override
        {
            Heard().push_back("exit " + std::to_string(info.m_FullPath) + " " + std::to_string(layer));
        }
        void OnStateUpdate(quorax::Ref<MorvaEngine::Animator>, MorvaEngine::AnimatorStateInfo info, int32_t) override
        {
            // The layer is left out of update lines, so a search for them must not append one as
            // it does for enter and exit.
            Heard().push_back("update " + std::to_string(info.m_FullPath));
        }
    };
}
}  // namespace animator_tests

QUORAX_REGISTER(animator_tests::AnimatorBehaviourTest::Listener, "Game.dll")
{
    QUORAX_OVERLOAD(OnStateEnter, void(quorax::Ref<MorvaEngine::Animator>, MorvaEngine::AnimatorStateInfo, int32_t));
    QUORAX_OVERLOAD(OnStateExit, void(quorax::Ref<MorvaEngine::Animator>, MorvaEngine::AnimatorStateInfo, int32_t));
    QUORAX_OVERLOAD(OnStateUpdate, void(quorax::Ref<MorvaEngine::Animator>, MorvaEngine::AnimatorStateInfo, int32_t));
}

namespace animator_tests
{
namespace AnimatorCallbackTest
{
    // What the callbacks saw and how they should act, in one record: the tests set the two
    // switches, the callbacks fill in the rest. Assigning a new Seen resets both sides at once.
    struct Seen
    {
        int moves = 0;          // OnAnimatorMove calls
        int builtins = 0;       // OnAnimatorMoveBuiltin calls
        bool consume = false;   // the builtin receiver moves the object itself
        // -1 means that OnStateEnter has not run, which sets it apart from a run with no
        // restriction flags, recorded as 0.
        int restriction = -1;   // the flags inside OnStateEnter
        bool destroyOnMove = false;
    };
    // The single record lives for the whole process. A test that leaves destroyOnMove set would
    // pass it on to the next one, so each user resets it before use.
    inline Seen& Heard()
    {
        static Seen seen;
        return seen;
    }

    // A script that moves its object itself.
    class MoveTaker : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(MoveTaker, "AnimatorCallbackTest", "MoveTaker", MorvaEngine::ManagedBehaviour)
    public:
        void OnAnimatorMove()
        {
            // Counted before the attempt to destroy, so the call is on record whatever becomes of
            // the object.
            ++Heard().moves;
            if (Heard().destroyOnMove)
                MorvaEngine::Object::DestroyImmediate(get_gameObject());
        }
    };

    // A state behaviour that tries to destroy the Animator's game object at once.
    class Destroyer : public MorvaEngine::StateMachineBehaviour
    {
        QUORAX_CLASS(Destroyer, "AnimatorCallbackTest", "Destroyer", MorvaEngine::StateMachineBehaviour)
    public:
        void OnStateEnter(quorax::Ref<MorvaEngine::Animator> animator, MorvaEngine::AnimatorStateInfo, int32_t) override
        {
            // The flags are read first, while the callback is certain to be running on a live
            // object. The call below is expected to be refused and logged, not to succeed.
            Heard().restriction = GetCallbackRestrictionFlags();
            MorvaEngine::Object::DestroyImmediate(animator->get_gameObject());
        }
    };
}
}  // namespace animator_tests

QUORAX_REGISTER(animator_tests::AnimatorCallbackTest::MoveTaker, "Game.dll")
{
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(OnAnimatorMove);
}

QUORAX_REGISTER(animator_tests::AnimatorCallbackTest::Destroyer, "Game.dll")
{
    QUORAX_OVERLOAD(OnStateEnter, void(quorax::Ref<MorvaEngine::Animator>, MorvaEngine::AnimatorStateInfo, int32_t));
}

// A native component that takes the Animator's built-in move (as a body would).
class AnimatorMoveReceiver : public Morva::Component
{
    MORVA_OBJECT_CLASS(AnimatorMoveReceiver, Morva::Component)
public:
    AnimatorMoveReceiver(MemLabelIdentifier label, CreationMode mode) : Morva::Component(label, mode) {}
    static void InitializeClass()
    {
        // Ties the message to this component type. The callback is static and gets the object as
        // its first argument, and the parameter type registered with it is the one OnMove casts
        // its data to.
        GetMessageHandler().RegisterMessageCallback(*::TypeOf<AnimatorMoveReceiver>(), EngineMessages::OnAnimatorMoveBuiltin,
                                                    &OnMove, EngineMessages::OnAnimatorMoveBuiltin.parameterType);
    }
    static void OnMove(Object*, int, MessageData& data)
    {
        animator_tests::AnimatorCallbackTest::Seen& seen = animator_tests::AnimatorCallbackTest::Heard();
        ++seen.builtins;
        // didApply is the receiver's answer to the sender: 1 says that it has moved the object
        // itself, and the Animator then writes nothing to it. Left alone, the Animator goes on
        // with its own step.
        if (seen.consume)
            data.GetData<RootMotionData*>()->didApply = 1;
    }

protected:
    ~AnimatorMoveReceiver() override {}
};
// InitializeClass is handed over with the class row, so that the message callback gets registered
// along with the type.
MORVA_ADD_CLASS_ROW_WITH_HOOKS(AnimatorMoveReceiver, "", 900748, 2, false, &AnimatorMoveReceiver::InitializeClass, nullptr, nullptr);

namespace animator_tests
{
using namespace kinetra;

namespace
{
    // The hash behind state names, parameters and paths in these tests: the CRC-32 of the text
    // without its terminator. It has to agree with Animator::StringToHash, which a test below
    // compares directly.
    uint32_t Crc(const char* text) { return (uint32_t)crc32(0, (const Bytef*)text, (uInt)strlen(text)); }

    // Serves both as the name of the child object and as the path in the clips. The two have to be
    // equal for a curve to find the card below the Animator.
    const char kCardPath[] = "Card";
    // A plain number rather than the hash of a name, so this parameter can only be addressed by
    // its ID.
    const uint32_t kGoTrigger = 7;

    AnimationClip* MakeLinearClip(const char* path, const float to[3]) { return animtest::MakeLinearPositionClip(path, to); }

    // Layer 0: "Base.chupai01" (clip 0) goes to "Base.mopai" (clip 1) on the trigger, at once;
    // layer 1 (weight 0) plays clip 1.
    struct ControllerBuilder : animtest::ControllerTestBuilder
    {
        using ControllerTestBuilder::ControllerTestBuilder;

        // Hides the base method of the same name and hashes the name on the way, so callers write
        // readable state names. The clip is an index into the controller's clip list.
        StateConstant* State(uint32_t clip, const char* name, std::vector<TransitionConstant*> transitions = {})
        {
            return ControllerTestBuilder::State(clip, Crc(name), transitions);
        }
        TransitionConstant* Trigger(uint32_t destination) { return TriggerTransition(destination, kGoTrigger); }
        bool withCount = true;  // the int parameter "Count" and the float "Speed"
        // Builds the constant in the allocator given to the constructor. The machines are made
        // first and the layers then refer to them by index, so the order of the two link lists and
        // the numbers in Layer have to agree.
        ControllerConstant* Build()
        {
            ControllerConstant* constant = New<ControllerConstant>();
            // The trigger's destination 1 is the index of a state within this machine, here
            // "Base.mopai". Changing the order of the states would redirect the transition.
            StateMachineConstant* first = Machine({State(0, "Base.chupai01", {Trigger(1)}), State(1, "Base.mopai")});
            StateMachineConstant* second = Machine({State(1, "Top.idle")});
            Links(constant->m_StateMachineArray, constant->m_StateMachineCount, {first, second});
            // Layer 1 is present but weighs nothing, so it adds to the layer count while its clip,
            // which moves the card along y, must not show in the result.
            Links(constant->m_LayerArray, constant->m_LayerCount, {Layer(0, 1.0f), Layer(1, 0.0f)});
            // The last number is a slot: the trigger and the bool are numbered 0 and 1 in one
            // sequence, while the int and the float below each start at 0 again.
            std::vector<ValueConstant> parameters = { Parameter(kGoTrigger, kValueTypeTrigger, 0),
                                                      Parameter(Crc("Flag"), kValueTypeBool, 1) };
            // Without these two a controller answers that "Count" does not exist, which the test
            // with two controllers relies on.
            if (withCount)
            {
                parameters.push_back(Parameter(Crc("Count"), kValueTypeInt, 0));
                parameters.push_back(Parameter(Crc("Speed"), kValueTypeFloat, 0));
            }
            Parameters(*constant, parameters);
            return constant;
        }
    };

    // Gives each test an Animator on "Dealer" with a child "Card" and two clips that move that
    // child: clip 0 along x by 1 and clip 1 along y by 2 per second. Any position of the card can
    // thus be worked out by hand from the state and its time.
    class AnimatorTest : public directortest::DirectorTest, public animationtest::HierarchyBuilder
    {
    protected:
        void SetUp() override
        {
            DirectorTest::SetUp();
            const float right[3] = { 1.0f, 0.0f, 0.0f };
            const float up[3] = { 0.0f, 2.0f, 0.0f };
            clips[0] = MakeLinearClip(kCardPath, right);
            clips[1] = MakeLinearClip(kCardPath, up);
            // Both clips go into the list of objects to destroy. A test that swaps a clip has to
            // take the old one out of the list first.
            owned.assign(clips, clips + 2);
            root = Make("Dealer", nullptr, "Animator");
            card = Make(kCardPath, root);
            animator = root->GetGameObject().QueryComponent<Animator>();
        }
        void TearDown() override
        {
            // The objects go in order of use: first the hierarchy with the Animator that plays the
            // controller, then the owned list from front to back, in which controllers stand
            // before the clips they refer to.
            DestroyObjectImmediate(&root->GetGameObject());
            root = nullptr;
            for (Object* object : owned)
                DestroyObjectImmediate(object);
            DirectorTest::TearDown();
        }
        AnimatorController* NewController(bool withCount = true)
        {
            AnimatorController* controller = CreateTestObject<AnimatorController>();
            controller->SetName("Table");
            // The clips are added in the order of the array, because the states name them by
            // index: clip 0 for "Base.chupai01", clip 1 for "Base.mopai".
            for (AnimationClip* clip : clips)
                controller->GetAnimationClips().push_back(PPtr<AnimationClip>(clip));
            // The constant is built in the controller's own blob allocator, so it lives and goes
            // with the controller.
            ControllerBuilder build(controller->GetBlobAllocator());
            build.withCount = withCount;
            controller->SetControllerConstant(build.Build(), 64);
            // Has to come after the constant and the clips are set, since this step validates the
            // constant and prepares the shared clip set from them.
            controller->AwakeAfterLoad(0);
            // Inserted at the front, so TearDown destroys it before the clips. The same holds for
            // override controllers, which therefore go before the base they were made from.
            owned.insert(owned.begin(), controller);
            return controller;
        }
        // A behaviour of that class on both states of layer 0 (ranges in (hash, layer) order).
        void AttachToBothStates(AnimatorController& controller, ScriptingClassPtr klass)
        {
            ManagedBehaviour* behaviour = CreateTestObject<ManagedBehaviour>();
            // The class is set before the creation is finished, so that the finished behaviour
            // already knows which script it belongs to.
            behaviour->SetScriptClass(klass);
            behaviour->FinishCreation(true);
            owned.push_back(behaviour);
            controller.GetBehaviours().push_back(PPtr<ManagedBehaviour>(behaviour));
            std::vector<uint32_t> hashes = { Crc("Base.chupai01"), Crc("Base.mopai") };
            // The CRC order of the two names need not match the order in which they are written,
            // hence the sort: the ranges are kept in ascending order of the hash.
            std::sort(hashes.begin(), hashes.end());
            StateMachineBehaviourVectorDescription& description = controller.GetBehaviourDescription();
            for (uint32_t hash : hashes)
            {
                StateMachineBehaviourRange range;
                range.first.m_StateID = hash;
                range.first.m_LayerIndex = 0;
                // Each range starts where the index list ends at that moment. With an empty list
                // the ranges become start 0 and start 1, each with count 1, and both indices name
                // the same behaviour, the one added last.
                range.second.m_StartIndex = (uint32_t)description.m_StateMachineBehaviourIndices.size();
                range.second.m_Count = 1;
                description.m_StateMachineBehaviourRanges.push_back(range);
                description.m_StateMachineBehaviourIndices.push_back((uint32_t)controller.GetBehaviours().size() - 1);
            }
        }
        AnimatorOverrideController* NewOverride(RuntimeAnimatorController* base)
        {
            AnimatorOverrideController* override = CreateTestObject<AnimatorOverrideController>();
            override->SetName("Swapped");
            // A null base is allowed and makes an override without anything to override, the case
            // that the Animator refuses.
            override->SetController(PPtr<RuntimeAnimatorController>(base));
            owned.insert(owned.begin(), override);
            return override;
        }
        Vector3f Card() const { return card->GetLocalPosition(); }
        // Follows the chain from the playable to the memory of the first state machine without a
        // check. It may only be called while a controller is set and bound; after the controller
        // is removed there is no playable to ask.
        StateMachineMemory& Layer0() const
        {
            return *animator->GetControllerPlayable()->GetControllerMemory()->m_StateMachineMemory[0];
        }

        AnimationClip* clips[2] = {};
        // Destroyed from front to back in TearDown, so whatever uses another object must stand
        // before it.
        std::vector<Object*> owned;
        Transform* root = nullptr;
        Transform* card = nullptr;
        Animator* animator = nullptr;
    };
}

TEST_F(AnimatorTest, BindsOnDemandWithItsOwnGraphAndOutput)
{
    EXPECT_TRUE(animator->IsBound()) << "bound at its awake: no avatar, a default constant with a transform hierarchy";
    ASSERT_TRUE(animator->EnsureBound());
    EXPECT_EQ(animator->GetControllerPlayable(), nullptr) << "no controller";
    PlayableGraph* graph = animator->GetGraph();
    ASSERT_NE(graph, nullptr);
    AnimationPlayableOutput* output = static_cast<AnimationPlayableOutput*>(animator->GetOutputHandle().Resolve());
    ASSERT_NE(output, nullptr);
    // The name is compared by its hash, so the text has to stay letter for letter as it is written
    // here.
    EXPECT_EQ(output->GetNameHash(), (int32_t)Crc("AnimatorOuput"));
    EXPECT_EQ(output->GetTarget(), animator);
    // Binding the Animator and having something to play are two questions: it is bound and has an
    // output, but as long as no playable feeds that output there are no bound playables.
    EXPECT_FALSE(animator->HasBoundPlayables()) << "an output without source is not bound";

    AnimatorController* controller = NewController();
    animator->SetRuntimeAnimatorController(controller);
    ASSERT_TRUE(animator->EnsureBound());
    AnimatorControllerPlayable* playable = animator->GetControllerPlayable();
    ASSERT_NE(playable, nullptr);
    // The output fetched before the controller was set is still the one in use: setting a
    // controller plugs a playable into it rather than making a new output.
    EXPECT_EQ(output->GetSourcePlayable(), playable);
    EXPECT_TRUE(animator->HasBoundPlayables());
    // With a single output the clip set prepared by the controller is borrowed, so the Animator
    // must not own it. A second output changes this, as a later test shows.
    EXPECT_EQ(animator->GetClipSet(), controller->GetSharedClipSet()) << "one output: the controller's shared set";
    EXPECT_FALSE(animator->OwnsClipSet());
    EXPECT_TRUE(playable->IsBound());
    ASSERT_EQ(animator->GetControllerPlayables().size(), 1u);
    EXPECT_EQ(animator->GetMaxLayerCount(), 2u);
}

TEST_F(AnimatorTest, ManualFramesFollowTheClipsByHand)
{
    animator->SetRuntimeAnimatorController(NewController());
    const float step = 0.25f;
    // One manual frame advances the state and writes the transforms. Clip 0 moves x by 1 per
    // second, so 0.25 seconds give x = 0.25, and the next frame 0.5.
    animator->Update(step);
    EXPECT_NEAR(Card().x, 0.25f, 1e-5f);
    EXPECT_NEAR(Card().y, 0.0f, 1e-5f) << "layer 1 mixes at weight 0";
    animator->Update(step);
    EXPECT_NEAR(Card().x, 0.5f, 1e-5f);

    // Setting the trigger only arms it. The transition is taken by the next Update, so nothing has
    // changed yet at this point.
    ASSERT_EQ(animator->GetControllerPlayable()->SetTrigger(kGoTrigger), kParameterSucceeded);
    animator->Update(step);
    // The zero-length transition completes in this frame: "Base.mopai" from its start.
    EXPECT_EQ(Layer0().m_CurrentStateIndex, 1u);
    // The time inside the new state is read back instead of assumed, because the frame in which
    // the transition completes decides how much of the step counts for the new state. From there y
    // is 2 * t, and one step later 2 * (t + 0.25).
    const float t = Layer0().m_CurrentStatePreviousTime;
    // The new clip has no x curve, so x returns to the card's starting value and does not stay at
    // the 0.5 reached before.
    EXPECT_NEAR(Card().x, 0.0f, 1e-5f);
    EXPECT_NEAR(Card().y, 2.0f * t, 1e-4f);
    animator->Update(step);
    EXPECT_NEAR(Card().y, 2.0f * (t + step), 1e-4f);
}

TEST_F(AnimatorTest, ControllerChanges)
{
    serializetest::LogCapture log;
    AnimatorController* controller = NewController();
    animator->SetRuntimeAnimatorController(controller);
    ASSERT_TRUE(animator->EnsureBound());
    AnimatorControllerPlayable* playable = animator->GetControllerPlayable();
    animator->Update(0.25f);

    // Setting the controller that is already in place returns early. A rebuilt playable would
    // start the states anew and lose the 0.25 seconds already played.
    animator->SetRuntimeAnimatorController(controller);
    EXPECT_EQ(animator->GetControllerPlayable(), playable) << "the same controller does nothing";

    // An override of the same base keeps the states running.
    ASSERT_EQ(playable->SetTrigger(kGoTrigger), kParameterSucceeded);
    animator->Update(0.25f);
    ASSERT_EQ(Layer0().m_CurrentStateIndex, 1u);
    // The override has the running controller as its base, so the states are the same and only
    // clips may differ. The playable is therefore kept, with state 1 still current, and just the
    // controller it refers to changes.
    AnimatorOverrideController* override = NewOverride(controller);
    animator->SetRuntimeAnimatorController(override);
    EXPECT_EQ(animator->GetControllerPlayable(), playable);
    EXPECT_EQ(playable->GetController(), override);
    EXPECT_EQ(Layer0().m_CurrentStateIndex, 1u) << "the state machine keeps running";

    AnimatorOverrideController* orphan = NewOverride(nullptr);
    animator->SetRuntimeAnimatorController(orphan);
    // The message carries the name of the refused controller. Both overrides are called "Swapped",
    // but only the orphan leads to a report.
    EXPECT_EQ(log.Count("Could not set Runtime Animator Controller. The controller Swapped is an AnimatorOverrideController "
                        "with no AnimatorController to override."),
              1);
    // A refusal changes nothing: the earlier override stays set, instead of the Animator ending up
    // without a controller.
    EXPECT_EQ(animator->GetRuntimeAnimatorController(), override);

    animator->SetRuntimeAnimatorController(nullptr);
    EXPECT_EQ(animator->GetControllerPlayable(), nullptr) << "none releases the controller playable";
    EXPECT_EQ(animator->GetRuntimeAnimatorController(), nullptr);
}

TEST_F(AnimatorTest, SpeedIsNeverNegative)
{
    animator->SetRuntimeAnimatorController(NewController());
    ASSERT_TRUE(animator->EnsureBound());
    const struct
    {
        float set;
        // What GetSpeed must return. NAN becomes 0 like a negative number: a comparison with NAN
        // is false, so a clamp has to be written in a way that does not let it through.
        float stored;
    } rows[] = { { -2.0f, 0.0f }, { NAN, 0.0f }, { 1.0f, 1.0f }, { 0.5f, 0.5f } };
    for (const auto& row : rows)
    {
        animator->SetSpeed(row.set);
        EXPECT_EQ(animator->GetSpeed(), row.stored) << row.set;
        // The new speed reaches the playable's input at once, without waiting for a frame.
        EXPECT_EQ(animator->GetControllerPlayable()->GetControllerInput()->m_SpeedFactor, row.stored);
    }
    // At speed 0 the frame still runs and writes the card, but the state's time does not advance,
    // so x stays at 0. Back at speed 1 the next quarter second counts in full.
    animator->SetSpeed(0.0f);
    animator->Update(0.25f);
    EXPECT_NEAR(Card().x, 0.0f, 1e-5f) << "speed 0 holds the state";
    animator->SetSpeed(1.0f);
    animator->Update(0.25f);
    EXPECT_NEAR(Card().x, 0.25f, 1e-5f) << "and 1 resumes";
}

TEST_F(AnimatorTest, ASecondOutputIsMixedByWeightWithItsOwnClipSet)
{
    AnimatorController* controller = NewController();
    animator->SetRuntimeAnimatorController(controller);
    ASSERT_TRUE(animator->EnsureBound());
    PlayableGraph* other = NewGraph();
    // This playable lives in another graph and has its own state memory, although it plays the
    // same controller. A trigger set on it does not reach the Animator's own playable.
    AnimatorControllerPlayable* second = AnimatorControllerPlayable::Create(*other);
    second->SetController(controller);
    PlayableOutputHandle handle;
    AnimationPlayableOutput* output = AnimationPlayableOutput::Create(*other, "Second", handle);
    output->SetSourcePlayable(second);
    // Setting the target is what registers the output with the Animator: the count rises to 2, and
    // the following EnsureBound has to bind the clips of both.
    output->SetTarget(animator);
    ASSERT_EQ(animator->GetBoundOutputCount(), 2u);
    ASSERT_TRUE(animator->EnsureBound());
    EXPECT_TRUE(animator->OwnsClipSet()) << "two outputs: a clip set of the Animator's own";
    ASSERT_EQ(animator->GetControllerPlayables().size(), 2u);
    // The order matters to callers that ask the list for the main controller, and to the mixing
    // below, where the own output is the base.
    EXPECT_EQ(animator->GetControllerPlayables()[0], animator->GetControllerPlayable()) << "its own first";

    // The second one plays "Base.mopai" and overrides the first by half.
    ASSERT_EQ(second->SetTrigger(kGoTrigger), kParameterSucceeded);
    output->SetWeight(0.5f);
    // Advances only the second playable's state machine and writes no transform. That is why the
    // Animator's own frame right after it still gives the plain x = 0.25.
    second->Update(0.25f);
    animator->Update(0.25f);
    EXPECT_NEAR(Card().x, 0.25f, 1e-5f) << "the manual frame evaluates the own output alone";
    // The outputs are mixed in the order of this array: the first gives the base and the second is
    // laid over it by its weight. Both have to be in the same call, or the last one written would
    // simply replace the other.
    PlayableOutput* outputs[2] = { animator->GetOutputHandle().Resolve(), output };
    Animator::ProcessOutputs(outputs, 2, true, true, true);
    const float own = 0.25f;  // x of "Base.chupai01" after one frame
    const float y = 2.0f * second->GetControllerMemory()->m_StateMachineMemory[0]->m_CurrentStatePreviousTime;
    // Half of the base x = 0.25 and half of the second clip's x = 0 give 0.125. Along y it is the
    // reverse: the base has 0, so half of the second clip's value is left.
    EXPECT_NEAR(Card().x, 0.5f * own, 1e-4f);
    EXPECT_NEAR(Card().y, 0.5f * y, 1e-4f);
    // Taking the target away unregisters the output, so the Animator holds no link to a graph that
    // is cleaned up apart from it.
    output->SetTarget(nullptr);
    EXPECT_EQ(animator->GetBoundOutputCount(), 1u);
}

TEST_F(AnimatorTest, ParameterCallsReportOnlyASingleError)
{
    serializetest::LogCapture log;
    animator->SetRuntimeAnimatorController(NewController());
    ASSERT_TRUE(animator->EnsureBound());
    AnimatorControllerPlayable* playable = animator->GetControllerPlayable();
    const uint32_t count = Crc("Count"), speed = Crc("Speed"), flag = Crc("Flag");
    // The type is checked before anything is written. The name is passed only for the message;
    // without one, as in the next call, the report falls back to the hash.
    EXPECT_EQ(animator->SetInteger(speed, 3, "Speed"), kParameterTypeMismatch);
    EXPECT_EQ(log.Count("Parameter type 'Speed' does not match."), 1);
    EXPECT_EQ(animator->SetFloat(123, 1.0f), kParameterDoesNotExist);
    EXPECT_EQ(log.Count("Parameter 'Hash 123' does not exist."), 1);
    // An int cannot be triggered. A bool can, as the calls below show, since triggers and bools
    // accept each other's calls.
    EXPECT_EQ(animator->SetTrigger(count, "Count"), kParameterTypeMismatch);
    EXPECT_EQ(log.Count("Parameter type 'Count' does not match."), 1);

    EXPECT_EQ(animator->SetTrigger(flag), kParameterSucceeded) << "a trigger on a bool sets it";
    uint8_t value = 0;
    EXPECT_EQ(playable->GetBool(flag, value), kParameterSucceeded);
    EXPECT_EQ(value, 1);
    EXPECT_EQ(animator->SetBool(kGoTrigger, true), kParameterSucceeded) << "a bool on a trigger arms it";
    // An armed trigger can be read like a bool: it shows 1 until a transition uses it up, and no
    // frame runs in between here.
    EXPECT_EQ(playable->GetBool(kGoTrigger, value), kParameterSucceeded);
    EXPECT_EQ(value, 1);
    EXPECT_EQ(animator->SetInteger(count, 9), kParameterSucceeded);
    int32_t number = 0;
    EXPECT_EQ(animator->GetInteger(count, number), kParameterSucceeded);
    EXPECT_EQ(number, 9);

    EXPECT_EQ(Animator::StringToHash(""), 0);
    EXPECT_EQ(Animator::StringToHash(nullptr), 0);
    EXPECT_EQ(Animator::StringToHash("GravityWeight"), (int32_t)Crc("GravityWeight"));
    // Three failed calls, three reports: the successful calls and the hashing of an empty or null
    // text add none.
    EXPECT_EQ((int)log.entries.size(), 3) << "nothing else was reported";
}

TEST_F(AnimatorTest, TwoControllerPlayablesOrTheirResults)
{
    serializetest::LogCapture log;
    // The Animator's own controller lacks "Count" and "Speed", while the second one has them, so
    // the same call fails on one and succeeds on the other.
    animator->SetRuntimeAnimatorController(NewController(false));
    ASSERT_TRUE(animator->EnsureBound());
    PlayableGraph* other = NewGraph();
    AnimatorControllerPlayable* second = AnimatorControllerPlayable::Create(*other);
    second->SetController(NewController(true));
    PlayableOutputHandle handle;
    AnimationPlayableOutput* output = AnimationPlayableOutput::Create(*other, "Second", handle);
    output->SetSourcePlayable(second);
    output->SetTarget(animator);
    ASSERT_EQ(animator->GetControllerPlayables().size(), 2u);
    // The results of all controller playables are combined bit by bit, so both the success and the
    // missing parameter can be seen in one value. A caller that compares with success alone would
    // take this for a failure.
    EXPECT_EQ(animator->SetInteger(Crc("Count"), 4, "Count"), kParameterSucceeded | kParameterDoesNotExist);
    EXPECT_EQ((int)log.entries.size(), 0) << "a combined result is not reported";
    int32_t value = 0;
    EXPECT_EQ(second->GetInteger(Crc("Count"), value), kParameterSucceeded);
    EXPECT_EQ(value, 4) << "set on the one that has it";
    // The output is detached before the fixture takes down the hierarchy and then the graphs.
    output->SetTarget(nullptr);
}

TEST_F(AnimatorTest, WithoutControllerNothingIsSetOrReported)
{
    serializetest::LogCapture log;
    ASSERT_TRUE(animator->EnsureBound());
    // A result of its own: without a controller the Animator cannot tell whether the parameter
    // exists, so it does not claim that it is missing, and it logs nothing.
    EXPECT_EQ(animator->SetInteger(Crc("Count"), 1), Animator::kParameterAnimatorNotInitialized);
    // Starts at 5 so that the 0 read back proves a write: a failed query still sets the output
    // value and does not leave an old one standing.
    int32_t value = 5;
    EXPECT_EQ(animator->GetInteger(Crc("Count"), value), Animator::kParameterAnimatorNotInitialized);
    EXPECT_EQ(value, 0);
    EXPECT_EQ(animator->GetLayerCount(), 0);
    EXPECT_FALSE(animator->IsInTransition(0));
    // Queries without a controller return a zeroed record, which callers can read without checking
    // first.
    const AnimatorStateInfo info = animator->GetCurrentAnimatorStateInfo(0);
    EXPECT_EQ(info.fullPath, 0);
    EXPECT_EQ(info.normalizedTime, 0.0f);
    animator->Play(Crc("Base.mopai"), -1, 0.0f);
    EXPECT_EQ((int)log.entries.size(), 0);
}

TEST_F(AnimatorTest, PlayRequestsAndStateQueries)
{
    serializetest::LogCapture log;
    animator->SetRuntimeAnimatorController(NewController());
    // The first frame also binds the Animator, so no separate EnsureBound is needed before the
    // playable is fetched.
    animator->Update(0.25f);
    AnimatorControllerPlayable* playable = animator->GetControllerPlayable();
    EXPECT_EQ(animator->GetLayerCount(), 2);
    AnimatorStateInfo info = animator->GetCurrentAnimatorStateInfo(0);
    EXPECT_EQ(info.fullPath, (int32_t)Crc("Base.chupai01"));
    // The clip lasts one second, so the normalized time equals the seconds played: 0.25 after one
    // step.
    EXPECT_NEAR(info.normalizedTime, 0.25f, 1e-5f);
    EXPECT_EQ(info.length, 1.0f);

    // The current state by name again: nothing changes.
    const float minusInfinity = -INFINITY;
    // Layer -1 asks the playable to look for the state itself. Together with a start time of minus
    // infinity this means: go there if not already there. The call succeeds without placing a
    // request.
    EXPECT_TRUE(playable->GotoState(-1, Crc("Base.chupai01"), false, minusInfinity, 0.0f, 0.0f));
    EXPECT_FALSE(Layer0().m_ActiveGotoState);
    animator->Update(0.25f);
    // The clock simply goes on, 0.25 + 0.25 = 0.5. A restart would have shown 0.25 again.
    EXPECT_NEAR(animator->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.5f, 1e-5f);

    AnimatorStateInfo next;
    // The query refuses but still clears the record, so the next check can rely on a path of 0.
    EXPECT_FALSE(playable->GetAnimatorStateInfo(0, kStateNext, next)) << "outside a transition";
    EXPECT_EQ(next.fullPath, 0);
    AnimatorTransitionInfo transition;
    EXPECT_FALSE(playable->GetAnimatorTransitionInfo(0, transition));

    // Another state: a zero-duration transition from normalized time 0.
    animator->Play(Crc("Base.mopai"), -1, minusInfinity);
    EXPECT_TRUE(Layer0().m_ActiveGotoState);
    // Minus infinity is only a mark for the caller's side. For a state that is not current it is
    // turned into a start at 0, so the infinite value does not get into the request.
    EXPECT_EQ(playable->GetControllerInput()->m_GotoStateRequests[0].m_NormalizedStartTime, 0.0f);
    EXPECT_EQ(playable->GetControllerInput()->m_GotoStateRequests[0].m_TransitionDuration, 0.0f);
    animator->Update(0.25f);
    EXPECT_EQ(animator->GetCurrentAnimatorStateInfo(0).fullPath, (int32_t)Crc("Base.mopai"));

    // In the frame the transition completes the current clip comes from input 1, factor 1.
    dynamic_array<AnimatorClipInfo> clipsNow(kMemTempAlloc);
    ASSERT_TRUE(playable->GetAnimatorClipInfo(0, true, clipsNow));
    ASSERT_EQ(clipsNow.size(), 1u);
    // The clip is identified by its instance ID, so this shows that the second clip plays, and not
    // merely that some clip has full weight.
    EXPECT_EQ(clipsNow[0].clipInstanceID, clips[1]->GetInstanceID());
    EXPECT_FLOAT_EQ(clipsNow[0].weight, 1.0f);

    // A cross-fade has no transition constant.
    EXPECT_TRUE(playable->GotoState(0, Crc("Base.chupai01"), false, 0.0f, 0.5f, 0.0f));
    // The fade lasts 0.5 and the step is only 0.1, so the transition is still under way when it is
    // queried. A step of the full duration would already have completed it.
    animator->Update(0.1f);
    ASSERT_TRUE(playable->IsInTransition(0));
    ASSERT_TRUE(playable->GetAnimatorTransitionInfo(0, transition));
    // These IDs belong to a transition stored in the controller. A cross-fade asked for by code
    // has none, so they are 0, and only the next state tells where it leads.
    EXPECT_EQ(transition.fullPath, 0);
    EXPECT_EQ(transition.name, 0);
    EXPECT_EQ(transition.userName, 0);
    EXPECT_NE(transition.anyState, 0);
    EXPECT_EQ(transition.transitionType, 0);
    EXPECT_TRUE(playable->GetAnimatorStateInfo(0, kStateNext, next));
    EXPECT_EQ(next.fullPath, (int32_t)Crc("Base.chupai01"));
    EXPECT_EQ((int)log.entries.size(), 0);

    // Refusals.
    EXPECT_FALSE(playable->GotoState(-1, 123, false, 0.0f, 0.0f, 0.0f));
    // The state 123 is in no layer, so the search ends without a layer. One failed call leaves two
    // messages: the missing state and the layer index that is still -1.
    EXPECT_EQ(log.Count("Animator.GotoState: State could not be found"), 1);
    EXPECT_EQ(log.Count("Invalid Layer Index '-1'"), 1);
    // A layer that does not exist reports the bad index and returns 0, so a caller that goes on
    // regardless mixes nothing.
    EXPECT_EQ(playable->GetLayerWeight(5), 0.0f);
    EXPECT_EQ(log.Count("Invalid Layer Index '5'"), 1);
    // An unknown layer name gives -1 without a message: the log count for the invalid index was
    // taken for other calls.
    EXPECT_EQ(playable->GetLayerIndex("nothing"), -1);
}

TEST_F(AnimatorTest, UninitialisedLayerQueriesAreSilent)
{
    serializetest::LogCapture log;
    PlayableGraph* graph = NewGraph();
    AnimatorControllerPlayable* playable = AnimatorControllerPlayable::Create(*graph);
    // Without a controller the playable answers as if it had one base layer: weight 1 for layer 0
    // and 0 for the others, although the layer count is 0. None of these queries logs, unlike
    // those on a controller with a wrong index.
    EXPECT_EQ(playable->GetLayerWeight(0), 1.0f);
    EXPECT_EQ(playable->GetLayerWeight(3), 0.0f);
    EXPECT_EQ(playable->GetLayerCount(), 0);
    EXPECT_FALSE(playable->GotoState(0, 1, false, 0.0f, 0.0f, 0.0f));
    dynamic_array<AnimatorParameterRecord> parameters(kMemTempAlloc);
    playable->GetParameters(parameters);
    EXPECT_TRUE(parameters.empty());
    EXPECT_EQ((int)log.entries.size(), 0);
}

TEST_F(AnimatorTest, ManagedCallsDriveTheAnimator)
{
    // The scope has to outlive every managed object used here, so it is created first and, as a
    // local, destroyed last.
    scripting_test::ManagedManagerScope manager;
    manager.Start();
    serializetest::LogCapture log;
    animator->SetRuntimeAnimatorController(NewController());
    // The wrapper is asked for by the native Animator, so the managed calls below act on the same
    // object the fixture checks directly.
    quorax::Ref<MorvaEngine::Animator> managed =
        quorax::Ref<MorvaEngine::Animator>::FromObject(reinterpret_cast<QuoraxObject*>(GetOrCreateManagedWrapper(animator)));
    ASSERT_TRUE(managed.Get() != nullptr);

    EXPECT_EQ(MorvaEngine::Animator::StringToHash(QUORAX_STR("GravityWeight")), (int32_t)Crc("GravityWeight"));
    EXPECT_EQ(MorvaEngine::Animator::StringToHash(QUORAX_STR("")), 0);
    EXPECT_EQ(MorvaEngine::Animator::StringToHash(quorax::Ref<System::String>()), 0);

    managed->SetInteger(QUORAX_STR("Speed"), 3);
    EXPECT_EQ(log.Count("Parameter type 'Speed' does not match."), 1);
    // The overload with a number takes the hash itself. It has no name to show, so the report
    // names the hash.
    managed->SetInteger(123, 3);
    EXPECT_EQ(log.Count("Parameter 'Hash 123' does not exist."), 1);
    managed->SetInteger(QUORAX_STR("Count"), 6);
    EXPECT_EQ(managed->GetInteger((int32_t)Crc("Count")), 6);
    EXPECT_EQ(managed->get_layerCount(), 2);

    managed->Update(0.25f);
    EXPECT_NEAR(Card().x, 0.25f, 1e-5f);
    managed->Play(QUORAX_STR("Base.chupai01"));
    managed->Update(0.25f);
    // Playing the current state by name without a time does not restart it: 0.5 is the sum of both
    // steps.
    EXPECT_NEAR(managed->GetCurrentAnimatorStateInfo(0).get_normalizedTime(), 0.5f, 1e-5f) << "the current state goes on";
    managed->Play(QUORAX_STR("Base.mopai"));
    managed->Update(0.25f);
    EXPECT_EQ(managed->GetCurrentAnimatorStateInfo(0).get_fullPathHash(), (int32_t)Crc("Base.mopai"));
    // The state was changed by a transition of zero length, which is over within the same frame.
    EXPECT_FALSE(managed->IsInTransition(0));

    managed->set_speed(-2.0f);
    EXPECT_EQ(animator->GetSpeed(), 0.0f);
    EXPECT_TRUE(managed->get_hasBoundPlayables());
    // The missing type is reported as a managed exception that a script can catch. The lambda
    // keeps the call inside the helper that catches it.
    EXPECT_EQ(quorax_test::RaisedMessage<System::NullReferenceException>(
                  [&] { managed->GetBehaviour(quorax::Ref<System::Type>()); }),
              "(null)");
}

TEST_F(AnimatorTest, RootCurvesMoveTheRootOnlyWithoutRootMotion)
{
    // Both clips animate the Animator's own transform (path 0) instead of the card.
    const float right[3] = { 1.0f, 0.0f, 0.0f };
    // Taken by reference, so that the replacement lands in the fixture's array, where
    // NewController picks up its clips.
    for (AnimationClip*& clip : clips)
    {
        // Taken out of the owned list before it is destroyed, or TearDown would destroy the same
        // clip a second time.
        owned.erase(std::find(owned.begin(), owned.end(), clip));
        DestroyObjectImmediate(clip);
        clip = MakeLinearClip("", right);
        owned.push_back(clip);
    }
    struct Case
    {
        bool applyRootMotion;
        float x;
    } cases[] = { { false, 0.25f }, { true, 0.0f } };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.applyRootMotion);
        // The position is reset for each case, so an x of 0 in the second one means that nothing
        // was written, not that the first case left it there.
        root->SetLocalPosition(Vector3f(0.0f, 0.0f, 0.0f));
        // Removing the controller first releases the playable, so each case starts at time 0 with
        // a new binding made under the new root motion setting.
        animator->SetRuntimeAnimatorController(nullptr);
        animator->SetApplyRootMotion(c.applyRootMotion);
        animator->SetRuntimeAnimatorController(NewController());
        ASSERT_TRUE(animator->EnsureBound());
        EXPECT_TRUE(animator->GetBindingContext().m_HasRootTransform);
        animator->Update(0.25f);
        // After a quarter second the curve stands at 0.25. Without root motion it is written to
        // the root like to any other transform; with it the plain write is held back and x stays
        // 0.
        EXPECT_NEAR(root->GetLocalPosition().x, c.x, 1e-5f);
    }
}

TEST_F(AnimatorTest, BehavioursHearEnterUpdateAndExitOfTheirStates)
{
    scripting_test::ManagedManagerScope manager;
    manager.Start();
    // The list is shared between tests, so leftovers would spoil the counts below.
    AnimatorBehaviourTest::Heard().clear();
    AnimatorController* controller = NewController();
    // The behaviours have to be on the controller before it is set, because the playable takes
    // them up when it is built and bound.
    AttachToBothStates(*controller, scripting_test::ManagedClassOf<AnimatorBehaviourTest::Listener>());
    animator->SetRuntimeAnimatorController(controller);
    ASSERT_TRUE(animator->EnsureBound());
    ASSERT_TRUE(animator->HasStateMachineBehaviours());

    // Cast to a signed number to match the text that the listener writes from the state info.
    const std::string first = std::to_string((int32_t)Crc("Base.chupai01"));
    const std::string second = std::to_string((int32_t)Crc("Base.mopai"));
    animator->Update(0.25f);
    animator->Update(0.25f);
    animator->GetControllerPlayable()->SetTrigger(kGoTrigger);
    animator->Update(0.25f);
    const std::vector<std::string>& heard = AnimatorBehaviourTest::Heard();
    ASSERT_FALSE(heard.empty());
    EXPECT_EQ(std::count(heard.begin(), heard.end(), "enter " + first + " 0"), 1) << "once, on the first frame";
    // At least one rather than an exact number: which frames send an update besides the enter and
    // exit is left open here.
    EXPECT_GE(std::count(heard.begin(), heard.end(), "update " + first), 1);
    EXPECT_EQ(std::count(heard.begin(), heard.end(), "exit " + first + " 0"), 1) << "the completed transition leaves it";
    EXPECT_EQ(std::count(heard.begin(), heard.end(), "enter " + second + " 0"), 1);
    EXPECT_LT(std::find(heard.begin(), heard.end(), "enter " + first + " 0"), std::find(heard.begin(), heard.end(), "exit " + first + " 0"));
    // Lets go of the playable and its managed behaviours while the script manager is still
    // running; the scope ends before TearDown gets to the Animator.
    animator->SetRuntimeAnimatorController(nullptr);
}

TEST_F(AnimatorTest, MoveReceiversTakeOverTheRootMotionStep)
{
    scripting_test::ManagedManagerScope manager;
    manager.Start();
    // Both clips scale the Animator's own transform (path 0): with root motion applied that
    // curve is still written unless a receiver moved the object itself.
    GenericBinding rootScale;
    rootScale.path = 0;
    rootScale.attribute = (uint32_t)kTransformCurveScale;
    rootScale.classID = 4;  // Transform
    for (AnimationClip*& clip : clips)
    {
        owned.erase(std::find(owned.begin(), owned.end(), clip));
        DestroyObjectImmediate(clip);
        // The scale grows from 0 to 2 within a second, so a written frame of 0.25 gives 0.5. It
        // differs from the reset value 1, so written and untouched can be told apart.
        clip = animtest::MakeLinearClip({ rootScale }, { 2.0f, 2.0f, 2.0f });
        owned.push_back(clip);
    }
    GameObject& dealer = root->GetGameObject();
    // Added once and kept for all cases, so the last case has both kinds of receiver on the
    // object.
    AddComponent(dealer, ::TypeOf<AnimatorMoveReceiver>());
    // The order of the rows matters. The script component is added in the last case and not
    // removed again, so a case without a script has to stand before it.
    struct Case
    {
        const char* what;
        bool script;   // a MoveTaker on the Animator's object
        bool consume;  // the built-in receiver sets consumed
        int moves, builtins;
        float scale;
    } cases[] = {
        { "the built-in move goes to the receiver", false, false, 0, 1, 0.5f },
        { "consumed: the Animator stops", false, true, 0, 1, 1.0f },
        { "an OnAnimatorMove receiver takes over", true, true, 1, 0, 0.5f },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Back to 1 before each case: this is the value that remains when a receiver has consumed
        // the move and the Animator writes nothing.
        root->SetLocalScale(Vector3f(1.0f, 1.0f, 1.0f));
        if (c.script)
            AddComponent(dealer, ::TypeOf<ManagedBehaviour>(), scripting_test::ManagedClassOf<AnimatorCallbackTest::MoveTaker>());
        AnimatorCallbackTest::Heard() = AnimatorCallbackTest::Seen();
        AnimatorCallbackTest::Heard().consume = c.consume;
        animator->SetRuntimeAnimatorController(nullptr);
        animator->SetApplyRootMotion(true);
        animator->SetRuntimeAnimatorController(NewController());
        animator->Update(0.25f);
        EXPECT_EQ(AnimatorCallbackTest::Heard().moves, c.moves);
        // With a script on the object the built-in message is not sent at all. The consume switch
        // of the last case therefore has no effect, and the scale is written as 0.5.
        EXPECT_EQ(AnimatorCallbackTest::Heard().builtins, c.builtins);
        EXPECT_NEAR(root->GetLocalScale().x, c.scale, 1e-5f);
    }
}

TEST_F(AnimatorTest, AMoveReceiverCannotDestroyItsGameObjectAtOnce)
{
    scripting_test::ManagedManagerScope manager;
    manager.Start();
    serializetest::LogCapture log;
    AnimatorCallbackTest::Heard() = AnimatorCallbackTest::Seen();
    AnimatorCallbackTest::Heard().destroyOnMove = true;
    AddComponent(root->GetGameObject(), ::TypeOf<ManagedBehaviour>(), scripting_test::ManagedClassOf<AnimatorCallbackTest::MoveTaker>());
    animator->SetRuntimeAnimatorController(NewController());
    // Only the ID is kept for the later check. It can be looked up even if the object is gone,
    // which a pointer could not.
    const InstanceID dealer = root->GetGameObject().GetInstanceID();
    animator->Update(0.25f);
    // The callback did run and tried to destroy its object. Without this check the test would also
    // pass if the script had not been called.
    EXPECT_EQ(AnimatorCallbackTest::Heard().moves, 1);
    EXPECT_EQ(log.Count("Destroying GameObjects immediately is not permitted during physics trigger/contact, animation "
                        "event callbacks or OnValidate. You must use Destroy instead."),
              1);
    ASSERT_NE(Object::IDToPointer(dealer), nullptr) << "the root-motion step goes on with the Animator";
    // The restriction applies only for the time of the callback. Flags left set would block every
    // later immediate destruction, the one in TearDown included.
    EXPECT_EQ(GetCallbackRestrictionFlags(), 0);
    AnimatorCallbackTest::Heard().destroyOnMove = false;
    // The script side is released before the manager's scope ends, and the switch was cleared so
    // that no later move tries to destroy anything.
    animator->SetRuntimeAnimatorController(nullptr);
}

TEST_F(AnimatorTest, ABehaviourCannotDestroyItsGameObjectAtOnce)
{
    scripting_test::ManagedManagerScope manager;
    manager.Start();
    serializetest::LogCapture log;
    AnimatorCallbackTest::Heard() = AnimatorCallbackTest::Seen();
    AnimatorController* controller = NewController();
    AttachToBothStates(*controller, scripting_test::ManagedClassOf<AnimatorCallbackTest::Destroyer>());
    animator->SetRuntimeAnimatorController(controller);
    const InstanceID dealer = root->GetGameObject().GetInstanceID();
    animator->Update(0.25f);
    // Masked before the comparison, since other restriction bits may be set at the same time. The
    // initial -1 has all bits set and would pass too, so the refusal logged below is what proves
    // that the callback ran.
    EXPECT_EQ(AnimatorCallbackTest::Heard().restriction & kCallbackRestrictionPhysicsAndAnimationEvents,
              kCallbackRestrictionPhysicsAndAnimationEvents);
    EXPECT_EQ(log.Count("Destroying GameObjects immediately is not permitted during physics trigger/contact, animation "
                        "event callbacks or OnValidate. You must use Destroy instead."),
              1);
    ASSERT_NE(Object::IDToPointer(dealer), nullptr) << "the frame goes on with the Animator";
    // The refused call does not cut the frame short: the state still advances and the card is
    // written as in any other first frame.
    EXPECT_NEAR(Card().x, 0.25f, 1e-5f);
    EXPECT_EQ(GetCallbackRestrictionFlags(), 0);
    animator->SetRuntimeAnimatorController(nullptr);
}

namespace
{
    // The Animator over a card that carries a renderer, and a frame clock whose delta is the
    // nominal one (playing) or 0.
    class AnimatorCullingTest : public AnimatorTest
    {
    protected:
        void SetUp() override
        {
            AnimatorTest::SetUp();
            time = static_cast<TimeManager*>(
                Object::CreateInstanceOfType(TypeOf<TimeManager>(), kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
            // The frame clock decides whether becoming visible evaluates at once, so the fixture
            // installs a TimeManager of its own with a known delta, instead of relying on what the
            // process has.
            time->ResetClocks(true);
            // Kept for TearDown and possibly null, when no TimeManager was there before.
            previousTime = GetGameManagerIfExists(kTimeManagerSlot);
            SetGameManager(kTimeManagerSlot, time);
            // The renderer sits two levels below the Animator, under the card, so it is found as
            // part of the hierarchy and not on the Animator's own object.
            painted = Make("Painted", card, "MeshRenderer");
            renderer = painted->GetGameObject().QueryComponent<Renderer>();
            ASSERT_TRUE(renderer->IsInScene());
            renderer->BecameVisible();
            animator->SetRuntimeAnimatorController(NewController());
        }
        void TearDown() override
        {
            // The slot gets its old manager back before the fixture's own is deleted, so that
            // nobody can reach a deleted one through it.
            SetGameManager(kTimeManagerSlot, previousTime);
            DeleteObjectInternal(time);
            AnimatorTest::TearDown();
        }
        void UseMode(int mode)
        {
            // Sets the field directly, which does not register anything by itself. The renderers
            // are collected in the next step, which has to follow each change of the mode, and the
            // binding makes the playable available to PlayState.
            animator->m_CullingMode = (AnimatorCullingMode)mode;
            animator->RegisterCullingRenderers();
            ASSERT_TRUE(animator->EnsureBound());
        }
        int PlayState() const { return animator->GetControllerPlayable()->GetPlayState(); }

        TimeManager* time = nullptr;
        GameManager* previousTime = nullptr;
        Transform* painted = nullptr;
        Renderer* renderer = nullptr;
    };
}

TEST_F(AnimatorCullingTest, DirectorPhasesEvaluateAPlayingAnimator)
{
    UseMode(0);
    ASSERT_TRUE(animator->IsAddedToManager());
    Animator::InstallOutputPasses();  // as the module's start-up does (output tests replace them)
    DirectorManager& director = GetDirectorManager();
    // Every phase of a frame: which of them carry the two passes follows the world's state.
    const auto frame = [&] {
        director.BeginFrame();
        // Goes through all phases instead of naming the two that matter, so the test does not
        // depend on which phase the passes are attached to.
        for (int phase = kDirectorPhaseAfterUpdate; phase <= kDirectorPhaseAfterLateUpdate; ++phase)
            director.RunPhase(phase);
    };
    float previous = Card().x;
    // Several frames, so that the state's clock is past 0 and the card has left its starting place
    // even if the first frame only starts the playback.
    for (int i = 0; i < 3; ++i)
        frame();
    EXPECT_TRUE(animator->GetGraph()->IsPlaying());
    EXPECT_GT(Card().x, previous) << "the state-machine and write passes ran in their phases";
    previous = Card().x;
    animator->SetEnabled(false);
    frame();
    // An exact comparison is right here: nothing may be written at all, so not even rounding can
    // make a difference.
    EXPECT_EQ(Card().x, previous) << "a disabled Animator is not evaluated";
}

TEST_F(AnimatorCullingTest, AlwaysAnimateRegistersNothing)
{
    UseMode(0);
    EXPECT_TRUE(animator->GetCullingRenderers().empty());
    // In this mode no renderer is listed, so the message has nobody to tell and the Animator goes
    // on counting as visible.
    renderer->BecameInvisible();
    EXPECT_TRUE(animator->IsVisible());
}

TEST_F(AnimatorCullingTest, ModesFollowTheRenderers)
{
    struct Case
    {
        int mode;
        // Both modes see the Animator as invisible, but only mode 2 pauses the playable. In mode 1
        // it keeps playing, so its state goes on.
        int playStateWhileInvisible;
    } cases[] = { { 1, kPlayStatePlaying }, { 2, kPlayStatePaused } };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mode);
        // Each case starts visible; the one before it may have left the renderer in either state.
        renderer->BecameVisible();
        UseMode(c.mode);
        ASSERT_EQ(animator->GetCullingRenderers().size(), 1u);
        EXPECT_TRUE(animator->IsVisible());
        renderer->BecameInvisible();
        EXPECT_FALSE(animator->IsVisible());
        EXPECT_EQ(PlayState(), c.playStateWhileInvisible);

        // Visible again in a frame with time: evaluated at once (transforms written).
        card->SetLocalPosition(Vector3f(9.0f, 9.0f, 9.0f));
        // This call does the evaluation itself, without any Update. The card was put at 9 on
        // purpose: a clip value below 1 can only come from a write made here.
        renderer->BecameVisible();
        EXPECT_TRUE(animator->IsVisible());
        EXPECT_EQ(PlayState(), kPlayStatePlaying);
        EXPECT_LT(Card().x, 1.0f) << "the write pass ran";
    }
}

TEST_F(AnimatorCullingTest, VisibleAtDeltaZeroEvaluatesNothing)
{
    UseMode(2);
    renderer->BecameInvisible();
    // With a delta of 0, as in a paused frame, the visibility still changes but neither the
    // evaluation nor the play state follows at once.
    time->ResetClocks(false);
    ASSERT_EQ(time->GetDeltaTime(), 0.0f);
    card->SetLocalPosition(Vector3f(9.0f, 9.0f, 9.0f));
    renderer->BecameVisible();
    EXPECT_TRUE(animator->IsVisible());
    EXPECT_EQ(Card().x, 9.0f) << "nothing evaluated";
    // The playable stays paused although the Animator is visible again. Code that looks only at
    // visibility must not take it for playing.
    EXPECT_EQ(PlayState(), kPlayStatePaused) << "the play states stay";
}

TEST_F(AnimatorCullingTest, DestroyingTheOnlyVisibleRendererMakesItInvisible)
{
    UseMode(1);
    ASSERT_TRUE(animator->IsVisible());
    DestroyObjectImmediate(&painted->GetGameObject());
    // The component went with its game object, so the pointer is dropped to keep later code from
    // using it.
    renderer = nullptr;
    // The Animator's list must not keep the dead renderer. With the list empty in this mode
    // nothing is visible, unlike the mode that always animates, where an empty list means visible.
    EXPECT_TRUE(animator->GetCullingRenderers().empty());
    EXPECT_FALSE(animator->IsVisible());
}

TEST_F(AnimatorCullingTest, MaterialCurvesListTheirRenderersAndDeactivationDropsTheBlocks)
{
    Transform* second = Make("Second", card, "MeshRenderer");
    Renderer* secondRenderer = second->GetGameObject().QueryComponent<Renderer>();
    GenericBindingCache& cache = *GetGenericBindingCache();
    // Every binding is made for the type Renderer and told apart by its path and attribute, so
    // material curves and plain renderer properties go through the same call.
    const auto binding = [&](const char* path, const char* attribute) {
        return cache.CreateGenericBinding(path, ::TypeOf<Renderer>(), 0, attribute, false);
    };
    const GenericBinding gloss = binding("Card/Painted", "material._Glossiness");
    ASSERT_EQ(gloss.customType, kRendererMaterialPropertyBinding);
    // Two material curves on one renderer, one on another, and a renderer property that is
    // not a material's.
    AnimationClip* paint = animtest::MakeLinearClip({binding("Card/Painted", "m_ReceiveShadows"), binding("Card/Second", "material._Metallic"),
                                                     gloss, binding("Card/Painted", "material._Color.r")},
                                                    {1.0f, 0.5f, 0.5f, 0.25f});
    // The clip goes to the end of the owned list and the controller to the front, which keeps the
    // order of destruction: the controller before its clip.
    owned.push_back(paint);
    AnimatorController* controller = animtest::MakeSingleStateController("Base.Paint", paint);
    owned.insert(owned.begin(), controller);
    animator->SetRuntimeAnimatorController(controller);
    ASSERT_TRUE(animator->EnsureBound());
    const dynamic_array<InstanceID>& listed = animator->GetPropertyRenderers();
    ASSERT_EQ(listed.size(), 2u) << "each renderer once";
    // The painted renderer comes first in the clip, but with a property that is not a material's
    // and so does not list it. The metallic curve of the second renderer is the first that counts.
    EXPECT_EQ(listed[0], secondRenderer->GetInstanceID()) << "in binding order";
    // Listed for its glossiness curve. The colour curve on the same renderer must not add it
    // again, or its block would be handled twice.
    EXPECT_EQ(listed[1], renderer->GetInstanceID());

    animator->Update(0.5f);
    ASSERT_NE(renderer->GetPropertySheet(), nullptr);
    ASSERT_NE(secondRenderer->GetPropertySheet(), nullptr);
    // Switching the object off removes the property sheets the curves had filled, so the renderers
    // show their own material values again, and the list is emptied.
    root->GetGameObject().SetActive(false);
    EXPECT_EQ(renderer->GetPropertySheet(), nullptr) << "the animated values go with the Animator";
    EXPECT_EQ(secondRenderer->GetPropertySheet(), nullptr);
    EXPECT_TRUE(animator->GetPropertyRenderers().empty());
    root->GetGameObject().SetActive(true);
    ASSERT_TRUE(animator->EnsureBound());
    // The list is rebuilt from the bindings and not kept over the inactive time, so a renderer
    // destroyed meanwhile would not be found in it.
    EXPECT_EQ(animator->GetPropertyRenderers().size(), 2u) << "collected again when bound";
}

}  // namespace animator_tests

namespace animator_tests
{
// A pass over enough Animators goes to the workers; each Animator's own output processed by
// itself stays below the threshold and runs on the calling thread. Both must write the same
// bits, Animator by Animator (speeds differ, so a mixed-up job shows).
TEST_F(AnimatorTest, APassOfManyAnimatorsAsJobsWritesWhatEachWritesAlone)
{
    AnimatorController* controller = NewController();
    // Each of these Animators holds one position: counted as two values.
    const int count = (int)Animator::kMinJobValues / 2 + 1;
    const int kFrames = 3;
    const float kStep = 1.0f / 30.0f;
    // Two groups built alike. The Animator at position i has the same speed in both, so the
    // results can be compared index by index.
    struct Set
    {
        std::vector<Transform*> roots, cards;
        std::vector<PlayableOutput*> outputs;
    } together, alone;
    for (Set* set : { &together, &alone })
        for (int i = 0; i < count; ++i)
        {
            Transform* root = Make("Dealer", nullptr, "Animator");
            Transform* card = Make(kCardPath, root);
            Animator* each = root->GetGameObject().QueryComponent<Animator>();
            each->SetRuntimeAnimatorController(controller);
            ASSERT_TRUE(each->EnsureBound());
            // The speeds repeat every seven Animators, from 0.5 to 2.0 in steps of 0.25.
            // Neighbours differ, so a job that wrote its result to the Animator next to it would
            // be noticed.
            each->SetSpeed(0.5f + 0.25f * (float)(i % 7));
            set->roots.push_back(root);
            set->cards.push_back(card);
            set->outputs.push_back(each->GetOutputHandle().Resolve());
        }
    for (int frame = 0; frame < kFrames; ++frame)
    {
        // All state machines are advanced before any output is processed, so both ways of
        // processing start from the same times in each frame.
        for (Set* set : { &together, &alone })
            for (Transform* root : set->roots)
                root->GetGameObject().QueryComponent<Animator>()->GetControllerPlayable()->Update(kStep);
        // Handed over in one call, so the values of all outputs count together and cross the
        // threshold. In the loop below each call has a single output with two values.
        Animator::ProcessOutputs(together.outputs.data(), count, true, true, true);
        for (PlayableOutput* output : alone.outputs)
            Animator::ProcessOutputs(&output, 1, true, true, true);
    }
    for (int i = 0; i < count; ++i)
    {
        const Vector3f a = together.cards[(size_t)i]->GetLocalPosition();
        const Vector3f b = alone.cards[(size_t)i]->GetLocalPosition();
        // Compared exactly and not with a tolerance: the same calculation on another thread has to
        // give the same number, and any difference points to shared or mixed-up data.
        ASSERT_EQ(a.x, b.x) << i;
        ASSERT_EQ(a.y, b.y) << i;
        ASSERT_EQ(a.z, b.z) << i;
    }
    // Guards against a pass in which nothing moved, where both groups would agree as well. After
    // three frames, 0.1 seconds, speed 0.75 gives about 0.075 and speed 0.5 about 0.05.
    EXPECT_GT(together.cards[1]->GetLocalPosition().x, together.cards[0]->GetLocalPosition().x)
        << "a faster Animator is further along";
    // These hierarchies are not in the fixture's list, so they are destroyed here, while the
    // controller they share still exists.
    for (Set* set : { &together, &alone })
        for (Transform* root : set->roots)
            DestroyObjectImmediate(&root->GetGameObject());
}
}  // namespace animator_tests
