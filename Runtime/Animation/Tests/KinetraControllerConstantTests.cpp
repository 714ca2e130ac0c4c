// The controller and blend tree constants: stream layouts, defaults of created records, the
// conversion of older state and node data, and the validation that guards evaluation.

#include <gtest/gtest.h>

#include <string.h>

#include <vector>

#include "Runtime/Animation/Kinetra/ControllerConstant.h"
#include "Runtime/Animation/Kinetra/ControllerConstantBuilder.h"
#include "Runtime/Animation/Tests/KinetraTestSupport.h"

namespace kinetra_controller_constant_tests
{
using namespace kinetra;
using kinetratest::ConstantFixture;
using kinetratest::LogCapture;

namespace
{
    // Looks at the half-open range from `from` to `from + count`, which the caller must keep
    // inside the array since nothing here checks it. A count of zero answers true.
    bool AllZero(const dynamic_array<uint8_t>& bytes, size_t from, size_t count)
    {
        for (size_t i = from; i < from + count; ++i)
            if (bytes[i] != 0)
                return false;
        return true;
    }

    // Creates a default record from the allocator and points the link at it. A link that already
    // had a target simply gets the new one. The raw pointer is returned so that a caller can go on
    // filling the record.
    template<class T>
    T* Link(OffsetPtr<T>& link, memory::Allocator& allocator)
    {
        T* target = NewConstant<T>(allocator);
        link.Set(target);
        return target;
    }

    // count elements, each linked to a default record.
    template<class T>
    void LinkArray(OffsetPtr<OffsetPtr<T>>& array, uint32_t& count, uint32_t n, memory::Allocator& allocator)
    {
        // The array of links comes first and each record is then linked in its final place, so no
        // link is copied after it has been set.
        OffsetPtr<T>* elements = NewConstantArray<OffsetPtr<T>>(allocator, n);
        array.Set(elements);
        count = n;
        for (uint32_t i = 0; i < n; ++i)
            Link(elements[i], allocator);
    }

    // Copies the values into a new constant array and sets link and count together, so that the
    // two agree. Callers can pass a braced list: such a list takes no part in template deduction,
    // so T comes from the link alone and the list converts to it.
    template<class T>
    void FillArray(OffsetPtr<T>& array, uint32_t& count, const std::vector<T>& values, memory::Allocator& allocator)
    {
        T* elements = NewConstantArray<T>(allocator, (uint32_t)values.size());
        for (size_t i = 0; i < values.size(); ++i)
            elements[i] = values[i];
        array.Set(elements);
        count = (uint32_t)values.size();
    }

    // Builds one node per ID, with node i holding clipIDs[i]. The nodes are not connected to each
    // other; a caller that wants a hierarchy fills m_ChildIndices itself, as BuildController does
    // for its root.
    BlendTreeConstant* TreeWithClips(const std::vector<uint32_t>& clipIDs, memory::Allocator& allocator)
    {
        BlendTreeConstant* tree = NewConstant<BlendTreeConstant>(allocator);
        LinkArray(tree->m_NodeArray, tree->m_NodeCount, (uint32_t)clipIDs.size(), allocator);
        for (size_t i = 0; i < clipIDs.size(); ++i)
            tree->m_NodeArray[(uint32_t)i]->m_ClipID = clipIDs[i];
        return tree;
    }
}

// [SECTION] Blend trees
TEST_F(ConstantFixture, APlainlyReadLeafNodeHasAllThreeEmptyDataRecords)
{
    // The node is not const because writing it changes it: the links start out null, and the write
    // puts an empty record behind each one.
    BlendTreeNodeConstant leaf;
    const dynamic_array<uint8_t> bytes = kinetratest::WriteConstant(leaf, &allocator);
    // 12 bytes of IDs and type, the empty child list, the three records, clip, timing, mirror.
    ASSERT_EQ(bytes.size(), 12u + 4u + 4u + 20u + 8u + 12u + 4u);
    // These three look at the node that was written, not at one that was read, and show that the
    // write itself filled the links.
    ASSERT_FALSE(leaf.m_Blend1dData.IsNull());
    ASSERT_FALSE(leaf.m_Blend2dData.IsNull());
    ASSERT_FALSE(leaf.m_BlendDirectData.IsNull());
    // The range starts after the 12 bytes of IDs and type and the 4-byte child count, so at 16,
    // and covers 4 + 20 + 8 = 32 bytes. It ends at 48, where the clip ID begins.
    EXPECT_TRUE(AllZero(bytes, 16, 4 + 20 + 8));  // the written-in records: empty, false, padding

    BlendTreeNodeConstant read;
    ASSERT_TRUE(kinetratest::ReadConstant<BinaryReadTransfer>(read, bytes, &allocator));
    // A plain read follows the fixed layout and so creates all three records, even empty ones. A
    // converting read creates only those the stored data has, which a later test shows.
    ASSERT_NE(read.m_Blend1dData.Get(), nullptr);
    ASSERT_NE(read.m_Blend2dData.Get(), nullptr);
    ASSERT_NE(read.m_BlendDirectData.Get(), nullptr);
    EXPECT_EQ(read.m_Blend1dData->m_ChildCount, 0u);
    EXPECT_EQ(read.m_Blend2dData->m_ChildNeighborListCount, 0u);
    EXPECT_EQ(read.m_BlendDirectData->m_ChildCount, 0u);
    EXPECT_EQ(read.m_ChildCount, 0u);
    // An empty list leaves the link at offset zero, the null state, instead of pointing it at a
    // block of no elements.
    EXPECT_EQ(read.m_ChildIndices.GetOffset(), 0);
    EXPECT_EQ(read.m_ClipID, kNoBlendClip);
}

// Written as literals rather than through kNoBlendClip and kNoBlendEvent, so that a change to the
// values of those constants is noticed. Zero could not mean "none" for a clip, because clip 0 is a
// real one in the controllers built below.
TEST(BlendTreeNodeConstant, ANewNodeHasNoClipAndNoParameters)
{
    BlendTreeNodeConstant node;
    EXPECT_EQ(node.m_ClipID, 0xFFFFFFFFu);
    EXPECT_EQ(node.m_BlendEventID, 0xFFFFFFFFu);
    EXPECT_EQ(node.m_BlendEventYID, 0xFFFFFFFFu);
    EXPECT_EQ(node.m_BlendType, 0u);
}

TEST_F(ConstantFixture, AVector2fArrayOfThreeTakesACountAndTwentyFourBytes)
{
    Blend2dDataConstant data;
    FillArray(data.m_ChildPositionArray, data.m_ChildCount, {Vector2f(1, 2), Vector2f(3, 4), Vector2f(5, 6)}, allocator);
    const dynamic_array<uint8_t> bytes = kinetratest::WriteConstant(data, &allocator);
    // 44 bytes in all: the count, three vectors of 8 bytes, and the four further 4-byte values
    // that an empty 2D record writes as well.
    ASSERT_EQ(bytes.size(), 4u + 24u + 4u * 4u);
    EXPECT_EQ(kinetratest::I32At(bytes, 0), 3);
    float y3;
    // The third vector starts at 4 + 2 * 8 = 20 and its y lies 4 bytes further, at 24. The copy
    // avoids reading a float through a byte pointer.
    memcpy(&y3, bytes.data() + 4 + 20, 4);
    EXPECT_EQ(y3, 6.0f);

    // The first pass reads the bytes as written, the second reads a byte-swapped copy. Both must
    // give the same vectors, and a fresh target in each pass keeps the first result from hiding a
    // failure of the second.
    for (int swapped = 0; swapped < 2; ++swapped)
    {
        Blend2dDataConstant read;
        // Swapping needs the type tree, since only the layout tells where each value starts and
        // how wide it is.
        const TypeTree tree = kinetratest::TreeOf(data);
        const bool ok = swapped ? kinetratest::ReadConstant<SwappedBinaryReadTransfer>(read, kinetratest::Swapped(tree, bytes), &allocator)
                                : kinetratest::ReadConstant<BinaryReadTransfer>(read, bytes, &allocator);
        ASSERT_TRUE(ok);
        ASSERT_EQ(read.m_ChildCount, 3u);
        EXPECT_EQ(read.m_ChildPositionArray[2], Vector2f(5, 6)) << swapped;
    }
}

namespace
{
    // The elements of a read array as bytes, for comparing reads of every kind.
    template<class T>
    std::vector<uint8_t> ElementBytes(const OffsetPtr<T>& array, uint32_t count)
    {
        // Takes the elements as raw memory, which is stricter than comparing values: 0.0f and
        // -0.0f are equal as floats but differ here. A null array gives an empty vector, so a read
        // that created nothing cannot match written elements.
        const uint8_t* first = reinterpret_cast<const uint8_t*>(array.Get());
        return first != nullptr ? std::vector<uint8_t>(first, first + count * sizeof(T)) : std::vector<uint8_t>();
    }

    // Reads a record in every kind; answers the read arrays' bytes (binary, swapped, converting).
    template<class T, class Bytes>
    std::vector<std::vector<uint8_t>> ReadInEveryKind(T& written, memory::Allocator& allocator, Bytes bytesOf)
    {
        // All kinds start from this one stream; the swapped read gets a reordered copy and the
        // converting read gets the tree along with the bytes. The order of the result is fixed: 0
        // is binary, 1 is swapped, 2 is converting.
        const dynamic_array<uint8_t> bytes = kinetratest::WriteConstant(written, &allocator);
        const TypeTree tree = kinetratest::TreeOf(written);
        // Three separate targets, so that no read can profit from what another left behind.
        T binary, swapped, converting;
        // EXPECT rather than ASSERT, because a fatal assertion returns without a value and so only
        // compiles in a void function. After a failed read the byte comparison in the caller still
        // runs.
        EXPECT_TRUE(kinetratest::ReadConstant<BinaryReadTransfer>(binary, bytes, &allocator));
        EXPECT_TRUE(kinetratest::ReadConstant<SwappedBinaryReadTransfer>(swapped, kinetratest::Swapped(tree, bytes), &allocator));
        EXPECT_TRUE(kinetratest::ReadConverting(converting, tree, bytes, &allocator));
        // The three records are locals, so bytesOf has to hand back copies of the elements and not
        // pointers into the records.
        return {bytesOf(binary), bytesOf(swapped), bytesOf(converting)};
    }
}

// Arrays of plain records are read as one block by the binary kinds; the converting read
// still goes field by field, so it is the reference.
TEST_F(ConstantFixture, PlainRecordArraysReadAsBlocksEqualTheFieldByFieldRead)
{
    Blend2dDataConstant positions;
    // The values include a negative zero, a very small and a very large number, whose exact bits
    // must survive every kind of read.
    FillArray(positions.m_ChildPositionArray, positions.m_ChildCount,
              {Vector2f(1.5f, -2.25f), Vector2f(-0.0f, 3e-20f), Vector2f(7.0f, 1e30f)}, allocator);
    SkeletonMask mask;
    SkeletonMaskElement a, b;
    // The four bytes of the hash all differ, so a missing or wrong swap shows: 0x01020304 reversed
    // is 0x04030201.
    a.m_PathHash = 0x01020304u, a.m_Weight = 0.75f;
    b.m_PathHash = 0xA0B0C0D0u, b.m_Weight = -1.0f;
    FillArray(mask.m_Data, mask.m_Count, {a, b}, allocator);
    ValueArrayConstant* values = CreateValueArrayConstant(kValueTypeFloat, 3, allocator);
    // The IDs become 0x11111111, 0x22222222 and 0x33333333 while the indexes run backwards as 2,
    // 1, 0. Each element is therefore different, and one that landed in the wrong place would be
    // noticed.
    for (uint32_t i = 0; i < 3; ++i)
        values->m_ValueArray[i].m_ID = 0x11111111u * (i + 1), values->m_ValueArray[i].m_Index = 2 - i;

    // The outer index is the record type, the next one the kind of read, and the innermost vector
    // holds the element bytes.
    const std::vector<std::vector<std::vector<uint8_t>>> reads = {
        ReadInEveryKind(positions, allocator, [](const Blend2dDataConstant& r) { return ElementBytes(r.m_ChildPositionArray, r.m_ChildCount); }),
        ReadInEveryKind(mask, allocator, [](const SkeletonMask& r) { return ElementBytes(r.m_Data, r.m_Count); }),
        ReadInEveryKind(*values, allocator, [](const ValueArrayConstant& r) { return ElementBytes(r.m_ValueArray, r.m_Count); }),
    };
    // Comparing with the source elements, and not just the reads with each other, also catches a
    // mistake that all three kinds share.
    const std::vector<std::vector<uint8_t>> written = {ElementBytes(positions.m_ChildPositionArray, 3), ElementBytes(mask.m_Data, 2),
                                                       ElementBytes(values->m_ValueArray, 3)};
    for (size_t r = 0; r < reads.size(); ++r)
        for (size_t kind = 0; kind < reads[r].size(); ++kind)
            EXPECT_EQ(reads[r][kind], written[r]) << "record " << r << ", kind " << kind;
}

// A block whose count runs past the stream is refused before anything is allocated.
TEST_F(ConstantFixture, APlainRecordArrayRunningPastTheStreamIsRefused)
{
    Blend2dDataConstant data;
    FillArray(data.m_ChildPositionArray, data.m_ChildCount, {Vector2f(1, 2), Vector2f(3, 4), Vector2f(5, 6)}, allocator);
    dynamic_array<uint8_t> bytes = kinetratest::WriteConstant(data, &allocator);
    bytes.resize_without_fill(4 + 20);  // the count of 3 and two and a half vectors
    // The capture has to exist before the read, since the message is logged while reading.
    LogCapture log;
    Blend2dDataConstant read;
    EXPECT_FALSE(kinetratest::ReadConstant<BinaryReadTransfer>(read, bytes, &allocator));
    ASSERT_FALSE(log.entries.empty());
    EXPECT_NE(log.entries[0].message.find("corrupted"), std::string::npos);
    // After a refusal the count and the link are both empty. A count of 3 next to a null link
    // would lead anyone looping over the array to a null access.
    EXPECT_EQ(read.m_ChildCount, 0u);
    EXPECT_EQ(read.m_ChildPositionArray.Get(), nullptr);
}

namespace
{
    // A node as version 1 stored it: thresholds in the node, no data links.
    struct StoredNodeV1
    {
        uint32_t blendType = 0;
        dynamic_array<float> thresholds;
        // Any value other than the default kNoBlendClip will do, so that the test can tell a clip
        // that was read from one that was never touched.
        uint32_t clip = 4;
        bool withThresholds = true;

        StoredNodeV1() : thresholds(kMemTest) {}
        // Answers the name of the real record, so the tree made from this struct passes for an
        // older layout of that type. The other stored structs below do the same.
        static const char* GetTypeString() { return "BlendTreeNodeConstant"; }
        template<class T>
        void Transfer(T& transfer)
        {
            transfer.SetVersion(1);
            transfer.Transfer(blendType, "m_BlendType");
            // Skipping the call leaves the field out of both the stream and the type tree, which
            // is different from storing an empty array. The flag must therefore be the same when
            // the bytes are written and when the tree is made.
            if (withThresholds)
                transfer.Transfer(thresholds, "m_ChildThresholdArray");
            transfer.Transfer(clip, "m_ClipID");
        }
    };
}

TEST_F(ConstantFixture, AVersionOneNodeMovesItsThresholdsIntoANewOneDimensionalRecord)
{
    for (bool withThresholds : {true, false})
    {
        StoredNodeV1 stored;
        stored.withThresholds = withThresholds;
        stored.thresholds.push_back(0.5f);
        stored.thresholds.push_back(1.5f);
        // The struct holds plain arrays and no constant links, so the write needs no allocator to
        // create records with.
        const dynamic_array<uint8_t> bytes = kinetratest::WriteConstant(stored);
        BlendTreeNodeConstant node;
        ASSERT_TRUE(kinetratest::ReadConverting(node, kinetratest::TreeOf(stored), bytes, &allocator));
        ASSERT_NE(node.m_Blend1dData.Get(), nullptr) << withThresholds;
        // The 1D record is created for a version 1 node in both cases. Without stored thresholds
        // it is merely empty, so code that follows the link finds a record with a count of 0.
        ASSERT_EQ(node.m_Blend1dData->m_ChildCount, withThresholds ? 2u : 0u);
        if (withThresholds)
        {
            EXPECT_EQ(node.m_Blend1dData->m_ChildThresholdArray[1], 1.5f);
        }
        // Version 1 has nothing to fill these two with, so they stay null, unlike after a plain
        // read of the current layout, which creates them.
        EXPECT_TRUE(node.m_Blend2dData.IsNull());
        EXPECT_TRUE(node.m_BlendDirectData.IsNull());
        EXPECT_EQ(node.m_ClipID, 4u);
        EXPECT_EQ(node.m_BlendEventID, kNoBlendEvent);
    }
}

namespace
{
    // A current node stored without its 2D link.
    struct StoredNodeWithout2d
    {
        OffsetPtr<Blend1dDataConstant> oneD;
        OffsetPtr<BlendDirectDataConstant> direct;
        static const char* GetTypeString() { return "BlendTreeNodeConstant"; }
        template<class T>
        void Transfer(T& transfer)
        {
            // Version 2 keeps the threshold conversion of version 1 out of this test, so only the
            // stored links decide what is created.
            transfer.SetVersion(2);
            transfer.Transfer(oneD, "m_Blend1dData");
            transfer.Transfer(direct, "m_BlendDirectData");
        }
    };
}

TEST_F(ConstantFixture, AConvertingReadCreatesOnlyTheStoredDataLinks)
{
    StoredNodeWithout2d stored;
    // Both links are null here, so the write needs the allocator to put empty records behind them.
    // The stream then holds the 1D and the direct record but no 2D one.
    const dynamic_array<uint8_t> bytes = kinetratest::WriteConstant(stored, &allocator);
    BlendTreeNodeConstant node;
    ASSERT_TRUE(kinetratest::ReadConverting(node, kinetratest::TreeOf(stored), bytes, &allocator));
    EXPECT_FALSE(node.m_Blend1dData.IsNull());
    // The absent link must stay null, so code working on converted nodes cannot count on all three
    // records being there.
    EXPECT_TRUE(node.m_Blend2dData.IsNull());
    EXPECT_FALSE(node.m_BlendDirectData.IsNull());
}

// [SECTION] Controller records
TEST(ControllerConstantRecords, NewRecordsStartWithTheirDefaults)
{
    // These defaults matter for loaded data too: a converting read leaves a field that the stream
    // lacks at the value it has here, so changing one also changes what older data loads as.
    TransitionConstant transition;
    EXPECT_EQ(transition.m_ExitTime, 0.9f);
    EXPECT_TRUE(transition.m_OrderedInterruption);
    EXPECT_FALSE(transition.m_CanTransitionToSelf);
    EXPECT_EQ(ConditionConstant().m_ConditionMode, 1u);
    StateConstant state;
    EXPECT_EQ(state.m_Speed, 1.0f);
    EXPECT_TRUE(state.m_IKOnFeet && state.m_WriteDefaultValues);
    LayerConstant layer;
    EXPECT_EQ(layer.m_StateMachineIndex, 0u);
    EXPECT_EQ(layer.m_DefaultWeight, 0.0f);
    EXPECT_TRUE(layer.m_IKPass);
}

namespace
{
    // A stored OffsetPtr to a record of another shape.
    template<class T>
    struct StoredLink
    {
        // Holds the record by value, so no allocation is needed. The type name "OffsetPtr" with a
        // single field "data" gives the tree the shape of a real link, which lets a converting
        // read match it with one.
        T data;
        static const char* GetTypeString() { return "OffsetPtr"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer) { transfer.Transfer(data, "data"); }
    };

    // A record stored without any of its fields (an unknown one stands in, so it has bytes).
    template<const char* kType>
    struct StoredEmpty
    {
        int32_t unknown = 3;
        static const char* GetTypeString() { return kType; }
        template<class T>
        void Transfer(T& transfer) { transfer.Transfer(unknown, "m_Unknown"); }
    };
    template<const char* kType>
    using StoredEmptyLink = StoredLink<StoredEmpty<kType>>;
    // Template arguments of type const char* cannot be string literals, so the type names are
    // named arrays with static storage.
    constexpr char kTransitionType[] = "TransitionConstant";
    constexpr char kConditionType[] = "ConditionConstant";

    struct StoredEmptyTransitions
    {
        dynamic_array<StoredEmptyLink<kConditionType>> conditions;
        StoredEmptyTransitions() : conditions(kMemTest) {}
        static const char* GetTypeString() { return "SelectorTransitionConstant"; }
        template<class T>
        void Transfer(T& transfer)
        {
            transfer.Transfer(conditions, "m_ConditionConstantArray");
        }
    };

    struct StoredEmptyState
    {
        dynamic_array<StoredEmptyLink<kTransitionType>> transitions{kMemTest};
        static const char* GetTypeString() { return "StateConstant"; }
        template<class T>
        void Transfer(T& transfer)
        {
            // Version 3 avoids the changes made to older states, the dropped cycle offset of
            // version 1 and the renumbered clips of versions 1 and 2, which tests below cover.
            transfer.SetVersion(3);
            transfer.Transfer(transitions, "m_TransitionConstantArray");
        }
    };
}

TEST_F(ConstantFixture, RecordsStoredWithoutFieldsKeepTheirDefaults)
{
    StoredEmptyTransitions stored;
    // The empty braces make one default element: a link to a condition that stores none of its
    // real fields.
    stored.conditions.push_back({});
    const dynamic_array<uint8_t> bytes = kinetratest::WriteConstant(stored);
    SelectorTransitionConstant selector;
    ASSERT_TRUE(kinetratest::ReadConverting(selector, kinetratest::TreeOf(stored), bytes, &allocator));
    // The count comes from the length of the stored array, not from a field of its own, so one
    // element gives 1 although nothing inside that element is known.
    ASSERT_EQ(selector.m_ConditionConstantCount, 1u);
    ASSERT_NE(selector.m_ConditionConstantArray[0].Get(), nullptr);
    // A mode of 1 and not 0 shows that the linked record was created with its defaults instead of
    // being zeroed memory.
    EXPECT_EQ(selector.m_ConditionConstantArray[0]->m_ConditionMode, 1u);

    StoredEmptyState storedState;
    storedState.transitions.push_back({});
    const dynamic_array<uint8_t> stateBytes = kinetratest::WriteConstant(storedState);
    StateConstant state;
    ASSERT_TRUE(kinetratest::ReadConverting(state, kinetratest::TreeOf(storedState), stateBytes, &allocator));
    ASSERT_EQ(state.m_TransitionConstantCount, 1u);
    // The same one level up: a transition reached through the array of a state also starts from
    // its defaults.
    const TransitionConstant* transition = state.m_TransitionConstantArray[0].Get();
    ASSERT_NE(transition, nullptr);
    EXPECT_EQ(transition->m_ExitTime, 0.9f);
    EXPECT_TRUE(transition->m_OrderedInterruption);
}

TEST_F(ConstantFixture, ATransitionAndItsConditionTakeTheirStreamWidths)
{
    TransitionConstant transition;
    LinkArray(transition.m_ConditionConstantArray, transition.m_ConditionConstantCount, 1, allocator);
    transition.m_ConditionConstantArray[0]->m_EventID = 0xABCD;
    transition.m_InterruptionSource = -2;
    const dynamic_array<uint8_t> bytes = kinetratest::WriteConstant(transition, &allocator);
    // count, one 16-byte condition, 7 four-byte values, 2 flags + 2 padding, int, 2 flags + 2.
    ASSERT_EQ(bytes.size(), 4u + 16u + 28u + 4u + 4u + 4u);
    // A link adds no bytes of its own: the condition follows directly on the 4-byte count, with
    // its mode at 4 and its event at 8.
    EXPECT_EQ(kinetratest::I32At(bytes, 4), 1);           // condition mode
    EXPECT_EQ(kinetratest::I32At(bytes, 8), 0xABCD);
    // The offset is 4 + 16 + 28 + 4 = 52, past the count, the condition, the seven values and the
    // padded flags. The negative number checks that the source is kept as a signed value.
    EXPECT_EQ(kinetratest::I32At(bytes, 4 + 16 + 28 + 4), -2);
    EXPECT_EQ(bytes[4 + 16 + 28 + 4 + 4], 1);  // ordered interruption

    TransitionConstant read;
    // In the swapped stream the int must be reversed as a whole while the one-byte flags around it
    // stay where they are.
    ASSERT_TRUE(kinetratest::ReadConstant<SwappedBinaryReadTransfer>(read, kinetratest::Swapped(kinetratest::TreeOf(transition), bytes),
                                                                      &allocator));
    EXPECT_EQ(read.m_InterruptionSource, -2);
    EXPECT_EQ(read.m_ConditionConstantArray[0]->m_EventID, 0xABCDu);
}

TEST_F(ConstantFixture, AValueArrayOfThreeBoolsIsPaddedOnce)
{
    ValueArray values;
    FillArray(values.m_BoolValues, values.m_BoolCount, {1, 0, 1}, allocator);
    // The 9 in the fourth lane differs from the 0 expected after reading, so the test shows that
    // the lane is dropped and not just zero by chance.
    FillArray(values.m_PositionValues, values.m_PositionCount, {float4(1, 2, 3, 9)}, allocator);
    const dynamic_array<uint8_t> bytes = kinetratest::WriteConstant(values, &allocator);
    // positions: count + 12; quaternions, scales, floats, ints: counts; bools 4 + 3 + 1.
    ASSERT_EQ(bytes.size(), 16u + 16u + 8u);
    // The bools come last, after 16 bytes of positions and four empty counts of 4 bytes, so their
    // count is at 32 and their values start at 36.
    EXPECT_EQ(kinetratest::I32At(bytes, 32), 3);
    EXPECT_EQ(bytes[36], 1);
    EXPECT_EQ(bytes[38], 1);
    // This is the single padding byte that brings 3 bools up to a multiple of 4. Padding after
    // each element would take 12 bytes instead of 4.
    EXPECT_EQ(bytes[39], 0);

    ValueArray read;
    ASSERT_TRUE(kinetratest::ReadConstant<BinaryReadTransfer>(read, bytes, &allocator));
    ASSERT_EQ(read.m_PositionCount, 1u);
    EXPECT_EQ(read.m_PositionValues[0].z, 3.0f);
    EXPECT_EQ(read.m_PositionValues[0].w, 0.0f);  // the lane's fourth float is not stored
    ASSERT_EQ(read.m_BoolCount, 3u);
    EXPECT_EQ(read.m_BoolValues[2], 1);
}

namespace
{
    // A state as versions 1 to 3 stored it: blend trees, a cycle offset and the leaf lists.
    struct StoredState
    {
        // A member and not a constant, so that one struct can be stored as each of the three
        // versions.
        int version = 2;
        uint32_t treeCount = 0;
        OffsetPtr<OffsetPtr<BlendTreeConstant>> trees;
        uint32_t pathID = 0;
        // A quarter is exact in binary, which allows comparing with plain equality after the read.
        float cycleOffset = 0.25f;
        uint32_t leafCount = 0;
        OffsetPtr<LeafInfoConstant> leaves;

        static const char* GetTypeString() { return "StateConstant"; }
        template<class T>
        void Transfer(T& transfer)
        {
            transfer.SetVersion(version);
            TransferConstantArray(transfer, trees, treeCount, "m_BlendTreeConstantArray");
            // Stored as "m_ID" but expected in m_PathID after reading, so the current state must
            // go on accepting the former name.
            transfer.Transfer(pathID, "m_ID");
            transfer.Transfer(cycleOffset, "m_CycleOffset");
            TransferConstantArray(transfer, leaves, leafCount, "m_LeafInfoArray");
        }
    };

    // Gives the state exactly one tree whose node i holds clipIDs[i]; a second call would replace
    // the first tree instead of adding to it.
    void AddTree(StoredState& stored, const std::vector<uint32_t>& clipIDs, memory::Allocator& allocator)
    {
        OffsetPtr<BlendTreeConstant>* elements = NewConstantArray<OffsetPtr<BlendTreeConstant>>(allocator, 1);
        elements[0].Set(TreeWithClips(clipIDs, allocator));
        stored.trees.Set(elements);
        stored.treeCount = 1;
    }

    // Each pair is one leaf list: the clip IDs it holds and the index offset that goes with them.
    // The order of the lists matters, because an ID can occur in more than one.
    void AddLeaves(StoredState& stored, const std::vector<std::pair<std::vector<uint32_t>, uint32_t>>& leaves,
                   memory::Allocator& allocator)
    {
        LeafInfoConstant* elements = NewConstantArray<LeafInfoConstant>(allocator, (uint32_t)leaves.size());
        for (size_t k = 0; k < leaves.size(); ++k)
        {
            FillArray(elements[k].m_IDArray, elements[k].m_Count, leaves[k].first, allocator);
            elements[k].m_IndexOffset = leaves[k].second;
        }
        stored.leaves.Set(elements);
        stored.leafCount = (uint32_t)leaves.size();
    }

    StateConstant* ReadStoredState(StoredState& stored, memory::Allocator& allocator)
    {
        const dynamic_array<uint8_t> bytes = kinetratest::WriteConstant(stored, &allocator);
        // The state is created from the allocator and not as a local, so the pointer stays usable
        // after this function returns.
        StateConstant* state = NewConstant<StateConstant>(allocator);
        EXPECT_TRUE(kinetratest::ReadConverting(*state, kinetratest::TreeOf(stored), bytes, &allocator));
        return state;
    }
}

TEST_F(ConstantFixture, OnlyVersionOneStatesLoseTheirCycleOffset)
{
    for (int version : {1, 2, 3})
    {
        StoredState stored;
        stored.version = version;
        stored.pathID = 42;  // stored under its former name
        const StateConstant* state = ReadStoredState(stored, allocator);
        // Version 1 alone resets the offset to 0, although the stream holds 0.25 in every pass.
        // The path ID is read in all three, so the reset does not come from a failed read.
        EXPECT_EQ(state->m_CycleOffset, version == 1 ? 0.0f : 0.25f) << version;
        EXPECT_EQ(state->m_PathID, 42u) << version;
    }
}

TEST_F(ConstantFixture, OlderStatesRenumberTheirClipsFromTheLeafLists)
{
    struct Case
    {
        int version;
        std::vector<uint32_t> expected;
    };
    // Versions 1 and 2 must both renumber, while version 3 keeps 77 and 99 although the very same
    // leaf lists are stored with it. The version alone decides, not the presence of the lists.
    for (const Case& c : std::vector<Case>{{2, {20, 10}}, {1, {20, 10}}, {3, {77, 99}}})
    {
        StoredState stored;
        stored.version = c.version;
        AddTree(stored, {77, 99}, allocator);
        // ID 99 is first in the list with offset 10 and becomes 10. ID 77 is in both lists and
        // ends as 20, from the later one. The nodes 77, 99 therefore turn into 20, 10.
        AddLeaves(stored, {{{99, 77}, 10}, {{77}, 20}}, allocator);
        const StateConstant* state = ReadStoredState(stored, allocator);
        ASSERT_EQ(state->m_BlendTreeConstantCount, 1u);
        const BlendTreeConstant& tree = *state->m_BlendTreeConstantArray[0];
        ASSERT_EQ(tree.m_NodeCount, 2u);
        EXPECT_EQ(tree.m_NodeArray[0]->m_ClipID, c.expected[0]) << c.version;
        EXPECT_EQ(tree.m_NodeArray[1]->m_ClipID, c.expected[1]) << c.version;
    }

    // Without leaf lists the IDs stay; an ID no leaf holds stays too.
    StoredState noLeaves;
    AddTree(noLeaves, {77, 5}, allocator);
    EXPECT_EQ(ReadStoredState(noLeaves, allocator)->m_BlendTreeConstantArray[0]->m_NodeArray[1]->m_ClipID, 5u);
    StoredState unmatched;
    AddTree(unmatched, {77, 5}, allocator);
    // Only 77 is listed, at the start of a list with offset 3, so it becomes 3. The 5 has no entry
    // and is kept as it was, not cleared to kNoBlendClip.
    AddLeaves(unmatched, {{{77}, 3}}, allocator);
    const BlendTreeConstant& tree = *ReadStoredState(unmatched, allocator)->m_BlendTreeConstantArray[0];
    EXPECT_EQ(tree.m_NodeArray[0]->m_ClipID, 3u);
    EXPECT_EQ(tree.m_NodeArray[1]->m_ClipID, 5u);
}

namespace
{
    // A controller with its layers under the former name and one layer whose blending mode
    // lacks the cast text.
    struct StoredLayer
    {
        int32_t mode = 2;
        float weight = 0.5f;
        static const char* GetTypeString() { return "LayerConstant"; }
        template<class T>
        void Transfer(T& transfer)
        {
            // Stored under the plain member name, which the current layer does not read, so this
            // value is meant to get lost.
            transfer.Transfer(mode, "m_LayerBlendingMode");
            transfer.Transfer(weight, "m_DefaultWeight");
        }
    };

    struct StoredController
    {
        dynamic_array<StoredLink<StoredLayer>> layers;
        StoredController() : layers(kMemTest) {}
        static const char* GetTypeString() { return "ControllerConstant"; }
        template<class T>
        void Transfer(T& transfer)
        {
            // The old name of the layer array, which the current controller must still accept and
            // load into m_LayerArray.
            transfer.Transfer(layers, "m_HumanLayerArray");
        }
    };
}

TEST_F(ConstantFixture, FormerLayerNamesLoadButTheBlendingModeNeedsItsCastName)
{
    StoredController stored;
    stored.layers.push_back({});
    stored.layers.push_back({});
    const dynamic_array<uint8_t> bytes = kinetratest::WriteConstant(stored);
    ControllerConstant constant;
    ASSERT_TRUE(kinetratest::ReadConverting(constant, kinetratest::TreeOf(stored), bytes, &allocator));
    ASSERT_EQ(constant.m_LayerCount, 2u);
    ASSERT_FALSE(constant.m_LayerArray[1].IsNull());
    const LayerConstant& layer = *constant.m_LayerArray[1];
    // The stream holds 2, so 0 is the untouched default. The weight of 0.5 on the next line proves
    // that the layer record itself was read and only the mode was passed over.
    EXPECT_EQ(layer.m_LayerBlendingMode, 0);
    EXPECT_EQ(layer.m_DefaultWeight, 0.5f);
    EXPECT_TRUE(constant.m_Values.IsNull());  // not stored: no target
}

// [SECTION] Whole constants
namespace
{
    // Two layers over two state machines; the first machine has two states (one with a
    // blend tree of a 1D root over two leaves), a transition, an any-state transition and an
    // entry selector.
    ControllerConstant* BuildController(memory::Allocator& allocator)
    {
        ControllerConstant* constant = NewConstant<ControllerConstant>(allocator);
        LinkArray(constant->m_StateMachineArray, constant->m_StateMachineCount, 2, allocator);
        LinkArray(constant->m_LayerArray, constant->m_LayerCount, 2, allocator);
        // The first layer keeps its default machine index 0, so each layer has a machine of its
        // own.
        constant->m_LayerArray[1]->m_StateMachineIndex = 1;
        constant->m_LayerArray[1]->m_Binding = 0x1234;
        constant->m_LayerArray[1]->m_LayerBlendingMode = 1;
        Link(constant->m_LayerArray[0]->m_SkeletonMask, allocator);
        FillArray(constant->m_LayerArray[0]->m_SkeletonMask->m_Data, constant->m_LayerArray[0]->m_SkeletonMask->m_Count,
                  {SkeletonMaskElement()}, allocator);

        StateMachineConstant& machine = *constant->m_StateMachineArray[0];
        LinkArray(machine.m_StateConstantArray, machine.m_StateConstantCount, 2, allocator);
        // State 1 is the last of the two, the highest index allowed here; the validation test
        // moves it to 2, one past the end.
        machine.m_DefaultState = 1;
        LinkArray(machine.m_AnyStateTransitionConstantArray, machine.m_AnyStateTransitionConstantCount, 1, allocator);
        machine.m_AnyStateTransitionConstantArray[0]->m_DestinationState = 1;
        LinkArray(machine.m_SelectorStateConstantArray, machine.m_SelectorStateConstantCount, 1, allocator);
        SelectorStateConstant& selector = *machine.m_SelectorStateConstantArray[0];
        selector.m_IsEntry = true;
        LinkArray(selector.m_TransitionConstantArray, selector.m_TransitionConstantCount, 1, allocator);
        LinkArray(selector.m_TransitionConstantArray[0]->m_ConditionConstantArray,
                  selector.m_TransitionConstantArray[0]->m_ConditionConstantCount, 1, allocator);

        StateConstant& state = *machine.m_StateConstantArray[0];
        state.m_NameID = 0xCAFE;
        LinkArray(state.m_TransitionConstantArray, state.m_TransitionConstantCount, 1, allocator);
        // Destinations from kSelectorStateEncoding upwards mean selector states: the bare value is
        // selector 0, the only one this machine has, and one more is already out of range.
        state.m_TransitionConstantArray[0]->m_DestinationState = kSelectorStateEncoding;
        LinkArray(state.m_TransitionConstantArray[0]->m_ConditionConstantArray,
                  state.m_TransitionConstantArray[0]->m_ConditionConstantCount, 2, allocator);
        // Entry 0 is the only tree of the state, and -1 means no tree. The negative value must
        // pass the validation and come back as -1 from every kind of read.
        FillArray(state.m_BlendTreeConstantIndexArray, state.m_BlendTreeConstantIndexCount, {0, -1}, allocator);
        OffsetPtr<BlendTreeConstant>* trees = NewConstantArray<OffsetPtr<BlendTreeConstant>>(allocator, 1);
        // Node 0 is the root and has no clip; nodes 1 and 2 play clips 0 and 1. The controller is
        // therefore valid only with a clip count of at least 2.
        trees[0].Set(TreeWithClips({kNoBlendClip, 0, 1}, allocator));
        state.m_BlendTreeConstantArray.Set(trees);
        state.m_BlendTreeConstantCount = 1;
        BlendTreeNodeConstant& root = *trees[0]->m_NodeArray[0];
        // Child indices are positions in the node array of the tree, so 1 and 2 are the two leaves
        // and 3 would be outside.
        FillArray(root.m_ChildIndices, root.m_ChildCount, {1u, 2u}, allocator);
        Link(root.m_Blend1dData, allocator);
        // One threshold for each of the two children. The validation refuses the tree if the two
        // counts differ.
        FillArray(root.m_Blend1dData->m_ChildThresholdArray, root.m_Blend1dData->m_ChildCount, {0.0f, 1.0f}, allocator);

        StateMachineConstant& second = *constant->m_StateMachineArray[1];
        LinkArray(second.m_StateConstantArray, second.m_StateConstantCount, 1, allocator);

        // The parameter list and the default values belong together: two float parameters here,
        // two floats below. Removing the defaults alone makes the controller invalid.
        constant->m_Values.Set(CreateValueArrayConstant(kValueTypeFloat, 2, allocator));
        Link(constant->m_DefaultValues, allocator);
        FillArray(constant->m_DefaultValues->m_FloatValues, constant->m_DefaultValues->m_FloatCount, {0.5f, 2.0f}, allocator);
        return constant;
    }
}

TEST_F(ConstantFixture, AControllerConstantReadsBackIdenticallyInEveryKind)
{
    ControllerConstant* built = BuildController(allocator);
    ASSERT_TRUE(ValidateControllerConstant(*built, 2, "built"));
    // Made once and used as the reference for every kind, so all the reads are measured against
    // the same bytes.
    const dynamic_array<uint8_t> bytes = kinetratest::WriteConstant(*built, &allocator);
    const TypeTree tree = kinetratest::TreeOf(*built);
    for (int kind = 0; kind < kinetratest::kReadKindCount; ++kind)
    {
        // Each kind gets an allocator of its own, so a read cannot depend on anything an earlier
        // pass created.
        memory::ChainedAllocator target(memory::ChainedAllocator::kDefaultBlockSize, kMemTest);
        ControllerConstant* read = NewConstant<ControllerConstant>(target);
        bool ok = false;
        switch (kind)
        {
            case kinetratest::kBinary: ok = kinetratest::ReadConstant<BinaryReadTransfer>(*read, bytes, &target); break;
            case kinetratest::kSwapped:
                ok = kinetratest::ReadConstant<SwappedBinaryReadTransfer>(*read, kinetratest::Swapped(tree, bytes), &target);
                break;
            case kinetratest::kConverting: ok = kinetratest::ReadConverting(*read, tree, bytes, &target); break;
            // The remaining kind is a converting read over swapped bytes; the last argument tells
            // it that the bytes are swapped.
            default: ok = kinetratest::ReadConverting(*read, tree, kinetratest::Swapped(tree, bytes), &target, true); break;
        }
        ASSERT_TRUE(ok) << kind;
        EXPECT_TRUE(ValidateControllerConstant(*read, 2, "read")) << kind;
        EXPECT_EQ(read->m_LayerArray[1]->m_Binding, 0x1234u) << kind;
        EXPECT_EQ(read->m_StateMachineArray[0]->m_StateConstantArray[0]->m_BlendTreeConstantIndexArray[1], -1) << kind;
        EXPECT_EQ(read->m_DefaultValues->m_FloatValues[1], 2.0f) << kind;
        // Writing the read controller again and comparing all bytes covers every stored field,
        // also those not checked one by one above. The size is compared first, so memcmp stays
        // inside both arrays.
        const dynamic_array<uint8_t> again = kinetratest::WriteConstant(*read, &target);
        EXPECT_TRUE(again.size() == bytes.size() && memcmp(again.data(), bytes.data(), bytes.size()) == 0) << kind;
    }
}

TEST_F(ConstantFixture, TheValidationRefusesEveryIndexOutsideItsArray)
{
    struct Case
    {
        const char* name;
        // A plain function pointer is enough because the lambdas capture nothing; each one changes
        // just what its case is about.
        void (*spoil)(ControllerConstant&);
        uint32_t clipCount;
    };
    // Most index cases use the first value past the end, such as 2 for an array of two.
    // "thresholds" leaves one threshold for two children, "2D data" asks for a 2D blend where only
    // 1D data was built, and "clip" changes nothing but allows one clip, so the leaf with clip 1
    // is outside.
    const Case cases[] = {
        {"layer machine", [](ControllerConstant& c) { c.m_LayerArray[0]->m_StateMachineIndex = 2; }, 2},
        {"default state", [](ControllerConstant& c) { c.m_StateMachineArray[0]->m_DefaultState = 2; }, 2},
        {"destination", [](ControllerConstant& c) { c.m_StateMachineArray[0]->m_AnyStateTransitionConstantArray[0]->m_DestinationState = 2; }, 2},
        {"selector", [](ControllerConstant& c) { c.m_StateMachineArray[0]->m_StateConstantArray[0]->m_TransitionConstantArray[0]->m_DestinationState = kSelectorStateEncoding + 1; }, 2},
        {"selector destination", [](ControllerConstant& c) { c.m_StateMachineArray[0]->m_SelectorStateConstantArray[0]->m_TransitionConstantArray[0]->m_Destination = 7; }, 2},
        {"tree index", [](ControllerConstant& c) { c.m_StateMachineArray[0]->m_StateConstantArray[0]->m_BlendTreeConstantIndexArray[0] = 1; }, 2},
        {"child index", [](ControllerConstant& c) { c.m_StateMachineArray[0]->m_StateConstantArray[0]->m_BlendTreeConstantArray[0]->m_NodeArray[0]->m_ChildIndices[1] = 3; }, 2},
        {"thresholds", [](ControllerConstant& c) { c.m_StateMachineArray[0]->m_StateConstantArray[0]->m_BlendTreeConstantArray[0]->m_NodeArray[0]->m_Blend1dData->m_ChildCount = 1; }, 2},
        {"2D data", [](ControllerConstant& c) { c.m_StateMachineArray[0]->m_StateConstantArray[0]->m_BlendTreeConstantArray[0]->m_NodeArray[0]->m_BlendType = kBlendTreeFreeformCartesian2d; }, 2},
        {"blend type", [](ControllerConstant& c) { c.m_StateMachineArray[0]->m_StateConstantArray[0]->m_BlendTreeConstantArray[0]->m_NodeArray[0]->m_BlendType = 9; }, 2},
        {"clip", [](ControllerConstant&) {}, 1},
        {"missing state", [](ControllerConstant& c) { c.m_StateMachineArray[1]->m_StateConstantArray[0].Set(nullptr); }, 2},
        {"no parameters", [](ControllerConstant& c) { c.m_DefaultValues.Set(nullptr); }, 2},
        {"motion sets", [](ControllerConstant& c) { c.m_StateMachineArray[0]->m_MotionSetCount = 0x40000000u; }, 2},
    };
    for (const Case& c : cases)
    {
        // Built anew for each case, since spoiling changes the controller and an earlier defect
        // would otherwise cause the refusal.
        ControllerConstant* constant = BuildController(allocator);
        c.spoil(*constant);
        LogCapture log;
        EXPECT_FALSE(ValidateControllerConstant(*constant, c.clipCount, "Dealer")) << c.name;
        // One message per refused controller, and it must carry the name passed in, so a reader of
        // the log can tell which controller it was.
        ASSERT_EQ(log.entries.size(), 1u) << c.name;
        EXPECT_NE(log.entries[0].message.find("'Dealer' holds corrupted data"), std::string::npos) << c.name;
    }
    // A default controller has no layers or machines whose indexes could be wrong, so it passes
    // even with no clips.
    EXPECT_TRUE(ValidateControllerConstant(ControllerConstant(), 0, "empty"));
}

TEST_F(ConstantFixture, BuiltControllersPassTheValidationAndNameTheirClips)
{
    ControllerShape shape;
    shape.layerCount = 3;
    shape.statesPerLayer = 4;
    shape.clipCount = 5;
    shape.parameterCount = 2;
    const ControllerConstant* constant = BuildControllerConstant(shape, allocator);
    ASSERT_NE(constant, nullptr);
    EXPECT_TRUE(ValidateControllerConstant(*constant, 5, "built"));
    ASSERT_EQ(constant->m_LayerCount, 3u);
    // The machine of the third and last layer, which shows that states were made for every layer
    // and not just for the first.
    const StateMachineConstant& machine = *constant->m_StateMachineArray[2];
    ASSERT_EQ(machine.m_StateConstantCount, 4u);
    // State 3 is the last of four, so its transition leads round to state 0 instead of to a state
    // 4 that does not exist.
    EXPECT_EQ(machine.m_StateConstantArray[3]->m_TransitionConstantArray[0]->m_DestinationState, 0u);
    // Clip 4 is the highest of the five. This leaf is also why the same controller is refused
    // further down when only 4 clips are allowed.
    EXPECT_EQ(machine.m_StateConstantArray[3]->m_BlendTreeConstantArray[0]->m_NodeArray[2]->m_ClipID, 4u);
    EXPECT_EQ(constant->m_DefaultValues->m_FloatValues[1], 1.0f);
    {
        // The capture has its own scope and takes the message that the expected refusal logs.
        LogCapture log;
        EXPECT_FALSE(ValidateControllerConstant(*constant, 4, "fewer clips"));
    }
    shape.clipCount = 0;
    // Without clips there is nothing for the leaves to play, so the builder answers null and a
    // caller has to check for it before using the result.
    EXPECT_EQ(BuildControllerConstant(shape, allocator), nullptr);
}
}
