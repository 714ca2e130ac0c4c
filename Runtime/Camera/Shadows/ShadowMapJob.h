#pragma once
// [SECTION] The shadow-map job of one light: StartShadowMapJob on the main thread gathers
// the light's casters into a render node queue and schedules ShadowMapJobFunc, which lists
// the caster draw items and fits the light's projection (a directional light's cascades,
// a point light's six faces or the spot frustum); RenderShadowMap later waits for it and
// draws the map. A directional light's map holds up to four cascades in tiles (4: 2 x 2,
// 2: side by side, else one); cascade k's world-to-shadow matrix addresses its tile.
//
//   ShadowMapJobHeader* job = StartShadowMapJob(results, activeLightIndex, receiverBounds);
//   RenderTexture* map = job != nullptr ? RenderShadowMap(*job, context, 0) : nullptr;
//   ... job->worldToShadow[0..3], job->cascadeCount
//   DestroyShadowMapJob(job);  // the caller releases the map to the pool
//
// Index: [SECTION] Records, Job, Cascades, Drawing. Main thread, except the job itself.

#include <stdint.h>

#include "Runtime/Camera/Shadows/ShadowCulling.h"
#include "Runtime/Camera/Shadows/ShadowMaps.h"
#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/Core/Utilities/DynamicArray.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Shaders/GlobalShaderState.h"

class CullResults;
class RenderNodeQueue;
class RenderTexture;
class Shader;
class SharedMaterialData;
struct QualitySetting;

enum { kMaxShadowCascades = 4 };

// [SECTION] Records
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

// One sub-mesh of a caster drawn with the shadow-caster pass of a sub-shader.
struct ShadowCasterItem
{
    int32_t subMeshIndex;
    int32_t subShaderIndex;
    Shader* shader;
    const SharedMaterialData* material;
};
static_assert(sizeof(ShadowCasterItem) == 24);

struct ShadowMapJobHeader
{
    ShadowMapJobHeader();
    // Waits for the job; releases the light data and the caster queue.
    ~ShadowMapJobHeader();
    ShadowMapJobHeader(const ShadowMapJobHeader&) = delete;
    ShadowMapJobHeader& operator=(const ShadowMapJobHeader&) = delete;

    const SharedLightData* lightData = nullptr;  // one reference
    CameraShadowCullState cullState;   // the camera's, copied
    MinMaxAABB casterBounds;           // the caller's
    MinMaxAABB fittingBounds;          // of the casters the job fits to
    int32_t shadowProjection;          // 1: stable fit
    Matrix4x4f standardProjection;     // the camera's (stable fit)
    Matrix4x4f cameraToWorld;          // (stable fit)
    int32_t mapWidth, mapHeight;
    bool isCubeMap = false;
    int32_t resolutionShift = 0;       // 3 minus the resolution level
    int32_t customResolution = 0;
    int32_t colorFormat = 3;           // of the map's render texture
    float shadowNearPlaneOffset;
    bool reversedDepth = false;
    Shader* replacementShader = nullptr;  // the render's, with its tag
    int32_t replacementTag = 0;

    // Light values, copied by the job.
    int32_t lightType;
    float lightRange = 0.0f;           // an area light's derived range
    int32_t shadowType = 0;
    float bias = 0.0f, normalBias = 0.0f;
    Vector3f lightPosition;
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
    PointLightShadowFaces pointFaces;  // point lights
    Matrix4x4f spotView, spotProjection;

    // Copied at the start.
    bool tierCascades = false;         // the graphics tier's cascaded shadow maps
    int32_t qualityShadows = 0;
    float qualityShadowDistance = 0.0f;

    dynamic_array<ShadowCasterItem> casterItems;
    dynamic_array<ShadowCasterRange> casterRanges;  // by node, each into casterItems
    RenderNodeQueue* casterQueue = nullptr;  // the casters' nodes (owned)
    JobFence fence;                    // ShadowMapJobFunc
};

// [SECTION] Job
// The light's shadow-map job, or null (silently): empty bounds, no caster node, a point
// light without cube render targets or a usable format. Waits for the light's caster
// culling, lets the renderer types prepare their casters, builds their render node queue,
// the map's size, format and cascade layout, and schedules ShadowMapJobFunc.
// activeLightIndex: the light's record in results.activeLights, which has a shadowed-light
// entry; bounds: what the caller's receivers cover (close fit clips the view with it).
ShadowMapJobHeader* StartShadowMapJob(CullResults& results, int activeLightIndex, const MinMaxAABB& bounds);
// Null is ignored.
void DestroyShadowMapJob(ShadowMapJobHeader* job);
// The job's body (any thread): the caster items and ranges (every material's sub-shader with
// a shadow-caster pass, the render's replacement shader when set), the fitting bounds, then
// the light's matrices; ends early without ranges (no map is drawn).
void ShadowMapJobFunc(ShadowMapJobHeader& job);
// The casters of the five lists sorted by renderer type; each type with shadow-caster
// callbacks gets its renderers, their count, the current camera and the light's
// world-to-local matrix.
void PrepareShadowCasterRenderers(const ShadowedLightCullResult& entry, const SceneCullingInput& input,
                                  const SharedLightData& light);
// The light's projected size on the camera's screen, as fractions of the viewport (each
// 1 when the light's sphere reaches behind the camera).
Vector2f CalculateLightScreenSize(const CameraShadowCullState& state, const Vector3f& center, float radius);

// [SECTION] Cascades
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

// [SECTION] Drawing
// One draw command of a map: the caster ranges it draws into one cascade or cube face.
struct ShadowMapJobHeaderScratch : public GfxDeviceAsyncCommand::ArgScratch
{
    ShadowMapJobHeaderScratch() : ranges(kMemTempJobAlloc) {}

    ShaderPassContext passContext;
    dynamic_array<ShadowCasterRange> ranges;
    bool dynamicBatching = true;
    int32_t pass = 0;  // cascade or cube face
};

// The map: a pool temporary the caller releases (named "Shadowmap"), drawn pass by pass
// between the light's command buffers; null (silently) when no texture comes or the job
// listed no casters. The device's winding, matrices and scissor are restored.
RenderTexture* RenderShadowMap(ShadowMapJobHeader& job, ShaderPassContext& context, uint32_t renderTargetFlags);
// The scratch's ranges (a directional light's of its cascade, a point light's whose nodes
// the face sees) sorted by their items' keys and drawn with their shadow-caster passes.
void DrawShadowCasters(ShadowMapJobHeaderScratch& scratch, const ShadowMapJobHeader& job);
