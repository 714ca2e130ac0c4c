#pragma once
// [SECTION] RenderLoop: a camera's render-loop record and the per-frame render-loop context.
// The camera owns its RenderLoop from construction to destruction: the camera, the context
// of the render in progress and the camera's image filters, those that run after opaque
// geometry and the rest. Each rendered frame the camera calls, in order:
//
//   PrepareRenderLoop(camera, *results.GetSharedRendererScene(), loop);  // after culling
//   DoRenderLoop(loop, path, results, shadowMapCache, false);             // perform function
//   RenderImageEffects(loop, false);
//   CleanupAfterRenderLoop(loop);                                         // camera clean-up
//
// The context is reference counted and job-temporary: render jobs take their own
// references and may read it until the last one goes. DoRenderLoop turns the visible
// render nodes into the opaque (queue up to 2500) and transparent lists of
// RenderObjectData, one per material slot, with their sort keys, and runs the stages:
// the forward loop over the opaque list (or a deferred path and its forward leftovers),
// the skybox, motion vectors, the opaque image effects, the forward loop over the
// transparent list, the forward objects' share of the depth textures and last the render
// manager's render-object behaviours.
//
// Index: [SECTION] RenderObjectData, RenderLoopContext, RenderLoop, Stages.

#include <stdint.h>

#include "Runtime/Camera/CullingParameters.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Rect.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Threads/ThreadSharedObject.h"
#include "Runtime/Core/Utilities/DynamicArray.h"

class Camera;
class CullResults;
class Object;
class RenderNodeQueue;
class RenderTexture;
class Shader;
class ShadowMapCache;
struct ShaderPassContext;
class SharedMaterialData;
class SharedRendererScene;
struct RenderLoop;
struct RenderNode;

// [SECTION] RenderObjectData: one material slot of a visible render node with its sort keys.
struct RenderObjectData
{
    Shader* shader;            // the replacement shader when there is one, else the material's
    uint32_t batchKey;         // material ID's low 12 bits << 20 | the node's mesh handle's low 20 bits
    uint32_t nodeIndex;        // in the context's renderNodes
    int16_t queue;
    uint16_t subMeshIndex;
    int16_t subShaderIndex;    // -1: the forward loop chooses
    uint16_t materialIndex;
    float sortDistance;        // larger = nearer
    float viewDepth;           // along the view direction
    uint32_t meshSortKey;      // mesh handle's low 16 bits << 16 | subMeshIndex
    int32_t sortingKey;        // the node's global sorting key, or its sorting group's
    uint32_t sortingGroupKey;  // the node's sorting-group word (group index << 12; 0xFFFFF none)
};
static_assert(sizeof(RenderObjectData) == 48);

enum { kRenderQueueFirstTransparent = 2501, kNoSortingGroup = 0xFFFFF };

// The record a depth pass of forward objects filters with; empty after prepare.
struct ReplacementShaderRecord
{
    Shader* shader;
    int32_t tagNameID;
};

// [SECTION] RenderLoopContext
struct RenderLoopContext : public ThreadSharedObject
{
    // One reference; empty lists in the job-temporary label.
    RenderLoopContext();
    // Releases the scene reference; frees both lists.
    ~RenderLoopContext() override;

    Camera* camera = nullptr;
    CameraCullingParameters cullingParameters = {};
    ShadowMapCache* shadowMapCache = nullptr;  // the camera's
    Matrix4x4f worldToCamera = Matrix4x4f::identity;
    Rectf renderRect{};
    Vector3f cameraPosition = Vector3f(0.0f, 0.0f, 0.0f);
    Vector3f sortAxis = Vector3f(0.0f, 0.0f, 0.0f);
    int32_t sortMode = 0;  // 1 distance to the camera, 2 view-space depth, 3 along sortAxis
    bool nodesComplete = false;
    bool hasReplacementShader = false;
    int32_t stereoMode = 2;
    SharedRendererScene* scene = nullptr;  // one reference
    RenderNodeQueue* renderNodes = nullptr;
    RenderNodeQueue* secondaryNodes = nullptr;
    dynamic_array<RenderObjectData> opaqueObjects;
    dynamic_array<RenderObjectData> transparentObjects;
    ReplacementShaderRecord replacementShader = {};
    RenderLoop* owner = nullptr;
    // Pool temporaries the render's passes keep until the camera is done (the deferred
    // G-buffer, depth copy and depth-normals), given back by CleanupAfterRenderLoop.
    dynamic_array<RenderTexture*> temporaries;
};

// [SECTION] RenderLoop
// One image filter: the component, its method and two flags.
struct ImageFilter
{
    Object* component;
    void* method;
    bool opaqueOnly;
    bool transformsToLDR;
};

struct ImageFilters
{
    dynamic_array<ImageFilter> afterOpaque;
    dynamic_array<ImageFilter> afterEverything;
};

struct RenderLoop
{
    Camera* camera = nullptr;
    RenderLoopContext* context = nullptr;
    ImageFilters filters;

    // Where Camera::AddImageFilter and RemoveImageFilter insert and remove entries.
    static ImageFilters& GetImageFilters(RenderLoop& loop) { return loop.filters; }
};

// Everything cleared but the camera.
RenderLoop* CreateRenderLoop(Camera& camera);
// Frees both filter lists, then the record; null is ignored.
void DeleteRenderLoop(RenderLoop* loop);

// A new context (one reference) on the scene (one reference taken) stored as the loop's.
// A context left from an earlier frame must have gone through CleanupAfterRenderLoop.
void PrepareRenderLoop(Camera& camera, SharedRendererScene& scene, RenderLoop& loop);
// The grab-pass temporaries and the context's kept ones back to the pool, then the loop's
// context reference dropped.
void CleanupAfterRenderLoop(RenderLoop& loop);
// The camera's built-in temporary texture of a type (the camera stack's; outside a stack a
// pool temporary the context keeps); width and height -1 the camera's size. Null when it
// cannot be made.
RenderTexture* GetRenderLoopBuiltinTexture(RenderLoopContext& context, int type, int width, int height,
                                           int depthFormat, int colorFormat, int readWrite);

// [SECTION] Stages
// The camera's matrices, position, render rectangle and transparency sort settings (the
// graphics settings' when the camera keeps the implicit ones; mode 0 becomes 2 for an
// orthographic camera, else 1) into the context.
void SetupRenderLoopSortParameters(RenderLoopContext& context, bool nodesComplete, bool hasReplacementShader);
// Nearer objects get larger sort distances in every mode; viewZ is the view-space z.
void CalculateSortDistances(const RenderLoopContext& context, const Vector3f& center, float fudge,
                            float& sortDistance, float& viewZ);
// The two lists from the context's render nodes; nodes drawn into shadow maps only are left
// out, and with a replacement shader the slots it has no sub-shader for.
void BuildRenderObjectLists(RenderLoopContext& context, Shader* replacementShader, int32_t replacementTag);
// The sub-shader an object draws with: without a replacement shader its own shader's active
// one (-1 without a shader); with one but no tag (a tag name of 0 or less), 0; otherwise
// the first replacement sub-shader whose tag has tagValue, a value of 0 or less being the
// object shader's own in its active sub-shader. -1 when nothing matches: not drawn.
int GetReplacementSubShaderIndex(const Shader* shader, const Shader* replacement, int32_t tagName, int32_t tagValue);
// As above with the material's override of the tag as the value (0 without one).
int GetReplacementSubShaderIndexForMaterial(const Shader* shader, const ReplacementShaderRecord& replacement,
                                            const SharedMaterialData& material);

// The stages of one camera's render: path 3 deferred shading, 2 legacy deferred lighting,
// else forward. The loop needs its context (PrepareRenderLoop). Device wireframe kept,
// sRGB writing as the colour space says.
void DoRenderLoop(RenderLoop& loop, int renderingPath, CullResults& results, ShadowMapCache* shadowMapCache,
                  bool nodesComplete);
// The camera's "_CameraMotionVectorsTexture" (MotionVectorRenderLoop.h): true when drawn.
bool RenderMotionVectors(RenderLoopContext& context);
// The objects a deferred path leaves, drawn forward without dynamic batching and added to
// the depth textures; fog is off for them after deferred shading.
void RenderForwardLeftovers(int renderingPath, RenderLoopContext& context, CullResults& results,
                            bool ownDepthTexture, RenderTexture* depthTexture, RenderTexture* depthNormalsTexture,
                            dynamic_array<RenderObjectData>& leftovers);
// Nothing without a depth texture or objects (the forward path has neither texture).
void AddForwardObjectsToDepthTextures(RenderLoopContext& context, RenderTexture* depthTexture,
                                      RenderTexture* depthNormalsTexture, const dynamic_array<RenderObjectData>& objects,
                                      bool ownDepthTexture, int options, bool keepTarget, ShaderPassContext& passContext);
// Events 12 and 13 (opaque only) or 18 and 19 around the camera's filters, whose result
// becomes its current target; the camera's setup is applied again with its targets.
void RenderImageEffects(RenderLoop& loop, bool opaqueOnly);
// The camera's view and its own projection (regular) or the render projection.
void SetupCameraMatricesForPass(Camera& camera, bool regularProjection);
