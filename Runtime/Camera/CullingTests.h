#pragma once
// [SECTION] The visibility tests camera culling, shadow-caster culling and culling groups
// share, and the per-object forward light lists. The tests are pure functions over the
// flat arrays the culling code prepares (scene nodes, their world boxes, the culling
// parameters); index lists are narrowed in place and their new length returned. They run
// inside culling jobs, one range per call.
//
//   int n = CullAABBsAgainstPlanes(planes, 6, boxes, first, end, out);
//   n = FilterByLayerCullDistance(parameters, nodes, boxes, out, n);
//
// Index: [SECTION] Plane tests, Renderer visibility, Layer distances, Bounds, Shadow
// casters, Per-object lights.

#include <stdint.h>

#include "Runtime/Core/Geometry/Intersection.h"
#include "Runtime/Core/Geometry/Plane.h"
#include "Runtime/Core/Jobs/JobTypes.h"
#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/Core/Utilities/DynamicArray.h"

class RenderNodeQueue;
struct CameraCullingParameters;
struct SceneCullingInput;
struct SceneNode;
struct ActiveLights;

// [SECTION] Plane tests: a box or sphere fails when it lies wholly behind one plane.
// Planes packed once per call (AABBIntersectsPackedPlanes).
struct CullingPlaneSet
{
    explicit CullingPlaneSet(const Plane* planes, int count);
    bool Intersects(const AABB& box) const;
    bool Intersects(const Vector3f& center, float radius) const;

    enum { kMaxPlanes = 12 };
    PackedPlaneBlock blocks[kMaxPlanes / 4];
    int paddedCount;
};

// The indices in [first, end) whose box meets the planes, into out; answers their number.
int CullAABBsAgainstPlanes(const CullingPlaneSet& planes, const AABB* boxes, int first, int end, int32_t* out);
// Keeps the listed boxes that meet the planes.
int FilterIndicesByPlanes(const CullingPlaneSet& planes, const AABB* boxes, int32_t* indices, int count);
// Per sphere (centre, radius) in [first, end): bit set in its state byte when it meets the
// planes, else cleared when clear is set.
void CullSpheres(const CullingPlaneSet& planes, const Vector4f* spheres, int first, int end, uint8_t* states,
                 uint8_t bit, bool clear);

// [SECTION] Renderer visibility
// The layer bit in the culling mask, a renderer, flag bit 29 clear, and no LOD group or
// the group's current level mask sharing a bit with the node's.
bool IsRendererVisibleByLayerAndLOD(const SceneNode& node, const SceneCullingInput& input);
// IsRendererVisibleByLayerAndLOD and a shadow casting mode other than 3 (shadows only).
bool IsRendererVisible(const SceneNode& node, const SceneCullingInput& input);
int FilterRendererVisibility(const SceneCullingInput& input, const SceneNode* nodes, int first, int end, int32_t* out);
int FilterRendererVisibilityInPlace(const SceneCullingInput& input, const SceneNode* nodes, int32_t* indices, int count);

// [SECTION] Layer distances: a layer distance of 0 keeps everything; spherical mode keeps
// boxes whose centre is within the distance of the camera, planar mode boxes that reach
// into the half-space of the far plane moved to the distance.
bool PassesLayerCullDistance(const CameraCullingParameters& parameters, int layer, const AABB& box);
int FilterByLayerCullDistance(const CameraCullingParameters& parameters, const SceneNode* nodes, const AABB* boxes,
                              int32_t* indices, int count);
// Layer and LOD first (and the shadow-only mode), then the distance.
int FilterByLayerLODAndDistance(const SceneCullingInput& input, const SceneNode* nodes, const AABB* boxes,
                                int32_t* indices, int count);

// [SECTION] Bounds: the union of the listed boxes; an empty list gives min (+inf) and max (-inf).
MinMaxAABB ComputeBoundsOfIndices(const AABB* boxes, const int32_t* indices, int count);

// [SECTION] Shadow casters
enum ShadowCullingDistanceMode : int32_t
{
    kShadowDistanceSpherical = 0,
    kShadowDistancePlanar = 1,
};

struct ShadowCasterCullingParameters
{
    uint32_t casterLayerMask;
    bool rejectLightmapped;      // renderers with a baked lightmap index are not casters
    float layerShadowDistances[32];  // 0: no limit
    int32_t distanceMode;        // ShadowCullingDistanceMode
    Vector3f position;           // spherical mode
    Vector3f planeNormal;        // planar mode, with the added offset
    float planeOffset;
    Vector4f cullingSphere;      // centre and radius
    const Plane* cullingPlanes;
    int32_t cullingPlaneCount;
    Matrix4x4f lightView;
    Matrix4x4f lightProjection;
};

bool IsShadowCasterCandidate(const ShadowCasterCullingParameters& parameters, const SceneNode& node, const AABB& box);
int FilterShadowCasters(const ShadowCasterCullingParameters& parameters, const SceneNode* nodes, const AABB* boxes,
                        int32_t* indices, int count);
// Candidates that touch the culling sphere.
int FilterShadowCastersBySphere(const ShadowCasterCullingParameters& parameters, const SceneNode* nodes,
                                const AABB* boxes, int32_t* indices, int count);
// Candidates that meet the culling planes, and whose local box meets the light's frustum
// taken into the renderer's local space.
int FilterShadowCastersByPlanes(const ShadowCasterCullingParameters& parameters, const SceneNode* nodes,
                                const AABB* boxes, int32_t* indices, int count);

// [SECTION] Per-object lights
// One light of a node's list: its index among the visible lights and its importance.
struct ForwardLightEntry
{
    uint32_t lightIndex;
    float importance;
};

enum : uint32_t { kForwardLightsOffScreenGroups = 0x80000000u };  // in an offset: an off-screen group lit it

// Per render node its lights, most important first: entries[offsets[n] & ~bit 31 ..
// offsets[n + 1] & ~bit 31); offsets has node count + 1 entries. Empty when there were no
// nodes or no lights.
struct ForwardLightsPerObject
{
    ForwardLightsPerObject() : entries(kMemTempJobAlloc), offsets(kMemTempJobAlloc) {}
    dynamic_array<ForwardLightEntry> entries;
    dynamic_array<uint32_t> offsets;

    int GetLightCount(int node) const
    {
        return (int)((offsets[node + 1] & ~kForwardLightsOffScreenGroups) - (offsets[node] & ~kForwardLightsOffScreenGroups));
    }
    const ForwardLightEntry* GetLights(int node) const { return entries.data() + (offsets[node] & ~kForwardLightsOffScreenGroups); }
    // A light of the fade band just outside the view is among the node's.
    bool HasOffScreenLights(int node) const { return (offsets[node] & kForwardLightsOffScreenGroups) != 0; }
};

enum { kForwardLightPairsPerJob = 500 };

// The jobs ScheduleForwardLightsPerObject splits nodeCount nodes over (0 without nodes or lights).
int CountForwardLightJobs(int nodeCount, int lightCount);

// Fills out with jobs of about 500 node-light pairs each behind fence. On the deferred
// paths (2, 3) only nodes the deferred path cannot light get lights; the others get an
// empty range. queue, lights and out must outlive the fence.
void ScheduleForwardLightsPerObject(int renderingPath, const RenderNodeQueue& queue, const ActiveLights& lights,
                                    ForwardLightsPerObject& out, JobFence& fence);
