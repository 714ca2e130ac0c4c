#pragma once
// [SECTION] Value arrays: the typed value lists that travel between the evaluation stages.
// A ValueArrayConstant says what each slot means (ValueConstant: identity, type code, index
// in the list its type selects); a ValueArray holds six lists (positions, quaternions,
// scales as float4, floats, ints, bools); a ValueArrayMask one flag per slot of the first
// five lists (bools are never masked); ValueArrayWeights one accumulated weight per slot.
//
// Layouts: a value array is one 64-aligned block: header, positions, quaternions, scales
// (16-aligned), floats, ints, bools; empty lists are null. A mask or weight array is a
// header plus one block of all its lists (mask runs: position, quaternion, scale, float,
// int; weight runs: position, quaternion, scale, float, int, although the header lists int
// before float); every list points at its run, so the first addresses the block.
//
// Mixing: a mixer clears the written mask, calls AccumulateWeightedValues once per input and
// FinishWeightedValues once, or MixWeightedValues once with every input. Quaternions are
// taken towards the running sum (q, or −q when the sign bit of their dot is set) and
// normalised at the end; one whose contributions had no weight at all normalises to the
// identity.
//
// Operations between arrays visit the slots both (or all) of them have. Everything is
// created and freed through a kinetra allocator; destroying null does nothing.
//
// Index: type codes | records | constants | arrays, masks, weights | copies | mixing |
// layers | additive references.

#include <stddef.h>
#include <stdint.h>

#include "Runtime/Animation/Kinetra/OffsetPtr.h"
#include "Runtime/Animation/Kinetra/Vectors.h"

namespace kinetra
{
namespace memory { class Allocator; }

    // [SECTION] Type codes
    enum ValueType : uint32_t
    {
        kValueTypeFloat = 1,
        kValueTypeSlotlessA = 2,  // occupies no slot
        kValueTypeInt = 3,
        kValueTypeBool = 4,
        kValueTypeSlotlessB = 5,  // occupies no slot
        kValueTypePosition = 6,
        kValueTypeQuaternion = 7,
        kValueTypeScale = 8,
        kValueTypeTrigger = 9,    // a bool slot
        kValueTypeUnset = 10,     // a new entry's
    };

    // [SECTION] Records
    struct ValueConstant
    {
        uint32_t m_ID;
        uint32_t m_Type;
        uint32_t m_Index;

        ValueConstant() : m_ID(0), m_Type(kValueTypeUnset), m_Index(0) {}

        static const char* GetTypeString() { return "ValueConstant"; }
        static constexpr bool kMightContainPPtr = false;
        static constexpr bool kStoredAsInMemory = true;
        static constexpr size_t kMinimumByteSize = 12;
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.Transfer(m_ID, "m_ID");
            transfer.Transfer(m_Type, "m_Type");
            transfer.Transfer(m_Index, "m_Index");
        }
    };

    struct ValueArrayConstant
    {
        uint32_t m_Count;
        OffsetPtr<ValueConstant> m_ValueArray;

        ValueArrayConstant() : m_Count(0) {}

        // "m_ValueArray", a vector of ValueConstant (ValueArray.cpp, every transfer kind).
        static const char* GetTypeString() { return "ValueArrayConstant"; }
        static constexpr bool kMightContainPPtr = false;
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer);
    };

    struct ValueArray
    {
        uint32_t m_PositionCount;
        OffsetPtr<float4> m_PositionValues;
        uint32_t m_QuaternionCount;
        OffsetPtr<float4> m_QuaternionValues;
        uint32_t m_ScaleCount;
        OffsetPtr<float4> m_ScaleValues;
        uint32_t m_FloatCount;
        OffsetPtr<float> m_FloatValues;
        uint32_t m_IntCount;
        OffsetPtr<int32_t> m_IntValues;
        uint32_t m_BoolCount;
        OffsetPtr<uint8_t> m_BoolValues;  // 0 or 1

        ValueArray()
            : m_PositionCount(0), m_QuaternionCount(0), m_ScaleCount(0), m_FloatCount(0), m_IntCount(0), m_BoolCount(0)
        {
        }

        // A controller's default values: "m_PositionValues" and "m_ScaleValues" as "float3"
        // (12 bytes each), "m_QuaternionValues", "m_FloatValues", "m_IntValues", "m_BoolValues"
        // (bytes, then the stream is aligned to 4) (ValueArray.cpp, every transfer kind).
        static const char* GetTypeString() { return "ValueArray"; }
        static constexpr bool kMightContainPPtr = false;
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer);
    };

    struct ValueArrayMask
    {
        uint32_t m_PositionCount;
        OffsetPtr<uint8_t> m_PositionValues;
        uint32_t m_QuaternionCount;
        OffsetPtr<uint8_t> m_QuaternionValues;
        uint32_t m_ScaleCount;
        OffsetPtr<uint8_t> m_ScaleValues;
        uint32_t m_FloatCount;
        OffsetPtr<uint8_t> m_FloatValues;
        uint32_t m_IntCount;
        OffsetPtr<uint8_t> m_IntValues;

        ValueArrayMask() : m_PositionCount(0), m_QuaternionCount(0), m_ScaleCount(0), m_FloatCount(0), m_IntCount(0) {}
    };

    struct ValueArrayWeights
    {
        uint32_t m_PositionCount;
        OffsetPtr<float> m_PositionValues;
        uint32_t m_QuaternionCount;
        OffsetPtr<float> m_QuaternionValues;
        uint32_t m_ScaleCount;
        OffsetPtr<float> m_ScaleValues;
        uint32_t m_IntCount;
        OffsetPtr<float> m_IntValues;
        uint32_t m_FloatCount;
        OffsetPtr<float> m_FloatValues;

        ValueArrayWeights() : m_PositionCount(0), m_QuaternionCount(0), m_ScaleCount(0), m_IntCount(0), m_FloatCount(0) {}
    };

    // [SECTION] Constants
    // count entries of one type: ID 0, indices 0, 1, 2, ...
    ValueArrayConstant* CreateValueArrayConstant(uint32_t type, uint32_t count, memory::Allocator& allocator);
    // A copy of the source's first count entries (at most all of them).
    ValueArrayConstant* CopyValueArrayConstant(const ValueArrayConstant& source, uint32_t count, memory::Allocator& allocator);
    void DestroyValueArrayConstant(ValueArrayConstant* constant, memory::Allocator& allocator);
    // The first entry with the ID; -1 when none, for null and for an empty constant.
    int32_t FindValueByID(const ValueArrayConstant* constant, uint32_t id);

    // [SECTION] Arrays, masks, weights
    // A constant's entries per list; counted once where several arrays of one constant are made
    // together (a mixer's temporaries each frame).
    struct ValueArrayCounts
    {
        uint32_t position = 0, quaternion = 0, scale = 0, floats = 0, ints = 0, bools = 0;
    };
    ValueArrayCounts CountValueArrayTypes(const ValueArrayConstant& constant);

    // Sized by the constant's entries per type; positions (0, 0, 0, 0), quaternions (0, 0, 0, 1),
    // scales (1, 1, 1, 0), floats, ints and bools 0.
    ValueArray* CreateValueArray(const ValueArrayConstant& constant, memory::Allocator& allocator);
    ValueArray* CreateValueArray(const ValueArrayCounts& counts, memory::Allocator& allocator);
    // The same as CreateValueArray and CopyValues from source, without setting first what the
    // copy then overwrites.
    ValueArray* CreateValueArrayCopy(const ValueArrayCounts& counts, const ValueArray& source, memory::Allocator& allocator);
    void DestroyValueArray(ValueArray* values, memory::Allocator& allocator);
    ValueArrayMask* CreateValueArrayMask(const ValueArrayConstant& constant, memory::Allocator& allocator);  // all false
    ValueArrayMask* CreateValueArrayMask(const ValueArrayCounts& counts, memory::Allocator& allocator);
    void DestroyValueArrayMask(ValueArrayMask* mask, memory::Allocator& allocator);
    ValueArrayWeights* CreateValueArrayWeights(const ValueArrayConstant& constant, memory::Allocator& allocator);  // all 0
    ValueArrayWeights* CreateValueArrayWeights(const ValueArrayCounts& counts, memory::Allocator& allocator);
    void DestroyValueArrayWeights(ValueArrayWeights* weights, memory::Allocator& allocator);

    void FillValueArrayWeights(ValueArrayWeights& weights, float weight);
    void FillMask(ValueArrayMask& mask, uint8_t flag);
    void ClearMask(ValueArrayMask& mask);
    void CopyMask(ValueArrayMask& destination, const ValueArrayMask& source);
    void IntersectMask(ValueArrayMask& destination, const ValueArrayMask& other);
    void InvertMask(ValueArrayMask& mask);

    // [SECTION] Copies
    // Each of the six lists, as far as both reach.
    void CopyValues(const ValueArray& source, ValueArray& destination);
    // Positions, quaternions, scales, floats and ints where the mask is set; bools untouched.
    void CopyMaskedValues(const ValueArray& source, ValueArray& destination, const ValueArrayMask& mask);
    // The same where the mask is clear.
    void CopyUnmaskedValues(const ValueArray& source, ValueArray& destination, const ValueArrayMask& mask);
    // For each destination entry i, map[i] names the source entry (-1: none); entries whose
    // types differ are skipped.
    void PullValuesByBinding(const ValueArrayConstant& sourceConstant, const ValueArray& source,
                             const ValueArrayConstant& destinationConstant, ValueArray& destination, const int32_t* map);
    // For each source entry i, map[i] names the destination entry.
    void PushValuesByBinding(const ValueArrayConstant& sourceConstant, const ValueArray& source,
                             const ValueArrayConstant& destinationConstant, ValueArray& destination, const int32_t* map);

    // [SECTION] Mixing
    // Adds input (where inputMask is set) with weight to the sum; a slot not yet written is
    // reset first (int slots: weight -1) and marked written. Ints take the heaviest input's
    // value (the earlier of equal weights); bools are not mixed.
    void AccumulateWeightedValues(ValueArray& sum, ValueArrayWeights& weights, ValueArrayMask& written, const ValueArray& input,
                                  const ValueArrayMask& inputMask, float weight);
    // Written slots whose weight is below 1 get the rest from defaults (when given; not ints
    // and bools); then every written quaternion is normalised.
    void FinishWeightedValues(ValueArray& sum, const ValueArrayMask& written, const ValueArrayWeights& weights,
                              const ValueArray* defaults);
    // One input of MixWeightedValues.
    struct WeightedInput
    {
        const ValueArray* values;
        const ValueArrayMask* mask;
        float weight;
    };
    // The same result, bit for bit, as clearing written, accumulating the inputs in order into
    // weights sized by the sum and finishing. A list every input covers whole (values and mask
    // reach every slot, every flag set) is summed straight with one running weight for all its
    // slots; weights for the other lists are taken from scratch for the call. False when they
    // could not be had: then nothing is written.
    bool MixWeightedValues(ValueArray& sum, ValueArrayMask& written, const WeightedInput* inputs, uint32_t inputCount,
                           const ValueArray* defaults, memory::Allocator& scratch);

    // [SECTION] Layers
    // Lays the layer's masked slots over the output with the weight, additive or override; a
    // slot whose pending flag is set blends over the default instead of the output and has
    // its flag cleared. Ints take the layer's value above weight 0.5; bools untouched.
    void BlendLayerValues(const ValueArray& defaults, const ValueArray& layer, const ValueArrayMask& layerMask, bool additive,
                          ValueArray& output, ValueArrayMask& pending, float weight);

    // [SECTION] Additive references
    // values −= reference (quaternions: normalise(conj(reference) ⊗ value)) where masked.
    void SubtractReferenceValues(const ValueArray& reference, ValueArray& values, const ValueArrayMask& mask);
    // destination += weight × (a − b) (quaternions: normalise(destination ⊗ the weighted
    // rotation of conj(b) ⊗ a)) where masked.
    void AddWeightedValueDelta(const ValueArray& a, const ValueArray& b, ValueArray& destination, const ValueArrayMask& mask,
                               float weight);
}
