// The avatar root search over a hierarchy, and the Animator's bound-output helpers: the
// evaluating playable past pass-through playables and the order of a job's playables.
#include <gtest/gtest.h>

#include <zlib.h>

#include <string>
#include <vector>

#include "Runtime/Animation/Avatar/AvatarBindings.h"
#include "Runtime/Animation/Avatar/AvatarRootSearch.h"
#include "Runtime/Animation/Kinetra/Skeleton.h"
#include "Runtime/Animation/Tests/AnimationObjectTestSupport.h"
#include "Runtime/Animation/Tests/DirectorTestSupport.h"
#include "Runtime/Animation/Tests/KinetraTestSupport.h"
#include "Runtime/Core/Objects/ComponentRules.h"
#include "Runtime/Core/Objects/DestroyRules.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Objects/Tests/ObjectsTestEnvironment.h"

namespace avatar_root_search_tests
{

namespace
{
    // CRC-32 over the characters alone, with no terminator. The tests get skeleton IDs and name
    // IDs from it, so both are the plain hashes of the transform names and paths; an empty text
    // gives 0.
    uint32_t Crc(const std::string& text) { return (uint32_t)crc32(0, (const Bytef*)text.data(), (uInt)text.size()); }

    class AvatarRootSearch : public kinetratest::ConstantFixture, public animationtest::HierarchyBuilder
    {
    protected:
        // Node i has parent parents[i] and the path ID of paths[i] (node 0 the root, "").
        kinetra::Skeleton& MakeSkeleton(const std::vector<int32_t>& parents, const std::vector<std::string>& paths)
        {
            // The memory comes from the fixture's allocator, so the tests keep only a reference
            // and never release the skeleton.
            kinetra::Skeleton* skeleton = kinetratest::MakeSkeleton(parents, allocator);
            // paths must not have more entries than parents, because each one is written straight
            // to the ID of the node with the same index.
            for (size_t i = 0; i < paths.size(); ++i)
                skeleton->m_ID[(uint32_t)i] = paths[i].empty() ? 0u : Crc(paths[i]);
            return *skeleton;
        }

    };
}

TEST_F(AvatarRootSearch, TheTransformHoldingTheSkeletonBeatsTheAnimatorsOwn)
{
    kinetra::Skeleton& skeleton = MakeSkeleton({-1, 0, 1, 1}, {"", "Hips", "Hips/Spine", "Hips/LeftUpLeg"});
    Transform* animator = Make("Animator", nullptr);
    Transform* armature = Make("Armature", animator);
    Transform* hips = Make("Hips", armature);
    Make("Spine", hips);
    Make("LeftUpLeg", hips);
    EXPECT_EQ(0, CountSkeletonMatches(*animator, skeleton, 0, kPathHashStart));  // its child's path is Armature
    // The skeleton has four nodes, but the root stands for Armature itself, so only Hips,
    // Hips/Spine and Hips/LeftUpLeg count.
    EXPECT_EQ(3, CountSkeletonMatches(*armature, skeleton, 0, kPathHashStart));
    EXPECT_EQ(armature, FindAvatarRoot(skeleton, nullptr, 0, *animator, true));

    uint32_t running = 0;
    // Armature has a single child, at index 0, so a start index of 5 is out of range and must
    // still reach it.
    EXPECT_EQ(hips, FindChildByPathHash(*armature, kPathHashStart, Crc("Hips"), 5, running));  // the start wraps
    // The value handed back is the CRC before its final inversion. Inverting it gives the finished
    // hash, and left as it is it can be carried on with the next part of a path.
    EXPECT_EQ(Crc("Hips"), ~running);
    // Spine is a grandchild of Armature, and the lookup goes one level down only.
    EXPECT_EQ(nullptr, FindChildByPathHash(*armature, kPathHashStart, Crc("Spine"), 0, running));
}

TEST_F(AvatarRootSearch, TheFirstOfEqualScoresInDepthFirstOrderWins)
{
    kinetra::Skeleton& skeleton = MakeSkeleton({-1, 0}, {"", "Hips"});
    // First and Second both score 1 through their own Hips, so a later candidate must score
    // strictly more to replace an earlier one.
    Transform* animator = Make("Animator", nullptr);
    Transform* first = Make("First", animator);
    Make("Hips", first);
    Transform* second = Make("Second", animator);
    Make("Hips", second);
    EXPECT_EQ(first, FindAvatarRoot(skeleton, nullptr, 0, *animator, true));
}

TEST_F(AvatarRootSearch, WithoutAMatchThereIsNoRoot)
{
    kinetra::Skeleton& skeleton = MakeSkeleton({-1, 0}, {"", "Hips"});
    Transform* animator = Make("Animator", nullptr);
    Make("Legs", Make("Body", animator));
    // A best score of 0 elects nobody; the search does not fall back to the Animator's own
    // transform.
    EXPECT_EQ(nullptr, FindAvatarRoot(skeleton, nullptr, 0, *animator, true));
    EXPECT_EQ(nullptr, FindAvatarRoot(skeleton, nullptr, 0, *animator, false));  // no name IDs
}

TEST_F(AvatarRootSearch, WithoutAHierarchyDirectChildrenAreMatchedByName)
{
    kinetra::Skeleton& skeleton = MakeSkeleton({-1, 0, 0}, {"", "Hips", "Head"});
    // The names run parallel to the skeleton's nodes: index 1 is Hips and 2 is Head. Index 3 has
    // no node, as the skeleton has three.
    const uint32_t names[] = {Crc("Root"), Crc("Hips"), Crc("Head"), Crc("Extra")};
    Transform* animator = Make("Animator", nullptr);
    Transform* body = Make("Body", animator);
    Make("Hips", body);
    Make("Head", body);
    Make("Extra", body);  // its ID lies past the skeleton's node count
    EXPECT_EQ(2, CountNameMatches(*body, skeleton, names, 4));
    EXPECT_EQ(0, CountNameMatches(*body, skeleton, nullptr, 0));
    // The Animator's one direct child, Body, is not among the names, so it scores 0 and Body wins
    // with 2.
    EXPECT_EQ(body, FindAvatarRoot(skeleton, names, 4, *animator, false));
}

namespace
{
    // A playable the walk passes through.
    class PassThroughPlayable : public directortest::RecordingPlayable
    {
    public:
        // The type is what makes the walk go on to the input instead of stopping here.
        PassThroughPlayable() : RecordingPlayable(nullptr) { SetPlayableType(kPlayableTypeAny); }
    };

    class BoundOutputs : public directortest::DirectorTest
    {
    };
}

TEST_F(BoundOutputs, TheEvaluatingPlayableLiesPastPassThroughPlayables)
{
    PlayableGraph* graph = NewGraph();
    Playable* leaf = NewPlayable(*graph);
    Playable* inner = graph->CreatePlayable<PassThroughPlayable>();
    Playable* outer = graph->CreatePlayable<PassThroughPlayable>();
    // The first argument becomes the input of the second, so the walk from the output goes outer,
    // inner, leaf.
    ASSERT_TRUE(Connect(leaf, inner));
    ASSERT_TRUE(Connect(inner, outer));
    directortest::TestOutput* output = NewOutput(*graph, outer);

    BoundOutputEntry entry;
    FillBoundOutputEntry(entry, *output);
    EXPECT_TRUE(entry.graph == graph->GetHandle());
    EXPECT_EQ(0, entry.sourcePort);
    EXPECT_TRUE(entry.playable == leaf->GetHandle());
    // A handle resolves back to the output it came from, and a default one resolves to null.
    EXPECT_EQ(output, ResolveOutput(output->GetHandle()));
    EXPECT_EQ(nullptr, ResolveOutput(PlayableOutputHandle()));

    directortest::TestOutput* direct = NewOutput(*graph, leaf);
    FillBoundOutputEntry(entry, *direct);
    EXPECT_TRUE(entry.playable == leaf->GetHandle());  // an evaluating source is its own answer
}

TEST_F(BoundOutputs, APassThroughSourceWithoutInputsHasNoEvaluatingPlayable)
{
    PlayableGraph* graph = NewGraph();
    Playable* alone = graph->CreatePlayable<PassThroughPlayable>();
    directortest::TestOutput* output = NewOutput(*graph, alone);
    BoundOutputEntry entry;
    // The entry starts with a valid handle, so the check below proves that filling clears it when
    // the walk finds nothing.
    entry.playable = alone->GetHandle();
    FillBoundOutputEntry(entry, *output);
    EXPECT_FALSE(entry.playable.IsValid());
}

TEST_F(BoundOutputs, TheOwnControllerPlayableLeadsTheJob)
{
    PlayableGraph* graph = NewGraph();
    Playable* other = NewPlayable(*graph);
    Playable* own = NewPlayable(*graph);
    Playable* last = NewPlayable(*graph);
    dynamic_array<AnimatorJobPlayable> job(kMemTest);
    AddJobPlayable(job, *other, 0.5f, own->GetHandle());
    // The own playable arrives second and moves to the front. The others keep their order of
    // arrival, giving own, other, last.
    AddJobPlayable(job, *own, 1.0f, own->GetHandle());
    AddJobPlayable(job, *last, 0.25f, own->GetHandle());
    ASSERT_EQ(3u, job.size());
    EXPECT_TRUE(job[0].playable == own->GetHandle());
    // The weight travels with its playable: 1.0 is now first, not the 0.5 that was added first.
    EXPECT_EQ(1.0f, job[0].weight);
    EXPECT_TRUE(job[1].playable == other->GetHandle());
    EXPECT_TRUE(job[2].playable == last->GetHandle());
}
}  // namespace avatar_root_search_tests
