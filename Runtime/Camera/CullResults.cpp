/*
 * Owns what one camera's culling allocates and tears it down in an order that holds while culling
 * jobs may still be running. The constructor zeroes the input and puts the arrays under the
 * job-temporary label; AllocateVisibleIndices sizes the index arrays before culling, and the
 * fences stand for the jobs that fill the results. The destructor waits on those fences first,
 * then releases references and frees arrays. ClearShadowedLights can also run on its own, so it
 * waits for the caster jobs itself.
 */
#include "Runtime/Camera/CullResults.h"

#include <string.h>

#include "Runtime/Camera/SharedRendererScene.h"
#include "Runtime/Camera/Shadows/ShadowCulling.h"
#include "Runtime/Core/Jobs/Jobs.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Startup/ModuleInterfaces.h"
#include "Runtime/Renderers/UmbraModule/IUmbra.h"
#include "Runtime/Core/Threads/ThreadSharedObject.h"

CullResults::CullResults()
    : lodData(kMemTempJobAlloc), shadowCullState(nullptr), shadowedLights(kMemTempJobAlloc), willRenderObjectRenderers(kMemTempJobAlloc),
      replacementShader(nullptr), replacementTag(0), sharedRendererData(kMemTempJobAlloc), sharedRendererScene(nullptr),
      isValid(false)
{
    // The null pointers this leaves are what AllocateVisibleIndices and the destructor test before
    // freeing, so both also work on results that never got an array.
    memset(&sceneCullingInput, 0, sizeof(sceneCullingInput));
    for (dynamic_array<BaseRenderer*>& list : rendererTypeLists)
    {
        // The member arrays start out under their default label; the swap gives each one the
        // job-temporary label, and the old storage goes with the local.
        dynamic_array<BaseRenderer*> inLabel(kMemTempJobAlloc);
        list.swap(inLabel);
    }
}

CullResults::~CullResults()
{
    // Running jobs still write the arrays freed below, so nothing may be released before this
    // wait.
    SyncAllJobs();
    if (sharedRendererScene != nullptr)
        sharedRendererScene->Release();
    sharedRendererScene = nullptr;
    SceneCullingInput& input = sceneCullingInput;
    if (input.occlusionQuery != nullptr)
        if (IUmbra* umbra = GetIUmbra())
            umbra->DestroyQuery(input.occlusionQuery);
    input.occlusionQuery = nullptr;
    // The static list's visible array is this one when the query filled it.
    if (input.visibleStaticNodes != nullptr && input.visibleStaticNodes != input.visible[kRendererListStatic].indices)
        MORVA_FREE(kMemTempJobAlloc, input.visibleStaticNodes);
    input.visibleStaticNodes = nullptr;
    for (int list = 0; list < kRendererListCount; ++list)
    {
        if (sceneCullingInput.visible[list].indices != nullptr)
            MORVA_FREE(kMemTempJobAlloc, sceneCullingInput.visible[list].indices);
        sceneCullingInput.visible[list].indices = nullptr;
    }
    for (ThreadSharedObject* data : sharedRendererData)
        data->Release();
    ClearShadowedLights();
    if (shadowCullState != nullptr)
        MORVA_FREE(kMemTempJobAlloc, shadowCullState);
    shadowCullState = nullptr;
}

void CullResults::SyncAllJobs()
{
    SyncFence(occlusionFence);
    SyncFence(sceneCullingFence);
    SyncFence(lightCullingFence);
    SyncFence(callbackCollectionFence);
    SyncShadowCasterCulling();
}

void CullResults::ClearShadowedLights()
{
    SyncShadowCasterCulling();
    for (ShadowedLightCullResult& light : shadowedLights)
        for (int list = 0; list < kRendererListCount; ++list)
            if (light.casterIndices[list] != nullptr)
                MORVA_FREE(kMemTempJobAlloc, light.casterIndices[list]);
    shadowedLights.clear();
}

void CullResults::SyncShadowCasterCulling()
{
    // The light job adds entries: wait for it before walking them.
    SyncFence(lightCullingFence);
    for (ShadowedLightCullResult& light : shadowedLights)
        SyncFence(light.fence);
}

void CullResults::AddSharedRendererData(ThreadSharedObject& data)
{
    data.Retain();
    sharedRendererData.push_back(&data);
}

void CullResults::AllocateVisibleIndices(bool staticListFromOcclusion)
{
    for (int list = 0; list < kRendererListCount; ++list)
    {
        VisibleIndexList& visible = sceneCullingInput.visible[list];
        // visibleStaticNodes may point at this same block. It is left alone here because that
        // pointer still owns it, and the destructor frees it once.
        if (visible.indices != nullptr && visible.indices != sceneCullingInput.visibleStaticNodes)
            MORVA_FREE(kMemTempJobAlloc, visible.indices);
        visible.indices = nullptr;
        visible.count = 0;
        if (list == kRendererListStatic && staticListFromOcclusion)
            continue;
        const uint64_t count = sceneCullingInput.lists[list].count;
        // Room for one index per node covers the case that all are visible; an empty list keeps a
        // null array with count 0.
        if (count > 0)
            visible.indices = static_cast<int32_t*>(MORVA_MALLOC(kMemTempJobAlloc, sizeof(int32_t) * (size_t)count));
    }
}
