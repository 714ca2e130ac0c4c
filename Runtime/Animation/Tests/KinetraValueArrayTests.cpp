// Value arrays: layouts by type code, masks and weights, copies (plain, masked, through
// bindings), weighted mixing, layer blending and additive references.
#include <gtest/gtest.h>

#include <math.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <array>
#include <map>
#include <vector>

#include "Runtime/Animation/Kinetra/ValueArray.h"
#include "Runtime/Animation/Kinetra/Vectors.h"
#include "Runtime/Core/Memory/KinetraAllocator.h"

namespace kinetra_value_array_tests
{

using namespace kinetra;

namespace
{
    // The system heap, with every live block and its alignment recorded.
    class CountingAllocator final : public memory::Allocator
    {
    public:
        // Frees whatever a test left behind, for instance after an ASSERT returned early. It runs
        // after TearDown, so the leftover blocks have been reported by then and the leak does not
        // outlast the fixture.
        ~CountingAllocator()
        {
            for (auto& block : live)
                free(block.first);
        }
        // Returns null when the system has no room, and then records nothing, so a failed request
        // changes neither live nor allocations.
        void* Allocate(size_t size, size_t alignment) override
        {
            void* p = nullptr;
            // posix_memalign accepts only a power of two that is a multiple of the pointer size,
            // so smaller alignments are raised to that size. A request for 0 bytes becomes 1 byte,
            // because the call may otherwise give null or a pointer that cannot serve as a
            // distinct key in live.
            if (posix_memalign(&p, alignment < sizeof(void*) ? sizeof(void*) : alignment, size == 0 ? 1 : size) != 0)
                return nullptr;
            // The alignment kept is the one asked for, not the raised one, so a test can check
            // what the library requested.
            live[p] = alignment;
            ++allocations;
            return p;
        }
        void Deallocate(void* pointer) override
        {
            auto found = live.find(pointer);
            // On failure the assertion returns from this function, so a pointer that was not
            // handed out here, or was given back before, fails the test without reaching free.
            // Null is such a pointer too: it is not a key in live.
            ASSERT_NE(found, live.end());
            free(pointer);
            live.erase(found);
        }
        std::map<void*, size_t> live;
        // Counts successful requests and is not lowered by Deallocate. Tests take its value before
        // a call and compare afterwards, which also catches a block that was allocated and
        // released inside the call.
        int allocations = 0;
    };

    class ValueArrayTest : public ::testing::Test
    {
    protected:
        // Each fixture test must destroy all it created, including the constants. One forgotten
        // block fails the test here even if its own expectations held.
        void TearDown() override { EXPECT_TRUE(allocator.live.empty()); }

        // A constant of the given type codes, IDs 1, 2, 3 ... and per-type indices in order.
        ValueArrayConstant* Constant(const std::vector<uint32_t>& types)
        {
            // The type passed here is a placeholder; the loop below overwrites ID, type and index
            // of each entry.
            ValueArrayConstant* constant = CreateValueArrayConstant(kValueTypeUnset, (uint32_t)types.size(), allocator);
            std::map<uint32_t, uint32_t> next;
            for (size_t i = 0; i < types.size(); ++i)
            {
                ValueConstant& entry = constant->m_ValueArray[(uint32_t)i];
                entry.m_ID = (uint32_t)i + 1;
                entry.m_Type = types[i];
                // Triggers and bools live in one list, so they must draw their indices from one
                // counter. For {trigger, bool, float, trigger} the indices come out as 0, 1, 0, 2;
                // separate counters would give the bool index 0 as well and make it share a slot
                // with the first trigger.
                const uint32_t list = types[i] == kValueTypeTrigger ? (uint32_t)kValueTypeBool : types[i];
                // The map starts a counter at 0 the first time a code is seen, so slotless and
                // unknown codes are numbered too, each code on its own.
                entry.m_Index = next[list]++;
            }
            return constant;
        }

        CountingAllocator allocator;
    };

    // Divides by the length, so the four components must not all be zero: that would give NaN in
    // each of them.
    float4 Normalized(float x, float y, float z, float w)
    {
        const float l = sqrtf(x * x + y * y + z * z + w * w);
        return float4(x / l, y / l, z / l, w / l);
    }
}

// [SECTION] Layouts
TEST_F(ValueArrayTest, SlotlessCodesGiveEmptyListsAndTriggersGetBoolsButNoFlags)
{
    ValueArrayConstant* slotless = Constant({kValueTypeSlotlessA, kValueTypeSlotlessB, kValueTypeSlotlessA});
    ValueArray* values = CreateValueArray(*slotless, allocator);
    // The counts are unsigned, so small counts cannot cancel each other and a sum of 0 means that
    // each list is empty.
    EXPECT_EQ(values->m_PositionCount + values->m_QuaternionCount + values->m_ScaleCount + values->m_FloatCount +
                  values->m_IntCount + values->m_BoolCount,
              0u);
    EXPECT_TRUE(values->m_PositionValues.IsNull() && values->m_QuaternionValues.IsNull() && values->m_ScaleValues.IsNull() &&
                values->m_FloatValues.IsNull() && values->m_IntValues.IsNull() && values->m_BoolValues.IsNull());
    // Masks and weights are laid out from the same constant as the values, so codes without a slot
    // must leave their lists null as well.
    ValueArrayMask* mask = CreateValueArrayMask(*slotless, allocator);
    ValueArrayWeights* weights = CreateValueArrayWeights(*slotless, allocator);
    EXPECT_TRUE(mask->m_PositionValues.IsNull() && mask->m_IntValues.IsNull());
    EXPECT_TRUE(weights->m_PositionValues.IsNull() && weights->m_FloatValues.IsNull());
    EXPECT_EQ(mask->m_FloatCount + weights->m_IntCount, 0u);
    DestroyValueArrayWeights(weights, allocator);
    DestroyValueArrayMask(mask, allocator);
    DestroyValueArray(values, allocator);

    ValueArrayConstant* triggers = Constant({kValueTypeTrigger, kValueTypeBool, kValueTypeFloat, kValueTypeTrigger});
    ValueArray* withBools = CreateValueArray(*triggers, allocator);
    // Two triggers and one bool share the bool list, which gives 3. The mask made next has lists
    // for positions, quaternions, scales, floats and ints, so of these four entries just the float
    // gets a flag.
    EXPECT_EQ(withBools->m_BoolCount, 3u);
    EXPECT_EQ(withBools->m_FloatCount, 1u);
    ValueArrayMask* triggerMask = CreateValueArrayMask(*triggers, allocator);
    EXPECT_EQ(triggerMask->m_FloatCount, 1u);
    EXPECT_EQ(triggerMask->m_PositionCount + triggerMask->m_QuaternionCount + triggerMask->m_ScaleCount +
                  triggerMask->m_IntCount,
              0u);
    // The first list addresses the block even when it is empty.
    EXPECT_EQ(triggerMask->m_PositionValues.Get(), triggerMask->m_FloatValues.Get());
    DestroyValueArrayMask(triggerMask, allocator);
    DestroyValueArray(withBools, allocator);
    DestroyValueArrayConstant(triggers, allocator);
    DestroyValueArrayConstant(slotless, allocator);
    // Destroying null must do nothing. If one of these calls passed the null on to the allocator,
    // Deallocate would not find it in live and the test would fail.
    DestroyValueArray(nullptr, allocator);
    DestroyValueArrayMask(nullptr, allocator);
    DestroyValueArrayWeights(nullptr, allocator);
    DestroyValueArrayConstant(nullptr, allocator);
}

TEST_F(ValueArrayTest, CountsPerListMatchAPlainTallyForEveryLengthAndUnknownCodes)
{
    // Lengths around the counter's four-entry steps, codes in no particular order, unknown
    // codes (no slot) among them.
    const uint32_t codes[] = {kValueTypeFloat, kValueTypePosition, kValueTypeQuaternion, kValueTypeScale, kValueTypeInt,
                              kValueTypeBool, kValueTypeTrigger, kValueTypeSlotlessA, 99u, kValueTypeUnset, kValueTypeSlotlessB};
    // Lengths 0 to 13 cover an empty constant, whole groups of four and each possible remainder
    // after them.
    for (uint32_t length = 0; length <= 13; ++length)
    {
        std::vector<uint32_t> types;
        // There are 11 codes and the step of 7 shares no factor with 11, so 11 entries in a row
        // hit each code once. The length moves the starting point: for length 13 the first picks
        // are 13, 20 and 27 modulo 11, that is codes 2, 9 and 5, or quaternion, unset and bool.
        for (uint32_t i = 0; i < length; ++i)
            types.push_back(codes[(i * 7 + length) % (sizeof(codes) / sizeof(codes[0]))]);
        ValueArrayConstant* constant = Constant(types);
        // The reference count, kept simple on purpose of comparison: one cell per list in the
        // order position, quaternion, scale, float, int, bool. Codes that reach the default branch
        // belong to no list.
        uint32_t tally[6] = {};
        for (uint32_t type : types)
            switch (type)
            {
                case kValueTypePosition: ++tally[0]; break;
                case kValueTypeQuaternion: ++tally[1]; break;
                case kValueTypeScale: ++tally[2]; break;
                case kValueTypeFloat: ++tally[3]; break;
                case kValueTypeInt: ++tally[4]; break;
                case kValueTypeBool:
                case kValueTypeTrigger: ++tally[5]; break;
                default: break;
            }
        const ValueArrayCounts counts = CountValueArrayTypes(*constant);
        EXPECT_EQ(counts.position, tally[0]) << length;
        EXPECT_EQ(counts.quaternion, tally[1]) << length;
        EXPECT_EQ(counts.scale, tally[2]) << length;
        EXPECT_EQ(counts.floats, tally[3]) << length;
        EXPECT_EQ(counts.ints, tally[4]) << length;
        EXPECT_EQ(counts.bools, tally[5]) << length;
        // Arrays made from counted lists have the constant's layout.
        ValueArray* fromCounts = CreateValueArray(counts, allocator);
        // An array can be built from counts alone, without a constant. Both routes must agree, or
        // code that counts once and creates later would get other lists than code that passes the
        // constant.
        ValueArray* fromConstant = CreateValueArray(*constant, allocator);
        EXPECT_EQ(fromCounts->m_FloatCount, fromConstant->m_FloatCount);
        EXPECT_EQ(fromCounts->m_BoolCount, fromConstant->m_BoolCount);
        EXPECT_EQ(fromCounts->m_QuaternionCount, fromConstant->m_QuaternionCount);
        DestroyValueArray(fromConstant, allocator);
        DestroyValueArray(fromCounts, allocator);
        DestroyValueArrayConstant(constant, allocator);
    }
}

TEST_F(ValueArrayTest, AnArrayIsOneAlignedBlockWithItsInitialValues)
{
    ValueArrayConstant* constant = Constant({kValueTypeBool, kValueTypeFloat, kValueTypePosition, kValueTypeQuaternion,
                                             kValueTypeScale, kValueTypeInt, kValueTypePosition, kValueTypeInt});
    // Taken after the constant was made, so that its own allocation is not counted against the
    // value array.
    const int before = allocator.allocations;
    ValueArray* values = CreateValueArray(*constant, allocator);
    EXPECT_EQ(allocator.allocations - before, 1);
    // Looks up the alignment recorded for the block. An address that is not a block start would
    // yield 0 here, so the check also shows that the header begins the allocation.
    EXPECT_EQ(allocator.live[values], 64u);
    const uint8_t* base = reinterpret_cast<const uint8_t*>(values);
    // The lists follow the header directly, in the order of the checks below and not in the order
    // of the constant's entries. Two positions of 16 bytes end at 32, one quaternion at 48, one
    // scale at 64, one float at 68 and two ints at 76, where the bools begin. The 16-byte lists
    // come first, so the smaller ones need no padding between them.
    const size_t header = sizeof(ValueArray);
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(values->m_PositionValues.Get()), base + header);
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(values->m_QuaternionValues.Get()), base + header + 32);
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(values->m_ScaleValues.Get()), base + header + 48);
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(values->m_FloatValues.Get()), base + header + 64);
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(values->m_IntValues.Get()), base + header + 68);
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(values->m_BoolValues.Get()), base + header + 76);
    // Start values differ by list: zero for positions, floats, ints and bools, the identity for
    // quaternions, and 1, 1, 1 with a zero fourth component for scales. Tests further down rely on
    // them for slots they do not set.
    EXPECT_EQ(values->m_PositionValues[1].w, 0.0f);
    EXPECT_EQ(values->m_QuaternionValues[0].w, 1.0f);
    EXPECT_EQ(values->m_ScaleValues[0].x, 1.0f);
    EXPECT_EQ(values->m_ScaleValues[0].w, 0.0f);
    EXPECT_EQ(values->m_IntValues[1], 0);
    EXPECT_EQ(values->m_BoolValues[0], 0);

    // Weights hold one float per slot, even where the value is a float4. Two positions, one
    // quaternion and one scale therefore take four floats, which puts the float weights at index 4
    // and the int weights one after.
    ValueArrayWeights* weights = CreateValueArrayWeights(*constant, allocator);
    // One block in position, quaternion, scale, float, int order.
    EXPECT_EQ(weights->m_FloatValues.Get(), weights->m_PositionValues.Get() + 4);
    EXPECT_EQ(weights->m_IntValues.Get(), weights->m_FloatValues.Get() + 1);
    FillValueArrayWeights(*weights, 0.25f);
    EXPECT_EQ(weights->m_IntValues[1], 0.25f);
    EXPECT_EQ(weights->m_QuaternionValues[0], 0.25f);
    DestroyValueArrayWeights(weights, allocator);
    DestroyValueArray(values, allocator);
    DestroyValueArrayConstant(constant, allocator);
}

TEST_F(ValueArrayTest, ConstantsAreMadeCopiedAndSearched)
{
    // Entries made this way are numbered 0, 1, 2 within the given type and have ID 0 until the
    // caller sets one.
    ValueArrayConstant* made = CreateValueArrayConstant(kValueTypeInt, 3, allocator);
    EXPECT_EQ(made->m_ValueArray[2].m_Index, 2u);
    EXPECT_EQ(made->m_ValueArray[2].m_Type, (uint32_t)kValueTypeInt);
    EXPECT_EQ(made->m_ValueArray[2].m_ID, 0u);
    made->m_ValueArray[0].m_ID = 9;
    // The same ID is given to two entries so that the search has a choice: it must return the
    // first match, entry 1.
    made->m_ValueArray[1].m_ID = 7;
    made->m_ValueArray[2].m_ID = 7;
    EXPECT_EQ(FindValueByID(made, 7), 1);
    EXPECT_EQ(FindValueByID(made, 8), -1);
    // Searching a null constant is allowed and finds nothing, so callers need no check before the
    // call.
    EXPECT_EQ(FindValueByID(nullptr, 7), -1);
    // The second argument is how many leading entries to copy. It may be smaller than the source,
    // as here; a larger one, such as 10 for three entries, is cut to the source's count rather
    // than read past its end.
    ValueArrayConstant* copy = CopyValueArrayConstant(*made, 2, allocator);
    EXPECT_EQ(copy->m_Count, 2u);
    EXPECT_EQ(copy->m_ValueArray[1].m_ID, 7u);
    ValueArrayConstant* clamped = CopyValueArrayConstant(*made, 10, allocator);
    EXPECT_EQ(clamped->m_Count, 3u);
    ValueArrayConstant* empty = CreateValueArrayConstant(kValueTypeInt, 0, allocator);
    // New entries have ID 0, so a search for 0 in an empty constant would show a read beyond the
    // count. It has to report -1.
    EXPECT_EQ(FindValueByID(empty, 0), -1);
    EXPECT_EQ(ValueConstant().m_Type, (uint32_t)kValueTypeUnset);
    for (ValueArrayConstant* c : {made, copy, clamped, empty})
        DestroyValueArrayConstant(c, allocator);
}

// [SECTION] Masks and copies
TEST_F(ValueArrayTest, MaskOperationsCoverTheFiveLists)
{
    ValueArrayConstant* constant = Constant({kValueTypeFloat, kValueTypeInt, kValueTypePosition, kValueTypeFloat, kValueTypeBool});
    ValueArrayMask* a = CreateValueArrayMask(*constant, allocator);
    ValueArrayMask* b = CreateValueArrayMask(*constant, allocator);
    // A new mask starts with its flags clear; b relies on that below, where just one flag is set
    // by hand.
    EXPECT_EQ(a->m_FloatValues[1], 0);
    FillMask(*a, 1);
    EXPECT_EQ(a->m_PositionValues[0], 1);
    EXPECT_EQ(a->m_IntValues[0], 1);
    b->m_FloatValues[1] = 1;
    // The result goes into the first argument. a had each flag set and b just float 1, so float 1
    // is all that a keeps; the inversion after it then leaves a with everything except float 1.
    IntersectMask(*a, *b);
    EXPECT_EQ(a->m_FloatValues[0], 0);
    EXPECT_EQ(a->m_FloatValues[1], 1);
    EXPECT_EQ(a->m_IntValues[0], 0);
    InvertMask(*a);
    EXPECT_EQ(a->m_FloatValues[0], 1);
    EXPECT_EQ(a->m_FloatValues[1], 0);
    EXPECT_EQ(a->m_PositionValues[0], 1);
    // The destination comes first here, while CopyValues and its relatives take the source first.
    // Swapping the two would overwrite a with b and compile all the same.
    CopyMask(*b, *a);
    EXPECT_EQ(b->m_FloatValues[1], 0);
    EXPECT_EQ(b->m_IntValues[0], 1);
    ClearMask(*b);
    EXPECT_EQ(b->m_PositionValues[0], 0);
    DestroyValueArrayMask(a, allocator);
    DestroyValueArrayMask(b, allocator);
    DestroyValueArrayConstant(constant, allocator);
}

TEST_F(ValueArrayTest, CopiesTakeTheCommonPrefixTheMaskedSlotsAndTheBoundEntries)
{
    // The two layouts differ in both directions: big has more floats and bools, small has more
    // ints, and small has no quaternion at all. A copy between them must therefore limit itself
    // list by list.
    ValueArrayConstant* big = Constant({kValueTypeFloat, kValueTypeFloat, kValueTypeFloat, kValueTypeInt, kValueTypeBool,
                                        kValueTypeBool, kValueTypeQuaternion});
    ValueArrayConstant* small = Constant({kValueTypeFloat, kValueTypeBool, kValueTypeInt, kValueTypeInt});
    ValueArray* source = CreateValueArray(*big, allocator);
    ValueArray* destination = CreateValueArray(*small, allocator);
    // Gives the three floats 1.5, 2.5 and 3.5, so a copied value tells which slot it came from.
    for (uint32_t i = 0; i < 3; ++i)
        source->m_FloatValues[i] = 1.5f + i;
    source->m_IntValues[0] = 8;
    source->m_BoolValues[0] = 1;
    source->m_BoolValues[1] = 1;
    destination->m_IntValues[1] = 33;
    // Each list copies as many slots as both sides have: one float of three, one int although the
    // destination has two, one bool of two. The quaternion has nowhere to go and is dropped.
    CopyValues(*source, *destination);
    EXPECT_EQ(destination->m_FloatValues[0], 1.5f);
    EXPECT_EQ(destination->m_IntValues[0], 8);
    EXPECT_EQ(destination->m_IntValues[1], 33);  // beyond the source's ints
    EXPECT_EQ(destination->m_BoolValues[0], 1);

    ValueArray* masked = CreateValueArray(*big, allocator);
    ValueArrayMask* mask = CreateValueArrayMask(*big, allocator);
    mask->m_FloatValues[1] = 1;
    mask->m_QuaternionValues[0] = 1;
    source->m_QuaternionValues[0] = float4(1, 0, 0, 0);
    // Slots whose flag is clear keep what the destination held, here the start values of a new
    // array.
    CopyMaskedValues(*source, *masked, *mask);
    EXPECT_EQ(masked->m_FloatValues[0], 0.0f);
    EXPECT_EQ(masked->m_FloatValues[1], 2.5f);
    EXPECT_EQ(masked->m_QuaternionValues[0].x, 1.0f);
    EXPECT_EQ(masked->m_BoolValues[0], 0);  // bools are never masked in
    // The same slots left alone where the mask is clear, the others copied.
    ValueArray* unmasked = CreateValueArray(*big, allocator);
    // A value that neither the source nor a new array contains, so that finding it afterwards
    // proves the slot was left alone.
    unmasked->m_FloatValues[1] = -7.0f;
    CopyUnmaskedValues(*source, *unmasked, *mask);
    EXPECT_EQ(unmasked->m_FloatValues[0], 1.5f);
    EXPECT_EQ(unmasked->m_FloatValues[1], -7.0f);
    EXPECT_EQ(unmasked->m_FloatValues[2], 3.5f);
    EXPECT_EQ(unmasked->m_IntValues[0], 8);
    EXPECT_EQ(unmasked->m_QuaternionValues[0].w, 1.0f);  // masked: its initial identity stays
    // Bools have no flags in the mask, and the unmasked copy leaves them out just as the masked
    // one does. A caller who needs them has to copy them another way.
    EXPECT_EQ(unmasked->m_BoolValues[0], 0);
    DestroyValueArray(unmasked, allocator);

    // Through bindings: -1 and a type mismatch are skipped.
    ValueArray* pulled = CreateValueArray(*small, allocator);
    const int32_t pullMap[4] = {2, -1, 3, 0};  // small's entries from big's
    // The map has one element per entry of the receiving constant and names the entry to read
    // from. Both constants are needed to turn entry numbers into slots: small's entry 2 reads
    // big's entry 3, which is int slot 0 with the value 8.
    PullValuesByBinding(*big, *source, *small, *pulled, pullMap);
    EXPECT_EQ(pulled->m_FloatValues[0], 3.5f);  // big's float 2
    EXPECT_EQ(pulled->m_BoolValues[0], 0);
    EXPECT_EQ(pulled->m_IntValues[0], 8);
    EXPECT_EQ(pulled->m_IntValues[1], 0);  // float into int: skipped
    ValueArray* pushed = CreateValueArray(*small, allocator);
    const int32_t pushMap[7] = {0, -1, -1, 3, 1, -1, 2};  // big's entries into small's
    // Here the map runs the other way, with one element per source entry that names the receiving
    // entry. Big's entry 3, the int 8, goes to small's entry 3, which is int slot 1. Using a pull
    // map here would mix up the two numberings.
    PushValuesByBinding(*big, *source, *small, *pushed, pushMap);
    EXPECT_EQ(pushed->m_FloatValues[0], 1.5f);
    EXPECT_EQ(pushed->m_IntValues[1], 8);
    EXPECT_EQ(pushed->m_BoolValues[0], 1);
    EXPECT_EQ(pushed->m_IntValues[0], 0);  // quaternion into int: skipped

    for (ValueArray* v : {source, destination, masked, pulled, pushed})
        DestroyValueArray(v, allocator);
    DestroyValueArrayMask(mask, allocator);
    DestroyValueArrayConstant(big, allocator);
    DestroyValueArrayConstant(small, allocator);
}

// [SECTION] Mixing
namespace
{
    // A set of inputs with the state that a mix needs, all laid out by one constant. It has no
    // destructor, so a test must call Destroy with the same allocator before it ends.
    struct Mix
    {
        // Taken over from the caller: Destroy releases it along with the arrays.
        ValueArrayConstant* constant;
        ValueArray* sum;
        ValueArrayWeights* weights;
        // Flags of the slots that some input has contributed to since the last clear. The first
        // contribution to an unflagged slot starts it afresh; later ones add to it.
        ValueArrayMask* written;
        ValueArrayMask* all;
        std::vector<ValueArray*> inputs;

        Mix(ValueArrayConstant* c, int inputCount, memory::Allocator& allocator)
            : constant(c), sum(CreateValueArray(*c, allocator)), weights(CreateValueArrayWeights(*c, allocator)),
              written(CreateValueArrayMask(*c, allocator)), all(CreateValueArrayMask(*c, allocator))
        {
            FillMask(*all, 1);
            for (int i = 0; i < inputCount; ++i)
                inputs.push_back(CreateValueArray(*c, allocator));
        }
        // Needs at least one weight per input. The sum and the weights are not reset here:
        // clearing written is enough, because an unwritten slot drops its old sum and weight on
        // the first contribution. Without that clear a second Run would add to the results of the
        // first.
        void Run(const std::vector<float>& inputWeights, const ValueArray* defaults)
        {
            ClearMask(*written);
            // The order of the inputs matters, since among equally heavy ints the earlier one
            // stays.
            for (size_t i = 0; i < inputs.size(); ++i)
                AccumulateWeightedValues(*sum, *weights, *written, *inputs[i], *all, inputWeights[i]);
            // The argument order changes between the two calls: accumulating takes the weights
            // before the written flags, finishing takes them after.
            FinishWeightedValues(*sum, *written, *weights, defaults);
        }
        void Destroy(memory::Allocator& allocator)
        {
            for (ValueArray* v : inputs)
                DestroyValueArray(v, allocator);
            DestroyValueArray(sum, allocator);
            DestroyValueArrayWeights(weights, allocator);
            DestroyValueArrayMask(written, allocator);
            DestroyValueArrayMask(all, allocator);
            DestroyValueArrayConstant(constant, allocator);
        }
    };
}

TEST_F(ValueArrayTest, WeightedMixingOfEveryListKind)
{
    Mix mix(Constant({kValueTypePosition, kValueTypeQuaternion, kValueTypeFloat, kValueTypeInt, kValueTypeBool}), 2, allocator);
    ValueArray& a = *mix.inputs[0];
    ValueArray& b = *mix.inputs[1];
    a.m_PositionValues[0] = float4(2, 0, 0, 0);
    b.m_PositionValues[0] = float4(0, 4, 0, 0);
    a.m_FloatValues[0] = 10.0f;
    b.m_FloatValues[0] = 20.0f;
    a.m_IntValues[0] = 1;
    b.m_IntValues[0] = 2;
    a.m_BoolValues[0] = 1;
    const float4 q = Normalized(0.1f, 0.2f, 0.3f, 0.9f);
    a.m_QuaternionValues[0] = q;
    b.m_QuaternionValues[0] = float4(-q.x, -q.y, -q.z, -q.w);

    // Positions and floats are plain weighted sums: 0.25 * 2 = 0.5 in x, 0.75 * 4 = 3 in y, and
    // 0.25 * 10 + 0.75 * 20 = 17.5 for the float. Ints are picked, not averaged, so the input with
    // weight 0.75 supplies the 2.
    mix.Run({0.25f, 0.75f}, nullptr);
    EXPECT_FLOAT_EQ(mix.sum->m_PositionValues[0].x, 0.5f);
    EXPECT_FLOAT_EQ(mix.sum->m_PositionValues[0].y, 3.0f);
    EXPECT_FLOAT_EQ(mix.sum->m_FloatValues[0], 17.5f);
    EXPECT_EQ(mix.sum->m_IntValues[0], 2);  // the heavier input
    EXPECT_EQ(mix.sum->m_BoolValues[0], 0);  // bools are not mixed
    // q and −q: the second is taken towards the sum, so nothing cancels.
    const float4& r = mix.sum->m_QuaternionValues[0];
    // A quaternion and its negation are the same rotation, so the comparison uses the size of the
    // dot product and accepts either sign.
    EXPECT_NEAR(fabsf(r.x * q.x + r.y * q.y + r.z * q.z + r.w * q.w), 1.0f, 1e-5f);

    // Equal weights are the hard case for opposite quaternions: added as they stand, 0.5 q and
    // -0.5 q give zero, which has no direction to normalise. This run also reuses the state of the
    // one before, so it shows that old sums and weights do not leak in.
    mix.Run({0.5f, 0.5f}, nullptr);
    EXPECT_EQ(mix.sum->m_IntValues[0], 1);  // equal weights: the first input stays
    const float4& even = mix.sum->m_QuaternionValues[0];
    EXPECT_NEAR(fabsf(even.x * q.x + even.y * q.y + even.z * q.z + even.w * q.w), 1.0f, 1e-5f);
    mix.Destroy(allocator);
}

TEST_F(ValueArrayTest, FloatsMixOnlyWhereEachInputIsMaskedIn)
{
    // Nine floats (more than one vector's worth, not a multiple of it): input a covers
    // i % 3 != 2, input b covers i % 2 == 0; what neither covers keeps what the sum held and
    // stays unwritten. The defaults fill what the weights leave.
    const uint32_t kFloats = 9;
    Mix mix(Constant(std::vector<uint32_t>(kFloats, kValueTypeFloat)), 2, allocator);
    ValueArrayMask* maskA = CreateValueArrayMask(*mix.constant, allocator);
    ValueArrayMask* maskB = CreateValueArrayMask(*mix.constant, allocator);
    ValueArray* defaults = CreateValueArray(*mix.constant, allocator);
    // The weights add up to 0.75, so even a slot covered by both inputs leaves a quarter for the
    // defaults. These values and products are exact in binary floating point, which is why the
    // results can be compared with EXPECT_EQ.
    const float wa = 0.25f, wb = 0.5f;
    for (uint32_t i = 0; i < kFloats; ++i)
    {
        mix.inputs[0]->m_FloatValues[i] = 1.0f + (float)i;
        mix.inputs[1]->m_FloatValues[i] = 100.0f + (float)i;
        defaults->m_FloatValues[i] = -8.0f;
        mix.sum->m_FloatValues[i] = 555.0f;  // last frame's output
        maskA->m_FloatValues[i] = i % 3 != 2 ? 1 : 0;
        maskB->m_FloatValues[i] = i % 2 == 0 ? 1 : 0;
    }
    // The written flags must be clear before the first input, as the stale 555 in each sum slot
    // would otherwise be added to.
    ClearMask(*mix.written);
    AccumulateWeightedValues(*mix.sum, *mix.weights, *mix.written, *mix.inputs[0], *maskA, wa);
    AccumulateWeightedValues(*mix.sum, *mix.weights, *mix.written, *mix.inputs[1], *maskB, wb);
    FinishWeightedValues(*mix.sum, *mix.written, *mix.weights, defaults);
    for (uint32_t i = 0; i < kFloats; ++i)
    {
        const bool inA = i % 3 != 2, inB = i % 2 == 0;
        // Slot 5 is the one case: 5 % 3 is 2 and 5 is odd. Defaults do not reach such a slot
        // either, since finishing touches written slots only.
        if (!inA && !inB)
        {
            EXPECT_EQ(mix.sum->m_FloatValues[i], 555.0f) << i;
            EXPECT_EQ(mix.written->m_FloatValues[i], 0) << i;
            continue;
        }
        float sum = 0.0f, weight = 0.0f;
        if (inA)
            sum = sum + wa * (1.0f + (float)i), weight = weight + wa;
        if (inB)
            sum = sum + wb * (100.0f + (float)i), weight = weight + wb;
        // The default takes the share that the weights leave. Slot 0 has both inputs: 0.25 * 1 +
        // 0.5 * 100 + 0.25 * -8 = 48.25. Slot 1 has just the first: 0.25 * 2 + 0.75 * -8 = -5.5.
        sum = sum + (1.0f - weight) * -8.0f;
        EXPECT_EQ(mix.sum->m_FloatValues[i], sum) << i;
        EXPECT_EQ(mix.written->m_FloatValues[i], 1) << i;
    }
    DestroyValueArray(defaults, allocator);
    DestroyValueArrayMask(maskB, allocator);
    DestroyValueArrayMask(maskA, allocator);
    mix.Destroy(allocator);
}

TEST_F(ValueArrayTest, WeightlessInputsAreWrittenAndFilledByDefaultsOrTheIdentity)
{
    Mix mix(Constant({kValueTypePosition, kValueTypeQuaternion, kValueTypeFloat, kValueTypeInt}), 1, allocator);
    ValueArray& input = *mix.inputs[0];
    input.m_PositionValues[0] = float4(9, 9, 9, 0);
    input.m_FloatValues[0] = 9.0f;
    // A zero quaternion offers no rotation at all, so the result has to come from the defaults or,
    // without them, from the identity.
    input.m_QuaternionValues[0] = float4(0, 0, 0, 0);
    mix.sum->m_FloatValues[0] = 123.0f;  // left from an earlier mix: reset because unwritten

    ValueArray* defaults = CreateValueArray(*mix.constant, allocator);
    defaults->m_PositionValues[0] = float4(1, 2, 3, 0);
    defaults->m_FloatValues[0] = 5.0f;
    defaults->m_QuaternionValues[0] = Normalized(0, 1, 0, 1);
    defaults->m_IntValues[0] = 6;
    // A weight of 0 still counts as a contribution. The slot is flagged as written and its stale
    // 123 is dropped, and then the defaults supply the full share: 0 * 9 + 1 * 5 = 5.
    mix.Run({0.0f}, defaults);
    EXPECT_EQ(mix.written->m_FloatValues[0], 1);
    EXPECT_EQ(mix.sum->m_PositionValues[0].y, 2.0f);
    EXPECT_EQ(mix.sum->m_FloatValues[0], 5.0f);
    EXPECT_NEAR(mix.sum->m_QuaternionValues[0].y, defaults->m_QuaternionValues[0].y, 1e-6f);
    EXPECT_EQ(mix.sum->m_IntValues[0], 0);  // ints take no defaults: the weight-0 input's value

    // No defaults: a quaternion whose every contribution weighed nothing is the identity.
    mix.Run({0.0f}, nullptr);
    const float4& q = mix.sum->m_QuaternionValues[0];
    EXPECT_EQ(q.x, 0.0f);
    EXPECT_EQ(q.w, 1.0f);
    // Normalising a sum of zero by dividing through its length would give 0 / 0, so finishing has
    // to handle that length separately.
    EXPECT_FALSE(isnan(q.y));
    DestroyValueArray(defaults, allocator);
    mix.Destroy(allocator);
}

// The one-pass mix against clearing, accumulating input by input and finishing: the same bits
// in every slot, written or not, over lists some inputs cover whole and some do not.
namespace
{
    // One row of the comparison table. The number of weights is also the number of inputs.
    struct OnePassCase
    {
        const char* name;
        std::vector<float> weights;
        bool defaults;
        // Slots an input leaves out: input, list (0 positions .. 4 ints), slot.
        std::vector<std::array<uint32_t, 3>> masked;
        // Inputs whose quaternions are the first input's negated (the far hemisphere).
        std::vector<uint32_t> flipped;
        // Inputs made with fewer entries, so that they reach only part of every list.
        std::vector<uint32_t> shorter;
    };

    // Gives access to a list by number so that the table can name slots as plain integers. Neither
    // the list, 0 to 4, nor the slot used on the returned pointer is checked.
    uint8_t* MaskList(ValueArrayMask& mask, uint32_t list)
    {
        uint8_t* lists[] = {mask.m_PositionValues.Get(), mask.m_QuaternionValues.Get(), mask.m_ScaleValues.Get(),
                            mask.m_FloatValues.Get(), mask.m_IntValues.Get()};
        return lists[list];
    }

    // Compares bytes, not numbers, which is stricter than float equality: 0 and -0 differ, while
    // two NaNs with the same bits match. The size is in bytes, so callers multiply by the element
    // size.
    void ExpectSameBits(const void* a, const void* b, size_t bytes, const char* what)
    {
        EXPECT_EQ(memcmp(a, b, bytes), 0) << what;
    }
}

TEST_F(ValueArrayTest, OnePassMixMatchesAccumulatingInputByInput)
{
    // Five positions, quaternions and scales, nine floats and three ints: more than a vector's
    // worth, and not a multiple of it.
    std::vector<uint32_t> types;
    for (uint32_t type : {kValueTypePosition, kValueTypeQuaternion, kValueTypeScale})
        types.insert(types.end(), 5, type);
    types.insert(types.end(), 9, kValueTypeFloat);
    types.insert(types.end(), 3, kValueTypeInt);
    // The layout of an input that falls short in every list: 3 of 5 positions, quaternions and
    // scales, 4 of 9 floats and 1 of 3 ints. The slots beyond it count as not covered by that
    // input.
    std::vector<uint32_t> fewer;
    for (uint32_t type : {kValueTypePosition, kValueTypeQuaternion, kValueTypeScale})
        fewer.insert(fewer.end(), 3, type);
    fewer.insert(fewer.end(), 4, kValueTypeFloat);
    fewer.push_back(kValueTypeInt);

    // A masked triple reads as input, list, slot: {1, 3, 8} takes the last of the nine floats away
    // from input 1, and {0, 4, 1} leaves int 1 to input 1 alone. The rows also cover weight sums
    // below, at and above 1, since the defaults' share depends on that sum.
    const OnePassCase cases[] = {
        {"two halves, every slot", {0.5f, 0.5f}, true, {}, {}, {}},
        {"weights short of 1, defaults fill", {0.25f, 0.5f}, true, {}, {}, {}},
        {"weights short of 1, no defaults", {0.25f, 0.5f}, false, {}, {}, {}},
        {"weights over 1", {0.75f, 0.5f}, true, {}, {}, {}},
        {"far hemisphere", {0.3f, 0.7f}, true, {}, {1}, {}},
        {"a masked slot in each list", {0.5f, 0.5f}, true, {{1, 0, 2}, {1, 1, 4}, {0, 2, 0}, {1, 3, 8}, {0, 4, 1}}, {1}, {}},
        {"one list masked, short weights", {0.2f, 0.3f, 0.1f}, true, {{2, 3, 0}}, {2}, {}},
        {"an input reaching part of the lists", {0.4f, 0.4f}, true, {}, {}, {1}},
        {"equal int weights, first stays", {0.5f, 0.5f}, false, {}, {}, {}},
        {"weightless input", {0.0f}, false, {}, {}, {}},
        {"no inputs", {}, true, {}, {}, {}},
    };
    ValueArrayConstant* constant = Constant(types);
    ValueArrayConstant* shortConstant = Constant(fewer);
    ValueArray* defaults = CreateValueArray(*constant, allocator);
    for (uint32_t i = 0; i < defaults->m_PositionCount; ++i)
        defaults->m_PositionValues[i] = float4(1.0f + i, -2.0f, 0.5f, 0.0f);
    for (uint32_t i = 0; i < defaults->m_QuaternionCount; ++i)
        defaults->m_QuaternionValues[i] = Normalized(0.1f * i, 0.7f, -0.2f, 0.6f);
    for (uint32_t i = 0; i < defaults->m_FloatCount; ++i)
        defaults->m_FloatValues[i] = 3.0f - 0.37f * i;

    for (const OnePassCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<ValueArray*> inputs;
        std::vector<ValueArrayMask*> masks;
        std::vector<WeightedInput> weighted;
        for (uint32_t k = 0; k < c.weights.size(); ++k)
        {
            const bool isShort = std::find(c.shorter.begin(), c.shorter.end(), k) != c.shorter.end();
            const ValueArrayConstant& made = isShort ? *shortConstant : *constant;
            ValueArray* in = CreateValueArray(made, allocator);
            ValueArrayMask* mask = CreateValueArrayMask(made, allocator);
            FillMask(*mask, 1);
            // Counts inputs from 1, so that the first input's values do not vanish where they are
            // multiplied by it.
            const float k1 = (float)(k + 1);
            for (uint32_t i = 0; i < in->m_PositionCount; ++i)
                in->m_PositionValues[i] = float4(k1 * 0.3f + i, -1.7f * k1, 0.01f * i, 0.0f);
            for (uint32_t i = 0; i < in->m_QuaternionCount; ++i)
            {
                // Input 0's fourth quaternion has every component negative.
                const float4 q = i == 3 && k == 0 ? Normalized(-0.2f, -0.3f, -0.1f, -0.9f)
                                                  : Normalized(0.2f * i - 0.1f * k, 0.3f, 0.1f * k1, 0.9f - 0.1f * i);
                // The flip negates the quaternion just made for this input. The rotation stays the
                // same, and just the side on which the mix has to add it changes.
                const bool flip = std::find(c.flipped.begin(), c.flipped.end(), k) != c.flipped.end();
                in->m_QuaternionValues[i] = flip ? float4(-q.x, -q.y, -q.z, -q.w) : q;
            }
            for (uint32_t i = 0; i < in->m_ScaleCount; ++i)
                in->m_ScaleValues[i] = float4(1.0f + 0.1f * k1, 1.0f, 2.0f - 0.2f * i, 0.0f);
            for (uint32_t i = 0; i < in->m_FloatCount; ++i)
                in->m_FloatValues[i] = 0.75f * k1 - 0.31f * i;
            // The tens digit names the input and the units digit the slot, so an int in the result
            // shows who supplied it: 12 is slot 2 of input 1.
            for (uint32_t i = 0; i < in->m_IntCount; ++i)
                in->m_IntValues[i] = (int32_t)(10 * k + i);
            // Runs after the mask was filled, which would otherwise undo it. The slot must exist
            // in this input's own layout, which is smaller for a short one.
            for (const auto& m : c.masked)
                if (m[0] == k)
                    MaskList(*mask, m[1])[m[2]] = 0;
            inputs.push_back(in);
            masks.push_back(mask);
            // Holds pointers to the input and its mask, so both must stay alive until the mix has
            // run.
            weighted.push_back(WeightedInput{in, mask, c.weights[k]});
        }
        const ValueArray* mixDefaults = c.defaults ? defaults : nullptr;

        // Last frame's values in both sums, so that slots left unwritten compare too.
        ValueArray* expected = CreateValueArray(*constant, allocator);
        ValueArray* actual = CreateValueArray(*constant, allocator);
        for (uint32_t i = 0; i < expected->m_FloatCount; ++i)
            expected->m_FloatValues[i] = actual->m_FloatValues[i] = 555.0f;
        for (uint32_t i = 0; i < expected->m_PositionCount; ++i)
            expected->m_PositionValues[i] = actual->m_PositionValues[i] = float4(7, 7, 7, 0);
        ValueArrayMask* expectedWritten = CreateValueArrayMask(*constant, allocator);
        ValueArrayMask* actualWritten = CreateValueArrayMask(*constant, allocator);
        FillMask(*actualWritten, 1);  // the mix clears it first
        // Created before the allocation count is read below, so that the reference path's own
        // weights are not taken for an allocation by the one-pass mix.
        ValueArrayWeights* weights = CreateValueArrayWeights(*constant, allocator);
        // The reference result, built step by step. It needs cleared written flags, which the new
        // mask provides.
        for (uint32_t k = 0; k < inputs.size(); ++k)
            AccumulateWeightedValues(*expected, *weights, *expectedWritten, *inputs[k], *masks[k], c.weights[k]);
        FinishWeightedValues(*expected, *expectedWritten, *weights, mixDefaults);

        const int before = allocator.allocations;
        // An assertion, because a failed mix leaves nothing to compare. It returns from the whole
        // test, and the allocator's destructor then releases the arrays that are still alive.
        ASSERT_TRUE(MixWeightedValues(*actual, *actualWritten, weighted.data(), (uint32_t)weighted.size(), mixDefaults,
                                      allocator));
        const bool partial = !c.masked.empty() || !c.shorter.empty();
        // When each input covers each list whole, the sum of the weights is the same for all slots
        // of a list and no weight per slot has to be stored. A masked slot or a short input breaks
        // that, and the mix must then allocate. A temporary block that it did not return would
        // show up in TearDown.
        EXPECT_EQ(allocator.allocations > before, partial) << "weights only for lists not covered whole";

        ExpectSameBits(actual->m_PositionValues.Get(), expected->m_PositionValues.Get(), 5 * sizeof(float4), "positions");
        ExpectSameBits(actual->m_QuaternionValues.Get(), expected->m_QuaternionValues.Get(), 5 * sizeof(float4),
                       "quaternions");
        ExpectSameBits(actual->m_ScaleValues.Get(), expected->m_ScaleValues.Get(), 5 * sizeof(float4), "scales");
        ExpectSameBits(actual->m_FloatValues.Get(), expected->m_FloatValues.Get(), 9 * sizeof(float), "floats");
        ExpectSameBits(actual->m_IntValues.Get(), expected->m_IntValues.Get(), 3 * sizeof(int32_t), "ints");
        // The written flags must agree too, because a caller uses them to tell mixed slots from
        // stale ones. The lengths follow the layout: 9 floats, 3 ints and 5 slots in each other
        // list.
        for (uint32_t list = 0; list < 5; ++list)
            ExpectSameBits(MaskList(*actualWritten, list), MaskList(*expectedWritten, list), list == 3 ? 9 : list == 4 ? 3 : 5,
                           "written");

        DestroyValueArrayWeights(weights, allocator);
        DestroyValueArrayMask(actualWritten, allocator);
        DestroyValueArrayMask(expectedWritten, allocator);
        DestroyValueArray(actual, allocator);
        DestroyValueArray(expected, allocator);
        for (ValueArrayMask* mask : masks)
            DestroyValueArrayMask(mask, allocator);
        for (ValueArray* in : inputs)
            DestroyValueArray(in, allocator);
    }
    DestroyValueArray(defaults, allocator);
    DestroyValueArrayConstant(shortConstant, allocator);
    DestroyValueArrayConstant(constant, allocator);
}

TEST_F(ValueArrayTest, OnePassMixWithoutRoomForWeightsWritesNothing)
{
    // An allocator with no room: a partly masked list needs weights, so nothing is mixed.
    class FullAllocator final : public memory::Allocator
    {
    public:
        // Refuses each request, so there is nothing for Deallocate to release. The arrays of this
        // test come from the fixture's allocator, and this one is passed to the mix alone.
        void* Allocate(size_t, size_t) override { return nullptr; }
        void Deallocate(void*) override {}
    } full;
    ValueArrayConstant* constant = Constant({kValueTypeFloat, kValueTypeFloat, kValueTypePosition});
    ValueArray* sum = CreateValueArray(*constant, allocator);
    ValueArray* input = CreateValueArray(*constant, allocator);
    ValueArrayMask* mask = CreateValueArrayMask(*constant, allocator);
    ValueArrayMask* written = CreateValueArrayMask(*constant, allocator);
    FillMask(*mask, 1);
    // Set beforehand so that the checks after the failed mix can tell cleared flags from flags
    // that were clear all along.
    FillMask(*written, 1);
    input->m_FloatValues[0] = input->m_FloatValues[1] = 4.0f;
    sum->m_FloatValues[0] = sum->m_FloatValues[1] = 9.0f;
    const WeightedInput only{input, mask, 1.0f};
    // Covered whole: no weights needed, so the full allocator is never asked.
    EXPECT_TRUE(MixWeightedValues(*sum, *written, &only, 1, nullptr, full));
    EXPECT_EQ(sum->m_FloatValues[1], 4.0f);
    EXPECT_EQ(written->m_FloatValues[1], 1);

    // One missing float makes the float list partly covered, which forces the mix to ask for
    // weights. The position list is still covered whole.
    mask->m_FloatValues[1] = 0;
    sum->m_FloatValues[0] = 9.0f;
    // The return value has to be checked: on false the sum keeps its old 9, and the written flags
    // are clear even for the position list, which needed no weights. Code that goes by the flags
    // will therefore not take old values for results of this mix.
    EXPECT_FALSE(MixWeightedValues(*sum, *written, &only, 1, nullptr, full));
    EXPECT_EQ(sum->m_FloatValues[0], 9.0f);
    EXPECT_EQ(written->m_FloatValues[0], 0);
    EXPECT_EQ(written->m_PositionValues[0], 0);
    DestroyValueArrayMask(written, allocator);
    DestroyValueArrayMask(mask, allocator);
    DestroyValueArray(input, allocator);
    DestroyValueArray(sum, allocator);
    DestroyValueArrayConstant(constant, allocator);
}

// [SECTION] Layers
// Masks that take a list whole or not at all go a shorter way; the values must not differ
// from a mask that takes all but one slot.
// A copy made at creation is the created array with the source copied over it: every list
// of a source as long, longer and shorter, the slots past a short one at their start values.
TEST_F(ValueArrayTest, ACopyAtCreationMatchesCreatingThenCopying)
{
    const std::vector<uint32_t> kinds = {kValueTypePosition, kValueTypeQuaternion, kValueTypeScale,
                                         kValueTypeFloat,    kValueTypeInt,        kValueTypeBool};
    // Makes a constant with the same number of entries for each of the six lists, so that one
    // number sets the length of the whole layout.
    auto constantOf = [&](uint32_t each) {
        std::vector<uint32_t> types;
        for (uint32_t kind : kinds)
            types.insert(types.end(), each, kind);
        return Constant(types);
    };
    ValueArrayConstant* target = constantOf(3);
    // Against a target of 3 slots per list, the source is as long, longer and shorter in turn.
    // With 5 the surplus must be cut off; with 1 the slots 1 and 2 must get start values, such as
    // the identity for quaternions.
    for (uint32_t sourceEach : {3u, 5u, 1u})
    {
        SCOPED_TRACE(sourceEach);
        ValueArrayConstant* sourceConstant = constantOf(sourceEach);
        ValueArray* source = CreateValueArray(*sourceConstant, allocator);
        for (uint32_t i = 0; i < sourceEach; ++i)
        {
            // The values differ from the start values of their lists, so a slot that was not
            // copied cannot pass for one that was.
            source->m_PositionValues[i] = float4(1.0f + i, -2.0f, 3.5f, 0.0f);
            source->m_QuaternionValues[i] = float4(0.5f, -0.5f, 0.5f * i, -0.5f);
            source->m_ScaleValues[i] = float4(2.0f, 2.0f + i, 0.25f, 0.0f);
            source->m_FloatValues[i] = -7.0f * (float)(i + 1);
            source->m_IntValues[i] = 40 + (int32_t)i;
            source->m_BoolValues[i] = 1;
        }
        ValueArray* expected = CreateValueArray(*target, allocator);
        CopyValues(*source, *expected);
        // Takes the counts of the target, not those of the source. The new array's size must not
        // depend on what it is filled from.
        ValueArray* copied = CreateValueArrayCopy(CountValueArrayTypes(*target), *source, allocator);
        ASSERT_NE(nullptr, copied);
        ExpectSameBits(expected->m_PositionValues.Get(), copied->m_PositionValues.Get(), 3 * sizeof(float4), "positions");
        ExpectSameBits(expected->m_QuaternionValues.Get(), copied->m_QuaternionValues.Get(), 3 * sizeof(float4), "quaternions");
        ExpectSameBits(expected->m_ScaleValues.Get(), copied->m_ScaleValues.Get(), 3 * sizeof(float4), "scales");
        ExpectSameBits(expected->m_FloatValues.Get(), copied->m_FloatValues.Get(), 3 * sizeof(float), "floats");
        ExpectSameBits(expected->m_IntValues.Get(), copied->m_IntValues.Get(), 3 * sizeof(int32_t), "ints");
        ExpectSameBits(expected->m_BoolValues.Get(), copied->m_BoolValues.Get(), 3, "bools");
        EXPECT_EQ(3u, copied->m_FloatCount);
        DestroyValueArray(copied, allocator);
        DestroyValueArray(expected, allocator);
        DestroyValueArray(source, allocator);
        DestroyValueArrayConstant(sourceConstant, allocator);
    }
    DestroyValueArrayConstant(target, allocator);
}

TEST_F(ValueArrayTest, WholeMasksCopyAndBlendAsSlotBySlot)
{
    // Six quaternions: a run of four blended together and two after it.
    constexpr uint32_t kQuaternions = 6;
    // The layout is 3 positions, 6 quaternions, 2 floats and 1 int, with no scales and no bools.
    std::vector<uint32_t> types(3, kValueTypePosition);
    types.insert(types.end(), kQuaternions, kValueTypeQuaternion);
    types.insert(types.end(), {kValueTypeFloat, kValueTypeFloat, kValueTypeInt});
    ValueArrayConstant* constant = Constant(types);
    ValueArray* source = CreateValueArray(*constant, allocator);
    ValueArray* defaults = CreateValueArray(*constant, allocator);
    for (uint32_t i = 0; i < 3; ++i)
    {
        source->m_PositionValues[i] = float4(1.0f + i, 2.0f, -3.0f, 0.0f);
        defaults->m_PositionValues[i] = float4(-5.0f, 0.5f * i, 1.0f, 0.0f);
    }
    for (uint32_t i = 0; i < kQuaternions; ++i)
    {
        source->m_QuaternionValues[i] = Normalized(0.3f * i, -0.4f, 0.2f, 0.8f);
        defaults->m_QuaternionValues[i] = Normalized(-0.6f, 0.1f * i, 0.3f, -0.5f);  // the far side of the source's
    }
    source->m_FloatValues[0] = 4.0f;
    source->m_FloatValues[1] = -6.0f;
    source->m_IntValues[0] = 9;

    // Copies: a whole mask takes every slot, an empty one none.
    struct CopyCase
    {
        bool masked;   // CopyMaskedValues, else CopyUnmaskedValues
        uint8_t flag;  // every flag of the mask
        bool copied;
    };
    // The two copies are opposites: the masked one takes slots whose flag is set, the unmasked one
    // those whose flag is clear. Each is tried with a mask that is all ones and one that is all
    // zeros.
    const CopyCase copies[] = {{true, 1, true}, {true, 0, false}, {false, 1, false}, {false, 0, true}};
    ValueArrayMask* mask = CreateValueArrayMask(*constant, allocator);
    for (const CopyCase& c : copies)
    {
        SCOPED_TRACE(testing::Message() << (c.masked ? "masked " : "unmasked ") << (int)c.flag);
        // A new destination for each case, so that values copied by the case before cannot hide a
        // copy that did not happen.
        ValueArray* destination = CreateValueArray(*constant, allocator);
        FillMask(*mask, c.flag);
        if (c.masked)
            CopyMaskedValues(*source, *destination, *mask);
        else
            CopyUnmaskedValues(*source, *destination, *mask);
        // The source's third position has x = 1 + 2 = 3, and a new array holds 0 there. The
        // quaternion check compares w exactly, so a copy that renormalised on the way could fail
        // it.
        EXPECT_EQ(destination->m_PositionValues[2].x, c.copied ? 3.0f : 0.0f);
        EXPECT_EQ(destination->m_QuaternionValues[1].w, c.copied ? source->m_QuaternionValues[1].w : 1.0f);
        EXPECT_EQ(destination->m_FloatValues[1], c.copied ? -6.0f : 0.0f);
        EXPECT_EQ(destination->m_IntValues[0], c.copied ? 9 : 0);
        DestroyValueArray(destination, allocator);
    }

    // Layers: a whole mask with nothing pending against the same blend with the last slot of
    // each list left out; the slots before it must match bit for bit.
    struct BlendCase
    {
        bool additive;
        float weight;
    };
    const BlendCase blends[] = {{false, 1.0f}, {false, 0.5f}, {false, 0.2f}, {true, 0.5f}, {true, 1.0f}};
    ValueArrayMask* pending = CreateValueArrayMask(*constant, allocator);
    for (const BlendCase& c : blends)
    {
        SCOPED_TRACE(testing::Message() << (c.additive ? "additive " : "override ") << c.weight);
        ValueArray* whole = CreateValueArray(*constant, allocator);
        ValueArray* partial = CreateValueArray(*constant, allocator);
        // Both outputs start from the same values, and their quaternions lie opposite the
        // source's, so the blend has to bring one side over before it interpolates. Any difference
        // at the end comes from the masks alone.
        for (ValueArray* output : {whole, partial})
        {
            for (uint32_t i = 0; i < 3; ++i)
                output->m_PositionValues[i] = float4(0.25f, -1.0f * i, 7.0f, 0.0f);
            for (uint32_t i = 0; i < kQuaternions; ++i)
                output->m_QuaternionValues[i] = defaults->m_QuaternionValues[i];
        }
        FillMask(*mask, 1);
        // With no pending flags the base of the blend is the output itself and not the defaults.
        ClearMask(*pending);
        BlendLayerValues(*defaults, *source, *mask, c.additive, *whole, *pending, c.weight);
        // Leaving out the last slot makes the mask of the list partial, so it can no longer be
        // handled as a whole. The slots before the last keep their flags and have to come out the
        // same.
        mask->m_PositionValues[2] = 0;
        mask->m_QuaternionValues[kQuaternions - 1] = 0;
        BlendLayerValues(*defaults, *source, *mask, c.additive, *partial, *pending, c.weight);
        EXPECT_EQ(memcmp(whole->m_PositionValues.Get(), partial->m_PositionValues.Get(), 2 * sizeof(float4)), 0);
        // Compares the first five quaternions: the run of four, and the one after it that is still
        // masked in.
        EXPECT_EQ(memcmp(whole->m_QuaternionValues.Get(), partial->m_QuaternionValues.Get(), (kQuaternions - 1) * sizeof(float4)), 0);
        EXPECT_EQ(partial->m_PositionValues[2].x, 0.25f);  // left out: untouched
        EXPECT_EQ(pending->m_QuaternionValues[0], 0);
        DestroyValueArray(partial, allocator);
        DestroyValueArray(whole, allocator);
    }
    DestroyValueArrayMask(pending, allocator);
    DestroyValueArrayMask(mask, allocator);
    DestroyValueArray(defaults, allocator);
    DestroyValueArray(source, allocator);
    DestroyValueArrayConstant(constant, allocator);
}

TEST_F(ValueArrayTest, LayersOverrideOrAddOverTheOutputOrThePendingDefault)
{
    ValueArrayConstant* constant = Constant({kValueTypePosition, kValueTypeQuaternion, kValueTypeFloat, kValueTypeInt, kValueTypeInt});
    ValueArray* defaults = CreateValueArray(*constant, allocator);
    ValueArray* layer = CreateValueArray(*constant, allocator);
    ValueArray* output = CreateValueArray(*constant, allocator);
    ValueArrayMask* layerMask = CreateValueArrayMask(*constant, allocator);
    ValueArrayMask* pending = CreateValueArrayMask(*constant, allocator);
    FillMask(*layerMask, 1);

    struct Case
    {
        bool additive;
        float weight;
        // When set, the blend starts from the default instead of the output, as for a slot that no
        // layer has written yet.
        bool pendingFlags;
        float position;  // x of the output position
        float value;     // the output float
        int32_t ints[2];
    };
    // Layer: position x 10, float 10, ints 7 7. Output: x 2, float 2, ints 1 1. Defaults: x 4,
    // float 4, ints 3 3.
    const Case cases[] = {
        {false, 1.0f, false, 10.0f, 10.0f, {7, 7}},   {false, 0.25f, false, 4.0f, 4.0f, {1, 1}},
        {false, 0.5f, true, 7.0f, 7.0f, {3, 3}},      {false, 0.75f, false, 8.0f, 8.0f, {7, 7}},
        {true, 0.5f, false, 7.0f, 7.0f, {1, 1}},      {true, 1.0f, true, 14.0f, 14.0f, {7, 7}},
    };
    // Override moves from the base to the layer by the weight: 2 + 0.25 * (10 - 2) = 4, or with
    // the pending default as base 4 + 0.5 * (10 - 4) = 7. Additive adds the weighted layer to the
    // base: 2 + 0.5 * 10 = 7, and from the pending default 4 + 1 * 10 = 14.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << (c.additive ? "additive " : "override ") << c.weight
                                        << (c.pendingFlags ? " pending" : ""));
        // Reset in each round, because the blend writes into the output and clears pending flags,
        // which would carry over into the next case.
        layer->m_PositionValues[0] = float4(10, 0, 0, 0);
        layer->m_FloatValues[0] = 10.0f;
        layer->m_IntValues[0] = layer->m_IntValues[1] = 7;
        output->m_PositionValues[0] = float4(2, 0, 0, 0);
        output->m_FloatValues[0] = 2.0f;
        output->m_IntValues[0] = output->m_IntValues[1] = 1;
        defaults->m_PositionValues[0] = float4(4, 0, 0, 0);
        defaults->m_FloatValues[0] = 4.0f;
        defaults->m_IntValues[0] = defaults->m_IntValues[1] = 3;
        FillMask(*pending, c.pendingFlags ? 1 : 0);
        BlendLayerValues(*defaults, *layer, *layerMask, c.additive, *output, *pending, c.weight);
        EXPECT_FLOAT_EQ(output->m_PositionValues[0].x, c.position);
        EXPECT_FLOAT_EQ(output->m_FloatValues[0], c.value);
        // Ints are switched and not blended. The layer's 7 is taken at 0.75 and 1; at 0.5 and 0.25
        // the base stays, which is the default 3 where the slot was pending and the output's 1
        // otherwise. Additive layers switch as well: at weight 1 the result is 7, not 3 + 7.
        EXPECT_EQ(output->m_IntValues[0], c.ints[0]);
        EXPECT_EQ(output->m_IntValues[1], c.ints[1]);
        EXPECT_EQ(pending->m_FloatValues[0], 0);  // cleared where the layer wrote
    }

    // Where the layer's mask is clear, nothing changes, for every kind of blend.
    layerMask->m_FloatValues[0] = 0;
    layerMask->m_PositionValues[0] = 0;
    for (const Case& c : cases)
    {
        output->m_FloatValues[0] = 2.0f;
        output->m_PositionValues[0] = float4(2, 0, 0, 0);
        // All slots are pending, yet a masked-out slot must neither receive its default nor lose
        // its flag. It stays pending, so a later layer that does cover it can still start from the
        // default.
        FillMask(*pending, 1);
        BlendLayerValues(*defaults, *layer, *layerMask, c.additive, *output, *pending, c.weight);
        EXPECT_EQ(output->m_FloatValues[0], 2.0f);
        EXPECT_EQ(pending->m_FloatValues[0], 1);
        EXPECT_EQ(output->m_PositionValues[0].x, 2.0f);
        EXPECT_EQ(pending->m_PositionValues[0], 1);
    }
    // Restores the full mask for the quaternion checks that follow.
    layerMask->m_FloatValues[0] = 1;
    layerMask->m_PositionValues[0] = 1;

    // Weight exactly 1 copies quaternions unchanged, not normalised; an additive rotation
    // composes with the weighted layer rotation.
    layer->m_QuaternionValues[0] = float4(0.0f, 0.0f, 2.0f, 0.0f);
    ClearMask(*pending);
    BlendLayerValues(*defaults, *layer, *layerMask, false, *output, *pending, 1.0f);
    // The length of 2 must survive, so at full weight the blend may not run the value through
    // normalisation.
    EXPECT_EQ(output->m_QuaternionValues[0].z, 2.0f);
    // This quaternion is a quarter turn about z, stored by its half angle of 45 degrees. Two of
    // them make a half turn, whose half angle of 90 degrees gives z = 1 and w = 0.
    output->m_QuaternionValues[0] = Normalized(0, 0, 1, 1);
    layer->m_QuaternionValues[0] = Normalized(0, 0, 1, 1);
    BlendLayerValues(*defaults, *layer, *layerMask, true, *output, *pending, 1.0f);
    EXPECT_NEAR(output->m_QuaternionValues[0].z, 1.0f, 1e-6f);  // 45 + 45 degrees about z
    EXPECT_NEAR(output->m_QuaternionValues[0].w, 0.0f, 1e-6f);
    // Override at a half: halfway, normalised, taken towards the base first.
    output->m_QuaternionValues[0] = float4(0, 0, 0, 1);
    // The negated identity is the same rotation as the identity. A plain halfway blend would give
    // 0.5 * 1 + 0.5 * -1 = 0, so the layer has to be negated before the two are mixed.
    layer->m_QuaternionValues[0] = float4(0, 0, 0, -1);
    BlendLayerValues(*defaults, *layer, *layerMask, false, *output, *pending, 0.5f);
    EXPECT_NEAR(output->m_QuaternionValues[0].w, 1.0f, 1e-6f);

    for (ValueArray* v : {defaults, layer, output})
        DestroyValueArray(v, allocator);
    DestroyValueArrayMask(layerMask, allocator);
    DestroyValueArrayMask(pending, allocator);
    DestroyValueArrayConstant(constant, allocator);
}

// [SECTION] Additive references
TEST_F(ValueArrayTest, ReferencesAreSubtractedAndWeightedDeltasAdded)
{
    ValueArrayConstant* constant = Constant({kValueTypePosition, kValueTypeQuaternion, kValueTypeFloat, kValueTypeInt});
    ValueArray* reference = CreateValueArray(*constant, allocator);
    ValueArray* values = CreateValueArray(*constant, allocator);
    ValueArrayMask* mask = CreateValueArrayMask(*constant, allocator);
    FillMask(*mask, 1);
    reference->m_PositionValues[0] = float4(1, 1, 1, 0);
    reference->m_FloatValues[0] = 2.0f;
    reference->m_QuaternionValues[0] = Normalized(0, 0, 1, 1);
    reference->m_IntValues[0] = 5;
    values->m_PositionValues[0] = float4(3, 4, 5, 0);
    values->m_FloatValues[0] = 7.0f;
    values->m_QuaternionValues[0] = float4(0, 0, 1, 0);  // 180 about z
    values->m_IntValues[0] = 9;
    // Works in place, turning values into differences from the reference: position z becomes 5 - 1
    // = 4 and the float 7 - 2 = 5. Ints are left as they are. For the quaternion the reference's
    // quarter turn is taken out of a half turn, and a quarter turn remains.
    SubtractReferenceValues(*reference, *values, *mask);
    EXPECT_EQ(values->m_PositionValues[0].z, 4.0f);
    EXPECT_EQ(values->m_FloatValues[0], 5.0f);
    EXPECT_EQ(values->m_IntValues[0], 9);
    EXPECT_NEAR(values->m_QuaternionValues[0].z, Normalized(0, 0, 1, 1).z, 1e-6f);  // 90 left

    ValueArray* destination = CreateValueArray(*constant, allocator);
    destination->m_FloatValues[0] = 1.0f;
    mask->m_PositionValues[0] = 0;
    // Adds the weighted difference of the first two arguments to the destination: 1 + 0.5 * (5 -
    // 2) = 2.5. The 5 is the result of the subtraction above, not the original 7. The earlier
    // subtraction also left values with the same quarter turn as the reference.
    AddWeightedValueDelta(*values, *reference, *destination, *mask, 0.5f);
    EXPECT_EQ(destination->m_FloatValues[0], 2.5f);
    EXPECT_EQ(destination->m_PositionValues[0].x, 0.0f);  // masked out
    // conj(reference) ⊗ values is 0 degrees here: the destination keeps the identity.
    EXPECT_NEAR(destination->m_QuaternionValues[0].w, 1.0f, 1e-6f);
    for (ValueArray* v : {reference, values, destination})
        DestroyValueArray(v, allocator);
    DestroyValueArrayMask(mask, allocator);
    DestroyValueArrayConstant(constant, allocator);
}

// Four at once must be each one alone, bit for bit, whichever lane a quaternion lands in:
// ordinary, unnormalised, at and around the identity threshold, zero, NaN, huge, subnormal.
TEST(QuaternionNormalize, FourAtOnceGiveTheBitsOfOneAtATime)
{
    const float nan = nanf("");
    // The extremes stress the squared length: 1e18 squared is 1e36, which still fits a float,
    // while the square of 1e-40 is too small for one and becomes 0. The negative zero is there
    // because its sign must come out the same on both paths.
    const float4 quaternions[] = {
        {0.1f, -0.7f, 0.3f, 0.9f},   {3.0f, 4.0f, 0.0f, 12.0f},    {0.0f, 0.0f, 0.0f, 0.0f},
        {1e-16f, 0.0f, 0.0f, 0.0f},  {1e-15f, 0.0f, 0.0f, 1e-15f}, {nan, 0.0f, 0.0f, 1.0f},
        {1e18f, -1e18f, 1e18f, 1.0f}, {1e-40f, 0.0f, 0.0f, 0.0f},  {-0.5f, -0.5f, -0.5f, -0.5f},
        {0.0f, -0.0f, 2.0f, 0.0f},   {7.0f, 1e-3f, -2.5f, 0.25f},  {-1.0f, 0.0f, 0.0f, 0.0f},
    };
    constexpr size_t kCount = sizeof(quaternions) / sizeof(quaternions[0]);
    // Rotates the four quaternions through the lanes while start selects which four they are. With
    // start 0 and shift 1 the lanes hold entries 1, 2, 3 and 0. Over the four shifts each
    // quaternion of a group passes through each lane, next to the same neighbours.
    for (size_t shift = 0; shift < 4; ++shift)
        for (size_t start = 0; start + 4 <= kCount; ++start)
        {
            float4 group[4], alone[4];
            for (size_t lane = 0; lane < 4; ++lane)
                group[lane] = quaternions[(start + (lane + shift) % 4) % kCount];
            // The single results have to be taken first, as the stores further down overwrite
            // group.
            for (size_t lane = 0; lane < 4; ++lane)
                math::Store(alone[lane], math::QuatNormalize(math::Load(group[lane])));
            math::v4 a = math::Load(group[0]), b = math::Load(group[1]), c = math::Load(group[2]), d = math::Load(group[3]);
            // Normalises its four arguments in place. They must be variables, and their old
            // contents are gone afterwards.
            math::QuatNormalize4(a, b, c, d);
            math::Store(group[0], a);
            math::Store(group[1], b);
            math::Store(group[2], c);
            math::Store(group[3], d);
            SCOPED_TRACE(start);
            // Compared as bytes, because a NaN is unequal to itself as a float and a zero equals a
            // negative zero, so a float comparison would reject matching results and miss a wrong
            // sign.
            EXPECT_EQ(0, memcmp(alone, group, sizeof(group))) << "shift " << shift;
        }
}

}  // namespace kinetra_value_array_tests
