#pragma once
// [SECTION] SharedRendererScene: what the render jobs of one camera read, as one
// reference-counted snapshot: the visible renderers' render node queue and the queue the
// camera's command buffers flatten into, the visible lights with each node's forward
// lights, the probe data and lighting context, and a reference on the scene's shared
// lightmap data. The camera's culling results make it on first use
// (CullResults::GetSharedRendererScene); it lives while any render job holds it.
//
// Destruction waits for the forward-light job, releases the lightmap data, then frees the
// members in reverse order. Made and released on the main thread; read by jobs.

#include <stdint.h>

#include "Runtime/Camera/CullingTests.h"
#include "Runtime/Camera/Lighting.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Core/Jobs/JobTypes.h"
#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Threads/ThreadSharedObject.h"
#include "Runtime/Core/Utilities/DynamicArray.h"

struct SortingGroupEntry
{
    AABB bounds;
    uint32_t sortingKey;
};

class SharedRendererScene : public ThreadSharedObject
{
public:
    explicit SharedRendererScene(MemLabelIdentifier label);
    ~SharedRendererScene() override;

    RenderNodeQueue renderNodeQueue;
    RenderNodeQueue commandBufferNodeQueue;
    ActiveLights activeLights;
    JobFence forwardLightsFence;
    ForwardLightsPerObject forwardLights;
    dynamic_array<uint8_t> reflectionProbeData;
    dynamic_array<LightProbeProxyVolumeRenderData> proxyVolumes;
    // The sorting groups, by the group index of the nodes' sorting-group words: render
    // objects of a group sort by its centre and key.
    dynamic_array<SortingGroupEntry> sortingGroups;
    LightingContext lightingContext;
    ThreadSharedObject* lightmapData;  // SharedLightmapSettingsData, one reference
};
