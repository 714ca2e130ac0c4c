#pragma once
// [SECTION] What a camera's culling reads: the request, the camera's culling parameters
// and the scene culling input the culling jobs walk (five node lists, their visible-index
// outputs, the LOD selection of every LOD group manager). Plain records; the arrays they
// point at belong to the culling results (CullResults.h), in job-temporary memory.
//
// Node lists, numbered 0-4:
//   0 static   the renderer scene's first nodes (those the occlusion data knows)
//   1 dynamic  the rest of the renderer scene
//   2 the renderer scene's intermediate renderers, 3 the camera's
//   4 the terrain renderers the terrain module lists for the camera

#include <stdint.h>

#include "Runtime/Core/Geometry/Plane.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Vector3.h"

class Camera;
struct OcclusionTome;
struct UmbraQuery;
class Shader;
struct AABB;
struct SceneNode;

enum CullingRequestFlags : uint32_t
{
    kCullEvenWhenDisabled = 1u << 0,    // standalone and cubemap renders
    kCullUseOcclusion = 1u << 1,
    kCullLightsAndShadowCasters = 1u << 2,
    kCullStereo = 1u << 3,              // both eyes at once
};

struct CullingRequest
{
    Camera* camera;
    Shader* replacementShader;  // may be null
    int32_t replacementTag;     // its tag as a shader tag ID
    uint32_t flags;             // CullingRequestFlags
};

enum LayerCullMode : int32_t
{
    kLayerCullPlanar = 1,
    kLayerCullSpherical = 2,
};

// A camera culls with its six frustum planes; a shadowed light with up to ten caster planes.
enum { kCullingPlaneCount = 6, kMaxCullingPlaneCount = 10, kLayerCount = 32 };

struct CameraCullingParameters
{
    bool isOrthographic;
    Vector3f lodPosition;        // the camera's world position
    float fieldOfView;
    float orthographicSize;
    int32_t cameraPixelHeight;
    Plane cullingPlanes[kMaxCullingPlaneCount];  // a camera's: left, right, bottom, top, near, far
    int32_t cullingPlaneCount;
    uint32_t cullingMask;
    float layerFarCullDistances[kLayerCount];  // 0: no limit
    int32_t layerCullMode;       // LayerCullMode
    Matrix4x4f worldToClipMatrix;
    Vector3f position;
};

enum RendererListIndex
{
    kRendererListStatic = 0,
    kRendererListDynamic,
    kRendererListSceneIntermediate,
    kRendererListCameraIntermediate,
    kRendererListTerrain,
    kRendererListCount
};

// A node list: nodes and their bounds, parallel.
struct RendererCullingList
{
    const SceneNode* nodes;
    const AABB* bounds;
    uint64_t count;
};

// A list's visible nodes: indices into it.
struct VisibleIndexList
{
    int32_t* indices;
    int32_t count;
};

// One LOD group manager's selection for the camera: per record the level mask and fade.
struct LODDataArray
{
    const uint8_t* masks;
    const float* fades;
    intptr_t count;
};

enum SceneCullingFlags : uint32_t
{
    kSceneCullingUseOcclusion = 1u << 0,
    kSceneCullingLightsAndShadowCasters = 1u << 1,
    kSceneCullingStereo = 1u << 2,
    kSceneCullingShadowmask = 1u << 3,  // the lightmap settings' shadow-mask mode is 1
};

// A last test of a range's survivors (indices into the list, packed): narrows them in
// place and answers how many stay. Runs in the culling jobs.
typedef int SceneCustomCullFunction(void* userData, int listIndex, const RendererCullingList& list, int32_t* indices,
                                    int count);

struct SceneCullingInput
{
    RendererCullingList lists[kRendererListCount];
    VisibleIndexList visible[kRendererListCount];
    const LODDataArray* lodData;  // per LOD group manager, by its registry slot
    int32_t lodDataCount;
    CameraCullingParameters parameters;
    uint32_t flags;               // SceneCullingFlags
    int32_t renderingPath;
    SceneCustomCullFunction* customCull;  // null: none
    void* customCullUserData;
    // Occlusion, with kSceneCullingUseOcclusion: the camera's query (IUmbra::CreateQuery)
    // and the tome whose objects are the static list's nodes, in order. A failed query
    // clears the flag and the static list is culled like the others.
    UmbraQuery* occlusionQuery;
    int32_t* visibleStaticNodes;
    const OcclusionTome* occlusionData;
    const void* occlusionPortalStates;  // the tome's gates' states; null: all closed
};
