/*
 * Builds a camera's render snapshot once, on first request, and hands the same one to later
 * callers. The node queue comes first because the forward-light job, whose fence the snapshot
 * keeps, is scheduled from it and the copied lights.
 */
#include "Runtime/Camera/SharedRendererScene.h"

#include "Runtime/Camera/CullResults.h"
#include "Runtime/Core/Jobs/Jobs.h"
#include "Runtime/Renderers/LightmapSettings.h"

SharedRendererScene::SharedRendererScene(MemLabelIdentifier label)
    : ThreadSharedObject(label), renderNodeQueue(label), commandBufferNodeQueue(label), reflectionProbeData(label),
      proxyVolumes(label), sortingGroups(label), lightingContext(), lightmapData(nullptr)
{
}

SharedRendererScene::~SharedRendererScene()
{
    // The job may still be using the members, so they must outlive it.
    SyncFence(forwardLightsFence);
    if (lightmapData != nullptr)
        lightmapData->Release();
    lightmapData = nullptr;
}

SharedRendererScene* CullResults::GetSharedRendererScene()
{
    if (sharedRendererScene != nullptr)
        return sharedRendererScene;
    SharedRendererScene* scene = MORVA_NEW(SharedRendererScene, kMemTempJobAlloc)(kMemTempJobAlloc);
    sharedRendererScene = scene;
    PrepareRenderNodeQueue(*this, kRenderNodeQueueAddProjectors | kRenderNodeQueueProbeData, scene->renderNodeQueue);
    // The active lights may be copied only once the culling job behind this fence has finished.
    SyncFence(lightCullingFence);
    scene->activeLights.CopyFrom(activeLights);  // a reference of its own on every record
    ScheduleForwardLightsPerObject(sceneCullingInput.renderingPath, scene->renderNodeQueue, scene->activeLights,
                                   scene->forwardLights, scene->forwardLightsFence);
    if (const ILighting* lighting = GetILighting())
    {
        lighting->CopyReflectionProbeData(scene->reflectionProbeData);
        lighting->CopyProxyVolumeRecords(scene->proxyVolumes);
    }
    LightmapSettings* settings = GetLightmapSettingsPtr();
    FillLightingContext(scene->lightingContext, settings);
    // Stays null without lightmap settings, which is why the destructor tests it before releasing.
    scene->lightmapData = settings != nullptr ? settings->AcquireSharedData() : nullptr;
    return scene;
}
