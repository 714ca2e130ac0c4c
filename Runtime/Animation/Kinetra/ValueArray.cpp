/*
 * Creates, copies, masks, mixes and blends sets of animation values held as parallel lists of
 * positions, quaternions, scales, floats, ints and bools. Counting the types in a constant gives
 * the list lengths from which value arrays, masks and weights are laid out in the caller's
 * allocator. A mix sums weighted inputs per slot, or per whole list when the inputs cover it, and
 * fills missing weight from defaults. Layers blend over an output whose pending mask tells which
 * slots still start from the defaults. Masks and weights have no bool list, so mixing and blending
 * leave bools alone.
 */
#include "Runtime/Animation/Kinetra/ValueArray.h"

#include <new>
#include <string.h>

#include "Runtime/Animation/Kinetra/ConstantArrays.h"
#include "Runtime/Core/Memory/KinetraAllocator.h"
#include "Runtime/Objects/Serialize/TransferUtility.h"

namespace kinetra
{
    namespace
    {
        // The list each type code counts in (kValueListNone: no slot); a table, because mixers
        // count their constant each frame.
        enum : uint8_t { kValueListPosition, kValueListQuaternion, kValueListScale, kValueListFloat, kValueListInt,
                         // kValueListNone is also a real tally column, so counting an entry
                         // without a slot needs no branch. kValueListCount has to stay last
                         // because it sizes the tallies.
                         kValueListBool, kValueListNone, kValueListCount };
        // Indexed directly by type code, so the rows have to stay in the numeric order of the
        // kValueType constants. A row left out would read as 0, which is kValueListPosition. Bool
        // and trigger share a list: a constant with two bools and one trigger counts three bool
        // slots.
        constexpr uint8_t kValueListOfType[kValueTypeUnset + 1] = {
            kValueListNone,        // 0
            kValueListFloat,       // kValueTypeFloat
            kValueListNone,        // kValueTypeSlotlessA
            kValueListInt,         // kValueTypeInt
            kValueListBool,        // kValueTypeBool
            kValueListNone,        // kValueTypeSlotlessB
            kValueListPosition,    // kValueTypePosition
            kValueListQuaternion,  // kValueTypeQuaternion
            kValueListScale,       // kValueTypeScale
            kValueListBool,        // kValueTypeTrigger
            kValueListNone,        // kValueTypeUnset
        };
        static_assert(sizeof(kValueListOfType) == kValueTypeUnset + 1, "one list per type code");

        // Clamps loops to the shortest of the lists they touch, so arrays laid out from different
        // constants can be combined without reading past an end.
        inline uint32_t ValueMin(uint32_t a, uint32_t b) { return a < b ? a : b; }
        inline uint32_t ValueMin(uint32_t a, uint32_t b, uint32_t c) { return ValueMin(ValueMin(a, b), c); }

        // Whether every flag of a run is set, or none is; flags are 0 or 1, and another value
        // only sends its caller the long way.
        bool EveryFlagSet(const uint8_t* flags, uint32_t count)
        {
            // Starts at 1, so an empty run counts as fully set. A flag of 2 has its lowest bit
            // clear and turns the result to 0.
            uint8_t every = 1;
            for (uint32_t i = 0; i < count; ++i)
                every &= flags[i];
            return every != 0;
        }
        bool NoFlagSet(const uint8_t* flags, uint32_t count)
        {
            // An empty run has no flag set either, so for a count of 0 both this function and
            // EveryFlagSet answer true.
            uint8_t any = 0;
            for (uint32_t i = 0; i < count; ++i)
                any |= flags[i];
            return any == 0;
        }
        // Both at once, in one pass over the run.
        struct FlagRun
        {
            // Both are true for an empty run, so a caller has to test first the one that means
            // there is nothing to do.
            bool every, none;
        };
        FlagRun SummariseFlags(const uint8_t* flags, uint32_t count)
        {
            // Flags 1, 0, 1 take `every` from 1 to 0 and `any` from 0 to 1, so neither summary
            // holds and the caller goes slot by slot.
            uint8_t every = 1, any = 0;
            for (uint32_t i = 0; i < count; ++i)
            {
                every &= flags[i];
                any |= flags[i];
            }
            return FlagRun{every != 0, any == 0};
        }

        // A count of 0 does not touch `values`, so a list without slots may pass its null pointer.
        void FillValueVectors(float4* values, uint32_t count, const float4& pattern)
        {
            for (uint32_t i = 0; i < count; ++i)
                values[i] = pattern;
        }

        // The five masked lists of a mask, in block order.
        struct ValueMaskLists
        {
            // Bools have no entry here, since the mask code gives them no flags.
            uint8_t* flags[5];
            uint32_t counts[5];
        };
        // Callers pair flags and counts by index, so both rows must keep the same order. The
        // pointers are writable even though the mask is const, which lets FillMask, InvertMask and
        // the read-only users share this one function.
        ValueMaskLists ValueMaskListsOf(const ValueArrayMask& mask)
        {
            return ValueMaskLists{{mask.m_PositionValues.Get(), mask.m_QuaternionValues.Get(), mask.m_ScaleValues.Get(),
                              mask.m_FloatValues.Get(), mask.m_IntValues.Get()},
                             {mask.m_PositionCount, mask.m_QuaternionCount, mask.m_ScaleCount, mask.m_FloatCount,
                              mask.m_IntCount}};
        }

        // One element of the list the type selects, between two arrays.
        void CopyBoundValue(uint32_t type, const ValueArray& source, uint32_t sourceIndex, ValueArray& destination,
                            uint32_t destinationIndex)
        {
            // Each case checks both indices against its own list before it touches an element. An
            // index past either end, or a type without a list, leaves the destination as it was.
            switch (type)
            {
                case kValueTypePosition:
                    if (sourceIndex < source.m_PositionCount && destinationIndex < destination.m_PositionCount)
                        destination.m_PositionValues[destinationIndex] = source.m_PositionValues[sourceIndex];
                    break;
                case kValueTypeQuaternion:
                    if (sourceIndex < source.m_QuaternionCount && destinationIndex < destination.m_QuaternionCount)
                        destination.m_QuaternionValues[destinationIndex] = source.m_QuaternionValues[sourceIndex];
                    break;
                case kValueTypeScale:
                    if (sourceIndex < source.m_ScaleCount && destinationIndex < destination.m_ScaleCount)
                        destination.m_ScaleValues[destinationIndex] = source.m_ScaleValues[sourceIndex];
                    break;
                case kValueTypeFloat:
                    if (sourceIndex < source.m_FloatCount && destinationIndex < destination.m_FloatCount)
                        destination.m_FloatValues[destinationIndex] = source.m_FloatValues[sourceIndex];
                    break;
                case kValueTypeInt:
                    if (sourceIndex < source.m_IntCount && destinationIndex < destination.m_IntCount)
                        destination.m_IntValues[destinationIndex] = source.m_IntValues[sourceIndex];
                    break;
                case kValueTypeBool:
                // Triggers live in the bool list, so both types move one of its bytes.
                case kValueTypeTrigger:
                    if (sourceIndex < source.m_BoolCount && destinationIndex < destination.m_BoolCount)
                        destination.m_BoolValues[destinationIndex] = source.m_BoolValues[sourceIndex];
                    break;
                default: break;
            }
        }

        void CopyBoundEntry(const ValueConstant& from, const ValueArray& source, const ValueConstant& to, ValueArray& destination)
        {
            // The types must be equal, so nothing is converted: a float bound to an int is left
            // alone, and so is a bool bound to a trigger, even though those two share a list.
            if (from.m_Type == to.m_Type)
                CopyBoundValue(to.m_Type, source, from.m_Index, destination, to.m_Index);
        }
    }

    // [SECTION] Constants
    ValueArrayConstant* CreateValueArrayConstant(uint32_t type, uint32_t count, memory::Allocator& allocator)
    {
        // The record and its entries are two separate allocations, unlike a value array's single
        // block. DestroyValueArrayConstant releases both, so it has to be given this same
        // allocator.
        void* header = allocator.Allocate(sizeof(ValueArrayConstant), alignof(ValueArrayConstant));
        if (header == nullptr)
            return nullptr;
        ValueArrayConstant* constant = new (header) ValueArrayConstant();
        // With a count of 0 no entry storage is made and the record is returned as its constructor
        // left it.
        if (count == 0)
            return constant;
        void* storage = allocator.Allocate((size_t)count * sizeof(ValueConstant), alignof(ValueConstant));
        if (storage == nullptr)
        {
            // The record is given back when its entries cannot be allocated, so a null result
            // leaves the caller nothing to free.
            allocator.Deallocate(header);
            return nullptr;
        }
        ValueConstant* entries = static_cast<ValueConstant*>(storage);
        for (uint32_t i = 0; i < count; ++i)
        {
            new (&entries[i]) ValueConstant();
            entries[i].m_Type = type;
            // All entries share one type here, so entry i is slot i of that type's list: three
            // floats get the indices 0, 1 and 2.
            entries[i].m_Index = i;
        }
        constant->m_ValueArray.Set(entries);
        constant->m_Count = count;
        return constant;
    }

    ValueArrayConstant* CopyValueArrayConstant(const ValueArrayConstant& source, uint32_t count, memory::Allocator& allocator)
    {
        // Asking for more than the source holds gives the source's length: 10 entries of a source
        // with 4 make 4. A smaller count keeps the leading entries, which still carry the slot
        // indices they had in the source.
        count = ValueMin(count, source.m_Count);
        // The unset type is a placeholder: the memcpy below overwrites whole entries, with their
        // type, index and ID.
        ValueArrayConstant* constant = CreateValueArrayConstant(kValueTypeUnset, count, allocator);
        if (constant != nullptr && count != 0)
            memcpy(constant->m_ValueArray.Get(), source.m_ValueArray.Get(), (size_t)count * sizeof(ValueConstant));
        return constant;
    }

    void DestroyValueArrayConstant(ValueArrayConstant* constant, memory::Allocator& allocator)
    {
        if (constant == nullptr)
            return;
        // The entries go first, because their pointer is read from the record that is freed after
        // them.
        if (ValueConstant* entries = constant->m_ValueArray.Get())
            allocator.Deallocate(entries);
        allocator.Deallocate(constant);
    }

    int32_t FindValueByID(const ValueArrayConstant* constant, uint32_t id)
    {
        if (constant == nullptr)
            return -1;
        const ValueConstant* entries = constant->m_ValueArray.Get();
        // A linear search, so a duplicated ID resolves to its lowest entry. The result is an entry
        // number, not a slot: the slot in the typed list is that entry's m_Index.
        for (uint32_t i = 0; i < constant->m_Count; ++i)
        {
            if (entries[i].m_ID == id)
                return (int32_t)i;
        }
        return -1;
    }

    // [SECTION] Arrays, masks, weights
    ValueArrayCounts CountValueArrayTypes(const ValueArrayConstant& constant)
    {
        // Four tallies taken in turn: neighbouring entries mostly share a type, and one tally
        // would make each increment wait for the one before it.
        constexpr int kTallies = 4;
        uint32_t lists[kTallies][kValueListCount] = {};
        const ValueConstant* entries = constant.m_ValueArray.Get();
        const uint32_t count = constant.m_Count;
        auto listOf = [](uint32_t type) { return type <= kValueTypeUnset ? kValueListOfType[type] : (uint32_t)kValueListNone; };  // unknown: no slot
        uint32_t i = 0;
        // Each of four neighbouring entries goes to its own tally. With 6 entries this loop takes
        // 0 to 3, and the loop after it puts 4 and 5 into tally 0.
        for (; i + kTallies <= count; i += kTallies)
        {
            ++lists[0][listOf(entries[i].m_Type)];
            ++lists[1][listOf(entries[i + 1].m_Type)];
            ++lists[2][listOf(entries[i + 2].m_Type)];
            ++lists[3][listOf(entries[i + 3].m_Type)];
        }
        for (; i < count; ++i)
            ++lists[0][listOf(entries[i].m_Type)];
        auto total = [&](int list) { return lists[0][list] + lists[1][list] + lists[2][list] + lists[3][list]; };
        // The kValueListNone column is not reported: entries of slotless or unknown types stay in
        // the constant but get no storage in an array.
        ValueArrayCounts counts;
        counts.position = total(kValueListPosition);
        counts.quaternion = total(kValueListQuaternion);
        counts.scale = total(kValueListScale);
        counts.floats = total(kValueListFloat);
        counts.ints = total(kValueListInt);
        counts.bools = total(kValueListBool);
        return counts;
    }

    ValueArray* CreateValueArray(const ValueArrayConstant& constant, memory::Allocator& allocator)
    {
        // Lists are sized by how many entries have each type, not by the largest m_Index. An entry
        // whose m_Index lies at or past its type's count has no slot in the array, and the copies
        // by binding skip it.
        return CreateValueArray(CountValueArrayTypes(constant), allocator);
    }

    namespace
    {
        // One block for the record and its lists, the lists' contents not yet written.
        ValueArray* LayOutValueArray(const ValueArrayCounts& n, memory::Allocator& allocator)
        {
            // Widened to size_t before the additions, so that large counts are not summed in 32
            // bits.
            const size_t vectors = (size_t)n.position + n.quaternion + n.scale;
            // The lists follow the record from the widest alignment to the narrowest (16, then 4,
            // then 1), so no padding falls between them and the sum adds none. Two positions, one
            // quaternion, three floats and five bools add 3 * 16 + 3 * 4 + 5 = 65 bytes to the
            // record's own size.
            const size_t size = sizeof(ValueArray) + vectors * sizeof(float4) + ((size_t)n.floats + n.ints) * 4 + n.bools;
            void* block = allocator.Allocate(size, 64);
            if (block == nullptr)
                return nullptr;
            memory::InPlaceAllocator place(block, size);
            // The record has to be the first thing placed: DestroyValueArray hands its address to
            // Deallocate as the address of the whole block.
            ValueArray* values = new (place.Allocate(sizeof(ValueArray), 8)) ValueArray();
            // An empty list gets a null pointer. That is why the code which fills or copies lists
            // tests a count before it calls memset or memcpy.
            float4* positions = n.position ? static_cast<float4*>(place.Allocate(n.position * sizeof(float4), 16)) : nullptr;
            float4* quaternions = n.quaternion ? static_cast<float4*>(place.Allocate(n.quaternion * sizeof(float4), 16)) : nullptr;
            float4* scales = n.scale ? static_cast<float4*>(place.Allocate(n.scale * sizeof(float4), 16)) : nullptr;
            float* floats = n.floats ? static_cast<float*>(place.Allocate(n.floats * sizeof(float), 4)) : nullptr;
            int32_t* ints = n.ints ? static_cast<int32_t*>(place.Allocate(n.ints * sizeof(int32_t), 4)) : nullptr;
            uint8_t* bools = n.bools ? static_cast<uint8_t*>(place.Allocate(n.bools, 1)) : nullptr;
            values->m_PositionCount = n.position;
            values->m_PositionValues.Set(positions);
            values->m_QuaternionCount = n.quaternion;
            values->m_QuaternionValues.Set(quaternions);
            values->m_ScaleCount = n.scale;
            values->m_ScaleValues.Set(scales);
            values->m_FloatCount = n.floats;
            values->m_FloatValues.Set(floats);
            values->m_IntCount = n.ints;
            values->m_IntValues.Set(ints);
            values->m_BoolCount = n.bools;
            values->m_BoolValues.Set(bools);
            return values;
        }

        // The first `from` slots copied from source, the rest set to value.
        template<class T>
        void CopyThenFill(T* to, uint32_t count, const T* source, uint32_t sourceCount, const T& value)
        {
            // Going from 3 slots to 5 copies slots 0 to 2 and gives 3 and 4 the value. Going from
            // 5 to 3 drops the source's last two.
            const uint32_t from = ValueMin(count, sourceCount);
            // memcpy must not be given null pointers, even for no bytes, and either list is null
            // when it is empty.
            if (from != 0)
                memcpy(to, source, from * sizeof(T));
            for (uint32_t i = from; i < count; ++i)
                to[i] = value;
        }
    }

    ValueArray* CreateValueArray(const ValueArrayCounts& n, memory::Allocator& allocator)
    {
        ValueArray* values = LayOutValueArray(n, allocator);
        if (values == nullptr)
            return nullptr;
        // Each list starts from the value that changes nothing: no offset, the identity rotation
        // with w = 1, and a scale of 1 on three axes. The fourth lane of positions and scales
        // starts at 0. The layout step leaves the contents unwritten, so each list has to be
        // filled here.
        FillValueVectors(values->m_PositionValues.Get(), n.position, float4(0.0f, 0.0f, 0.0f, 0.0f));
        FillValueVectors(values->m_QuaternionValues.Get(), n.quaternion, float4(0.0f, 0.0f, 0.0f, 1.0f));
        FillValueVectors(values->m_ScaleValues.Get(), n.scale, float4(1.0f, 1.0f, 1.0f, 0.0f));
        if (n.floats != 0)
            memset(values->m_FloatValues.Get(), 0, n.floats * sizeof(float));
        if (n.ints != 0)
            memset(values->m_IntValues.Get(), 0, n.ints * sizeof(int32_t));
        if (n.bools != 0)
            memset(values->m_BoolValues.Get(), 0, n.bools);
        return values;
    }

    ValueArray* CreateValueArrayCopy(const ValueArrayCounts& n, const ValueArray& source, memory::Allocator& allocator)
    {
        // Slots are matched by their place in each list, not by ID. The copy therefore makes sense
        // when one layout is the front part of the other, such as after entries were added at the
        // end.
        ValueArray* values = LayOutValueArray(n, allocator);
        if (values == nullptr)
            return nullptr;
        CopyThenFill(values->m_PositionValues.Get(), n.position, source.m_PositionValues.Get(), source.m_PositionCount,
                     float4(0.0f, 0.0f, 0.0f, 0.0f));
        CopyThenFill(values->m_QuaternionValues.Get(), n.quaternion, source.m_QuaternionValues.Get(), source.m_QuaternionCount,
                     float4(0.0f, 0.0f, 0.0f, 1.0f));
        CopyThenFill(values->m_ScaleValues.Get(), n.scale, source.m_ScaleValues.Get(), source.m_ScaleCount,
                     float4(1.0f, 1.0f, 1.0f, 0.0f));
        CopyThenFill(values->m_FloatValues.Get(), n.floats, source.m_FloatValues.Get(), source.m_FloatCount, 0.0f);
        CopyThenFill(values->m_IntValues.Get(), n.ints, source.m_IntValues.Get(), source.m_IntCount, (int32_t)0);
        CopyThenFill(values->m_BoolValues.Get(), n.bools, source.m_BoolValues.Get(), source.m_BoolCount, (uint8_t)0);
        return values;
    }

    void DestroyValueArray(ValueArray* values, memory::Allocator& allocator)
    {
        // The lists lie in the same block as the record, so this one call releases everything.
        if (values != nullptr)
            allocator.Deallocate(values);
    }

    ValueArrayMask* CreateValueArrayMask(const ValueArrayConstant& constant, memory::Allocator& allocator)
    {
        return CreateValueArrayMask(CountValueArrayTypes(constant), allocator);
    }

    ValueArrayMask* CreateValueArrayMask(const ValueArrayCounts& n, memory::Allocator& allocator)
    {
        void* header = allocator.Allocate(sizeof(ValueArrayMask), 8);
        if (header == nullptr)
            return nullptr;
        ValueArrayMask* mask = new (header) ValueArrayMask();
        const size_t total = (size_t)n.position + n.quaternion + n.scale + n.floats + n.ints;
        // A mask without slots owns no flag block, so its destruction frees just the record.
        if (total == 0)
            return mask;
        uint8_t* flags = static_cast<uint8_t*>(allocator.Allocate(total, 1));
        if (flags == nullptr)
        {
            allocator.Deallocate(header);
            return nullptr;
        }
        // A new mask has no flag set, which also makes it ready to serve as the written mask of a
        // mix.
        memset(flags, 0, total);
        mask->m_PositionCount = n.position;
        // Set even when there are no positions: this pointer is the start of the shared block and
        // the one DestroyValueArrayMask frees. The lists follow back to back, so 3 positions, 2
        // quaternions, 3 scales and 4 floats place the five lists at offsets 0, 3, 5, 8 and 12.
        mask->m_PositionValues.Set(flags);
        mask->m_QuaternionCount = n.quaternion;
        mask->m_QuaternionValues.Set(flags + n.position);
        mask->m_ScaleCount = n.scale;
        mask->m_ScaleValues.Set(flags + n.position + n.quaternion);
        mask->m_FloatCount = n.floats;
        mask->m_FloatValues.Set(flags + n.position + n.quaternion + n.scale);
        mask->m_IntCount = n.ints;
        mask->m_IntValues.Set(flags + n.position + n.quaternion + n.scale + n.floats);
        return mask;
    }

    void DestroyValueArrayMask(ValueArrayMask* mask, memory::Allocator& allocator)
    {
        if (mask == nullptr)
            return;
        // Frees the flags of all five lists, because they share the block that starts with the
        // positions.
        if (uint8_t* flags = mask->m_PositionValues.Get())
            allocator.Deallocate(flags);
        allocator.Deallocate(mask);
    }

    ValueArrayWeights* CreateValueArrayWeights(const ValueArrayConstant& constant, memory::Allocator& allocator)
    {
        return CreateValueArrayWeights(CountValueArrayTypes(constant), allocator);
    }

    ValueArrayWeights* CreateValueArrayWeights(const ValueArrayCounts& n, memory::Allocator& allocator)
    {
        void* header = allocator.Allocate(sizeof(ValueArrayWeights), 8);
        if (header == nullptr)
            return nullptr;
        ValueArrayWeights* weights = new (header) ValueArrayWeights();
        const size_t total = (size_t)n.position + n.quaternion + n.scale + n.floats + n.ints;
        if (total == 0)
            return weights;
        float* block = static_cast<float*>(allocator.Allocate(total * sizeof(float), 4));
        if (block == nullptr)
        {
            allocator.Deallocate(header);
            return nullptr;
        }
        // A float with all its bits clear is 0.0f, so each weight starts at 0.
        memset(block, 0, total * sizeof(float));
        weights->m_PositionCount = n.position;
        // As in a mask, the position pointer stands for the whole block and is the one freed, even
        // with no positions. The offsets below are in floats, not bytes.
        weights->m_PositionValues.Set(block);
        weights->m_QuaternionCount = n.quaternion;
        weights->m_QuaternionValues.Set(block + n.position);
        weights->m_ScaleCount = n.scale;
        weights->m_ScaleValues.Set(block + n.position + n.quaternion);
        weights->m_FloatCount = n.floats;
        weights->m_FloatValues.Set(block + n.position + n.quaternion + n.scale);
        weights->m_IntCount = n.ints;
        weights->m_IntValues.Set(block + n.position + n.quaternion + n.scale + n.floats);
        return weights;
    }

    void DestroyValueArrayWeights(ValueArrayWeights* weights, memory::Allocator& allocator)
    {
        if (weights == nullptr)
            return;
        if (float* block = weights->m_PositionValues.Get())
            allocator.Deallocate(block);
        allocator.Deallocate(weights);
    }

    void FillValueArrayWeights(ValueArrayWeights& weights, float weight)
    {
        // Ints stand before floats here, unlike in the block. The order is free as long as the
        // pointers and the counts are paired the same way.
        float* lists[5] = {weights.m_PositionValues.Get(), weights.m_QuaternionValues.Get(), weights.m_ScaleValues.Get(),
                           weights.m_IntValues.Get(), weights.m_FloatValues.Get()};
        const uint32_t counts[5] = {weights.m_PositionCount, weights.m_QuaternionCount, weights.m_ScaleCount,
                                    weights.m_IntCount, weights.m_FloatCount};
        for (int l = 0; l < 5; ++l)
        {
            for (uint32_t i = 0; i < counts[l]; ++i)
                lists[l][i] = weight;
        }
    }

    void FillMask(ValueArrayMask& mask, uint8_t flag)
    {
        // The flag is stored as given. Code that folds flags with bitwise operators, such as
        // IntersectMask and the coverage tests, expects 0 or 1.
        const ValueMaskLists lists = ValueMaskListsOf(mask);
        for (int l = 0; l < 5; ++l)
        {
            if (lists.counts[l] != 0)
                memset(lists.flags[l], flag, lists.counts[l]);
        }
    }

    void ClearMask(ValueArrayMask& mask)
    {
        FillMask(mask, 0);
    }

    void CopyMask(ValueArrayMask& destination, const ValueArrayMask& source)
    {
        const ValueMaskLists to = ValueMaskListsOf(destination), from = ValueMaskListsOf(source);
        for (int l = 0; l < 5; ++l)
        {
            // Destination flags past the source's length keep their old values, whereas
            // IntersectMask clears them.
            const uint32_t n = ValueMin(to.counts[l], from.counts[l]);
            if (n != 0)
                memcpy(to.flags[l], from.flags[l], n);
        }
    }

    void IntersectMask(ValueArrayMask& destination, const ValueArrayMask& other)
    {
        const ValueMaskLists to = ValueMaskListsOf(destination), with = ValueMaskListsOf(other);
        for (int l = 0; l < 5; ++l)
        {
            // __restrict promises the compiler that the two masks do not share flags, so a mask
            // must not be intersected with itself.
            uint8_t* __restrict flags = to.flags[l];
            const uint8_t* __restrict others = with.flags[l];
            // The loop below uses a bitwise and, which works on flags of 0 and 1; flags of 2 and 1
            // would combine to 0 although both count as set elsewhere.
            const uint32_t n = ValueMin(to.counts[l], with.counts[l]);
            for (uint32_t i = 0; i < n; ++i)
                flags[i] = flags[i] & others[i];
            // A slot the other mask does not have counts as unset there: a list of 5 flags met
            // with one of 3 loses its last 2.
            for (uint32_t i = n; i < to.counts[l]; ++i)
                flags[i] = 0;
        }
    }

    void InvertMask(ValueArrayMask& mask)
    {
        const ValueMaskLists lists = ValueMaskListsOf(mask);
        for (int l = 0; l < 5; ++l)
        {
            uint8_t* flags = lists.flags[l];
            const uint32_t n = lists.counts[l];
            // Compares with 0 instead of flipping bits, so the result is 0 or 1 whatever nonzero
            // value stood there. Flipping the bits of 1 would give 254, which still counts as set.
            for (uint32_t i = 0; i < n; ++i)
                flags[i] = (uint8_t)(flags[i] == 0);
        }
    }

    // [SECTION] Copies
    void CopyValues(const ValueArray& source, ValueArray& destination)
    {
        // Copies the common front of each list, bools included, and leaves the rest of a longer
        // destination unchanged. The copies use memcpy, so the two arrays must not overlap.
        const uint32_t positions = ValueMin(source.m_PositionCount, destination.m_PositionCount);
        const uint32_t quaternions = ValueMin(source.m_QuaternionCount, destination.m_QuaternionCount);
        const uint32_t scales = ValueMin(source.m_ScaleCount, destination.m_ScaleCount);
        const uint32_t floats = ValueMin(source.m_FloatCount, destination.m_FloatCount);
        const uint32_t ints = ValueMin(source.m_IntCount, destination.m_IntCount);
        const uint32_t bools = ValueMin(source.m_BoolCount, destination.m_BoolCount);
        if (positions)
            memcpy(destination.m_PositionValues.Get(), source.m_PositionValues.Get(), positions * sizeof(float4));
        if (quaternions)
            memcpy(destination.m_QuaternionValues.Get(), source.m_QuaternionValues.Get(), quaternions * sizeof(float4));
        if (scales)
            memcpy(destination.m_ScaleValues.Get(), source.m_ScaleValues.Get(), scales * sizeof(float4));
        if (floats)
            memcpy(destination.m_FloatValues.Get(), source.m_FloatValues.Get(), floats * sizeof(float));
        if (ints)
            memcpy(destination.m_IntValues.Get(), source.m_IntValues.Get(), ints * sizeof(int32_t));
        if (bools)
            memcpy(destination.m_BoolValues.Get(), source.m_BoolValues.Get(), bools);
    }

    namespace
    {
        // Where the mask's flag is 0 (kUnmasked) or not (kMasked), the source's element.
        enum class CopyWhere { kMasked, kUnmasked };
        template<CopyWhere kWhere, class T>
        void CopyListWhere(const T* source, T* destination, const uint8_t* mask, uint32_t count)
        {
            // A run the mask takes whole, or not at all, is one block move or nothing.
            const FlagRun run = SummariseFlags(mask, count);
            // This test has to come before the whole-list copy. An empty run counts as both
            // `every` and `none`, and returning here keeps a null list out of memmove.
            if (kWhere == CopyWhere::kMasked ? run.none : run.every)
                return;
            if (kWhere == CopyWhere::kMasked ? run.every : run.none)
            {
                memmove(destination, source, count * sizeof(T));
                return;
            }
            for (uint32_t i = 0; i < count; ++i)
            {
                // For kUnmasked the comparison turns the sense round: a flag of 0 gives false ==
                // false, so the element is taken.
                const bool take = (mask[i] != 0) == (kWhere == CopyWhere::kMasked);
                // Four-byte elements are stored on each pass, so a slot that is not taken is
                // rewritten with its own value. Larger elements go through a branch, and their
                // untaken slots are not written at all.
                if constexpr (sizeof(T) == 4)
                {
                    const T from = source[i], kept = destination[i];
                    destination[i] = take ? from : kept;  // a select the vectoriser takes
                }
                else if (take)
                    destination[i] = source[i];
            }
        }

        // The mask's length is part of each count, so a slot beyond the mask is copied in neither
        // mode: a missing flag does not read as unmasked. Bools are not copied here.
        template<CopyWhere kWhere>
        void CopyValuesWhere(const ValueArray& source, ValueArray& destination, const ValueArrayMask& mask)
        {
            CopyListWhere<kWhere>(source.m_PositionValues.Get(), destination.m_PositionValues.Get(), mask.m_PositionValues.Get(),
                                  ValueMin(source.m_PositionCount, destination.m_PositionCount, mask.m_PositionCount));
            CopyListWhere<kWhere>(source.m_QuaternionValues.Get(), destination.m_QuaternionValues.Get(), mask.m_QuaternionValues.Get(),
                                  ValueMin(source.m_QuaternionCount, destination.m_QuaternionCount, mask.m_QuaternionCount));
            CopyListWhere<kWhere>(source.m_ScaleValues.Get(), destination.m_ScaleValues.Get(), mask.m_ScaleValues.Get(),
                                  ValueMin(source.m_ScaleCount, destination.m_ScaleCount, mask.m_ScaleCount));
            CopyListWhere<kWhere>(source.m_FloatValues.Get(), destination.m_FloatValues.Get(), mask.m_FloatValues.Get(),
                                  ValueMin(source.m_FloatCount, destination.m_FloatCount, mask.m_FloatCount));
            CopyListWhere<kWhere>(source.m_IntValues.Get(), destination.m_IntValues.Get(), mask.m_IntValues.Get(),
                                  ValueMin(source.m_IntCount, destination.m_IntCount, mask.m_IntCount));
        }
    }

    void CopyMaskedValues(const ValueArray& source, ValueArray& destination, const ValueArrayMask& mask)
    {
        CopyValuesWhere<CopyWhere::kMasked>(source, destination, mask);
    }

    void CopyUnmaskedValues(const ValueArray& source, ValueArray& destination, const ValueArrayMask& mask)
    {
        CopyValuesWhere<CopyWhere::kUnmasked>(source, destination, mask);
    }

    // `map` has one element per destination entry: the source entry to read, or a negative number
    // for none. Several destination entries may name the same source entry. The entries give the
    // type and slot, so the two arrays can be laid out quite differently.
    void PullValuesByBinding(const ValueArrayConstant& sourceConstant, const ValueArray& source,
                             const ValueArrayConstant& destinationConstant, ValueArray& destination, const int32_t* map)
    {
        const ValueConstant* from = sourceConstant.m_ValueArray.Get();
        const ValueConstant* to = destinationConstant.m_ValueArray.Get();
        for (int32_t i = 0; i < (int32_t)destinationConstant.m_Count; ++i)
        {
            const int32_t s = map[i];
            // The sign is tested before the cast, since -1 would turn into a huge unsigned number.
            // An entry number past the source's end is skipped just like an unbound one.
            if (s >= 0 && (uint32_t)s < sourceConstant.m_Count)
                CopyBoundEntry(from[s], source, to[i], destination);
        }
    }

    // The reverse of PullValuesByBinding: here `map` has one element per source entry and names
    // the destination entry to write. Entries are taken in order, so when two name the same
    // destination the later one wins.
    void PushValuesByBinding(const ValueArrayConstant& sourceConstant, const ValueArray& source,
                             const ValueArrayConstant& destinationConstant, ValueArray& destination, const int32_t* map)
    {
        const ValueConstant* from = sourceConstant.m_ValueArray.Get();
        const ValueConstant* to = destinationConstant.m_ValueArray.Get();
        for (uint32_t i = 0; i < sourceConstant.m_Count; ++i)
        {
            const int32_t d = map[i];
            if (d >= 0 && (uint32_t)d < destinationConstant.m_Count)
                CopyBoundEntry(from[i], source, to[d], destination);
        }
    }

    // [SECTION] Mixing
    namespace
    {
        template<bool rotations>
        void AccumulateValueVectors(float4* sum, float* weights, uint8_t* written, const float4* input, const uint8_t* inputMask,
                                    uint32_t count, float weight)
        {
            using namespace math;
            // The mask, not the weight, decides whether an input counts. An input of weight 0
            // whose flag is set still resets the slot and marks it as written, and the finishing
            // step then fills it from the defaults.
            const v4 w = Splat(weight);
            for (uint32_t i = 0; i < count; ++i)
            {
                if (!inputMask[i])
                    continue;
                // The first input to reach a slot discards what an earlier mix left there. So
                // neither `sum` nor `weights` has to be cleared beforehand, but `written` does.
                if (!written[i])
                {
                    weights[i] = 0.0f;
                    sum[i] = float4(0.0f, 0.0f, 0.0f, 0.0f);
                    written[i] = 1;
                }
                weights[i] += weight;
                const v4 s = Load(sum[i]);
                // A quaternion and its negative are the same rotation, yet added together they
                // cancel. Each input is therefore turned to the running sum's side before it is
                // added.
                const v4 in = rotations ? TowardsHemisphere(Load(input[i]), s) : Load(input[i]);
                Store(sum[i], Add(s, Mul(w, in)));
            }
        }

        template<bool rotations>
        void FinishValueVectors(float4* sum, const float* weights, const uint8_t* written, const float4* defaults,
                                uint32_t defaultsCount, uint32_t count)
        {
            using namespace math;
            for (uint32_t i = 0; i < count; ++i)
            {
                // A slot no input reached is skipped entirely: it gets no default and keeps its
                // old contents, and its clear flag tells the caller so.
                if (!written[i])
                    continue;
                v4 s = Load(sum[i]);
                // Weights 0.25 and 0.5 on the values 4 and 8 leave a sum of 5 and a weight of
                // 0.75. A default of 2 adds the missing 0.25 * 2, which gives 5.5. A total above 1
                // is not scaled back, and slots past the end of the defaults keep their short sum.
                if (i < defaultsCount && weights[i] < 1.0f)
                {
                    const v4 d = rotations ? TowardsHemisphere(Load(defaults[i]), s) : Load(defaults[i]);
                    s = Add(s, Mul(Splat(1.0f - weights[i]), d));
                }
                // A weighted sum of unit quaternions is in general not of unit length, so
                // rotations are normalised even when no default was added.
                if (rotations)
                    s = QuatNormalize(s);
                Store(sum[i], s);
            }
        }

        // The float list's part of AccumulateWeightedValues. Selects rather than branches, so
        // that the loop is vectorised (the file is compiled for it); an element not yet written
        // starts from 0.
        void AccumulateFloatValues(float* floatSum, float* floatWeights, uint8_t* floatWritten, const float* floatInput,
                                   const uint8_t* floatMask, uint32_t floats, float weight)
        {
            for (uint32_t i = 0; i < floats; ++i)
            {
                const float oldWeight = floatWeights[i], oldSum = floatSum[i], value = floatInput[i];
                const uint8_t oldWritten = floatWritten[i];
                const bool take = floatMask[i] != 0, had = oldWritten != 0;
                // A slot not yet written counts its stored weight and sum as 0. This takes the
                // place of the reset branch in AccumulateValueVectors.
                const float newWeight = (had ? oldWeight : 0.0f) + weight;
                const float newSum = (had ? oldSum : 0.0f) + weight * value;
                // Slots the mask leaves out get their own old numbers back, so the loop can store
                // on each pass without changing them.
                floatWeights[i] = take ? newWeight : oldWeight;
                floatSum[i] = take ? newSum : oldSum;
                floatWritten[i] = (uint8_t)(oldWritten | (uint8_t)take);  // flags are 0 or 1
            }
        }

        void AccumulateIntValues(int32_t* intSum, float* intWeights, uint8_t* intWritten, const int32_t* intInput,
                                 const uint8_t* intMask, uint32_t ints, float weight)
        {
            for (uint32_t i = 0; i < ints; ++i)
            {
                if (!intMask[i])
                    continue;
                if (!intWritten[i])
                {
                    // Ints are not averaged: the input with the greatest weight gives its value,
                    // and the weight list holds that greatest weight instead of a sum. Starting
                    // from -1 lets an input of weight 0 still win the slot.
                    intWeights[i] = -1.0f;
                    intSum[i] = 0;
                    intWritten[i] = 1;
                }
                // The comparison is strict, so the earlier of two equal weights stays. Inputs of 7
                // at 0.2, 3 at 0.5 and 9 at 0.5 leave the slot at 3.
                if (intWeights[i] < weight)
                {
                    intWeights[i] = weight;
                    intSum[i] = intInput[i];
                }
            }
        }

        void FinishFloatValues(float* floatSum, const uint8_t* floatWritten, const float* floatWeights,
                               const float* floatDefaults, uint32_t n)
        {
            for (uint32_t i = 0; i < n; ++i)
            {
                const float oldSum = floatSum[i], weightSum = floatWeights[i], value = floatDefaults[i];
                // The single & evaluates both tests without a branch. A weight sum that is NaN
                // compares false, so the sum is left as it is.
                const bool fill = (floatWritten[i] != 0) & (weightSum < 1.0f);
                const float filled = oldSum + (1.0f - weightSum) * value;
                floatSum[i] = fill ? filled : oldSum;
            }
        }

        uint32_t AccumulateCount(uint32_t sum, uint32_t input, uint32_t weights, uint32_t written, uint32_t inputMask)
        {
            // The accumulating loops use one index for all five lists, so the shortest of them
            // sets the limit.
            return ValueMin(ValueMin(sum, input), weights, ValueMin(written, inputMask));
        }
    }

    // Works as one step of a sequence: clear `written`, call this once per input, then call
    // FinishWeightedValues once. `weights` and `written` carry the running state between the
    // calls, so the same two objects have to be passed throughout. The order of the inputs matters
    // for equal int weights and for the side rotations are turned to.
    void AccumulateWeightedValues(ValueArray& sum, ValueArrayWeights& weights, ValueArrayMask& written, const ValueArray& input,
                                  const ValueArrayMask& inputMask, float weight)
    {
        AccumulateValueVectors<false>(sum.m_PositionValues.Get(), weights.m_PositionValues.Get(), written.m_PositionValues.Get(),
                          input.m_PositionValues.Get(), inputMask.m_PositionValues.Get(),
                          AccumulateCount(sum.m_PositionCount, input.m_PositionCount, weights.m_PositionCount,
                                          written.m_PositionCount, inputMask.m_PositionCount),
                          weight);
        AccumulateValueVectors<true>(sum.m_QuaternionValues.Get(), weights.m_QuaternionValues.Get(), written.m_QuaternionValues.Get(),
                          input.m_QuaternionValues.Get(), inputMask.m_QuaternionValues.Get(),
                          AccumulateCount(sum.m_QuaternionCount, input.m_QuaternionCount, weights.m_QuaternionCount,
                                          written.m_QuaternionCount, inputMask.m_QuaternionCount),
                          weight);
        AccumulateValueVectors<false>(sum.m_ScaleValues.Get(), weights.m_ScaleValues.Get(), written.m_ScaleValues.Get(),
                          input.m_ScaleValues.Get(), inputMask.m_ScaleValues.Get(),
                          AccumulateCount(sum.m_ScaleCount, input.m_ScaleCount, weights.m_ScaleCount, written.m_ScaleCount,
                                          inputMask.m_ScaleCount),
                          weight);
        AccumulateFloatValues(sum.m_FloatValues.Get(), weights.m_FloatValues.Get(), written.m_FloatValues.Get(),
                              input.m_FloatValues.Get(), inputMask.m_FloatValues.Get(),
                              AccumulateCount(sum.m_FloatCount, input.m_FloatCount, weights.m_FloatCount,
                                              written.m_FloatCount, inputMask.m_FloatCount),
                              weight);
        AccumulateIntValues(sum.m_IntValues.Get(), weights.m_IntValues.Get(), written.m_IntValues.Get(),
                            input.m_IntValues.Get(), inputMask.m_IntValues.Get(),
                            AccumulateCount(sum.m_IntCount, input.m_IntCount, weights.m_IntCount, written.m_IntCount,
                                            inputMask.m_IntCount),
                            weight);
    }

    void FinishWeightedValues(ValueArray& sum, const ValueArrayMask& written, const ValueArrayWeights& weights,
                              const ValueArray* defaults)
    {
        // The vector lists are finished even without defaults, because quaternions still need
        // normalising. Null defaults come with a count of 0, which keeps the null pointer from
        // being read.
        FinishValueVectors<false>(sum.m_PositionValues.Get(), weights.m_PositionValues.Get(), written.m_PositionValues.Get(),
                           defaults != nullptr ? defaults->m_PositionValues.Get() : nullptr,
                           defaults != nullptr ? defaults->m_PositionCount : 0,
                           ValueMin(sum.m_PositionCount, written.m_PositionCount, weights.m_PositionCount));
        FinishValueVectors<true>(sum.m_QuaternionValues.Get(), weights.m_QuaternionValues.Get(), written.m_QuaternionValues.Get(),
                           defaults != nullptr ? defaults->m_QuaternionValues.Get() : nullptr,
                           defaults != nullptr ? defaults->m_QuaternionCount : 0,
                           ValueMin(sum.m_QuaternionCount, written.m_QuaternionCount, weights.m_QuaternionCount));
        FinishValueVectors<false>(sum.m_ScaleValues.Get(), weights.m_ScaleValues.Get(), written.m_ScaleValues.Get(),
                           defaults != nullptr ? defaults->m_ScaleValues.Get() : nullptr,
                           defaults != nullptr ? defaults->m_ScaleCount : 0,
                           ValueMin(sum.m_ScaleCount, written.m_ScaleCount, weights.m_ScaleCount));
        // Without defaults there is nothing to add to the floats. Ints need no finishing in either
        // case, as they were chosen rather than summed.
        if (defaults == nullptr)
            return;
        FinishFloatValues(sum.m_FloatValues.Get(), written.m_FloatValues.Get(), weights.m_FloatValues.Get(),
                          defaults->m_FloatValues.Get(),
                          ValueMin(ValueMin(sum.m_FloatCount, written.m_FloatCount), weights.m_FloatCount, defaults->m_FloatCount));
    }

    namespace
    {
        // Whether every input reaches every slot of one list with its values and its mask, and
        // every flag there is set (flags are 0 or 1; another value only takes the long way).
        bool InputsCoverList(const WeightedInput* inputs, uint32_t inputCount, uint32_t count, uint32_t ValueArray::*valueCount,
                             OffsetPtr<uint8_t> ValueArrayMask::*mask, uint32_t ValueArrayMask::*maskCount)
        {
            // Without this test a mix of no inputs would pass as covered, and slots that nothing
            // had reached would be marked as written.
            if (inputCount == 0)
                return false;
            for (uint32_t k = 0; k < inputCount; ++k)
            {
                // The lengths are checked before the flags are read, so the flag test stays inside
                // each input's mask.
                if (inputs[k].values->*valueCount < count || inputs[k].mask->*maskCount < count)
                    return false;
                if (!EveryFlagSet((inputs[k].mask->*mask).Get(), count))
                    return false;
            }
            return true;
        }

        // A covered list's one weight for all its slots, summed as each slot's would be.
        float CoveredWeight(const WeightedInput* inputs, uint32_t inputCount)
        {
            // Adds from 0 in the order of the inputs, just as a slot's own weight is built up.
            // Rounding is then the same, and both paths agree on whether the total falls short of
            // 1.
            float weight = 0.0f;
            for (uint32_t k = 0; k < inputCount; ++k)
                weight += inputs[k].weight;
            return weight;
        }

        // A covered list of float4s: the inputs summed in order (the first onto 0), the
        // defaults' share added when the weight falls short of 1, rotations normalised.
        template<bool rotations>
        void MixCoveredVectors(float4* sum, uint32_t count, const WeightedInput* inputs, uint32_t inputCount,
                               OffsetPtr<float4> ValueArray::*values, const float4* defaults, uint32_t defaultsCount)
        {
            using namespace math;
            const v4 zero = Splat(0.0f);
            for (uint32_t k = 0; k < inputCount; ++k)
            {
                const v4 w = Splat(inputs[k].weight);
                const float4* in = (inputs[k].values->*values).Get();
                // The first input overwrites `sum` instead of adding to it, so old contents do not
                // matter. For the same reason `sum` must not be the value array of a later input:
                // its values would be gone before they were read.
                if (k == 0)
                    for (uint32_t i = 0; i < count; ++i)
                    {
                        // Turned against zero because AccumulateValueVectors does the same with
                        // the sum it has just reset; both paths then choose the same sign.
                        const v4 value = rotations ? TowardsHemisphere(Load(in[i]), zero) : Load(in[i]);
                        // The addition to zero is not idle: it turns a product of -0.0 into 0.0,
                        // as it does on the per-slot path.
                        Store(sum[i], Add(zero, Mul(w, value)));
                    }
                else
                    for (uint32_t i = 0; i < count; ++i)
                    {
                        const v4 s = Load(sum[i]);
                        const v4 value = rotations ? TowardsHemisphere(Load(in[i]), s) : Load(in[i]);
                        Store(sum[i], Add(s, Mul(w, value)));
                    }
            }
            const float weight = CoveredWeight(inputs, inputCount);
            // One weight serves the whole list, so a single test decides for all its slots. A
            // total of 0.75 adds a quarter of each default; a total of 1 or more adds none.
            if (defaults != nullptr && weight < 1.0f)
            {
                const v4 rest = Splat(1.0f - weight);
                // Slots past the end of the defaults keep their short sum, as in
                // FinishValueVectors.
                const uint32_t filled = ValueMin(count, defaultsCount);
                for (uint32_t i = 0; i < filled; ++i)
                {
                    const v4 s = Load(sum[i]);
                    const v4 d = rotations ? TowardsHemisphere(Load(defaults[i]), s) : Load(defaults[i]);
                    Store(sum[i], Add(s, Mul(rest, d)));
                }
            }
            // Normalising has to come last, since the defaults' share is part of the sum. Six
            // rotations go as one group of four and two single ones.
            if (rotations)
            {
                uint32_t i = 0;
                for (; i + 4 <= count; i += 4)
                {
                    v4 a = Load(sum[i]), b = Load(sum[i + 1]), c = Load(sum[i + 2]), d = Load(sum[i + 3]);
                    QuatNormalize4(a, b, c, d);
                    Store(sum[i], a);
                    Store(sum[i + 1], b);
                    Store(sum[i + 2], c);
                    Store(sum[i + 3], d);
                }
                for (; i < count; ++i)
                    Store(sum[i], QuatNormalize(Load(sum[i])));
            }
        }

        void MixCoveredFloats(float* sum, uint32_t count, const WeightedInput* inputs, uint32_t inputCount,
                              const float* defaults, uint32_t defaultsCount)
        {
            for (uint32_t k = 0; k < inputCount; ++k)
            {
                const float w = inputs[k].weight;
                const float* in = inputs[k].values->m_FloatValues.Get();
                // The first input sets the slot, with 0.0f added so that a product of -0.0 ends as
                // 0.0, like a slot that AccumulateFloatValues starts from 0.
                if (k == 0)
                    for (uint32_t i = 0; i < count; ++i)
                        sum[i] = 0.0f + w * in[i];
                else
                    for (uint32_t i = 0; i < count; ++i)
                        sum[i] = sum[i] + w * in[i];
            }
            const float weight = CoveredWeight(inputs, inputCount);
            // Written as a negated comparison so that a NaN weight also returns here, in line with
            // FinishFloatValues, which adds no default in that case.
            if (defaults == nullptr || !(weight < 1.0f))
                return;
            const float rest = 1.0f - weight;
            const uint32_t filled = ValueMin(count, defaultsCount);
            for (uint32_t i = 0; i < filled; ++i)
                sum[i] = sum[i] + rest * defaults[i];
        }

        // Every slot takes the heaviest input's value (the earlier of equal weights).
        void MixCoveredInts(int32_t* sum, uint32_t count, const WeightedInput* inputs, uint32_t inputCount)
        {
            // An empty list may have a null pointer, which must not reach memcpy or memset.
            if (count == 0)
                return;
            // Follows the rules of AccumulateIntValues, with the same start of -1 and the same
            // strict comparison. One choice can serve the whole list because each input reaches
            // each slot. Weights 0.3, 0.6 and 0.6 choose the second input.
            float heaviest = -1.0f;
            const ValueArray* chosen = nullptr;
            for (uint32_t k = 0; k < inputCount; ++k)
                if (heaviest < inputs[k].weight)
                {
                    heaviest = inputs[k].weight;
                    chosen = inputs[k].values;
                }
            if (chosen != nullptr)
                memcpy(sum, chosen->m_IntValues.Get(), count * sizeof(int32_t));
            else
                memset(sum, 0, count * sizeof(int32_t));  // every weight NaN: as a reset slot
        }

        void MarkWritten(uint8_t* written, uint32_t count)
        {
            if (count != 0)
                memset(written, 1, count);
        }
    }

    bool MixWeightedValues(ValueArray& sum, ValueArrayMask& written, const WeightedInput* inputs, uint32_t inputCount,
                           const ValueArray* defaults, memory::Allocator& scratch)
    {
        // Cleared before anything can fail: after a false return no slot is flagged and `sum`
        // still has its earlier contents.
        ClearMask(written);
        // A null input list counts as no inputs. The call then returns true with no flag set and
        // `sum` untouched; the defaults are not copied in, so the caller has to go by `written`.
        if (inputs == nullptr)
            inputCount = 0;

        // Positions, quaternions, scales, floats and ints, each summed straight when covered.
        struct MixedList
        {
            // The slots that both `sum` and `written` have, which is the range a mix may write.
            uint32_t count;
            uint8_t* written;
            // Pointers to members let one loop test all five lists: each row names the fields to
            // read in whichever input is at hand.
            uint32_t ValueArray::*valueCount;
            OffsetPtr<uint8_t> ValueArrayMask::*mask;
            uint32_t ValueArrayMask::*maskCount;
            // Whether the whole-list loops may be used. It is decided per list, so one partly
            // masked float list does not slow down the rotations.
            bool covered;
        };
        // The rows have to stay in the order of the kMix constants below, which index them.
        MixedList lists[] = {
            {ValueMin(sum.m_PositionCount, written.m_PositionCount), written.m_PositionValues.Get(), &ValueArray::m_PositionCount,
             &ValueArrayMask::m_PositionValues, &ValueArrayMask::m_PositionCount, false},
            {ValueMin(sum.m_QuaternionCount, written.m_QuaternionCount), written.m_QuaternionValues.Get(),
             &ValueArray::m_QuaternionCount, &ValueArrayMask::m_QuaternionValues, &ValueArrayMask::m_QuaternionCount, false},
            {ValueMin(sum.m_ScaleCount, written.m_ScaleCount), written.m_ScaleValues.Get(), &ValueArray::m_ScaleCount,
             &ValueArrayMask::m_ScaleValues, &ValueArrayMask::m_ScaleCount, false},
            {ValueMin(sum.m_FloatCount, written.m_FloatCount), written.m_FloatValues.Get(), &ValueArray::m_FloatCount,
             &ValueArrayMask::m_FloatValues, &ValueArrayMask::m_FloatCount, false},
            {ValueMin(sum.m_IntCount, written.m_IntCount), written.m_IntValues.Get(), &ValueArray::m_IntCount,
             &ValueArrayMask::m_IntValues, &ValueArrayMask::m_IntCount, false},
        };
        enum : uint32_t { kMixPositions, kMixQuaternions, kMixScales, kMixFloats, kMixInts };
        bool everyCovered = true;
        for (MixedList& list : lists)
        {
            list.covered = InputsCoverList(inputs, inputCount, list.count, list.valueCount, list.mask, list.maskCount);
            // A list without slots and a call without inputs need no running weights, so neither
            // causes an allocation.
            everyCovered &= list.covered || list.count == 0 || inputCount == 0;
        }
        // Running weights per slot only for the lists some input leaves partly unmasked.
        ValueArrayWeights* weights = nullptr;
        if (!everyCovered)
        {
            // Sized from `sum`, so each weight list is at least as long as the range mixed. All
            // five lists get storage even when just one is uncovered. Bools are left out, as
            // weights hold none.
            ValueArrayCounts counts;
            counts.position = sum.m_PositionCount;
            counts.quaternion = sum.m_QuaternionCount;
            counts.scale = sum.m_ScaleCount;
            counts.floats = sum.m_FloatCount;
            counts.ints = sum.m_IntCount;
            weights = CreateValueArrayWeights(counts, scratch);
            if (weights == nullptr)
                return false;  // nothing written
        }

        // The three tables below and this one are indexed by the kMix constants, so each has
        // positions, quaternions and scales in that order. Null defaults are paired with counts of
        // 0.
        const float4* vectorDefaults[3] = {defaults != nullptr ? defaults->m_PositionValues.Get() : nullptr,
                                           defaults != nullptr ? defaults->m_QuaternionValues.Get() : nullptr,
                                           defaults != nullptr ? defaults->m_ScaleValues.Get() : nullptr};
        const uint32_t vectorDefaultsCounts[3] = {defaults != nullptr ? defaults->m_PositionCount : 0,
                                                  defaults != nullptr ? defaults->m_QuaternionCount : 0,
                                                  defaults != nullptr ? defaults->m_ScaleCount : 0};
        float4* const vectorSums[3] = {sum.m_PositionValues.Get(), sum.m_QuaternionValues.Get(), sum.m_ScaleValues.Get()};
        OffsetPtr<float4> ValueArray::*const vectorValues[3] = {&ValueArray::m_PositionValues, &ValueArray::m_QuaternionValues,
                                                                 &ValueArray::m_ScaleValues};
        // Relies on positions, quaternions and scales being the first three kMix constants,
        // without a gap.
        for (uint32_t v = kMixPositions; v <= kMixScales; ++v)
        {
            const MixedList& list = lists[v];
            const bool rotations = v == kMixQuaternions;
            if (list.covered)
            {
                if (rotations)
                    MixCoveredVectors<true>(vectorSums[v], list.count, inputs, inputCount, vectorValues[v], vectorDefaults[v],
                                            vectorDefaultsCounts[v]);
                else
                    MixCoveredVectors<false>(vectorSums[v], list.count, inputs, inputCount, vectorValues[v], vectorDefaults[v],
                                             vectorDefaultsCounts[v]);
                // Coverage means each slot has received a value, so the flags can be set in one
                // go. On the other path the accumulating loop sets them one by one.
                MarkWritten(list.written, list.count);
                continue;
            }
            if (weights == nullptr)
                continue;  // an empty list, or no inputs
            float* const vectorWeights[3] = {weights->m_PositionValues.Get(), weights->m_QuaternionValues.Get(),
                                             weights->m_ScaleValues.Get()};
            // Inputs are added in their given order and may each be of a different length. The
            // finishing step comes after the last of them, because it needs the complete weight of
            // each slot.
            for (uint32_t k = 0; k < inputCount; ++k)
            {
                const ValueArray& input = *inputs[k].values;
                const ValueArrayMask& inputMask = *inputs[k].mask;
                // Limited per input: a short input adds to the slots it has, and the remaining
                // slots still take the others.
                const uint32_t count = ValueMin(list.count, ValueMin(input.*list.valueCount, inputMask.*list.maskCount));
                if (rotations)
                    AccumulateValueVectors<true>(vectorSums[v], vectorWeights[v], list.written, (input.*vectorValues[v]).Get(),
                                                 (inputMask.*list.mask).Get(), count, inputs[k].weight);
                else
                    AccumulateValueVectors<false>(vectorSums[v], vectorWeights[v], list.written, (input.*vectorValues[v]).Get(),
                                                  (inputMask.*list.mask).Get(), count, inputs[k].weight);
            }
            if (rotations)
                FinishValueVectors<true>(vectorSums[v], vectorWeights[v], list.written, vectorDefaults[v], vectorDefaultsCounts[v],
                                         list.count);
            else
                FinishValueVectors<false>(vectorSums[v], vectorWeights[v], list.written, vectorDefaults[v],
                                          vectorDefaultsCounts[v], list.count);
        }

        const MixedList& floatList = lists[kMixFloats];
        const float* floatDefaults = defaults != nullptr ? defaults->m_FloatValues.Get() : nullptr;
        const uint32_t floatDefaultsCount = defaults != nullptr ? defaults->m_FloatCount : 0;
        if (floatList.covered)
        {
            MixCoveredFloats(sum.m_FloatValues.Get(), floatList.count, inputs, inputCount, floatDefaults, floatDefaultsCount);
            MarkWritten(floatList.written, floatList.count);
        }
        else if (weights != nullptr)
        {
            for (uint32_t k = 0; k < inputCount; ++k)
                AccumulateFloatValues(sum.m_FloatValues.Get(), weights->m_FloatValues.Get(), floatList.written,
                                      inputs[k].values->m_FloatValues.Get(), inputs[k].mask->m_FloatValues.Get(),
                                      ValueMin(floatList.count,
                                               ValueMin(inputs[k].values->m_FloatCount, inputs[k].mask->m_FloatCount)),
                                      inputs[k].weight);
            // FinishFloatValues reads a default for each slot it visits, needed or not, so its
            // count is also cut to the length of the defaults.
            if (defaults != nullptr)
                FinishFloatValues(sum.m_FloatValues.Get(), floatList.written, weights->m_FloatValues.Get(), floatDefaults,
                                  ValueMin(floatList.count, floatDefaultsCount));
        }

        // Ints take no defaults on either path: a slot is given the heaviest input's value whole,
        // even when the weights add up to less than 1.
        const MixedList& intList = lists[kMixInts];
        if (intList.covered)
        {
            MixCoveredInts(sum.m_IntValues.Get(), intList.count, inputs, inputCount);
            MarkWritten(intList.written, intList.count);
        }
        else if (weights != nullptr)
            for (uint32_t k = 0; k < inputCount; ++k)
                AccumulateIntValues(sum.m_IntValues.Get(), weights->m_IntValues.Get(), intList.written,
                                    inputs[k].values->m_IntValues.Get(), inputs[k].mask->m_IntValues.Get(),
                                    ValueMin(intList.count, ValueMin(inputs[k].values->m_IntCount, inputs[k].mask->m_IntCount)),
                                    inputs[k].weight);
        // The weights are null when no list needed them, which DestroyValueArrayWeights accepts.
        // They go back to the same allocator they came from.
        DestroyValueArrayWeights(weights, scratch);
        return true;
    }

    // [SECTION] Layers
    namespace
    {
        // How a layer's value meets the one below it: added on top, moved part of the way towards,
        // or put in its place.
        enum class VectorBlend { kAdditive, kPartial, kReplace };

        // One loop per kind of blend: the kind is the same for every element of a layer. A
        // covered layer (every mask flag set, no slot pending) blends every slot over the
        // output, without testing a flag.
        template<bool rotations, VectorBlend kBlend, bool kCovered>
        void BlendValueVectorsAs(const float4* defaults, const float4* layer, const uint8_t* layerMask, float4* output,
                                 uint8_t* pending, uint32_t count, float weight)
        {
            using namespace math;
            const v4 w = Splat(weight);
            // This loop tests no mask and updates no pending flag, because a covered run has every
            // mask flag set and no slot pending.
            if constexpr (kCovered && rotations && kBlend == VectorBlend::kPartial)
            {
                // Every slot is normalised: four at a time share the divider's work.
                auto blend = [&](uint32_t i) {
                    // Moves from the output towards the layer by the weight and leaves normalising
                    // to the caller. The layer's rotation is first turned to the side of the
                    // output's, since otherwise the straight blend between two opposite signs
                    // could pass close to zero.
                    const v4 base = Load(output[i]);
                    return Add(base, Mul(w, Sub(TowardsHemisphere(Load(layer[i]), base), base)));
                };
                uint32_t i = 0;
                for (; i + 4 <= count; i += 4)
                {
                    v4 a = blend(i), b = blend(i + 1), c = blend(i + 2), d = blend(i + 3);
                    QuatNormalize4(a, b, c, d);
                    Store(output[i], a);
                    Store(output[i + 1], b);
                    Store(output[i + 2], c);
                    Store(output[i + 3], d);
                }
                // Takes what the groups of four leave over: of 6 rotations, slots 4 and 5.
                for (; i < count; ++i)
                    Store(output[i], QuatNormalize(blend(i)));
                return;
            }
            for (uint32_t i = 0; i < count; ++i)
            {
                if (!kCovered && !layerMask[i])
                    continue;
                const v4 value = Load(layer[i]);
                v4 result;
                // Replacing needs neither the output so far nor the default, so a pending slot is
                // no special case here.
                if constexpr (kBlend == VectorBlend::kReplace)
                    result = value;
                else
                {
                    // A pending slot has no result yet, so its blend starts from the default
                    // instead of the output. With a base of 2, a layer value of 6 and a weight of
                    // 0.25, a partial blend gives 2 + 0.25 * 4 = 3.
                    const v4 base = kCovered ? Load(output[i]) : Load(pending[i] ? defaults[i] : output[i]);
                    // An additive rotation is a delta applied on the right of the base, which fits
                    // the form SubtractReferenceValues gives it. The weight scales the delta
                    // alone: a position delta of 4 at weight 0.5 over a base of 10 gives 12.
                    if constexpr (kBlend == VectorBlend::kAdditive)
                        result = rotations ? QuatMul(base, WeightedRotation(value, weight)) : Add(Mul(w, value), base);
                    else if constexpr (rotations)
                        result = QuatNormalize(Add(base, Mul(w, Sub(TowardsHemisphere(value, base), base))));
                    else
                        result = Add(base, Mul(w, Sub(value, base)));
                }
                Store(output[i], result);
                // The slot now holds a result, so the next layer has to blend over it and not over
                // the default. A covered run had no flag left to clear.
                if (!kCovered)
                    pending[i] = 0;
            }
        }

        template<bool rotations, bool kCovered>
        void BlendValueVectorsOfKind(const float4* defaults, const float4* layer, const uint8_t* layerMask, bool additive,
                                     float4* output, uint8_t* pending, uint32_t count, float weight)
        {
            // Additive is tested first, so an additive layer of weight 1 is still added and does
            // not replace the output. For other layers a weight of 1 or more takes the layer's
            // value as it is, and a weight above 1 does not overshoot it.
            if (additive)
                BlendValueVectorsAs<rotations, VectorBlend::kAdditive, kCovered>(defaults, layer, layerMask, output, pending,
                                                                                  count, weight);
            else if (weight < 1.0f)
                BlendValueVectorsAs<rotations, VectorBlend::kPartial, kCovered>(defaults, layer, layerMask, output, pending,
                                                                                 count, weight);
            else
                BlendValueVectorsAs<rotations, VectorBlend::kReplace, kCovered>(defaults, layer, layerMask, output, pending,
                                                                                 count, weight);
        }

        template<bool rotations>
        void BlendValueVectorLayer(const float4* defaults, const float4* layer, const uint8_t* layerMask, bool additive,
                                   float4* output, uint8_t* pending, uint32_t count, float weight)
        {
            // A single unset mask flag or pending slot sends the whole list to the per-slot loop.
            // An empty list passes both tests and then loops over nothing.
            if (EveryFlagSet(layerMask, count) && NoFlagSet(pending, count))
                BlendValueVectorsOfKind<rotations, true>(defaults, layer, layerMask, additive, output, pending, count, weight);
            else
                BlendValueVectorsOfKind<rotations, false>(defaults, layer, layerMask, additive, output, pending, count, weight);
        }
    }

    namespace
    {
        // The lists of one float blend, each with at least `count` elements.
        struct FloatLayerLists
        {
            const uint8_t* mask;
            // Nonzero while a slot has no result yet. It is read to choose the base and cleared
            // once the slot is written.
            uint8_t* pending;
            const float* defaults;
            const float* layer;
            // Holds the result of the layers blended so far and is updated in place.
            float* output;
            uint32_t count;
        };
        enum class FloatBlend { kAdditive, kPartial, kReplace };

        // One loop per kind of blend, with selects, so that each is vectorised.
        template<FloatBlend kBlend>
        void BlendFloatLayer(const FloatLayerLists& lists, float weight)
        {
            const uint8_t* mask = lists.mask;
            uint8_t* pending = lists.pending;
            const float* defaults = lists.defaults;
            const float* layer = lists.layer;
            float* output = lists.output;
            for (uint32_t i = 0; i < lists.count; ++i)
            {
                // The default is read for each slot, pending or not, so the defaults have to be
                // `count` long even when no slot is pending.
                const float oldOutput = output[i], fallback = defaults[i], value = layer[i];
                const uint8_t oldPending = pending[i];
                const bool take = mask[i] != 0;
                const float base = oldPending != 0 ? fallback : oldOutput;
                // With a layer value of 8, a base of 4 and a weight of 0.25, additive gives 8 *
                // 0.25 + 4 = 6, partial gives 2 + 3 = 5, and replace gives 8.
                float blended;
                if constexpr (kBlend == FloatBlend::kAdditive)
                    blended = value * weight + base;
                else if constexpr (kBlend == FloatBlend::kPartial)
                    blended = value * weight + (1.0f - weight) * base;
                else
                    blended = value;
                output[i] = take ? blended : oldOutput;
                // `!take` is 1 for a slot left alone, which keeps a pending flag of 0 or 1, and 0
                // for a slot just written, which clears it.
                pending[i] = (uint8_t)(oldPending & (uint8_t)!take);
            }
        }
    }

    // Called once per layer, in order, with the same `output` and `pending`, because each layer
    // uses the result of the ones before it as its base. Flags still set after the last layer mark
    // slots that no layer wrote. Bools in the output are not changed.
    void BlendLayerValues(const ValueArray& defaults, const ValueArray& layer, const ValueArrayMask& layerMask, bool additive,
                          ValueArray& output, ValueArrayMask& pending, float weight)
    {
        BlendValueVectorLayer<false>(defaults.m_PositionValues.Get(), layer.m_PositionValues.Get(), layerMask.m_PositionValues.Get(),
                         additive, output.m_PositionValues.Get(), pending.m_PositionValues.Get(),
                         ValueMin(ValueMin(defaults.m_PositionCount, layer.m_PositionCount), layerMask.m_PositionCount,
                                  ValueMin(output.m_PositionCount, pending.m_PositionCount)),
                         weight);
        BlendValueVectorLayer<true>(defaults.m_QuaternionValues.Get(), layer.m_QuaternionValues.Get(), layerMask.m_QuaternionValues.Get(),
                         additive, output.m_QuaternionValues.Get(), pending.m_QuaternionValues.Get(),
                         ValueMin(ValueMin(defaults.m_QuaternionCount, layer.m_QuaternionCount), layerMask.m_QuaternionCount,
                                  ValueMin(output.m_QuaternionCount, pending.m_QuaternionCount)),
                         weight);
        BlendValueVectorLayer<false>(defaults.m_ScaleValues.Get(), layer.m_ScaleValues.Get(), layerMask.m_ScaleValues.Get(), additive,
                         output.m_ScaleValues.Get(), pending.m_ScaleValues.Get(),
                         ValueMin(ValueMin(defaults.m_ScaleCount, layer.m_ScaleCount), layerMask.m_ScaleCount,
                                  ValueMin(output.m_ScaleCount, pending.m_ScaleCount)),
                         weight);

        // The shortest of the five float lists sets the range; slots beyond it keep both their
        // output and their pending flag.
        const uint32_t floats = ValueMin(ValueMin(defaults.m_FloatCount, layer.m_FloatCount), layerMask.m_FloatCount,
                                         ValueMin(output.m_FloatCount, pending.m_FloatCount));
        const FloatLayerLists lists{layerMask.m_FloatValues.Get(), pending.m_FloatValues.Get(), defaults.m_FloatValues.Get(),
                                    layer.m_FloatValues.Get(), output.m_FloatValues.Get(), floats};
        if (additive)
            BlendFloatLayer<FloatBlend::kAdditive>(lists, weight);
        else if (weight < 1.0f)
            BlendFloatLayer<FloatBlend::kPartial>(lists, weight);
        else
            BlendFloatLayer<FloatBlend::kReplace>(lists, weight);

        const uint32_t ints = ValueMin(ValueMin(defaults.m_IntCount, layer.m_IntCount), layerMask.m_IntCount,
                                       ValueMin(output.m_IntCount, pending.m_IntCount));
        const uint8_t* intMask = layerMask.m_IntValues.Get();
        uint8_t* intPending = pending.m_IntValues.Get();
        const int32_t* intDefaults = defaults.m_IntValues.Get();
        const int32_t* intLayer = layer.m_IntValues.Get();
        int32_t* intOutput = output.m_IntValues.Get();
        for (uint32_t i = 0; i < ints; ++i)
        {
            if (!intMask[i])
                continue;
            // The base is worked out before the weight is looked at, because it is also what gets
            // stored when the layer loses.
            const int32_t base = intPending[i] ? intDefaults[i] : intOutput[i];
            // An int cannot be blended in part, so the layer wins above 0.5 and the base stays at
            // 0.5 or below. Additive layers follow the same rule: their ints replace and are not
            // added.
            intOutput[i] = weight > 0.5f ? intLayer[i] : base;
            // Cleared even when the layer's value was not taken, because the output now holds the
            // default that stood in for it.
            intPending[i] = 0;
        }
    }

    // [SECTION] Additive references
    void SubtractReferenceValues(const ValueArray& reference, ValueArray& values, const ValueArrayMask& mask)
    {
        using namespace math;
        // Turns values in place into offsets from the reference, the form additive blending adds
        // back. A position of 5 over a reference of 3 becomes 2, which over a base of 10 at full
        // weight gives 12. Masked-out slots stay absolute, and ints are not changed.
        uint32_t n = ValueMin(reference.m_PositionCount, values.m_PositionCount, mask.m_PositionCount);
        for (uint32_t i = 0; i < n; ++i)
            if (mask.m_PositionValues[i])
                Store(values.m_PositionValues[i], Sub(Load(values.m_PositionValues[i]), Load(reference.m_PositionValues[i])));
        // The conjugate of a unit quaternion is its inverse, so conj(reference) * value is the
        // turn from the reference to the value, and reference * delta gives the value back. The
        // order matters, since rotations do not commute and the additive blend applies the delta
        // on the right.
        n = ValueMin(reference.m_QuaternionCount, values.m_QuaternionCount, mask.m_QuaternionCount);
        for (uint32_t i = 0; i < n; ++i)
            if (mask.m_QuaternionValues[i])
                Store(values.m_QuaternionValues[i],
                      QuatNormalize(QuatMul(QuatConj(Load(reference.m_QuaternionValues[i])), Load(values.m_QuaternionValues[i]))));
        // Scales are kept as differences, not ratios: 1.5 over a reference of 1 leaves 0.5, which
        // the additive blend adds to the base.
        n = ValueMin(reference.m_ScaleCount, values.m_ScaleCount, mask.m_ScaleCount);
        for (uint32_t i = 0; i < n; ++i)
            if (mask.m_ScaleValues[i])
                Store(values.m_ScaleValues[i], Sub(Load(values.m_ScaleValues[i]), Load(reference.m_ScaleValues[i])));
        n = ValueMin(reference.m_FloatCount, values.m_FloatCount, mask.m_FloatCount);
        for (uint32_t i = 0; i < n; ++i)
            if (mask.m_FloatValues[i])
                values.m_FloatValues[i] -= reference.m_FloatValues[i];
    }

    // Adds `weight` times the step from `b` to `a` onto the destination. For a = 5, b = 3, a
    // weight of 0.5 and a destination of 10 the result is 11. The destination is both read and
    // written, so repeated calls add up. Ints and bools are left alone.
    void AddWeightedValueDelta(const ValueArray& a, const ValueArray& b, ValueArray& destination, const ValueArrayMask& mask,
                               float weight)
    {
        using namespace math;
        const v4 w = Splat(weight);
        // The shortest of all four lists sets the range. `n` is worked out again before each loop,
        // because the lists of one array differ in length.
        uint32_t n = ValueMin(ValueMin(a.m_PositionCount, b.m_PositionCount), destination.m_PositionCount, mask.m_PositionCount);
        for (uint32_t i = 0; i < n; ++i)
            if (mask.m_PositionValues[i])
                Store(destination.m_PositionValues[i],
                      Add(Load(destination.m_PositionValues[i]),
                          Mul(w, Sub(Load(a.m_PositionValues[i]), Load(b.m_PositionValues[i])))));
        n = ValueMin(ValueMin(a.m_QuaternionCount, b.m_QuaternionCount), destination.m_QuaternionCount, mask.m_QuaternionCount);
        for (uint32_t i = 0; i < n; ++i)
        {
            if (!mask.m_QuaternionValues[i])
                continue;
            // The turn from `b` to `a`, built in the same order as in SubtractReferenceValues. It
            // is weighted before it is applied on the right of the destination, and the product is
            // normalised so that its length does not drift when calls are repeated.
            const v4 delta = QuatMul(QuatConj(Load(b.m_QuaternionValues[i])), Load(a.m_QuaternionValues[i]));
            Store(destination.m_QuaternionValues[i],
                  QuatNormalize(QuatMul(Load(destination.m_QuaternionValues[i]), WeightedRotation(delta, weight))));
        }
        n = ValueMin(ValueMin(a.m_ScaleCount, b.m_ScaleCount), destination.m_ScaleCount, mask.m_ScaleCount);
        for (uint32_t i = 0; i < n; ++i)
            if (mask.m_ScaleValues[i])
                Store(destination.m_ScaleValues[i],
                      Add(Load(destination.m_ScaleValues[i]), Mul(w, Sub(Load(a.m_ScaleValues[i]), Load(b.m_ScaleValues[i])))));
        n = ValueMin(ValueMin(a.m_FloatCount, b.m_FloatCount), destination.m_FloatCount, mask.m_FloatCount);
        for (uint32_t i = 0; i < n; ++i)
            if (mask.m_FloatValues[i])
                destination.m_FloatValues[i] += weight * (a.m_FloatValues[i] - b.m_FloatValues[i]);
    }
}

namespace kinetra
{
    template<class TransferFunction>
    void ValueArrayConstant::Transfer(TransferFunction& transfer)
    {
        // The pointer and the count go through together, since the count is the length of the
        // stored array and has to match it.
        TransferConstantArray(transfer, m_ValueArray, m_Count, "m_ValueArray");
    }

    namespace
    {
        // The stored element type differs from the lane type in memory (positions and scales
        // are float4 lanes stored as float3, bools are bytes): the array goes through a link
        // of the stored type and its storage is handed back.
        template<class Stored, class Lane, class TransferFunction>
        void TransferArrayAs(TransferFunction& transfer, OffsetPtr<Lane>& data, uint32_t& count, const char* name)
        {
            // The lists are walked under the other type, so both types need the same size and
            // alignment; otherwise elements after the first would be read from the wrong place.
            static_assert(sizeof(Stored) == sizeof(Lane) && alignof(Stored) == alignof(Lane));
            OffsetPtr<Stored> stored;
            stored.Set(reinterpret_cast<Stored*>(data.Get()));
            TransferConstantArray(transfer, stored, count, name);
            data.Set(reinterpret_cast<Lane*>(stored.Get()));
        }
    }

    template<class TransferFunction>
    void ValueArray::Transfer(TransferFunction& transfer)
    {
        // The calls follow the order of the stored fields. Data read in sequence depends on it, so
        // moving a line changes the stored layout.
        TransferArrayAs<float3>(transfer, m_PositionValues, m_PositionCount, "m_PositionValues");
        TransferConstantArray(transfer, m_QuaternionValues, m_QuaternionCount, "m_QuaternionValues");
        TransferArrayAs<float3>(transfer, m_ScaleValues, m_ScaleCount, "m_ScaleValues");
        TransferConstantArray(transfer, m_FloatValues, m_FloatCount, "m_FloatValues");
        TransferConstantArray(transfer, m_IntValues, m_IntCount, "m_IntValues");
        TransferArrayAs<bool>(transfer, m_BoolValues, m_BoolCount, "m_BoolValues");
        // The bools come last and take one byte each, so their number can leave the data off an
        // alignment boundary; three bools end at an odd offset.
        transfer.Align();
    }
}

// The Transfer bodies are templates defined in this file, so code elsewhere can call them only
// through instantiations made here. A new type with a Transfer body in this file needs its own
// line.
MORVA_EXPORT_TRANSFER_TEMPLATE(kinetra::ValueArrayConstant)
MORVA_EXPORT_TRANSFER_TEMPLATE(kinetra::ValueArray)
