#pragma once
// [SECTION] CullResults: one camera's culling, from its construction by the caller (the
// render manager, a standalone or cubemap render) through rendering to its destruction.
// Culling (Camera::Cull, CameraCulling.cpp) starts jobs and returns before they finish:
// the fences below are what later readers wait on, at the latest the destructor. Every
// per-cull array is job-temporary memory and goes with the results.
//
//   CullResults results;
//   camera.Cull(nullptr, "", results);
//   if (results.isValid)
//       SharedRendererScene* scene = results.GetSharedRendererScene();
//
// Main thread; the jobs write only the arrays their fences guard.

#include <stdint.h>

#include "Runtime/Camera/CullingParameters.h"
#include "Runtime/Camera/Lighting.h"
#include "Runtime/Camera/Shadows/ShadowCulling.h"
#include "Runtime/Core/Jobs/JobTypes.h"
#include "Runtime/Core/Utilities/DynamicArray.h"
#include "Runtime/Renderers/RenderingConstants.h"

class BaseRenderer;
class Shader;
class SharedRendererScene;
class ThreadSharedObject;

class CullResults
{
public:
    CullResults();
    // Waits for every fence; releases the shared renderer scene and the shared renderer
    // data references; frees the arrays.
    ~CullResults();
    CullResults(const CullResults&) = delete;
    CullResults& operator=(const CullResults&) = delete;

    void SyncAllJobs();
    // The light culling job and every shadowed light's caster jobs; their lists are final.
    void SyncShadowCasterCulling();
    // Waits for them, frees the entries' caster lists and empties the entries.
    void ClearShadowedLights();
    // Made (job-temporary) and filled on the first call; later calls answer it.
    SharedRendererScene* GetSharedRendererScene();
    // One reference taken, released with the results.
    void AddSharedRendererData(ThreadSharedObject& data);

    // Visible-index arrays for the lists' counts (job-temporary); the static list's only
    // when no occlusion query fills its own (left null: culling points it at the input's
    // visibleStaticNodes). The occlusion query and that array go with the results.
    void AllocateVisibleIndices(bool staticListFromOcclusion);

    // Fences
    JobFence sceneCullingFence;
    JobFence lightCullingFence;
    JobFence callbackCollectionFence;
    JobFence occlusionFence;

    SceneCullingInput sceneCullingInput;
    dynamic_array<LODDataArray> lodData;  // sceneCullingInput.lodData points here

    ActiveLights activeLights;
    // What every shadowed light shares (job-temporary; null unless lights and shadow
    // casters were culled), and one entry per visible light that casts shadows.
    CameraShadowCullState* shadowCullState;
    dynamic_array<ShadowedLightCullResult> shadowedLights;

    // The visible renderers whose game objects asked for "OnWillRenderObject", and per
    // renderer type those whose type has will-render callbacks.
    dynamic_array<BaseRenderer*> willRenderObjectRenderers;
    dynamic_array<BaseRenderer*> rendererTypeLists[kRendererTypeCount];

    Shader* replacementShader;
    int32_t replacementTag;

    dynamic_array<ThreadSharedObject*> sharedRendererData;
    SharedRendererScene* sharedRendererScene;
    bool isValid;
};
