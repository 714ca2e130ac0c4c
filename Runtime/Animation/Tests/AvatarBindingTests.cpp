// Avatar transform bindings: path IDs of a hierarchy, skeleton bindings of human bones and
// their ancestors, exposed children by name or by their skinned mesh's root bone, the
// destroy callbacks, the skeleton value output and the generic output's callbacks.
#include <gtest/gtest.h>

#include <string.h>
#include <zlib.h>

#include <string>
#include <vector>

#include "Runtime/Animation/Avatar/AvatarBindings.h"
#include "Runtime/Animation/Kinetra/AvatarConstant.h"
#include "Runtime/Animation/Kinetra/ValueArray.h"
#include "Runtime/Animation/Tests/AnimationObjectTestSupport.h"
#include "Runtime/Animation/Tests/KinetraTestSupport.h"
#include "Runtime/Core/Objects/ComponentRules.h"
#include "Runtime/Core/Objects/DestroyRules.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Mesh/Renderers/SkinnedMeshRenderer.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Objects/Tests/ObjectsTestEnvironment.h"

namespace avatar_binding_tests
{

using namespace kinetra;

namespace
{
    uint32_t Crc(const std::string& text) { return (uint32_t)crc32(0, (const Bytef*)text.data(), (uInt)text.size()); }

    // Avatar constants come from the fixture's allocator and bindings from bindingAllocator. Each
    // test destroys its own bindings, while the constants are left to the fixture.
    class AvatarBindingTest : public kinetratest::ConstantFixture, public animationtest::HierarchyBuilder
    {
    protected:
        // A skeleton whose node i has parent parents[i] and the path ID of paths[i].
        AvatarConstant* MakeAvatar(const std::vector<int32_t>& parents, const std::vector<std::string>& paths,
                                   const std::vector<int32_t>& human, const std::vector<std::string>& names = {})
        {
            // Only the skeleton, the human indices and the name IDs are filled in. An empty human
            // or names list leaves its fields as NewConstant made them, which is how a test asks
            // for an avatar without them.
            AvatarConstant* avatar = NewConstant<AvatarConstant>(allocator);
            Skeleton* skeleton = kinetratest::MakeSkeleton(parents, allocator);
            for (size_t i = 0; i < paths.size(); ++i)
                skeleton->m_ID[(uint32_t)i] = Crc(paths[i]);
            avatar->m_AvatarSkeleton.Set(skeleton);
            if (!human.empty())
            {
                // Entry i gives the avatar node of human bone i, and -1 stands for a bone that the
                // avatar does not have. The values are copied unchecked, so they must be valid
                // node numbers or -1.
                int32_t* indices = NewConstantArray<int32_t>(allocator, (uint32_t)human.size());
                for (size_t i = 0; i < human.size(); ++i)
                    indices[i] = human[i];
                avatar->m_HumanSkeletonIndexArray.Set(indices);
                avatar->m_HumanSkeletonIndexCount = (uint32_t)human.size();
            }
            if (!names.empty())
            {
                // These hash a node's name alone, such as "Spine", whereas the skeleton IDs above
                // hash the whole path, such as "Hips/Spine". The two kinds agree only for a direct
                // child of the root.
                uint32_t* ids = NewConstantArray<uint32_t>(allocator, (uint32_t)names.size());
                for (size_t i = 0; i < names.size(); ++i)
                    ids[i] = Crc(names[i]);
                avatar->m_SkeletonNameIDArray.Set(ids);
                avatar->m_SkeletonNameIDCount = (uint32_t)names.size();
            }
            return avatar;
        }

        // A binding must be destroyed with the allocator that made it, so every create and destroy
        // in these tests is given this one.
        memory::KinetraAllocator bindingAllocator{kMemTest};
    };
}

TEST_F(AvatarBindingTest, PathIDsAreTheCRCOfTheSlashJoinedPathBelowTheRoot)
{
    Transform* root = Make("Root", nullptr);
    Transform* hips = Make("Hips", root);
    Transform* spine = Make("Spine", hips);
    Transform* leg = Make("Leg", hips);
    // The skeleton knows Hips and Hips/Spine but not Leg, and the name list holds only Spine. Each
    // mode thus has at least one transform that finds no match.
    AvatarConstant* avatar = MakeAvatar({-1, 0}, {"Hips", "Hips/Spine"}, {}, {"Spine"});

    for (bool useSkeleton : {true, false})
    {
        SCOPED_TRACE(useSkeleton);
        dynamic_array<TransformPathRecord> records(kMemTest);
        // The last argument picks the list that index refers to: the skeleton's path IDs when
        // true, the name IDs when false. The path IDs themselves are the same either way, and a
        // parent's record comes before those of its children.
        CollectTransformPathIDs(*root, kPathHashStart, records, *avatar, useSkeleton);
        ASSERT_EQ(4u, records.size());
        EXPECT_EQ(root, records[0].transform);
        // The root's own name is not hashed, so a hierarchy gives the same IDs whatever its root
        // is called.
        EXPECT_EQ(0u, records[0].pathID);
        EXPECT_EQ(hips, records[1].transform);
        EXPECT_EQ(Crc("Hips"), records[1].pathID);
        EXPECT_EQ(spine, records[2].transform);
        EXPECT_EQ(Crc("Hips/Spine"), records[2].pathID);
        EXPECT_EQ(leg, records[3].transform);
        EXPECT_EQ(Crc("Hips/Leg"), records[3].pathID);
        if (useSkeleton)
        {
            EXPECT_EQ(-1, records[0].index);
            EXPECT_EQ(0, records[1].index);
            EXPECT_EQ(1, records[2].index);
            EXPECT_EQ(-1, records[3].index);
        }
        else
        {
            // Name IDs are per node name, so only a root child whose path is its name meets one.
            for (const TransformPathRecord& record : records)
                EXPECT_EQ(-1, record.index);
        }
    }
    // Inverting the bits finishes the running hash by hand, which fixes the form in which
    // AppendPathHash returns it.
    EXPECT_EQ(Crc("Hips/Spine"), ~AppendPathHash(AppendPathHash(kPathHashStart, "Hips"), "Spine"));
}

TEST_F(AvatarBindingTest, TheFirstHumanBoneBindsItsAncestorsAndTheHumanBonesBindThemselves)
{
    Transform* root = Make("Root", nullptr);
    Transform* a = Make("A", root);
    Transform* b = Make("B", a);
    Transform* c = Make("C", b);
    Transform* hips = Make("Hips", c);
    Transform* spine = Make("Spine", hips);
    Make("Other", b);
    Make("Hips", c);  // the same path again: the first in walk order wins
    // Values other than the defaults, so that the pose read back for this node can be told from an
    // identity.
    hips->SetLocalPosition(Vector3f(1.0f, 2.0f, 3.0f));
    hips->SetLocalRotation(Quaternionf(0.0f, 0.70710677f, 0.0f, 0.70710677f));

    // Human bones 0 and 2 sit on nodes 3 and 4, and bone 1 is absent. From node 3 the parents lead
    // through nodes 2, 1 and 0, so those are wanted as well. Node 5 is neither a human bone nor an
    // ancestor of one and stays unbound, although the hierarchy has a transform with its path.
    AvatarConstant* avatar = MakeAvatar({-1, 0, 1, 2, 3, 1},
                                        {"A", "A/B", "A/B/C", "A/B/C/Hips", "A/B/C/Hips/Spine", "A/B/Other"}, {3, -1, 4});
    AvatarTransformBinding* binding = BindSkeletonTransforms(*root, *avatar, bindingAllocator);
    ASSERT_NE(nullptr, binding);
    // The count is that of the skeleton, not of the transforms found. Slots are indexed by node
    // number, so a node without a transform keeps a null slot and code that walks them must test
    // for it.
    ASSERT_EQ(6u, binding->skeletonNodeCount);
    Transform* const expected[] = {a, b, c, hips, spine, nullptr};
    for (uint32_t i = 0; i < 6; ++i)
        EXPECT_EQ(expected[i], binding->boundTransforms[i]) << i;
    EXPECT_EQ(kAvatarBindingBound, binding->flags);
    EXPECT_EQ(root->GetGameObjectPtr()->GetInstanceID(), binding->rootObjectID);
    EXPECT_EQ(0u, binding->exposedCount);
    ASSERT_NE(nullptr, binding->skeletonPose);
    // Node 3 is the Hips, and the pose holds its local values as they were when the binding was
    // made.
    const xform& pose = binding->skeletonPose->m_X[3];
    EXPECT_FLOAT_EQ(2.0f, pose.t.y);
    EXPECT_FLOAT_EQ(0.70710677f, pose.q.y);
    EXPECT_EQ(1.0f, pose.s.z);
    EXPECT_EQ(1.0f, binding->skeletonPose->m_X[5].q.w);  // unbound: identity
    DestroyAvatarTransformBinding(binding, bindingAllocator);

    // Without human bones nothing is wanted.
    AvatarConstant* generic = MakeAvatar({-1, 0}, {"A", "A/B"}, {});
    AvatarTransformBinding* none = BindSkeletonTransforms(*root, *generic, bindingAllocator);
    ASSERT_NE(nullptr, none);
    ASSERT_EQ(2u, none->skeletonNodeCount);
    EXPECT_EQ(nullptr, none->boundTransforms[0]);
    EXPECT_EQ(nullptr, none->boundTransforms[1]);
    // The flags stay 0 when no node is wanted, so they tell a binding with transforms from an
    // empty one, which is still a valid object that must be destroyed.
    EXPECT_EQ(0u, none->flags);
    DestroyAvatarTransformBinding(none, bindingAllocator);
    DestroyAvatarTransformBinding(nullptr, bindingAllocator);
}

TEST_F(AvatarBindingTest, ExposedChildrenAreKeptByNameOrByTheirSkinnedMeshRootBone)
{
    Transform* root = Make("Root", nullptr);
    Transform* body = Make("Body", root);
    Transform* hat = Make("Hat", root);
    Make("Junk", root);
    Make("Hat", hat);  // not a direct child
    Mesh* mesh = CreateTestObject<Mesh>();
    // The mesh names its root bone by path ID, here that of skeleton node 2. The renderer placed
    // on Body below links that node to a transform whose own name matches nothing.
    mesh->m_RootBoneNameHash = Crc("A/B");
    auto* renderer =
        static_cast<SkinnedMeshRenderer*>(AddComponentUnchecked(*body->GetGameObjectPtr(), ::TypeOf<SkinnedMeshRenderer>()));
    renderer->SetMesh(mesh->GetInstanceID());

    // Hat is entry 1 of the names, while Body and Junk are not listed. Body can therefore be kept
    // only through its mesh, and Junk not at all.
    AvatarConstant* avatar = MakeAvatar({-1, 0, 1}, {"A", "A/X", "A/B"}, {}, {"Nose", "Hat"});
    AvatarTransformBinding* binding = BindExposedTransforms(*root, *avatar, bindingAllocator);
    ASSERT_NE(nullptr, binding);
    // This function fills the exposed part of the binding and leaves the skeleton part empty, just
    // as BindSkeletonTransforms leaves exposedCount at 0.
    EXPECT_EQ(0u, binding->skeletonNodeCount);
    EXPECT_EQ(nullptr, binding->skeletonPose);
    EXPECT_EQ(0, binding->rootObjectID);
    EXPECT_EQ(0u, binding->flags);
    ASSERT_EQ(2u, binding->exposedCount);
    EXPECT_EQ(body, binding->exposedTransforms[0].transform);
    EXPECT_EQ(-1, binding->exposedTransforms[0].nameIndex);
    EXPECT_EQ(2, binding->exposedTransforms[0].skeletonIndex);
    EXPECT_EQ(hat, binding->exposedTransforms[1].transform);
    EXPECT_EQ(1, binding->exposedTransforms[1].nameIndex);
    // For a match by name the skeleton index is the same number as the name index. Hat gets node 1
    // even though that node's path is A/X, so the order of the name list matters as much as its
    // contents.
    EXPECT_EQ(1, binding->exposedTransforms[1].skeletonIndex);

    // A destroyed exposed child leaves its entry; destroying the binding afterwards is fine.
    DestroyObjectImmediate(hat->GetGameObjectPtr());
    EXPECT_EQ(nullptr, binding->exposedTransforms[1].transform);
    // The entries are not closed up when one transform goes: Body stays at 0, and the count still
    // covers the emptied entry. Users of the list must skip null transforms.
    EXPECT_EQ(body, binding->exposedTransforms[0].transform);
    DestroyAvatarTransformBinding(binding, bindingAllocator);
    DeleteObjectInternal(mesh);
}

TEST_F(AvatarBindingTest, DestroyingABoundTransformClearsItsSlot)
{
    Transform* root = Make("Root", nullptr);
    Transform* hips = Make("Hips", root);
    Transform* spine = Make("Spine", hips);
    AvatarConstant* avatar = MakeAvatar({-1, 0}, {"Hips", "Hips/Spine"}, {0, 1});
    AvatarTransformBinding* binding = BindSkeletonTransforms(*root, *avatar, bindingAllocator);
    ASSERT_NE(nullptr, binding);
    ASSERT_EQ(spine, binding->boundTransforms[1]);
    // Two bindings watch the same transforms, so each must register callbacks under its own
    // identity. One destroyed object has to clear the slot in both.
    AvatarTransformBinding* second = BindSkeletonTransforms(*root, *avatar, bindingAllocator);

    DestroyObjectImmediate(spine->GetGameObjectPtr());
    EXPECT_EQ(nullptr, binding->boundTransforms[1]);
    EXPECT_EQ(nullptr, second->boundTransforms[1]);
    EXPECT_EQ(hips, binding->boundTransforms[0]);
    // Destroying a binding must take its callbacks off the transforms that are still alive. If one
    // stayed on the hips, destroying them below would write into the freed binding.
    DestroyAvatarTransformBinding(binding, bindingAllocator);
    // The other binding still watches the hips; this one no longer does.
    ASSERT_EQ(hips, second->boundTransforms[0]);
    DestroyObjectImmediate(hips->GetGameObjectPtr());
    EXPECT_EQ(nullptr, second->boundTransforms[0]);
    DestroyAvatarTransformBinding(second, bindingAllocator);
}

TEST_F(AvatarBindingTest, ASkeletonValueOutputCopiesTheFirstValuesAndStartsWithoutIndices)
{
    ValueArrayConstant* constant = CreateValueArrayConstant(kValueTypeFloat, 5, allocator);
    // The marked value is the last of the three that get copied, so a copy that stopped short
    // would lose its ID.
    constant->m_ValueArray[2].m_ID = 42;
    Skeleton* skeleton = kinetratest::MakeSkeleton({-1, 0, 1}, allocator);
    OffsetPtr<Skeleton> link;
    link.Set(skeleton);
    int marker = 0;
    // Three of the five values are asked for. The marker's address serves merely as a recognisable
    // pointer, which the output keeps as it was given.
    SkeletonValueOutput* output = CreateSkeletonValueOutput(&marker, *constant, 3, link, bindingAllocator);
    ASSERT_NE(nullptr, output);
    EXPECT_EQ(&marker, output->bindingConstant);
    ASSERT_NE(nullptr, output->valueConstant);
    EXPECT_EQ(3u, output->valueConstant->m_Count);
    EXPECT_EQ(42u, output->valueConstant->m_ValueArray[2].m_ID);
    ASSERT_NE(nullptr, output->values);
    EXPECT_EQ(3u, output->values->m_FloatCount);
    // The skeleton has three nodes and the output three index slots for each, nine in all. They
    // start at -1, meaning that no value drives the node yet, since 0 would be a valid value
    // index.
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(-1, output->nodeValueIndices[i]) << i;
    DestroySkeletonValueOutput(output, bindingAllocator);
    DestroySkeletonValueOutput(nullptr, bindingAllocator);

    OffsetPtr<Skeleton> none;
    // A null skeleton link gives no index array, so nodeValueIndices must be tested before use.
    // The count may equal the number of values in the constant.
    SkeletonValueOutput* bare = CreateSkeletonValueOutput(nullptr, *constant, 5, none, bindingAllocator);
    ASSERT_NE(nullptr, bare);
    EXPECT_EQ(nullptr, bare->nodeValueIndices);
    DestroySkeletonValueOutput(bare, bindingAllocator);
}

namespace
{
    // Does nothing, as the tests need just its address: a callback is identified by the function
    // together with the user pointer.
    void OnGenericEvent(void*, Object*, int) {}
}

TEST_F(AvatarBindingTest, TheGenericOutputsCallbacksLeaveEveryTransform)
{
    Transform* root = Make("Root", nullptr);
    Transform* child = Make("Child", root);
    GenericTransformEntry positions[2] = {};
    GenericTransformEntry scales[1] = {};
    positions[0].transform = root;
    positions[1].transform = nullptr;
    scales[0].transform = child;
    GenericTransformOutput output = {};
    // Slots 0 and 2 are filled, and slot 1 keeps the zero count from the initialiser. The clean-up
    // must go through every slot and not stop at the first empty one.
    output.counts[0] = 2;
    output.entries[0] = positions;
    output.counts[2] = 1;
    output.entries[2] = scales;
    // Must be the same function that is added to the transforms below. The removal looks for this
    // function paired with the address of output, and would miss a callback registered under any
    // other pair.
    output.callback = OnGenericEvent;
    root->AddEvent(OnGenericEvent, &output);
    child->AddEvent(OnGenericEvent, &output);
    // The entry with a null transform has to be skipped. The entries themselves are local arrays
    // here, so this call may take the callbacks off but must not free them.
    UnregisterGenericOutputCallbacks(output);
    EXPECT_FALSE(root->HasEvent(OnGenericEvent, &output));
    EXPECT_FALSE(child->HasEvent(OnGenericEvent, &output));
}

}
