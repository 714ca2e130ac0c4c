/*
 * Culls a scene's node lists by cutting them into ranges that filter independently, each into its
 * own stretch of the list's index array, and then closing the gaps between the stretches.
 * ScheduleCullingJobs plans all ranges into one RendererCullingJobData, the range jobs fill in
 * survivor counts, and the combine step turns those counts into one packed list. The occlusion
 * query is a separate group of jobs that has to finish first. The two groups meet in the input's
 * occlusion flag, which the query's combine step clears on failure and which culling reads only
 * once its jobs run.
 */
#include "Runtime/Camera/RendererCullingJobs.h"

#include <string.h>

#include <new>

#include "Platform/Occlusion/OcclusionKit.h"
#include "Runtime/Camera/CameraJobs.h"
#include "Runtime/Camera/CullingParameters.h"
#include "Runtime/Camera/CullingTests.h"
#include "Runtime/Core/Jobs/Jobs.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Startup/ModuleInterfaces.h"
#include "Runtime/Renderers/UmbraModule/IUmbra.h"

// One list's culling: its ranges and each range's survivor count.
struct RendererListCulling
{
    RendererCullingList list;
    int32_t listIndex;
    // Points into the input's visible lists. Range jobs write only its indices; its count is
    // stored by the combine step.
    VisibleIndexList* output;
    int32_t rangeCount;
    int32_t firstJob;  // its first range among the job's
    JobRange ranges[kMaxJobRanges];
    // Each slot is written by the one job that owns the range and read after all of them are done,
    // so no lock is needed.
    int32_t survivors[kMaxJobRanges];
};

// Shared by all range jobs and read-only to them, except for the survivor slots and the index
// arrays behind the outputs.
struct RendererCullingJobData
{
    const SceneCullingInput* input;
    CullingPlaneSet planes;
    bool layerDistances;  // some layer has a cull distance
    // The static list was planned from the occlusion query; it is read from this
    // visibility unless the query failed (the input's flag cleared) before the jobs ran.
    const OcclusionVisibility* occlusion;
    int32_t listCount;
    RendererListCulling lists[kRendererListCount];
};

namespace
{
    // Lets the range jobs skip the distance filter entirely when every layer's distance is 0.
    bool HasLayerDistances(const CameraCullingParameters& parameters)
    {
        for (float distance : parameters.layerFarCullDistances)
            if (distance != 0.0f)
                return true;
        return false;
    }

    // Asked by both the range job and the combine step, which must get the same answer: if it is
    // yes, the range job leaves no survivors and the combine step fills the list instead. The flag
    // must therefore be settled before the first range job starts.
    bool ReadsOcclusion(const RendererCullingJobData& data, const RendererListCulling& culling)
    {
        return data.occlusion != nullptr && culling.listIndex == kRendererListStatic &&
               (data.input->flags & kSceneCullingUseOcclusion) != 0;
    }

    // The query's visible objects that are nodes of the static list and pass the per-node
    // tests, in the query's order.
    int32_t CollectOcclusionVisible(const RendererCullingJobData& data, const RendererListCulling& culling)
    {
        const OcclusionIndexList& objects = *data.occlusion->objects;
        int32_t* out = culling.output->indices;
        int32_t count = 0;
        // An object's index is used directly as its node index, which relies on static object i
        // sitting at node i. Indices outside the list are dropped before anything reads a node
        // through them.
        for (int32_t i = 0; i < objects.size; ++i)
            if (objects.indices[i] >= 0 && (uint64_t)objects.indices[i] < culling.list.count)
                out[count++] = objects.indices[i];
        // Only the per-node tests run on this path; the plane, layer distance and custom callback
        // filters belong to the range job.
        return FilterRendererVisibilityInPlace(*data.input, culling.list.nodes, out, count);
    }
}

int CountNonEmptyRendererLists(const SceneCullingInput& input)
{
    int count = 0;
    for (const RendererCullingList& list : input.lists)
        count += list.count > 0 && list.nodes != nullptr ? 1 : 0;
    return count;
}

// With a minimum of 256, 1000 nodes give 1000 / 256 = 3 ranges of 333, 333 and 334 nodes. 10000
// nodes would give 39, which is capped at 16 ranges of 625, and 100 nodes give 0, which is raised
// to one range.
int ConfigureCullingRanges(uint64_t nodeCount, JobRange* ranges, uint64_t minNodesPerRange)
{
    if (nodeCount == 0)
        return 0;
    // Whole multiples of the minimum, so that no range (the last takes the rest) falls short.
    const uint64_t most = kMaxJobRanges;
    // A minimum of 0 counts as 1, which avoids a division by zero.
    uint64_t count = nodeCount / (minNodesPerRange > 0 ? minNodesPerRange : 1);
    count = count < 1 ? 1 : count > most ? most : count;
    const uint64_t size = nodeCount / count;
    for (uint64_t r = 0; r < count; ++r)
        ranges[r] = JobRange{r * size, r + 1 < count ? size : nodeCount - r * size, count};
    return (int)count;
}

void CullRendererRangeJob(void* userData, unsigned jobIndex)
{
    RendererCullingJobData& data = *static_cast<RendererCullingJobData*>(userData);
    // Walks back from the last list to the one whose first job is not past this index. If the
    // first list has 3 ranges and the second has 2, their first jobs are 0 and 3, so job 4 is
    // range 1 of the second list.
    int l = data.listCount - 1;
    while (l > 0 && (int)jobIndex < data.lists[l].firstJob)
        --l;
    RendererListCulling& culling = data.lists[l];
    const int rangeIndex = (int)jobIndex - culling.firstJob;
    if (ReadsOcclusion(data, culling))
    {
        culling.survivors[rangeIndex] = 0;  // the combine step reads the query's result
        return;
    }
    const SceneCullingInput& input = *data.input;
    const JobRange& range = culling.ranges[rangeIndex];
    const int begin = (int)range.firstItem;
    const int end = begin + (int)range.itemCount;
    // Output starts at the range's own first node. A range cannot have more survivors than nodes,
    // so neighbouring jobs never write into each other's stretch.
    int32_t* out = culling.output->indices + begin;
    int count = FilterRendererVisibility(input, culling.list.nodes, begin, end, out);
    // From here on each filter works in place on the survivors of the one before and returns the
    // new count.
    count = FilterIndicesByPlanes(data.planes, culling.list.bounds, out, count);
    if (data.layerDistances)
        count = FilterByLayerCullDistance(input.parameters, culling.list.nodes, culling.list.bounds, out, count);
    // Several ranges can be in this callback at the same time, so it has to tolerate concurrent
    // calls.
    if (input.customCull != nullptr)
        count = input.customCull(input.customCullUserData, culling.listIndex, culling.list, out, count);
    culling.survivors[rangeIndex] = count;
}

namespace
{
    void CombineLists(RendererCullingJobData* data)
    {
        for (int l = 0; l < data->listCount; ++l)
        {
            RendererListCulling& culling = data->lists[l];
            if (ReadsOcclusion(*data, culling))
            {
                culling.output->count = CollectOcclusionVisible(*data, culling);
                continue;
            }
            int32_t* indices = culling.output->indices;
            // The first range starts at index 0, so its survivors are already in place. A planned
            // list has at least one range, so this slot is always filled.
            int32_t total = culling.survivors[0];
            for (int r = 1; r < culling.rangeCount; ++r)
            {
                const int32_t start = (int32_t)culling.ranges[r].firstItem;
                const int32_t count = culling.survivors[r];
                // The packed total never passes the start of the next range, so moving ranges down
                // in ascending order overwrites nothing still to be read. Source and destination
                // can overlap, hence memmove. With starts 0, 333, 666 and survivors 100, 50, 7,
                // the moves go to 100 and 150 and the total is 157.
                if (count > 0 && start != total)
                    memmove(indices + total, indices + start, sizeof(int32_t) * (size_t)count);
                total += count;
            }
            culling.output->count = total;
        }
    }

    // The lists with nodes and somewhere to write, with their ranges; the job count.
    int PlanLists(RendererCullingJobData& data, SceneCullingInput& input)
    {
        int jobs = 0;
        for (int k = 0; k < kRendererListCount; ++k)
        {
            const RendererCullingList& list = input.lists[k];
            if (list.count == 0 || list.nodes == nullptr || input.visible[k].indices == nullptr)
                continue;  // empty, or nowhere to write: nothing is visible
            // Skipped lists take no slot, so a slot's position can differ from the list's number;
            // listIndex keeps the latter.
            RendererListCulling& culling = data.lists[data.listCount++];
            culling.list = list;
            culling.listIndex = k;
            culling.output = &input.visible[k];
            culling.firstJob = jobs;
            // Decided by the query's visibility rather than the flag, which may still change
            // before the jobs run.
            if (k == kRendererListStatic && data.occlusion != nullptr)
            {
                // One range: the whole list if the query fails and it is culled by frustum.
                culling.ranges[0] = JobRange{0, list.count, 1};
                culling.rangeCount = 1;
            }
            else
                culling.rangeCount = ConfigureCullingRanges(list.count, culling.ranges);
            jobs += culling.rangeCount;
        }
        return jobs;
    }
}

// Runs once after the last range job and owns the data. The data was built with placement new, so
// its destructor is called by hand before the memory is released.
void CombineCulledRanges(void* userData)
{
    RendererCullingJobData* data = static_cast<RendererCullingJobData*>(userData);
    CombineLists(data);
    data->~RendererCullingJobData();
    FreeWithLabel(data, kMemTempJobAlloc);
}

int ScheduleCullingJobs(JobFence& fence, const JobFence* dependsOn, SceneCullingInput& input)
{
    // Earlier jobs behind this fence may still be writing to the same arrays, so they have to
    // finish before the counts are reset.
    SyncFence(fence);
    uint64_t total = 0;
    for (int k = 0; k < kRendererListCount; ++k)
    {
        // Lists that get no job keep this 0 as their final count.
        input.visible[k].count = 0;
        if (input.lists[k].nodes != nullptr && input.visible[k].indices != nullptr)
            total += input.lists[k].count;
    }
    const int lists = CountNonEmptyRendererLists(input);
    if (lists == 0)
        return 0;

    const int planeCount = input.parameters.cullingPlaneCount < kMaxCullingPlaneCount
                               ? input.parameters.cullingPlaneCount
                               : kMaxCullingPlaneCount;
    // The occlusion flag is not read here: the query's combine step may be clearing it.
    const OcclusionVisibility* occlusion = nullptr;
    if (input.occlusionQuery != nullptr)
        if (IUmbra* umbra = GetIUmbra())
            occlusion = umbra->GetQueryVisibility(input.occlusionQuery);

    // The choice depends on the nodes of all usable lists together, not on the longest list.
    if (total < kCullingInlineNodeCount || CameraJobsRunInline())
    {
        // On this thread: the job data lives here, in lines the last call left warm.
        RendererCullingJobData data{&input, CullingPlaneSet(input.parameters.cullingPlanes, planeCount),
                                    HasLayerDistances(input.parameters), occlusion, 0, {}};
        const int jobs = PlanLists(data, input);
        if (jobs == 0)
            return lists;
        // The query's combine step may clear the occlusion flag, so it has to be done before the
        // first range reads the flag.
        if (dependsOn != nullptr)
            WaitForJobFence(*dependsOn);
        for (int j = 0; j < jobs; ++j)
            CullRendererRangeJob(&data, (unsigned)j);
        CombineLists(&data);
        return lists;
    }

    void* memory = AllocateWithLabel(sizeof(RendererCullingJobData), 16, kMemTempJobAlloc, kAllocateOptionNone,
                                     __FILE__, __LINE__);
    // Without memory nothing is scheduled and the visible counts stay at 0.
    if (memory == nullptr)
        return lists;
    RendererCullingJobData* data = new (memory)
        RendererCullingJobData{&input, CullingPlaneSet(input.parameters.cullingPlanes, planeCount),
                               HasLayerDistances(input.parameters), occlusion, 0, {}};
    const int jobs = PlanLists(*data, input);
    // No job means no combine step, so the data is released here.
    if (jobs == 0)
    {
        data->~RendererCullingJobData();
        FreeWithLabel(data, kMemTempJobAlloc);
        return lists;
    }
    // All lists' ranges in one job: one fence, and nothing waits on another job inside.
    ScheduleCameraJobs(fence, &CullRendererRangeJob, data, jobs, &CombineCulledRanges, dependsOn);
    return lists;
}

// [SECTION] The occlusion query in parts
struct OcclusionQueryJobData
{
    enum { kMaxParts = 6 };
    SceneCullingInput* input;
    int32_t partCount;
    UmbraQuery* queries[kMaxParts];  // the camera's own first
    // Nonzero means the part failed. Each part writes only its own slot.
    int32_t failed[kMaxParts];
};

// A true result from RunQueryPart counts as failure, as does a missing module or a part without a
// query. The part number and the part count together tell the module which share to run.
void OcclusionQueryPartJob(void* userData, unsigned part)
{
    OcclusionQueryJobData& data = *static_cast<OcclusionQueryJobData*>(userData);
    IUmbra* umbra = GetIUmbra();
    data.failed[part] = umbra == nullptr || data.queries[part] == nullptr ||
                        umbra->RunQueryPart(data.queries[part], (int32_t)part, data.partCount);
}

void CombineOcclusionQueryParts(void* userData)
{
    OcclusionQueryJobData* data = static_cast<OcclusionQueryJobData*>(userData);
    IUmbra* umbra = GetIUmbra();
    bool failed = umbra == nullptr;
    for (int32_t p = 0; p < data->partCount; ++p)
        failed = failed || data->failed[p] != 0;
    // One failed part discards the whole query. With the flag cleared, the static list's single
    // range goes through the frustum tests instead.
    if (failed)
        data->input->flags &= ~(uint32_t)kSceneCullingUseOcclusion;
    else if (data->partCount > 1)
        umbra->MergeQueries(data->queries[0], data->queries + 1, data->partCount - 1);
    if (umbra != nullptr)
        for (int32_t p = 1; p < data->partCount; ++p)
            umbra->DestroyQuery(data->queries[p]);
    FreeWithLabel(data, kMemTempJobAlloc);
}

int ScheduleOcclusionQueryJobs(JobFence& fence, SceneCullingInput& input, bool singleJob)
{
    SyncFence(fence);
    IUmbra* umbra = GetIUmbra();
    if (umbra == nullptr || input.occlusionQuery == nullptr || input.occlusionData == nullptr ||
        (input.flags & kSceneCullingUseOcclusion) == 0)
        return 0;
    void* memory = AllocateWithLabel(sizeof(OcclusionQueryJobData), 16, kMemTempJobAlloc, kAllocateOptionNone,
                                     __FILE__, __LINE__);
    OcclusionQueryJobData* data = new (memory) OcclusionQueryJobData{};
    data->input = &input;
    data->partCount = singleJob || GetJobQueueThreadCount() < 3 ? 1 : (int32_t)OcclusionQueryJobData::kMaxParts;
    data->queries[0] = input.occlusionQuery;
    // A query that comes back null is caught when its part runs and is then reported as a failure.
    for (int32_t p = 1; p < data->partCount; ++p)
        data->queries[p] = umbra->CreateQuery(input.occlusionData, input.occlusionPortalStates, input.parameters, 0);
    const int parts = data->partCount;
    ScheduleCameraJobs(fence, &OcclusionQueryPartJob, data, parts, &CombineOcclusionQueryParts, nullptr);
    return parts;
}
