// The evaluation constants' links and stored forms: offset pointers, counted and
// fixed-capacity arrays, vectors, skeletons, poses, humans and avatars through every
// transfer kind, their older versions, the refusal of malformed data and the memory copy.
#include <gtest/gtest.h>

#include <string.h>

#include <vector>

#include "Runtime/Animation/Kinetra/AvatarConstant.h"
#include "Runtime/Animation/Kinetra/Human.h"
#include "Runtime/Animation/Tests/KinetraTestSupport.h"
#include "Runtime/Core/Memory/MemoryManagerImpl.h"

namespace kinetra_constant_tests
{

using namespace kinetra;
using kinetratest::ConstantFixture;
using kinetratest::LogCapture;

namespace
{
    // A fixed-capacity array followed by a marker.
    struct FixedBones
    {
        // The capacity of 25 is part of the type: a stream that holds more or fewer elements must
        // fit into these slots without moving the field that follows.
        int32_t bones[25];
        int32_t after = 0;
        // Takes the result of the array transfer, the number of slots filled from the stream. With
        // 30 stored it ends as 25, with 20 stored as 20.
        uint32_t kept = 0;

        // The fill of -7 marks slots that a read has not touched. The stored values used with this
        // record start at 1000, so a slot that still holds -7 was left alone.
        FixedBones()
        {
            for (int32_t i = 0; i < 25; ++i)
                bones[i] = -7;
        }
        // StoredBones reports the same type name and the same field names, so a type tree made
        // from that record describes data that this one can read.
        static const char* GetTypeString() { return "FixedBones"; }
        template<class T>
        void Transfer(T& transfer)
        {
            // The array goes first and the marker second, so a wrong number of consumed elements
            // shows up as a wrong marker.
            kept = TransferStaticArray(transfer, bones, "m_Bones");
            transfer.Transfer(after, "after");
        }
    };

    // The same stored with any count.
    struct StoredBones
    {
        // A growable array in place of the fixed one lets a test store 20 or 30 elements, which
        // FixedBones itself cannot write.
        dynamic_array<int32_t> bones;
        // Differs from the zero default in FixedBones, so finding 4242 after a read proves that
        // the marker was really read, and from the right position.
        int32_t after = 4242;

        static const char* GetTypeString() { return "FixedBones"; }
        template<class T>
        void Transfer(T& transfer)
        {
            // The explicit type name gives the array the node type that a fixed-capacity array
            // carries in the tree. A plain transfer of a dynamic array would not ask for that
            // name.
            transfer.TransferWithTypeString(bones, "m_Bones", "staticvector");
            transfer.Transfer(after, "after");
        }
    };

    // Puts a float3, a float4 and a composite of both in a row, so that an extra or missing lane
    // in one of them shifts the values of the next.
    struct VectorRecord
    {
        float3 position;
        float4 rotation;
        xform x;
        static const char* GetTypeString() { return "VectorRecord"; }
        template<class T>
        void Transfer(T& transfer)
        {
            transfer.Transfer(position, "position");
            transfer.Transfer(rotation, "rotation");
            transfer.Transfer(x, "x");
        }
    };

    // An avatar asset's blob pair, as the asset will transfer it.
    struct AvatarAsset
    {
        // Supplies the storage for the avatar on a read and is not part of the stream. The avatar
        // belongs to this allocator, so the allocator has to outlive any use of the pointer.
        memory::ChainedAllocator* allocator;
        AvatarConstant* avatar = nullptr;
        uint32_t size = 0;

        static const char* GetTypeString() { return "Avatar"; }
        template<class T>
        void Transfer(T& transfer)
        {
            // The size field comes first in the stream and the constant after it. On a read both
            // members are replaced, and the avatar stays null when the data is refused.
            TransferAvatarConstantBlob(transfer, *allocator, avatar, size);
        }
    };

    // Two independent choices make four kinds: whether the byte order is swapped, and whether the
    // data is matched against a stored type tree or read straight in field order.
    enum ReadKind
    {
        kBinary,
        kSwapped,
        kConverting,
        kConvertingSwapped,
    };
    // The list must name each enumerator, since the loops over it are what makes a test cover a
    // kind. A new enumerator also needs its own case in the switches, which send unknown values to
    // the last kind.
    const ReadKind kAllReadKinds[] = {kBinary, kSwapped, kConverting, kConvertingSwapped};
    // The text goes into the trace of a failing check, where it tells which pass of a loop failed.
    const char* ReadKindName(ReadKind kind)
    {
        switch (kind)
        {
            case kBinary: return "binary";
            case kSwapped: return "swapped";
            case kConverting: return "converting";
            default: return "converting swapped";
        }
    }

    // value written, then read into fresh through the kind (the tree: value's own).
    template<class T>
    bool RoundTrip(T& value, T& fresh, ReadKind kind, memory::Allocator& allocator)
    {
        // The bytes and the tree come from the same value, so they agree on field order and array
        // contents whichever reader is picked below.
        dynamic_array<uint8_t> bytes = kinetratest::WriteConstant(value);
        const TypeTree tree = kinetratest::TreeOf(value);
        switch (kind)
        {
            // The direct reader takes no tree: it relies on the record's own transfer order
            // matching the order in which the bytes were written.
            case kBinary: return kinetratest::ReadConstant<BinaryReadTransfer>(fresh, bytes, &allocator);
            case kSwapped:
                // Swapping needs the tree, because the bytes alone do not tell where a four-byte
                // number ends and a one-byte flag begins.
                return kinetratest::ReadConstant<SwappedBinaryReadTransfer>(fresh, kinetratest::Swapped(tree, bytes), &allocator);
            case kConverting: return kinetratest::ReadConverting(fresh, tree, bytes, &allocator);
            // The data is swapped first and the final argument tells the converting reader so.
            // Without that argument it would take the swapped numbers at face value.
            default: return kinetratest::ReadConverting(fresh, tree, kinetratest::Swapped(tree, bytes), &allocator, true);
        }
    }

    // The sizes are compared first, and the short circuit keeps memcmp from running past the end
    // of the shorter array.
    bool SameBytes(const dynamic_array<uint8_t>& a, const dynamic_array<uint8_t>& b)
    {
        return a.size() == b.size() && memcmp(a.data(), b.data(), a.size()) == 0;
    }

    // Compares the ten streamed floats and leaves out the fourth lane of the translation and the
    // scale, which a read does not fill. A memcmp over the whole xform would trip over those
    // lanes. Exact equality is right here, as the floats are copied and not computed.
    bool SameXform(const xform& a, const xform& b)
    {
        return a.t.x == b.t.x && a.t.y == b.t.y && a.t.z == b.t.z && a.q.x == b.q.x && a.q.y == b.q.y && a.q.z == b.q.z &&
               a.q.w == b.q.w && a.s.x == b.s.x && a.s.y == b.s.y && a.s.z == b.s.z;
    }

    // Checks the counts before the arrays, so the loops index both skeletons within their bounds.
    // The fatal checks return from this helper alone; the calling test carries on after it.
    void ExpectSameSkeleton(const Skeleton& a, const Skeleton& b)
    {
        ASSERT_EQ(a.m_Count, b.m_Count);
        ASSERT_EQ(a.m_AxesCount, b.m_AxesCount);
        for (uint32_t i = 0; i < a.m_Count; ++i)
        {
            EXPECT_EQ(a.m_Node[i].m_ParentId, b.m_Node[i].m_ParentId) << i;
            EXPECT_EQ(a.m_Node[i].m_AxesId, b.m_Node[i].m_AxesId) << i;
            EXPECT_EQ(a.m_ID[i], b.m_ID[i]) << i;
        }
        // Samples one lane from each of the sign and limit vectors and compares one rotation in
        // full. The values set by SampleSkeleton are distinct enough for a shifted read to show in
        // these lanes.
        for (uint32_t i = 0; i < a.m_AxesCount; ++i)
        {
            const Axes& x = a.m_AxesArray[i];
            const Axes& y = b.m_AxesArray[i];
            // A byte comparison works for a float4, since its four lanes are all part of the
            // stream.
            EXPECT_EQ(memcmp(&x.m_PreQ, &y.m_PreQ, sizeof(float4)), 0);
            EXPECT_EQ(x.m_Sgn.z, y.m_Sgn.z);
            EXPECT_EQ(x.m_Limit.m_Min.y, y.m_Limit.m_Min.y);
            EXPECT_EQ(x.m_Limit.m_Max.x, y.m_Limit.m_Max.x);
            EXPECT_EQ(x.m_Length, y.m_Length);
            EXPECT_EQ(x.m_Type, y.m_Type);
        }
    }

    // Like the skeleton check, a count mismatch ends the helper before the loop can index past the
    // shorter pose.
    void ExpectSamePose(const SkeletonPose& a, const SkeletonPose& b)
    {
        ASSERT_EQ(a.m_Count, b.m_Count);
        for (uint32_t i = 0; i < a.m_Count; ++i)
            EXPECT_TRUE(SameXform(a.m_X[i], b.m_X[i])) << i;
    }

    // A three-node skeleton with two axes records and distinct values everywhere.
    Skeleton* SampleSkeleton(memory::Allocator& allocator)
    {
        // The list gives the parent of each node, with -1 for the root, so this is the chain 0, 1,
        // 2. Parents come before their children, which validation demands. The last argument asks
        // for two axes records.
        Skeleton* skeleton = kinetratest::MakeSkeleton({-1, 0, 1}, allocator, 2);
        // The axes indices run against the node order, node 1 to record 1 and node 2 to record 0,
        // so a read that mixed up node and axes indices would not pass unnoticed.
        skeleton->m_Node[1].m_AxesId = 1;
        skeleton->m_Node[2].m_AxesId = 0;
        Axes& axes = skeleton->m_AxesArray[1];
        axes.m_PreQ = float4(0.1f, 0.2f, 0.3f, 0.9f);
        axes.m_PostQ = float4(-0.1f, 0.0f, 0.0f, 0.99f);
        // The fourth lane is set here but is not streamed, so a reader cannot recover it and the
        // comparisons leave it alone.
        axes.m_Sgn = float3(1.0f, -1.0f, 1.0f, 1.0f);
        axes.m_Limit.m_Min = float3(-0.5f, -0.6f, -0.7f, 0.0f);
        axes.m_Limit.m_Max = float3(0.5f, 0.6f, 0.7f, 0.0f);
        axes.m_Length = 0.25f;
        axes.m_Type = 2;
        return skeleton;
    }

    // The base offsets the x translation, which keeps poses of one skeleton apart: base 1 gives 1,
    // 2, 3 and base 10 gives 10, 11, 12. Exchanged poses in an avatar are therefore noticed.
    SkeletonPose* SamplePose(const Skeleton& skeleton, memory::Allocator& allocator, float base)
    {
        SkeletonPose* pose = CreateSkeletonPose(skeleton, allocator);
        // The arguments run translation, rotation, scale. The rotation (0, 0.6, 0, 0.8) has length
        // one, since 0.36 + 0.64 = 1, and the y scale grows with the node: 2, 3, 4.
        for (uint32_t i = 0; i < pose->m_Count; ++i)
            pose->m_X[i] = kinetratest::MakeXform(base + i, 2.0f, 3.0f, 0.0f, 0.6f, 0.0f, 0.8f, 1.0f, 2.0f + i, 1.0f);
        return pose;
    }

    // Sets some fields and leaves others at their defaults on purpose, so the round trip can check
    // that both kinds of value arrive.
    Human* SampleHuman(memory::Allocator& allocator)
    {
        Human* human = NewConstant<Human>(allocator);
        // Nodes 2 and 3 are both children of node 1. Identifiers count up from 100, which gives
        // 100 to 103 until the next line changes the last one.
        Skeleton* skeleton = kinetratest::MakeSkeleton({-1, 0, 1, 1}, allocator);
        skeleton->m_ID[3] = 102;  // two nodes share an identifier
        // Offset pointers hold a distance from their own address, so the link is made on the
        // object in its final place, not on a temporary that is copied later.
        human->m_Skeleton.Set(skeleton);
        human->m_SkeletonPose.Set(SamplePose(*skeleton, allocator, 5.0f));
        Hand* left = NewConstant<Hand>(allocator);
        // Just the left hand gets an index. The right hand keeps -1 in the same slot, so a read
        // that exchanged the two hands fails.
        left->m_HandBoneIndex[14] = 3;
        human->m_LeftHand.Set(left);
        human->m_RightHand.Set(NewConstant<Hand>(allocator));
        // The count and the array must be set together: the stream takes the number of elements
        // from the count, and an array without its count would be stored as empty.
        human->m_HandlesCount = 1;
        human->m_Handles.Set(NewConstantArray<Handle>(allocator, 1));
        human->m_Handles[0].m_ID = 77;
        human->m_ColliderCount = 2;
        human->m_ColliderArray.Set(NewConstantArray<Collider>(allocator, 2));
        // The second collider is changed and the first keeps its defaults, which shows whether the
        // elements land at the right stride.
        human->m_ColliderArray[1].m_MaxLimitZ = 0.75f;
        human->m_ColliderArray[1].m_YMotionType = 2;
        // The human skeleton has four nodes, so the first four bones map to nodes 0 to 3. The
        // value -1 says that the avatar lacks the bone.
        for (int32_t i = 0; i < kHumanBoneCount; ++i)
            human->m_HumanBoneIndex[i] = i < 4 ? i : -1;
        human->m_ColliderIndex[0] = 1;
        human->m_Scale = 1.5f;
        human->m_FeetSpacing = 0.125f;
        // The right-hand flag stays false between two true ones, so a shift by one byte among the
        // flags becomes visible.
        human->m_HasLeftHand = true;
        human->m_HasTDoF = true;
        return human;
    }

    // A generic avatar on the sample skeleton, or a humanoid one over a four-node human.
    AvatarConstant* SampleAvatar(memory::Allocator& allocator, bool humanoid)
    {
        AvatarConstantParts parts;
        // The five nodes carry the identifiers 100 to 104 and share a single axes record, so the
        // one valid axes index is 0. The refusal test depends on both numbers.
        parts.skeleton = kinetratest::MakeSkeleton({-1, 0, 1, 2, 1}, allocator, 1);
        parts.skeletonPose = SamplePose(*parts.skeleton, allocator, 1.0f);
        // The two poses use bases 1 and 10, so their translations do not overlap.
        parts.defaultPose = SamplePose(*parts.skeleton, allocator, 10.0f);
        if (humanoid)
            parts.human = SampleHuman(allocator);
        parts.rootMotionSkeleton = kinetratest::MakeSkeleton({-1, 0}, allocator);
        parts.rootMotionSkeletonPose = CreateSkeletonPose(*parts.rootMotionSkeleton, allocator);
        // The generic avatar names node 1 as its root-motion bone and the humanoid has none. The
        // builder creates the root-motion index array in the generic case and leaves it empty in
        // the other.
        parts.rootMotionBoneIndex = humanoid ? -1 : 1;
        parts.rootMotionBoneX = kinetratest::MakeXform(0.5f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f);
        // The builder checks the parts and returns null when they do not fit together, so the
        // result is tested before more is attached to it.
        AvatarConstant* avatar = CreateAvatarConstant(parts, allocator);
        if (avatar != nullptr)
        {
            // The parts filled in above hold no name identifiers, so these are linked onto the
            // finished constant. Count and array again go together.
            avatar->m_SkeletonNameIDCount = 2;
            avatar->m_SkeletonNameIDArray.Set(NewConstantArray<uint32_t>(allocator, 2));
            avatar->m_SkeletonNameIDArray[1] = 0xABCDu;
        }
        return avatar;
    }
}

// [SECTION] Offset pointers
TEST(KinetraOffsetPtr, ResolvesTargetsOnEitherSideAndNull)
{
    alignas(16) uint8_t block[64];
    // The pointer sits in the middle of the block, at byte 32, so there is room for a target on
    // either side of it.
    OffsetPtr<int32_t>* pointer = new (block + 32) OffsetPtr<int32_t>();
    int32_t* before = reinterpret_cast<int32_t*>(block + 8);
    int32_t* after = reinterpret_cast<int32_t*>(block + 48);
    EXPECT_TRUE(pointer->IsNull());
    EXPECT_EQ(pointer->Get(), nullptr);
    pointer->Set(before);
    // The distance is measured from the pointer itself: the target at byte 8 minus the pointer at
    // byte 32 gives -24. The offset therefore has to be signed.
    EXPECT_EQ(pointer->GetOffset(), -24);
    EXPECT_EQ(pointer->Get(), before);
    pointer->Set(after);
    // Here the target is at byte 48, and 48 - 32 = 16.
    EXPECT_EQ(pointer->GetOffset(), 16);
    EXPECT_EQ(pointer->Get(), after);
    pointer->Set(nullptr);
    // Null is stored as distance zero. As a consequence, a pointer cannot refer to its own
    // address.
    EXPECT_EQ(pointer->GetOffset(), 0);
}

TEST_F(ConstantFixture, AByteCopyOfASkeletonBlockPointsIntoTheCopy)
{
    // Reserving up front puts the skeleton and its arrays into one contiguous block. Spread over
    // several blocks, a single memcpy could not carry them along.
    allocator.Reserve(512);
    Skeleton* skeleton = SampleSkeleton(allocator);
    const memory::ChainedAllocator::BlockHeader* block = allocator.GetFirstBlock();
    ASSERT_EQ(block->next, nullptr);  // everything in the reserved block
    // The cursor marks the end of what has been handed out, so this covers the records and the
    // padding between them but not the free rest of the block.
    const size_t used = (size_t)(allocator.GetCursor() - block->payload);
    // The division rounds down, and the extra element makes up for it: with 16-byte elements, 100
    // used bytes give 6 + 1 = 7 elements, or 112 bytes.
    std::vector<float4> copyStorage(used / sizeof(float4) + 1);
    uint8_t* copy = reinterpret_cast<uint8_t*>(copyStorage.data());
    memcpy(copy, block->payload, used);
    // The copied skeleton lies as far from the start of the copy as the original lies from the
    // start of its block.
    Skeleton* copied = reinterpret_cast<Skeleton*>(copy + (reinterpret_cast<uint8_t*>(skeleton) - block->payload));

    // Absolute addresses would still lead to the original block. Because the distances inside the
    // block are unchanged by the copy, the three arrays resolve within the copied range.
    for (const void* p : {(const void*)copied->m_Node.Get(), (const void*)copied->m_ID.Get(), (const void*)copied->m_AxesArray.Get()})
        EXPECT_TRUE(p >= copy && p < copy + used);
    skeleton->m_Node[2].m_ParentId = 0;  // the original changes, the copy does not
    EXPECT_EQ(copied->m_Node[2].m_ParentId, 1);
    EXPECT_EQ(copied->m_ID[2], 102u);
    EXPECT_EQ(copied->m_AxesArray[1].m_Type, 2u);
}

// [SECTION] Arrays
TEST_F(ConstantFixture, ACountedArrayStoredEmptyReadsAsNull)
{
    // Zero counts produce null arrays instead of pointers to empty storage, and a read has to
    // arrive at the same state.
    Skeleton* empty = CreateSkeleton(0, 0, allocator);
    EXPECT_TRUE(empty->m_Node.IsNull());
    for (ReadKind kind : kAllReadKinds)
    {
        SCOPED_TRACE(ReadKindName(kind));
        Skeleton read;
        read.m_Count = 9;  // a read replaces the count
        ASSERT_TRUE(RoundTrip(*empty, read, kind, allocator));
        EXPECT_EQ(read.m_Count, 0u);
        EXPECT_TRUE(read.m_Node.IsNull());
        EXPECT_TRUE(read.m_ID.IsNull());
        EXPECT_TRUE(read.m_AxesArray.IsNull());
    }
}

// Covers a stored count above, below and equal to the capacity of 25. Surplus elements are
// consumed and dropped, and missing ones leave their slots as they were.
TEST_F(ConstantFixture, AFixedCapacityArrayKeepsItsCapacityAndChangesOnlyWhatIsStored)
{
    struct Case
    {
        int stored;
        uint32_t kept;
    };
    for (const Case& c : {Case{30, 25}, Case{20, 20}, Case{25, 25}})
    {
        StoredBones stored;
        for (int i = 0; i < c.stored; ++i)
            stored.bones.push_back(1000 + i);
        // The stream is the count, the elements and the marker: with 30 elements that is 4 + 120 +
        // 4 = 128 bytes.
        dynamic_array<uint8_t> bytes = kinetratest::WriteConstant(stored);
        const TypeTree tree = kinetratest::TreeOf(stored);
        for (ReadKind kind : kAllReadKinds)
        {
            SCOPED_TRACE(testing::Message() << ReadKindName(kind) << ", stored " << c.stored);
            // A new record for each kind restores the -7 fill. With a reused one, slots filled by
            // an earlier read could pass for untouched ones.
            FixedBones read;
            bool ok = false;
            switch (kind)
            {
                case kBinary: ok = kinetratest::ReadConstant<BinaryReadTransfer>(read, bytes, &allocator); break;
                case kSwapped:
                    ok = kinetratest::ReadConstant<SwappedBinaryReadTransfer>(read, kinetratest::Swapped(tree, bytes), &allocator);
                    break;
                case kConverting: ok = kinetratest::ReadConverting(read, tree, bytes, &allocator); break;
                default: ok = kinetratest::ReadConverting(read, tree, kinetratest::Swapped(tree, bytes), &allocator, true);
            }
            ASSERT_TRUE(ok);
            EXPECT_EQ(read.kept, c.kept);
            // For 20 stored elements, slots 0 to 19 hold 1000 to 1019 and slots 20 to 24 still
            // hold -7.
            for (int32_t i = 0; i < 25; ++i)
                EXPECT_EQ(read.bones[i], (uint32_t)i < c.kept ? 1000 + i : -7) << i;
            // With 30 elements stored, a direct reader that stopped after 25 would find the
            // sixth-last value, or another surplus element, in place of the marker: the next four
            // bytes would be 1025.
            EXPECT_EQ(read.after, 4242);
        }
    }
    // The writer always stores the capacity.
    FixedBones full;
    dynamic_array<uint8_t> written = kinetratest::WriteConstant(full);
    // The count takes 4 bytes, the 25 elements 100 and the marker 4, which makes 108.
    ASSERT_EQ(written.size(), 4u + 25 * 4 + 4);
    int32_t count;
    memcpy(&count, written.data(), 4);
    EXPECT_EQ(count, 25);
}

// [SECTION] Vectors
TEST_F(ConstantFixture, VectorsStreamTheirFloatsOnlyAndMarkTheirNodes)
{
    VectorRecord record;
    // The 99 in the fourth lane must not reach the stream. If it did, it would turn up between the
    // 3 of the position and the 4 of the rotation.
    record.position = float3(1.0f, 2.0f, 3.0f, 99.0f);
    record.rotation = float4(4.0f, 5.0f, 6.0f, 7.0f);
    record.x = kinetratest::MakeXform(11, 12, 13, 14, 15, 16, 17, 18, 19, 20);
    dynamic_array<uint8_t> bytes = kinetratest::WriteConstant(record);
    // A float3 gives 3 floats, a float4 gives 4 and an xform 3 + 4 + 3 = 10. The 17 floats take 68
    // bytes, the size that the tree states for the root as well.
    ASSERT_EQ(bytes.size(), (3u + 4u + 10u) * 4u);
    float floats[17];
    memcpy(floats, bytes.data(), sizeof(floats));
    const float expected[17] = {1, 2, 3, 4, 5, 6, 7, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20};
    for (int i = 0; i < 17; ++i)
        EXPECT_EQ(floats[i], expected[i]) << i;

    VectorRecord read;
    // These lanes are filled before the read so that a reader that clears or overwrites them is
    // caught.
    read.position.w = 55.0f;
    read.x.t.w = 66.0f;
    ASSERT_TRUE(kinetratest::ReadConstant<BinaryReadTransfer>(read, bytes, &allocator));
    EXPECT_EQ(read.position.z, 3.0f);
    EXPECT_EQ(read.position.w, 55.0f);  // the fourth lane is not part of the stream
    EXPECT_EQ(read.x.t.w, 66.0f);
    EXPECT_TRUE(SameXform(read.x, record.x));

    // Spelling out the tree pins the stored layout, which the converting readers match against.
    // The xform's 40 bytes are 12 + 16 + 12, so the in-memory fourth lanes are absent from the
    // sizes too.
    EXPECT_EQ(kinetratest::Dump(kinetratest::TreeOf(record)),
              "VectorRecord Base size=68 flags=0x0\n"
              "  float3 position size=12 flags=0x200000\n"
              "    float x size=4 flags=0x200000\n"
              "    float y size=4 flags=0x200000\n"
              "    float z size=4 flags=0x200000\n"
              "  float4 rotation size=16 flags=0x200000\n"
              "    float x size=4 flags=0x200000\n"
              "    float y size=4 flags=0x200000\n"
              "    float z size=4 flags=0x200000\n"
              "    float w size=4 flags=0x200000\n"
              "  xform x size=40 flags=0x0\n"
              "    float3 t size=12 flags=0x200000\n"
              "      float x size=4 flags=0x200000\n"
              "      float y size=4 flags=0x200000\n"
              "      float z size=4 flags=0x200000\n"
              "    float4 q size=16 flags=0x200000\n"
              "      float x size=4 flags=0x200000\n"
              "      float y size=4 flags=0x200000\n"
              "      float z size=4 flags=0x200000\n"
              "      float w size=4 flags=0x200000\n"
              "    float3 s size=12 flags=0x200000\n"
              "      float x size=4 flags=0x200000\n"
              "      float y size=4 flags=0x200000\n"
              "      float z size=4 flags=0x200000\n");
}

// [SECTION] Records round trip
TEST_F(ConstantFixture, SkeletonsAndPosesRoundTripThroughEveryReadKind)
{
    Skeleton* skeleton = SampleSkeleton(allocator);
    SkeletonPose* pose = SamplePose(*skeleton, allocator, 1.0f);
    for (ReadKind kind : kAllReadKinds)
    {
        SCOPED_TRACE(ReadKindName(kind));
        // The record itself is a local and its arrays come from the fixture's allocator, so the
        // offset pointers have to bridge two separate pieces of memory.
        Skeleton readSkeleton;
        ASSERT_TRUE(RoundTrip(*skeleton, readSkeleton, kind, allocator));
        ExpectSameSkeleton(*skeleton, readSkeleton);
        SkeletonPose readPose;
        ASSERT_TRUE(RoundTrip(*pose, readPose, kind, allocator));
        ExpectSamePose(*pose, readPose);
    }
    // 3 nodes and no axes: the axes array stays null, the nodes' axes indices as stored.
    Skeleton* plain = kinetratest::MakeSkeleton({-1, 0, 0}, allocator);
    // An index of 5 has no axes record to refer to, yet the read accepts it: reading a skeleton
    // restores what is stored, and the range check belongs to the validation of a whole avatar.
    plain->m_Node[2].m_AxesId = 5;
    Skeleton read;
    ASSERT_TRUE(RoundTrip(*plain, read, kBinary, allocator));
    EXPECT_TRUE(read.m_AxesArray.IsNull());
    EXPECT_EQ(read.m_Node[2].m_AxesId, 5);
    EXPECT_EQ(read.m_Node[1].m_AxesId, -1);

    // The node and axes counts do not appear as fields, because the size inside the arrays carries
    // them. An axes record takes 16 + 16 + 12 + 24 + 4 + 4 = 76 bytes.
    EXPECT_EQ(kinetratest::Dump(kinetratest::TreeOf(*skeleton)),
              "Skeleton Base size=-1 flags=0x0\n"
              "  vector m_Node size=-1 flags=0x0\n"
              "    Array Array size=-1 array flags=0x0\n"
              "      int size size=4 flags=0x0\n"
              "      Node data size=8 flags=0x0\n"
              "        int m_ParentId size=4 flags=0x0\n"
              "        int m_AxesId size=4 flags=0x0\n"
              "  vector m_ID size=-1 flags=0x0\n"
              "    Array Array size=-1 array flags=0x0\n"
              "      int size size=4 flags=0x0\n"
              "      unsigned int data size=4 flags=0x0\n"
              "  vector m_AxesArray size=-1 flags=0x0\n"
              "    Array Array size=-1 array flags=0x0\n"
              "      int size size=4 flags=0x0\n"
              "      Axes data size=76 flags=0x0\n"
              "        float4 m_PreQ size=16 flags=0x200000\n"
              "          float x size=4 flags=0x200000\n"
              "          float y size=4 flags=0x200000\n"
              "          float z size=4 flags=0x200000\n"
              "          float w size=4 flags=0x200000\n"
              "        float4 m_PostQ size=16 flags=0x200000\n"
              "          float x size=4 flags=0x200000\n"
              "          float y size=4 flags=0x200000\n"
              "          float z size=4 flags=0x200000\n"
              "          float w size=4 flags=0x200000\n"
              "        float3 m_Sgn size=12 flags=0x200000\n"
              "          float x size=4 flags=0x200000\n"
              "          float y size=4 flags=0x200000\n"
              "          float z size=4 flags=0x200000\n"
              "        Limit m_Limit size=24 flags=0x0\n"
              "          float3 m_Min size=12 flags=0x200000\n"
              "            float x size=4 flags=0x200000\n"
              "            float y size=4 flags=0x200000\n"
              "            float z size=4 flags=0x200000\n"
              "          float3 m_Max size=12 flags=0x200000\n"
              "            float x size=4 flags=0x200000\n"
              "            float y size=4 flags=0x200000\n"
              "            float z size=4 flags=0x200000\n"
              "        float m_Length size=4 flags=0x0\n"
              "        unsigned int m_Type size=4 flags=0x0\n");
    // The pose count is likewise carried by the size of the array alone.
    EXPECT_EQ(kinetratest::Dump(kinetratest::TreeOf(*pose)),
              "SkeletonPose Base size=-1 flags=0x0\n"
              "  vector m_X size=-1 flags=0x0\n"
              "    Array Array size=-1 array flags=0x0\n"
              "      int size size=4 flags=0x0\n"
              "      xform data size=40 flags=0x0\n"
              "        float3 t size=12 flags=0x200000\n"
              "          float x size=4 flags=0x200000\n"
              "          float y size=4 flags=0x200000\n"
              "          float z size=4 flags=0x200000\n"
              "        float4 q size=16 flags=0x200000\n"
              "          float x size=4 flags=0x200000\n"
              "          float y size=4 flags=0x200000\n"
              "          float z size=4 flags=0x200000\n"
              "          float w size=4 flags=0x200000\n"
              "        float3 s size=12 flags=0x200000\n"
              "          float x size=4 flags=0x200000\n"
              "          float y size=4 flags=0x200000\n"
              "          float z size=4 flags=0x200000\n");
}

TEST_F(ConstantFixture, HumansRoundTripThroughEveryReadKind)
{
    Human* human = SampleHuman(allocator);
    for (ReadKind kind : kAllReadKinds)
    {
        SCOPED_TRACE(ReadKindName(kind));
        Human read;
        ASSERT_TRUE(RoundTrip(*human, read, kind, allocator));
        // The nested records are reached through the offset pointers of both humans, so these
        // checks also cover the linking done by the read.
        ExpectSameSkeleton(*human->m_Skeleton, *read.m_Skeleton);
        ExpectSamePose(*human->m_SkeletonPose, *read.m_SkeletonPose);
        EXPECT_EQ(read.m_LeftHand->m_HandBoneIndex[14], 3);
        EXPECT_EQ(read.m_RightHand->m_HandBoneIndex[14], -1);
        ASSERT_EQ(read.m_HandlesCount, 1u);
        EXPECT_EQ(read.m_Handles[0].m_ID, 77u);
        // This field was not set in the sample. Its default must come back through the stream
        // unchanged.
        EXPECT_EQ(read.m_Handles[0].m_ParentHumanIndex, 0xFFFFFFFFu);
        ASSERT_EQ(read.m_ColliderCount, 2u);
        EXPECT_EQ(read.m_ColliderArray[1].m_MaxLimitZ, 0.75f);
        EXPECT_EQ(read.m_ColliderArray[1].m_YMotionType, 2u);
        EXPECT_EQ(read.m_ColliderArray[0].m_Type, 1u);
        // The fixed arrays hold plain numbers without gaps, so comparing their bytes compares all
        // elements, including the bones marked -1.
        EXPECT_EQ(memcmp(read.m_HumanBoneIndex, human->m_HumanBoneIndex, sizeof(read.m_HumanBoneIndex)), 0);
        EXPECT_EQ(memcmp(read.m_HumanBoneMass, human->m_HumanBoneMass, sizeof(read.m_HumanBoneMass)), 0);
        EXPECT_EQ(read.m_ColliderIndex[0], 1);
        EXPECT_EQ(read.m_Scale, 1.5f);
        EXPECT_EQ(read.m_FeetSpacing, 0.125f);
        EXPECT_TRUE(read.m_HasLeftHand);
        EXPECT_FALSE(read.m_HasRightHand);
        EXPECT_TRUE(read.m_HasTDoF);
    }
    const TypeTree tree = kinetratest::TreeOf(*human);
    // The version sits on the root node of the tree. Reading a tree with version 1 is what brings
    // in the upper chest, so the two must be kept in step when the stored form changes.
    EXPECT_EQ(tree.Root().GetNode().version, 2);
    // Field order matters to the direct readers, which do not look names up. A reordered or
    // renamed field has to show here as a deliberate change.
    EXPECT_EQ(kinetratest::TopLevelFields(tree),
              "xform m_RootX\n"
              "OffsetPtr m_Skeleton\n"
              "OffsetPtr m_SkeletonPose\n"
              "OffsetPtr m_LeftHand\n"
              "OffsetPtr m_RightHand\n"
              "vector m_Handles\n"
              "vector m_ColliderArray\n"
              "staticvector m_HumanBoneIndex\n"
              "staticvector m_HumanBoneMass\n"
              "staticvector m_ColliderIndex\n"
              "float m_Scale\n"
              "float m_ArmTwist\n"
              "float m_ForeArmTwist\n"
              "float m_UpperLegTwist\n"
              "float m_LegTwist\n"
              "float m_ArmStretch\n"
              "float m_LegStretch\n"
              "float m_FeetSpacing\n"
              "bool m_HasLeftHand\n"
              "bool m_HasRightHand\n"
              "bool m_HasTDoF\n");
    // The pointer nodes and a hand, by hand.
    const std::string dump = kinetratest::Dump(tree);
    // A pointer is stored in place: its node holds the full target under the name data, and no
    // address or offset is written.
    EXPECT_NE(dump.find("  OffsetPtr m_Skeleton size=-1 flags=0x0\n    Skeleton data size=-1 flags=0x0\n"), std::string::npos);
    EXPECT_NE(dump.find("  OffsetPtr m_LeftHand size=-1 flags=0x0\n"
                        "    Hand data size=-1 flags=0x0\n"
                        "      staticvector m_HandBoneIndex size=-1 flags=0x0\n"
                        "        Array Array size=-1 array flags=0x0\n"
                        "          int size size=4 flags=0x0\n"
                        "          int data size=4 flags=0x0\n"),
              std::string::npos);
    EXPECT_NE(dump.find("  bool m_HasTDoF size=1 flags=0x4000\n"), std::string::npos);
    // Bytes: the record ends padded to 4.
    EXPECT_EQ(kinetratest::WriteConstant(*human).size() % 4, 0u);
}

TEST_F(ConstantFixture, AvatarsRoundTripThroughEveryReadKind)
{
    // The two flavours fill different index arrays: the humanoid has human indices and their
    // reverse, the generic avatar has root-motion indices.
    for (bool humanoid : {false, true})
    {
        AvatarConstant* avatar = SampleAvatar(allocator, humanoid);
        ASSERT_NE(avatar, nullptr);
        for (ReadKind kind : kAllReadKinds)
        {
            SCOPED_TRACE(testing::Message() << ReadKindName(kind) << (humanoid ? ", humanoid" : ", generic"));
            AvatarConstant read;
            ASSERT_TRUE(RoundTrip(*avatar, read, kind, allocator));
            // A record that was read must meet the same rules as a built one. This ties reading
            // and validating together for each kind of reader.
            EXPECT_TRUE(ValidateAvatarConstant(read));
            ExpectSameSkeleton(*avatar->m_AvatarSkeleton, *read.m_AvatarSkeleton);
            ExpectSamePose(*avatar->m_AvatarSkeletonPose, *read.m_AvatarSkeletonPose);
            ExpectSamePose(*avatar->m_DefaultPose, *read.m_DefaultPose);
            ASSERT_EQ(read.m_SkeletonNameIDCount, 2u);
            EXPECT_EQ(read.m_SkeletonNameIDArray[1], 0xABCDu);
            // The generic avatar's null human is written as a complete default one, and the result
            // must still not count as humanoid.
            EXPECT_EQ(read.IsHuman(), humanoid);
            ASSERT_EQ(read.m_HumanSkeletonIndexCount, avatar->m_HumanSkeletonIndexCount);
            // For a generic avatar the count is zero and the loop does not run. The count check
            // before it is then the actual test.
            for (uint32_t i = 0; i < read.m_HumanSkeletonIndexCount; ++i)
                EXPECT_EQ(read.m_HumanSkeletonIndexArray[i], avatar->m_HumanSkeletonIndexArray[i]);
            ASSERT_EQ(read.m_HumanSkeletonReverseIndexCount, avatar->m_HumanSkeletonReverseIndexCount);
            for (uint32_t i = 0; i < read.m_HumanSkeletonReverseIndexCount; ++i)
                EXPECT_EQ(read.m_HumanSkeletonReverseIndexArray[i], avatar->m_HumanSkeletonReverseIndexArray[i]);
            EXPECT_EQ(read.m_RootMotionBoneIndex, avatar->m_RootMotionBoneIndex);
            EXPECT_TRUE(SameXform(read.m_RootMotionBoneX, avatar->m_RootMotionBoneX));
            ExpectSameSkeleton(*avatar->m_RootMotionSkeleton, *read.m_RootMotionSkeleton);
            ASSERT_EQ(read.m_RootMotionSkeletonIndexCount, avatar->m_RootMotionSkeletonIndexCount);
            for (uint32_t i = 0; i < read.m_RootMotionSkeletonIndexCount; ++i)
                EXPECT_EQ(read.m_RootMotionSkeletonIndexArray[i], avatar->m_RootMotionSkeletonIndexArray[i]);
        }
    }
    AvatarConstant* avatar = SampleAvatar(allocator, false);
    const TypeTree tree = kinetratest::TreeOf(*avatar);
    // An avatar's version is counted apart from that of the human stored inside it, which stands
    // at 2.
    EXPECT_EQ(tree.Root().GetNode().version, 3);
    EXPECT_EQ(kinetratest::TopLevelFields(tree),
              "OffsetPtr m_AvatarSkeleton\n"
              "OffsetPtr m_AvatarSkeletonPose\n"
              "OffsetPtr m_DefaultPose\n"
              "vector m_SkeletonNameIDArray\n"
              "OffsetPtr m_Human\n"
              "vector m_HumanSkeletonIndexArray\n"
              "vector m_HumanSkeletonReverseIndexArray\n"
              "int m_RootMotionBoneIndex\n"
              "xform m_RootMotionBoneX\n"
              "OffsetPtr m_RootMotionSkeleton\n"
              "OffsetPtr m_RootMotionSkeletonPose\n"
              "vector m_RootMotionSkeletonIndexArray\n");
    const std::string dump = kinetratest::Dump(tree);
    // This avatar has no human, but its tree still describes the full Human type. The layout thus
    // does not depend on whether the pointer is set.
    EXPECT_NE(dump.find("  OffsetPtr m_Human size=-1 flags=0x8000\n    Human data size=-1 version=2 flags=0x8000\n"),
              std::string::npos);
    EXPECT_NE(dump.find("  vector m_RootMotionSkeletonIndexArray size=-1 flags=0x4000\n"), std::string::npos);
}

// [SECTION] Null pointers
TEST_F(ConstantFixture, ANullPointerWritesACompleteDefaultTarget)
{
    // Builds by hand what a null pointer should be written as: four empty or default targets
    // linked to an otherwise default human.
    Human withSkeleton;
    withSkeleton.m_Skeleton.Set(CreateSkeleton(0, 0, allocator));
    withSkeleton.m_SkeletonPose.Set(NewConstant<SkeletonPose>(allocator));
    withSkeleton.m_LeftHand.Set(NewConstant<Hand>(allocator));
    withSkeleton.m_RightHand.Set(NewConstant<Hand>(allocator));
    const dynamic_array<uint8_t> expected = kinetratest::WriteConstant(withSkeleton);

    Human bare;  // every pointer null
    EXPECT_TRUE(SameBytes(kinetratest::WriteConstant(bare), expected));  // without allocator: written, not linked
    EXPECT_TRUE(bare.m_Skeleton.IsNull());
    // Writing with an allocator can change the object being written, since the default targets are
    // created there and linked. The bytes are the same as without one.
    EXPECT_TRUE(SameBytes(kinetratest::WriteConstant(bare, &allocator), expected));
    ASSERT_FALSE(bare.m_Skeleton.IsNull());  // with one: linked too
    EXPECT_EQ(bare.m_Skeleton->m_Count, 0u);
    EXPECT_EQ(bare.m_LeftHand->m_HandBoneIndex[0], -1);
}

// [SECTION] Older versions
namespace
{
    // Stands in for a human of version 1 with two fields. It reports the name Human, so a
    // converting read accepts its tree, and the fields that it lacks keep their defaults in the
    // target.
    struct StoredHumanV1
    {
        dynamic_array<int32_t> bones;
        float scale = 2.0f;
        static const char* GetTypeString() { return "Human"; }
        template<class T>
        void Transfer(T& transfer)
        {
            // The version ends up in the type tree, where the reading side finds it and chooses
            // the upgrade.
            transfer.SetVersion(1);
            transfer.TransferWithTypeString(bones, "m_HumanBoneIndex", "staticvector");
            transfer.Transfer(scale, "m_Scale");
        }
    };

    // The missing bone array is the point of this record: the version asks for the upgrade, but
    // there is nothing stored that could be shifted.
    struct StoredHumanWithoutBones
    {
        float scale = 3.0f;
        static const char* GetTypeString() { return "Human"; }
        template<class T>
        void Transfer(T& transfer)
        {
            transfer.SetVersion(1);
            transfer.Transfer(scale, "m_Scale");
        }
    };

    // Goes through the converting reader, since a direct read follows the current field list and
    // would misread a record with fewer fields.
    template<class Stored>
    bool ReadStored(Stored& stored, Human& human, memory::Allocator& allocator)
    {
        dynamic_array<uint8_t> bytes = kinetratest::WriteConstant(stored);
        return kinetratest::ReadConverting(human, kinetratest::TreeOf(stored), bytes, &allocator);
    }
}

TEST_F(ConstantFixture, AVersionOneHumanGainsTheUpperChestAsAnAbsentBone)
{
    StoredHumanV1 stored;
    // Version 1 data has 24 bones, one less than the present capacity. The values 100 to 123 are
    // distinct, so the place of the gap can be seen.
    for (int i = 0; i < 24; ++i)
        stored.bones.push_back(100 + i);
    Human human;
    ASSERT_TRUE(ReadStored(stored, human, allocator));
    // Slots 0 to 8 keep 100 to 108, slot 9 becomes -1, and the rest move up by one: slot 10 holds
    // 109 and slot 24 holds 123.
    for (int i = 0; i < 25; ++i)
        EXPECT_EQ(human.m_HumanBoneIndex[i], i < 9 ? 100 + i : i == 9 ? -1 : 100 + i - 1) << i;
    EXPECT_EQ(human.m_Scale, 2.0f);

    // 25 stored bones are read as they are, in any version; so is a stream without bones.
    stored.bones.push_back(124);
    Human full;
    ASSERT_TRUE(ReadStored(stored, full, allocator));
    // The stored count decides, not just the version: with 25 elements slot 9 holds 109 and
    // nothing is shifted. A second shift would lose the last bone.
    for (int i = 0; i < 25; ++i)
        EXPECT_EQ(full.m_HumanBoneIndex[i], 100 + i) << i;
    StoredHumanWithoutBones noBones;
    Human defaults;
    // The two values sit at the slot where the gap would open. A shift run by mistake would put -1
    // into slot 9 and move 55 to slot 10.
    defaults.m_HumanBoneIndex[9] = 55;
    defaults.m_HumanBoneIndex[10] = 66;
    ASSERT_TRUE(ReadStored(noBones, defaults, allocator));
    EXPECT_EQ(defaults.m_HumanBoneIndex[9], 55);
    EXPECT_EQ(defaults.m_HumanBoneIndex[10], 66);
}

namespace
{
    // An avatar as version 1 or 2 stored it (field names as they were).
    struct StoredAvatar
    {
        // Version and naming are separate settings, so the renamed fields and the version upgrades
        // can be exercised apart from each other.
        int version = 1;
        bool oldNames = true;
        OffsetPtr<Skeleton> skeleton;
        OffsetPtr<SkeletonPose> pose;
        OffsetPtr<Human> human;
        dynamic_array<int32_t> humanIndices;
        int32_t rootMotionBone = -1;

        static const char* GetTypeString() { return "AvatarConstant"; }
        template<class T>
        void Transfer(T& transfer)
        {
            transfer.SetVersion(version);
            transfer.Transfer(skeleton, oldNames ? "m_Skeleton" : "m_AvatarSkeleton");
            transfer.Transfer(pose, oldNames ? "m_SkeletonPose" : "m_AvatarSkeletonPose");
            // A null pointer would be written as a default human, so the fields are left out
            // altogether. The stream then looks like one that has no human at all.
            if (!human.IsNull())
            {
                transfer.Transfer(human, "m_Human");
                transfer.Transfer(humanIndices, "m_HumanSkeletonIndexArray");
            }
            transfer.Transfer(rootMotionBone, "m_RootMotionBoneIndex");
        }
    };

    // The stored record and the current constant share the type name and differ in fields, so this
    // too needs the tree and the converting reader.
    bool ReadStoredAvatar(StoredAvatar& stored, AvatarConstant& avatar, memory::Allocator& allocator)
    {
        dynamic_array<uint8_t> bytes = kinetratest::WriteConstant(stored);
        return kinetratest::ReadConverting(avatar, kinetratest::TreeOf(stored), bytes, &allocator);
    }
}

TEST_F(ConstantFixture, AVersionOneAvatarWithARootMotionBoneGainsACopiedRootMotionSkeleton)
{
    StoredAvatar stored;
    Skeleton* four = kinetratest::MakeSkeleton({-1, 0, 1, 1}, allocator, 1);
    stored.skeleton.Set(four);
    stored.pose.Set(SamplePose(*four, allocator, 3.0f));
    // An index of zero or more is what asks for the upgrade. Version 1 has the bone index but no
    // root-motion skeleton of its own.
    stored.rootMotionBone = 2;

    AvatarConstant avatar;
    ASSERT_TRUE(ReadStoredAvatar(stored, avatar, allocator));
    ASSERT_FALSE(avatar.m_AvatarSkeleton.IsNull());  // read under its former name
    ExpectSameSkeleton(*four, *avatar.m_AvatarSkeleton);
    ExpectSamePose(*stored.pose, *avatar.m_AvatarSkeletonPose);
    ASSERT_FALSE(avatar.m_RootMotionSkeleton.IsNull());
    ExpectSameSkeleton(*four, *avatar.m_RootMotionSkeleton);
    // The content is equal but the skeletons are separate objects, so a later change to one does
    // not show in the other.
    EXPECT_NE(avatar.m_RootMotionSkeleton.Get(), avatar.m_AvatarSkeleton.Get());
    ExpectSamePose(*stored.pose, *avatar.m_RootMotionSkeletonPose);
    // The root-motion skeleton is a copy of the whole avatar skeleton, so its nodes map to
    // themselves: 0, 1, 2, 3.
    ASSERT_EQ(avatar.m_RootMotionSkeletonIndexCount, 4u);
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_EQ(avatar.m_RootMotionSkeletonIndexArray[(uint32_t)i], i);
    EXPECT_TRUE(ValidateAvatarConstant(avatar));

    // With -1 there is no root-motion bone, and the upgrade leaves both the skeleton and the index
    // array empty.
    stored.rootMotionBone = -1;
    AvatarConstant withoutBone;
    ASSERT_TRUE(ReadStoredAvatar(stored, withoutBone, allocator));
    EXPECT_TRUE(withoutBone.m_RootMotionSkeleton.IsNull());
    EXPECT_EQ(withoutBone.m_RootMotionSkeletonIndexCount, 0u);
}

TEST_F(ConstantFixture, AVersionTwoHumanoidAvatarGainsItsReverseIndexArray)
{
    // The same stored data is read under both versions, so the difference in the result comes from
    // the version alone.
    for (int version : {2, 3})
    {
        SCOPED_TRACE(version);
        StoredAvatar stored;
        stored.version = version;
        stored.oldNames = false;
        Skeleton* skeleton = kinetratest::MakeSkeleton({-1, 0, 1, 2, 3}, allocator);
        stored.skeleton.Set(skeleton);
        stored.pose.Set(CreateSkeletonPose(*skeleton, allocator));
        Human* human = SampleHuman(allocator);
        stored.human.Set(human);
        // One entry per node of the four-node human: node 0 maps to avatar node 4, node 1 to none,
        // node 2 to avatar node 0 and node 3 to avatar node 2.
        for (int32_t index : {4, -1, 0, 2})
            stored.humanIndices.push_back(index);

        AvatarConstant avatar;
        ASSERT_TRUE(ReadStoredAvatar(stored, avatar, allocator));
        ASSERT_TRUE(avatar.IsHuman());
        if (version == 2)
        {
            ASSERT_EQ(avatar.m_HumanSkeletonReverseIndexCount, 5u);
            // The reverse array has one entry per avatar node. From 4, -1, 0, 2 it follows that
            // avatar node 4 belongs to human node 0, avatar node 0 to human node 2 and avatar node
            // 2 to human node 3. Avatar nodes 1 and 3 have no counterpart and get -1.
            const int32_t expected[5] = {2, -1, 3, -1, 0};
            for (uint32_t i = 0; i < 5; ++i)
                EXPECT_EQ(avatar.m_HumanSkeletonReverseIndexArray[i], expected[i]) << i;
            EXPECT_TRUE(ValidateAvatarConstant(avatar));
        }
        else
            EXPECT_EQ(avatar.m_HumanSkeletonReverseIndexCount, 0u);  // version 3 keeps what is stored
    }
}

// [SECTION] Refusals
namespace
{
    dynamic_array<uint8_t> WriteAsset(AvatarConstant* avatar, memory::ChainedAllocator& allocator)
    {
        AvatarAsset asset{&allocator, avatar, 0};
        return kinetratest::WriteConstant(asset);
    }

    // Overwrites four bytes in the machine's own order, so it suits unswapped streams. The bounds
    // check returns before the copy, which leaves the data unchanged if the offset is too large.
    void PutInt(dynamic_array<uint8_t>& bytes, size_t at, int32_t value)
    {
        ASSERT_LE(at + 4, bytes.size());
        memcpy(bytes.data() + at, &value, 4);
    }
}

TEST_F(ConstantFixture, MalformedAvatarsAreRefusedWhole)
{
    // A generic avatar's stream starts: m_AvatarSize, node count, 5 nodes (parent, axes),
    // identifier count, 5 identifiers, axes count, ...
    const size_t kNodes = 8;
    // The nodes begin at byte 8, after the size field and the node count. Five nodes of two
    // integers take 40 bytes, so the identifier count is at byte 48.
    const size_t kIdCount = kNodes + 5 * 8;
    // A case breaks either the constant before it is written or the bytes afterwards. The first
    // way suits wrong values; the second suits counts that the writer itself would not produce.
    struct Case
    {
        const char* name;
        void (*breakAvatar)(AvatarConstant&);
        void (*breakBytes)(dynamic_array<uint8_t>&);
        const char* message;
    };
    const Case cases[] = {
        {"identifier count differs", nullptr, [](dynamic_array<uint8_t>& b) { PutInt(b, kIdCount, 4); },
         "A skeleton stores 5 nodes and 4 node identifiers; it is refused"},
        {"parent after its child", [](AvatarConstant& a) { a.m_AvatarSkeleton->m_Node[2].m_ParentId = 2; }, nullptr,
         "The avatar constant is refused: a node's parent does not come before it"},
        {"axes index 7 of 1", [](AvatarConstant& a) { a.m_AvatarSkeleton->m_Node[3].m_AxesId = 7; }, nullptr,
         "The avatar constant is refused: a node's axes index is outside the axes array"},
        {"a huge count", nullptr,
         [](dynamic_array<uint8_t>& b) {
             // The stream is cut to 100 bytes while the node count claims 0x40000000 nodes. At 8
             // bytes per node that would be 8 GiB, so the count has to be checked against the
             // remaining data before memory is requested.
             b.resize_without_fill(100, true);
             PutInt(b, 4, 0x40000000);
         },
         "The avatar constant is refused: its data is corrupted"},
        {"human index beyond the avatar skeleton", [](AvatarConstant& a) { a.m_HumanSkeletonIndexArray[1] = 5; }, nullptr,
         "The avatar constant is refused: the human skeleton index array does not fit the skeletons"},
        {"root-motion bone beyond the avatar skeleton", [](AvatarConstant& a) { a.m_RootMotionBoneIndex = 5; }, nullptr,
         "The avatar constant is refused: the root-motion bone is not a node of the avatar skeleton"},
        {"pose shorter than its skeleton", [](AvatarConstant& a) { a.m_DefaultPose->m_Count = 4; }, nullptr,
         "The avatar constant is refused: an avatar pose does not fit the avatar skeleton"},
    };
    for (const Case& c : cases)
    {
        // Both readers must refuse the data with the same message, so the checks cannot live in
        // just one of them.
        for (bool converting : {false, true})
        {
            SCOPED_TRACE(testing::Message() << c.name << (converting ? ", converting" : ", binary"));
            // The sample is chosen by the case's name: a name containing "human" gets the humanoid
            // avatar, whose human index array the case writes to. Renaming a case can therefore
            // change what it tests.
            const bool humanoid = strstr(c.name, "human") != nullptr;
            AvatarConstant* avatar = SampleAvatar(allocator, humanoid);
            ASSERT_NE(avatar, nullptr);
            if (c.breakAvatar != nullptr)
                c.breakAvatar(*avatar);
            AvatarAsset written{&allocator, avatar, 0};
            // The tree is taken from the intact record, so when the bytes are altered afterwards,
            // the description of the layout is still correct.
            const TypeTree tree = kinetratest::TreeOf(written);
            dynamic_array<uint8_t> bytes = WriteAsset(avatar, allocator);
            if (c.breakBytes != nullptr)
                c.breakBytes(bytes);

            // The read gets its own allocator through the asset record, which is why the read
            // calls below pass null for theirs.
            memory::ChainedAllocator readAllocator(memory::ChainedAllocator::kDefaultBlockSize, kMemTest);
            AvatarAsset read{&readAllocator, nullptr, 0};
            // Created anew for each read, so the count below covers this one read and not the
            // cases before it.
            LogCapture capture;
            if (converting)
                kinetratest::ReadConverting(read, tree, bytes, nullptr);
            else
                kinetratest::ReadConstant<BinaryReadTransfer>(read, bytes, nullptr);
            // A partly read avatar must not become visible, even when the error is found deep
            // inside the record.
            EXPECT_EQ(read.avatar, nullptr);
            // The message is expected exactly once. When it is missing, the last captured entry is
            // printed to show what was reported instead.
            EXPECT_EQ(capture.Count(c.message), 1) << (capture.entries.empty() ? "" : capture.entries.back().message);
        }
    }
}

TEST_F(ConstantFixture, TheAvatarBlobReservesItsStoredSizeAtMostTheBytesLeft)
{
    AvatarConstant* avatar = SampleAvatar(allocator, true);
    AvatarAsset written{&allocator, avatar, 5000};
    dynamic_array<uint8_t> bytes = kinetratest::WriteConstant(written);
    // The three sizes stand for no reservation, an ordinary one and one far beyond the stream. The
    // last must not turn into an allocation of about 2 GiB.
    for (uint32_t stored : {0u, 900u, 0x7FFFFFF0u})
    {
        SCOPED_TRACE(stored);
        // The size field is at the very start of the stream, so the same bytes can be reused with
        // another size each time.
        PutInt(bytes, 0, (int32_t)stored);
        memory::ChainedAllocator readAllocator(memory::ChainedAllocator::kDefaultBlockSize, kMemTest);
        AvatarAsset read{&readAllocator, nullptr, 0};
        ASSERT_TRUE(kinetratest::ReadConstant<BinaryReadTransfer>(read, bytes, nullptr));
        ASSERT_NE(read.avatar, nullptr);
        // The field keeps the stored number even where the reservation was limited to less.
        EXPECT_EQ(read.size, stored);
        EXPECT_TRUE(read.avatar->IsHuman());
        const uint64_t reserved = readAllocator.GetFirstBlock()->payloadSize;
        // The limit is the number of bytes after the four-byte size field. So 0x7FFFFFF0 reserves
        // bytes.size() - 4, while 900 is used as it is unless fewer bytes remain.
        if (stored == 0)
            EXPECT_EQ(reserved, 4096u);  // nothing reserved: the first record opens a normal block
        else
            EXPECT_EQ(reserved, stored < bytes.size() - 4 ? stored : bytes.size() - 4);
        // The avatar lies in the first block.
        const uint8_t* p = reinterpret_cast<const uint8_t*>(read.avatar);
        EXPECT_TRUE(p >= readAllocator.GetFirstBlock()->payload && p < readAllocator.GetFirstBlock()->payload + reserved);
    }

    // A writer without a constant writes a default one and keeps it.
    memory::ChainedAllocator writeAllocator(memory::ChainedAllocator::kDefaultBlockSize, kMemTest);
    // The size of 64 is used for the reservation when writing as well, which is why the first
    // block below has a payload of exactly 64 bytes.
    AvatarAsset empty{&writeAllocator, nullptr, 64};
    dynamic_array<uint8_t> defaults = kinetratest::WriteConstant(empty);
    ASSERT_NE(empty.avatar, nullptr);
    EXPECT_EQ(empty.avatar->m_RootMotionBoneIndex, -1);
    // The writer also links the default targets into the constant that it created, as a null
    // pointer is written with an allocator at hand.
    EXPECT_FALSE(empty.avatar->m_AvatarSkeleton.IsNull());
    EXPECT_EQ(writeAllocator.GetFirstBlock()->payloadSize, 64u);
    memory::ChainedAllocator readBack(memory::ChainedAllocator::kDefaultBlockSize, kMemTest);
    AvatarAsset read{&readBack, nullptr, 0};
    ASSERT_TRUE(kinetratest::ReadConstant<BinaryReadTransfer>(read, defaults, nullptr));
    ASSERT_NE(read.avatar, nullptr);
    // The default human in the stream has an empty skeleton, and an avatar read from it counts as
    // generic.
    EXPECT_FALSE(read.avatar->IsHuman());
}

// An avatar asset as stored: the blob, then the asset's other fields (here one array), so
// that the stream holds at least the blob's in-memory size behind the size field.
struct AvatarAssetWithTail
{
    memory::ChainedAllocator* allocator;
    AvatarConstant* avatar = nullptr;
    uint32_t size = 0;
    // The tail allocates under the test label and the blob under the animation label, so the
    // tail's storage stays out of the count taken below.
    dynamic_array<int32_t> tail{kMemTest};

    static const char* GetTypeString() { return "Avatar"; }
    template<class T>
    void Transfer(T& transfer)
    {
        // The blob precedes the tail, so the tail's bytes still lie ahead when the reservation is
        // limited to what is left in the stream.
        TransferAvatarConstantBlob(transfer, *allocator, avatar, size);
        transfer.Transfer(tail, "m_Tail");
    }
};

TEST_F(ConstantFixture, ABlobWithACorrectSizeFieldCostsOneMemoryManagerAllocation)
{
    AvatarConstant* avatar = SampleAvatar(allocator, true);
    // The size the blob takes: one read into a single default block, measured.
    AvatarAsset unsized{&allocator, avatar, 0};
    // The size is written as zero here, so the measuring read works in a block of default size and
    // is not influenced by a reservation.
    const dynamic_array<uint8_t> probe = kinetratest::WriteConstant(unsized);
    memory::ChainedAllocator measure(memory::ChainedAllocator::kDefaultBlockSize, kMemTest);
    AvatarAsset measured{&measure, nullptr, 0};
    ASSERT_TRUE(kinetratest::ReadConstant<BinaryReadTransfer>(measured, probe, nullptr));
    ASSERT_EQ(measure.GetFirstBlock()->next, nullptr) << "the sample must fit one default block to be measured";
    // The distance from the block's start to the cursor includes alignment padding between the
    // records, which a plain sum of the record sizes would miss.
    const uint32_t size = (uint32_t)(measure.GetCursor() - measure.GetFirstBlock()->payload);

    AvatarAssetWithTail sized{&allocator, avatar, size};
    // The tail adds four bytes for each byte of the blob, so more than the blob's size is left in
    // the stream and the limit does not cut the reservation.
    sized.tail.resize(size, 7);
    const dynamic_array<uint8_t> bytes = kinetratest::WriteConstant(sized);
    memory::ChainedAllocator readAllocator(memory::ChainedAllocator::kDefaultBlockSize, kMemAnimation);
    AvatarAssetWithTail read{&readAllocator, nullptr, 0};
    read.tail.reserve(size);  // the tail's own storage is not what is counted
    BaseAllocator* manager = GetMemoryManager().GetAllocatorForLabel(kMemAnimation);
    // Taken after the tail's storage is reserved and before the read, so the difference covers the
    // read alone.
    const int before = manager->GetAllocationCount();
    ASSERT_TRUE(kinetratest::ReadConstant<BinaryReadTransfer>(read, bytes, nullptr));
    EXPECT_EQ(manager->GetAllocationCount() - before, 1);
    ASSERT_NE(read.avatar, nullptr);
    EXPECT_TRUE(read.avatar->IsHuman());
    EXPECT_EQ(read.size, size);
    // The block has exactly the measured size and no successor, so the reservation was neither too
    // small nor rounded up.
    EXPECT_EQ(readAllocator.GetFirstBlock()->payloadSize, size);
    EXPECT_EQ(readAllocator.GetFirstBlock()->next, nullptr);
    EXPECT_EQ(read.tail.size(), size);
    // The reset gives the block back, and the manager's count returns to where it was before the
    // read.
    readAllocator.Reset();
    EXPECT_EQ(manager->GetAllocationCount(), before);
}

// [SECTION] Run-time construction
TEST_F(ConstantFixture, TheBuilderMakesTheIndexArraysOfItsKind)
{
    AvatarConstant* humanoid = SampleAvatar(allocator, true);
    ASSERT_NE(humanoid, nullptr);
    // Human nodes 100..103 (node 3 is 102 again) into avatar nodes 100..104.
    ASSERT_EQ(humanoid->m_HumanSkeletonIndexCount, 4u);
    // Nodes are matched by identifier. Human nodes 2 and 3 both carry 102, so both map to avatar
    // node 2.
    const int32_t indices[4] = {0, 1, 2, 2};
    for (uint32_t i = 0; i < 4; ++i)
        EXPECT_EQ(humanoid->m_HumanSkeletonIndexArray[i], indices[i]);
    ASSERT_EQ(humanoid->m_HumanSkeletonReverseIndexCount, 5u);
    // Two human nodes claim avatar node 2, and the later one, node 3, is kept. The identifiers 103
    // and 104 have no human node, which leaves -1 for avatar nodes 3 and 4.
    const int32_t reverse[5] = {0, 1, 3, -1, -1};
    for (uint32_t i = 0; i < 5; ++i)
        EXPECT_EQ(humanoid->m_HumanSkeletonReverseIndexArray[i], reverse[i]);
    EXPECT_EQ(humanoid->m_RootMotionSkeletonIndexCount, 0u);

    AvatarConstant* generic = SampleAvatar(allocator, false);
    EXPECT_EQ(generic->m_HumanSkeletonIndexCount, 0u);
    // The root-motion skeleton's identifiers 100 and 101 match the first two avatar nodes, so its
    // indices are 0 and 1.
    ASSERT_EQ(generic->m_RootMotionSkeletonIndexCount, 2u);
    EXPECT_EQ(generic->m_RootMotionSkeletonIndexArray[0], 0);
    EXPECT_EQ(generic->m_RootMotionSkeletonIndexArray[1], 1);
    EXPECT_EQ(generic->m_RootMotionBoneIndex, 1);

    // Parts that do not fit are refused, and nothing of the builder's is left behind.
    memory::KinetraAllocator heap(kMemTest);
    AvatarConstantParts parts;
    // Poses, human and root-motion skeleton stay null, so the case also shows that the builder
    // accepts an avatar made from a skeleton alone.
    parts.skeleton = kinetratest::MakeSkeleton({-1, 0}, heap);
    // The skeleton has nodes 0 and 1, so 2 is the first index outside it.
    parts.rootMotionBoneIndex = 2;
    {
        LogCapture capture;
        EXPECT_EQ(CreateAvatarConstant(parts, heap), nullptr);
        EXPECT_EQ(capture.Count("An avatar constant cannot be built: the root-motion bone is not a node of the avatar skeleton"), 1);
    }
    // The same skeleton is used again: a refused build leaves the parts with the caller, intact.
    parts.rootMotionBoneIndex = 1;
    AvatarConstant* built = CreateAvatarConstant(parts, heap);
    ASSERT_NE(built, nullptr);
    // Destroying the avatar does not free the parts that were handed to the builder, so the
    // skeleton is destroyed separately. The avatar goes first, while its skeleton still exists.
    DestroyAvatarConstant(built, heap);
    DestroySkeleton(parts.skeleton, heap);
}

// [SECTION] Evaluation memory
TEST(KinetraAvatarMemory, AFreshMemoryCopiesByteForByteIntoABlockOfSixteens)
{
    alignas(16) uint8_t storage[sizeof(AvatarEvaluationMemory)];
    // Clearing the storage gives defined values to bytes that the constructor does not set, such
    // as padding, before the whole object is compared byte for byte.
    memset(storage, 0, sizeof(storage));
    AvatarEvaluationMemory* fresh = new (storage) AvatarEvaluationMemory();
    EXPECT_EQ(fresh->m_PivotWeight, 0.5f);
    EXPECT_EQ(fresh->m_FirstEval, 1);
    EXPECT_EQ(fresh->m_SkeletonPoseOutputReady, 0);
    EXPECT_EQ(fresh->m_AvatarX.q.w, 1.0f);

    memory::KinetraAllocator heap(kMemTest);
    // The first pass copies the defaults, the second a memory with changed values. A copy that
    // merely constructed a new object would pass the first and fail the second.
    for (int variant = 0; variant < 2; ++variant)
    {
        if (variant == 1)
        {
            fresh->m_LeftFootX = kinetratest::MakeXform(1, 2, 3, 0.5f, 0.5f, 0.5f, 0.5f, 4, 5, 6);
            fresh->m_Pivot = float4(7, 8, 9, 10);
            fresh->m_PivotWeight = 0.25f;
            fresh->m_FirstEval = 0;
            fresh->m_SkeletonPoseOutputReady = 1;
        }
        size_t size = 0;
        // The size comes back through the last argument. The copy belongs to the caller, who
        // returns it to the same allocator at the end of the pass.
        AvatarEvaluationMemory* copy = CopyAvatarMemory(*fresh, heap, size);
        ASSERT_NE(copy, nullptr);
        // 176 is 11 times 16. A field added to the memory changes this number, and the total must
        // stay a multiple of 16.
        EXPECT_EQ(size, 176u);
        EXPECT_EQ(size % 16, 0u);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(copy) % 16, 0u);
        // Compares the full object including the fields that were not changed, so a copy made
        // field by field with one left out would be noticed once that field differs.
        EXPECT_EQ(memcmp(copy, fresh, sizeof(AvatarEvaluationMemory)), 0) << variant;
        heap.Deallocate(copy);
    }
}

}  // namespace kinetra_constant_tests
