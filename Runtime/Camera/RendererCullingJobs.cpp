#include "Runtime/Camera/RendererCullingJobs.h"

#include <string.h>

#include <new>

#include "Runtime/Camera/CameraJobs.h"
#include "Runtime/Camera/CullingParameters.h"
#include "Runtime/Camera/CullingTests.h"
#include "Runtime/Core/Jobs/Jobs.h"
#include "Runtime/Core/Memory/MemoryManager.h"

struct RendererCullingJobData
{
    const SceneCullingInput* input;
    RendererCullingList list;
    int32_t listIndex;
    VisibleIndexList* output;
    CullingPlaneSet planes;
    bool layerDistances;  // some layer has a cull distance
    int32_t rangeCount;
    JobRange ranges[kMaxJobRanges];
    int32_t survivors[kMaxJobRanges];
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

void CullRendererRangeJob(void* userData, unsigned rangeIndex)
{
    RendererCullingJobData& data = *static_cast<RendererCullingJobData*>(userData);
    const SceneCullingInput& input = *data.input;
    const JobRange& range = data.ranges[rangeIndex];
    const int begin = (int)range.firstItem;
    const int end = begin + (int)range.itemCount;
    int32_t* out = data.output->indices + begin;
    int count = FilterRendererVisibility(input, data.list.nodes, begin, end, out);
    count = FilterIndicesByPlanes(data.planes, data.list.bounds, out, count);
    if (data.layerDistances)
        count = FilterByLayerCullDistance(input.parameters, data.list.nodes, data.list.bounds, out, count);
    if (input.customCull != nullptr)
        count = input.customCull(input.customCullUserData, data.listIndex, data.list, out, count);
    data.survivors[rangeIndex] = count;
}

void CombineCulledRanges(void* userData)
{
    RendererCullingJobData* data = static_cast<RendererCullingJobData*>(userData);
    int32_t* indices = data->output->indices;
    int32_t total = data->survivors[0];
    for (int r = 1; r < data->rangeCount; ++r)
    {
        const int32_t start = (int32_t)data->ranges[r].firstItem;
        const int32_t count = data->survivors[r];
        if (count > 0 && start != total)
            memmove(indices + total, indices + start, sizeof(int32_t) * (size_t)count);
        total += count;
    }
    data->output->count = total;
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

    const bool inlineRanges = total < kCullingInlineNodeCount || CameraJobsRunInline();
    if (inlineRanges && dependsOn != nullptr)
        WaitForJobFence(*dependsOn);
    const bool layerDistances = HasLayerDistances(input.parameters);
    const int planeCount = input.parameters.cullingPlaneCount < kCullingPlaneCount ? input.parameters.cullingPlaneCount
                                                                                     : kCullingPlaneCount;
    bool listOpen = false;
    int scheduled = 0;
    for (int k = 0; k < kRendererListCount; ++k)
    {
        const RendererCullingList& list = input.lists[k];
        if (list.count == 0 || list.nodes == nullptr)
            continue;
        ++scheduled;
        if (input.visible[k].indices == nullptr)
            continue;  // nowhere to write: nothing is visible
        void* memory = AllocateWithLabel(sizeof(RendererCullingJobData), 16, kMemTempJobAlloc, kAllocateOptionNone,
                                         __FILE__, __LINE__);
        if (memory == nullptr)
            continue;
        RendererCullingJobData* data =
            new (memory) RendererCullingJobData{&input, list, k, &input.visible[k],
                                                CullingPlaneSet(input.parameters.cullingPlanes, planeCount),
                                                layerDistances, 0, {}, {}};
        data->rangeCount = ConfigureCullingRanges(list.count, data->ranges);
        if (inlineRanges)
        {
            for (int r = 0; r < data->rangeCount; ++r)
                CullRendererRangeJob(data, (unsigned)r);
            CombineCulledRanges(data);
            continue;
        }
        if (!listOpen)
        {
            CreateFenceList(fence, kRendererListCount);
            listOpen = true;
        }
        static const JobFence kNoDependency;
        AddForEachToFenceList(fence, &CullRendererRangeJob, data, data->rangeCount,
                              dependsOn != nullptr ? *dependsOn : kNoDependency, &CombineCulledRanges);
    }
    if (listOpen)
        CloseFenceList(fence);
    return scheduled;
}
