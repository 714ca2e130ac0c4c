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

// Compared byte for byte.
struct ReflectionProbeRecord
{
    struct Probe
    {
        float center[3];
        float extents[3];
        int32_t textureID;  // a cube
        float hdrDecode[4];
        float position[4];
    };
    Probe probes[2];
    float blendDistance;
};
static_assert(sizeof(ReflectionProbeRecord) == 124);
// No probes: what a node without reflection probes draws with.
inline constexpr ReflectionProbeRecord kNoReflectionProbes = {};

struct ReflectionProbeState
{
    ReflectionProbeRecord current;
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
void ApplyReflectionProbeState(ReflectionProbeState& state, const ReflectionProbeRecord& record);
// The render loops' per-object step: applied only when the record differs from the current.
bool ApplyReflectionProbeStateIfChanged(ReflectionProbeState& state, const ReflectionProbeRecord& record);
// Both coefficient sets cleared; the zero coefficients' vectors into the built-ins.
void SetupLightProbeState(LightProbeState& state, RenderNodeBatcher& batcher);
// The seven vectors (morva_SHAr .. morva_SHC) of the coefficients into the built-ins and
// appended to the batcher's sheet.
void SetLightProbeVectors(RenderNodeBatcher& batcher, const float coefficients[27]);
// Pending draws flushed, the coefficients kept as the current ones, then their vectors.
void ApplyLightProbeState(LightProbeState& state, const float coefficients[27]);
bool ApplyLightProbeStateIfChanged(LightProbeState& state, const float coefficients[27]);
