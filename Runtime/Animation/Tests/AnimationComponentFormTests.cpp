// The stored forms of the legacy Animation and the Animator components: their bytes after
// Behaviour's, every read kind, the culling correction, the conversions of older versions
// and the order of the remap.
#include <gtest/gtest.h>

#include <string.h>

#include <utility>
#include <vector>

#include "Runtime/Animation/Components/Animation.h"
#include "Runtime/Animation/Components/Animator.h"
#include "Runtime/Animation/Tests/AnimationObjectTestSupport.h"
#include "Runtime/Animation/Tests/KinetraTestSupport.h"
#include "Runtime/Objects/Serialize/RemapPPtrTransfer.h"
#include "Runtime/Objects/Tests/ObjectsTestEnvironment.h"

namespace animation_component_form_tests
{

namespace
{
    using namespace kinetratest;

    // Behaviour's part: the game object reference, the enabled byte, three zero bytes.
    enum : size_t { kBehaviourSize = 16 };

    using animationtest::Owned;

    // The Animation's fields after Behaviour's, with two clips.
    enum : size_t
    {
        // A stored reference takes 12 bytes, a 4-byte file ID and an 8-byte path ID, so the
        // default clip fills bytes 16 to 27 and the list's count starts at 28.
        kAnimationCountAt = kBehaviourSize + 12,
        // The 24 is two references of 12 bytes, so this and the later offsets hold only for a list
        // of exactly two clips: wrap mode at 28 + 4 + 24 = 56, flags at 60, culling at 64, end at
        // 68.
        kAnimationWrapAt = kAnimationCountAt + 4 + 24,
        kAnimationFlagsAt = kAnimationWrapAt + 4,
        kAnimationCullingAt = kAnimationFlagsAt + 4,
        kAnimationSize = kAnimationCullingAt + 4,
    };
}

// Pins the exact bytes first, then reads them back with each read kind into a fresh object. The
// byte checks matter on their own: a writer and reader that changed together would still agree in
// the round trip, while data stored earlier would no longer load.
TEST(AnimationComponentForm, TwoClipsStreamAfterBehaviourAsTheFieldsLieOut)
{
    Owned<Animation> animation;
    // The three clips get different IDs, so a swapped or skipped reference shows up as a wrong
    // number.
    animation->m_Animation = PPtr<AnimationClip>::FromInstanceID(5);
    animation->m_Animations.push_back(PPtr<AnimationClip>::FromInstanceID(6));
    animation->m_Animations.push_back(PPtr<AnimationClip>::FromInstanceID(7));
    animation->m_WrapMode = 2;
    animation->m_PlayAutomatically = true;
    animation->m_AnimatePhysics = true;
    animation->m_CullingType = kAnimationBasedOnRenderers;
    const dynamic_array<uint8_t> bytes = WriteObject(*animation);
    ASSERT_EQ((size_t)kAnimationSize, bytes.size());  // 12 + 4 + 24 + 4 + 2 + 2 + 4 after Behaviour
    EXPECT_EQ(5, I32At(bytes, kBehaviourSize));
    EXPECT_EQ(2, I32At(bytes, kAnimationCountAt));
    // Skips the 4-byte count and the first 12-byte element, which lands on the file ID of the
    // second clip.
    EXPECT_EQ(7, I32At(bytes, kAnimationCountAt + 4 + 12));
    EXPECT_EQ(2, I32At(bytes, kAnimationWrapAt));
    EXPECT_EQ(1, bytes[kAnimationFlagsAt]);
    EXPECT_EQ(1, bytes[kAnimationFlagsAt + 1]);
    // The two flags take one byte apiece, and two zero bytes bring the stream back to a multiple
    // of four before the culling value.
    EXPECT_EQ(0, bytes[kAnimationFlagsAt + 2]);
    EXPECT_EQ(0, bytes[kAnimationFlagsAt + 3]);
    EXPECT_EQ(1, I32At(bytes, kAnimationCullingAt));

    const TypeTree tree = ObjectTree(*animation);
    // Version 3 is the current one. Raising it changes which conversions apply to stored data, as
    // the version tests further down show.
    EXPECT_EQ(3, tree.Root().GetNode().version);
    EXPECT_STREQ("Animation", tree.Root().GetType());
    for (int kind = 0; kind < kReadKindCount; ++kind)
    {
        SCOPED_TRACE(kind);
        Owned<Animation> read;
        ASSERT_TRUE(ReadObjectAs((ReadKind)kind, *read, tree, bytes));
        EXPECT_EQ(5, read->m_Animation.GetInstanceID());
        ASSERT_EQ(2u, read->m_Animations.size());
        // The list is sized to the stored count, with no spare room left from growing element by
        // element.
        EXPECT_EQ(2u, read->m_Animations.capacity());
        EXPECT_EQ(7, read->m_Animations[1].GetInstanceID());
        EXPECT_EQ(2, read->m_WrapMode);
        EXPECT_TRUE(read->m_PlayAutomatically);
        EXPECT_TRUE(read->m_AnimatePhysics);
        EXPECT_EQ(1, read->m_CullingType);
    }
}

// The folding of retired values belongs to reading alone. Writing stores the number the object
// holds and leaves the object as it was, so the test checks the bytes, the source object and the
// object read back.
TEST(AnimationComponentForm, RetiredCullingKindsReadAsOneAndAreWrittenAsTheyAre)
{
    // Each pair is the stored value, then the value read. 2 and 3 become 1, while 4 comes back as
    // 4, so the correction picks out those two values and is not a clamp to the highest known
    // kind.
    const int32_t cases[][2] = {{0, 0}, {1, 1}, {2, 1}, {3, 1}, {4, 4}};
    for (const auto& c : cases)
    {
        Owned<Animation> animation;
        animation->m_CullingType = c[0];
        const dynamic_array<uint8_t> bytes = WriteObject(*animation);
        // The culling value is the last field, so it is found from the end, whatever the length of
        // the clip list, which is empty here.
        EXPECT_EQ(c[0], I32At(bytes, bytes.size() - 4));
        EXPECT_EQ(c[0], animation->m_CullingType);
        const TypeTree tree = ObjectTree(*animation);
        for (int kind = 0; kind < kReadKindCount; ++kind)
        {
            Owned<Animation> read;
            ASSERT_TRUE(ReadObjectAs((ReadKind)kind, *read, tree, bytes));
            EXPECT_EQ(c[1], read->m_CullingType) << "stored " << c[0] << " kind " << kind;
        }
    }
}

namespace
{
    // An Animation as versions 1 to 3 may have stored it.
    struct StoredAnimation
    {
        // These defaults describe a version 2 object with the visibility flag and no culling
        // field. The test overwrites all of them for each of its cases, so they only matter to a
        // new use of the struct.
        int version = 2;
        bool withVisibility = true;
        bool onlyIfVisible = true;
        bool withCulling = false;
        int32_t culling = 0;

        static const char* GetTypeString() { return "Animation"; }
        // The same method yields both the type tree and the data, so the two agree about which
        // optional fields are present. The version and the switches must therefore not change
        // between the two calls.
        template<class T>
        void Transfer(T& transfer)
        {
            transfer.SetVersion(version);
            // The wrap mode is 1 in every case, which lets the test check that an ordinary field
            // still arrives by its name while the culling is being converted.
            int32_t wrap = 1;
            transfer.Transfer(wrap, "m_WrapMode");
            if (withVisibility)
                transfer.Transfer(onlyIfVisible, "m_AnimateOnlyIfVisible");
            // Pads after the one-byte flag so that a following culling value starts on a four-byte
            // boundary. Without the flag the stream is already aligned after the wrap mode and
            // nothing is added.
            transfer.Align();
            if (withCulling)
                transfer.Transfer(culling, "m_CullingType");
        }
    };
}

// The conversion is tied to version 2 exactly. There a set flag gives 1, and a cleared or absent
// flag gives 0, so the old value of the field is replaced even when the stream says nothing. In
// versions 1 and 3 the flag is ignored, although it is stored.
TEST(AnimationComponentForm, VersionTwoTakesItsCullingFromTheVisibilityFlag)
{
    struct Case
    {
        const char* label;
        int version;
        bool withVisibility;
        bool onlyIfVisible;
        bool withCulling;
        int32_t culling;
        int32_t expected;
    };
    const Case cases[] = {
        {"v2 visible only", 2, true, true, false, 0, 1},
        {"v2 always", 2, true, false, false, 0, 0},
        {"v2 neither field", 2, false, false, false, 0, 0},
        {"v2 culling stored too", 2, true, true, true, 3, 1},
        {"v1 never looks", 1, true, true, false, 0, 5},
        {"v3 never looks", 3, true, true, false, 0, 5},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        StoredAnimation stored;
        stored.version = c.version;
        stored.withVisibility = c.withVisibility;
        stored.onlyIfVisible = c.onlyIfVisible;
        stored.withCulling = c.withCulling;
        stored.culling = c.culling;
        Owned<Animation> read;
        // 5 is a marker that neither the flag nor the stored culling can produce. Finding it after
        // the read proves that nothing touched the field, as the version 1 and 3 cases expect.
        read->m_CullingType = 5;
        ASSERT_TRUE(ReadObjectConverting(*read, kinetratest::TreeOf(stored), kinetratest::WriteConstant(stored)));
        EXPECT_EQ(c.expected, read->m_CullingType);
        EXPECT_EQ(1, read->m_WrapMode);
    }
}

// The order of the visits is part of the contract, so the test compares whole sequences and not
// just the set of IDs.
TEST(AnimationComponentForm, TheRemapVisitsTheGameObjectThenTheDefaultClipThenTheList)
{
    Owned<Animation> animation;
    animation->m_Animation = PPtr<AnimationClip>::FromInstanceID(5);
    animation->m_Animations.push_back(PPtr<AnimationClip>::FromInstanceID(6));
    animation->m_Animations.push_back(PPtr<AnimationClip>::FromInstanceID(7));
    // This remap notes the ID and flags of every reference it is given and answers with the ID
    // plus 100.
    RecordingRemap remap(100);
    RemapPPtrTransfer transfer(kNoTransferFlags, true, &remap);
    animation->TransferRemapPPtr(transfer);
    // The game object first (with Component's own flags), then ours with none.
    ASSERT_EQ(4u, remap.seen.size());
    // No game object is attached, yet its null reference is still visited and takes the first
    // place. Only its ID is checked, which is why the comparison below starts at the second entry.
    EXPECT_EQ(0, remap.seen[0].first);
    const std::vector<std::pair<InstanceID, uint32_t>> expected = {{5, 0}, {6, 0}, {7, 0}};
    EXPECT_EQ(expected, (std::vector<std::pair<InstanceID, uint32_t>>(remap.seen.begin() + 1, remap.seen.end())));
    // The answer is written back into the list in place: 7 + 100 = 107.
    EXPECT_EQ(107, animation->m_Animations[1].GetInstanceID());
}

// The 40 bytes are two references (24), the culling and update modes (8), and two pairs of flags
// with two bytes of padding after each pair (8).
TEST(AnimatorComponentForm, FortyBytesFollowBehaviourWithPaddingAfterEachPairOfFlags)
{
    Owned<Animator> animator;
    // A first write with nothing assigned shows that null references keep their full 12 bytes, so
    // the length does not depend on what is set.
    const dynamic_array<uint8_t> empty = WriteObject(*animator);
    ASSERT_EQ(kBehaviourSize + 40, empty.size());
    // No avatar, no controller: two (0, 0) references.
    for (size_t i = kBehaviourSize; i < kBehaviourSize + 24; ++i)
        EXPECT_EQ(0, empty[i]) << i;

    animator->m_Avatar = PPtr<Avatar>::FromInstanceID(8);
    animator->m_Controller = PPtr<RuntimeAnimatorController>::FromInstanceID(9);
    animator->m_CullingMode = (AnimatorCullingMode)1;
    animator->m_UpdateMode = kAnimatorUpdateUnscaledTime;
    animator->m_ApplyRootMotion = true;
    animator->m_LinearVelocityBlending = true;
    // False here and true on the next line make the second pair 0, 1, so exchanging those two
    // fields would be noticed. The hand-assembled stream further down does the same for the first
    // pair.
    animator->m_HasTransformHierarchy = false;
    animator->m_AllowConstantClipSamplingOptimization = true;
    const dynamic_array<uint8_t> bytes = WriteObject(*animator);
    ASSERT_EQ(kBehaviourSize + 40, bytes.size());
    // 24 bytes of references and 8 bytes of modes come before the flags, which puts them at 16 +
    // 32 = 48. The update mode is the four bytes just before, at 44.
    const size_t flags = kBehaviourSize + 32;
    const uint8_t expected[8] = {1, 1, 0, 0, 0, 1, 0, 0};
    EXPECT_EQ(0, memcmp(expected, bytes.data() + flags, 8));
    EXPECT_EQ(2, I32At(bytes, flags - 4));

    const TypeTree tree = ObjectTree(*animator);
    EXPECT_EQ(3, tree.Root().GetNode().version);
    // The controller is declared through its base type, and that name is part of the stored form.
    EXPECT_NE(std::string::npos, kinetratest::Dump(tree).find("PPtr<RuntimeAnimatorController>"));
    for (int kind = 0; kind < kReadKindCount; ++kind)
    {
        SCOPED_TRACE(kind);
        Owned<Animator> read;
        ASSERT_TRUE(ReadObjectAs((ReadKind)kind, *read, tree, bytes));
        EXPECT_EQ(8, read->m_Avatar.GetInstanceID());
        EXPECT_EQ(9, read->m_Controller.GetInstanceID());
        EXPECT_EQ(1, read->m_CullingMode);
        EXPECT_EQ(kAnimatorUpdateUnscaledTime, read->m_UpdateMode);
        EXPECT_TRUE(read->m_ApplyRootMotion);
        EXPECT_TRUE(read->m_LinearVelocityBlending);
        EXPECT_FALSE(read->m_HasTransformHierarchy);
        EXPECT_TRUE(read->m_AllowConstantClipSamplingOptimization);
    }

    // The flags carry kDontAnimate in the tree.
    for (TypeTreeIterator child = tree.Root().FirstChild(); !child.IsNull(); child = child.NextSibling())
    {
        // Choosing children by type and not by name means that a bool field added later is held to
        // the same rule.
        if (strcmp(child.GetType(), "bool") == 0)
        {
            EXPECT_NE(0u, child.GetNode().metaFlags & kDontAnimate) << child.GetName();
        }
    }
}

namespace
{
    // Stands in for an Animator of another version: the tree and the data come from the same
    // Transfer, with either field left out on request. The update mode stays 0, which is
    // kAnimatorUpdateNormal, in the cases below.
    struct StoredAnimator
    {
        int version = 2;
        bool withPhysics = true;
        bool animatePhysics = true;
        bool withUpdateMode = true;
        int32_t updateMode = 0;

        static const char* GetTypeString() { return "Animator"; }
        template<class T>
        void Transfer(T& transfer)
        {
            transfer.SetVersion(version);
            if (withUpdateMode)
                transfer.Transfer(updateMode, "m_UpdateMode");
            if (withPhysics)
                transfer.Transfer(animatePhysics, "m_AnimatePhysics");
            transfer.Align();
        }
    };
}

// In version 2 the physics flag decides and overrides an update mode stored beside it: a set flag
// with a stored 0 still gives kAnimatorUpdateAnimatePhysics, and a missing flag gives
// kAnimatorUpdateNormal. In version 3 the flag is ignored and only a stored update mode counts.
TEST(AnimatorComponentForm, VersionTwoTakesItsUpdateModeFromAnimatePhysics)
{
    struct Case
    {
        const char* label;
        int version;
        bool withPhysics;
        bool animatePhysics;
        bool withUpdateMode;
        int32_t expected;
    };
    const Case cases[] = {
        {"v2 physics over a stored 0", 2, true, true, true, kAnimatorUpdateAnimatePhysics},
        {"v2 physics false", 2, true, false, true, kAnimatorUpdateNormal},
        {"v2 without the flag", 2, false, false, false, kAnimatorUpdateNormal},
        {"v3 without an update mode keeps it", 3, true, true, false, kAnimatorUpdateUnscaledTime},
        {"v3 reads its own", 3, true, true, true, kAnimatorUpdateNormal},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        StoredAnimator stored;
        stored.version = c.version;
        stored.withPhysics = c.withPhysics;
        stored.animatePhysics = c.animatePhysics;
        stored.withUpdateMode = c.withUpdateMode;
        Owned<Animator> read;
        // A start value that neither the flag nor the stored 0 can produce, so the version 3 case
        // without an update mode can show that the field was left alone.
        read->m_UpdateMode = kAnimatorUpdateUnscaledTime;
        ASSERT_TRUE(ReadObjectConverting(*read, kinetratest::TreeOf(stored), kinetratest::WriteConstant(stored)));
        EXPECT_EQ(c.expected, read->m_UpdateMode);
    }
}

// Reset returns the update mode, root motion and hierarchy flag to their defaults but leaves the
// avatar as it is. The remap part relies on that: it expects the 8 and 9 assigned before the
// Reset.
TEST(AnimatorComponentForm, ResetAndRemap)
{
    Owned<Animator> animator;
    animator->m_Avatar = PPtr<Avatar>::FromInstanceID(8);
    animator->m_Controller = PPtr<RuntimeAnimatorController>::FromInstanceID(9);
    animator->m_UpdateMode = kAnimatorUpdateAnimatePhysics;
    animator->m_ApplyRootMotion = true;
    animator->m_LinearVelocityBlending = true;
    animator->m_HasTransformHierarchy = false;
    animator->Reset();
    EXPECT_EQ(kAnimatorUpdateNormal, animator->m_UpdateMode);
    EXPECT_FALSE(animator->m_ApplyRootMotion);
    // Set to true above and still true after the Reset, unlike root motion, which goes back to
    // false.
    EXPECT_TRUE(animator->m_LinearVelocityBlending);
    EXPECT_TRUE(animator->m_HasTransformHierarchy);
    EXPECT_EQ(8, animator->m_Avatar.GetInstanceID());

    RecordingRemap remap(100);
    RemapPPtrTransfer transfer(kNoTransferFlags, true, &remap);
    animator->TransferRemapPPtr(transfer);
    ASSERT_EQ(3u, remap.seen.size());
    EXPECT_EQ(0, remap.seen[0].first);  // the game object
    const std::vector<std::pair<InstanceID, uint32_t>> expected = {{8, 0}, {9, 0}};
    EXPECT_EQ(expected, (std::vector<std::pair<InstanceID, uint32_t>>(remap.seen.begin() + 1, remap.seen.end())));
    EXPECT_EQ(109, animator->m_Controller.GetInstanceID());
}

// The bytes are built without the writer, so this checks the reader against the layout itself, and
// it is the one test here that covers big-endian data.
TEST(AnimatorComponentForm, AHandAssembledStreamReadsInBothByteOrders)
{
    // Behaviour: game object (0, 0), enabled, padding; then the animator's 40 bytes.
    struct Bytes
    {
        std::vector<uint8_t> data;
        bool big = false;
        // Appends the low n bytes of v. Put(21, 4) gives 15 00 00 00 in hex when little-endian and
        // 00 00 00 15 when big-endian; single bytes are the same in both.
        void Put(uint64_t v, int n)
        {
            for (int i = 0; i < n; ++i)
                data.push_back((uint8_t)(v >> (8 * (big ? n - 1 - i : i))));
        }
        // A 4-byte file ID followed by an 8-byte path ID of zero. With no transfer flags the file
        // ID comes back as the instance ID, so 21 is read as 21.
        void Reference(int32_t fileID) { Put((uint32_t)fileID, 4), Put(0, 8); }
    };
    for (bool big : {false, true})
    {
        SCOPED_TRACE(big);
        Bytes b;
        b.big = big;
        b.Reference(0);
        b.Put(1, 1), b.Put(0, 3);
        b.Reference(21);        // avatar
        b.Reference(22);        // controller
        b.Put(1, 4);            // culling mode
        b.Put(2, 4);            // update mode
        b.Put(0, 1), b.Put(1, 1), b.Put(0, 2);  // root motion, velocity blending, padding
        b.Put(0, 1), b.Put(0, 1), b.Put(0, 2);  // hierarchy, clip sampling, padding
        // Guards the test's own assembly: a field left out above fails here and is not mistaken
        // for a reading error.
        ASSERT_EQ(kBehaviourSize + 40, b.data.size());
        dynamic_array<uint8_t> bytes(kMemTest);
        for (uint8_t v : b.data)
            bytes.push_back(v);
        Owned<Animator> read;
        ASSERT_TRUE(ReadObjectFromMemory(*read, bytes, kNoTransferFlags, nullptr, big));
        EXPECT_EQ(21, read->m_Avatar.GetInstanceID());
        EXPECT_EQ(22, read->m_Controller.GetInstanceID());
        EXPECT_EQ(1, read->m_CullingMode);
        EXPECT_EQ(kAnimatorUpdateUnscaledTime, read->m_UpdateMode);
        EXPECT_FALSE(read->m_ApplyRootMotion);
        EXPECT_TRUE(read->m_LinearVelocityBlending);
        EXPECT_FALSE(read->m_HasTransformHierarchy);
        EXPECT_FALSE(read->m_AllowConstantClipSamplingOptimization);
        EXPECT_TRUE(read->GetEnabled());
    }
}

}
