// The muscle clip constant's stored form: record sizes, the fixed counts a writer stores,
// round trips through every read kind, fixed-capacity arrays read shorter or longer than
// their capacity, the conversions of versions 1 and 2, and the 161 animator curve names.
#include <gtest/gtest.h>

#include <string.h>
#include <zlib.h>

#include <vector>

#include "Runtime/Animation/Kinetra/Clip.h"
#include "Runtime/Animation/Kinetra/ClipMuscleConstant.h"
#include "Runtime/Animation/Kinetra/MuscleCurveNames.h"
#include "Runtime/Animation/Kinetra/ValueArray.h"
#include "Runtime/Animation/Tests/KinetraTestSupport.h"

namespace kinetra_muscle_clip_tests
{

using namespace kinetra;
using kinetratest::ConstantFixture;

namespace
{
    using kinetratest::I32At;

    // Offsets in the stream of a HumanPose.
    enum : size_t
    {
        // 40 bytes of root xform, 12 of look-at position and 16 of weight come first.
        kPoseGoalCount = 68,            // after the root xform, look-at position and weight
        kPoseGoals = kPoseGoalCount + 4,
        // Four goals of 64 bytes follow their count, which puts the left hand at 72 + 256 = 328.
        kPoseLeftHand = kPoseGoals + 4 * 64,
        kPoseRightHand = kPoseLeftHand + 140,
        kPoseDoFCount = kPoseRightHand + 140,
        // The count and 55 floats take 224 bytes, so this is 608 + 224 = 832.
        kPoseTDoFCount = kPoseDoFCount + 4 + 55 * 4,
        kPoseSize = kPoseTDoFCount + 4 + 8 * 12,
        kHandDoFCount = 40,             // within a hand, after its grab xform
        // In a constant: the pose, four xforms, the average speed, a zero Clip (nine words:
        // streamed count and curve count, the dense part's five, the constant count, the
        // binding count), six floats, then the index array.
        kConstantIndexCount = kPoseSize + 4 * 40 + 12 + 9 * 4 + 6 * 4,
        // The index count lies at 932 + 160 + 12 + 36 + 24 = 1164. After the 161 indices come the
        // counts of the two empty value arrays, 4 bytes each, and 12 bytes of flags with padding,
        // 1832 in all. It holds only for a constant without value deltas, reference pose or clip
        // data.
        kConstantSize = kConstantIndexCount + 4 + 161 * 4 + 4 + 4 + 12,
    };
    // Ties the chain of offsets above to the known total, so a wrong step in it fails to compile
    // instead of reading the wrong bytes.
    static_assert(kPoseSize == 932, "a human pose streams 932 bytes");

    // A constant with something distinct in every part, its arrays in allocator.
    ClipMuscleConstant* MakeConstant(memory::Allocator& allocator)
    {
        ClipMuscleConstant* constant = NewConstant<ClipMuscleConstant>(allocator);
        constant->m_DeltaPose.m_RootX.t = float3(1.0f, 2.0f, 3.0f);
        // Values go into the last slot of the fixed arrays (goal 3, hand DoF 19, body DoF 54, TDoF
        // 7), where a read that stops early or slips by some bytes shows up.
        constant->m_DeltaPose.m_GoalArray[3].m_WeightR = 0.75f;
        constant->m_DeltaPose.m_RightHandPose.m_DoFArray[19] = -0.5f;
        constant->m_DeltaPose.m_DoFArray[54] = 0.25f;
        constant->m_DeltaPose.m_TDoFArray[7] = float3(7.0f, 8.0f, 9.0f);
        constant->m_StopX.q = float4(0.0f, 1.0f, 0.0f, 0.0f);
        constant->m_AverageSpeed = float3(0.5f, 0.0f, -0.5f);
        constant->m_StopTime = 2.5f;
        constant->m_CycleOffset = 0.125f;
        // Every third entry is -1 and the others hold their own index (-1, 1, 2, -1, 4, ...), so a
        // shifted array cannot compare equal.
        for (int32_t i = 0; i < 161; ++i)
            constant->m_IndexArray[i] = i % 3 == 0 ? -1 : i;
        // The array links are set from bare pointers, so each count has to be kept in step with
        // its allocation by hand.
        constant->m_ValueArrayDeltaCount = 2;
        ValueDelta* deltas = NewConstantArray<ValueDelta>(allocator, 2);
        deltas[0].m_Start = 1.0f;
        deltas[1].m_Stop = -2.0f;
        constant->m_ValueArrayDelta.Set(deltas);
        constant->m_ValueArrayReferencePoseCount = 1;
        float* reference = NewConstantArray<float>(allocator, 1);
        reference[0] = 42.0f;
        constant->m_ValueArrayReferencePose.Set(reference);
        constant->m_Mirror = true;
        constant->m_LoopBlendPositionXZ = true;
        // The last flag in the stream; together with the two above it, it shows that flags are not
        // swapped or lost on the way.
        constant->m_HeightFromFeet = true;

        Clip* clip = NewConstant<Clip>(allocator);
        // The bytes within the first word all differ, so any wrong byte order is visible. The
        // round-trip test looks for 0x01020304 in the swapped stream.
        const uint32_t words[] = {0x01020304u, 0xA0B0C0D0u, 0x00000001u};
        uint32_t* streamed = NewConstantArray<uint32_t>(allocator, 3);
        memcpy(streamed, words, sizeof(words));
        clip->m_StreamedClip.data.Set(streamed);
        // Counted in 32-bit words, not bytes: 3 here, for 12 bytes of data.
        clip->m_StreamedClip.dataSize = 3;
        clip->m_StreamedClip.curveCount = 1;
        clip->m_DenseClip.m_FrameCount = 2;
        clip->m_DenseClip.m_CurveCount = 1;
        clip->m_DenseClip.m_SampleRate = 30.0f;
        clip->m_DenseClip.m_BeginTime = 0.5f;
        float* samples = NewConstantArray<float>(allocator, 2);
        samples[0] = 3.0f;
        samples[1] = 4.0f;
        clip->m_DenseClip.m_SampleArray.Set(samples);
        // One sample per curve and frame: 2 frames * 1 curve = 2.
        clip->m_DenseClip.m_SampleArraySize = 2;
        float* constants = NewConstantArray<float>(allocator, 1);
        constants[0] = 9.0f;
        clip->m_ConstantClip.data.Set(constants);
        clip->m_ConstantClip.dataSize = 1;
        ValueArrayConstant* binding = NewConstant<ValueArrayConstant>(allocator);
        ValueConstant* values = NewConstantArray<ValueConstant>(allocator, 2);
        // Just one field is set in each value, so the comparison covers both stored values and
        // defaults such as the type of the second one.
        values[0].m_ID = 77;
        values[1].m_Index = 5;
        binding->m_ValueArray.Set(values);
        binding->m_Count = 2;
        clip->m_Binding.Set(binding);
        constant->m_Clip.Set(clip);
        return constant;
    }

    // Checks the slots MakeConstant fills, plus a few left at their defaults. The first argument
    // must have a clip, a binding and filled arrays, as it is read without a check. A failed
    // ASSERT leaves only this helper, so the calling test goes on to its next read.
    void ExpectSameConstant(const ClipMuscleConstant& a, const ClipMuscleConstant& b)
    {
        EXPECT_EQ(a.m_DeltaPose.m_RootX.t.z, b.m_DeltaPose.m_RootX.t.z);
        EXPECT_EQ(a.m_DeltaPose.m_GoalArray[3].m_WeightR, b.m_DeltaPose.m_GoalArray[3].m_WeightR);
        EXPECT_EQ(a.m_DeltaPose.m_RightHandPose.m_DoFArray[19], b.m_DeltaPose.m_RightHandPose.m_DoFArray[19]);
        EXPECT_EQ(a.m_DeltaPose.m_DoFArray[54], b.m_DeltaPose.m_DoFArray[54]);
        EXPECT_EQ(a.m_DeltaPose.m_TDoFArray[7].y, b.m_DeltaPose.m_TDoFArray[7].y);
        EXPECT_EQ(a.m_StopX.q.y, b.m_StopX.q.y);
        EXPECT_EQ(a.m_AverageSpeed.z, b.m_AverageSpeed.z);
        EXPECT_EQ(a.m_StopTime, b.m_StopTime);
        EXPECT_EQ(a.m_CycleOffset, b.m_CycleOffset);
        EXPECT_EQ(0, memcmp(a.m_IndexArray, b.m_IndexArray, sizeof(a.m_IndexArray)));
        // Counts are asserted before any element is read: with a wrong count, the indexing below
        // could run past the end of the second array.
        ASSERT_EQ(a.m_ValueArrayDeltaCount, b.m_ValueArrayDeltaCount);
        EXPECT_EQ(a.m_ValueArrayDelta[0].m_Start, b.m_ValueArrayDelta[0].m_Start);
        EXPECT_EQ(a.m_ValueArrayDelta[1].m_Stop, b.m_ValueArrayDelta[1].m_Stop);
        ASSERT_EQ(a.m_ValueArrayReferencePoseCount, b.m_ValueArrayReferencePoseCount);
        EXPECT_EQ(a.m_ValueArrayReferencePose[0], b.m_ValueArrayReferencePose[0]);
        EXPECT_EQ(a.m_Mirror, b.m_Mirror);
        EXPECT_EQ(a.m_LoopBlendPositionXZ, b.m_LoopBlendPositionXZ);
        EXPECT_EQ(a.m_StartAtOrigin, b.m_StartAtOrigin);
        EXPECT_EQ(a.m_HeightFromFeet, b.m_HeightFromFeet);
        // A lost clip has to stop the helper here, since the lines below dereference it.
        ASSERT_FALSE(b.m_Clip.IsNull());
        const Clip& ca = *a.m_Clip;
        const Clip& cb = *b.m_Clip;
        ASSERT_EQ(ca.m_StreamedClip.dataSize, cb.m_StreamedClip.dataSize);
        for (uint32_t i = 0; i < ca.m_StreamedClip.dataSize; ++i)
            EXPECT_EQ(ca.m_StreamedClip.data[i], cb.m_StreamedClip.data[i]) << i;
        EXPECT_EQ(ca.m_StreamedClip.curveCount, cb.m_StreamedClip.curveCount);
        EXPECT_EQ(ca.m_DenseClip.m_FrameCount, cb.m_DenseClip.m_FrameCount);
        EXPECT_EQ(ca.m_DenseClip.m_SampleRate, cb.m_DenseClip.m_SampleRate);
        EXPECT_EQ(ca.m_DenseClip.m_BeginTime, cb.m_DenseClip.m_BeginTime);
        ASSERT_EQ(ca.m_DenseClip.m_SampleArraySize, cb.m_DenseClip.m_SampleArraySize);
        EXPECT_EQ(ca.m_DenseClip.m_SampleArray[1], cb.m_DenseClip.m_SampleArray[1]);
        ASSERT_EQ(ca.m_ConstantClip.dataSize, cb.m_ConstantClip.dataSize);
        EXPECT_EQ(ca.m_ConstantClip.data[0], cb.m_ConstantClip.data[0]);
        ASSERT_FALSE(cb.m_Binding.IsNull());
        ASSERT_EQ(ca.m_Binding->m_Count, cb.m_Binding->m_Count);
        EXPECT_EQ(ca.m_Binding->m_ValueArray[0].m_ID, cb.m_Binding->m_ValueArray[0].m_ID);
        EXPECT_EQ(ca.m_Binding->m_ValueArray[1].m_Type, cb.m_Binding->m_ValueArray[1].m_Type);
        EXPECT_EQ(ca.m_Binding->m_ValueArray[1].m_Index, cb.m_Binding->m_ValueArray[1].m_Index);
    }
}

TEST_F(ConstantFixture, MuscleClipRecordsStreamTheirSizes)
{
    HumanGoal goal;
    HandPose hand;
    HumanPose pose;
    xform x;
    float3 v;
    EXPECT_EQ(64u, kinetratest::WriteConstant(goal).size());
    EXPECT_EQ(140u, kinetratest::WriteConstant(hand).size());
    EXPECT_EQ(932u, kinetratest::WriteConstant(pose).size());
    // Translation 12, rotation 16 and scale 12 bytes. The sizes checked here are the ones the
    // offsets at the top are built from.
    EXPECT_EQ(40u, kinetratest::WriteConstant(x).size());
    EXPECT_EQ(12u, kinetratest::WriteConstant(v).size());
    // The stream carries only three floats, 12 bytes, so stream offsets cannot be taken from
    // sizeof or from member offsets in memory.
    static_assert(sizeof(float3) == 16, "a float3 takes a whole lane in memory");
}

TEST_F(ConstantFixture, ANewMuscleClipHasItsDefaults)
{
    ClipMuscleConstant* constant = NewConstant<ClipMuscleConstant>(allocator);
    EXPECT_EQ(1.0f, constant->m_StopTime);
    EXPECT_EQ(0.0f, constant->m_StartTime);
    // An entry of -1 stands for a curve that has no index; zero would already name a valid one.
    for (int32_t index : constant->m_IndexArray)
        EXPECT_EQ(-1, index);
    EXPECT_TRUE(constant->m_StartAtOrigin);
    EXPECT_TRUE(constant->m_KeepOriginalPositionY);
    EXPECT_FALSE(constant->m_LoopTime);
    EXPECT_TRUE(constant->m_Clip.IsNull());
    // Nested transforms start as the identity, with rotation w 1 and scale 1, rather than as all
    // zeros.
    EXPECT_EQ(1.0f, constant->m_DeltaPose.m_GoalArray[2].m_X.q.w);
    EXPECT_EQ(1.0f, constant->m_DeltaPose.m_LeftHandPose.m_GrabX.s.y);
    EXPECT_EQ(0.0f, constant->m_DeltaPose.m_LookAtWeight.w);
    EXPECT_EQ(0u, constant->m_ValueArrayDeltaCount);
    ValueConstant value;
    EXPECT_EQ(10u, value.m_Type);
}

TEST_F(ConstantFixture, AWrittenMuscleClipStoresTheCapacitiesAndAZeroClip)
{
    ClipMuscleConstant* constant = NewConstant<ClipMuscleConstant>(allocator);
    // The write takes the allocator because it changes the constant: a null clip link is given a
    // new zero Clip, as the checks further down confirm.
    const dynamic_array<uint8_t> bytes = kinetratest::WriteConstant(*constant, &allocator);
    ASSERT_EQ((size_t)kConstantSize, bytes.size());
    // The fixed arrays store their full capacity as the count even though nothing was set in them.
    EXPECT_EQ(4, I32At(bytes, kPoseGoalCount));
    EXPECT_EQ(20, I32At(bytes, kPoseLeftHand + kHandDoFCount));
    EXPECT_EQ(20, I32At(bytes, kPoseRightHand + kHandDoFCount));
    EXPECT_EQ(55, I32At(bytes, kPoseDoFCount));
    EXPECT_EQ(8, I32At(bytes, kPoseTDoFCount));
    EXPECT_EQ(161, I32At(bytes, kConstantIndexCount));
    // The zero Clip: every count 0, and the constant keeps it.
    for (size_t word = 0; word < 9; ++word)
        EXPECT_EQ(0, I32At(bytes, kPoseSize + 4 * 40 + 12 + 4 * word)) << word;
    // Before the write this link was null. The zero Clip also gets a binding of its own, with
    // count 0, so the stored form has no case for a missing one.
    ASSERT_FALSE(constant->m_Clip.IsNull());
    EXPECT_EQ(0u, constant->m_Clip->m_StreamedClip.dataSize);
    ASSERT_FALSE(constant->m_Clip->m_Binding.IsNull());
    EXPECT_EQ(0u, constant->m_Clip->m_Binding->m_Count);
    // The flags: one padding byte after the eleven.
    EXPECT_EQ(1, bytes[bytes.size() - 12 + 6]);  // m_StartAtOrigin
    // The flags begin 12 bytes before the end, so the seventh is at size - 6 and the padding byte
    // is the very last one. It has to be written as 0 for equal constants to give equal bytes.
    EXPECT_EQ(0, bytes[bytes.size() - 1]);
}

TEST_F(ConstantFixture, MuscleClipsRoundTripThroughEveryReadKind)
{
    ClipMuscleConstant* source = MakeConstant(allocator);
    const dynamic_array<uint8_t> bytes = kinetratest::WriteConstant(*source, &allocator);
    // The tree describes the stored layout. Swapping needs it because the bytes alone do not tell
    // how wide each field is, and the converting reads use it to find the fields.
    const TypeTree tree = kinetratest::TreeOf(*source);
    const dynamic_array<uint8_t> swapped = kinetratest::Swapped(tree, bytes);

    // Each read gets a new constant, so a field that one kind of read skips cannot pass with a
    // value left by another.
    ClipMuscleConstant* binary = NewConstant<ClipMuscleConstant>(allocator);
    ASSERT_TRUE(kinetratest::ReadConstant<BinaryReadTransfer>(*binary, bytes, &allocator));
    ExpectSameConstant(*source, *binary);
    ClipMuscleConstant* reversed = NewConstant<ClipMuscleConstant>(allocator);
    ASSERT_TRUE(kinetratest::ReadConstant<SwappedBinaryReadTransfer>(*reversed, swapped, &allocator));
    ExpectSameConstant(*source, *reversed);
    ClipMuscleConstant* converted = NewConstant<ClipMuscleConstant>(allocator);
    ASSERT_TRUE(kinetratest::ReadConverting(*converted, tree, bytes, &allocator));
    ExpectSameConstant(*source, *converted);
    ClipMuscleConstant* convertedSwapped = NewConstant<ClipMuscleConstant>(allocator);
    // The last argument marks the bytes as swapped; the tree is the same one as for the unswapped
    // read.
    ASSERT_TRUE(kinetratest::ReadConverting(*convertedSwapped, tree, swapped, &allocator, true));
    ExpectSameConstant(*source, *convertedSwapped);

    // A big-endian streamed word is its four bytes reversed as one unit.
    const size_t firstWord = kPoseSize + 4 * 40 + 12 + 4;
    EXPECT_EQ(0x01, swapped[firstWord]);
    EXPECT_EQ(0x04, swapped[firstWord + 3]);
    EXPECT_EQ(0x01020304u, reversed->m_Clip->m_StreamedClip.data[0]);
}

TEST_F(ConstantFixture, TheMuscleClipTreeHasVersionThreeAndVectorStyles)
{
    ClipMuscleConstant constant;
    const TypeTree tree = kinetratest::TreeOf(constant);
    EXPECT_EQ(3, tree.Root().GetNode().version);
    const std::string dump = kinetratest::Dump(tree);
    EXPECT_NE(std::string::npos, dump.find("m_Clip"));
    EXPECT_NE(std::string::npos, dump.find("StreamedClip"));
    EXPECT_NE(std::string::npos, dump.find("ValueArrayConstant"));
    EXPECT_NE(std::string::npos, dump.find("staticvector"));
    // The clip's own link stays empty: the tree comes from scratch records.
    EXPECT_TRUE(constant.m_Clip.IsNull());
    // Walks the siblings and keeps the last one that is not null, which is the field streamed
    // last.
    TypeTreeIterator last = tree.Root().FirstChild();
    for (TypeTreeIterator next = last; !next.IsNull(); next = next.NextSibling())
        last = next;
    EXPECT_STREQ("m_HeightFromFeet", last.GetName());
    // The align flag sits on the final bool and accounts for the padding byte after the eleven
    // flags.
    EXPECT_NE(0u, last.GetNode().metaFlags & kAlignBytesFlag);
}

namespace
{
    // The goals of a pose stored with count goals: fewer than 4 drop the last ones, more
    // repeat the last one.
    dynamic_array<uint8_t> PoseWithGoals(HumanPose& pose, int32_t count)
    {
        // A complete pose is written first and then cut up, so that everything except the goal
        // count and the goals is exactly what the writer produces.
        const dynamic_array<uint8_t> full = kinetratest::WriteConstant(pose);
        std::vector<uint8_t> out(full.begin(), full.begin() + kPoseGoalCount);
        // The count goes in with the byte order of the host, so the result suits the unswapped
        // reads only.
        out.insert(out.end(), (const uint8_t*)&count, (const uint8_t*)&count + 4);
        for (int32_t i = 0; i < count; ++i)
        {
            // For a count of 6 the goals copied are 0, 1, 2, 3, 3, 3; for 2 they are 0 and 1.
            const size_t goal = kPoseGoals + 64 * (size_t)(i < 4 ? i : 3);
            out.insert(out.end(), full.begin() + goal, full.begin() + goal + 64);
        }
        // The rest moves with the number of goals: 2 goals put the left hand 128 bytes earlier, 6
        // put it 128 bytes later. A reader has to consume exactly the stored count to find it.
        out.insert(out.end(), full.begin() + kPoseLeftHand, full.end());
        dynamic_array<uint8_t> bytes(kMemTest);
        for (uint8_t b : out)
            bytes.push_back(b);
        return bytes;
    }
}

TEST_F(ConstantFixture, AStoredGoalArrayKeepsAtMostFourGoals)
{
    HumanPose source;
    for (int32_t i = 0; i < 4; ++i)
        source.m_GoalArray[i].m_WeightT = 1.0f + (float)i;
    // This value lies behind the goals in the stream, so it arrives intact only if the reader
    // passed over the right number of them.
    source.m_DoFArray[0] = 5.0f;
    const TypeTree tree = kinetratest::TreeOf(source);

    struct Case
    {
        int32_t stored;
        float expected[4];
    };
    // With 6 stored, the two extra goals are read past and dropped. With 2 stored, goals 2 and 3
    // keep what the target held before the read, so they are not reset to defaults.
    const Case cases[] = {
        {6, {1.0f, 2.0f, 3.0f, 4.0f}},
        {2, {1.0f, 2.0f, -1.0f, -1.0f}},
    };
    for (const Case& c : cases)
    {
        const dynamic_array<uint8_t> bytes = PoseWithGoals(source, c.stored);
        // Kind 0 is the plain binary read and kind 1 the converting read by tree; both must treat
        // a wrong length alike.
        for (int kind = 0; kind < 2; ++kind)
        {
            HumanPose target;
            // No stored goal has a weight of -1, so finding it after the read proves that the goal
            // was not written.
            for (HumanGoal& goal : target.m_GoalArray)
                goal.m_WeightT = -1.0f;
            if (kind == 0)
                ASSERT_TRUE(kinetratest::ReadConstant<BinaryReadTransfer>(target, bytes, &allocator)) << c.stored;
            else
                ASSERT_TRUE(kinetratest::ReadConverting(target, tree, bytes, &allocator)) << c.stored;
            for (int32_t i = 0; i < 4; ++i)
                EXPECT_EQ(c.expected[i], target.m_GoalArray[i].m_WeightT) << c.stored << " kind " << kind << " goal " << i;
            EXPECT_EQ(5.0f, target.m_DoFArray[0]) << c.stored << " kind " << kind;
        }
    }
}

namespace
{
    // A muscle clip as an older version stored it: the index array and the loop flags.
    struct StoredMuscleClip
    {
        int version = 1;
        // A dynamic array, unlike the fixed one in the constant, so a test can store any count:
        // none, 158 or 161.
        dynamic_array<int32_t> indices{kMemTest};
        bool loopTime = false;
        bool loopBlend = true;

        // Streams under the type name of the real constant, so that its tree stands for an older
        // form of the same type.
        static const char* GetTypeString() { return "ClipMuscleConstant"; }
        template<class T>
        void Transfer(T& transfer)
        {
            // The version comes from the instance, so one struct can stand for version 1, 2 or 3.
            transfer.SetVersion(version);
            transfer.TransferWithTypeString(indices, "m_IndexArray", "staticvector");
            transfer.Transfer(loopTime, "m_LoopTime");
            transfer.Transfer(loopBlend, "m_LoopBlend");
            // Pads after the two bools, as the stored flags of the constant are padded too.
            transfer.Align();
        }
    };

    void ReadStored(StoredMuscleClip& stored, ClipMuscleConstant& constant, memory::Allocator& allocator)
    {
        // Bytes and tree both come from the stored record, so the converting read sees its version
        // and finds only its three fields; the constant starts with its defaults for the rest.
        const dynamic_array<uint8_t> bytes = kinetratest::WriteConstant(stored);
        EXPECT_TRUE(kinetratest::ReadConverting(constant, kinetratest::TreeOf(stored), bytes, &allocator));
    }
}

TEST_F(ConstantFixture, OlderMuscleClipsConvertTheirLoopFlagAndIndexArray)
{
    // Version 1: the loop time is the loop blend, whatever was stored for it.
    for (bool blend : {true, false})
    {
        StoredMuscleClip stored;
        stored.loopBlend = blend;
        // The stored loop time is the opposite of the blend, so the expected result cannot come
        // from the stored flag.
        stored.loopTime = !blend;
        ClipMuscleConstant constant;
        ReadStored(stored, constant, allocator);
        EXPECT_EQ(blend, constant.m_LoopTime);
        EXPECT_EQ(blend, constant.m_LoopBlend);
    }

    // Version 2 with 158 entries: from entry 48 on, three places up.
    StoredMuscleClip v2;
    v2.version = 2;
    for (int32_t i = 0; i < 158; ++i)
        v2.indices.push_back(1000 + i);
    ClipMuscleConstant shifted;
    ReadStored(v2, shifted, allocator);
    // The stored loop blend is true here, so the version 1 rule would have turned this flag on.
    EXPECT_FALSE(shifted.m_LoopTime);  // version 2 already had its own loop time
    // Stored entry 48 lands at 51 and the last one, 157, at 160. Slots 48 to 50 are not cleared:
    // they keep their old values, so 1048 to 1050 appear twice, at 48 to 50 and again at 51 to 53.
    for (int32_t i = 0; i < 161; ++i)
        EXPECT_EQ(shifted.m_IndexArray[i], i <= 50 ? 1000 + i : 1000 + i - 3) << i;

    // Version 3: 161 entries as stored.
    StoredMuscleClip v3;
    // The counterpart to the case above: a current record must not be shifted, or slot 51 would
    // hold 2048 instead of 2051.
    v3.version = 3;
    for (int32_t i = 0; i < 161; ++i)
        v3.indices.push_back(2000 + i);
    ClipMuscleConstant same;
    ReadStored(v3, same, allocator);
    for (int32_t i = 0; i < 161; ++i)
        EXPECT_EQ(same.m_IndexArray[i], 2000 + i) << i;
}

TEST(KinetraMuscleCurveNames, TheTableHoldsTheNamesInIndexOrderFoundByTheirCRC)
{
    struct Case
    {
        int32_t index;
        const char* name;
    };
    // The samples sit at the edges of the blocks, where an inserted or missing name would shift
    // what follows. Entries 14 to 41 are four goals of 7, 42 to 96 the 55 body muscles, 97 to 136
    // two hands of 20, and 137 to 160 eight TDoFs of 3, which makes 161.
    const Case cases[] = {
        {0, "MotionT.x"},     {6, "MotionQ.w"},     {7, "RootT.x"},
        {13, "RootQ.w"},      {14, "LeftFootT.x"},  {41, "RightHandQ.w"},
        {42, "Spine Front-Back"},                   {96, "Right Hand In-Out"},
        {97, "LeftHand.Thumb.1 Stretched"},         {116, "LeftHand.Little.3 Stretched"},
        {117, "RightHand.Thumb.1 Stretched"},       {137, "SpineTDOF.x"},
        {160, "RightShoulderTDOF.z"},
    };
    for (const Case& c : cases)
    {
        EXPECT_STREQ(c.name, GetMuscleCurveName(c.index)) << c.index;
        // The ID is the CRC-32 of the characters without the terminating zero, as strlen leaves it
        // out. Lookup by ID must lead back to the same index.
        const uint32_t id = (uint32_t)crc32(0, (const Bytef*)c.name, (uInt)strlen(c.name));
        EXPECT_EQ(c.index, FindMuscleCurveIndex(id)) << c.name;
    }
    // Only whole names are found: this is just the beginning of entry 42, and an unknown ID gives
    // -1.
    EXPECT_EQ(-1, FindMuscleCurveIndex((uint32_t)crc32(0, (const Bytef*)"Spine", 5)));
}

}
