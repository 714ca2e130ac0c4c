#pragma once
// [SECTION] The shadow-map job of one light: its header with the camera state copy, the
// cascade layout and each cascade's light-space fit. A directional light's map holds up to
// four cascades in tiles (4: 2 x 2, 2: side by side, else one); cascade k's world-to-shadow
// matrix addresses its tile.
//
//   ShadowMapJobHeader job;
//   SetupShadowCascades(job, cullState, lightType, quality, tierCascades, mapSize);
//   job.casterBounds = ...; job.fittingBounds = ...; (light values)
//   CalculateDirectionalShadowCascades(job);   // job.worldToShadow[0..3]
//   CullShadowCasterRangesPerCascade(job);     // each caster range's cascade mask
//
// First cut: the cascades; the caster items, the render node queue, the job scheduling
// and the drawing come next. Any thread (the job's own).

#include <stdint.h>

#include "Runtime/Camera/Shadows/ShadowCulling.h"
#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/Core/Utilities/DynamicArray.h"

struct QualitySetting;

enum { kMaxShadowCascades = 4 };

// One cascade's fit.
struct ShadowCascadeInfo
{
    bool valid;
    Matrix4x4f lightToWorld;     // the snapped light frame
    Matrix4x4f worldToLight;     // its inverse with z negated: the view looks down -z
    Matrix4x4f projection;       // orthographic, depth flipped on reversed-depth devices
    Matrix4x4f viewProjection;
    Matrix4x4f worldToShadow;    // biased into 0..1, before tiling
    Vector3f sphereCenter;
    float sphereRadius;
    float texelSizeX, texelSizeY;  // world units per texel
    float nearDistance, farDistance;  // along the view
    float orthoNear, orthoFar;
};

// The caster draw items of one render node, and the cascades it is drawn into.
struct ShadowCasterRange
{
    const AABB* nodeBounds;  // the node's world bounds
    int32_t nodeIndex;
    uint32_t cascadeMask;    // bit k: drawn into cascade k
    int32_t firstItem, endItem;
};

struct ShadowMapJobHeader
{
    ShadowMapJobHeader() : casterRanges(kMemTempJobAlloc) {}

    CameraShadowCullState cullState;   // the camera's, copied
    MinMaxAABB casterBounds;           // the caller's
    MinMaxAABB fittingBounds;          // of the casters the job fits to
    int32_t shadowProjection;          // 1: stable fit
    Matrix4x4f standardProjection;     // the camera's (stable fit)
    Matrix4x4f cameraToWorld;          // (stable fit)
    int32_t mapWidth, mapHeight;
    float shadowNearPlaneOffset;
    bool reversedDepth;

    // Light values.
    int32_t lightType;
    Vector3f lightAxes[3];             // the light transform's x, y and forward axes

    Matrix4x4f worldToShadow[kMaxShadowCascades];
    ShadowCascadeInfo cascades[kMaxShadowCascades];
    int32_t cascadeColumns, cascadeRows;
    int32_t tileWidth, tileHeight;
    int32_t cascadeCount;
    float splitDistances[kMaxShadowCascades + 1];
    float splitFractions[kMaxShadowCascades + 1];
    Vector4f splitSpheres[kMaxShadowCascades];  // centre and squared radius
    ShadowCullPlanes cascadeCullPlanes[kMaxShadowCascades];

    dynamic_array<ShadowCasterRange> casterRanges;
};

// The cascade count and splits, the map's width and height from its size (two cascades
// halve the height) and the tile grid; spheres cleared, matrices of unused cascades zero.
// Orthographic cameras and every light but a directional one get one cascade from the near
// clip plane to the shadow distance; others the quality level's count when tierCascades
// is set. Slots after the last split repeat the one before times 1.01.
void SetupShadowCascades(ShadowMapJobHeader& job, const CameraShadowCullState& cullState, int lightType,
                         const QualitySetting& quality, bool tierCascades, int mapSize);

// Each cascade's light frame, projection and world-to-shadow matrix in its tile. Stable fit
// (shadowProjection 1) fits a sphere around the cascade's slice of the view; close fit the
// part of the slice inside the caster bounds, extruded towards the light. The light origin
// snaps to whole texels. Invalid cascades keep a zero matrix (depth translation 1 on
// reversed-depth devices).
void CalculateDirectionalShadowCascades(ShadowMapJobHeader& job);

// A caster draw item's 64-bit sort key (ascending): bit 63 two-sided, bits 40-62 the low 23
// bits of the shader's sort identifier, bits 24-39 the node's batching key, bits 16-23 the
// sub-mesh and bits 0-13 the depth (z / w of the node's bounds centre, clamped to 0..1,
// times 16383); a statically batched node puts its first static-batch sub-mesh in bits
// 0-23 instead of the sub-mesh and depth.
uint64_t MakeShadowCasterSortKey(float depth, int subMesh, bool staticBatched, int firstStaticSubMesh,
                                 uint16_t batchingKey, uint32_t shaderSortID, bool twoSided);

// Which cascades each caster range is drawn into (directional lights, stable fit or several
// cascades; else every range keeps its mask). Each valid cascade's planes are the camera's
// shadow frustum cut to the cascade's near and far distances (sides skipped, near for the
// first cascade, far for the last). Stable fit drops a cascade whose sphere misses the
// node's bounds seen along the light; several cascades drop those whose planes it lies
// outside of.
void CullShadowCasterRangesPerCascade(ShadowMapJobHeader& job);
