/*
 * Defines the orders of the render lists and the jobs that sort with them. An order walks a chain
 * of keys from the most to the least important and stops at the first that differs; swapped
 * arguments mean that the larger value goes first. Forward entries lead to their object and from
 * there to its render node, so those arrays must stay unchanged until the sort's fence completes.
 * A schedule call packs the range and its order into a heap-allocated job, which sorts in place
 * and then deletes itself.
 */
#include "Runtime/Camera/RenderLoops/RenderSort.h"

#include <string.h>

#include "Runtime/Camera/CameraJobs.h"
#include "Runtime/Camera/RenderLoops/DepthPass.h"
#include "Runtime/Camera/RenderLoops/MotionVectorRenderLoop.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Camera/RenderNode.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Shaders/Shader.h"

namespace
{
    // Keeps the float's sign and the upper seven exponent bits, so one bucket spans a factor of
    // four: 0.5 up to 2 gives 0x3F, 2 up to 8 gives 0x40. For negative distances the byte grows as
    // the value falls: -1 gives 0xBF and -8 gives 0xC1, so ascending order puts the nearer -1
    // first. The coarseness leaves room for the state keys to group objects at similar distances.
    inline uint32_t DistanceTopByte(float distance)
    {
        uint32_t bits;
        memcpy(&bits, &distance, sizeof(bits));
        return bits >> 24;
    }

    // The realtime index takes the high half and therefore dominates: lightmap 5 with realtime 0
    // is 0x00000005 and goes before lightmap 0 with realtime 1, 0x00010000.
    inline uint32_t LightmapWord(const RenderNode& node)
    {
        return (uint32_t)node.lightmapIndex | ((uint32_t)node.realtimeLightmapIndex << 16);
    }

    // Ordering by instance ID instead of by pointer keeps the result independent of where shaders
    // lie in memory; a null shader counts as 0.
    inline int32_t ShaderID(const Shader* shader)
    {
        return shader != nullptr ? shader->GetInstanceID() : 0;
    }

    // -1 a first, 1 b first, 0 undecided.
    template<class T>
    inline int Order(T a, T b)
    {
        return a < b ? -1 : (b < a ? 1 : 0);
    }

    // Every order starts with the global sorting key (unsigned) and the render queue.
    inline int SortingKeyAndQueueOrder(const RenderObjectData& a, const RenderObjectData& b)
    {
        // The cast places negative keys after all the positive ones: -1 becomes 0xFFFFFFFF.
        if (int o = Order((uint32_t)a.sortingKey, (uint32_t)b.sortingKey))
            return o;
        return Order(a.queue, b.queue);
    }

    // The static-batching step both forward orders share. Answers -1/1, or 0 with neither
    // batched (the caller goes on) and 2 with both batched and equal (not less).
    inline int StaticBatchOrder(const RenderObjectData& a, const RenderObjectData& b, const RenderNode& na,
                                const RenderNode& nb)
    {
        const bool batchedA = IsRenderNodeStaticallyBatched(na);
        const bool batchedB = IsRenderNodeStaticallyBatched(nb);
        if (batchedA && batchedB)
        {
            // Grouping by material and mesh key first, then by mesh and first sub-mesh, puts
            // entries that can share a batch next to each other in ascending sub-mesh order.
            if (int o = Order(a.batchKey, b.batchKey))
                return o;
            if (int o = Order(na.meshHandle, nb.meshHandle))
                return o;
            if (int o = Order(na.staticBatchInfo.firstSubMesh, nb.staticBatchInfo.firstSubMesh))
                return o;
            // Callers return o < 0, so 2 reads as "not less" in both directions and their later
            // keys are not consulted.
            return 2;
        }
        // Batched entries form one run ahead of the others. This keeps the order consistent, since
        // the two groups are compared by different keys from here on.
        if (batchedA != batchedB)
            return batchedA ? -1 : 1;
        return 0;
    }

    // Neither batched: the coarse distance, lightmaps, shader, material and pass.
    inline int UnbatchedStateOrder(const RenderObjectData& a, const RenderObjectData& b, const RenderNode& na,
                                   const RenderNode& nb, uint32_t passA, uint32_t passB, bool distanceFlag)
    {
        // Placed ahead of the state keys, so with the flag set state is grouped only within a
        // distance bucket.
        if (distanceFlag)
            if (int o = Order(DistanceTopByte(a.sortDistance), DistanceTopByte(b.sortDistance)))
                return o;
        if (int o = Order(LightmapWord(na), LightmapWord(nb)))
            return o;
        // Equal pointers skip both ID lookups.
        if (a.shader != b.shader)
            if (int o = Order(ShaderID(a.shader), ShaderID(b.shader)))
                return o;
        // The material bits lie above the mesh bits, so entries group by material first:
        // 0x34500007 goes before 0x34600001 although its mesh part is larger.
        if (int o = Order(a.batchKey, b.batchKey))
            return o;
        // The mask drops the pass type and the flag bits, which must not influence the order of
        // passes.
        return Order(passA & kForwardPassIndexMask, passB & kForwardPassIndexMask);
    }

    // An entry with the first-pass flag goes ahead of one without it; two alike leave the decision
    // to the next key.
    inline int FirstPassOrder(uint32_t a, uint32_t b)
    {
        const bool firstA = (a & kForwardPassFirst) != 0;
        const bool firstB = (b & kForwardPassFirst) != 0;
        return firstA == firstB ? 0 : (firstA ? -1 : 1);
    }

    // The job holds its own copy of the context because it may run after the scheduling function
    // has returned. The arrays that the context points to are not copied.
    template<class Less>
    struct SortJob
    {
        ForwardPassData* first;
        ForwardPassData* last;
        int count;
        ForwardSortContext context;

        static void Run(void* data, unsigned)
        {
            SortJob* job = static_cast<SortJob*>(data);
            // The order points into the job itself, so the job may be deleted only after the sort
            // has returned.
            RenderSort(job->first, job->last, job->count, Less{&job->context});
            MORVA_DELETE(job, kMemTempJobAlloc);
        }
    };

    template<class Less>
    void ScheduleSort(ForwardPassData* entries, int count, const ForwardSortContext& context, JobFence& fence)
    {
        SortJob<Less>* job = MORVA_NEW(SortJob<Less>, kMemTempJobAlloc)();
        job->first = entries;
        job->last = entries + count;
        job->count = count;
        job->context = context;
        ScheduleCameraJobs(fence, &SortJob<Less>::Run, job, 1, nullptr, nullptr);
    }

    // A sort job over elements whose order carries its own context.
    template<class T, class Less>
    struct PlainSortJob
    {
        T* first;
        T* last;
        Less less;

        static void Run(void* data, unsigned)
        {
            PlainSortJob* job = static_cast<PlainSortJob*>(data);
            // The element count serves as the depth budget that RenderSort expects.
            RenderSort(job->first, job->last, job->last - job->first, job->less);
            MORVA_DELETE(job, kMemTempJobAlloc);
        }
    };

    template<class T, class Less>
    void SchedulePlainSort(T* entries, int count, const Less& less, JobFence& fence)
    {
        typedef PlainSortJob<T, Less> Job;
        Job* job = MORVA_NEW(Job, kMemTempJobAlloc)();
        job->first = entries;
        job->last = entries + count;
        job->less = less;
        ScheduleCameraJobs(fence, &Job::Run, job, 1, nullptr, nullptr);
    }
}

// The first-pass test comes before all state keys, so within one sorting key and queue the first
// passes of all objects precede the additional ones. Exact distance comes late: it orders only
// entries whose state keys agree.
bool CompareForwardOpaque::operator()(const ForwardPassData& pa, const ForwardPassData& pb) const
{
    const RenderObjectData& a = context->objects[pa.objectIndex];
    const RenderObjectData& b = context->objects[pb.objectIndex];
    if (int o = SortingKeyAndQueueOrder(a, b))
        return o < 0;
    if (int o = FirstPassOrder(pa.passFlags, pb.passFlags))
        return o < 0;
    const RenderNode& na = context->nodes[a.nodeIndex];
    const RenderNode& nb = context->nodes[b.nodeIndex];
    if (int o = StaticBatchOrder(a, b, na, nb))
        return o < 0;
    if (int o = UnbatchedStateOrder(a, b, na, nb, pa.passFlags, pb.passFlags, context->distanceFlag))
        return o < 0;
    if (int o = Order(b.meshSortKey, a.meshSortKey))
        return o < 0;
    // Larger means nearer, so the swapped arguments give front to back.
    if (int o = Order(b.sortDistance, a.sortDistance))
        return o < 0;
    if (int o = Order(nb.sortPriority, na.sortPriority))
        return o < 0;
    // RenderSort does not keep the input order of equal elements; the list position settles what
    // is still tied.
    return pa.objectIndex < pb.objectIndex;
}

// Blending depends on draw order, so exact distance comes directly after the queue and state
// grouping only decides between objects at the same distance.
bool CompareForwardTransparent::operator()(const ForwardPassData& pa, const ForwardPassData& pb) const
{
    const RenderObjectData& a = context->objects[pa.objectIndex];
    const RenderObjectData& b = context->objects[pb.objectIndex];
    if (int o = SortingKeyAndQueueOrder(a, b))
        return o < 0;
    // Smaller means farther, so unswapped arguments give back to front.
    if (int o = Order(a.sortDistance, b.sortDistance))
        return o < 0;
    const uint32_t none = 0xFFFFEFFFu;
    // Differing keys decide here unless both lie above the constant: 0x1000 goes before 0x2000,
    // while 0xFFFFF000 and 0xFFFFFFFF count as equal and fall through to the next key.
    if (a.sortingGroupKey != b.sortingGroupKey && !(a.sortingGroupKey > none && b.sortingGroupKey > none))
        return a.sortingGroupKey < b.sortingGroupKey;
    const RenderNode& na = context->nodes[a.nodeIndex];
    const RenderNode& nb = context->nodes[b.nodeIndex];
    // Ascending here, whereas the opaque order puts the higher priority first.
    if (int o = Order(na.sortPriority, nb.sortPriority))
        return o < 0;
    // Slots of one node share the mesh bits of the batch key, so a difference means different
    // material bits; such slots draw in the node's material order.
    if (a.nodeIndex == b.nodeIndex && a.batchKey != b.batchKey)
        if (int o = Order(a.materialIndex, b.materialIndex))
            return o < 0;
    // Tested only after distance, so a farther object's additional passes still draw before a
    // nearer object's first pass.
    if (int o = FirstPassOrder(pa.passFlags, pb.passFlags))
        return o < 0;
    if (int o = StaticBatchOrder(a, b, na, nb))
        return o < 0;
    if (int o = UnbatchedStateOrder(a, b, na, nb, pa.passFlags, pb.passFlags, context->distanceFlag))
        return o < 0;
    return (int32_t)pa.objectIndex < (int32_t)pb.objectIndex;
}

// Follows the opaque chain, but sorts objects and not passes, so it has no first-pass, shader or
// pass-index step. Objects that still tie after the priority compare as equal, and their relative
// order is then unspecified.
bool CompareLegacyDeferredObjects::operator()(const RenderObjectData& a, const RenderObjectData& b) const
{
    if (int o = SortingKeyAndQueueOrder(a, b))
        return o < 0;
    const RenderNode& na = nodes[a.nodeIndex];
    const RenderNode& nb = nodes[b.nodeIndex];
    if (int o = StaticBatchOrder(a, b, na, nb))
        return o < 0;
    if (distanceFlag)
        if (int o = Order(DistanceTopByte(a.sortDistance), DistanceTopByte(b.sortDistance)))
            return o < 0;
    if (int o = Order(LightmapWord(na), LightmapWord(nb)))
        return o < 0;
    if (int o = Order(a.batchKey, b.batchKey))
        return o < 0;
    if (int o = Order(b.meshSortKey, a.meshSortKey))
        return o < 0;
    if (int o = Order(b.sortDistance, a.sortDistance))
        return o < 0;
    return nb.sortPriority < na.sortPriority;
}

// Takes indices, so the objects themselves are not moved. Static batches, lightmaps and materials
// play no part, and the coarse distance applies without a flag.
bool CompareMotionVectorObjects::operator()(uint32_t ia, uint32_t ib) const
{
    const RenderObjectData& a = objects[ia];
    const RenderObjectData& b = objects[ib];
    if (int o = SortingKeyAndQueueOrder(a, b))
        return o < 0;
    if (int o = Order(DistanceTopByte(a.sortDistance), DistanceTopByte(b.sortDistance)))
        return o < 0;
    if (int o = Order(b.meshSortKey, a.meshSortKey))
        return o < 0;
    if (int o = Order(b.sortDistance, a.sortDistance))
        return o < 0;
    if (int o = Order(nodes[b.nodeIndex].sortPriority, nodes[a.nodeIndex].sortPriority))
        return o < 0;
    return ia < ib;
}

bool CompareMotionVectorObjects::operator()(const MotionVectorObject& a, const MotionVectorObject& b) const
{
    // Both overloads share one order; the index must be a valid, non-negative position in objects.
    return (*this)((uint32_t)a.renderObjectIndex, (uint32_t)b.renderObjectIndex);
}

bool CompareDepthPassData::operator()(const DepthPassData& a, const DepthPassData& b) const
{
    if (a.passSortKey != b.passSortKey)
        return a.passSortKey < b.passSortKey;
    // Slots with equal pass keys follow ascending material index.
    return a.materialIndex < b.materialIndex;
}

bool CompareReplacementPassData::operator()(const ReplacementPassData& a, const ReplacementPassData& b) const
{
    if (a.sortingKey != b.sortingKey)
        return a.sortingKey < b.sortingKey;
    if (a.passSortKey != b.passSortKey)
        return a.passSortKey < b.passSortKey;
    // Reversed on purpose in the key order: the higher secondary order goes first.
    return b.secondaryOrder < a.secondaryOrder;
}

bool CompareRenderObjects::operator()(const RenderObjectData& a, const RenderObjectData& b) const
{
    if (int o = SortingKeyAndQueueOrder(a, b))
        return o < 0;
    const RenderNode& na = nodes[a.nodeIndex];
    const RenderNode& nb = nodes[b.nodeIndex];
    const bool batchedA = IsRenderNodeStaticallyBatched(na);
    const bool batchedB = IsRenderNodeStaticallyBatched(nb);
    if (batchedA != batchedB)
        return batchedA;
    // Entries that differ in batching have left above, so both are batched here. Those with the
    // same material and mesh key follow their static batch mesh, then their first sub-mesh.
    if (batchedA && a.batchKey == b.batchKey)
    {
        if (int o = Order(na.staticBatchMeshID, nb.staticBatchMeshID))
            return o < 0;
        return na.staticBatchInfo.firstSubMesh < nb.staticBatchInfo.firstSubMesh;
    }
    if (!batchedA)
    {
        if (distanceFlag)
            if (int o = Order(DistanceTopByte(a.sortDistance), DistanceTopByte(b.sortDistance)))
                return o < 0;
        // Compares the lightmap index alone; unlike LightmapWord it leaves out the realtime index.
        if (int o = Order(na.lightmapIndex, nb.lightmapIndex))
            return o < 0;
        if (a.batchKey == b.batchKey)
        {
            // Within one material and mesh key the larger mesh sort key goes first, then the
            // nearer object.
            if (int o = Order(b.meshSortKey, a.meshSortKey))
                return o < 0;
            return b.sortDistance < a.sortDistance;
        }
    }
    // Reached by batched and unbatched pairs alike, once their batch keys are known to differ.
    return a.batchKey < b.batchKey;
}

bool UsesOpaqueDistanceKey(int opaqueSortMode, bool gpuRemovesHiddenSurfaces)
{
    // Modes other than 0 and 1 give false whatever the GPU does, so state grouping then precedes
    // any distance key.
    return opaqueSortMode == 1 || (opaqueSortMode == 0 && !gpuRemovesHiddenSurfaces);
}

// The entries are rearranged in place by the job, so they must not be read, changed or freed
// before the fence completes. A count of 0 still schedules a job, which sorts nothing.
void ScheduleSortForwardOpaque(ForwardPassData* entries, int count, const ForwardSortContext& context, JobFence& fence)
{
    ScheduleSort<CompareForwardOpaque>(entries, count, context, fence);
}

void ScheduleSortForwardTransparent(ForwardPassData* entries, int count, const ForwardSortContext& context,
                                    JobFence& fence)
{
    ScheduleSort<CompareForwardTransparent>(entries, count, context, fence);
}

// The keys lie in the entries themselves, so only this array has to outlive the job.
void ScheduleSortDepthPass(DepthPassData* entries, int count, JobFence& fence)
{
    SchedulePlainSort(entries, count, CompareDepthPassData(), fence);
}

void ScheduleSortReplacementPass(ReplacementPassData* entries, int count, JobFence& fence)
{
    SchedulePlainSort(entries, count, CompareReplacementPassData(), fence);
}

void ScheduleSortMotionVectors(MotionVectorObject* entries, int count, const RenderObjectData* objects,
                               const RenderNode* nodes, JobFence& fence)
{
    // The job copies the two pointers only; the objects and nodes behind them must remain valid
    // until the fence completes.
    SchedulePlainSort(entries, count, CompareMotionVectorObjects{objects, nodes}, fence);
}
