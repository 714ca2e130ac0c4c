#include "Runtime/Camera/RendererCullingJobs.h"

#include <string.h>

#include <new>

#include "Runtime/Camera/CameraJobs.h"
#include "Runtime/Camera/CullingParameters.h"
#include "Runtime/Camera/CullingTests.h"
#include "Runtime/Core/Jobs/Jobs.h"
#include "Runtime/Core/Memory/MemoryManager.h"

// One list's culling: its ranges and each range's survivor count.
struct RendererListCulling
{
    RendererCullingList list;
    int32_t listIndex;
    VisibleIndexList* output;
    int32_t rangeCount;
    int32_t firstJob;  // its first range among the job's
    JobRange ranges[kMaxJobRanges];
    int32_t survivors[kMaxJobRanges];
};

struct RendererCullingJobData
{
    const SceneCullingInput* input;
    CullingPlaneSet planes;
    bool layerDistances;  // some layer has a cull distance
    int32_t listCount;
    RendererListCulling lists[kRendererListCount];
};

namespace
{
    bool HasLayerDistances(const CameraCullingParameters& parameters)
    {
        for (float distance : parameters.layerFarCullDistances)
            if (distance != 0.0f)
                return true;
        return false;
    }
}

int CountNonEmptyRendererLists(const SceneCullingInput& input)
{
    int count = 0;
    for (const RendererCullingList& list : input.lists)
        count += list.count > 0 && list.nodes != nullptr ? 1 : 0;
    return count;
}

int ConfigureCullingRanges(uint64_t nodeCount, JobRange* ranges)
{
    if (nodeCount == 0)
        return 0;
    // Whole multiples of the minimum, so that no range (the last takes the rest) falls short.
    const uint64_t most = kMaxJobRanges;
    uint64_t count = nodeCount / kCullingMinNodesPerJob;
    count = count < 1 ? 1 : count > most ? most : count;
    const uint64_t size = nodeCount / count;
    for (uint64_t r = 0; r < count; ++r)
        ranges[r] = JobRange{r * size, r + 1 < count ? size : nodeCount - r * size, count};
    return (int)count;
}

void CullRendererRangeJob(void* userData, unsigned jobIndex)
{
    RendererCullingJobData& data = *static_cast<RendererCullingJobData*>(userData);
    int l = data.listCount - 1;
    while (l > 0 && (int)jobIndex < data.lists[l].firstJob)
        --l;
    RendererListCulling& culling = data.lists[l];
    const int rangeIndex = (int)jobIndex - culling.firstJob;
    const SceneCullingInput& input = *data.input;
    const JobRange& range = culling.ranges[rangeIndex];
    const int begin = (int)range.firstItem;
    const int end = begin + (int)range.itemCount;
    int32_t* out = culling.output->indices + begin;
    int count = FilterRendererVisibility(input, culling.list.nodes, begin, end, out);
    count = FilterIndicesByPlanes(data.planes, culling.list.bounds, out, count);
    if (data.layerDistances)
        count = FilterByLayerCullDistance(input.parameters, culling.list.nodes, culling.list.bounds, out, count);
    if (input.customCull != nullptr)
        count = input.customCull(input.customCullUserData, culling.listIndex, culling.list, out, count);
    culling.survivors[rangeIndex] = count;
}

void CombineCulledRanges(void* userData)
{
    RendererCullingJobData* data = static_cast<RendererCullingJobData*>(userData);
    for (int l = 0; l < data->listCount; ++l)
    {
        RendererListCulling& culling = data->lists[l];
        int32_t* indices = culling.output->indices;
        int32_t total = culling.survivors[0];
        for (int r = 1; r < culling.rangeCount; ++r)
        {
            const int32_t start = (int32_t)culling.ranges[r].firstItem;
            const int32_t count = culling.survivors[r];
            if (count > 0 && start != total)
                memmove(indices + total, indices + start, sizeof(int32_t) * (size_t)count);
            total += count;
        }
        culling.output->count = total;
    }
    data->~RendererCullingJobData();
    FreeWithLabel(data, kMemTempJobAlloc);
}

int ScheduleCullingJobs(JobFence& fence, const JobFence* dependsOn, SceneCullingInput& input)
{
    SyncFence(fence);
    uint64_t total = 0;
    for (int k = 0; k < kRendererListCount; ++k)
    {
        input.visible[k].count = 0;
        if (input.lists[k].nodes != nullptr && input.visible[k].indices != nullptr)
            total += input.lists[k].count;
    }
    const int lists = CountNonEmptyRendererLists(input);
    if (lists == 0)
        return 0;

    void* memory = AllocateWithLabel(sizeof(RendererCullingJobData), 16, kMemTempJobAlloc, kAllocateOptionNone,
                                     __FILE__, __LINE__);
    if (memory == nullptr)
        return lists;
    const int planeCount = input.parameters.cullingPlaneCount < kMaxCullingPlaneCount
                               ? input.parameters.cullingPlaneCount
                               : kMaxCullingPlaneCount;
    RendererCullingJobData* data = new (memory)
        RendererCullingJobData{&input, CullingPlaneSet(input.parameters.cullingPlanes, planeCount),
                               HasLayerDistances(input.parameters), 0, {}};
    int jobs = 0;
    for (int k = 0; k < kRendererListCount; ++k)
    {
        const RendererCullingList& list = input.lists[k];
        if (list.count == 0 || list.nodes == nullptr || input.visible[k].indices == nullptr)
            continue;  // empty, or nowhere to write: nothing is visible
        RendererListCulling& culling = data->lists[data->listCount++];
        culling.list = list;
        culling.listIndex = k;
        culling.output = &input.visible[k];
        culling.firstJob = jobs;
        culling.rangeCount = ConfigureCullingRanges(list.count, culling.ranges);
        jobs += culling.rangeCount;
    }
    if (jobs == 0)
    {
        data->~RendererCullingJobData();
        FreeWithLabel(data, kMemTempJobAlloc);
        return lists;
    }

    // All lists' ranges in one job: one fence, and nothing waits on another job inside.
    if (total < kCullingInlineNodeCount || CameraJobsRunInline())
    {
        if (dependsOn != nullptr)
            WaitForJobFence(*dependsOn);
        for (int j = 0; j < jobs; ++j)
            CullRendererRangeJob(data, (unsigned)j);
        CombineCulledRanges(data);
        return lists;
    }
    ScheduleCameraJobs(fence, &CullRendererRangeJob, data, jobs, &CombineCulledRanges, dependsOn);
    return lists;
}
