#pragma once
// [SECTION] The forward shader render loop: a camera's opaque or transparent objects drawn
// with the forward passes of their shaders.
// For each object the loop picks the sub-shader (the object's, the shader's forward one, or
// on the vertex-lit path the fallback for lightmapped or unlit objects) and every pass that
// applies to it, sorts the passes (the opaque or transparent order, in a job) and draws
// them through the device's asynchronous execution, one scratch per job, each with its own
// pass-context copy and batcher; projector nodes are drawn between the objects by render
// queue.
//
//   DoForwardShaderRenderLoop(context, context.opaqueObjects, results, true, false, true, 0);
//
// Main thread; the sort runs on a worker. Index: [SECTION] Loop, Pass choice.

#include <stdint.h>

#include "Runtime/Camera/Lighting.h"
#include "Runtime/Camera/RenderLoops/DrawKey.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Camera/RenderLoops/RenderSort.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/Shadows/ShadowMapCache.h"
#include "Runtime/Core/Math/AABB.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Shaders/GlobalShaderState.h"

class RenderTexture;
class SharedMaterialData;
struct CameraShadowCullState;
struct ShadowMapJobHeader;

enum ForwardLoopFlags : uint32_t
{
    kForwardLoopSkipEyeSetup = 128,
};

// Pass types of the forward loop's passes.
enum ForwardPassType
{
    kForwardPassUnlit = 0,
    kForwardPassVertex = 1,
    kForwardPassVertexLightmappedEncoded = 2,
    kForwardPassVertexLightmapped = 3,
    kForwardPassBase = 4,
    kForwardPassAdd = 5,
};

// [SECTION] Loop
// A light whose shadows some objects receive: their bounds, its shadow-map job and, once
// taken from the camera's cache or rendered, the texture the receivers sample (its map or,
// for the main directional light with cascades, its screen-space mask) with its values.
struct ForwardShadowedLight
{
    const ActiveLight* light;
    int32_t activeLightIndex;  // in the culling results
    AABB receiverBounds;
    ShadowMapJobHeader* job;    // null: none started
    RenderTexture* shadowMap;   // null: none
    ShadowMapCacheValues values;
    bool cached;                // the camera's shadow cache keeps the map
};

// The pass object of one forward pass over a list of objects (job-temporary).
struct ForwardShaderRenderLoop : public ThreadSharedObject
{
    explicit ForwardShaderRenderLoop(MemLabelIdentifier label);
    ~ForwardShaderRenderLoop() override;

    RenderLoopContext* context = nullptr;   // one reference
    ThreadSharedObject* lightmapData = nullptr;  // one reference
    dynamic_array<RenderObjectData> objects;
    dynamic_array<ForwardPassData> entries;
    // Per object its ForwardLightsBlock in lightBlocks, at lightBlockOffsets[object].
    dynamic_array<uint8_t> lightBlocks;
    dynamic_array<uint32_t> lightBlockOffsets;
    dynamic_array<uint32_t> projectors;     // projector node indices, in queue order
    LightingContext lighting;               // the ambient probe and the scene's probe data
    const ILighting* lightingArea = nullptr;  // what picks and sets lights and probe records
    ForwardShadowedLight mainShadowedLight = {};  // light null: none
    dynamic_array<ForwardShadowedLight> additionalShadowedLights;
    int32_t shadowProjection = 0;           // the quality level's
    bool softShadows = false;               // soft shadows allowed (quality and device)
    bool hardShadowsOnly = false;           // the quality level's shadows are hard only
    bool opaque = true;
    bool batching = true;
    bool instancing = false;  // the device can instance

    const ForwardLightsBlock& GetLights(size_t object) const
    {
        return *reinterpret_cast<const ForwardLightsBlock*>(lightBlocks.data() + lightBlockOffsets[object]);
    }
};

// One job's share of a forward pass.
struct ForwardShaderRenderLoopScratch : public GfxDeviceAsyncCommand::ArgScratch
{
    ForwardShaderRenderLoopScratch();
    ~ForwardShaderRenderLoopScratch() override;
    // Drops the context reference.
    void ReleaseResources() override;

    ShaderPassContext passContext;
    RenderLoopContext* contextRef = nullptr;
    uint32_t firstElement = 0;
    uint32_t elementCount = 0;
    uint32_t nodeCount = 0;
    int32_t firstProjector = -1;  // into the loop's projectors; -1: the first at or above queueStart
    int32_t queueStart = -1;  // the projector window: 0..2501 opaque, 2501..5000 transparent
    int32_t queueEnd = 0;
    bool lastChunk = false;
    bool shadowMaskProbes = false;  // shadowmask mode 1: probe-lit objects carry probe occlusion
    int drawCalls = 0;  // the batcher's, for the statistics
};

// Draws objects with their forward passes. batchingOff: no dynamic batching;
// clearCameraFirst: the camera's target cleared as its clear flags say before drawing;
// flags: ForwardLoopFlags.
void DoForwardShaderRenderLoop(RenderLoopContext& context, const dynamic_array<RenderObjectData>& objects,
                               CullResults& results, bool opaque, bool batchingOff, bool clearCameraFirst,
                               uint32_t flags);

// The shadow steps around the drawing. A receiver of a shadowed light that is not the
// object's main one joins the light's record (its bounds grown), or starts one unless the
// light is local and lies farther along the view than shadowDistance plus its reach.
void AddShadowReceiver(const AABB& bounds, const ActiveLight& light, int activeLightIndex,
                       const CameraShadowCullState& state, dynamic_array<ForwardShadowedLight>& list,
                       float shadowDistance);
// Each record's map from the camera's cache, else a shadow-map job over its receivers
// (bounds widened by 0.01).
void SetupForwardShadows(CullResults& results, ShadowMapCache* cache, ForwardShadowedLight& main,
                         dynamic_array<ForwardShadowedLight>& additional);
// The fade values, then each started job's map drawn (the main directional light's collected
// into screen space when the graphics tier uses cascades) and kept in the camera's cache;
// the camera's targets and matrices again afterwards, the shadow keywords cleared.
void RenderForwardShadowMaps(ShaderPassContext& context, ForwardShaderRenderLoop& loop, CullResults& results);
// What a pass needs of the record's map: the texture, the matrices and cascade values and
// the keywords; without a map the shadow keywords are cleared.
void SetForwardShadowParameters(ShaderPassContext& context, const ForwardShadowedLight* record, int shadowProjection,
                                bool softAllowed, bool hardOnly);
// The jobs destroyed; maps the cache does not keep given back; the records emptied.
void ReleaseForwardShadows(ForwardShadowedLight& main, dynamic_array<ForwardShadowedLight>& additional);

// The jobs a pass of entryCount entries is split over and the entries of each:
// max(entries / jobs + 1, minimum); one job when an entry draws procedurally instanced.
int CountForwardRenderJobs(int entryCount, int deviceJobs, int minimumPerJob, bool procedural, int& perJob);
// Each job's first projector: walking the entries in order, the projectors below each
// entry's queue are drawn before it; a job starts where the previous one stopped.
// entryQueues: the render queue of each entry; projectorQueues: of each projector, rising.
void AssignProjectorRanges(const int32_t* entryQueues, const int32_t* projectorQueues, int projectorCount,
                           ForwardShaderRenderLoopScratch* const* scratches, int jobCount);

// [SECTION] Pass choice
struct ForwardPassQuery
{
    uint32_t passFlags;          // the pass's (soft vegetation, only directional)
    int passType;
    bool lightmapped;
    bool decodesLightmaps;       // the device reads lightmaps without the encoded form
    bool vertexLitPath;
    bool hasAdditionalLights;
    bool softVegetation;         // the current quality level's
};
bool IsForwardPassApplicable(const ForwardPassQuery& query, const SharedMaterialData* material);

// The sub-shader an object draws with, and whether on the vertex-lit path; -1 when none.
int ChooseForwardSubShader(const Shader& shader, int ownSubShader, bool lightmapped, bool vertexLitRendering,
                           bool& vertexLitPath);
