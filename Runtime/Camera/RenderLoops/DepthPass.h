#pragma once
// [SECTION] Depth and replacement passes: render nodes drawn into a camera texture the caller
// has made current. The depth pass draws opaque material slots (queue up to 2500) with their
// shadow-caster pass and batches equal draw states; the replacement pass draws every slot
// the replacement shader has a sub-shader for, each of its passes once per node, unbatched.
// Each pass runs over every visible node of a scene (the camera's own depth and
// depth-normals textures) or over a list of render objects (forward objects added to a
// deferred path's textures).
//
//   ReplacementShaderRecord none = {};
//   RenderDepthPassForScene(scene, none, 0, *GetGlobalShaderState());
//   RenderReplacementPassForScene(scene, depthNormalsShader, "RenderType", *GetGlobalShaderState());
//
// The element list is built on the main thread and sorted by a job whose fence the device
// waits on before it runs the chunks, in order, on the calling thread; every scratch and
// the pass object are released before the call returns.
//
// Index: [SECTION] Records, Keys and chunks, Passes, Jobs.

#include <stdint.h>

#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Core/Jobs/JobTypes.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Threads/ThreadSharedObject.h"
#include "Runtime/Core/Utilities/DynamicArray.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Shaders/GlobalShaderState.h"

class Shader;
class SharedRendererScene;

// [SECTION] Records
// One drawn material slot of the depth pass.
struct DepthPassData
{
    uint64_t passSortKey;
    uint32_t nodeIndex;
    int32_t subShaderIndex;
    Shader* shader;  // the replacement shader when one is given, else the material's
    uint32_t materialIndex;
};

// One drawn material slot of the replacement pass.
struct ReplacementPassData
{
    uint64_t passSortKey;
    uint32_t nodeIndex;
    int32_t subShaderIndex;
    Shader* shader;  // the replacement shader
    uint32_t materialIndex;
    float lodFade;
    uint32_t sortingKey;
    uint32_t sortingGroupKey;
    uint16_t secondaryOrder;
};

// The pass objects (job-temporary): they hold the scene and the sorted element list.
struct DepthPass : public ThreadSharedObject
{
    DepthPass();
    // Releases the scene.
    ~DepthPass() override;

    SharedRendererScene* scene = nullptr;  // one reference
    dynamic_array<DepthPassData> elements;
    JobFence sortFence;
    Matrix4x4f worldToCamera = Matrix4x4f::identity;
    int32_t shadowProjection = 0;
    bool dynamicBatching = false;
    bool shadowCasterKeywords = true;
};

struct ReplacementPass : public ThreadSharedObject
{
    ReplacementPass();
    ~ReplacementPass() override;

    SharedRendererScene* scene = nullptr;  // one reference
    dynamic_array<ReplacementPassData> elements;
    JobFence sortFence;
    Matrix4x4f worldToCamera = Matrix4x4f::identity;
    bool dynamicBatching = false;
};

// One chunk of either pass: a copy of the pass context and the element range.
struct DepthOrReplacementPassScratch : public GfxDeviceAsyncCommand::ArgScratch
{
    // Forgets the device.
    void ReleaseResources() override;

    ShaderPassContext passContext;
    uint32_t firstElement = 0;
    uint32_t elementCount = 0;
    // What the chunk's batch renderer did (tests and counters).
    int drawCalls = 0;
    int keyChangeFlushes[16] = {};  // by the draw-key comparison's answer
};

// [SECTION] Keys and chunks
// Bits 56-63 the sub-shader's low 8 bits; 42-55 the mesh sort ID's low 14 bits of a
// statically batched node, else 0x3FFF; 32-41 the depth's float pattern's top 10 bits;
// 24-31 (material ID >> 1)'s low 8 bits; 16-23 the first static-batch sub-mesh; 0-15 the mesh
// sort ID. The key only orders draws: a negative depth keeps its top bits as they are.
uint64_t MakePassSortKey(int subShaderIndex, bool staticallyBatched, int32_t meshSortID, float depth,
                         int32_t materialID, uint32_t firstSubMesh);

// The chunks of n elements: count = min(jobCount, n / 256 + 1) (at least 1); each takes
// n / count, the last the rest. Answers the count; bounds gets count + 1 entries, the last n.
int SplitPassChunks(uint32_t n, int jobCount, dynamic_array<uint32_t>& bounds);
// The device's job count: its parallel render jobs with graphics jobs on, else 1.
int GetPassJobCount(const GfxDevice& device, const ShaderPassContext& passContext);

// [SECTION] Passes
// Options bit 0: dynamic batching off. With an empty record each material's own shader and
// its active sub-shader; with a shader and tag the sub-shader the tag picks. Nothing
// without a visible node or object.
void RenderDepthPassForScene(SharedRendererScene& scene, const ReplacementShaderRecord& replacement, int options,
                             ShaderPassContext& passContext);
void RenderDepthPassForObjects(const dynamic_array<RenderObjectData>& objects, SharedRendererScene& scene,
                               const ReplacementShaderRecord& replacement, int options,
                               ShaderPassContext& passContext);
// The tag's name becomes its tag ID; nothing without a replacement shader.
void RenderReplacementPassForScene(SharedRendererScene& scene, Shader* replacementShader, const char* tagName,
                                   ShaderPassContext& passContext);
void RenderReplacementPassForObjects(const dynamic_array<RenderObjectData>& objects, SharedRendererScene& scene,
                                     const ReplacementShaderRecord& replacement, ShaderPassContext& passContext);

// [SECTION] Jobs
void RenderDepthPassJob(DepthOrReplacementPassScratch& scratch, const DepthPass& pass);
void RenderReplacementPassJob(DepthOrReplacementPassScratch& scratch, const ReplacementPass& pass);
