// Clip value transfer: sampled curves into value arrays, and the clip's start, stop and
// reference values.
#include "Runtime/Animation/Kinetra/ClipValues.h"

#include <math.h>
#include <string.h>

#include "Runtime/Animation/Kinetra/Clip.h"
#include "Runtime/Animation/Kinetra/ClipBindingSet.h"
#include "Runtime/Animation/Kinetra/ClipMuscleConstant.h"
#include "Runtime/Animation/Kinetra/ClipSampling.h"
#include "Runtime/Animation/Kinetra/ValueArray.h"

namespace kinetra
{
    using namespace math;

namespace
{
    // Pi / 180. EulerToQuaternion applies it to the full angle, so 90 degrees enter
    // HalfAngleCosSin as about 1.5708 radians; the halving is left to that call.
    constexpr float kEulerDegreesToRadians = 0.017453292f;

    // The signs of u per Euler order (t always adds).
    struct EulerSigns
    {
        // Lanes x, y, z, w; true flips the sign of that lane of u before it is added to t.
        bool negative[4];
    };
    // Indexed directly by the Euler order, so the rows must stay in the order numbering of the
    // header. A wrong row shows only when at least two angles are non-zero, because each lane of u
    // has two or more sines as factors.
    constexpr EulerSigns kEulerSigns[kEulerOrderCount] = {
        {{true, false, true, false}},   // Z·Y·X
        {{false, false, true, true}},   // Y·Z·X
        {{true, true, false, false}},   // X·Z·Y
        {{true, false, false, true}},   // Z·X·Y
        {{false, true, true, false}},   // Y·X·Z
        {{false, true, false, true}},   // X·Y·Z
    };

    float4 ToFloat4(v4 v)
    {
        float4 r;
        Store(r, v);
        return r;
    }

    // Reads three consecutive curves from i. The fourth lane is set to 0, which matches what
    // ReadSlot leaves there for three-lane slots.
    float4 Vector3At(const float* s, int32_t i) { return float4(s[i], s[i + 1], s[i + 2], 0.0f); }

    // The four components are sampled as independent curves, so between keys their length drifts
    // from 1 and has to be restored here.
    v4 QuaternionAt(const float* s, int32_t i) { return QuatNormalize(Set(s[i], s[i + 1], s[i + 2], s[i + 3])); }

    // Three-lane start, stop and reference values of one slot, read at curve i.
    struct SlotValues
    {
        // Four lanes fit the widest slot, a quaternion; narrower slots use the leading lanes.
        float start[4], stop[4], reference[4];
    };

    // Delta and pose are both indexed by curve, not by slot, and a slot's lanes are consecutive
    // curves. There is no bounds check here: i + lanes must lie within both arrays.
    SlotValues ReadSlot(const ValueDelta* delta, const float* referencePose, int32_t i, int32_t lanes)
    {
        // Zeroing matters for slots of fewer than four lanes, since Lanes later copies all four.
        SlotValues v{};
        for (int32_t k = 0; k < lanes; ++k)
        {
            v.start[k] = delta[i + k].m_Start;
            v.stop[k] = delta[i + k].m_Stop;
            // Without a pose the reference equals the start, so a difference taken against it
            // begins at zero.
            v.reference[k] = referencePose != nullptr ? referencePose[i + k] : delta[i + k].m_Start;
        }
        return v;
    }

    float4 Lanes(const float* f) { return float4(f[0], f[1], f[2], f[3]); }

    // The three lanes are angles in degrees, so they are converted as a triple; the result is a
    // quaternion like those of the other rotation slots.
    float4 EulerLanes(const float* f, int32_t order) { return ToFloat4(EulerToQuaternion(f[0], f[1], f[2], order)); }

    // Position or scale slots: three curves from the index, else the default.
    void WriteVectors(const float* s, const int16_t* indices, const float4* defaults, uint32_t count, float4* out,
                      uint8_t* mask, uint8_t defaultMask)
    {
        // The missing index list is tested once, not per slot (the loop is not unswitched for us).
        if (indices == nullptr)
        {
            for (uint32_t i = 0; i < count; ++i)
            {
                out[i] = defaults[i];
                mask[i] = defaultMask;
            }
            return;
        }
        for (uint32_t i = 0; i < count; ++i)
        {
            // -1 marks a slot the clip does not animate. Any other value is the first of three
            // consecutive curves: index 6 reads curves 6, 7 and 8.
            const int32_t p = indices[i];
            out[i] = p != -1 ? Vector3At(s, p) : defaults[i];
            mask[i] = p != -1 ? 1 : defaultMask;
        }
    }

    void BuildVectors(const ValueDelta* delta, const float* pose, const int16_t* indices, uint32_t count, const uint8_t* mask,
                      float4* start, float4* stop, float4* reference)
    {
        for (uint32_t i = 0; i < count; ++i)
        {
            // A missing index list counts as -1 for every slot, so nothing is written.
            const int32_t p = indices != nullptr ? indices[i] : -1;
            if (!mask[i] || p == -1)
                continue;
            const SlotValues v = ReadSlot(delta, pose, p, 3);
            start[i] = Lanes(v.start), stop[i] = Lanes(v.stop), reference[i] = Lanes(v.reference);
        }
    }
}

    // The order picks a table row unchecked and must be 0 to 5. For angles (90, 90, 0), t is (0.5,
    // 0.5, 0, 0.5) and u is (0, 0, 0.5, 0): order 0 negates z and gives (0.5, 0.5, -0.5, 0.5),
    // while order 3 gives z = +0.5.
    v4 EulerToQuaternion(float x, float y, float z, int32_t order)
    {
        float cx, sx, cy, sy, cz, sz;
        HalfAngleCosSin(x * kEulerDegreesToRadians, cx, sx);
        HalfAngleCosSin(y * kEulerDegreesToRadians, cy, sy);
        HalfAngleCosSin(z * kEulerDegreesToRadians, cz, sz);
        const v4 t = Set(sx * cy * cz, cx * sy * cz, cx * cy * sz, cx * cy * cz);
        const v4 u = Set(cx * sy * sz, sx * cy * sz, sx * sy * cz, sx * sy * sz);
        const bool* n = kEulerSigns[order].negative;
        return Add(t, XorSigns(u, SignMask(n[0], n[1], n[2], n[3])));
    }

    // [SECTION] Current values
    void WriteClipValues(const ValueArray& defaults, const ClipSampleBuffer& samples, const ClipBindings& clip,
                         uint32_t pptrStride, ValueArray& output, ValueArrayMask& outputMask, uint8_t defaultMask)
    {
        // Null for a clip without curves. That holds up because such a clip has no valid index
        // other than -1, so s is not read.
        const float* s = samples.m_Values;

        // The output's counts drive the loops here and below, so the defaults, the mask and any
        // index list present must have at least as many slots.
        WriteVectors(s, clip.m_PositionIndex, defaults.m_PositionValues.Get(), output.m_PositionCount,
                     output.m_PositionValues.Get(), outputMask.m_PositionValues.Get(), defaultMask);

        const float4* defaultRotations = defaults.m_QuaternionValues.Get();
        float4* rotations = output.m_QuaternionValues.Get();
        uint8_t* rotationMask = outputMask.m_QuaternionValues.Get();
        for (uint32_t i = 0; i < output.m_QuaternionCount; ++i)
        {
            const int32_t q = clip.m_QuaternionIndex != nullptr ? clip.m_QuaternionIndex[i] : -1;
            const int32_t e = clip.m_EulerIndex != nullptr ? clip.m_EulerIndex[i] : -1;
            // Quaternion curves win when a slot has both kinds. The Euler order is read only when
            // an Euler index is used.
            if (q != -1)
                Store(rotations[i], QuaternionAt(s, q));
            else if (e != -1)
                Store(rotations[i], EulerToQuaternion(s[e], s[e + 1], s[e + 2], clip.m_EulerOrder[i]));
            else
                rotations[i] = defaultRotations[i];
            rotationMask[i] = q != -1 || e != -1 ? 1 : defaultMask;
        }

        WriteVectors(s, clip.m_ScaleIndex, defaults.m_ScaleValues.Get(), output.m_ScaleCount, output.m_ScaleValues.Get(),
                     outputMask.m_ScaleValues.Get(), defaultMask);

        const float* defaultFloats = defaults.m_FloatValues.Get();
        float* floats = output.m_FloatValues.Get();
        uint8_t* floatMask = outputMask.m_FloatValues.Get();
        if (const int16_t* floatIndex = clip.m_FloatIndex)
        {
            for (uint32_t i = 0; i < output.m_FloatCount; ++i)
            {
                const int32_t f = floatIndex[i];
                floats[i] = f != -1 ? s[f] : defaultFloats[i];
                floatMask[i] = f != -1 ? 1 : defaultMask;
            }
        }
        else
        {
            for (uint32_t i = 0; i < output.m_FloatCount; ++i)
            {
                floats[i] = defaultFloats[i];
                floatMask[i] = defaultMask;
            }
        }

        const int32_t* defaultInts = defaults.m_IntValues.Get();
        int32_t* ints = output.m_IntValues.Get();
        uint8_t* intMask = outputMask.m_IntValues.Get();
        for (uint32_t i = 0; i < output.m_IntCount; ++i)
        {
            const int32_t r = clip.m_PPtrIndex != nullptr ? clip.m_PPtrIndex[i] : -1;
            // The default goes in first, so a value refused below leaves a defined int behind.
            ints[i] = defaultInts[i];
            // The mask follows the binding, not the value: a slot whose value is refused holds the
            // default int but still has mask 1.
            intMask[i] = r != -1 ? 1 : defaultMask;
            if (r == -1)
                continue;
            // Finite, non-negative and inside the mapping, else the default.
            const double offset = floor((double)s[r]) * (double)pptrStride;
            // NaN fails the first comparison. Testing in double before the cast keeps huge values
            // from overflowing size_t. With stride 4, a sample of 2.7 gives offset 8 and needs a
            // mapping of at least 12 bytes; -0.5 floors to -1 and is refused. The copy goes
            // through memcpy because the offset need not be aligned for an int.
            if (offset >= 0.0 && offset + sizeof(int32_t) <= (double)clip.m_PPtrCurveMappingSize)
                memcpy(&ints[i], clip.m_PPtrCurveMapping + (size_t)offset, sizeof(int32_t));
        }
    }

    // [SECTION] Start, stop and reference values
    void BuildClipStartStopReference(const ClipMuscleConstant& muscle, const ClipBindings& clip, const ValueArrayMask& mask,
                                     ValueArray& start, ValueArray& stop, ValueArray& reference)
    {
        const Clip* curves = muscle.m_Clip.Get();
        // The first cast makes the whole sum 64-bit, so large counts cannot wrap to a small total
        // and pass the length test.
        const uint64_t total = curves != nullptr ? (uint64_t)curves->m_StreamedClip.curveCount +
                                                       curves->m_DenseClip.m_CurveCount + curves->m_ConstantClip.dataSize
                                                 : 0;
        const uint32_t referenceCount = muscle.m_ValueArrayReferencePoseCount;
        // This single test stands in for bounds checks in ReadSlot, and it comes before the first
        // write so the outputs are never half filled. With 10 streamed, 4 dense and 6 constant
        // curves, 19 deltas are refused, and so is a pose of 19 values; a pose of 0 is accepted as
        // absent.
        if (muscle.m_ValueArrayDeltaCount < total || (referenceCount != 0 && referenceCount < total))
            return;
        const ValueDelta* delta = muscle.m_ValueArrayDelta.Get();
        // An empty pose becomes null, which is how ReadSlot knows to use the start.
        const float* pose = referenceCount != 0 ? muscle.m_ValueArrayReferencePose.Get() : nullptr;

        BuildVectors(delta, pose, clip.m_PositionIndex, mask.m_PositionCount, mask.m_PositionValues.Get(),
                     start.m_PositionValues.Get(), stop.m_PositionValues.Get(), reference.m_PositionValues.Get());
        for (uint32_t i = 0; i < mask.m_QuaternionCount; ++i)
        {
            const int32_t q = clip.m_QuaternionIndex != nullptr ? clip.m_QuaternionIndex[i] : -1;
            const int32_t e = clip.m_EulerIndex != nullptr ? clip.m_EulerIndex[i] : -1;
            if (!mask.m_QuaternionValues[i] || (q == -1 && e == -1))
                continue;
            // Same precedence as in WriteClipValues, so start, stop and current value of a slot
            // come from the same curves.
            if (q != -1)
            {
                // The stored lanes are copied as they are, without the normalising that
                // QuaternionAt does.
                const SlotValues v = ReadSlot(delta, pose, q, 4);
                start.m_QuaternionValues[i] = Lanes(v.start), stop.m_QuaternionValues[i] = Lanes(v.stop);
                reference.m_QuaternionValues[i] = Lanes(v.reference);
                continue;
            }
            const int32_t order = clip.m_EulerOrder[i];
            const SlotValues v = ReadSlot(delta, pose, e, 3);
            // Start, stop and reference are converted separately with the slot's one order, which
            // keeps them comparable with the sampled rotation.
            start.m_QuaternionValues[i] = EulerLanes(v.start, order), stop.m_QuaternionValues[i] = EulerLanes(v.stop, order);
            reference.m_QuaternionValues[i] = EulerLanes(v.reference, order);
        }
        BuildVectors(delta, pose, clip.m_ScaleIndex, mask.m_ScaleCount, mask.m_ScaleValues.Get(), start.m_ScaleValues.Get(),
                     stop.m_ScaleValues.Get(), reference.m_ScaleValues.Get());
        for (uint32_t i = 0; i < mask.m_FloatCount; ++i)
        {
            const int32_t f = clip.m_FloatIndex != nullptr ? clip.m_FloatIndex[i] : -1;
            if (!mask.m_FloatValues[i] || f == -1)
                continue;
            // One lane is read, so only element 0 of each result carries a value.
            const SlotValues v = ReadSlot(delta, pose, f, 1);
            start.m_FloatValues[i] = v.start[0], stop.m_FloatValues[i] = v.stop[0], reference.m_FloatValues[i] = v.reference[0];
        }
    }
}
