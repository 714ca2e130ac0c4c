#pragma once
// [SECTION] The renderer culling jobs: each non-empty node list of a scene culling input is
// split into ranges of at least 256 nodes (at most 16 ranges); one for-each job over every
// list's ranges tests each range's nodes and packs the survivors at the range's start in
// its list's visible-index array; the combine step moves each list's later ranges'
// survivors down behind its first range's and stores the list's visible count. Tests per node, in order: layer, removal, LOD and the
// shadow-only mode (IsRendererVisible); the frustum planes; the layer cull distance; the
// input's custom culling callback when set. With occlusion (the input's flag, query and
// an occlusion module) the static list is one range whose visible nodes are the query's
// objects that pass the per-node tests; a failed query clears the flag and the list is
// culled like the others.
//
//   ScheduleOcclusionQueryJobs(results.occlusionFence, input, false);
//   ScheduleCullingJobs(results.sceneCullingFence, &results.occlusionFence, input);
//
//   ScheduleCullingJobs(results.sceneCullingFence, nullptr, results.sceneCullingInput);
//   SyncFence(results.sceneCullingFence);   // visible[k].count are final
//
// The input and its arrays must outlive the fence.

#include <stdint.h>

#include "Runtime/Core/Jobs/JobTypes.h"

struct SceneCullingInput;

enum
{
    kCullingMinNodesPerJob = 256,
    // Below this many nodes in all lists the jobs cost more than they save: culling and the
    // callback collection run on the calling thread.
    kCullingInlineNodeCount = 4096,
    // Visible renderers per callback collection job: each reads its renderers' objects,
    // scattered in memory, so even short ranges are worth a thread.
    kCallbackCollectionMinPerJob = 64,
};

// The lists with nodes; null lists count as empty.
int CountNonEmptyRendererLists(const SceneCullingInput& input);
// Schedules the lists' jobs behind fence (after dependsOn when given); answers how many
// lists it scheduled. Empty lists get a visible count of 0 and no job.
int ScheduleCullingJobs(JobFence& fence, const JobFence* dependsOn, SceneCullingInput& input);

// The occlusion query of the input's camera in parts behind fence: one part when the job
// system has fewer than three workers or singleJob is set, else six, each after the first
// with a query of its own; any failed part clears the input's occlusion flag, else the
// parts are merged into the camera's query. Answers the part count (0: nothing to query).
int ScheduleOcclusionQueryJobs(JobFence& fence, SceneCullingInput& input, bool singleJob);
struct OcclusionQueryJobData;
void OcclusionQueryPartJob(void* data, unsigned part);
void CombineOcclusionQueryParts(void* data);

// The per-type callback collection over the visible lists (after results' scene culling
// fence): the renderers that asked for "OnWillRenderObject" and, per renderer type with
// will-render callbacks, its visible renderers, behind the callback collection fence.
class CullResults;
void ScheduleCallbackCollection(CullResults& results);

// The job data of one culling (job-temporary memory; the combine step frees it); the job
// index runs over the first list's ranges, then the next list's.
struct RendererCullingJobData;
void CullRendererRangeJob(void* data, unsigned jobIndex);
void CombineCulledRanges(void* data);

// The ranges a list of nodeCount nodes is culled in (ranges has room for 16), each at least
// minNodesPerRange long unless the list is shorter; their number.
struct JobRange;
int ConfigureCullingRanges(uint64_t nodeCount, JobRange* ranges, uint64_t minNodesPerRange = kCullingMinNodesPerJob);
