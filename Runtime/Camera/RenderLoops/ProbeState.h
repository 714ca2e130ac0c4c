#pragma once
// [SECTION] Per-object probe state: reflection-probe and light-probe values of the object
// being drawn, written into the device's built-in values and appended to the batcher's
// per-draw sheet. The render loops apply a record only when it differs from the last one
// applied, so consecutive objects with equal probes keep batching; applying ends the open
// group first.
//
//   ReflectionProbeState reflections;
//   SetupReflectionProbeState(reflections, batcher);
//   ApplyReflectionProbeStateIfChanged(reflections, record);  // per object

#include <stdint.h>

class RenderNodeBatcher;

// One of the two probes a draw blends: box, cube, decode values, position and whether the
// shader projects onto the box (1 or 0).
struct ReflectionProbeBlendEntry
{
    float center[3];
    float extents[3];
    int32_t textureID;  // a cube
    float hdrDecode[4];
    float position[3];
    float boxProjection;
};

// The probes of one draw and the weight of the first. Compared byte for byte.
struct ReflectionProbeBlendData
{
    ReflectionProbeBlendEntry entries[2];
    float blendWeight;

    void Clear() { *this = ReflectionProbeBlendData{}; }
};
static_assert(sizeof(ReflectionProbeBlendData) == 124);
// No probes: what a node without reflection probes draws with.
inline constexpr ReflectionProbeBlendData kNoReflectionProbes = {};

struct ReflectionProbeState
{
    ReflectionProbeBlendData current;
    RenderNodeBatcher* batcher;
};

struct LightProbeState
{
    float current[27];
    float second[27];
    RenderNodeBatcher* batcher;
};

// The record reset to no probe and its values written into the device's built-ins.
void SetupReflectionProbeState(ReflectionProbeState& state, RenderNodeBatcher& batcher);
// Pending draws flushed, the record kept as the current one, its eight vectors and two cubes
// into the built-ins and the batcher's sheet.
void ApplyReflectionProbeState(ReflectionProbeState& state, const ReflectionProbeBlendData& record);
// The render loops' per-object step: applied only when the record differs from the current.
bool ApplyReflectionProbeStateIfChanged(ReflectionProbeState& state, const ReflectionProbeBlendData& record);
// Both coefficient sets cleared; the zero coefficients' vectors into the built-ins.
void SetupLightProbeState(LightProbeState& state, RenderNodeBatcher& batcher);
// The seven vectors (morva_SHAr .. morva_SHC) of the coefficients into the built-ins and
// appended to the batcher's sheet.
void SetLightProbeVectors(RenderNodeBatcher& batcher, const float coefficients[27]);
// Pending draws flushed, the coefficients kept as the current ones, then their vectors.
void ApplyLightProbeState(LightProbeState& state, const float coefficients[27]);
bool ApplyLightProbeStateIfChanged(LightProbeState& state, const float coefficients[27]);
