#pragma once
// [SECTION] Light-probe sampling: what a render node's probe sample gives the shaders.
// A sample is a tetrahedron of the scene's probe set with four barycentric weights, or,
// for a renderer pinned to one probe, that probe's index with zero weights. The lighting
// context (RenderNodeQueue.h) carries the probe data; the tetrahedra's corners come from
// the lighting area (ILighting).
//
//   float sh[27];
//   InterpolateProbeSH(context, node.lightProbeSample, sh);

#include <stdint.h>

struct LightingContext;
struct LightProbeSample;
struct Vector3f;

// False (index -1) without probe tetrahedra or a lighting area.
bool FindLightProbeSample(const LightingContext& context, const Vector3f& position, int hint, LightProbeSample& out);
void MakeFixedProbeSample(int probeIndex, LightProbeSample& out);
// Probe i's baked coefficients (zeros outside the set) plus its realtime ones scaled by the
// context's realtime factor.
void GetProbeSH(const LightingContext& context, int probeIndex, float out[27]);
// The weighted sum over the sample's tetrahedron corners (three for an outer cell); zeros
// for an invalid sample.
void InterpolateProbeSH(const LightingContext& context, const LightProbeSample& sample, float out[27]);
// How much of the light reaches the sample: the corners' occlusion for that light,
// weighted, 1 for a corner without it; 1 without data or a valid sample.
float GetProbeOcclusionForLight(const LightingContext& context, const LightProbeSample& sample, int32_t lightID);
float GetProbeOcclusionForLightAtProbe(const LightingContext& context, int probeIndex, int32_t lightID);
// The four shadow-mask channels over the sample's corners: each slot with a channel adds
// weight x occlusion to it; a channel no slot names keeps its incoming value.
void InterpolateProbeShadowMaskOcclusion(const LightingContext& context, const LightProbeSample& sample, float out[4]);
