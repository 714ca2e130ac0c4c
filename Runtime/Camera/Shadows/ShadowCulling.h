#pragma once
// [SECTION] Shadow-caster culling: the casters each shadowed light of a camera's culling
// sees. Camera culling prepares the camera's shadow cull state once, then calls
// CullShadowCastersForLights once the light culling has listed the shadowed lights.
// Index: [SECTION] Camera state, Queries, Fade values, Caster planes, Culling.
//
// The camera's occlusion data does not narrow the casters yet: a camera that culls with it
// gets every caster the planes keep. Main thread, except the jobs.

#include <stdint.h>

#include "Runtime/Camera/CullingParameters.h"
#include "Runtime/Core/Geometry/Plane.h"
#include "Runtime/Core/Jobs/JobTypes.h"
#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Math/Vector4.h"

class Camera;
class CullResults;
class SharedLightData;
struct ActiveLight;

// [SECTION] Camera state: what every shadowed light of one culled camera shares.
struct CameraShadowCullState
{
    Matrix4x4f cameraToWorld;
    Matrix4x4f clipToWorld;               // inverse of shadowCullViewProjection
    Matrix4x4f shadowCullViewProjection;  // the camera's, or a rebuilt standard one
    Matrix4x4f worldToClip;               // as the camera gives it
    Matrix4x4f standardProjection;        // from near, far, field of view and aspect
    Matrix4x4f cullingMatrix;
    uint32_t cullingMask;
    Vector3f cameraPosition;
    Vector3f viewDirection;               // zero for a degenerate camera z axis
    bool stereo;
    bool orthographic;
    float orthographicSize;
    int32_t viewportWidth, viewportHeight;
    float shadowDistance;
    float projectionNear, projectionFar;
    float nearClip, farClip;
    float fieldOfView, aspect;
    float shadowFarRatio;                 // shadowDistance / projectionFar
    Plane shadowFrustum[6];               // left, right, bottom, top, near, far: the input
    Plane shadowFrustumWorking[6];
    Vector3f fadeCenter;
    float fadeRadius, fadeRadiusSquared;
    bool fadeSphere;                      // true: around fadeCenter; false: distance
    float layerCullDistances[32];
    bool layerCullSpherical;
};

// Fills out from the camera (Algorithms of the culling: matrices, the shadow frustum with
// its far plane at shadowDistance, the fade centre). shadowProjection 1 is stable fit.
void PrepareCameraShadowCullState(const Camera& camera, int shadowProjection, float shadowDistance,
                                  CameraShadowCullState& out);

// [SECTION] Queries
// Native shadow-map comparison, render-to-cubemap and non-power-of-two render textures.
bool AreShadowsSupported();
// The quality level's shadows on (and, for directional lights, a shadow distance above 0).
bool CanLightCastShadows(int lightType);
// Not at the OpenGL ES 2 level, hard and soft shadows, a shadow distance above 0.
bool AreSoftShadowsEnabled(int shadowsSetting, float shadowDistance);

// [SECTION] Fade values
// (centre, 1) for the sphere type, (centre, 0) for the distance type; the fade radius is the
// sphere's, or the shadow distance for the distance type.
void GetShadowFadeCenterAndType(const CameraShadowCullState& state, Vector4f& centerAndType, float& shadowDistance,
                                float& fadeRadius);
// x 1 - strength; with a fade radius: far clip / shadowDistance, 1 / (0.2 s), 1 - r / (0.2 s);
// without one (r <= 0): +infinity, 0, 1.
Vector4f ComputeShadowFadeParams(float cameraFarClip, float strength, float shadowDistance, float fadeRadius);

// Whether lightmapped renderers cast no realtime shadows for the light: its shadows from
// static geometry are baked (area lights always), or shadowMaskMode (the scene's lightmap
// settings) is 1 and the light has an occlusion-mask channel.
bool LightExcludesLightmappedCasters(const SharedLightData& light, int shadowMaskMode);

// [SECTION] Caster planes
enum { kMaxShadowCullPlaneCount = kMaxCullingPlaneCount };

// The planes every point that can shadow the receiving volume lies inside, the count after
// them.
struct ShadowCullPlanes
{
    Plane planes[kMaxShadowCullPlaneCount];
    int32_t count;
};

// frustumPlanes: left, right, bottom, top, near, far. lightVector: the direction the light
// travels for directional lights, else the light's position. Skipped planes are neither
// copied nor the first plane of a silhouette edge. A perspective camera's edge ends are
// moved along their rays from the camera by nearScale (near end) and farScale (far end).
void BuildShadowCasterCullPlanes(bool orthographic, const Plane frustumPlanes[6], const Matrix4x4f& clipToWorld,
                                 const Vector3f& cameraPosition, int lightType, const Vector3f& lightVector,
                                 ShadowCullPlanes& out, const bool skipPlanes[6], float nearScale, float farScale);

// [SECTION] Culling
// One per visible light that casts shadows, in the culling results.
// The lighting area appends one with the light's activeLightIndex; culling fills the rest.
struct ShadowedLightCullResult
{
    static constexpr float kInfinity = __builtin_huge_valf();
    int32_t activeLightIndex = -1;
    MinMaxAABB casterBounds{Vector3f(kInfinity, kInfinity, kInfinity), Vector3f(-kInfinity, -kInfinity, -kInfinity)};  // empty: no caster
    int32_t* casterIndices[kRendererListCount] = {};  // per node list (job-temporary, the results free them)
    int32_t casterCounts[kRendererListCount] = {};
    SceneCullingInput cullInput = {};             // the camera's, with the light's planes
    JobFence fence;                               // the jobs filling this entry
    void* occlusionQuery = nullptr;               // null without occlusion data
    bool computeCasterBounds = false;
};

// Resets entry for the light, copies the camera's culling input into it and replaces its
// planes with the light's caster planes; the culling matrix, position, mask and level-of-
// detail values are the camera's.
void SetupLightShadowCullPlanes(const ActiveLight& light, int activeLightIndex, const CameraShadowCullState& state,
                                const SceneCullingInput& cameraInput, ShadowedLightCullResult& entry);

// Casters for the first lightCount shadowed lights of results (each entry's visible light
// listed in results' visible lights), in jobs behind each light's fence: every non-empty
// node list in ranges of at least 4096 nodes, one job per range, then a combine step that
// packs each list's indices and merges the caster bounds. Per node, in list order: the
// light's planes, the camera's visibility and layer cull distance, the spot frustum or the
// point light's range, the caster test (casting on, both culling masks, lightmapped
// renderers per LightExcludesLightmappedCasters, the per-layer shadow distance), the
// input's custom callback. Nothing when lightCount is 0, on the vertex-lit path (no
// shadows), without the camera's shadow cull state or when all five node lists are empty.
// With the camera's occlusion query running, waits for it first (its failure clears the
// input's occlusion flag).
// results.shadowedLights must not grow past its capacity while the jobs run.
void CullShadowCastersForLights(int lightCount, const SceneCullingInput& input, CullResults& results);
// The same for the entries first to end-1 the light culling job added, on the calling
// thread (that job); the light's fence stays clear.
void CullShadowCastersForAddedLights(int first, int end, const CameraShadowCullState& state, CullResults& results);
