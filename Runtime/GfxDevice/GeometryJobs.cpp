// Geometry jobs and the immediate form of dynamic batching: the device maps buffer ranges
// (or a dynamic-buffer chunk) for jobs that fill them on worker threads, and unmaps them
// once the jobs are done.
#include <string.h>
#include <time.h>

#include "Runtime/Core/Jobs/Jobs.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/GfxDevice/BatchVertices.h"
#include "Runtime/GfxDevice/GeometryJobTable.h"
#include "Runtime/GfxDevice/GfxDevice.h"

namespace
{
    enum { kGeometryJobBatchSize = 64, kGeometryJobReserve = 128 };

    // What the device writes into the first 24 bytes of a job's data before it runs.
    struct GeometryJobMapping
    {
        void* vertices;
        void* indices;
        uint32_t vertexSize;
        uint32_t indexSize;
    };
    static_assert(sizeof(GeometryJobMapping) == 24);

    uint64_t MonotonicTicks()
    {
        timespec now;
        clock_gettime(CLOCK_MONOTONIC, &now);
        return (uint64_t)now.tv_sec * 1000000000ull + (uint64_t)now.tv_nsec;
    }

    uint32_t GreatestCommonDivisor(uint32_t a, uint32_t b)
    {
        while (b != 0)
        {
            const uint32_t r = a % b;
            a = b;
            b = r;
        }
        return a;
    }

    uint32_t AlignUp(uint32_t value, uint32_t alignment)
    {
        return alignment == 0 ? value : (value + alignment - 1) / alignment * alignment;
    }

    void RunDynamicVBOJob(void* userData, unsigned index)
    {
        GeometryJobTable& table = *(GeometryJobTable*)userData;
        table.vboJobFunction(&table.vboJobs[index]);
    }

    void CombineDynamicVBOJobs(void* userData)
    {
        GeometryJobTable& table = *(GeometryJobTable*)userData;
        if (table.vboCombineFunction != nullptr)
            table.vboCombineFunction(table.vboJobs);
    }

    uint32_t PrimitivesOf(int topology, uint32_t indices)
    {
        switch (topology)
        {
            case kGfxTopologyTriangles:
            case kGfxTopologyQuads: return indices / 3;  // quads were written as two triangles each
            case kGfxTopologyStrip: return indices > 2 ? indices - 2 : 0;
            case kGfxTopologyLines: return indices / 2;
            case kGfxTopologyLineStrip: return indices > 1 ? indices - 1 : 0;
            case kGfxTopologyPoints: return indices;
            default: return 0;
        }
    }

    DynamicChunkHandle BatchChunk(const GfxDynamicBatchState& batch)
    {
        DynamicChunkHandle handle;
        handle.vertexPointer = batch.chunkVertices;
        handle.indexPointer = (uint16_t*)batch.chunkIndices;
        handle.chunkID = (uint32_t)batch.chunkIndex;
        handle.frameStamp = batch.chunkFrame;
        return handle;
    }

    void StoreBatchChunk(GfxDynamicBatchState& batch, const DynamicChunkHandle& handle)
    {
        batch.chunkVertices = handle.vertexPointer;
        batch.chunkIndices = handle.indexPointer;
        batch.chunkIndex = (int32_t)handle.chunkID;
        batch.chunkFrame = handle.frameStamp;
    }
}

// [SECTION] Mapped buffer ranges
void GfxDevice::ScheduleGeometryJobs(GeometryJobFunc* jobFunction, const GeometryJobInstruction* jobs, int count)
{
    if (jobs == nullptr || count <= 0)
        return;
    GeometryJobTable& table = *m_GeometryJobs;
    JobBatchDispatcher dispatcher(kJobScheduleNoDependency, kGeometryJobBatchSize);
    table.entries.reserve(kGeometryJobReserve);
    for (int i = 0; i < count; ++i)
    {
        const GeometryJobInstruction& job = jobs[i];
        const uint32_t index = job.fence & VersionedIndexAllocator::kIndexMask;
        if (index >= table.entries.size())
            table.entries.resize(index + 1, GeometryJobEntry{});
        GeometryJobEntry& entry = table.entries[index];
        GeometryJobMapping mapping = {nullptr, nullptr, job.vertexSize, job.indexSize};
        if (job.vertexBuffer != nullptr)
        {
            mapping.vertices = BeginBufferWrite(job.vertexBuffer, job.vertexOffset, job.vertexSize);
            if (mapping.vertices != nullptr)
            {
                entry.vertexBuffer = job.vertexBuffer;
                entry.vertexSize = job.vertexSize;
            }
        }
        if (job.indexBuffer != nullptr)
        {
            mapping.indices = BeginBufferWrite(job.indexBuffer, job.indexOffset, job.indexSize);
            if (mapping.indices != nullptr)
            {
                entry.indexBuffer = job.indexBuffer;
                entry.indexSize = job.indexSize;
            }
        }
        if (job.jobData != nullptr)
            memcpy(job.jobData, &mapping, sizeof(mapping));
        if (GetJobQueue() == nullptr)
            jobFunction(job.jobData);  // without the job system (tools, tests) the job runs here
        else
            dispatcher.ScheduleJobDepends(entry.fence, jobFunction, job.jobData, JobFence());
    }
    dispatcher.KickJobs();
}

void GfxDevice::SyncGeometryJobEntry(uint32_t index)
{
    GeometryJobTable& table = *m_GeometryJobs;
    if (index >= table.entries.size())
        return;
    GeometryJobEntry& entry = table.entries[index];
    // Whoever syncs a job reads what it wrote, mapped or not.
    SyncFence(entry.fence);
    if (entry.vertexBuffer != nullptr)
        EndBufferWrite(entry.vertexBuffer, entry.vertexSize);
    if (entry.indexBuffer != nullptr)
        EndBufferWrite(entry.indexBuffer, entry.indexSize);
    entry.vertexBuffer = nullptr;
    entry.indexBuffer = nullptr;
}

void GfxDevice::SyncGeometryJob(uint32_t fenceId)
{
    // A bare index (version 0, which the pool never hands out) comes from a recording
    // client that has checked and freed the id in its own pool.
    if (m_GeometryJobFences.IsValid(fenceId))
        m_GeometryJobFences.Free(fenceId);
    else if (VersionedIndexAllocator::GenerationOf(fenceId) != 0 || fenceId == 0)
        return;
    SyncGeometryJobEntry(VersionedIndexAllocator::IndexOf(fenceId));
}

uint32_t GfxDevice::AllocateGeometryJobFence()
{
    return m_GeometryJobFences.Allocate();
}

void GfxDevice::SyncAllGeometryJobs()
{
    for (uint32_t index = 0; index < m_GeometryJobs->entries.size(); ++index)
        SyncGeometryJobEntry(index);
    ReleaseGeometryJobChunk();
    m_GeometryJobFences.FreeAll();
}

void GfxDevice::WaitForGeometryJobs()
{
    GeometryJobTable& table = *m_GeometryJobs;
    for (GeometryJobEntry& entry : table.entries)
        SyncFence(entry.fence);
    SyncFence(table.vboJobFence);
}

// [SECTION] One dynamic-buffer chunk for many jobs
void GfxDevice::ReleaseGeometryJobChunk()
{
    GeometryJobTable& table = *m_GeometryJobs;
    const bool locked = IsThreadedJobsDevice();
    if (locked)
        table.mutex.Lock();
    int32_t inUse = 1;
    if (__atomic_compare_exchange_n(&table.vboChunkInUse, &inUse, 0, false, __ATOMIC_ACQ_REL, __ATOMIC_ACQUIRE))
    {
        SyncFence(table.vboJobFence);
        DynamicVBO* vbo = GetDynamicVBO();
        if (vbo != nullptr && vbo->IsChunkHandleValid(table.vboChunk))
            vbo->ReleaseChunk(table.vboChunk, table.vboVertexCount, table.vboIndexCount);
        table.vboChunk = DynamicChunkHandle();
        table.vboVertexCount = 0;
        table.vboIndexCount = 0;
    }
    else
    {
        SyncFence(table.vboJobFence);  // jobs of a schedule that had nothing to map
    }
    if (locked)
        table.mutex.Unlock();
}

void GfxDevice::ScheduleDynamicVBOGeometryJobs(GeometryJobFunc* jobFunction, GeometryJobCombineFunc* combineFunction,
                                               void (*afterSchedule)(void*), DynamicVBOGeometryJobInstruction* jobs,
                                               int count, int topology, DynamicChunkHandle* outChunk)
{
    ReleaseGeometryJobChunk();
    GeometryJobTable& table = *m_GeometryJobs;
    if (jobs == nullptr)
        count = 0;

    uint32_t commonStride = 1;
    for (int i = 0; i < count; ++i)
    {
        const uint32_t stride = jobs[i].vertexStride != 0 ? jobs[i].vertexStride : 1;
        commonStride = commonStride / GreatestCommonDivisor(commonStride, stride) * stride;
    }
    uint32_t bytes = 0, indexCount = 0;
    for (int i = 0; i < count; ++i)
    {
        bytes = AlignUp(bytes, jobs[i].vertexStride) + jobs[i].vertexCount * jobs[i].vertexStride;
        indexCount += jobs[i].indexCount;
    }
    const uint32_t vertexCount = (bytes + commonStride - 1) / commonStride;

    // The recording client reserved the chunk's handle: the chunk is made under it.
    table.vboChunk = outChunk != nullptr ? *outChunk : DynamicChunkHandle();
    bool haveChunk = false;
    if (vertexCount != 0 || indexCount != 0)
    {
        DynamicVBO* vbo = GetDynamicVBO();
        haveChunk = vbo != nullptr && vbo->AcquireChunk(commonStride, vertexCount, indexCount, topology, table.vboChunk);
        if (outChunk != nullptr)
            *outChunk = table.vboChunk;
    }

    uint8_t* vertices = haveChunk ? (uint8_t*)table.vboChunk.vertexPointer : nullptr;
    uint16_t* indices = haveChunk ? table.vboChunk.indexPointer : nullptr;
    uint32_t offset = 0, indicesBefore = 0;
    for (int i = 0; i < count; ++i)
    {
        DynamicVBOGeometryJobInstruction& job = jobs[i];
        offset = AlignUp(offset, job.vertexStride);
        job.vertexPointer = vertices != nullptr && job.vertexCount != 0 ? vertices + offset : nullptr;
        job.indexPointer = indices != nullptr && job.indexCount != 0 ? indices + indicesBefore : nullptr;
        offset += job.vertexCount * job.vertexStride;
        indicesBefore += job.indexCount;
    }

    table.vboJobFunction = jobFunction;
    table.vboCombineFunction = combineFunction;
    table.vboJobs = jobs;
    const bool needed = vertexCount != 0 || indexCount != 0;
    if (count > 0 && (haveChunk || !needed) && GetJobQueue() == nullptr)
    {
        // Without the job system (tools, tests) the jobs run here.
        for (int i = 0; i < count; ++i)
            RunDynamicVBOJob(&table, (unsigned)i);
        CombineDynamicVBOJobs(&table);
    }
    else if (count > 0 && (haveChunk || !needed))
    {
        ScheduleJobForEach(table.vboJobFence, RunDynamicVBOJob, &table, count, CombineDynamicVBOJobs,
                           kJobScheduleQueued);
    }
    else if (count > 0)
    {
        // No chunk: the jobs would write through null pointers. Their records are still
        // given back to the caller's combine step.
        CombineDynamicVBOJobs(&table);
    }
    if (haveChunk)
    {
        table.vboVertexCount = vertexCount;
        table.vboIndexCount = indexCount;
        __atomic_store_n(&table.vboChunkInUse, 1, __ATOMIC_RELEASE);
    }
    if (afterSchedule != nullptr)
        afterSchedule(&table.vboJobFence);
}

// [SECTION] Dynamic batching, immediate form
void GfxDevice::BeginDynamicBatching(uint32_t shaderChannels, uint32_t vertexBufferChannels, uint32_t stride,
                                     const VertexFormat* vertexFormat, uint32_t maxVertices, uint32_t maxIndices,
                                     int topology)
{
    GfxDynamicBatchState& batch = m_DynamicBatch;
    batch.startTicks = MonotonicTicks();
    batch.shaderChannels = shaderChannels;
    batch.vertexBufferChannels = vertexBufferChannels;
    batch.stride = stride;
    batch.vertexFormat = vertexFormat;
    batch.maxVertices = maxVertices;
    batch.maxIndices = topology == kGfxTopologyQuads ? maxIndices / 4 * 6 : maxIndices;
    batch.batchedMeshes = 0;
    batch.indicesWritten = 0;
    batch.verticesWritten = 0;
    batch.topology = topology;
    m_GeometryJobs->batchLayoutSet = false;

    DynamicChunkHandle handle;
    DynamicVBO* vbo = GetDynamicVBO();
    const int requested = topology == kGfxTopologyQuads ? (int)kGfxTopologyTriangles : topology;
    batch.active = vbo != nullptr && vbo->AcquireChunk(stride, maxVertices, batch.maxIndices, requested, handle);
    StoreBatchChunk(batch, handle);
    batch.vertexCursor = (uint8_t*)handle.vertexPointer;
    batch.indexCursor = handle.indexPointer;
}

void GfxDevice::DynamicBatchMesh(const Matrix4x4f& matrix, const void* vertexData, uint32_t firstVertex,
                                 uint32_t vertexCount, const uint16_t* indices, uint32_t indexCount,
                                 int transformFlags, const void*)
{
    GfxDynamicBatchState& batch = m_DynamicBatch;
    if (!batch.active || vertexData == nullptr)
        return;
    const BatchVertexSource& source = *(const BatchVertexSource*)vertexData;
    uint32_t stride = 0;
    const VertexChannelLayout layout = MakeBatchVertexLayout(source.channels, batch.vertexBufferChannels, &stride);
    const bool quads = batch.topology == kGfxTopologyQuads;
    const bool strip = batch.topology == kGfxTopologyStrip;
    const uint32_t needed = GetBatchIndexCount(batch.topology, indexCount, batch.batchedMeshes == 0);
    // A mesh of another layout, or one that does not fit, stays out of the batch.
    if (stride != batch.stride || batch.verticesWritten + vertexCount > batch.maxVertices ||
        batch.indicesWritten + needed > batch.maxIndices || (indexCount != 0 && indices == nullptr))
        return;

    const uint16_t* source16 = indices;
    if (quads)
    {
        // Converted in place at the cursor, then rebased there (no joining for quads).
        indexCount = ConvertBatchQuads(batch.indexCursor, indices, indexCount);
        source16 = batch.indexCursor;
    }
    const uint32_t written =
        CopyBatchIndices(batch.indexCursor, source16, indexCount, firstVertex, batch.verticesWritten, strip);
    TransformBatchVertices(batch.vertexCursor, matrix, source, firstVertex, vertexCount, batch.vertexBufferChannels,
                           transformFlags);
    if (!m_GeometryJobs->batchLayoutSet)
    {
        m_GeometryJobs->batchLayout = layout;
        m_GeometryJobs->batchLayoutSet = true;
    }
    batch.indexCursor += written;
    batch.vertexCursor += (size_t)vertexCount * stride;
    batch.indicesWritten += written;
    batch.verticesWritten += vertexCount;
    ++batch.batchedMeshes;
}

void GfxDevice::EndDynamicBatching(int transformType)
{
    GfxDynamicBatchState& batch = m_DynamicBatch;
    if (!batch.active)
        return;
    DynamicChunkHandle handle = BatchChunk(batch);
    DynamicVBO* vbo = GetDynamicVBO();
    vbo->ReleaseChunk(handle, batch.verticesWritten, batch.indicesWritten);
    SetWorldMatrixAndType(Matrix4x4f::identity, transformType);
    VertexDeclaration* declaration =
        m_GeometryJobs->batchLayoutSet ? GetVertexDeclaration(m_GeometryJobs->batchLayout) : nullptr;
    vbo->DrawChunk(handle, batch.shaderChannels, batch.vertexBufferChannels, declaration);
    StoreBatchChunk(batch, DynamicChunkHandle());

    GfxFrameCounters& counters = m_Stats.GetCounters();
    counters.dynamicBatches += 1;
    counters.dynamicBatchedMeshes += (uint32_t)batch.batchedMeshes;
    counters.dynamicBatchedPrimitives += PrimitivesOf(batch.topology, batch.indicesWritten);
    counters.dynamicBatchedVertices += batch.verticesWritten;
    counters.batchingTicks += MonotonicTicks() - batch.startTicks;
    batch.active = false;
}
