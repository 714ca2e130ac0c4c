#pragma once
// [SECTION] Reflection probe data: the enabled cube probes flattened once a frame into boxes
// and records (a probe's index is its data slot) plus the default for places no probe
// covers; cameras copy it when they prepare their scene. BlendReflectionProbes picks at
// most two probes for a renderer's bounds and the weight between them.
//
//   BlendReflectionProbes(data, node.probeBounds, slot, importance, usage, blend);
//
// Rebuilt on the main thread; blending reads a copy in jobs.

#include <stdint.h>

#include "Runtime/Camera/RenderLoops/ProbeState.h"
#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Utilities/DynamicArray.h"

class ReflectionProbe;
class Texture;
class Transform;

// The renderer's reflection probe usage (two bits of its flags).
enum ReflectionProbeUsage
{
    kReflectionProbeUsageOff = 0,
    kReflectionProbeUsageBlend = 1,
    kReflectionProbeUsageBlendWithDefault = 2,
    kReflectionProbeUsageSingle = 3,
};

struct ReflectionProbeRecord
{
    int32_t textureID;  // the GPU cube; the black cube's when the probe has none
    float hdrDecode[4];
    float boxOffset[3];
    float blendDistance;
    Matrix4x4f localToWorld;  // with scale; its translation is the probe position
    int32_t importance;
    int32_t textureInstanceID;  // 0 none
    bool boxProjection;
    int32_t probeInstanceID;
};

struct ReflectionProbeData
{
    ReflectionProbeData();

    dynamic_array<AABB> boxes;
    dynamic_array<ReflectionProbeRecord> records;  // parallel to the boxes
    ReflectionProbeBlendData defaultData;
};

void CopyReflectionProbeData(ReflectionProbeData& destination, const ReflectionProbeData& source);
// The data as the bytes a camera keeps (count, default, boxes, records) and blending over
// them without a copy.
void PackReflectionProbeData(const ReflectionProbeData& data, dynamic_array<uint8_t>& out);
void BlendPackedReflectionProbes(const dynamic_array<uint8_t>& packed, const AABB& renderer, int anchorSlot,
                                 int anchorImportance, int usage, ReflectionProbeBlendData& out);

// A candidate probe of one renderer: its slot, overlap volume and importance.
struct ReflectionProbeCandidate
{
    int slot;
    float weight;
    int importance;
};

// The overlap volume of two boxes (touching counts, at least 0.00001); -1 when apart.
float ComputeProbeOverlapVolume(const AABB& renderer, const AABB& probe);
// Higher importance, then (beyond the tolerance) the larger overlap, then the box centre
// closer to the renderer's.
bool CompareProbeCandidates(const ReflectionProbeCandidate& a, const ReflectionProbeCandidate& b,
                            const dynamic_array<AABB>& boxes, const Vector3f& rendererCenter);
float ComputeProbeBlendWeight(int importanceA, const AABB& boxA, int importanceB, const AABB& boxB,
                              const AABB& renderer, int usage, float weightA, float weightB);
// The deferred reflections' order: lower importance first (a missing probe counts as 1),
// then the longer extents (a missing probe has none).
bool CompareReflectionProbes(const ReflectionProbe* a, const ReflectionProbe* b);
// anchorSlot -1: the overlapping probes; otherwise that probe alone with weight 1.
void BlendReflectionProbes(const ReflectionProbeData& data, const AABB& renderer, int anchorSlot,
                           int anchorImportance, int usage, ReflectionProbeBlendData& out);
// The anchor's cube probe with a data slot (slot and importance out, the renderer bounds
// kept), or null; without one, the bounds move to the anchor (a terrain's world bounds).
ReflectionProbe* GetReflectionProbeAnchor(Transform* anchor, const AABB& renderer, AABB& outBounds, int16_t& outSlot,
                                          int16_t& outImportance);
