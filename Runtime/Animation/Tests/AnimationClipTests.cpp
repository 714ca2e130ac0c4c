// The clip asset's stored form: the rotation part by compression and kLeaveOutOptionalData,
// the flag bytes, old versions' root curves and animation type, the default muscle clip of
// data without one, forged sizes, and the order in which the remap visits references.
#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <utility>
#include <vector>

#include "Runtime/Animation/Data/AnimationClip.h"
#include "Runtime/Animation/Kinetra/Clip.h"
#include "Runtime/Animation/Kinetra/ClipMuscleConstant.h"
#include "Runtime/Animation/Tests/KinetraTestSupport.h"
#include "Runtime/Objects/Serialize/RemapPPtrTransfer.h"

namespace animation_clip_tests
{

namespace
{
    using namespace kinetratest;

    enum : int32_t { kAnimatorClassID = 95, kTransformClassID = 4 };

    // After "m_Name" ("Walk": 4 + 4 bytes): the three flags, one zero byte, then the
    // rotation list's count.
    enum : size_t
    {
        // These offsets hold only for a name of four letters. With five, length and text take 9
        // bytes, padded to 12, and everything after them moves by 4.
        kFlagsAt = 8,
        kRotationCountAt = 12,
    };

    Keyframe<Quaternionf> QuatKey(float t, float x, float y, float z, float w)
    {
        Keyframe<Quaternionf> key(t, Quaternionf(x, y, z, w));
        key.inSlope = Quaternionf(0.0f, 0.0f, 0.0f, 0.0f);
        key.outSlope = key.inSlope;
        return key;
    }

    // The times 0.337 and 1.2345 do not fall on hundredths, so the packed form visibly changes
    // them to 0.33 and 1.23 while the plain form keeps them exactly. All three rotations have unit
    // length.
    void AddRotation(AnimationClip& clip)
    {
        QuaternionCurve& curve = clip.m_RotationCurves.emplace_back();
        curve.path = "Hips";
        curve.curve.AddKey(QuatKey(0.0f, 0.0f, 0.0f, 0.0f, 1.0f));
        curve.curve.AddKey(QuatKey(0.337f, 0.5f, 0.5f, -0.5f, 0.5f));
        curve.curve.AddKey(QuatKey(1.2345f, 0.0f, 0.70710677f, 0.0f, 0.70710677f));
    }

    // The returned reference points into the clip's list and may dangle once another curve is
    // added, so use it before the next call.
    FloatCurve& AddFloatCurve(AnimationClip& clip, const char* attribute, int32_t classID)
    {
        FloatCurve& curve = clip.m_FloatCurves.emplace_back();
        curve.attribute = attribute;
        curve.classID = ResolveStoredClassID(classID);
        curve.curve.AddKey(Keyframe<float>(0.0f, 1.0f));
        return curve;
    }

    // Looks at the direct children of the root; a field of that name nested deeper is not found.
    bool HasField(const TypeTree& tree, const char* name)
    {
        for (TypeTreeIterator child = tree.Root().FirstChild(); !child.IsNull(); child = child.NextSibling())
        {
            if (strcmp(child.GetName(), name) == 0)
                return true;
        }
        return false;
    }

    // Each read kind of a written clip, into a fresh clip.
    bool ReadBack(AnimationClip& source, AnimationClip& target, ReadKind kind, uint32_t flags = kNoTransferFlags)
    {
        // Tree and bytes come from the same source under the same flags, and the read repeats
        // those flags. Flags that differ between the sides would make the reader expect fields
        // that are not there.
        return ReadObjectAs(kind, target, ObjectTree(source, flags), WriteObject(source, flags), flags);
    }
}

TEST(AnimationClipForm, AnUncompressedClipRoundTripsWithAnEmptyPackedList)
{
    AnimationClip clip;
    clip.SetName("Walk");
    clip.m_Legacy = true;
    clip.m_SampleRate = 30.0f;
    clip.m_WrapMode = 2;
    clip.m_Bounds.m_Extent = Vector3f(1.0f, 2.0f, 3.0f);
    AddRotation(clip);
    AddFloatCurve(clip, "m_Alpha", kTransformClassID);
    AnimationEvent& event = clip.m_Events.emplace_back();
    event.functionName = "Step";
    event.time = 0.5f;

    const dynamic_array<uint8_t> bytes = WriteObject(clip);
    // The three flag bytes (legacy, compressed, high quality) and one zero byte.
    EXPECT_EQ(1, bytes[kFlagsAt]);
    EXPECT_EQ(0, bytes[kFlagsAt + 1]);
    // The test does not set high quality, so the 1 is the clip's default.
    EXPECT_EQ(1, bytes[kFlagsAt + 2]);
    EXPECT_EQ(0, bytes[kFlagsAt + 3]);
    EXPECT_EQ(1, I32At(bytes, kRotationCountAt));

    // Each way of reading has to produce the same clip from the same bytes.
    for (int kind = 0; kind < kReadKindCount; ++kind)
    {
        SCOPED_TRACE(kind);
        AnimationClip read;
        ASSERT_TRUE(ReadBack(clip, read, (ReadKind)kind));
        EXPECT_STREQ("Walk", read.GetName());
        EXPECT_TRUE(read.m_Legacy);
        EXPECT_FALSE(read.m_Compressed);
        EXPECT_EQ(30.0f, read.m_SampleRate);
        EXPECT_EQ(2, read.m_WrapMode);
        EXPECT_EQ(3.0f, read.m_Bounds.m_Extent.z);
        ASSERT_EQ(1u, read.m_RotationCurves.size());
        ASSERT_EQ(3, read.m_RotationCurves[0].curve.GetKeyCount());
        // Exact comparison is right here: without compression the floats are stored as they are,
        // so 0.337 does not become 0.33.
        EXPECT_EQ(0.337f, read.m_RotationCurves[0].curve.GetKey(1).time);
        EXPECT_EQ(-0.5f, read.m_RotationCurves[0].curve.GetKey(1).value.z);
        ASSERT_EQ(1u, read.m_FloatCurves.size());
        EXPECT_EQ(core::string("m_Alpha"), read.m_FloatCurves[0].attribute);
        ASSERT_EQ(1u, read.m_Events.size());
        EXPECT_EQ(core::string("Step"), read.m_Events[0].functionName);
        // The source has no muscle clip of its own, yet the clip read back has one with a stop
        // time of 1.
        ASSERT_NE(nullptr, read.GetMuscleClip());
        EXPECT_EQ(1.0f, read.GetMuscleClip()->m_StopTime);
    }

    // The packed list follows the rotation curves, empty.
    AnimationClip bare;
    // The name stays at four letters so that the fixed offsets still apply.
    bare.SetName("Walk");
    const dynamic_array<uint8_t> empty = WriteObject(bare);
    EXPECT_EQ(0, I32At(empty, kRotationCountAt));
    // An empty rotation list is just its 4-byte count, so the packed list's count follows directly
    // after it.
    EXPECT_EQ(0, I32At(empty, kRotationCountAt + 4));
    EXPECT_TRUE(HasField(ObjectTree(bare), "m_CompressedRotationCurves"));
}

TEST(AnimationClipForm, ACompressedClipStoresPackedRotationsAndReadsThemBackAtPackedPrecision)
{
    AnimationClip clip;
    clip.SetName("Walk");
    clip.m_Compressed = true;
    AddRotation(clip);
    const dynamic_array<uint8_t> bytes = WriteObject(clip);
    // Compression moves the curve from one list to the other: the plain count is 0 and the packed
    // count 1.
    EXPECT_EQ(0, I32At(bytes, kRotationCountAt));
    EXPECT_EQ(1, I32At(bytes, kRotationCountAt + 4));
    EXPECT_EQ(1u, clip.m_RotationCurves.size());  // the writer leaves the curves alone

    for (int kind = 0; kind < kReadKindCount; ++kind)
    {
        SCOPED_TRACE(kind);
        AnimationClip read;
        ASSERT_TRUE(ReadBack(clip, read, (ReadKind)kind));
        EXPECT_TRUE(read.m_Compressed);
        ASSERT_EQ(1u, read.m_RotationCurves.size());
        const AnimationCurve<Quaternionf>& curve = read.m_RotationCurves[0].curve;
        EXPECT_EQ(core::string("Hips"), read.m_RotationCurves[0].path);
        ASSERT_EQ(3, curve.GetKeyCount());
        // Times are cut to hundredths, not rounded: 0.337 becomes 0.33, where rounding would give
        // 0.34.
        EXPECT_NEAR(0.33f, curve.GetKey(1).time, 1e-6f);
        EXPECT_NEAR(1.23f, curve.GetKey(2).time, 1e-6f);
        // Components come back within 2/511, about 0.0039.
        EXPECT_NEAR(0.5f, curve.GetKey(1).value.x, 2.0f / 511.0f);
        EXPECT_NEAR(0.70710677f, curve.GetKey(2).value.w, 2.0f / 511.0f);
    }
}

TEST(AnimationClipForm, LeavingOutOptionalDataDropsThePackedListAndKeepsTheCurves)
{
    AnimationClip clip;
    clip.SetName("Walk");
    clip.m_Compressed = true;
    AddRotation(clip);
    EXPECT_FALSE(HasField(ObjectTree(clip, kLeaveOutOptionalData), "m_CompressedRotationCurves"));
    EXPECT_TRUE(HasField(ObjectTree(clip), "m_CompressedRotationCurves"));
    const dynamic_array<uint8_t> full = WriteObject(clip);
    const dynamic_array<uint8_t> shorter = WriteObject(clip, kLeaveOutOptionalData);
    EXPECT_LT(shorter.size(), full.size());
    // Under this flag a compressed clip's rotations are in neither list: the plain one is written
    // empty and the packed one is left out.
    EXPECT_EQ(0, I32At(shorter, kRotationCountAt));

    for (int kind = 0; kind < kReadKindCount; ++kind)
    {
        SCOPED_TRACE(kind);
        AnimationClip read;
        QuaternionCurve& mine = read.m_RotationCurves.emplace_back();
        // A key at time 7, which the source does not have, shows whether the read touched the
        // target's own curves.
        mine.curve.AddKey(QuatKey(7.0f, 0.0f, 0.0f, 0.0f, 1.0f));
        ASSERT_TRUE(ReadBack(clip, read, (ReadKind)kind, kLeaveOutOptionalData));
        ASSERT_EQ(1u, read.m_RotationCurves.size());
        ASSERT_EQ(1, read.m_RotationCurves[0].curve.GetKeyCount());
        // Since the data carries no rotations, the target's curve must survive instead of being
        // replaced by an empty list.
        EXPECT_EQ(7.0f, read.m_RotationCurves[0].curve.GetKey(0).time);
    }
}

namespace
{
    // A clip as an older version stored it: the fields a test names, nothing else.
    struct StoredClip
    {
        // Tests set lower values to bring in the conversions for old data; at 6 the stored legacy
        // flag is taken as it is.
        int version = 6;
        bool compressed = false;
        bool withAnimationType = false;
        int32_t animationType = 0;
        bool legacy = false;
        RecordList<FloatCurve> floats;
        RecordList<QuaternionCurve> rotations;

        static const char* GetTypeString() { return "AnimationClip"; }
        template<class T>
        void Transfer(T& transfer)
        {
            // The version has to be part of the stored form, because the reader decides on its
            // conversions by it.
            transfer.SetVersion(version);
            core::string name("Old");
            transfer.Transfer(name, "m_Name");
            transfer.Align();
            transfer.Transfer(legacy, "m_Legacy");
            transfer.Transfer(compressed, "m_Compressed");
            transfer.Align();
            transfer.Transfer(rotations, "m_RotationCurves");
            transfer.Transfer(floats, "m_FloatCurves");
            // Left out altogether unless asked for, so that a missing field can be told apart from
            // a stored 0.
            if (withAnimationType)
                transfer.Transfer(animationType, "m_AnimationType");
        }
    };

    // The bytes lack most fields of a present clip, so they are read against the tree they were
    // written with, which lets the reader match what is there and fall back for the rest.
    bool ReadStored(StoredClip& stored, AnimationClip& clip)
    {
        const dynamic_array<uint8_t> bytes = kinetratest::WriteConstant(stored);
        return ReadObjectConverting(clip, kinetratest::TreeOf(stored), bytes);
    }

    // As with AddFloatCurve, the reference is good until the next curve is added. No key is added,
    // since the conversions are checked by attribute and class.
    FloatCurve& AddStoredCurve(StoredClip& stored, const char* attribute, int32_t classID)
    {
        FloatCurve& curve = stored.floats.emplace_back();
        curve.attribute = attribute;
        curve.classID = ResolveStoredClassID(classID);
        return curve;
    }
}

TEST(AnimationClipForm, DataWithoutAMuscleClipGetsADefaultOne)
{
    StoredClip stored;
    AnimationClip clip;
    ASSERT_TRUE(ReadStored(stored, clip));
    const kinetra::ClipMuscleConstant* constant = clip.GetMuscleClip();
    // The stored form has no muscle clip field at all, and the reader still has to leave a usable
    // constant behind.
    ASSERT_NE(nullptr, constant);
    EXPECT_EQ(1.0f, constant->m_StopTime);
    for (int32_t index : constant->m_IndexArray)
        EXPECT_EQ(-1, index);
    EXPECT_TRUE(constant->m_StartAtOrigin);
    EXPECT_TRUE(constant->m_KeepOriginalPositionY);
    // The default carries settings but no inner clip, so code that follows m_Clip has to allow for
    // null.
    EXPECT_TRUE(constant->m_Clip.IsNull());
    EXPECT_STREQ("Old", clip.GetName());
}

TEST(AnimationClipForm, AConvertingReadWithoutPackedRotationsLeavesACompressedClipsCurves)
{
    StoredClip stored;
    stored.compressed = true;
    AnimationClip clip;
    // The stored plain list is present but empty. For a compressed clip it must not wipe out this
    // key; without a packed list the curves stay as they were.
    clip.m_RotationCurves.emplace_back().curve.AddKey(QuatKey(3.0f, 0.0f, 0.0f, 0.0f, 1.0f));
    ASSERT_TRUE(ReadStored(stored, clip));
    EXPECT_TRUE(clip.m_Compressed);
    ASSERT_EQ(1u, clip.m_RotationCurves.size());
    EXPECT_EQ(3.0f, clip.m_RotationCurves[0].curve.GetKey(0).time);
}

TEST(AnimationClipForm, VersionFourMotionCurvesOfTheAnimatorBecomeRootCurves)
{
    struct Case
    {
        const char* label;
        int version;
        int32_t classID;
        bool humanoid;
        const char* expected;
    };
    // The rename from Motion to Root needs three things at once: version 4 or lower, a curve on
    // the animator, and no humanoid curve in the clip. Each of the last three rows breaks one of
    // them.
    const Case cases[] = {
        {"animator, version 4", 4, kAnimatorClassID, false, "RootQ.w"},
        {"animator, version 3", 3, kAnimatorClassID, false, "RootQ.w"},
        {"another class", 4, kTransformClassID, false, "MotionQ.w"},
        {"humanoid clip", 4, kAnimatorClassID, true, "MotionQ.w"},
        {"version 5", 5, kAnimatorClassID, false, "MotionQ.w"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        StoredClip stored;
        stored.version = c.version;
        AddStoredCurve(stored, "MotionQ.w", c.classID);
        AddStoredCurve(stored, "MotionT.x", kTransformClassID);
        // One humanoid curve anywhere in the clip stops the rename, even though it is added after
        // the motion curve.
        if (c.humanoid)
            AddStoredCurve(stored, "Spine Front-Back", kAnimatorClassID);
        AnimationClip clip;
        ASSERT_TRUE(ReadStored(stored, clip));
        EXPECT_EQ(c.humanoid, clip.HasHumanoidCurves());
        // The humanoid case has three curves, the others two.
        ASSERT_GE(clip.m_FloatCurves.size(), 2u);
        EXPECT_EQ(core::string(c.expected), clip.m_FloatCurves[0].attribute);
        // This curve belongs to the transform class and so keeps its name in every case.
        EXPECT_EQ(core::string("MotionT.x"), clip.m_FloatCurves[1].attribute);
    }
}

TEST(AnimationClipForm, TheOldAnimationTypeDecidesTheLegacyFlag)
{
    struct Case
    {
        const char* label;
        int version;
        bool withAnimationType;
        int32_t animationType;
        bool storedLegacy;
        bool expected;
    };
    // In version 5 the type overrules the stored flag: type 1 gives legacy, type 2 clears a flag
    // stored as true, and a missing type gives legacy as well. In version 6 the flag stands, even
    // next to a type of 1.
    const Case cases[] = {
        {"version 5, type 1", 5, true, 1, false, true},
        {"version 5, type 2", 5, true, 2, true, false},
        {"version 5, no type", 5, false, 0, false, true},
        {"version 6 keeps its flag", 6, true, 1, false, false},
        {"version 6, legacy", 6, false, 0, true, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        StoredClip stored;
        stored.version = c.version;
        stored.withAnimationType = c.withAnimationType;
        stored.animationType = c.animationType;
        stored.legacy = c.storedLegacy;
        AnimationClip clip;
        ASSERT_TRUE(ReadStored(stored, clip));
        EXPECT_EQ(c.expected, clip.m_Legacy);
    }
}

TEST(AnimationClipForm, HumanoidCurvesAreAnimatorCurvesPastTheRoot)
{
    AnimationClip clip;
    AddFloatCurve(clip, "RootQ.w", kAnimatorClassID);
    AddFloatCurve(clip, "Spine Front-Back", kTransformClassID);
    // Neither curve counts: the first is on the animator but is a root curve, the second has a
    // humanoid name but another class.
    EXPECT_FALSE(clip.HasHumanoidCurves());
    AddFloatCurve(clip, "LeftFootT.x", kAnimatorClassID);
    EXPECT_TRUE(clip.HasHumanoidCurves());

    // A binding counts only with a muscle clip.
    AnimationClip bound;
    GenericBinding binding{};
    binding.classID = kAnimatorClassID;
    binding.attribute = 14;
    bound.m_ClipBindingConstant.genericBindings.push_back(binding);
    // The binding alone does not count, because this clip has not been through a read and has no
    // muscle clip yet.
    EXPECT_FALSE(bound.HasHumanoidCurves());
    AnimationClip read;
    // Writing and reading gives the clip its default muscle clip, after which the same binding
    // counts.
    ASSERT_TRUE(ReadObjectFromMemory(read, WriteObject(bound)));
    EXPECT_TRUE(read.HasHumanoidCurves());
    // The border lies between these two values: attribute 14 is past the root, 13 is not.
    read.m_ClipBindingConstant.genericBindings[0].attribute = 13;
    EXPECT_FALSE(read.HasHumanoidCurves());
}

TEST(AnimationClipForm, ForgedSizesReportCorruptionOnceWithoutALargeAllocation)
{
    AnimationClip clip;
    clip.SetName("Walk");
    dynamic_array<uint8_t> bytes = WriteObject(clip);
    // The muscle clip size sits after the rotation part, the five lists, rate, wrap mode
    // and bounds: 12 + 2 × 4 + 5 × 4 + 4 + 4 + 24.
    const size_t sizeAt = kRotationCountAt + 8 + 20 + 8 + 24;
    // 2147483632, still positive as a signed number but far larger than the data, so a reader that
    // believed it would ask for almost 2 GiB.
    const int32_t forged = 0x7FFFFFF0;
    memcpy(bytes.data() + sizeAt, &forged, 4);
    {
        AnimationClip read;
        LogCapture log;
        ASSERT_TRUE(ReadObjectFromMemory(read, bytes));
        ASSERT_NE(nullptr, read.m_ClipAllocator.GetFirstBlock());
        // The block must be bounded by the bytes there are, not by the size they claim.
        EXPECT_LE(read.m_ClipAllocator.GetFirstBlock()->payloadSize, (uint64_t)bytes.size());
        EXPECT_EQ(0u, log.entries.size());
        // The forged size itself is kept as read, without a report; just the allocation is
        // limited.
        EXPECT_EQ((uint32_t)forged, read.GetMuscleClipSize());
    }

    // A forged count of float curves.
    dynamic_array<uint8_t> curves = WriteObject(clip);
    // Three of the lists, 12 bytes of empty counts, come before the float curves: 12 + 8 + 12 =
    // 32.
    const size_t floatCountAt = kRotationCountAt + 8 + 12;
    memcpy(curves.data() + floatCountAt, &forged, 4);
    AnimationClip read;
    LogCapture log;
    EXPECT_FALSE(ReadObjectFromMemory(read, curves));
    // A capacity of 0 shows that the count was refused before any room was reserved for it.
    EXPECT_EQ(0u, read.m_FloatCurves.capacity());
    // The failure is reported once, not again for every field that follows.
    EXPECT_EQ(1, log.CountStartingWith("The file '"));
}

TEST(AnimationClipForm, TheRemapVisitsFloatScriptsThenReferenceKeysAndScriptsThenBindingsThenEvents)
{
    AnimationClip clip;
    // The IDs are grouped by tens to show in the result where each visit came from: 11 and 12
    // float curve scripts, 21 to 23 the reference curve, 31 and 32 the bindings, 41 the event.
    AddFloatCurve(clip, "a", kTransformClassID).script = PPtr<ManagedScript>::FromInstanceID(11);
    AddFloatCurve(clip, "b", kTransformClassID).script = PPtr<ManagedScript>::FromInstanceID(12);
    PPtrCurve& pptr = clip.m_PPtrCurves.emplace_back();
    pptr.curve.push_back(PPtrKeyframe{0.0f, PPtr<Object>::FromInstanceID(21)});
    pptr.curve.push_back(PPtrKeyframe{1.0f, PPtr<Object>::FromInstanceID(22)});
    pptr.script = PPtr<ManagedScript>::FromInstanceID(23);
    GenericBinding binding{};
    // Assigned as a bare instance ID rather than through a PPtr, yet the remap has to visit it
    // like the other references.
    binding.script = 31;
    clip.m_ClipBindingConstant.genericBindings.push_back(binding);
    clip.m_ClipBindingConstant.pptrCurveMapping.push_back(PPtr<Object>::FromInstanceID(32));
    clip.m_Events.emplace_back().objectReferenceParameter = PPtr<Object>::FromInstanceID(41);
    // Rotation curves hold no references, so this one must add no visit.
    AddRotation(clip);

    RecordingRemap remap;
    RemapPPtrTransfer transfer(kNoTransferFlags, true, &remap);
    clip.TransferRemapPPtr(transfer);
    // The order is part of the check. A reference curve gives its keys before its script, and the
    // two binding entries are visited with 0 where the others have 1.
    const std::vector<std::pair<InstanceID, uint32_t>> expected = {
        {11, 1}, {12, 1}, {21, 1}, {22, 1}, {23, 1}, {31, 0}, {32, 0}, {41, 1}};
    EXPECT_EQ(expected, remap.seen);
}

}
