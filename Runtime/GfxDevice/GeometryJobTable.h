#pragma once
// [SECTION] The device's geometry-job table (internal to the device library).
// One entry per fence index: the buffer ranges mapped for the job and its fence. The
// dynamic-buffer form keeps one chunk for all of its jobs, released (after its jobs)
// before the next such schedule, at SyncAllGeometryJobs, or when the device dies.

#include "Runtime/Core/Jobs/JobTypes.h"
#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Core/Utilities/DynamicArray.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/VertexDeclaration.h"
#include "Runtime/Mesh/Base/DynamicVBO.h"

struct GeometryJobEntry
{
    GfxBuffer* vertexBuffer;  // mapped for the job; null when none or the map failed
    GfxBuffer* indexBuffer;
    uint32_t vertexSize;
    uint32_t indexSize;
    JobFence fence;
};
static_assert(sizeof(GeometryJobEntry) == 40);

struct GeometryJobTable
{
    explicit GeometryJobTable(MemLabelIdentifier label) : entries(label) {}

    dynamic_array<GeometryJobEntry> entries;
    DynamicChunkHandle vboChunk;
    uint32_t vboVertexCount = 0;
    uint32_t vboIndexCount = 0;
    int32_t vboChunkInUse = 0;  // 0 or 1, changed atomically
    JobFence vboJobFence;
    // What the dynamic-buffer jobs call: one schedule at a time.
    GeometryJobFunc* vboJobFunction = nullptr;
    GeometryJobCombineFunc* vboCombineFunction = nullptr;
    DynamicVBOGeometryJobInstruction* vboJobs = nullptr;
    // The chunk layout of the immediate dynamic batch, from its first mesh.
    VertexChannelLayout batchLayout = {};
    bool batchLayoutSet = false;
    Mutex mutex;
};
