/*
 * Turns a camera's visible renderers into one dense array of render nodes. PrepareRenderNodeQueue
 * sizes the array for the worst case, then splits the visible lists into ranges whose jobs each
 * write from their own starting index, so no two share a node. A combine step closes the gaps,
 * after which the calling thread flattens the renderers the jobs recorded as skipped, appends
 * projector nodes and trims the array. A table indexed by renderer type picks the flatten
 * functions and must be filled before a preparation starts. The queue owns the nodes' references
 * and the pages behind their custom data until Clear, which the destructor also runs.
 */
#include "Runtime/Camera/RenderNodeQueue.h"

#include "Runtime/Lighting/LightProbes.h"

#include <string.h>
#include <new>

#include "Runtime/Camera/CameraJobs.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/Lighting.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/SceneNode.h"
#include "Runtime/Core/Jobs/Jobs.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Renderers/BaseRenderer.h"
#include "Runtime/Renderers/LightmapSettings.h"
#include "Runtime/Renderers/LODGroup.h"
#include "Runtime/Shaders/Base/ShaderPropertySheet.h"
#include "Runtime/Shaders/Material.h"

// The two sets of flags must stay bit for bit equal, so that transform type bits and node bits can
// stand for each other without translation; changing one side alone stops the build.
static_assert((uint32_t)kRenderNodeNonUniformScale == (uint32_t)kNonUniformScaleTransform &&
              (uint32_t)kRenderNodeOddNegativeScale == (uint32_t)kOddNegativeScaleTransform);

// [SECTION] Lighting context
void FillLightingContext(LightingContext& context, const LightmapSettings* settings)
{
    if (const ILighting* lighting = GetILighting())
        lighting->GetAmbientProbe(context.ambientProbe);
    else
        memset(context.ambientProbe, 0, sizeof(context.ambientProbe));
    // Settings may be null: gi, probes and asset are then null too, and the factor, the probe
    // fields and the flags below come out as zero.
    const GISettings* gi = settings != nullptr ? &settings->GetGISettings() : nullptr;
    context.realtimeGIFactor = gi != nullptr && gi->m_EnableRealtimeLightmaps ? 1.0f : 0.0f;
    const LightProbeData* probes = settings != nullptr ? settings->GetLightProbeData() : nullptr;
    const LightProbes* asset = settings != nullptr ? static_cast<const LightProbes*>(settings->GetLightProbes()) : nullptr;
    // All three conditions must hold before any probe field is set, so a reader can test probes
    // alone. The pointers are borrowed from the asset's arrays and hold only while those stay
    // unchanged.
    if (probes != nullptr && asset != nullptr && probes->GetTetrahedronCount() > 0)
    {
        context.probes = probes;
        context.probeCoefficients = asset->GetBakedCoefficients().data();
        context.probeCoefficientCount = (int32_t)asset->GetBakedCoefficients().size();
        context.probeOcclusion = asset->GetBakedLightOcclusion().data();
        context.probeOcclusionCount = (int32_t)asset->GetBakedLightOcclusion().size();
        context.realtimeProbeCoefficients = asset->GetRealtimeCoefficients();
    }
    else
    {
        context.probes = nullptr;
        context.probeCoefficients = nullptr;
        context.probeCoefficientCount = 0;
        context.probeOcclusion = nullptr;
        context.probeOcclusionCount = 0;
        context.realtimeProbeCoefficients = nullptr;
    }
    context.flags = 0;
    if (gi != nullptr && gi->m_EnableBakedLightmaps)
        context.flags |= kLightingContextBakedLightmaps;
    if (gi != nullptr && gi->m_EnableRealtimeLightmaps)
        context.flags |= kLightingContextRealtimeLightmaps;
}

// [SECTION] RenderNodeQueue
RenderNodeQueue::RenderNodeQueue(MemLabelIdentifier label)
    : m_Nodes(label), m_PageAllocator("RenderNodeQueue", label), m_SceneNodeCount(0), m_ExtraNodeCount(0)
{
    m_CustomDataBuffer.Attach(m_PageAllocator);
}

RenderNodeQueue::~RenderNodeQueue()
{
    // Destroying the node array would not give back the references its nodes hold, so they are
    // released here first.
    Clear();
}

void RenderNodeQueue::Clear()
{
    // Nodes go before pages: cleanup callbacks and material arrays may still read memory in the
    // queue's pages.
    for (size_t i = 0; i < m_Nodes.size(); ++i)
        ReleaseRenderNode(m_Nodes.data(), (uint32_t)i);
    m_Nodes.free_memory();
    m_PageAllocator.ReleaseAll();
    // The buffer's current page went with the others, so it is attached anew before the queue can
    // be filled again.
    m_CustomDataBuffer.Attach(m_PageAllocator);
    m_SceneNodeCount = 0;
    m_ExtraNodeCount = 0;
}

RenderNode& RenderNodeQueue::AppendNode()
{
    RenderNode node;
    // Zeroed pointers are what ReleaseRenderNode takes as nothing to release, so a node that is
    // never filled in can still be cleared.
    memset(&node, 0, sizeof(node));
    m_Nodes.push_back(node);
    ++m_SceneNodeCount;
    // The reference holds only until the next append, which may move the array.
    return m_Nodes.back();
}

void* AllocateFromRenderNodeBuffer(PagedLinearBuffer& buffer, size_t bytes)
{
    // Rounds up to a multiple of 8, so results keep 8-byte steps within a page: 13 bytes become
    // (13 + 7) & ~7 = 16, and 16 stay 16.
    const size_t rounded = (bytes + 7) & ~(size_t)7;
    // Page sizes and the used count are 32-bit, so a larger request is refused before the casts
    // below could cut it short.
    if (rounded > 0xFFFFFFFFu - 7)
        return nullptr;
    // A request never spans pages. With 32760 of 32768 bytes used, 16 more do not fit, so a new
    // page is started and the last 8 bytes stay unused. A request of 40000 bytes gets a page of
    // its own size.
    if (buffer.GetData() == nullptr || buffer.GetUsed() + rounded > buffer.GetCapacity())
    {
        const size_t minimum = RenderNodeQueue::kMinimumPageSize;
        buffer.AllocateNewPage((uint32_t)(rounded > minimum ? rounded : minimum));
        if (buffer.GetData() == nullptr)
            return nullptr;
    }
    uint8_t* result = buffer.GetData() + buffer.GetUsed();
    buffer.SetUsed(buffer.GetUsed() + (uint32_t)rounded);
    return result;
}

void* RenderNodeQueue::AllocateCustomData(RenderNodeQueueJob& job, size_t bytes)
{
    // Uses the job's own buffer and not the queue's, so jobs do not contend for one fill position.
    return AllocateFromRenderNodeBuffer(job.customDataBuffer, bytes);
}

void* RenderNodeQueue::AllocateCustomData(size_t bytes)
{
    return AllocateFromRenderNodeBuffer(m_CustomDataBuffer, bytes);
}

void ReleaseRenderNode(RenderNode* nodes, uint32_t nodeIndex)
{
    RenderNode& node = nodes[nodeIndex];
    // The callback runs first, while custom data, property sheet and materials are still in place
    // for it to use.
    if (node.cleanup != nullptr)
        node.cleanup(nodes, nodeIndex);
    // Each field is cleared once it is dealt with, so a second call on the same node does nothing.
    node.cleanup = nullptr;
    if (node.propertySheet != nullptr)
        node.propertySheet->Release(node.propertySheet->GetMemoryLabel());
    node.propertySheet = nullptr;
    // Only the references are released. The array itself is not freed here, since it lies in the
    // queue's pages or belongs to someone else.
    if (node.materials != nullptr)
        for (int m = 0; m < node.materialCount; ++m)
            if (node.materials[m].sharedData != nullptr)
                node.materials[m].sharedData->Release();
    node.materials = nullptr;
    node.materialCount = 0;
    node.customData = nullptr;
}

void ApplyRenderNodeWorldMatrix(const RenderNode& node, uint32_t transformType)
{
    GetGraphicsDevice().SetWorldMatrixAndType(node.worldMatrix, (int)transformType);
}

// [SECTION] Registration
namespace
{
    struct RenderNodeTypeEntry
    {
        RenderNodeTypeSetupFunction* setup;
        RenderNodeTypeCleanupFunction* cleanup;
        RenderNodeFlattenFunction* mainThreadFlatten;
        RenderNodeFlattenFunction* jobFlatten;
    };

    // Constant initialisation fills the table before any static constructor runs, so an entry
    // registered from one is not wiped afterwards.
    constinit RenderNodeTypeEntry s_RenderNodeTypes[kRenderNodeTypeCount] = {};

    int RendererTypeOf(const SceneNode& node)
    {
        // A node without a renderer counts as type 0, so functions registered for type 0 must
        // expect a null renderer.
        return node.renderer != nullptr ? node.renderer->GetRendererType() : 0;
    }

    const RenderNodeTypeEntry* EntryOf(int type)
    {
        // The unsigned cast checks both ends at once: -1 becomes 4294967295 and fails the
        // comparison just as 16 does.
        return (unsigned)type < (unsigned)kRenderNodeTypeCount ? &s_RenderNodeTypes[type] : nullptr;
    }

    // Types without a job function: the main thread flattens the run's renderers later.
    void DefaultJobFlatten(RenderNodeQueueJob& job)
    {
        // Consumes the whole run of equal type in one call; the first node always matches, so the
        // position moves on by at least one.
        const int type = RendererTypeOf(job.GetSceneNode());
        while (job.position < job.endPosition && RendererTypeOf(job.GetSceneNode()) == type)
        {
            // Renderers pending removal are passed over without being recorded, so they get no
            // node at all.
            if ((job.GetSceneNode().flags & kSceneNodeRemovalPending) == 0)
                job.RecordSkipped();
            ++job.position;
        }
    }

    void DefaultMainThreadFlatten(RenderNodeQueueJob& job)
    {
        while (job.position < job.endPosition)
        {
            const SceneNode& node = job.GetSceneNode();
            if (node.renderer != nullptr && (node.flags & kSceneNodeRemovalPending) == 0)
            {
                // The record points into the job and its context, so it is good only for the
                // duration of the call.
                const RenderNodeFlattenRecord record = {node.renderer, job.ComputeLODFade(node), (uint32_t)job.outputIndex,
                                                        &job.customDataBuffer, &job.GetLightingContext()};
                // A result of -1 means no node was produced; the index stays, and the next
                // renderer writes over the same slot.
                if (node.renderer->FlattenToRenderNode(job.GetQueue(), record) != -1)
                    ++job.outputIndex;
            }
            ++job.position;
        }
    }
}

void RegisterRenderNodeType(int type, RenderNodeFlattenFunction* mainThreadFlatten, RenderNodeFlattenFunction* jobFlatten,
                            RenderNodeTypeSetupFunction* setup, RenderNodeTypeCleanupFunction* cleanup)
{
    if ((unsigned)type >= (unsigned)kRenderNodeTypeCount)
        return;
    // The initialiser follows the entry's field order, which differs from the parameter order. It
    // replaces any earlier entry without a lock, and jobs read the table, so registration must not
    // overlap a preparation.
    s_RenderNodeTypes[type] = RenderNodeTypeEntry{setup, cleanup, mainThreadFlatten, jobFlatten};
}

// [SECTION] Preparation
struct RenderNodeQueuePreparation
{
    RenderNodeQueue* queue;
    // Nodes the queue already held; they stay in front, and every output index is offset by this.
    int32_t nodeCountBefore;
    VisibleIndexList visible[kRendererListCount];
    RendererCullingList sceneNodes[kRendererListCount];
    CullResults* results;
    int32_t jobCount;
    // Entry i works on ranges[i]. While the jobs run, each changes only its own entry here and
    // reads the rest.
    RenderNodeQueueJob jobs[kMaxJobRanges];
    JobFence fence;
    JobRange ranges[kMaxJobRanges];
    uint32_t flags;
    // One pointer per type, shared by all jobs, so job functions that write through it must
    // coordinate among themselves.
    void* scratch[kRenderNodeTypeCount];
    LightingContext lighting;
    int32_t listStarts[kRendererListCount + 1];  // where each list begins in the sequence
};

void RenderNodeQueueJob::RecordSkipped()
{
    m_Skipped.push_back(SkippedRenderer{listIndex, position});
}

RenderNodeQueue& RenderNodeQueueJob::GetQueue() const
{
    return *context->queue;
}

const CullResults& RenderNodeQueueJob::GetCullResults() const
{
    return *context->results;
}

const LightingContext& RenderNodeQueueJob::GetLightingContext() const
{
    return context->lighting;
}

uint32_t RenderNodeQueueJob::GetFlags() const
{
    return context->flags;
}

void* RenderNodeQueueJob::GetTypeScratch(int rendererType) const
{
    return (unsigned)rendererType < (unsigned)kRenderNodeTypeCount ? context->scratch[rendererType] : nullptr;
}

float RenderNodeQueueJob::ComputeLODFade(const SceneNode& node) const
{
    // Group 0 means the node has no LOD group. Unknown managers and groups beyond the array also
    // give 0, so the lookups below stay in bounds.
    const uint32_t group = node.flags & kSceneNodeLODGroupMask;
    const SceneCullingInput& input = context->results->sceneCullingInput;
    if (group == 0 || node.lodManagerIndex >= input.lodDataCount)
        return 0.0f;
    const LODDataArray& lod = input.lodData[node.lodManagerIndex];
    if ((intptr_t)group >= lod.count)
        return 0.0f;
    // The leading :: selects the free function; without it the name would find this member.
    return ::ComputeLODFade(node.lodLevelMask, lod.masks[group], lod.fades[group]);
}

namespace
{
    void SetJobList(RenderNodeQueueJob& job, int list, int position, int end)
    {
        const RenderNodeQueuePreparation& c = *job.context;
        job.listIndex = list;
        job.position = position;
        job.endPosition = end;
        // Indices and sceneNodes must change together: GetSceneNode looks up indices[position] and
        // uses the result as an index into sceneNodes.
        job.indices = c.visible[list].indices;
        job.listVisibleCount = c.visible[list].count;
        job.sceneNodes = c.sceneNodes[list];
    }

    void RunFlattenJob(void* data, unsigned jobIndex)
    {
        RenderNodeQueuePreparation& c = *static_cast<RenderNodeQueuePreparation*>(data);
        RenderNodeQueueJob& job = c.jobs[jobIndex];
        const int64_t begin = (int64_t)c.ranges[jobIndex].firstItem;
        const int64_t end = begin + (int64_t)c.ranges[jobIndex].itemCount;
        for (int list = 0; list < kRendererListCount; ++list)
        {
            const int64_t listBegin = c.listStarts[list], listEnd = c.listStarts[list + 1];
            // Clips the range to each list. With lists of 100 and 200, the starts are 0, 100 and
            // 300; a range over items 128 to 255 skips the first list and takes positions 28 up
            // to, not including, 156 of the second. An empty list inside the range gives 0 to 0,
            // and the loop below does not run.
            if (listEnd <= begin || listBegin >= end)
                continue;
            SetJobList(job, list, (int)((begin > listBegin ? begin : listBegin) - listBegin),
                       (int)((end < listEnd ? end : listEnd) - listBegin));
            while (job.position < job.endPosition)
            {
                const int before = job.position;
                const RenderNodeTypeEntry* entry = EntryOf(RendererTypeOf(job.GetSceneNode()));
                RenderNodeFlattenFunction* flatten = entry != nullptr && entry->jobFlatten != nullptr ? entry->jobFlatten
                                                                                                      : &DefaultJobFlatten;
                // The function must stop at endPosition, where another job's items may begin, and
                // write at most one node per renderer consumed, or it would run into the next
                // range's slots.
                flatten(job);
                // A flatten function that consumed nothing would spin: hand its renderer on.
                if (job.position == before)
                {
                    job.RecordSkipped();
                    ++job.position;
                }
            }
        }
    }

    // The written nodes of every range moved down behind those of the ranges before.
    void CombineFlattenJobs(void* data)
    {
        RenderNodeQueuePreparation& c = *static_cast<RenderNodeQueuePreparation*>(data);
        RenderNode* nodes = c.queue->GetNodes();
        // Starts from the number of nodes job 0 wrote, read before its outputIndex is overwritten
        // at the end.
        int32_t written = c.nodeCountBefore + (c.jobs[0].outputIndex - (c.nodeCountBefore + (int32_t)c.ranges[0].firstItem));
        for (int j = 1; j < c.jobCount; ++j)
        {
            const int32_t start = c.nodeCountBefore + (int32_t)c.ranges[j].firstItem;
            const int32_t count = c.jobs[j].outputIndex - start;
            // With 10 nodes held before and ranges starting at 0 and 128, job 0 ending at 110 and
            // job 1 at 188 means 50 nodes move from 138 to 110, and written becomes 160. Source
            // and target may overlap, hence memmove. Nodes change address and index here, so job
            // functions must not keep either.
            if (count > 0 && start != written)
                memmove(nodes + written, nodes + start, sizeof(RenderNode) * (size_t)count);
            written += count;
        }
        c.jobs[0].outputIndex = written;  // the scene node count so far
    }
}

bool PrepareRenderNodeQueue(CullResults& results, uint32_t flags, RenderNodeQueue& queue)
{
    return PrepareRenderNodeQueue(results, results.sceneCullingInput.visible, flags, queue);
}

bool PrepareRenderNodeQueue(CullResults& results, const VisibleIndexList lists[kRendererListCount], uint32_t flags,
                            RenderNodeQueue& queue)
{
    const SceneCullingInput& input = results.sceneCullingInput;
    int64_t sum = 0;
    for (int list = 0; list < kRendererListCount; ++list)
        sum += lists[list].indices != nullptr ? lists[list].count : 0;
    // Leaves before the queue is touched, so with nothing visible no projectors are added either.
    if (sum <= 0)
        return false;

    RenderNodeQueuePreparation* c = MORVA_NEW(RenderNodeQueuePreparation, kMemTempJobAlloc);
    c->queue = &queue;
    c->nodeCountBefore = queue.GetNodeCount();
    c->results = &results;
    c->flags = flags;
    c->listStarts[0] = 0;
    for (int list = 0; list < kRendererListCount; ++list)
    {
        c->visible[list] = lists[list];
        // Must match the null test in the sum above, so that the last list start equals sum and
        // the ranges cover exactly the items that exist.
        if (c->visible[list].indices == nullptr)
            c->visible[list].count = 0;
        c->sceneNodes[list] = input.lists[list];
        c->listStarts[list + 1] = c->listStarts[list] + c->visible[list].count;
    }
    // Set-up runs on the calling thread before any job starts, so jobs find their scratch pointers
    // ready.
    for (int type = 0; type < kRenderNodeTypeCount; ++type)
        c->scratch[type] = s_RenderNodeTypes[type].setup != nullptr ? s_RenderNodeTypes[type].setup(results) : nullptr;

    RenderManager* manager = GetRenderManagerPtr();
    // Without a manager the count is 0, which also keeps the projector loop below from using the
    // null pointer.
    const int projectors = (flags & kRenderNodeQueueAddProjectors) != 0 && manager != nullptr ? manager->GetProjectorCount() : 0;
    // Room for one node per visible renderer and projector: 10 held, 300 visible and 2 projectors
    // make 312. The jobs keep a raw pointer to the array, so it must not grow again until
    // flattening is done. The added nodes are unwritten at this point.
    queue.m_Nodes.resize_without_fill((size_t)(c->nodeCountBefore + sum + projectors));

    c->jobCount = ConfigureJobRanges(c->ranges, (int)sum, kRenderNodeQueueMinPerJob);
    FillLightingContext(c->lighting, GetLightmapSettingsPtr());
    for (int j = 0; j < c->jobCount; ++j)
    {
        RenderNodeQueueJob* job = &c->jobs[j];
        job->nodes = queue.GetNodes();
        // Starts at the range's first item, as if every earlier renderer gave a node;
        // CombineFlattenJobs closes the gaps where some did not.
        job->outputIndex = c->nodeCountBefore + (int32_t)c->ranges[j].firstItem;
        job->listIndex = 0;
        job->position = 0;
        // Each job fills pages of its own, but they come from the queue's allocator, so custom
        // data outlives the jobs and this preparation.
        job->customDataBuffer.Attach(queue.GetPageAllocator());
        job->indices = nullptr;
        job->endPosition = 0;
        job->listVisibleCount = 0;
        job->sceneNodes = RendererCullingList{nullptr, nullptr, 0};
        // Swaps in an empty list that carries the temporary job memory label.
        dynamic_array<SkippedRenderer>(kMemTempJobAlloc).swap(job->m_Skipped);
        job->context = c;
    }
    ScheduleCameraJobs(c->fence, &RunFlattenJob, c, c->jobCount, &CombineFlattenJobs, nullptr);
    // Waits here because the code below reads the combined count from jobs[0] and later deletes
    // the state the jobs work on.
    SyncFence(c->fence);

    // What the jobs left: flattened here, after the job-written nodes, in job order.
    int32_t count = c->jobs[0].outputIndex;
    for (int j = 0; j < c->jobCount; ++j)
    {
        RenderNodeQueueJob& job = c->jobs[j];
        for (const SkippedRenderer& skipped : job.m_Skipped)
        {
            // The end is one past the position, so each skipped renderer is flattened alone, even
            // when its neighbours share its type. The function called must not use RecordSkipped,
            // which would append to the list being walked.
            SetJobList(job, skipped.listIndex, skipped.position, skipped.position + 1);
            // All jobs now share one output sequence; a renderer that yields no node leaves count
            // as it was.
            job.outputIndex = count;
            const RenderNodeTypeEntry* entry = EntryOf(RendererTypeOf(job.GetSceneNode()));
            RenderNodeFlattenFunction* flatten = entry != nullptr && entry->mainThreadFlatten != nullptr
                                                     ? entry->mainThreadFlatten
                                                     : &DefaultMainThreadFlatten;
            flatten(job);
            count = job.outputIndex;
        }
    }
    queue.m_SceneNodeCount = count - c->nodeCountBefore;

    int32_t extra = 0;
    if (projectors > 0)
        if (ILighting* lighting = GetILighting())
            for (int i = 0; i < projectors; ++i)
            {
                int renderQueue = 0;
                // Extra nodes follow the scene nodes. A projector that returns -1 does not advance
                // extra, so the next one takes its slot.
                if (Object* projector = manager->GetProjector(i, &renderQueue))
                    if (lighting->AddProjectorRenderNode(*projector, renderQueue, queue, count + extra, results) != -1)
                        ++extra;
            }
    queue.m_ExtraNodeCount = extra;
    // Cuts off the slots that were never written; otherwise Clear would later call
    // ReleaseRenderNode on memory holding arbitrary pointers.
    queue.m_Nodes.resize_without_fill((size_t)(count + extra));

    for (int type = 0; type < kRenderNodeTypeCount; ++type)
        if (s_RenderNodeTypes[type].cleanup != nullptr)
            s_RenderNodeTypes[type].cleanup(c->scratch[type]);
    // Copied out because the state is deleted before the comparison below.
    const int32_t before = c->nodeCountBefore;
    MORVA_DELETE(c, kMemTempJobAlloc);
    return queue.GetNodeCount() != before;
}
