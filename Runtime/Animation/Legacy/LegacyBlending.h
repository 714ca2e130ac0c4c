#pragma once
// [SECTION] Legacy blending helpers (the passes are Animation::BlendMasked, BlendGeneral and
// BlendAdditive, Legacy/LegacyBlending.cpp).
//
// Layer weights: the states come highest layer first; a run of states of one layer is a
// group. Each group takes remaining / max(group sum, 1) of its weights, and what it leaves
// (remaining × (1 - group sum), never below 0) goes to the groups below; the weights are
// then divided by their total, or all become 0 when the total is not above 0.0001.
// A state contributes with a clip, enabled, weight above 0.0001 and blend mode 0; blend
// mode 1 states are added afterwards relative to their curves' first keys, weight clamped
// to [0, 1]. Rotations: a sample pointing away from the running sum is negated; a sum
// shorter than 0.00001 writes the identity.

#include <stddef.h>

class AnimationState;
struct LegacyBoundCurve;

// weights, groupSums and groupOf each hold count floats.
void NormalizeLayerWeights(const AnimationState* const* states, size_t count, const bool* takesPart, float* weights,
                           float* groupSums, float* groupOf);
// Writes one blended float into the bound property; false when nothing was written (a
// material index beyond the renderer's materials, a reference field, no field address).
bool ApplyLegacyFloat(const LegacyBoundCurve& bound, float value);
