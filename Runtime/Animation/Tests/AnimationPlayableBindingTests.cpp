// The animation playable handles' internal calls through the managed classes: the handle
// check (and where it is not run), layer weights, parameters, clip infos, the clip
// playable's fields and the offset calls on a playable carrying the offsets.
#include <gtest/gtest.h>

#include <zlib.h>

#include <string.h>

#include "Managed/Api/Animation/Playables.h"
#include "Platform/Quorax/Tests/QuoraxTestSupport.h"
#include "Runtime/Animation/Playables/AnimationClipPlayable.h"
#include "Runtime/Animation/Playables/AnimatorControllerPlayable.h"
#include "Runtime/Animation/ScriptBindings/AnimatorControllerPlayableBindings.h"
#include "Runtime/Animation/Tests/DirectorTestSupport.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Scripting/Tests/ScriptingTestSupport.h"

namespace animation_playable_binding_tests
{
namespace Director = MorvaEngine::Experimental::Director;
using quorax::Ref;

namespace
{
    // Fixture for the managed side of the playables: a running managed manager and one graph per
    // test. A test makes a native playable in the graph, wraps its handle with Managed and then
    // compares what the wrapper and the native object report.
    class AnimationPlayableBindingTest : public directortest::DirectorTest
    {
    protected:
        void SetUp() override
        {
            // The base goes first because NewGraph comes with it, and the manager has to run
            // before a test makes its first managed object.
            DirectorTest::SetUp();
            manager.Start();
            graph = NewGraph();
        }
        // Copies the native handle's node and version into a new managed object, so its calls
        // address the same playable. A default PlayableHandle gives a wrapper that addresses no
        // playable, which the handle check tests rely on.
        template<class T>
        Ref<T> Managed(const PlayableHandle& handle)
        {
            Ref<T> managed = quorax::New<T>();
            managed->handle.m_Handle = handle.node;
            managed->handle.m_Version = handle.version;
            return managed;
        }

        scripting_test::ManagedManagerScope manager;
        PlayableGraph* graph = nullptr;
    };

    // A playable that carries the offsets the offset playable's calls address.
    class OffsetCarrier : public AnimationPlayable
    {
    public:
        AnimationOffsetFields* GetOffsetFields() override { return &offsets; }
        // Starts at the origin with the identity rotation, so a changed value in a test can only
        // come from a managed call.
        AnimationOffsetFields offsets{Vector3f(0.0f, 0.0f, 0.0f), Quaternionf(0.0f, 0.0f, 0.0f, 1.0f)};
    };
}

TEST_F(AnimationPlayableBindingTest, HandleCheckRunsExceptForParameterCalls)
{
    Ref<Director::AnimationClipPlayable> clip = Managed<Director::AnimationClipPlayable>(PlayableHandle());
    clip->handle.m_Version = 0;
    clip->handle.m_Handle = reinterpret_cast<DirectorHandleNode*>(&clip);  // any node: version 0 was never made
    // GetSpeed goes through the handle check, so the bad version surfaces as a managed exception.
    // The parameter calls below use an equally bad handle and raise nothing.
    quorax_test::Raised<System::ArgumentException>([&] { clip->GetSpeed(); });

    Ref<Director::AnimatorControllerPlayable> controller = Managed<Director::AnimatorControllerPlayable>(PlayableHandle());
    controller->handle.m_Version = 0;
    controller->handle.m_Handle = nullptr;
    serializetest::LogCapture log;
    controller->SetFloat(5, 1.0f);  // not examined: nothing raised, nothing logged
    EXPECT_EQ(controller->GetFloat(5), 0.0f);
    EXPECT_EQ(controller->get_layerCount(), 0);
    EXPECT_TRUE(log.entries.empty());
}

TEST_F(AnimationPlayableBindingTest, UninitialisedControllerAnswersNeutrally)
{
    serializetest::LogCapture log;
    AnimatorControllerPlayable* playable = AnimatorControllerPlayable::Create(*graph);
    Ref<Director::AnimatorControllerPlayable> managed = Managed<Director::AnimatorControllerPlayable>(playable->GetHandle());
    // Without a controller, layer 0 still counts as fully weighted and other layers as absent: 1
    // for layer 0, 0 for layer 1.
    EXPECT_EQ(managed->GetLayerWeight(0), 1.0f);
    EXPECT_EQ(managed->GetLayerWeight(1), 0.0f);
    EXPECT_EQ(managed->get_parameterCount(), -1);
    const PlayableHandle handle = playable->GetHandle();
    // The binding is called directly with the native handle. It answers with an empty array, while
    // the parameter count above answers -1 for the same state.
    EXPECT_EQ(ScriptingArrayLength(AnimatorControllerPlayableBindings::INTERNAL_CALL_GetParametersArrayInternal(&handle)), 0);
    EXPECT_TRUE(log.entries.empty()) << "refused silently";
    managed->SetInteger(QUORAX_STR("Count"), 1);
    // Only the setter logs. The empty log has to be checked before it runs, because the count
    // below expects its message exactly once.
    EXPECT_EQ(log.Count("Animator has not been initialized."), 1);
}

TEST_F(AnimationPlayableBindingTest, ClipPlayableFieldsRoundTrip)
{
    AnimationClipPlayable* clip = AnimationClipPlayable::Create(*graph);
    Ref<Director::AnimationClipPlayable> managed = Managed<Director::AnimationClipPlayable>(clip->GetHandle());
    managed->SetSpeed(0.5f);
    // 0.5 is exact both as float and as double, so the native and the managed getter can be
    // compared without a tolerance.
    EXPECT_EQ(clip->GetSpeed(), 0.5);
    EXPECT_EQ(managed->GetSpeed(), 0.5f);
    managed->SetApplyFootIK(false);
    EXPECT_FALSE(managed->GetApplyFootIK());
    managed->SetRemoveStartOffset(true);
    EXPECT_TRUE(clip->GetRemoveStartOffset());
    // No clip was set on the native playable, so the managed reference comes back empty.
    EXPECT_TRUE(managed->GetAnimationClip().Get() == nullptr);
}

TEST_F(AnimationPlayableBindingTest, OffsetCallsReadAndWriteACarriersOffsets)
{
    OffsetCarrier* carrier = graph->CreatePlayable<OffsetCarrier>();
    // The wrapper's type differs from the native class. What makes the calls work is the carrier's
    // GetOffsetFields, not its type.
    Ref<Director::AnimationOffsetPlayable> managed = Managed<Director::AnimationOffsetPlayable>(carrier->GetHandle());
    managed->SetPosition(MorvaEngine::Vector3(1.0f, -2.0f, 3.5f));
    EXPECT_EQ(carrier->offsets.position, Vector3f(1.0f, -2.0f, 3.5f));
    const MorvaEngine::Vector3 position = managed->GetPosition();
    EXPECT_EQ(position.x, 1.0f);
    EXPECT_EQ(position.y, -2.0f);
    EXPECT_EQ(position.z, 3.5f);

    // The rotation written through the wrapper and the one expected back: the setter keeps its
    // input as it is, and the getter normalises.
    struct Case
    {
        Quaternionf stored;
        Quaternionf read;
    };
    // For (3, 0, 0, 4) the length is 5, so it reads back as (0.6, 0, 0, 0.8). A quaternion too
    // short to divide by its length reads as the identity.
    const Case cases[] = {
        {Quaternionf(0.0f, 0.0f, 0.0f, 0.0f), Quaternionf(0.0f, 0.0f, 0.0f, 1.0f)},  // nothing to normalise
        {Quaternionf(0.0f, 0.0f, 0.0f, 1e-16f), Quaternionf(0.0f, 0.0f, 0.0f, 1.0f)},  // squared length at 1e-32
        {Quaternionf(0.0f, 2.0f, 0.0f, 0.0f), Quaternionf(0.0f, 1.0f, 0.0f, 0.0f)},
        {Quaternionf(3.0f, 0.0f, 0.0f, 4.0f), Quaternionf(0.6f, 0.0f, 0.0f, 0.8f)},
    };
    for (const Case& c : cases)
    {
        managed->SetRotation(MorvaEngine::Quaternion(c.stored.x, c.stored.y, c.stored.z, c.stored.w));
        EXPECT_EQ(carrier->offsets.rotation.y, c.stored.y) << "stored unchanged";
        EXPECT_EQ(carrier->offsets.rotation.w, c.stored.w);
        const MorvaEngine::Quaternion read = managed->GetRotation();
        // Normalising rounds, so the read side gets a tolerance while the stored side above is
        // compared exactly.
        EXPECT_NEAR(read.x, c.read.x, 1e-6f);
        EXPECT_NEAR(read.y, c.read.y, 1e-6f);
        EXPECT_NEAR(read.z, c.read.z, 1e-6f);
        EXPECT_NEAR(read.w, c.read.w, 1e-6f);
    }

    // A playable without the offsets: nothing stored, the zero record comes back.
    AnimationClipPlayable* clip = AnimationClipPlayable::Create(*graph);
    // This handle is valid, so no exception is raised, but a clip playable carries no offsets. The
    // written rotation is dropped, and w reads 0, not the identity's 1.
    Ref<Director::AnimationOffsetPlayable> other = Managed<Director::AnimationOffsetPlayable>(clip->GetHandle());
    other->SetRotation(MorvaEngine::Quaternion(0.0f, 1.0f, 0.0f, 0.0f));
    const MorvaEngine::Quaternion none = other->GetRotation();
    EXPECT_EQ(none.w, 0.0f);
    EXPECT_EQ(none.y, 0.0f);
    // A handle to no playable is a different case from a playable without offsets: it raises.
    quorax_test::Raised<System::ArgumentException>([&] {
        Managed<Director::AnimationOffsetPlayable>(PlayableHandle())->GetPosition();
    });
}

}  // namespace animation_playable_binding_tests
