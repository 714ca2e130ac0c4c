#pragma once
// [SECTION] Clip value transfer: a clip's sampled curves into the value arrays of its binding
// set (Kinetra/ClipBindingSet.h), and the start, stop and reference values that additive and
// loop-blended clips need.
//
// Euler angles are degrees; a rotation of Euler order k is the product of the three axis
// rotations, the rightmost applied first:
//   0 Z·Y·X   1 Y·Z·X   2 X·Z·Y   3 Z·X·Y   4 Y·X·Z   5 X·Y·Z
// With the half-angle cosines and sines (the fixed polynomial of Vectors.h) it is
// t + signs(k) ⊙ u, t = (sx·cy·cz, cx·sy·cz, cx·cy·sz, cx·cy·cz) and
// u = (cx·sy·sz, sx·cy·sz, sx·sy·cz, sx·sy·sz); the sign table is a constant.
//
// The clip's index arrays were checked against its curves when the set was built, so the
// transfer reads without checks; an object-reference curve's value is data, though: NaN, a
// negative value or one past the mapping takes the default int.

#include <stdint.h>

#include "Runtime/Animation/Kinetra/Vectors.h"

namespace kinetra
{
    struct ClipBindings;
    struct ClipMuscleConstant;
    struct ClipSampleBuffer;
    struct ValueArray;
    struct ValueArrayMask;

    enum : int32_t { kEulerOrderCount = 6 };

    // The rotation of Euler angles (degrees) in the order (0 to 5).
    math::v4 EulerToQuaternion(float x, float y, float z, int32_t order);

    // Every slot of the output: the clip's value with mask 1 where the clip animates it, else
    // the default value with defaultMask. Quaternions are normalised (a zero one is the
    // identity); an object-reference slot reads the 32-bit value at byte truncate(s) × stride
    // of the clip's mapping.
    void WriteClipValues(const ValueArray& defaults, const ClipSampleBuffer& samples, const ClipBindings& clip,
                         uint32_t pptrStride, ValueArray& output, ValueArrayMask& outputMask, uint8_t defaultMask);

    // For every masked slot the clip animates: start and stop from the clip's value deltas,
    // reference from its reference pose (the start without one). Object references and other
    // slots keep their contents; a clip whose deltas or non-empty reference pose are shorter
    // than its curves writes nothing.
    void BuildClipStartStopReference(const ClipMuscleConstant& muscle, const ClipBindings& clip, const ValueArrayMask& mask,
                                     ValueArray& start, ValueArray& stop, ValueArray& reference);
}
