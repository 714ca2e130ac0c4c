// The clip's serialized data: curve records, compressed rotation curves, the binding
// constant and the events, in every transfer kind, with stream forms built by hand.

#include <gtest/gtest.h>

#include <math.h>
#include <string.h>

#include <string>
#include <vector>

#include "Runtime/Animation/Data/AnimationClip.h"
#include "Runtime/Animation/Tests/KinetraTestSupport.h"
#include "Runtime/Objects/Serialize/RemapPPtrTransfer.h"

namespace
{
    using kinetratest::LogCapture;

    // Stream bytes in the writer's order, as the tables give them.
    struct Bytes
    {
        // Padding is counted from the start of this vector, so one Bytes has to hold a stream from
        // its very first byte.
        std::vector<uint8_t> data;
        // Numbers go in with the byte order of the running machine, which is the form
        // WriteConstant is compared against. Every call returns the object so that a record can be
        // written as one chain.
        Bytes& I32(int32_t v) { return Raw(&v, 4); }
        Bytes& U32(uint32_t v) { return Raw(&v, 4); }
        Bytes& F32(float v) { return Raw(&v, 4); }
        Bytes& I64(int64_t v) { return Raw(&v, 8); }
        // Single bytes bring no padding with them; a record ending in them needs its zero bytes
        // added by hand.
        Bytes& U8(uint8_t v) { return Raw(&v, 1); }
        // An int32 length, the characters without a terminator, then zero bytes up to a multiple
        // of 4. At an aligned position "Hit" takes 4 + 3 + 1 = 8 bytes, and an empty string is
        // just its zero length.
        Bytes& Str(const std::string& s)
        {
            I32((int32_t)s.size());
            Raw(s.data(), s.size());
            while (data.size() % 4 != 0)
                U8(0);
            return *this;
        }
        Bytes& Raw(const void* p, size_t n)
        {
            data.insert(data.end(), (const uint8_t*)p, (const uint8_t*)p + n);
            return *this;
        }
    };

    // Both sides of a byte comparison become the same standard type, which gtest can compare and
    // print.
    std::vector<uint8_t> ToVector(const dynamic_array<uint8_t>& bytes) { return std::vector<uint8_t>(bytes.begin(), bytes.end()); }
    dynamic_array<uint8_t> ToArray(const std::vector<uint8_t>& bytes)
    {
        dynamic_array<uint8_t> out(kMemTest);
        for (uint8_t b : bytes)
            out.push_back(b);
        return out;
    }

    // Every list a clip keeps, as one record for the kinds to walk.
    struct ClipLists
    {
        // The order of these fields has no effect on the stream; the calls in Transfer set it,
        // with the compressed curves second.
        RecordList<QuaternionCurve> rotations;
        RecordList<Vector3Curve> positions;
        RecordList<FloatCurve> floats;
        RecordList<PPtrCurve> pptrs;
        RecordList<CompressedAnimationCurve> compressed;
        AnimationClipBindingConstant bindings;
        AnimationEventList events;

        static const char* GetTypeString() { return "ClipLists"; }
        // The writer, the type tree, all four read kinds and the remap walk this one function. The
        // plain binary readers are given no type tree, so the order of the calls is the layout for
        // them.
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.Transfer(rotations, "m_RotationCurves");
            transfer.Transfer(compressed, "m_CompressedRotationCurves");
            transfer.Transfer(positions, "m_PositionCurves");
            // The remap test expects flag 1 on the references under the three lists passed with
            // 0x1, and 0 on those under the bindings.
            transfer.Transfer(floats, "m_FloatCurves", 0x1);
            transfer.Transfer(pptrs, "m_PPtrCurves", 0x1);
            transfer.Transfer(bindings, "m_ClipBindingConstant");
            transfer.Transfer(events, "m_Events", 0x1);
        }
    };

    // Both slopes get the same values, mostly not zero, so a slope lost on the way through a
    // stream shows up in the byte comparison.
    Keyframe<Quaternionf> QuatKey(float t, float x, float y, float z, float w)
    {
        Keyframe<Quaternionf> key(t, Quaternionf(x, y, z, w));
        key.inSlope = Quaternionf(0.5f, -0.25f, 0.0f, 1.0f);
        key.outSlope = key.inSlope;
        return key;
    }

    // The lists must be empty on entry, because the tests look for the sample at index 0. Each
    // reference has an ID of its own (31, 41, 42, 43, 51, 61, 71), so that the remap test can tell
    // which one it was handed.
    void FillSample(ClipLists& lists)
    {
        // This reference is used again for the compressed curve further down. It stays valid
        // because nothing more is added to the rotation list.
        QuaternionCurve& rotation = lists.rotations.emplace_back();
        rotation.path = "Root/Arm";
        rotation.curve.AddKey(QuatKey(0.0f, 0.0f, 0.0f, 0.0f, 1.0f));
        rotation.curve.AddKey(QuatKey(0.5f, 0.0f, 0.70710677f, 0.0f, 0.70710677f));
        // A new curve has order 4 and infinity modes 2, so the 1 here and the 0 on the position
        // curve prove that the modes were really read.
        rotation.curve.SetRotationOrder(1);
        Vector3Curve& position = lists.positions.emplace_back();
        position.path = "Root";
        position.curve.AddKey(Keyframe<Vector3f>(0.25f, Vector3f(1.0f, 2.0f, 3.0f)));
        position.curve.SetPreInfinity(0);
        FloatCurve& f = lists.floats.emplace_back();
        f.attribute = "m_Alpha";
        f.path = "Hud";
        f.curve.AddKey(Keyframe<float>(1.0f, 0.5f));
        f.classID = GetTypeRegistry().FindTypeByClassID(4);  // Transform
        f.script = PPtr<ManagedScript>::FromInstanceID(31);
        PPtrCurve& p = lists.pptrs.emplace_back();
        p.attribute = "m_Sprite";
        p.curve.push_back(PPtrKeyframe{0.0f, PPtr<Object>::FromInstanceID(41)});
        p.curve.push_back(PPtrKeyframe{0.1f, PPtr<Object>::FromInstanceID(42)});
        p.script = PPtr<ManagedScript>::FromInstanceID(43);
        // The compressed curve is made from the rotation curve, so this has to follow the adding
        // of its keys.
        lists.compressed.emplace_back().CompressQuatCurve(rotation.curve, rotation.path);
        GenericBinding binding;
        binding.path = 0xDEADBEEF;
        binding.attribute = 7;
        binding.script = 51;
        binding.classID = 114;
        binding.customType = 8;
        binding.isPPtrCurve = 1;
        lists.bindings.genericBindings.push_back(binding);
        lists.bindings.pptrCurveMapping.push_back(PPtr<Object>::FromInstanceID(61));
        AnimationEvent& event = lists.events.emplace_back();
        event.time = 0.75f;
        event.functionName = "Footstep";
        event.data = "left";
        event.objectReferenceParameter = PPtr<Object>::FromInstanceID(71);
        event.floatParameter = 1.5f;
        event.intParameter = -3;
        event.messageOptions = 1;
    }

    enum ReadKind { kBinary, kSwapped, kConverting, kConvertingSwapped };
    const ReadKind kReadKinds[] = {kBinary, kSwapped, kConverting, kConvertingSwapped};

    // The bytes come in the machine's own order. The swapped kinds first turn them round with the
    // help of the tree, since swapping depends on the width of each field. Only the converting
    // kinds hand the tree to the reader itself.
    template<class T>
    bool ReadAs(ReadKind kind, T& target, const TypeTree& tree, const dynamic_array<uint8_t>& bytes)
    {
        switch (kind)
        {
            case kBinary: return kinetratest::ReadConstant<BinaryReadTransfer>(target, bytes, nullptr);
            case kSwapped:
                return kinetratest::ReadConstant<SwappedBinaryReadTransfer>(target, kinetratest::Swapped(tree, bytes), nullptr);
            case kConverting: return kinetratest::ReadConverting(target, tree, bytes, nullptr);
            // The last argument tells the converting reader that the stream is swapped. As the
            // default case, this also gives every path a return value.
            default: return kinetratest::ReadConverting(target, tree, kinetratest::Swapped(tree, bytes), nullptr, true);
        }
    }

    // Records every reference the remap hands over, answering old + 1000.
    struct RecordingRemap : GenerateIDFunctor
    {
        // Filled in the order of the visits, whether or not the answers are written back.
        std::vector<std::pair<InstanceID, uint32_t>> seen;
        InstanceID GenerateInstanceID(InstanceID oldID, uint32_t metaFlags) override
        {
            seen.push_back({oldID, metaFlags});
            // The shift is larger than any ID in the sample, so a remapped ID can't be mistaken
            // for another original one.
            return oldID + 1000;
        }
    };
}

TEST(ClipData, EveryListRoundTripsThroughEveryReadKindToTheSameBytes)
{
    ClipLists lists;
    FillSample(lists);
    const dynamic_array<uint8_t> bytes = kinetratest::WriteConstant(lists);
    const TypeTree tree = kinetratest::TreeOf(lists);
    for (ReadKind kind : kReadKinds)
    {
        SCOPED_TRACE(kind);
        ClipLists read;
        ASSERT_TRUE(ReadAs(kind, read, tree, bytes));
        // Writing the result again covers every serialized field at once; the checks after it name
        // single values to make a failure easier to place.
        EXPECT_EQ(ToVector(kinetratest::WriteConstant(read)), ToVector(bytes));
        ASSERT_EQ(read.rotations.size(), 1u);
        EXPECT_EQ(read.rotations[0].curve.GetRotationOrder(), 1);
        // Exact equality is right here, because an uncompressed float passes through the stream
        // bit for bit.
        EXPECT_EQ(read.rotations[0].curve.GetKey(1).value.y, 0.70710677f);
        EXPECT_EQ(read.positions[0].curve.GetPreInfinity(), 0);
        EXPECT_EQ(read.floats[0].classID, GetTypeRegistry().FindTypeByClassID(4));
        EXPECT_EQ(read.floats[0].script.GetInstanceID(), 31);
        EXPECT_EQ(read.pptrs[0].curve[1].value.GetInstanceID(), 42);
        EXPECT_EQ(read.bindings.genericBindings[0].path, 0xDEADBEEFu);
        EXPECT_EQ(read.bindings.genericBindings[0].classID, 114);
        EXPECT_EQ(read.events[0].functionName, core::string("Footstep"));
        EXPECT_EQ(read.events[0].intParameter, -3);
        // Every read leaves the caches holding nothing.
        EXPECT_EQ(read.floats[0].curve.GetEvaluationCache().index, 0);
        // An infinite time marks a cache as empty: no finite time asked for can equal it.
        EXPECT_TRUE(isinf(read.floats[0].curve.GetEvaluationCache().time));
        EXPECT_TRUE(isinf(read.floats[0].curve.GetClampCache().time));
    }
}

TEST(ClipData, StreamFormsMatchTheTables)
{
    // An empty float curve with no type: no keys, modes 2 2 4, strings of 5 and 4
    // characters, class -1, script 0.
    RecordList<FloatCurve> floats;
    FloatCurve& f = floats.emplace_back();
    f.attribute = "alpha";
    f.path = "Body";
    Bytes expected;
    // In order: one record, no keys, the two infinity modes and the rotation order, attribute,
    // path, class, and the script as an instance ID with its int64.
    expected.I32(1).I32(0).I32(2).I32(2).I32(4).Str("alpha").Str("Body").I32(-1).I32(0).I64(0);
    EXPECT_EQ(ToVector(kinetratest::WriteConstant(floats)), expected.data);
    // The terms are the record count, the key count with three modes, "alpha" (4 + 5 + 3), "Body"
    // (4 + 4), the class and the script: 56 bytes in all.
    EXPECT_EQ(expected.data.size(), 4u + 16 + 12 + 8 + 4 + 12);  // "alpha" takes 3 zero bytes, "Body" none

    // Object-reference keys without the file bit: the instance ID and a zero int64.
    dynamic_array<PPtrKeyframe> keys(kMemTest);
    // A negative instance ID shows that the sign is kept and does not spill into the int64 that
    // follows.
    keys.push_back(PPtrKeyframe{0.5f, PPtr<Object>::FromInstanceID(-12)});
    Bytes keyBytes;
    keyBytes.I32(1).F32(0.5f).I32(-12).I64(0);
    EXPECT_EQ(ToVector(kinetratest::WriteConstant(keys)), keyBytes.data);

    // A binding: 4 + 4 + 12 + 4 + 1 + 1 and two zero bytes.
    dynamic_array<GenericBinding> bindings(kMemTest);
    GenericBinding b;
    // The fields from path to customType hold 1 to 5, so two of them changing places in the stream
    // would be noticed.
    b.path = 1;
    b.attribute = 2;
    b.script = 3;
    b.classID = 4;
    b.customType = 5;
    b.isPPtrCurve = 1;
    bindings.push_back(b);
    Bytes bindingBytes;
    bindingBytes.I32(1).U32(1).U32(2).I32(3).I64(0).I32(4).U8(5).U8(1).U8(0).U8(0);
    EXPECT_EQ(ToVector(kinetratest::WriteConstant(bindings)), bindingBytes.data);

    // An event.
    AnimationEventList events;
    AnimationEvent& e = events.emplace_back();
    e.time = 2.0f;
    e.functionName = "Hit";
    e.objectReferenceParameter = PPtr<Object>::FromInstanceID(9);
    e.floatParameter = 0.25f;
    e.intParameter = 6;
    e.messageOptions = 1;
    Bytes eventBytes;
    // The event's data was never set, so it takes only the four bytes of a zero length between the
    // function name and the reference.
    eventBytes.I32(1).F32(2.0f).Str("Hit").Str("").I32(9).I64(0).F32(0.25f).I32(6).I32(1);
    EXPECT_EQ(ToVector(kinetratest::WriteConstant(events)), eventBytes.data);

    // Compressed curves with no keys: a string, the integer form (12 bytes), the rotation
    // form (8 bytes), the float form, the two modes.
    CompressedAnimationCurve empty;
    Bytes compressedBytes;
    // All of these bytes are zero, so the comparison mostly fixes the length: 4 + 12 + 8 + 20 + 8
    // = 52. The two modes at the end are 0 as well, unlike the 2 and 2 of a new uncompressed
    // curve.
    compressedBytes.Str("").I32(0).I32(0).U8(0).U8(0).U8(0).U8(0).I32(0).I32(0).I32(0).F32(0).F32(0).I32(0).U8(0).U8(0)
        .U8(0).U8(0).I32(0).I32(0);
    EXPECT_EQ(ToVector(kinetratest::WriteConstant(empty)), compressedBytes.data);
}

TEST(ClipData, AnEmptyCurveReadsBackWithItsModesAndInvalidCaches)
{
    AnimationCurve<float> curve;
    curve.SetPreInfinity(1);
    curve.SetPostInfinity(0);
    curve.SetRotationOrder(3);
    Bytes expected;
    // No keys, then pre-infinity 1, post-infinity 0 and rotation order 3, each different from the
    // value a new curve has.
    expected.I32(0).I32(1).I32(0).I32(3);
    const dynamic_array<uint8_t> bytes = kinetratest::WriteConstant(curve);
    EXPECT_EQ(ToVector(bytes), expected.data);
    const TypeTree tree = kinetratest::TreeOf(curve);
    for (ReadKind kind : kReadKinds)
    {
        SCOPED_TRACE(kind);
        AnimationCurve<float> read;
        // The target already holds two keys, so a key count of 0 in the stream must remove them
        // and not just add nothing.
        read.AddKey(Keyframe<float>(0.0f, 1.0f));
        read.AddKey(Keyframe<float>(1.0f, 2.0f));
        read.Evaluate(0.5f);  // fills the cache
        ASSERT_TRUE(ReadAs(kind, read, tree, bytes));
        EXPECT_EQ(read.GetKeyCount(), 0);
        EXPECT_EQ(read.GetPreInfinity(), 1);
        EXPECT_EQ(read.GetPostInfinity(), 0);
        EXPECT_EQ(read.GetRotationOrder(), 3);
        // The cache filled by Evaluate belonged to keys that are gone now; kept, it could answer
        // for them.
        EXPECT_TRUE(isinf(read.GetEvaluationCache().time));
    }
}

TEST(ClipData, ReadListsEndWithExactlyTheStoredCount)
{
    struct Case
    {
        // The count in the stream, then the target's element count and its capacity before the
        // read.
        size_t stored, held, capacity;
        bool inPlace;  // the storage stays
        // The capacity shrinks to the stored count when fewer elements come in, and stays when
        // they fit without a reduction.
        size_t capacityAfter;
    };
    const Case cases[] = {
        {3, 5, 5, false, 3},  // fewer: copies into exact storage
        {5, 3, 5, true, 5},   // more, up to the capacity: appended in place
        {5, 3, 4, false, 5},  // more, beyond the capacity: exact new storage
        {0, 2, 2, false, 0},  // none: no storage
        {2, 2, 4, true, 4},   // the same count: nothing changes
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.stored << " into " << c.held << " of " << c.capacity);
        AnimationEventList source;
        for (size_t i = 0; i < c.stored; ++i)
            source.emplace_back().intParameter = (int32_t)i + 10;
        const dynamic_array<uint8_t> bytes = kinetratest::WriteConstant(source);
        AnimationEventList target;
        AnimationEventList sized;
        // Reading this many events into an empty list allocates exactly that capacity. Removing
        // elements afterwards lowers the size and keeps the storage, which gives each case its
        // starting state.
        sized.resize(c.capacity);
        ASSERT_TRUE(kinetratest::ReadConstant<BinaryReadTransfer>(target, kinetratest::WriteConstant(sized), nullptr));
        while (target.size() > c.held)
            target.pop_back();
        // The cases mean nothing unless the setup reached the wanted capacity, so the test stops
        // here if it did not.
        ASSERT_EQ(target.capacity(), c.capacity);
        target[0].functionName = "kept";
        // The address is only compared, never read through, since the next read may free that
        // storage.
        const AnimationEvent* before = target.data();
        ASSERT_TRUE(kinetratest::ReadConstant<BinaryReadTransfer>(target, bytes, nullptr));
        EXPECT_EQ(target.size(), c.stored);
        EXPECT_EQ(target.capacity(), c.capacityAfter);
        EXPECT_EQ(target.data() == before, c.inPlace);
        // Each event has a number of its own, so elements that are missing, doubled or out of
        // order are found in any of the storage paths.
        for (size_t i = 0; i < c.stored; ++i)
            EXPECT_EQ(target[i].intParameter, (int32_t)i + 10);
    }
}

TEST(ClipData, ClassIDsKeepUnregisteredIDsAndMinusOneMeansNone)
{
    RecordList<FloatCurve> floats;
    // This ID has no registered class. The registry still supplies a type object that remembers
    // the number, which lets the record be written back unchanged.
    floats.emplace_back().classID = GetTypeRegistry().GetUnregisteredType(987654);
    // A curve without a class: null in memory and -1 in the stream.
    floats.emplace_back();
    const dynamic_array<uint8_t> bytes = kinetratest::WriteConstant(floats);
    const TypeTree tree = kinetratest::TreeOf(floats);
    for (ReadKind kind : kReadKinds)
    {
        SCOPED_TRACE(kind);
        RecordList<FloatCurve> read;
        ASSERT_TRUE(ReadAs(kind, read, tree, bytes));
        ASSERT_NE(read[0].classID, nullptr);
        // The name is a placeholder shared by such types; the class ID beside it is what
        // identifies this one.
        EXPECT_STREQ(read[0].classID->className, "[UNREGISTERED]");
        EXPECT_EQ(read[0].classID->classID, 987654);
        EXPECT_EQ(read[1].classID, nullptr);
        EXPECT_EQ(ToVector(kinetratest::WriteConstant(read)), ToVector(bytes));
    }
}

namespace
{
    // A curve stored before rotation orders were.
    struct CurveWithoutOrder
    {
        dynamic_array<Keyframe<float>> keys{kMemTest};
        // A new curve has 2 for both modes, so a 1 or 0 read back must have come from the stream.
        int32_t pre = 1, post = 0;
        // The type name and the field names are those of the real curve, because the converting
        // reader matches the stored tree against AnimationCurve<float>.
        static const char* GetTypeString() { return "AnimationCurve"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.SetVersion(2);
            transfer.Transfer(keys, "m_Curve", 0x1);
            transfer.Transfer(pre, "m_PreInfinity", 0x1);
            transfer.Transfer(post, "m_PostInfinity", 0x1);
        }
    };

    // A binding of version 1, with or without its class as "classID".
    struct VersionOneBinding
    {
        // Each field has a different value, so the test can see that the fields around the class
        // still land in the right place.
        uint32_t path = 5, attribute = 6;
        GenericBindingScript script{7};
        // The flag must have the same value for writing the bytes and for making their tree, or
        // the two would describe different layouts.
        static inline bool s_HasClass = true;  // the tree is made from a default element
        int32_t classID = -1;
        uint8_t customType = 2, isPPtrCurve = 1;
        static const char* GetTypeString() { return "GenericBinding"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.Transfer(path, "path");
            transfer.Transfer(attribute, "attribute");
            transfer.Transfer(script, "script");
            // Without this call the tree has no classID field at all, and the reader has to supply
            // -1 by itself. With it, the number is a plain int32 whose type is named "Type*".
            if (s_HasClass)
                transfer.TransferWithTypeString(classID, "classID", "Type*");
            transfer.Transfer(customType, "customType");
            transfer.Transfer(isPPtrCurve, "isPPtrCurve");
            // Fills up the two single bytes before it to a multiple of 4, so that the next element
            // starts aligned.
            transfer.Align();
        }
    };
}

TEST(ClipData, AStoredCurveWithoutRotationOrderKeepsTheCurvesOrder)
{
    CurveWithoutOrder old;
    old.keys.push_back(Keyframe<float>(0.5f, 2.0f));
    const dynamic_array<uint8_t> bytes = kinetratest::WriteConstant(old);
    const TypeTree tree = kinetratest::TreeOf(old);
    AnimationCurve<float> fresh;
    ASSERT_TRUE(kinetratest::ReadConverting(fresh, tree, bytes, nullptr));
    // The stream has no order, so the curve keeps the 4 it was constructed with, while the fields
    // that are stored replace its own.
    EXPECT_EQ(fresh.GetRotationOrder(), 4);
    EXPECT_EQ(fresh.GetPreInfinity(), 1);
    ASSERT_EQ(fresh.GetKeyCount(), 1);
    EXPECT_EQ(fresh.GetKey(0).value, 2.0f);
}

TEST(ClipData, VersionOneBindingsTakeTheirClassAsTypeID)
{
    struct Case
    {
        bool hasClass;
        int32_t stored;
        int32_t typeID;
    };
    // A registered ID, an unregistered one and -1 all pass through as plain numbers. In the last
    // row the stored 0 never enters the stream, so the result is -1 and not 0.
    const Case cases[] = {{true, 4, 4}, {true, 876543, 876543}, {true, -1, -1}, {false, 0, -1}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.hasClass << " " << c.stored);
        dynamic_array<VersionOneBinding> old(kMemTest);
        // Set before the element is written and before its tree is made, as both depend on it.
        VersionOneBinding::s_HasClass = c.hasClass;
        VersionOneBinding b;
        b.classID = c.stored;
        old.push_back(b);
        const dynamic_array<uint8_t> bytes = kinetratest::WriteConstant(old);
        const TypeTree tree = kinetratest::TreeOf(old);
        dynamic_array<GenericBinding> read(kMemTest);
        // Only the converting reader can be used: the other kinds get no tree and would take the
        // old layout for the current one.
        ASSERT_TRUE(kinetratest::ReadConverting(read, tree, bytes, nullptr));
        ASSERT_EQ(read.size(), 1u);
        EXPECT_EQ(read[0].classID, c.typeID);
        EXPECT_EQ(read[0].path, 5u);
        EXPECT_EQ(read[0].script, 7);
        EXPECT_EQ(read[0].customType, 2);
        EXPECT_EQ(read[0].isPPtrCurve, 1);
    }
    // The flag is shared by the whole program run, so it goes back to its initial value for
    // whatever uses the type next.
    VersionOneBinding::s_HasClass = true;
}

TEST(ClipData, TheRemapVisitsOnlyReferencesAndMarksFloatReferenceCurvesAndEvents)
{
    for (bool writeBack : {false, true})
    {
        SCOPED_TRACE(writeBack);
        ClipLists lists;
        FillSample(lists);
        RecordingRemap remap;
        // With writeBack false every reference is still handed to the functor, but its answer is
        // dropped and the lists keep their IDs.
        RemapPPtrTransfer transfer(kNoTransferFlags, writeBack, &remap);
        transfer.Transfer(lists, "Base");
        // The order follows ClipLists::Transfer. Rotations, compressed curves and positions hold
        // no references. The keys 41 and 42 come before their curve's script 43.
        const std::vector<std::pair<InstanceID, uint32_t>> expected = {
            {31, 1}, {41, 1}, {42, 1}, {43, 1}, {51, 0}, {61, 0}, {71, 1}};
        EXPECT_EQ(remap.seen, expected);
        const InstanceID shift = writeBack ? 1000 : 0;
        EXPECT_EQ(lists.floats[0].script.GetInstanceID(), 31 + shift);
        EXPECT_EQ(lists.pptrs[0].curve[0].value.GetInstanceID(), 41 + shift);
        // A binding keeps its script as a bare ID and not as a PPtr, yet it must be remapped like
        // the others.
        EXPECT_EQ(lists.bindings.genericBindings[0].script, 51 + shift);
        EXPECT_EQ(lists.bindings.pptrCurveMapping[0].GetInstanceID(), 61 + shift);
        EXPECT_EQ(lists.events[0].objectReferenceParameter.GetInstanceID(), 71 + shift);
    }
}

TEST(ClipData, ForgedCountsReportCorruptionOnceAndAllocateNothing)
{
    Bytes forged;
    // Eight bytes that claim 2147483647 elements. The swapped reader sees the same count as
    // 0xFFFFFF7F, which is -129 as an int32, so a negative count is covered too.
    forged.I32(0x7FFFFFFF).I32(0);
    const dynamic_array<uint8_t> bytes = ToArray(forged.data);
    LogCapture log;
    RecordList<FloatCurve> floats;
    EXPECT_FALSE(kinetratest::ReadConstant<BinaryReadTransfer>(floats, bytes, nullptr));
    EXPECT_EQ(floats.capacity(), 0u);
    AnimationEventList events;
    // The list owns storage before the read, so a capacity of 0 afterwards shows that the failed
    // read released it.
    events.emplace_back();
    EXPECT_FALSE(kinetratest::ReadConstant<SwappedBinaryReadTransfer>(events, bytes, nullptr));
    EXPECT_EQ(events.capacity(), 0u);
    AnimationCurve<float> curve;
    EXPECT_FALSE(kinetratest::ReadConstant<BinaryReadTransfer>(curve, bytes, nullptr));
    EXPECT_EQ(curve.GetKeyCount(), 0);
    // Three failed reads, one report each. The capture spans all of them, so a second message from
    // any one would raise the count.
    EXPECT_EQ(log.CountStartingWith("The file '"), 3);
}

TEST(ClipData, CompressedRotationsKeepTheirPrecisionAndNegativeTimesWarnOncePerCall)
{
    AnimationClip clip;
    clip.SetName("Walk");
    QuaternionCurve& curve = clip.m_RotationCurves.emplace_back();
    curve.path = "Hips";
    // One over the square root of three. Three components of this size and one 0 make a quaternion
    // of length 1.
    const float s = 0.57735026f;
    curve.curve.AddKey(QuatKey(0.0f, 0.0f, 0.0f, 0.0f, 1.0f));
    curve.curve.AddKey(QuatKey(0.333f, s, -s, 0.0f, s));
    curve.curve.AddKey(QuatKey(1.2345f, 0.5f, 0.5f, -0.5f, 0.5f));
    curve.curve.SetPostInfinity(1);
    CompressedRotationCurveList packed;
    LogCapture log;
    AnimationClip::CompressRotationCurves(clip, packed);
    // Every time is 0 or later so far, so compressing must log nothing.
    EXPECT_EQ(log.entries.size(), 0u);
    // Through the stream and back.
    CompressedRotationCurveList stored;
    ASSERT_TRUE(kinetratest::ReadConstant<BinaryReadTransfer>(stored, kinetratest::WriteConstant(packed), nullptr));
    AnimationClip rebuilt;
    rebuilt.SetName("Walk");
    AnimationClip::DecompressRotationCurves(rebuilt, stored);
    ASSERT_EQ(rebuilt.m_RotationCurves.size(), 1u);
    const AnimationCurve<Quaternionf>& back = rebuilt.m_RotationCurves[0].curve;
    ASSERT_EQ(back.GetKeyCount(), 3);
    EXPECT_EQ(rebuilt.m_RotationCurves[0].path, core::string("Hips"));
    EXPECT_EQ(back.GetPostInfinity(), 1);
    for (int k = 0; k < 3; ++k)
    {
        const Keyframe<Quaternionf>& a = curve.curve.GetKey(k);
        const Keyframe<Quaternionf>& b = back.GetKey(k);
        // A time may come back earlier by less than a hundredth, but never later. For 1.2345 a
        // result of 1.23 passes, while 1.24 and 1.22 both fail.
        EXPECT_LE(b.time, a.time + 1e-6f);
        EXPECT_GT(b.time, a.time - 0.01f);
        // The tolerance is one step when the range from -1 to 1 is divided into 511, about 0.0039.
        // Components are compared directly, so the negated quaternion would fail although it is
        // the same rotation.
        EXPECT_NEAR(b.value.x, a.value.x, 2.0f / 511.0f);
        EXPECT_NEAR(b.value.y, a.value.y, 2.0f / 511.0f);
        EXPECT_NEAR(b.value.z, a.value.z, 2.0f / 511.0f);
        EXPECT_NEAR(b.value.w, a.value.w, 2.0f / 511.0f);
    }

    // Keys before 0: one warning per call, however many curves have them.
    const std::string warning =
        "Animation Clip Walk contains negative time keys. This may cause your animation to look wrong, as negative time "
        "keys are not supported in compressed animation clips!";
    // The key is sorted in by its time and so becomes key 0, ahead of the one at 0.
    curve.curve.AddKey(QuatKey(-0.5f, 0.0f, 0.0f, 0.0f, 1.0f));
    // The list grows here and may move its elements, so curve must not be used from this point on.
    clip.m_RotationCurves.push_back(clip.m_RotationCurves[0]);
    AnimationClip::CompressRotationCurves(clip, packed);
    EXPECT_EQ(log.Count(warning), 1);
    AnimationClip::CompressRotationCurves(clip, packed);
    // The log keeps counting from the start of the test, so 2 means that the second call warned
    // again.
    EXPECT_EQ(log.Count(warning), 2);
    // Each call replaces the contents of packed; appending would have left five curves after three
    // calls.
    EXPECT_EQ(packed.size(), 2u);
    AnimationClip::DecompressRotationCurves(rebuilt, packed);
    EXPECT_EQ(rebuilt.m_RotationCurves[0].curve.GetKey(0).time, 0.0f);  // shifted by half a second
    // The key that was at 0 moves along with the first, so the distance between them is kept.
    EXPECT_NEAR(rebuilt.m_RotationCurves[0].curve.GetKey(1).time, 0.5f, 1e-6f);
}

TEST(ClipData, AnInconsistentCompressedCurveIsSkippedWithOneReport)
{
    AnimationClip clip;
    clip.SetName("Run");
    QuaternionCurve& three = clip.m_RotationCurves.emplace_back();
    // Keys at 0, 1 and 2 seconds, which gives the packed curve three times.
    for (int k = 0; k < 3; ++k)
        three.curve.AddKey(QuatKey((float)k, 0.0f, 0.0f, 0.0f, 1.0f));
    CompressedRotationCurveList packed;
    AnimationClip::CompressRotationCurves(clip, packed);
    CompressedAnimationCurve shorter;
    AnimationCurve<Quaternionf> two;
    two.AddKey(QuatKey(0.0f, 0.0f, 0.0f, 0.0f, 1.0f));
    two.AddKey(QuatKey(1.0f, 0.0f, 0.0f, 0.0f, 1.0f));
    shorter.CompressQuatCurve(two, core::string());
    packed[0].m_Values = shorter.m_Values;  // two rotations for three times
    AnimationClip target;
    target.SetName("Run");
    // The target already holds a curve at index 0, so the test can tell a skipped curve from one
    // that was emptied or partly overwritten.
    target.m_RotationCurves.emplace_back().curve.AddKey(QuatKey(9.0f, 0.0f, 0.0f, 0.0f, 1.0f));
    LogCapture log;
    AnimationClip::DecompressRotationCurves(target, packed);
    EXPECT_EQ(log.Count("Animation Clip Run: compressed rotation curve 0 is corrupted and was skipped"), 1);
    // The report above is the only entry, so skipping causes no further messages.
    EXPECT_EQ(log.entries.size(), 1u);
    ASSERT_EQ(target.m_RotationCurves[0].curve.GetKeyCount(), 1);
    // The key at 9 seconds is still there: a rejected curve leaves the entry at its index as it
    // was.
    EXPECT_EQ(target.m_RotationCurves[0].curve.GetKey(0).time, 9.0f);
}
